"""CGNS rows: jx_convert beside the floor of the library calls (floor_cgns)
and VTK's CGNS reader.

Rows on each grid (6M-tet and 1M mixed):
  lb8 -> .cgns          floor_cgns write (the same library calls on ready
                        arrays): jx/floor <= 1.3
  .cgns -> lb8          our ADF file; VTK's vtkCGNSReader on the same file:
                        VTK/jx >= 20; floor_cgns read for reference
  std .cgns -> lb8      a standard HDF5 file (zone count of the cells only,
                        boundary in its own TRI_3/QUAD_4 sections, written by
                        floor_cgns standard); VTK on the same file: VTK/jx >= 20
Peak memory at most 1.3 times the grid arrays on every jx row.  The input
files are made before timing.  Rows are skipped when the build has no
floor_cgns (configured without CGNS).
"""
import os
import subprocess

from __main__ import arrays_mb, ratio, fmt

# VTK's reader: all bases, all cells; the counts are written so that the
# run leaves an output.
VTK_CMD = """
import sys, vtk
r = vtk.vtkCGNSReader()
r.SetFileName(sys.argv[1])
r.UpdateInformation()
r.EnableAllBases()
r.Update()
points = cells = 0
it = r.GetOutput().NewIterator()
it.InitTraversal()
while not it.IsDoneWithTraversal():
    ds = it.GetCurrentDataObject()
    points += ds.GetNumberOfPoints()
    cells += ds.GetNumberOfCells()
    it.GoToNextItem()
open(sys.argv[2], "w").write("%d %d\\n" % (points, cells))
"""


def has_vtk(bench):
    r = subprocess.run([bench.python, "-c", "import vtk; vtk.vtkCGNSReader"], capture_output=True)
    return r.returncode == 0


def run(bench, sizes, emit, checks):
    floor = bench.tool("floor_cgns")
    if not os.path.exists(floor):
        emit("CGNS rows skipped: no floor_cgns in this build")
        return
    vtk = has_vtk(bench)
    grids = []
    for size in sizes:
        if size == "smoke":
            grids.append(("mixed", 6))
        elif size == "1M":
            grids.append(("mixed", 70))
        elif size == "6M":
            grids.append(("tet", 100))
    emit("CGNS rows (median wall s; peak MB; arrays MB = grid arrays the driver holds)")
    emit()
    emit("| grid | row | jx wall s | jx peak MB | arrays MB | peak/arrays | peer | peer wall s | "
         "peer/jx | jx/peer | targets |")
    emit("|---|---|---|---|---|---|---|---|---|---|---|")
    for kind, n in grids:
        stem, names = bench.generate(kind, n, ascii=False)
        lb8 = names["lb8"]
        counts = bench.header_counts(os.path.join(bench.work, lb8))
        arrays = arrays_mb(counts, False)
        grid = stem + (" (%d tets)" % counts[3] if kind == "tet" else "")
        ours, std = stem + ".cgns", stem + "_std.cgns"
        if not os.path.exists(os.path.join(bench.work, ours)):
            subprocess.run([bench.jx, lb8, ours], cwd=bench.work, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=True)
        if not os.path.exists(os.path.join(bench.work, std)):
            subprocess.run([floor, "standard", lb8, std], cwd=bench.work, check=True)
        rows = [
            # label, argv of jx, output, peers {name: argv, output}, limits {name: (kind, limit)}
            ("lb8 -> .cgns", lb8, "o.cgns",
             {"floor": ([floor, "write", lb8, "f.cgns"], "f.cgns")}, {"floor": ("max", 1.3)}),
            (".cgns -> lb8", ours, "o.lb8.ugrid",
             {"floor": ([floor, "read", ours, "f.lb8.ugrid"], "f.lb8.ugrid"),
              "vtk": ([bench.python, "-c", VTK_CMD, ours, "v.txt"], "v.txt")},
             {"vtk": ("min", 20.0)}),
            ("std .cgns -> lb8", std, "o.lb8.ugrid",
             {"floor": ([floor, "read", std, "f.lb8.ugrid"], "f.lb8.ugrid"),
              "vtk": ([bench.python, "-c", VTK_CMD, std, "v.txt"], "v.txt")},
             {"vtk": ("min", 20.0)}),
        ]
        for label, src, dst, peers, limits in rows:
            programs = {"jx": ([bench.jx, src, dst], [dst])}
            for name, (argv, out) in peers.items():
                if name == "vtk" and not vtk:
                    continue
                programs[name] = (argv, [out])
            res = bench.measure(programs)
            jx = res.get("jx")
            jx_t, jx_peak = (jx[0], jx[1]) if jx else (None, None)
            peak_ratio = ratio(jx_peak, arrays)
            checks.append(("%s %s peak/arrays" % (grid, label), peak_ratio, None, 1.3, "max"))
            for name in peers:
                if name not in programs:
                    continue
                p = res.get(name)
                p_t = p[0] if p else None
                targets = ["peak <= 1.3x arrays"]
                if name in limits:
                    kind_, limit = limits[name]
                    if kind_ == "max":
                        checks.append(("%s %s jx/%s" % (grid, label, name), ratio(jx_t, p_t), None,
                                       limit, "max"))
                        targets.append("jx/%s <= %g" % (name, limit))
                    else:
                        checks.append(("%s %s %s/jx" % (grid, label, name), ratio(p_t, jx_t),
                                       ratio(p[2] if p else None, jx[2] if jx else None), limit,
                                       "min"))
                        targets.append("%s/jx >= %g" % (name, limit))
                emit("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
                    grid, label, fmt(jx_t), fmt(jx_peak, 0), fmt(arrays, 0), fmt(peak_ratio, 2),
                    name, fmt(p_t), fmt(ratio(p_t, jx_t), 1), fmt(ratio(jx_t, p_t), 2),
                    ", ".join(targets) if name in limits else "(reference)"))
            if bench.args.smoke and jx is None:
                bench.failures.append("%s %s: jx_convert failed" % (grid, label))

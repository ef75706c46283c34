"""MESH and MESHB rows: jx_convert beside gmsh (.mesh -> .mesh) and meshio's
medit module, and beside the block floor for the binary rows.

Rows on each grid:
  lb8 -> .mesh    gmsh reading and writing .mesh; meshio lb8 -> .mesh
  .mesh -> lb8    meshio
  lb8 -> .meshb   meshio; floor = one block read and write of the lb8 file
  .meshb -> lb8   meshio; floor = one block read and write of the .meshb file
Targets (6M-tet grid and the others alike): gmsh/jx >= 10 and meshio/jx >=
20 on lb8 -> .mesh, meshio/jx >= 10 on .mesh -> lb8, meshio/jx >= 4 and
jx/floor <= 2 on the binary rows; peak memory at most 1.3 times the grid
arrays on every row.  The .mesh and .meshb inputs are written by jx_convert
before timing.
"""
import os
import subprocess

from __main__ import arrays_mb, ratio, fmt

# meshio's UGRID writer cannot write the medit references as cell data.
MESHIO_CMD = """
import sys, meshio
src, dst = sys.argv[1], sys.argv[2]
m = meshio.read(src, file_format="ugrid" if src.endswith("ugrid") else "medit")
if dst.endswith("ugrid"):
    m.cell_data = {}
    m.point_data = {}
meshio.write(dst, m, file_format="ugrid" if dst.endswith("ugrid") else "medit")
"""


def run(bench, sizes, emit, checks):
    grids = []
    for size in sizes:
        if size == "smoke":
            grids.append(("mixed", 6))
        elif size == "1M":
            grids += [("tet", 55), ("mixed", 70)]
        elif size == "6M":
            grids.append(("tet", 100))
    emit("MESH/MESHB rows (median wall s; peak MB; arrays MB = grid arrays the driver holds)")
    emit()
    emit("| grid | row | jx wall s | jx peak MB | arrays MB | peak/arrays | peer | peer wall s | "
         "peer/jx | floor wall s | jx/floor | targets |")
    emit("|---|---|---|---|---|---|---|---|---|---|---|---|")
    for kind, n in grids:
        stem, names = bench.generate(kind, n, ascii=False)
        lb8 = names["lb8"]
        counts = bench.header_counts(os.path.join(bench.work, lb8))
        arrays = arrays_mb(counts, False)
        grid = stem + (" (%d tets)" % counts[3] if kind == "tet" else "")
        for out in (stem + ".mesh", stem + ".meshb"):
            if not os.path.exists(os.path.join(bench.work, out)):
                subprocess.run([bench.jx, lb8, out], cwd=bench.work, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, check=True)
        rows = [
            ("lb8 -> .mesh", lb8, "o.mesh", True, None),
            (".mesh -> lb8", stem + ".mesh", "o.lb8.ugrid", False, None),
            ("lb8 -> .meshb", lb8, "o.meshb", False, lb8),
            (".meshb -> lb8", stem + ".meshb", "o.lb8.ugrid", False, stem + ".meshb"),
        ]
        for label, src, dst, with_gmsh, floor_src in rows:
            programs = {"jx": ([bench.jx, src, dst], [dst])}
            if bench.meshio:
                mdst = "m_" + dst
                programs["meshio"] = ([bench.python, "-c", MESHIO_CMD, src, mdst], [mdst])
            if with_gmsh and bench.gmsh:
                programs["gmsh"] = ([bench.gmsh, stem + ".mesh", "-save", "-format", "mesh", "-o",
                                     "g_o.mesh"], ["g_o.mesh"])
            if floor_src:
                programs["floor"] = ([bench.tool("floor_rw"), "huge", floor_src, "f.bin"], ["f.bin"])
            res = bench.measure(programs)
            jx = res.get("jx")
            jx_t, jx_peak = (jx[0], jx[1]) if jx else (None, None)
            targets = []
            peak_ratio = ratio(jx_peak, arrays)
            checks.append(("%s %s peak/arrays" % (grid, label), peak_ratio, None, 1.3, "max"))
            targets.append("peak <= 1.3x arrays")
            for peer, limit in (("gmsh", 10.0), ("meshio", 20.0 if with_gmsh else 10.0 if label ==
                                                  ".mesh -> lb8" else 4.0)):
                if peer not in res:
                    continue
                p = res.get(peer)
                r = ratio(p[0] if p else None, jx_t)
                checks.append(("%s %s %s/jx" % (grid, label, peer), r,
                               ratio(p[2] if p else None, jx[2] if jx else None), limit, "min"))
                targets.append("%s/jx >= %g" % (peer, limit))
                emit("| %s | %s | %s | %s | %s | %s | %s | %s | %s | | | %s |" % (
                    grid, label, fmt(jx_t), fmt(jx_peak, 0), fmt(arrays, 0), fmt(peak_ratio, 2), peer,
                    fmt(p[0] if p else None), fmt(r, 1), ", ".join(targets)))
            fl = res.get("floor")
            if floor_src:
                r = ratio(jx_t, fl[0] if fl else None)
                checks.append(("%s %s jx/floor" % (grid, label), r, None, 2.0, "max"))
                emit("| %s | %s | %s | %s | %s | %s | | | | %s | %s | jx/floor <= 2 |" % (
                    grid, label, fmt(jx_t), fmt(jx_peak, 0), fmt(arrays, 0), fmt(peak_ratio, 2),
                    fmt(fl[0] if fl else None), fmt(r, 2)))
            if bench.args.smoke and jx is None:
                bench.failures.append("%s %s: jx_convert failed" % (grid, label))

"""Rows of the face-based writers: OpenFOAM, Fluent, Cobalt and CFD++.

- lb8 -> .foam against gmshToFoam on the same grid (a gmsh 2.2 file written
  by meshio beforehand); gmshToFoam runs once (it is slow: about 45 s and
  4 GB at 6M tets);
- lb8 -> .fluent.cas against foamMeshToFluent on the polyMesh of the same
  grid (1M grids only: it takes seconds per million cells);
- lb8 -> .cobalt.grd against the Fluent row of the same run, lb8 -> .cfd++
  against the block read/write floor;
- the cell face extraction in process (bench_utils faces) against
  floor_sort, std::sort of the 4 x tets (n1, n2, n3, owner) keys, at two
  sizes;
- a grid of 2:1 interfaces only (checkerboard of hexes and tet cubes)
  against its conforming twin (the same checkerboard with pyramid cubes: as
  many cells and faces), both to .fluent.cas; a tet grid of about as many
  cells is listed for information.
Peak memory against the grid arrays.  Every input is made before timing.
"""
import os
import re
import shutil
import subprocess

from __main__ import arrays_mb, fmt, ratio

SIZES = {"smoke": [("tet", 6), ("mixed", 6)], "1M": [("tet", 55), ("mixed", 70)],
         "6M": [("tet", 100)]}
# The two sizes of the extraction: tet grid n (smoke, default).
EXTRACTION = {"smoke": [6, 8], "default": [55, 100]}
# 2:1 grid (checker n, conforming twin checkerpyr n) and the tet grid of
# about as many cells (3.5 n^3 against 6 m^3 cells).
TWO_TO_ONE = {"smoke": (6, 5), "default": (60, 50)}

MESHIO_TO_MSH = """
import sys, meshio
m = meshio.read(sys.argv[1], file_format="ugrid")
phys = [[int(x) for x in d] for d in m.cell_data.get("ugrid:ref", [])]
m = meshio.Mesh(m.points, m.cells, cell_data={"gmsh:physical": phys, "gmsh:geometrical": phys})
meshio.write(sys.argv[2], m, file_format="gmsh22", binary=False)
"""

CASE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data",
                    "foam_case")


def new_case(bench, name):
    """A fresh OpenFOAM case folder (system files of the tests) in the work
    folder; returns its name relative to it."""
    path = os.path.join(bench.work, name)
    shutil.rmtree(path, ignore_errors=True)
    shutil.copytree(CASE, path)
    os.makedirs(os.path.join(path, "constant", "polyMesh"))
    return name


def run(bench, sizes, emit, checks):
    os.environ.setdefault("WM_PROJECT_DIR", "/usr/share/openfoam")
    have_foam = shutil.which("gmshToFoam") is not None and shutil.which("foamMeshToFluent")
    emit("Face-based writer rows (median of the runs; gmshToFoam runs once; the 2:1 row "
         "compares a grid of 2:1 interfaces with its conforming twin of as many cells and faces):")
    emit()
    emit("| grid | row | jx s | jx cpu s | peak MB | arrays MB | peak/arrays | baseline | "
         "baseline s | baseline peak MB | ratio | target |")
    emit("|---|---|---|---|---|---|---|---|---|---|---|---|")
    work = bench.work

    def line(grid, row, jx, arrays, base_key, base, r, target):
        emit("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
            grid, row, fmt(jx[0] if jx else None), fmt(jx[2] if jx else None),
            fmt(jx[1] if jx else None, 1), fmt(arrays, 1),
            fmt(ratio(jx[1] if jx else None, arrays), 2), base_key,
            fmt(base[0] if base else None), fmt(base[1] if base else None, 1), fmt(r, 2), target))

    for size in sizes:
        for kind, n in SIZES.get(size, []):
            stem, names = bench.generate(kind, n, ascii=False)
            lb8 = names["lb8"]
            counts = bench.header_counts(os.path.join(work, lb8))
            arrays = arrays_mb(counts, False)
            grid = "%s %s%d (%d nodes, %d elements)" % (size, kind, n, counts[0], sum(counts[3:]))

            def peak(res, limit, label):
                r_mem = ratio(res[1] if res else None, arrays)
                checks.append((label + " peak/arrays", r_mem, None, limit, "max"))
                return r_mem

            # Fluent, Cobalt, CFD++ side by side.
            foam_out = ["points", "faces", "owner", "neighbour", "boundary"]
            res = bench.measure({
                "fluent": ([bench.jx, lb8, "o.fluent.cas"], ["o.fluent.cas"]),
                "cobalt": ([bench.jx, lb8, "o.cobalt.grd"], ["o.cobalt.grd"]),
                "cfdpp": ([bench.jx, lb8, "o.cfd++"], ["nodesin.bin", "cellsin.bin", "exbcsin.bin"]),
                "floor": ([bench.tool("floor_rw"), "huge", lb8, "f.bin"], ["f.bin"]),
            })
            fl, co, cf, fr = res.get("fluent"), res.get("cobalt"), res.get("cfdpp"), res.get("floor")
            label = grid + " lb8 -> "
            peak(fl, 5.0, label + ".fluent.cas")
            r = ratio(co[0] if co else None, fl[0] if fl else None)
            checks.append((label + ".cobalt.grd / .fluent.cas", r,
                           ratio(co[2] if co else None, fl[2] if fl else None), 1.2, "max"))
            peak(co, 5.0, label + ".cobalt.grd")
            line(grid, "lb8 -> .cobalt.grd", co, arrays, "lb8 -> .fluent.cas", fl, r,
                 "<= 1.2, peak/arrays <= 5")
            r = ratio(cf[0] if cf else None, fr[0] if fr else None)
            checks.append((label + ".cfd++ / floor_rw", r,
                           ratio(cf[2] if cf else None, fr[2] if fr else None), 2.0, "max"))
            peak(cf, 1.3, label + ".cfd++")
            line(grid, "lb8 -> .cfd++", cf, arrays, "floor_rw huge", fr, r, "<= 2, peak/arrays <= 1.3")

            # Fluent against foamMeshToFluent on the polyMesh of the grid.
            if have_foam and (size == "1M" or bench.args.smoke):
                case = new_case(bench, "fcase_%s" % stem)
                bench.run_once([bench.jx, lb8, case + "/constant/polyMesh/g.foam"],
                               [case + "/constant/polyMesh/" + f for f in foam_out])
                peer = ["foamMeshToFluent", "-case", case]
                out = [case + "/fluentInterface/" + case + ".msh"]
                res = bench.measure({"peer": (peer, out)})
                pe = res.get("peer")
                r = ratio(pe[0] if pe else None, fl[0] if fl else None)
                checks.append((label + ".fluent.cas foamMeshToFluent/jx", r,
                               ratio(pe[2] if pe else None, fl[2] if fl else None), 25.0, "min"))
                line(grid, "lb8 -> .fluent.cas", fl, arrays, "foamMeshToFluent", pe, r,
                     "peer/jx >= 25, peak/arrays <= 5")
            else:
                line(grid, "lb8 -> .fluent.cas", fl, arrays, "n/a", None, None, "peak/arrays <= 5")

            # OpenFOAM against gmshToFoam (once).
            res = bench.measure({"foam": ([bench.jx, lb8, "o.foam"], foam_out)})
            fo = res.get("foam")
            peak(fo, 6.0, label + ".foam")
            if have_foam and bench.meshio and (size == "6M" or bench.args.smoke):
                msh = stem + ".msh"
                if not os.path.exists(os.path.join(work, msh)):
                    subprocess.run([bench.python, "-c", MESHIO_TO_MSH, lb8, msh], cwd=work,
                                   check=False, capture_output=True)
                case = new_case(bench, "gcase_%s" % stem)
                pe = bench.run_once(["gmshToFoam", "-case", case, msh],
                                    [case + "/constant/polyMesh/owner"])
                r = ratio(pe[0] if pe else None, fo[0] if fo else None)
                checks.append((label + ".foam gmshToFoam/jx", r, None, 15.0, "min"))
                checks.append((label + ".foam peak / gmshToFoam peak",
                               ratio(fo[1] if fo else None, pe[1] if pe else None), None, 0.2, "max"))
                line(grid, "lb8 -> .foam", fo, arrays, "gmshToFoam (1 run)", pe, r,
                     "peer/jx >= 15, peak <= 1/5 peer's, peak/arrays <= 6")
            else:
                line(grid, "lb8 -> .foam", fo, arrays, "n/a", None, None, "peak/arrays <= 6")

    # Extraction against floor_sort, at two sizes.
    small, large = EXTRACTION["smoke" if bench.args.smoke else "default"]
    a, b = bench.face_utils(small), bench.face_utils(large)
    ext, flo = "cell face extraction", "floor_sort (std::sort of the tet face keys)"
    emit()
    emit("| tet grid | extraction entries | extraction s | floor_sort keys | floor_sort s | "
         "extraction/floor_sort | target |")
    emit("|---|---|---|---|---|---|---|")
    for n, u in ((small, a), (large, b)):
        if ext in u and flo in u:
            r = ratio(u[ext][1], u[flo][1])
            checks.append(("extraction / floor_sort at tet%d" % n, r, None, 0.5, "max"))
            emit("| tet%d | %d | %s | %d | %s | %s | <= 0.5 |" % (
                n, u[ext][0], fmt(u[ext][1], 4), u[flo][0], fmt(u[flo][1], 4), fmt(r, 2)))
        elif bench.args.smoke:
            bench.failures.append("extraction: no timing at tet%d" % n)
    if ext in a and ext in b:
        growth = ratio(ratio(b[ext][1], a[ext][1]), ratio(b[ext][0], a[ext][0]))
        checks.append(("extraction time ratio / size ratio (tet%d -> tet%d)" % (small, large),
                       growth, None, 1.1, "max"))
        emit()
        emit("Extraction tet%d -> tet%d: size ratio %s, time ratio %s (target: time ratio <= 1.1 x "
             "size ratio)." % (small, large, fmt(ratio(b[ext][0], a[ext][0]), 2),
                               fmt(ratio(b[ext][1], a[ext][1]), 2)))

    # 2:1 interfaces against a conforming grid of the same layout and as
    # many cells and faces (checkerpyr: pyramids instead of tets in the
    # cubes between the hexes); the tet grid of about as many cells is
    # listed for information.
    cn, tn = TWO_TO_ONE["smoke" if bench.args.smoke else "default"]
    _, cnames = bench.generate("checker", cn, ascii=False)
    _, pnames = bench.generate("checkerpyr", cn, ascii=False)
    _, tnames = bench.generate("tet", tn, ascii=False)
    rows = [("checker%d" % cn, cnames["lb8"], "c.fluent.cas", 3 * cn * cn * (cn - 1)),
            ("checkerpyr%d (conforming)" % cn, pnames["lb8"], "p.fluent.cas", 0),
            ("tet%d (conforming, information)" % tn, tnames["lb8"], "t.fluent.cas", 0)]
    res = bench.measure({name: ([bench.jx, lb8, out], [out]) for name, lb8, out, _ in rows})
    two, conf = res.get(rows[0][0]), res.get(rows[1][0])
    r = ratio(two[0] if two else None, conf[0] if conf else None)
    checks.append(("2:1 grid / conforming grid (checkerpyr), lb8 -> .fluent.cas", r,
                   ratio(two[2] if two else None, conf[2] if conf else None), 1.2, "max"))
    emit()
    emit("| grid | cells | 2:1 faces | input MB | faces written | output MB | "
         "lb8 -> .fluent.cas s | cpu s | peak MB |")
    emit("|---|---|---|---|---|---|---|---|---|")
    for name, lb8, out, two_faces in rows:
        counts = bench.header_counts(os.path.join(work, lb8))
        got = res.get(name)
        faces, out_mb = None, None
        path = os.path.join(work, out)
        if got and os.path.exists(path):
            out_mb = os.path.getsize(path) / 2**20
            with open(path, "rb") as f:
                m = re.search(rb"\(13 \(0 1 ([0-9a-f]+) 0\)\)", f.read(4096))
            faces = int(m.group(1), 16) if m else None
        emit("| %s | %d | %d | %s | %s | %s | %s | %s | %s |" % (
            name, sum(counts[3:]), two_faces,
            fmt(os.path.getsize(os.path.join(work, lb8)) / 2**20, 1),
            faces if faces is not None else "n/a", fmt(out_mb, 1),
            fmt(got[0] if got else None), fmt(got[2] if got else None),
            fmt(got[1] if got else None, 1)))
    tet = res.get(rows[2][0])
    emit()
    emit("2:1 / conforming (checker%d / checkerpyr%d): %s wall, %s CPU (target <= 1.2); "
         "against tet%d (information): %s wall, %s CPU." % (
             cn, cn, fmt(r, 2), fmt(ratio(two[2] if two else None, conf[2] if conf else None), 2),
             tn, fmt(ratio(two[0] if two else None, tet[0] if tet else None), 2),
             fmt(ratio(two[2] if two else None, tet[2] if tet else None), 2)))
    if bench.args.smoke and r is None:
        bench.failures.append("2:1 row: ratio not computed")

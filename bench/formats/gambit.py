"""Rows of the GAMBIT, Ensight Gold, Fieldview and VGRID files.

Binary rows (lb8 -> .egrid, .lb4.fvuns, .lr8.cogsg and .lr8.cogsg -> lb8)
against the block read/write floor of the same run on the row's binary
input; text rows (lb8 -> .gambit, lb8 -> ASCII .fvuns) against lb8 -> ASCII
UGRID of the same grid in the same run; peak memory against the grid
arrays.  VGRID holds tets only, so its rows use the tet grids.  The GAMBIT
boundary face search is timed in process (bench_utils faces) on the 1M and
6M tet grids: its time must grow no faster than the work.  Every input is
made before timing.
"""
import os

from __main__ import arrays_mb, fmt, ratio

# size name -> grids (generator kind, n)
SIZES = {"smoke": [("tet", 6), ("mixed", 6)], "1M": [("tet", 55), ("mixed", 70)],
         "6M": [("tet", 100)]}
# The two sizes of the face search: (smoke, default).
SEARCH = {"smoke": [6, 8], "default": [55, 100]}


def run(bench, sizes, emit, checks):
    emit("GAMBIT, Ensight Gold, Fieldview and VGRID rows (median of the runs; floor = floor_rw "
         "huge on the binary input of the row; text rows against lb8 -> ASCII UGRID of the same "
         "grid in the same run):")
    emit()
    emit("| grid | row | jx s | jx cpu s | peak MB | arrays MB | peak/arrays | baseline | "
         "baseline s | ratio | target |")
    emit("|---|---|---|---|---|---|---|---|---|---|---|")
    work = bench.work

    def floor(path):
        return ([bench.tool("floor_rw"), "huge", path, "f.bin"], ["f.bin"])

    for size in sizes:
        for kind, n in SIZES.get(size, []):
            stem, names = bench.generate(kind, n, ascii=False)
            lb8 = names["lb8"]
            counts = bench.header_counts(os.path.join(work, lb8))
            grid = "%s %s%d (%d nodes, %d elements)" % (size, kind, n, counts[0], sum(counts[3:]))
            ascii_ugrid = ([bench.jx, lb8, "p.ugrid"], ["p.ugrid"])
            # (row, jx args, outputs, baseline key, baseline program, limit)
            rows = [
                ("lb8 -> .egrid", [lb8, "o.egrid"], ["o.egrid", "o.case", "o.ensight.nmap"],
                 "floor_rw huge", floor(lb8), 2.0),
                ("lb8 -> .lb4.fvuns", [lb8, "o.lb4.fvuns"], ["o.lb4.fvuns"], "floor_rw huge",
                 floor(lb8), 2.0),
                ("lb8 -> .gambit", [lb8, "o.gambit"], ["o.gambit"], "lb8 -> ASCII ugrid",
                 ascii_ugrid, 2.0),
                ("lb8 -> ASCII .fvuns", [lb8, "o.fvuns"], ["o.fvuns"], "lb8 -> ASCII ugrid",
                 ascii_ugrid, 1.5),
            ]
            if kind == "tet":
                cogsg = stem + ".lr8.cogsg"
                if not os.path.exists(os.path.join(work, cogsg)):
                    bench.run_once([bench.jx, lb8, cogsg], [cogsg])
                rows += [
                    ("lb8 -> .lr8.cogsg", [lb8, "o.lr8.cogsg"], ["o.lr8.cogsg", "o.bc", "o.mapbc"],
                     "floor_rw huge", floor(lb8), 2.0),
                    (".lr8.cogsg -> lb8", [cogsg, "v.lb8.ugrid"], ["v.lb8.ugrid"], "floor_rw huge",
                     floor(cogsg), 2.0),
                ]
            for row, jx_args, outputs, base_key, base_prog, limit in rows:
                res = bench.measure({"jx": ([bench.jx] + jx_args, outputs), "base": base_prog})
                jx, base = res.get("jx"), res.get("base")
                jx_t = jx[0] if jx else None
                r = ratio(jx_t, base[0] if base else None)
                arrays = arrays_mb(counts, False)
                r_mem = ratio(jx[1] if jx else None, arrays)
                label = "%s %s" % (grid, row)
                checks.append((label + " jx/" + base_key, r,
                               ratio(jx[2] if jx else None, base[2] if base else None), limit, "max"))
                checks.append((label + " peak/arrays", r_mem, None, 1.3, "max"))
                if bench.args.smoke and (r is None or r_mem is None):
                    bench.failures.append("%s: ratio not computed" % label)
                emit("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
                    grid, row, fmt(jx_t), fmt(jx[2] if jx else None), fmt(jx[1] if jx else None, 1),
                    fmt(arrays, 1), fmt(r_mem, 2), base_key, fmt(base[0] if base else None),
                    fmt(r, 2), "jx/baseline <= %g, peak/arrays <= 1.3" % limit))

    # The face search at two sizes.
    small, large = SEARCH["smoke" if bench.args.smoke else "default"]
    a, b = bench.face_utils(small), bench.face_utils(large)
    name = "GAMBIT boundary face search"
    emit()
    emit("| utility | size 1 | s | size 2 | s | size ratio | time ratio | target |")
    emit("|---|---|---|---|---|---|---|---|")
    if name in a and name in b:
        s1, t1 = a[name]
        s2, t2 = b[name]
        growth = ratio(ratio(t2, t1), ratio(s2, s1))
        checks.append(("GAMBIT face search time ratio / size ratio", growth, None, 1.1, "max"))
        emit("| %s | %d | %s | %d | %s | %s | %s | time ratio <= 1.1 x size ratio |" % (
            name, s1, fmt(t1, 4), s2, fmt(t2, 4), fmt(ratio(s2, s1), 2), fmt(ratio(t2, t1), 2)))
    elif bench.args.smoke:
        bench.failures.append("GAMBIT face search: no timing")

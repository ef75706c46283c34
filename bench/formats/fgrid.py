"""Rows of FGRID, NSU3D, Cart3D TRI and TetGen sets.

Binary rows (FGRID, NSU3D, TRI, both ways) against the block read/write
floor of the same run; ASCII rows (FGRID, TRI, both ways) against the ASCII
UGRID conversions of the same grid; lb8 -> TetGen set and set -> lb8
against meshio doing the same; peak memory against the grid arrays.  The
volume rows use the tet grid of the size; TRI uses a cube surface of six
sheets of m x m cells split into trias (m = 300 gives 1,080,000 trias),
written here without timing.  Every input is made before timing.
"""
import os
import struct

from __main__ import arrays_mb, fmt, ratio

# size name -> (tet grid n, cube surface m)
SIZES = {"smoke": (6, 20), "1M": (55, 300), "6M": (100, 300)}

MESHIO_TO_SET = """
import sys, meshio
m = meshio.read(sys.argv[1], file_format="ugrid")
m = meshio.Mesh(m.points, [("tetra", m.cells_dict["tetra"])])
meshio.write(sys.argv[2], m, file_format="tetgen")
"""

MESHIO_FROM_SET = """
import sys, meshio
m = meshio.read(sys.argv[1], file_format="tetgen")
meshio.write(sys.argv[2], m, file_format="ugrid")
"""


def cube_surface(path, m):
    """A C binary little-endian TRI file (.lb8.tri) of a cube surface: six
    sheets of (m + 1)^2 nodes, 2 m^2 trias each, surface ID = sheet."""
    import numpy as np
    s = np.linspace(0.0, 1.0, m + 1)
    u, v = np.meshgrid(s, s, indexing="ij")
    u, v = u.ravel(), v.ravel()
    zero, one = np.zeros_like(u), np.ones_like(u)
    sheets = [(u, v, zero), (u, v, one), (u, zero, v), (u, one, v), (zero, u, v), (one, u, v)]
    xyz = np.concatenate([np.stack(sh, axis=1) for sh in sheets])
    i, j = np.meshgrid(np.arange(m), np.arange(m), indexing="ij")
    a = (i * (m + 1) + j).ravel()
    b, c, d = a + (m + 1), a + (m + 1) + 1, a + 1
    one_sheet = np.concatenate([np.stack([a, b, c], 1), np.stack([a, c, d], 1)])
    per = (m + 1) ** 2
    trias = np.concatenate([one_sheet + k * per for k in range(6)]) + 1
    ids = np.repeat(np.arange(1, 7), len(one_sheet))
    with open(path, "wb") as f:
        f.write(struct.pack("<2i", len(xyz), len(trias)))
        f.write(xyz.astype("<f8").tobytes())
        f.write(trias.astype("<i4").tobytes())
        f.write(ids.astype("<i4").tobytes())
    return len(xyz), len(trias)


def run(bench, sizes, emit, checks):
    emit("FGRID, NSU3D, Cart3D TRI and TetGen rows (median of the runs; floor = floor_rw huge "
         "on the binary input of the row, ASCII peer = the ASCII UGRID conversion of the same "
         "grid in the same run):")
    emit()
    emit("| grid | row | jx s | jx cpu s | peak MB | arrays MB | peak/arrays | peer | peer s | "
         "ratio | target |")
    emit("|---|---|---|---|---|---|---|---|---|---|---|")
    work = bench.work

    def convert(src, dst, *extra):
        if not os.path.exists(os.path.join(work, dst)):
            bench.run_once([bench.jx, src, dst] + list(extra), [dst])

    for size in sizes:
        if size not in SIZES:
            continue
        n, m = SIZES[size]
        stem, names = bench.generate("tet", n)
        lb8, ascii_ugrid = names["lb8"], names["ascii"]
        counts = bench.header_counts(os.path.join(work, lb8))
        grid = "%s tet%d (%d nodes, %d tets)" % (size, n, counts[0], counts[3])

        # Inputs, untimed.
        for out in (stem + ".lb8.fgrid", stem + ".lb8.mcell", stem + ".fgrid", stem + ".face"):
            convert(lb8, out)
        tri = "cube%d.lb8.tri" % m
        if not os.path.exists(os.path.join(work, tri)):
            cube_surface(os.path.join(work, tri), m)
        tri_ugrid = "cube%d.lb8.ugrid" % m
        convert(tri, tri_ugrid)
        convert(tri, "cube%d.tri" % m)
        convert(tri, "cube%d.ugrid" % m)
        nodes, trias = struct.unpack("<2i", open(os.path.join(work, tri), "rb").read(8))
        surf_counts = (nodes, trias, 0, 0, 0, 0, 0)
        surf = "%s cube%d (%d nodes, %d trias)" % (size, m, nodes, trias)

        def floor(path):
            return ([bench.tool("floor_rw"), "huge", path, "f.bin"], ["f.bin"])

        # (grid label, row, jx args, output, peer key, peer program, counts,
        #  kind of target)
        rows = [
            (grid, "lb8 -> lb8.fgrid", [lb8, "o.lb8.fgrid"], "floor_rw huge", floor(lb8), counts, "bin"),
            (grid, "lb8.fgrid -> lb8", [stem + ".lb8.fgrid", "f.lb8.ugrid"], "floor_rw huge",
             floor(stem + ".lb8.fgrid"), counts, "bin"),
            (grid, "lb8 -> lb8.mcell", [lb8, "o.lb8.mcell"], "floor_rw huge", floor(lb8), counts, "bin"),
            (grid, "lb8.mcell -> lb8", [stem + ".lb8.mcell", "m.lb8.ugrid"], "floor_rw huge",
             floor(stem + ".lb8.mcell"), counts, "bin"),
            (surf, "lb8 -> lb8.tri", [tri_ugrid, "o.lb8.tri"], "floor_rw huge", floor(tri_ugrid),
             surf_counts, "bin"),
            (surf, "lb8.tri -> lb8", [tri, "t.lb8.ugrid"], "floor_rw huge", floor(tri), surf_counts, "bin"),
            (grid, "lb8 -> ASCII fgrid", [lb8, "o.fgrid"], "lb8 -> ASCII ugrid",
             ([bench.jx, lb8, "p.ugrid"], ["p.ugrid"]), counts, "ascii"),
            (grid, "ASCII fgrid -> lb8", [stem + ".fgrid", "a.lb8.ugrid"], "ASCII ugrid -> lb8",
             ([bench.jx, ascii_ugrid, "q.lb8.ugrid"], ["q.lb8.ugrid"]), counts, "ascii"),
            (surf, "lb8 -> ASCII tri", [tri_ugrid, "o.tri"], "lb8 -> ASCII ugrid",
             ([bench.jx, tri_ugrid, "p.ugrid"], ["p.ugrid"]), surf_counts, "ascii"),
            (surf, "ASCII tri -> lb8", ["cube%d.tri" % m, "b.lb8.ugrid"], "ASCII ugrid -> lb8",
             ([bench.jx, "cube%d.ugrid" % m, "q.lb8.ugrid"], ["q.lb8.ugrid"]), surf_counts, "ascii"),
            (grid, "lb8 -> TetGen set", [lb8, "o.face"], "meshio" if bench.meshio else None,
             ([bench.python, "-c", MESHIO_TO_SET, lb8, "mo.node"], ["mo.node", "mo.ele"]), counts,
             "set_out"),
            (grid, "TetGen set -> lb8", [stem + ".face", "s.lb8.ugrid"], "meshio" if bench.meshio else None,
             ([bench.python, "-c", MESHIO_FROM_SET, stem + ".node", "ms.ugrid"], ["ms.ugrid"]), counts,
             "set_in"),
        ]
        for label, row, jx_args, peer_key, peer_prog, row_counts, kind in rows:
            outputs = [jx_args[1]]
            if jx_args[1].endswith(".face"):
                outputs = [jx_args[1], jx_args[1][:-5] + ".node", jx_args[1][:-5] + ".ele"]
            programs = {"jx": ([bench.jx] + jx_args, outputs)}
            if peer_key:
                programs["peer"] = peer_prog
            res = bench.measure(programs)
            jx = res.get("jx")
            peer = res.get("peer")
            jx_t = jx[0] if jx else None
            peer_t = peer[0] if peer else None
            arrays = arrays_mb(row_counts, False)
            r_mem = ratio(jx[1] if jx else None, arrays)
            checks.append((label + " " + row + " peak/arrays", r_mem, None, 1.3, "max"))
            if kind == "bin":
                r, target = ratio(jx_t, peer_t), "jx/floor <= 2"
                checks.append((label + " " + row + " jx/floor", r,
                               ratio(jx[2] if jx else None, peer[2] if peer else None), 2.0, "max"))
            elif kind == "ascii":
                r, target = ratio(jx_t, peer_t), "jx/ASCII ugrid <= 1.2"
                checks.append((label + " " + row + " jx/ASCII ugrid", r,
                               ratio(jx[2] if jx else None, peer[2] if peer else None), 1.2, "max"))
            else:
                limit = 25.0 if kind == "set_out" else 8.0
                r, target = ratio(peer_t, jx_t), "meshio/jx >= %g" % limit
                if peer_key:
                    checks.append((label + " " + row + " meshio/jx", r,
                                   ratio(peer[2] if peer else None, jx[2] if jx else None), limit, "min"))
            if bench.args.smoke and r_mem is None:
                bench.failures.append("%s %s: memory ratio not computed" % (label, row))
            emit("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
                label, row, fmt(jx_t), fmt(jx[2] if jx else None), fmt(jx[1] if jx else None, 1),
                fmt(arrays, 1), fmt(r_mem, 2), peer_key or "n/a", fmt(peer_t), fmt(r, 2),
                target + ", peak/arrays <= 1.3"))

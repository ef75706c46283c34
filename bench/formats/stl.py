"""STL rows: reading ASCII and little-endian binary STL files (vertex
merging) and writing both, on the surface of a cube (gen_grid kind surf),
beside gmsh and meshio.

Inputs for every program (the STL files, the .mesh file for gmsh) are made
before timing.  meshio reads and writes through its own STL and UGRID
modules; gmsh loads the file and saves it in the other format.
"""
import os
import subprocess

# Cube sides per size: n = 300 gives 540,002 nodes and 1,080,000 trias.
SURF_N = {"smoke": 8, "1M": 300, "6M": None}

MESHIO_CONVERT = """
import sys, meshio
m = meshio.read(sys.argv[1])
binary = len(sys.argv) > 3
if sys.argv[2].endswith(".stl"):
    meshio.write(sys.argv[2], m, file_format="stl", binary=binary)
else:
    meshio.write(sys.argv[2], m, file_format="ugrid")
"""

MESHIO_FROM_UGRID = """
import sys, meshio
m = meshio.read(sys.argv[1], file_format="ugrid")
m = meshio.Mesh(m.points, [("triangle", m.get_cells_type("triangle"))])
meshio.write(sys.argv[2], m, file_format="stl", binary=len(sys.argv) > 3)
"""


def run(bench, sizes, emit, checks):
    from __main__ import ratio, fmt
    emit("STL (cube surface, gen_grid surf): wall s median / peak MB")
    emit()
    emit("| grid | conversion | jx_convert | gmsh | meshio | gmsh/jx | meshio/jx | jx peak MB |")
    emit("|---|---|---|---|---|---|---|---|")
    for size in sizes:
        n = SURF_N.get(size)
        if n is None:
            continue
        stem, names = bench.generate("surf", n, ascii=False)
        lb8 = names["lb8"]
        work = bench.work
        stl_a, stl_b = stem + ".stl", stem + ".lb4.stl"
        peer_a, peer_b, peer_mesh = stem + "_peer.stl", stem + "_peer_b.stl", stem + ".mesh"
        # Untimed inputs.
        for out in (stl_a, stl_b):
            if not os.path.exists(os.path.join(work, out)):
                subprocess.run([bench.jx, lb8, out], cwd=work, check=True, capture_output=True)
        # Peers read the binary file under a plain name.
        if not os.path.exists(os.path.join(work, peer_b)):
            os.link(os.path.join(work, stl_b), os.path.join(work, peer_b))
        if not os.path.exists(os.path.join(work, peer_a)):
            os.link(os.path.join(work, stl_a), os.path.join(work, peer_a))
        if bench.gmsh and not os.path.exists(os.path.join(work, peer_mesh)):
            subprocess.run([bench.gmsh, peer_a, "-save", "-format", "mesh", "-o", peer_mesh, "-v", "0"],
                           cwd=work, check=True, capture_output=True)

        rows = [
            ("ASCII .stl -> lb8",
             ([bench.jx, stl_a, "out_jx.lb8.ugrid"], ["out_jx.lb8.ugrid"]),
             ([bench.gmsh, peer_a, "-save", "-format", "mesh", "-o", "out_g.mesh", "-v", "0"], ["out_g.mesh"]),
             ([bench.python, "-c", MESHIO_CONVERT, peer_a, "out_m.ugrid"], ["out_m.ugrid"]),
             [("gmsh/jx", 10.0)]),
            (".lb4.stl -> lb8",
             ([bench.jx, stl_b, "out_jx.lb8.ugrid"], ["out_jx.lb8.ugrid"]),
             ([bench.gmsh, peer_b, "-save", "-format", "mesh", "-o", "out_g.mesh", "-v", "0"], ["out_g.mesh"]),
             ([bench.python, "-c", MESHIO_CONVERT, peer_b, "out_m.ugrid"], ["out_m.ugrid"]),
             [("meshio/jx", 10.0)]),
            ("lb8 -> ASCII .stl",
             ([bench.jx, lb8, "out_jx.stl"], ["out_jx.stl"]),
             ([bench.gmsh, peer_mesh, "-save", "-format", "stl", "-o", "out_g.stl", "-v", "0"], ["out_g.stl"]),
             ([bench.python, "-c", MESHIO_FROM_UGRID, lb8, "out_m.stl"], ["out_m.stl"]),
             [("meshio/jx", 20.0), ("gmsh/jx", 10.0)]),
            ("lb8 -> .lb4.stl",
             ([bench.jx, lb8, "out_jx.lb4.stl"], ["out_jx.lb4.stl"]),
             None,
             ([bench.python, "-c", MESHIO_FROM_UGRID, lb8, "out_m.stl", "binary"], ["out_m.stl"]),
             [("meshio/jx", 10.0)]),
        ]
        for label, jx, gm, me, targets in rows:
            programs = {"jx": jx}
            if bench.gmsh and gm is not None:
                programs["gmsh"] = gm
            if bench.meshio and me is not None:
                programs["meshio"] = me
            res = bench.measure(programs)
            r_jx, r_g, r_m = res.get("jx"), res.get("gmsh"), res.get("meshio")
            w = lambda r: r[0] if r else None
            c = lambda r: r[2] if r else None
            g_ratio, m_ratio = ratio(w(r_g), w(r_jx)), ratio(w(r_m), w(r_jx))
            emit("| surf%d | %s | %s / %s | %s / %s | %s / %s | %s | %s | %s |" % (
                n, label, fmt(w(r_jx)), fmt(r_jx[1] if r_jx else None, 0),
                fmt(w(r_g)), fmt(r_g[1] if r_g else None, 0),
                fmt(w(r_m)), fmt(r_m[1] if r_m else None, 0),
                fmt(g_ratio, 1), fmt(m_ratio, 1), fmt(r_jx[1] if r_jx else None, 0)))
            for name, limit in targets:
                peer = r_g if name.startswith("gmsh") else r_m
                if peer is None:
                    continue
                checks.append(("STL surf%d %s %s" % (n, label, name), ratio(w(peer), w(r_jx)),
                               ratio(c(peer), c(r_jx)), limit, "min"))

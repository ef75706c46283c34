#!/usr/bin/python3
"""Interoperability of jx_convert's STL files with VTK, meshio and gmsh.

usage: stl_interop.py JX_CONVERT EXAMPLE_UGRID EXAMPLE_GEO WORK_DIR

1. jx_convert writes the example grid's boundary as ASCII and .lb4 STL.
   VTK's vtkSTLReader (ScalarTagsOn: a tag per ASCII solid) and meshio read
   both: the facets must be the boundary faces in the order written
   (surface IDs ascending, trias then quads as two facets), in single
   precision; the merged points as many as jx_convert's own reading of the
   file finds; VTK's solid tags must split the facets as the surface IDs do.
2. gmsh (ASCII with one solid per surface, and binary) and meshio (ASCII
   and binary) write a triangulated boundary of the example; jx_convert
   reads each: as many nodes as the file has distinct vertices, every edge
   used by exactly two facets, and gmsh's solids numbered 1..n in file
   order.
"""
import os
import subprocess
import sys

import meshio
import numpy as np
import vtk
from vtk.util.numpy_support import vtk_to_numpy

JX, EXAMPLE, GEO, WORK = sys.argv[1:5]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def jx(*args):
    r = subprocess.run([JX, *args], cwd=WORK, capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError("jx_convert %s failed: %s" % (" ".join(args), r.stderr))


def parse_surf(path):
    """Independent SURF parser: points (n, 3), faces as 0-based node lists, IDs."""
    tok = open(path).read().split()
    nt, nq, nn = int(tok[0]), int(tok[1]), int(tok[2])
    pos = 3
    per_node = 5
    pts = np.array([[float(t) for t in tok[pos + per_node * i:pos + per_node * i + 3]]
                    for i in range(nn)])
    pos += per_node * nn
    faces, ids = [], []
    for k, n in [(nt, 3), (nq, 4)]:
        for _ in range(k):
            faces.append([int(t) - 1 for t in tok[pos:pos + n]])
            ids.append(int(tok[pos + n]))
            pos += n + 3
    return pts, faces, np.array(ids, dtype=int)


def expected_facets(pts, faces, ids):
    """Facets as written: IDs ascending, trias then quads (two facets each)."""
    out, out_ids = [], []
    for v in sorted(set(ids.tolist())):
        for kind in (3, 4):
            for f, i in zip(faces, ids):
                if i != v or len(f) != kind:
                    continue
                if kind == 3:
                    out.append([f[0], f[1], f[2]])
                    out_ids.append(v)
                else:
                    out += [[f[0], f[1], f[2]], [f[0], f[2], f[3]]]
                    out_ids += [v, v]
    return pts.astype(np.float32)[np.array(out)], np.array(out_ids)


def vtk_read(path):
    r = vtk.vtkSTLReader()
    r.SetFileName(path)
    r.ScalarTagsOn()
    r.Update()
    out = r.GetOutput()
    pts = vtk_to_numpy(out.GetPoints().GetData()).astype(np.float32)
    conn = vtk_to_numpy(out.GetPolys().GetConnectivityArray()).reshape(-1, 3)
    scal = out.GetCellData().GetScalars()
    tags = vtk_to_numpy(scal) if scal is not None else None
    return pts, conn, tags


def same_split(a, b):
    """True when the sequences a and b change value at the same places."""
    a, b = np.asarray(a), np.asarray(b)
    return len(a) == len(b) and np.array_equal(a[1:] != a[:-1], b[1:] != b[:-1])


def part1():
    jx(EXAMPLE, "bnd.surf")
    bpts, bfaces, bids = parse_surf(os.path.join(WORK, "bnd.surf"))
    want, want_ids = expected_facets(bpts, bfaces, bids)
    for name in ("ours.stl", "ours.lb4.stl"):
        jx(EXAMPLE, name)
        path = os.path.join(WORK, name)
        # jx_convert's own reading of its file.
        jx(name, name.replace(".", "_") + ".surf")
        opts, ofaces, oids = parse_surf(os.path.join(WORK, name.replace(".", "_") + ".surf"))
        check(np.array_equal(opts.astype(np.float32)[np.array(ofaces)], want),
              name + ": jx_convert reads back other facets")
        check(len(opts) == len(bpts), name + ": jx_convert merges into %d nodes, boundary has %d"
              % (len(opts), len(bpts)))
        ascii = not name.endswith(".lb4.stl")
        check(same_split(oids, want_ids) if ascii else set(oids.tolist()) == {1},
              name + ": surface IDs read back")
        # VTK.
        vpts, vconn, tags = vtk_read(path)
        check(np.array_equal(vpts[vconn], want), name + ": VTK facets differ")
        check(len(vpts) == len(opts), name + ": VTK merges into %d points, jx_convert %d"
              % (len(vpts), len(opts)))
        if ascii:
            check(tags is not None and same_split(tags, want_ids) and
                  np.all(np.diff(tags) >= 0), name + ": VTK solid tags do not follow the IDs")
        # meshio.
        m = meshio.read(path)
        tri = m.get_cells_type("triangle")
        mp = np.asarray(m.points, dtype=np.float32)
        check(np.array_equal(mp[tri], want), name + ": meshio facets differ")
        check(len(mp) == len(opts), name + ": meshio merges into %d points, jx_convert %d"
              % (len(mp), len(opts)))
    return bpts, bfaces


def distinct_vertices_ascii(path):
    v = set()
    for line in open(path):
        t = line.split()
        if t and t[0] == "vertex":
            v.add(tuple(np.float32(float(x)) for x in t[1:4]))
    return len(v)


def distinct_vertices_binary(path):
    d = open(path, "rb").read()
    n = int.from_bytes(d[80:84], "little")
    rec = np.frombuffer(d[84:84 + 50 * n], dtype=np.dtype([("n", "<f4", 3), ("v", "<f4", (3, 3)),
                                                          ("a", "<u2")]))
    return len(np.unique(rec["v"].reshape(-1, 3), axis=0))


def check_read(src, name, distinct, solids=None):
    """jx_convert reads a peer's file: node count, closed surface, IDs."""
    os.replace(os.path.join(WORK, src), os.path.join(WORK, name))
    jx(name, name.replace(".", "_") + ".surf")
    pts, faces, ids = parse_surf(os.path.join(WORK, name.replace(".", "_") + ".surf"))
    check(len(pts) == distinct, "%s: %d nodes, the file has %d distinct vertices"
          % (name, len(pts), distinct))
    edges = {}
    for f in faces:
        for a, b in zip(f, f[1:] + f[:1]):
            e = (min(a, b), max(a, b))
            edges[e] = edges.get(e, 0) + 1
    check(len(edges) > 0 and all(c == 2 for c in edges.values()),
          name + ": an edge not used by exactly two facets")
    if solids is not None:
        check(np.all(np.diff(ids) >= 0) and set(ids.tolist()) == set(range(1, solids + 1)),
              name + ": solids are not IDs 1..%d in order" % solids)


def part2(bpts, bfaces):
    geo = os.path.abspath(GEO)
    gm = ["gmsh", "-3", geo, "-format", "stl", "-v", "0"]
    subprocess.run(gm + ["-setnumber", "Mesh.StlOneSolidPerSurface", "1", "-o",
                         os.path.join(WORK, "gmsh_a.stl")], check=True, capture_output=True)
    subprocess.run(gm + ["-setnumber", "Mesh.Binary", "1", "-o", os.path.join(WORK, "gmsh_b.stl")],
                   check=True, capture_output=True)
    solids = sum(1 for line in open(os.path.join(WORK, "gmsh_a.stl")) if line.startswith("solid"))
    check(solids > 1, "gmsh wrote one solid only")
    check_read("gmsh_a.stl", "gmsh.stl", distinct_vertices_ascii(os.path.join(WORK, "gmsh_a.stl")),
               solids)
    check_read("gmsh_b.stl", "gmsh.lb4.stl", distinct_vertices_binary(os.path.join(WORK, "gmsh_b.stl")))

    tri = []
    for f in bfaces:
        tri += [f] if len(f) == 3 else [[f[0], f[1], f[2]], [f[0], f[2], f[3]]]
    mesh = meshio.Mesh(bpts, [("triangle", np.array(tri))])
    meshio.write(os.path.join(WORK, "meshio_a.stl"), mesh, file_format="stl", binary=False)
    meshio.write(os.path.join(WORK, "meshio_b.stl"), mesh, file_format="stl", binary=True)
    check_read("meshio_a.stl", "meshio.stl", len(bpts))
    check_read("meshio_b.stl", "meshio.lb4.stl", len(bpts))


def main():
    bpts, bfaces = part1()
    part2(bpts, bfaces)
    if failures:
        print("%d failures" % len(failures))
        return 1
    print("STL interoperability: VTK and meshio read ours, gmsh and meshio files read")
    return 0


if __name__ == "__main__":
    sys.exit(main())

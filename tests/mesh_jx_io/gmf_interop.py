#!/usr/bin/python3
"""Interoperability of jx_convert's MESH and MESHB files with two independent
GMF readers and writers: meshio (medit module) and gmsh.

usage: gmf_interop.py JX_CONVERT WORK_DIR

1. meshio reads the .mesh and .meshb files jx_convert writes for a tet, a
   mixed, a surface and a 2D grid; points, cells of every kind (meshio's
   medit node order is the GMF order, pyramids and prisms included) and the
   references must be those of the grid.
2. meshio writes the same grids as .mesh and .meshb; jx_convert reads them
   and writes text, which must hold the same grid.  Volume references come
   back as the defaults 1 (tets), 2 (pyramids), 3 (prisms), 4 (hexes): the
   conversion keeps no volume IDs.
3. gmsh opens jx_convert's .mesh of a tet and of a hex grid and writes its
   own .mesh, which jx_convert reads back: trias, quads, tets and hexes
   with their references must survive (gmsh 4.8 drops pyramids and prisms
   from .mesh files and cannot read .meshb).

Nodes are compared by position, so a peer's renumbering does not matter.
"""
import os
import subprocess
import sys

import meshio
import numpy as np

JX, WORK = sys.argv[1], sys.argv[2]
failures = []

KINDS = [("Edges", "line", 2), ("Triangles", "triangle", 3), ("Quadrilaterals", "quad", 4),
         ("Tetrahedra", "tetra", 4), ("Pyramids", "pyramid", 5), ("Prisms", "wedge", 6),
         ("Hexahedra", "hexahedron", 8)]
DEFAULT_REF = {"Tetrahedra": 1, "Pyramids": 2, "Prisms": 3, "Hexahedra": 4}

# Grids: dimension, points, {keyword: [(nodes..., ref)]}.  Every node lies
# on a face in the order the faces first use it, so no node moves.
GRIDS = {
    "tet": (3, [(0, 0, 0), (1.5, 0, 0), (0, 1.5, 0), (0, 0, -0.25)],
            {"Edges": [(1, 2, 9)],
             "Triangles": [(1, 2, 4, 1), (2, 3, 4, 2), (4, 3, 1, 3), (1, 3, 2, 3)],
             "Tetrahedra": [(1, 2, 3, 4, 1)]}),
    "mixed": (3, [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1),
                  (0, 1, 1), (0.5, 0.5, 2), (2, 0.5, 0.5)],
              {"Triangles": [(1, 2, 3, 11), (2, 3, 9, 12)],
               "Quadrilaterals": [(1, 4, 6, 5, 21), (5, 6, 7, 8, 22), (7, 8, 9, 10, 23)],
               "Tetrahedra": [(1, 2, 3, 9, 1)],
               "Pyramids": [(5, 6, 7, 8, 9, 2)],
               "Prisms": [(1, 2, 3, 5, 6, 7, 3)],
               "Hexahedra": [(1, 2, 3, 4, 5, 6, 7, 8, 4)]}),
    "surface": (3, [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (2, 0.5, 0)],
                {"Edges": [(1, 2, 4), (2, 5, 6)],
                 "Triangles": [(2, 5, 3, 2)],
                 "Quadrilaterals": [(1, 2, 3, 4, 1)]}),
    "planar": (2, [(0, 0), (1, 0), (1, 1), (0, 1), (2, 0.5)],
               {"Edges": [(1, 2, 3), (2, 5, 3), (5, 3, 4), (3, 4, 5), (4, 1, 6)],
                "Triangles": [(2, 5, 3, 1)],
                "Quadrilaterals": [(1, 2, 3, 4, 2)]}),
    "hex": (3, [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1),
                (0, 1, 1)],
            {"Quadrilaterals": [(1, 4, 3, 2, 1), (5, 6, 7, 8, 2), (1, 2, 6, 5, 3),
                                (2, 3, 7, 6, 3), (3, 4, 8, 7, 3), (4, 1, 5, 8, 3)],
             "Hexahedra": [(1, 2, 3, 4, 5, 6, 7, 8, 4)]}),
}


def gmf_text(dim, points, blocks):
    out = ["MeshVersionFormatted 2", "Dimension %d" % dim, "Vertices", str(len(points))]
    out += [" ".join(repr(float(x)) for x in p) + " 0" for p in points]
    for kw, _, _ in KINDS:
        if kw in blocks:
            out += [kw, str(len(blocks[kw]))] + [" ".join(map(str, l)) for l in blocks[kw]]
    return "\n".join(out + ["End", ""])


def parse_gmf_text(path):
    """Our own small reader of a text GMF file: points and keyword lines."""
    tok = open(path).read().split()
    i, dim, points, blocks = 0, 3, [], {}
    sizes = {kw: n + 1 for kw, _, n in KINDS}
    while i < len(tok):
        t = tok[i]
        i += 1
        if t == "Dimension":
            dim = int(tok[i])
            i += 1
        elif t == "Vertices":
            n = int(tok[i])
            i += 1
            for _ in range(n):
                points.append(tuple(float(x) for x in tok[i:i + dim]))
                i += dim + 1
        elif t in sizes:
            n = int(tok[i])
            i += 1
            k = sizes[t]
            blocks[t] = [tuple(int(x) for x in tok[i + j * k:i + (j + 1) * k]) for j in range(n)]
            i += n * k
    return dim, points, blocks


def by_position(points, blocks, default_refs=False):
    """Each element as (kind, node positions in order, reference), sorted."""
    out = []
    for kw, lines in blocks.items():
        for l in lines:
            ref = DEFAULT_REF[kw] if default_refs and kw in DEFAULT_REF else l[-1]
            out.append((kw, tuple(tuple(round(float(c), 9) for c in points[n - 1]) for n in l[:-1]),
                        int(ref)))
    return sorted(out)


def check(what, got, want):
    if got != want:
        failures.append("%s:\n  got  %s\n  want %s" % (what, got, want))


def run(args):
    r = subprocess.run([JX] + args, cwd=WORK, capture_output=True, text=True)
    if r.returncode != 0:
        failures.append("jx_convert %s failed: %s" % (" ".join(args), r.stderr))
    return r.returncode == 0


def from_meshio(m):
    """A meshio mesh as points and keyword lines (1-based, reference last)."""
    names = {mk: kw for kw, mk, _ in KINDS}
    blocks = {}
    refs = m.cell_data.get("medit:ref")
    for b, cells in enumerate(m.cells):
        kw = names[cells.type]
        r = refs[b] if refs is not None else np.zeros(len(cells.data), dtype=int)
        blocks[kw] = blocks.get(kw, []) + [tuple(int(n) + 1 for n in c) + (int(r[j]),)
                                           for j, c in enumerate(cells.data)]
    return [tuple(p) for p in m.points], blocks


def to_meshio(dim, points, blocks):
    cells, refs = [], []
    for kw, mk, n in KINDS:
        if kw in blocks:
            cells.append((mk, np.array([l[:-1] for l in blocks[kw]], dtype=int) - 1))
            refs.append(np.array([l[-1] for l in blocks[kw]], dtype=int))
    return meshio.Mesh(np.array(points, dtype=float), cells,
                       point_data={"medit:ref": np.zeros(len(points), dtype=int)},
                       cell_data={"medit:ref": refs})


def opt(dim):
    return ["-2"] if dim == 2 else []


counted = 0
for name in ["tet", "mixed", "surface", "planar"]:
    dim, points, blocks = GRIDS[name]
    src = os.path.join(WORK, name + ".in.mesh")
    open(src, "w").write(gmf_text(dim, points, blocks))
    # The grid as jx_convert writes it: cell references are the defaults.
    want = by_position(points, blocks, default_refs=True)
    want_2d_faces = dim == 2
    for ext in [".mesh", ".meshb"]:
        out = name + ".ours" + ext
        if not run(opt(dim) + [name + ".in.mesh", out]):
            continue
        m = meshio.read(os.path.join(WORK, out))
        p, b = from_meshio(m)
        got = by_position([q[:dim] for q in p], b)
        if want_2d_faces:
            # 2D faces are written with references 1 (trias) and 2 (quads).
            want2 = sorted((k, pts, 1 if k == "Triangles" else 2 if k == "Quadrilaterals" else r)
                           for k, pts, r in want)
            check("meshio reads %s" % out, got, want2)
        else:
            check("meshio reads %s" % out, got, want)
        counted += 1
    for ext in [".mesh", ".meshb"]:
        peer = name + ".meshio" + ext
        meshio.write(os.path.join(WORK, peer), to_meshio(dim, points, blocks), file_format="medit")
        back = name + ".back.mesh"
        if not run(opt(dim) + [peer, back]):
            continue
        d, p, b = parse_gmf_text(os.path.join(WORK, back))
        got = by_position(p, b)
        if want_2d_faces:
            want2 = sorted((k, pts, 1 if k == "Triangles" else 2 if k == "Quadrilaterals" else r)
                           for k, pts, r in want)
            check("jx_convert reads %s" % peer, got, want2)
        else:
            check("jx_convert reads %s" % peer, got, want)
        counted += 1

for name in ["tet", "hex"]:
    dim, points, blocks = GRIDS[name]
    open(os.path.join(WORK, name + ".in.mesh"), "w").write(gmf_text(dim, points, blocks))
    if not run([name + ".in.mesh", name + ".ours.mesh"]):
        continue
    peer = name + ".gmsh.mesh"
    r = subprocess.run(["gmsh", name + ".ours.mesh", "-save", "-format", "mesh", "-o", peer],
                       cwd=WORK, capture_output=True, text=True)
    if r.returncode != 0 or "Error" in r.stdout + r.stderr:
        failures.append("gmsh on %s: %s%s" % (name, r.stdout[-500:], r.stderr[-500:]))
        continue
    if not run([peer, name + ".back.mesh"]):
        continue
    # Edges are not among the kinds compared with gmsh.
    want = [e for e in by_position(points, blocks, default_refs=True) if e[0] != "Edges"]
    d, p, b = parse_gmf_text(os.path.join(WORK, name + ".back.mesh"))
    got = [e for e in by_position(p, b) if e[0] != "Edges"]
    check("gmsh round trip of %s" % name, got, want)
    counted += 1

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("GMF interoperability: %d files compared" % counted)

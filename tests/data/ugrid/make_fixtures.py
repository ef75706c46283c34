#!/usr/bin/env python3
"""Converts gmsh MSH 2.2 ASCII meshes into UGRID ASCII grid files.

Usage: make_fixtures.py input.msh output.ugrid [--bnd-data]

Boundary faces are the triangles (type 2) and quadrilaterals (type 3); their
physical tag becomes the surface ID.  Volume elements are tets (4),
pyramids (7), prisms (6) and hexes (5); their physical tag becomes the
volume ID.  Nodes not used by any face or element are dropped, and the nodes
of the boundary faces are numbered first.

With --bnd-data (surface grids only) the four surface boundary data sections
follow the grid: reconnection flags cycling through -2..9 (so that a reader
has values to clamp), BC flags derived from the surface ID, and per-node
spacing and thickness derived from the coordinates.
"""
import sys

# gmsh pyramid: base 1-2-3-4, apex 5.  Ours: base 1-2-5-4, apex 3.
PYRAMID = (0, 1, 4, 3, 2)


def read_msh(path):
    with open(path) as f:
        lines = [l.strip() for l in f]
    i = lines.index("$MeshFormat")
    if not lines[i + 1].startswith("2.2 0"):
        raise SystemExit("not an ASCII MSH 2.2 file")
    i = lines.index("$Nodes")
    n = int(lines[i + 1])
    nodes = {}
    for l in lines[i + 2:i + 2 + n]:
        w = l.split()
        nodes[int(w[0])] = tuple(float(v) for v in w[1:4])
    i = lines.index("$Elements")
    m = int(lines[i + 1])
    elems = []
    for l in lines[i + 2:i + 2 + m]:
        w = [int(v) for v in l.split()]
        etype, ntags = w[1], w[2]
        tag = w[3] if ntags > 0 else 0
        elems.append((etype, tag, w[3 + ntags:]))
    return nodes, elems


def main():
    args = sys.argv[1:]
    bnd_data = "--bnd-data" in args
    args = [a for a in args if a != "--bnd-data"]
    src, dst = args
    nodes, elems = read_msh(src)
    by_type = {t: [(tag, conn) for (et, tag, conn) in elems if et == t] for t in (2, 3, 4, 5, 6, 7)}
    trias, quads = by_type[2], by_type[3]
    tets, pyrs, pris, hexs = by_type[4], [(t, [c[k] for k in PYRAMID]) for t, c in by_type[7]], by_type[6], by_type[5]
    if bnd_data and (tets or pyrs or pris or hexs):
        raise SystemExit("boundary data only follow surface grids")

    # Boundary nodes first, each group in gmsh order.
    bnd = {v for _, c in trias + quads for v in c}
    used = bnd | {v for _, c in tets + pyrs + pris + hexs for v in c}
    order = sorted(bnd) + sorted(used - bnd)
    num = {old: k + 1 for k, old in enumerate(order)}

    out = []
    elements = len(tets) + len(pyrs) + len(pris) + len(hexs)
    out.append("%i %i %i %i %i %i %i\n" % (len(order), len(trias), len(quads), len(tets), len(pyrs), len(pris), len(hexs)))
    for old in order:
        out.append("%.15g %.15g %.15g\n" % nodes[old])
    for group in (trias, quads):
        for _, c in group:
            out.append(" ".join("%i" % num[v] for v in c) + "\n")
    for tag, _ in trias + quads:
        out.append("%i\n" % tag)
    for group in (tets, pyrs, pris, hexs):
        for _, c in group:
            out.append(" ".join("%i" % num[v] for v in c) + "\n")
    if elements:
        out.append("0\n")
        for group in (tets, pyrs, pris, hexs):
            for tag, _ in group:
                out.append("%i\n" % tag)
    if bnd_data:
        faces = trias + quads
        for k in range(len(faces)):
            out.append("%i\n" % (k % 12 - 2))
        for tag, _ in faces:
            out.append("%i\n" % (tag % 3 + 1))
        for old in order:
            out.append("%.15g\n" % (0.001 * (1.0 + nodes[old][0])))
        for old in order:
            out.append("%.15g\n" % (0.05 + 0.01 * nodes[old][2] / 3.0))
    with open(dst, "w") as f:
        f.writelines(out)


if __name__ == "__main__":
    main()

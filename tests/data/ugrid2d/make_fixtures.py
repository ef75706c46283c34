#!/usr/bin/env python3
"""Converts a gmsh MSH 2.2 ASCII planar mesh into a 2D UGRID ASCII file.

Usage: make_fixtures.py input.msh output.ugrid

Triangles (type 2) and quadrilaterals (type 3) become the planar faces; line
elements (type 1) become the boundary edges, with their physical tag as the
edge ID.  Nodes not used by any face or edge are dropped, and the nodes of
the boundary edges are numbered first (in gmsh order), as boundary-only
reading expects.  The file ends after the edges: a grid with faces carries
no edge flags or per-node values.
"""
import sys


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
        nodes[int(w[0])] = (float(w[1]), float(w[2]))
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
    src, dst = sys.argv[1:]
    nodes, elems = read_msh(src)
    edges = [(tag, c) for (t, tag, c) in elems if t == 1]
    trias = [c for (t, _, c) in elems if t == 2]
    quads = [c for (t, _, c) in elems if t == 3]

    bnd = {v for _, c in edges for v in c}
    used = bnd | {v for c in trias + quads for v in c}
    order = sorted(bnd) + sorted(used - bnd)
    new = {old: k + 1 for k, old in enumerate(order)}

    out = ["%i %i %i 0 0 0 0" % (len(order), len(trias), len(quads))]
    out += ["%.15g %.15g 0.0" % nodes[v] for v in order]
    out += [" ".join(str(new[v]) for v in c) for c in trias + quads]
    out += ["1"] * len(trias) + ["2"] * len(quads)
    out += [str(len(edges))]
    out += ["%i %i %i" % (new[c[0]], new[c[1]], tag) for tag, c in edges]
    with open(dst, "w") as f:
        f.write("\n".join(out) + "\n")


main()

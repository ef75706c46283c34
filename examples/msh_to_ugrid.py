#!/usr/bin/python3
"""Writes a gmsh mesh (.msh) as an ASCII UGRID file.

Surface IDs are the physical surface numbers, volume IDs the physical volume
numbers.  Element node orders: gmsh (and VTK) number a pyramid base 0-1-2-3
with apex 4; UGRID numbers the apex third, as meshio's UGRID I/O does.

usage: msh_to_ugrid.py input.msh output.ugrid
"""
import sys

import meshio
import numpy as np

UGRID_PYRAMID = [1, 0, 4, 2, 3]


def blocks(mesh, kind):
    """Connectivity (1-based) and physical numbers of every block of a kind."""
    conn, ids = [], []
    for block, phys in zip(mesh.cells, mesh.cell_data["gmsh:physical"]):
        if block.type == kind:
            conn.append(block.data + 1)
            ids.append(phys)
    if not conn:
        return np.zeros((0, 0), dtype=int), np.zeros(0, dtype=int)
    return np.vstack(conn), np.concatenate(ids)


def main():
    mesh = meshio.read(sys.argv[1])
    trias, tria_ids = blocks(mesh, "triangle")
    quads, quad_ids = blocks(mesh, "quad")
    tets, tet_ids = blocks(mesh, "tetra")
    pyrs, pyr_ids = blocks(mesh, "pyramid")
    prisms, prism_ids = blocks(mesh, "wedge")
    hexes, hex_ids = blocks(mesh, "hexahedron")
    if len(pyrs):
        pyrs = pyrs[:, UGRID_PYRAMID]
    with open(sys.argv[2], "w") as f:
        counts = [len(mesh.points), len(trias), len(quads), len(tets), len(pyrs),
                  len(prisms), len(hexes)]
        f.write(" ".join(str(c) for c in counts) + "\n")
        for p in mesh.points:
            f.write("%.15g %.15g %.15g\n" % tuple(p))
        for conn in (trias, quads):
            for row in conn:
                f.write(" ".join(str(n) for n in row) + "\n")
        for i in np.concatenate([tria_ids, quad_ids]):
            f.write("%d\n" % i)
        for conn in (tets, pyrs, prisms, hexes):
            for row in conn:
                f.write(" ".join(str(n) for n in row) + "\n")
        f.write("0\n")  # boundary-layer tets
        for i in np.concatenate([tet_ids, pyr_ids, prism_ids, hex_ids]):
            f.write("%d\n" % i)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Interoperability of jx_convert's NASTRAN decks with gmsh and meshio.

usage: nastran_interop.py JX_CONVERT EXAMPLE_GEO EXAMPLE_UGRID WORK_DIR

1. gmsh meshes the example geometry and writes it as a deck in its three
   field formats (Mesh.BdfFieldFormat 0 free, 1 small, 2 large); meshio
   writes the example grid as a deck (GRID* without markers, blank PIDs,
   CPYRA).  jx_convert reads each deck and writes ASCII UGRID; its nodes,
   faces and elements must be those of the example grid (nodes matched by
   position, to each writer's precision; every element with its node order).
2. jx_convert writes the example as a deck; meshio and gmsh read it and hold
   the same points and cells.  Our pyramids are CPENTA cards with G6 = G5,
   which the peers read as degenerate wedges: they are counted with the
   prisms there.

Node orders: UGRID pyramids have base 1-2-5-4 and apex 3; gmsh and meshio
number the base 1-2-3-4 and the apex 5; u = m[[1, 0, 4, 2, 3]].
"""
import os
import subprocess
import sys

import meshio
import numpy as np

KINDS = [("triangle", 3), ("quad", 4), ("tetra", 4), ("pyramid", 5), ("wedge", 6),
         ("hexahedron", 8)]
UGRID_FROM_PEER_PYRAMID = [1, 0, 4, 2, 3]

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def read_ugrid_text(path):
    """Points and cells of an ASCII UGRID file (UGRID node orders)."""
    with open(path) as f:
        tokens = f.read().split()
    counts = [int(t) for t in tokens[:7]]
    nn, nt, nq, ntet, npyr, npri, nhex = counts
    pos = 7
    pts = np.array([float(t) for t in tokens[pos:pos + 3 * nn]]).reshape(nn, 3)
    pos += 3 * nn
    cells = {}
    for name, k, n in [("triangle", 3, nt), ("quad", 4, nq)]:
        cells[name] = np.array([int(t) for t in tokens[pos:pos + k * n]]).reshape(n, k) - 1
        pos += k * n
    pos += nt + nq  # surface IDs
    for name, k, n in [("tetra", 4, ntet), ("pyramid", 5, npyr), ("wedge", 6, npri),
                       ("hexahedron", 8, nhex)]:
        cells[name] = np.array([int(t) for t in tokens[pos:pos + k * n]]).reshape(n, k) - 1
        pos += k * n
    return pts, cells


def node_map(pts, ref, tol):
    """For each point, the index of the reference point at it (or -1)."""
    out = np.full(len(pts), -1)
    for i, p in enumerate(pts):
        d = np.abs(ref - p).max(axis=1)
        j = int(np.argmin(d))
        if d[j] <= tol:
            out[i] = j
    return out


def same_grid(label, pts, cells, ref_pts, ref_cells, tol):
    check(len(pts) == len(ref_pts), "%s: %d nodes, expected %d" % (label, len(pts), len(ref_pts)))
    m = node_map(pts, ref_pts, tol)
    check((m >= 0).all() and len(set(m.tolist())) == len(m),
          "%s: nodes do not match the example's within %g" % (label, tol))
    if not (m >= 0).all():
        return
    for name, _ in KINDS:
        got = sorted(tuple(m[c].tolist()) for c in cells.get(name, []))
        want = sorted(tuple(c.tolist()) for c in ref_cells.get(name, []))
        check(got == want, "%s: %s cells differ (%d vs %d)" % (label, name, len(got), len(want)))


def run(args):
    r = subprocess.run(args, capture_output=True, text=True)
    check(r.returncode == 0, "%s: exit %d %s" % (" ".join(args), r.returncode, r.stderr.strip()))
    return r.returncode == 0


def main():
    jx, geo, example, work = sys.argv[1:5]
    ref_pts, ref_cells = read_ugrid_text(example)

    # 1. Decks written by the peers.
    gmsh_decks = [(0, 1e-5), (1, 1e-5), (2, 1e-8)]
    for fmt, tol in gmsh_decks:
        deck = os.path.join(work, "gmsh%d.bdf" % fmt)
        out = os.path.join(work, "gmsh%d.ugrid" % fmt)
        if run(["gmsh", "-3", geo, "-setnumber", "Mesh.BdfFieldFormat", str(fmt), "-o", deck]) \
                and run([jx, deck, out]):
            pts, cells = read_ugrid_text(out)
            same_grid("gmsh field format %d" % fmt, pts, cells, ref_pts, ref_cells, tol)

    mesh = meshio.read(example)
    deck = os.path.join(work, "meshio.bdf")
    out = os.path.join(work, "meshio.ugrid")
    # meshio's ASCII UGRID reader keeps 32-bit coordinates.
    meshio.write(deck, meshio.Mesh(mesh.points, [(c.type, c.data) for c in mesh.cells]))
    if run([jx, deck, out]):
        pts, cells = read_ugrid_text(out)
        same_grid("meshio deck", pts, cells, ref_pts, ref_cells, 1e-6)

    # 2. Our deck read by the peers.
    ours = os.path.join(work, "ours.bdf")
    if run([jx, example, ours]):
        counts = {name: len(c) for name, c in ref_cells.items()}
        m = meshio.read(ours)
        got = {}
        for c in m.cells:
            got[c.type] = got.get(c.type, 0) + len(c.data)
        want = dict(counts)
        want["wedge"] = counts["wedge"] + counts["pyramid"]
        del want["pyramid"]
        for name, n in want.items():
            check(got.get(name, 0) == n, "meshio reading ours: %s %d, expected %d"
                  % (name, got.get(name, 0), n))
        check(len(m.points) == len(ref_pts), "meshio reading ours: %d points" % len(m.points))
        m_ids = node_map(m.points, ref_pts, 1e-7)
        check((m_ids >= 0).all(), "meshio reading ours: points differ")

        msh = os.path.join(work, "ours.msh")
        if run(["gmsh", ours, "-0", "-format", "msh22", "-o", msh]):
            g = meshio.read(msh)
            ggot = {}
            for c in g.cells:
                ggot[c.type] = ggot.get(c.type, 0) + len(c.data)
            for name, n in want.items():
                check(ggot.get(name, 0) == n, "gmsh reading ours: %s %d, expected %d"
                      % (name, ggot.get(name, 0), n))
            g_ids = node_map(g.points, ref_pts, 1e-7)
            check((g_ids >= 0).all(), "gmsh reading ours: points differ")

    if failures:
        print("%d failures" % len(failures))
        sys.exit(1)
    print("nastran interoperability: gmsh (3 field formats) and meshio decks read; "
          "meshio and gmsh read ours")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Interoperability of jx_convert's UGRID files with meshio's UGRID reader
and writer, on every layout both support.

usage: meshio_interop.py JX_CONVERT EXAMPLE_UGRID WORK_DIR

1. jx_convert writes the example in each layout; meshio reads it; points,
   connectivity and surface IDs must match jx_convert's own ASCII output,
   which in turn must be the example grid with its nodes renumbered.
2. meshio writes the grid in each layout; jx_convert reads it and writes
   ASCII; the result must match the grid meshio was given.

Known limits of meshio 5.0 that are worked around here: its writer fails
when cells carry data, so the peer files are written without IDs (meshio
then writes surface ID 1); its ASCII reader keeps coordinates as 32-bit
floats; it neither reads nor writes the boundary-layer tet count or volume
IDs; and its FORTRAN writer computes the record lengths from 64-bit numpy
sizes (56 for the 28-byte header), so those lengths are rewritten here
before jx_convert, which checks them, reads the file.

Node orders: meshio numbers a pyramid base 0-1-2-3 with apex 4; UGRID puts
the apex third.  meshio's UGRID reader maps UGRID (u) to its own order (m)
with m = u[[1, 0, 3, 4, 2]], its writer back with u = m[[1, 0, 4, 2, 3]].
"""
import os
import subprocess
import sys

import meshio
import numpy as np

LAYOUTS = ["", ".b8", ".lb8", ".b4", ".lb4", ".r8", ".lr8", ".r4", ".lr4"]
SINGLE = {".b4", ".lb4", ".r4", ".lr4"}
KINDS = [("triangle", 3), ("quad", 4), ("tetra", 4), ("pyramid", 5), ("wedge", 6),
         ("hexahedron", 8)]
MESHIO_FROM_UGRID_PYRAMID = [1, 0, 3, 4, 2]
UGRID_FROM_MESHIO_PYRAMID = [1, 0, 4, 2, 3]

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def parse_ugrid(path):
    """Independent ASCII UGRID parser: points, 1-based cells, surface IDs."""
    tokens = open(path).read().split()
    pos = 0

    def take(n, kind=int):
        nonlocal pos
        out = np.array([kind(t) for t in tokens[pos:pos + n]])
        if len(out) != n:
            raise ValueError("short file " + path)
        pos += n
        return out

    counts = take(7)
    grid = {"points": take(3 * counts[0], float).reshape(-1, 3)}
    for (kind, k), n in zip(KINDS[:2], counts[1:3]):
        grid[kind] = take(n * k).reshape(-1, k)
    grid["ids"] = take(counts[1] + counts[2])
    for (kind, k), n in zip(KINDS[2:], counts[3:]):
        grid[kind] = take(n * k).reshape(-1, k)
    return grid


def run_jx(jx, *args):
    r = subprocess.run([jx, *args], capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError("jx_convert %s failed: %s" % (" ".join(args), r.stderr))


def fix_fortran_record_lengths(path, layout):
    """Rewrites the record lengths of a FORTRAN file meshio wrote: a 28-byte
    header record and one record holding everything else."""
    order = "<" if layout.startswith(".l") else ">"
    data = bytearray(open(path, "rb").read())
    body = len(data) - 44
    for at, value in ((0, 28), (32, 28), (36, body), (len(data) - 4, body)):
        data[at:at + 4] = np.array([value], dtype=order + "i4").tobytes()
    open(path, "wb").write(bytes(data))


def meshio_cells(mesh):
    """meshio cells by kind, converted to 1-based UGRID node order."""
    cells = {}
    for block in mesh.cells:
        data = block.data + 1
        if block.type == "pyramid":
            data = data[:, UGRID_FROM_MESHIO_PYRAMID]
        cells[block.type] = data
    return cells


def same_cells(a, cells, what):
    for kind, k in KINDS:
        want = a[kind]
        got = cells.get(kind, np.zeros((0, k), dtype=int))
        check(want.shape == got.shape and np.array_equal(want, got), "%s: %s cells" % (what, kind))


def positive_volumes(mesh, what):
    """Tets and pyramids as meshio sees them have positive volume."""
    p = mesh.points
    for block in mesh.cells:
        if block.type == "tetra":
            c = block.data
            v = np.einsum("ij,ij->i", np.cross(p[c[:, 1]] - p[c[:, 0]], p[c[:, 2]] - p[c[:, 0]]),
                          p[c[:, 3]] - p[c[:, 0]])
            check(np.all(v > 0), "%s: tet orientation" % what)
        if block.type == "pyramid":
            c = block.data
            # Base 0-1-2-3 and apex 4: the apex lies on the side the base
            # normal points to.
            n = np.cross(p[c[:, 2]] - p[c[:, 0]], p[c[:, 3]] - p[c[:, 1]])
            h = np.einsum("ij,ij->i", n, p[c[:, 4]] - p[c[:, 0]])
            check(np.all(h > 0), "%s: pyramid orientation" % what)


def main():
    jx, example, work = sys.argv[1], sys.argv[2], sys.argv[3]
    os.chdir(work)

    # The reference: jx_convert's ASCII output, checked against the example
    # itself through the coordinates (volume grids get their surface nodes
    # renumbered first).
    run_jx(jx, example, "ref.ugrid")
    ref = parse_ugrid("ref.ugrid")
    src = parse_ugrid(example)
    where = {tuple(x): i + 1 for i, x in enumerate(src["points"])}
    perm = np.array([0] + [where.get(tuple(x), 0) for x in ref["points"]])
    check(len(ref["points"]) == len(src["points"]) and perm[1:].min() > 0, "ref: same points")
    for kind, _ in KINDS:
        check(np.array_equal(perm[ref[kind]], src[kind]), "ref: %s cells" % kind)
    check(np.array_equal(ref["ids"], src["ids"]), "ref: surface IDs")

    for layout in LAYOUTS:
        # 1. jx_convert writes, meshio reads.
        name = "jx%s.ugrid" % layout
        run_jx(jx, "ref.ugrid", name)
        mesh = meshio.read(name)
        what = "meshio reads " + name
        tol = 1e-6 if (layout in SINGLE or layout == "") else 0.0
        check(np.allclose(mesh.points, ref["points"], rtol=tol, atol=tol), what + ": points")
        same_cells(ref, meshio_cells(mesh), what)
        ids = [d for b, d in zip(mesh.cells, mesh.cell_data["ugrid:ref"])
               if b.type in ("triangle", "quad")]
        check(np.array_equal(np.concatenate(ids), ref["ids"]), what + ": surface IDs")
        positive_volumes(mesh, what)

        # 2. meshio writes (without IDs), jx_convert reads.
        peer = meshio.Mesh(ref["points"], [
            (kind, (ref[kind][:, MESHIO_FROM_UGRID_PYRAMID] if kind == "pyramid" else ref[kind]) - 1)
            for kind, _ in KINDS if len(ref[kind])])
        name = "peer%s.ugrid" % layout
        meshio.write(name, peer)
        if "r" in layout:
            fix_fortran_record_lengths(name, layout)
        run_jx(jx, name, "back.ugrid")
        back = parse_ugrid("back.ugrid")
        what = "jx_convert reads " + name
        want = ref["points"].astype(np.float32) if layout in SINGLE else ref["points"]
        check(np.array_equal(back["points"], want.astype(float)) if layout not in SINGLE
              else np.allclose(back["points"], want, rtol=1e-6, atol=1e-7), what + ": points")
        for kind, _ in KINDS:
            check(np.array_equal(back[kind], ref[kind]), "%s: %s cells" % (what, kind))
        check(np.all(back["ids"] == 1), what + ": surface IDs")

    if failures:
        print("%d failures" % len(failures))
        return 1
    print("meshio interoperability: %d layouts in both directions" % len(LAYOUTS))
    return 0


if __name__ == "__main__":
    sys.exit(main())

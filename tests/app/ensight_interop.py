#!/usr/bin/python3
"""Ensight Gold files written by jx_convert, read by VTK's EnSight reader.

usage: ensight_interop.py <jx_convert> <grid.ugrid> <work dir>

Writes the grid as case.egrid and a function field (one scalar, one vector,
values made from the node numbers) as case.efunc, then reads case.case with
VTK: one block per surface ID and face kind plus "Entire Mesh", each with
the cells of its kind and the coordinates of its nodes (to float
precision), positive volumes in "Entire Mesh", and the scalar and vector
values of every node.  Prints one summary line and exits 0, or prints what
differs and exits 1.
"""
import collections
import os
import struct
import subprocess
import sys

import vtk
from vtk.util import numpy_support as ns


def fail(msg):
    print("FAIL: " + msg)
    sys.exit(1)


def read_ugrid(path):
    tok = open(path).read().split()
    at = 0

    def take(n, conv):
        nonlocal at
        v = [conv(t) for t in tok[at:at + n]]
        at += n
        return v

    nodes, trias, quads, tets, pyrs, pris, hexs = take(7, int)
    g = {"xyz": [tuple(take(3, float)) for _ in range(nodes)]}
    conn = lambda n, k: [take(k, int) for _ in range(n)]
    g["tria"], g["quad"] = conn(trias, 3), conn(quads, 4)
    g["id"] = take(trias + quads, int)
    g["cells"] = {10: tets, 14: pyrs, 13: pris, 12: hexs}
    return g


def f32(x):
    """x rounded to single precision, as the files hold it."""
    return struct.unpack("f", struct.pack("f", x))[0]


def scalar(n):
    return 0.5 * n + 0.1


def vector(n):
    return (n, -n, 0.25 * n)


def main():
    jx, grid, work = sys.argv[1:4]
    g = read_ugrid(grid)
    n = len(g["xyz"])
    with open(os.path.join(work, "f.sfunc"), "w") as f:
        f.write("%d 1 1 0 0\np\nvel\n" % n)
        f.writelines("%.17g\n" % scalar(i) for i in range(1, n + 1))
        f.writelines("%.17g %.17g %.17g\n" % vector(i) for i in range(1, n + 1))
    for args in (["grid.ugrid", "case.egrid"], ["f.sfunc", "case.efunc"]):
        src = grid if args[0] == "grid.ugrid" else os.path.join(work, args[0])
        r = subprocess.run([jx, src, os.path.join(work, args[1])], capture_output=True, text=True)
        if r.returncode != 0:
            fail("jx_convert failed: " + r.stdout + r.stderr)

    messages = vtk.vtkStringOutputWindow()
    vtk.vtkOutputWindow.SetInstance(messages)
    reader = vtk.vtkEnSightGoldBinaryReader()
    reader.SetCaseFileName(os.path.join(work, "case.case"))
    reader.Update()
    if messages.GetOutput().strip():
        fail("VTK printed: " + messages.GetOutput())
    out = reader.GetOutput()

    # Expected blocks: per ID ascending, trias then quads; then Entire Mesh.
    faces = collections.defaultdict(list)
    for k, t in enumerate(g["tria"]):
        faces[(g["id"][k], 0)].append(t)
    for k, q in enumerate(g["quad"]):
        faces[(g["id"][len(g["tria"]) + k], 1)].append(q)
    expected = []
    for sid, kind in sorted(faces):
        fs = faces[(sid, kind)]
        name = "Surface ID %d %s Faces" % (sid, "Tria" if kind == 0 else "Quad")
        nodes = sorted({v for f in fs for v in f})
        expected.append((name, nodes, {5 if kind == 0 else 9: len(fs)}))
    if sum(g["cells"].values()):
        expected.append(("Entire Mesh", list(range(1, n + 1)),
                         {t: c for t, c in g["cells"].items() if c}))
    if out.GetNumberOfBlocks() != len(expected):
        fail("%d blocks, expected %d" % (out.GetNumberOfBlocks(), len(expected)))
    for b, (name, nodes, cells) in enumerate(expected):
        block = out.GetBlock(b)
        got_name = out.GetMetaData(b).Get(vtk.vtkCompositeDataSet.NAME())
        if got_name != name:
            fail("block %d is %r, expected %r" % (b, got_name, name))
        types = collections.Counter(block.GetCellType(i) for i in range(block.GetNumberOfCells()))
        if dict(types) != cells:
            fail("%s: cells %s, expected %s" % (name, dict(types), cells))
        if block.GetNumberOfPoints() != len(nodes):
            fail("%s: %d points, expected %d" % (name, block.GetNumberOfPoints(), len(nodes)))
        p = block.GetPointData().GetArray("p")
        v = block.GetPointData().GetArray("vel")
        for j, node in enumerate(nodes):
            want = tuple(f32(c) for c in g["xyz"][node - 1])
            if tuple(f32(c) for c in block.GetPoint(j)) != want:
                fail("%s: point %d at %s, expected %s" % (name, j, block.GetPoint(j), want))
            if p.GetValue(j) != f32(scalar(node)):
                fail("%s: p at node %d is %r" % (name, node, p.GetValue(j)))
            if tuple(v.GetTuple3(j)) != tuple(f32(c) for c in vector(node)):
                fail("%s: vel at node %d is %r" % (name, node, v.GetTuple3(j)))
        if name == "Entire Mesh":
            sizes = vtk.vtkCellSizeFilter()
            sizes.SetInputData(block)
            sizes.ComputeVolumeOn()
            sizes.Update()
            vol = ns.vtk_to_numpy(sizes.GetOutput().GetCellData().GetArray("Volume"))
            if not (vol > 0).all():
                fail("cells without positive volume: %s" % [i for i, x in enumerate(vol) if x <= 0][:10])
    print("VTK EnSight reader: %d parts, cells, coordinates and values as written" % len(expected))


if __name__ == "__main__":
    main()

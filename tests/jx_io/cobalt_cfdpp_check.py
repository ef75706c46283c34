#!/usr/bin/python3
"""Cobalt and CFD++ files written by jx_convert, read back by a reader here.

Cobalt (the mixed example block, and one tet with its surface pointing out):
every cell is closed (its outward face area vectors sum to zero),
consistently oriented (each face's normal runs from its left cell to its
right cell) and of positive volume; boundary faces carry patch numbers
-1..-patches; the counts in the sizes record hold.

CFD++ (the mixed example block): every cell has positive volume in the
CFD++ node order (the first face, in tensor order, turns into the cell),
every cell face is shared by exactly two cells or by one cell and one
boundary face, and boundary numbers run 1..N.

usage: cobalt_cfdpp_check.py JX_CONVERT SOURCE_DIR
"""
import os
import struct
import subprocess
import sys
import tempfile

JX, SRC = sys.argv[1], sys.argv[2]
failures = []
TET_OUT = """4 4 0 1 0 0 0
0 0 0
1 0 0
0 0 1
0 1 0
1 3 2
1 4 3
1 2 4
2 3 4
1 2 3 4
1 2 4 3
"""


def fail(msg):
    failures.append(msg)
    print("FAIL:", msg)


def sub(a, b):
    return [a[i] - b[i] for i in range(3)]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def dot(a, b):
    return sum(a[i] * b[i] for i in range(3))


def area(pts):
    """Area vector of a polygon (right-hand rule) and its centroid."""
    c = [sum(p[i] for p in pts) / len(pts) for i in range(3)]
    a = [0.0, 0.0, 0.0]
    for k in range(len(pts)):
        t = cross(sub(pts[k], c), sub(pts[(k + 1) % len(pts)], c))
        a = [a[i] + t[i] / 2 for i in range(3)]
    return a, c


class Records:
    def __init__(self, data):
        self.data, self.at = data, 0

    def record(self, fmt):
        n = struct.unpack_from(">i", self.data, self.at)[0]
        body = struct.unpack_from(">" + fmt, self.data, self.at + 4)
        if struct.calcsize(">" + fmt) != n or struct.unpack_from(">i", self.data, self.at + 4 + n)[0] != n:
            raise ValueError("record length %d does not match" % n)
        self.at += n + 8
        return body


def convert(work, grid_text, out):
    with open(os.path.join(work, "g.ugrid"), "w") as f:
        f.write(grid_text)
    r = subprocess.run([JX, "g.ugrid", out], cwd=work, capture_output=True, text=True)
    if r.returncode != 0:
        fail(f"jx_convert g.ugrid {out}: {r.stderr}")
        return False
    return True


def check_cobalt(name, grid_text, tmp):
    work = os.path.join(tmp, "cobalt_" + name)
    os.makedirs(work)
    if not convert(work, grid_text, "g.cobalt.grd"):
        return
    with open(os.path.join(work, "g.cobalt.grd"), "rb") as f:
        rd = Records(f.read())
    try:
        dim, zones, patches = rd.record("3i")
        n_nodes, n_faces, n_cells, most_nodes, most_faces = rd.record("5i")
        xyz = [rd.record("3d") for _ in range(n_nodes)]
        flux = [[0.0, 0.0, 0.0] for _ in range(n_cells + 1)]
        vol = [0.0] * (n_cells + 1)
        size = 0
        for _ in range(n_faces):
            k = struct.unpack_from(">i", rd.data, rd.at + 4)[0]
            rec = rd.record("%di" % (k + 3))
            nodes, left, right = rec[1:1 + k], rec[1 + k], rec[2 + k]
            a, c = area([xyz[n - 1] for n in nodes])
            size += 1
            for cell, sign in ((left, 1), (right, -1)):
                if cell > 0:
                    flux[cell] = [flux[cell][i] + sign * a[i] for i in range(3)]
                    vol[cell] += sign * dot(c, a) / 3
                elif not -patches <= cell <= -1:
                    fail(f"cobalt {name}: boundary number {cell} outside -1..-{patches}")
        if rd.at != len(rd.data):
            fail(f"cobalt {name}: {len(rd.data) - rd.at} bytes after the last face")
    except (ValueError, struct.error, IndexError) as e:
        fail(f"cobalt {name}: unreadable: {e}")
        return
    if (dim, zones, most_nodes, most_faces) != (3, 1, 4, 6):
        fail(f"cobalt {name}: header {(dim, zones, most_nodes, most_faces)}")
    for cell in range(1, n_cells + 1):
        scale = max(abs(v) for v in vol[1:]) or 1.0
        if max(abs(x) for x in flux[cell]) > 1e-9 * max(1.0, scale):
            fail(f"cobalt {name}: cell {cell} is not closed or not consistently oriented")
            break
        if vol[cell] <= 0:
            fail(f"cobalt {name}: cell {cell} has volume {vol[cell]}")
            break


# CFD++ cells: faces in the CFD++ node order (tensor order for the quads of
# hexes and the pyramid base), each listed so that its normal points out.
CFD_FACES = {
    2: [(0, 2, 1), (0, 1, 3), (1, 2, 3), (2, 0, 3)],                       # tet
    6: [(0, 2, 3, 1), (0, 1, 4), (1, 3, 4), (3, 2, 4), (2, 0, 4)],         # pyramid
    1: [(0, 2, 1), (3, 4, 5), (0, 1, 4, 3), (1, 2, 5, 4), (2, 0, 3, 5)],   # prism
    0: [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (1, 3, 7, 5), (3, 2, 6, 7), (2, 0, 4, 6)],  # hex
}
CFD_NODES = {2: 4, 6: 5, 1: 6, 0: 8}


def check_cfdpp(tmp):
    work = os.path.join(tmp, "cfdpp")
    os.makedirs(work)
    with open(os.path.join(SRC, "examples/mixed_block.ugrid")) as f:
        if not convert(work, f.read(), "g.cfd++"):
            return
    def ints(data, at, n):
        return list(struct.unpack_from(">%di" % n, data, at))
    with open(os.path.join(work, "nodesin.bin"), "rb") as f:
        d = f.read()
    _, n_nodes, n3 = ints(d, 0, 3)
    xyz = [struct.unpack_from(">3d", d, 12 + 28 * k + 4) for k in range(n_nodes)]
    with open(os.path.join(work, "cellsin.bin"), "rb") as f:
        d = f.read()
    _, n_cells, refs = ints(d, 0, 3)
    at, uses = 12, {}
    for cell in range(n_cells):
        code = ints(d, at, 1)[0]
        k = CFD_NODES[code]
        nodes = ints(d, at + 4, k)
        at += 4 * (k + 1)
        pts = [xyz[n] for n in nodes]
        m = [sum(p[i] for p in pts) / k for i in range(3)]
        v = 0.0
        for face in CFD_FACES[code]:
            a, c = area([pts[j] for j in face])
            v += dot(sub(c, m), a) / 3
            key = tuple(sorted(nodes[j] for j in face))
            uses[key] = uses.get(key, 0) + 1
        if v <= 0:
            fail(f"cfd++: cell {cell} ({code}) has volume {v}")
            break
    with open(os.path.join(work, "exbcsin.bin"), "rb") as f:
        d = f.read()
    _, n_bnd = ints(d, 0, 2)
    at, numbers = 8, set()
    for _ in range(n_bnd):
        b1, b2, k = ints(d, at, 3)
        nodes = ints(d, at + 12, k)
        at += 4 * (3 + k)
        numbers.add(b1)
        if b1 != b2:
            fail("cfd++: boundary numbers of a face differ")
        key = tuple(sorted(nodes))
        uses[key] = uses.get(key, 0) + 1
    bad = [k for k, n in uses.items() if n != 2]
    if bad:
        fail(f"cfd++: {len(bad)} faces not shared by exactly two (first {bad[0]})")
    if numbers != set(range(1, len(numbers) + 1)):
        fail(f"cfd++: boundary numbers {sorted(numbers)} do not run 1..N")


with tempfile.TemporaryDirectory() as tmp:
    with open(os.path.join(SRC, "examples/mixed_block.ugrid")) as f:
        check_cobalt("mixed_block", f.read(), tmp)
    check_cobalt("tet_surface_outward", TET_OUT, tmp)
    check_cfdpp(tmp)

if failures:
    sys.exit(1)
print("Cobalt and CFD++ checks: all passed")

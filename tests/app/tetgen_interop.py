#!/usr/bin/python3
"""Interoperability of jx_convert's TetGen sets and POLY files with the real
tetgen program and with meshio's TetGen reader and writer.

usage: tetgen_interop.py JX_CONVERT EXAMPLE_UGRID WORK_DIR

1. jx_convert writes the example grid's boundary as POLY; "tetgen -pYQ"
   meshes it (exit 0, no point added on the boundary) and the boundary
   markers of its .face file are the surface IDs of the example.
2. jx_convert reads tetgen's set, numbered from 1 and (with -z) from 0:
   coordinates, tets, trias and markers as tetgen wrote them.
3. jx_convert writes the set again; "tetgen -rQ" rebuilds a mesh from it.
4. meshio reads our set (nodes and tets); jx_convert reads a set meshio
   wrote (numbered from 0, with comment lines) with a face file written
   here.
"""
import os
import subprocess
import sys

import meshio
import numpy as np

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAILED:", what)


def run(args, cwd):
    r = subprocess.run(args, cwd=cwd, capture_output=True, text=True)
    if r.returncode != 0:
        print(" ".join(args), "->", r.returncode, r.stdout[-2000:], r.stderr[-2000:])
    return r.returncode


def data_lines(path):
    """Rows of numbers of a TetGen file, comments and blank lines skipped."""
    rows = []
    with open(path) as f:
        for line in f:
            line = line.split("#", 1)[0].split()
            if line:
                rows.append([float(v) for v in line])
    return rows


def read_set(path):
    """(points, tets, trias, markers) of a TetGen set, numbered from 1."""
    node = data_lines(path + ".node")
    base = int(node[1][0])
    pts = np.array([r[1:4] for r in node[1:]])
    ele = data_lines(path + ".ele")
    tets = np.array([r[1:5] for r in ele[1:]], dtype=int) - base + 1
    face = data_lines(path + ".face")
    has_marker = len(face[0]) > 1 and int(face[0][1]) == 1
    trias = np.array([r[1:4] for r in face[1:]], dtype=int) - base + 1
    markers = np.array([int(r[4]) if has_marker else 1 for r in face[1:]], dtype=int)
    return pts, tets, trias, markers


def read_ugrid(path):
    tok = open(path).read().split()
    n, t, q, tet, pyr, pri, hexa = (int(v) for v in tok[:7])
    at = 7
    pts = np.array(tok[at:at + 3 * n], dtype=float).reshape(n, 3)
    at += 3 * n
    trias = np.array(tok[at:at + 3 * t], dtype=int).reshape(t, 3)
    at += 3 * t + 4 * q
    ids = np.array(tok[at:at + t + q], dtype=int)
    at += t + q
    tets = np.array(tok[at:at + 4 * tet], dtype=int).reshape(tet, 4)
    return pts, tets, trias, ids[:t], (q, pyr, pri, hexa)


def same_grid(ugrid, ref, what):
    pts, tets, trias, ids, others = read_ugrid(ugrid)
    rpts, rtets, rtrias, rmarkers = ref
    check(others == (0, 0, 0, 0), what + ": only trias and tets")
    check(pts.shape == rpts.shape and np.array_equal(pts, rpts), what + ": coordinates")
    check(np.array_equal(tets, rtets), what + ": tets")
    check(np.array_equal(trias, rtrias), what + ": trias")
    check(np.array_equal(ids, rmarkers), what + ": markers as surface IDs")


def main():
    jx, example, work = (os.path.abspath(a) for a in sys.argv[1:4])
    one = os.path.join(work, "one")
    zero = os.path.join(work, "zero")
    for d in (one, zero):
        os.makedirs(d, exist_ok=True)

    # 1. POLY meshed by tetgen.
    check(run([jx, example, "ref.ugrid"], one) == 0, "example to UGRID")
    tok = open(os.path.join(one, "ref.ugrid")).read().split()
    nt, nq = int(tok[1]), int(tok[2])
    all_ids = [int(v) for v in tok[7 + 3 * int(tok[0]) + 3 * nt + 4 * nq:][: nt + nq]]
    check(run([jx, example, "bnd.poly"], one) == 0, "example to POLY")
    check(run(["tetgen", "-pYQ", "bnd.poly"], one) == 0, "tetgen -pYQ on our POLY")
    ref1 = read_set(os.path.join(one, "bnd.1"))
    check(set(ref1[3].tolist()) == set(all_ids), "tetgen's face markers are our surface IDs")

    # 2. tetgen's sets read back, from 1 and from 0.
    check(run([jx, "bnd.1.face", "t1.ugrid"], one) == 0, "read tetgen's 1-based set")
    same_grid(os.path.join(one, "t1.ugrid"), ref1, "1-based set")
    with open(os.path.join(one, "bnd.poly")) as f, open(os.path.join(zero, "bnd.poly"), "w") as g:
        g.write(f.read())
    check(run(["tetgen", "-pYQz", "bnd.poly"], zero) == 0, "tetgen -pYQz on our POLY")
    first = data_lines(os.path.join(zero, "bnd.1.node"))[1][0]
    check(first == 0, "tetgen -z numbers from 0")
    ref0 = read_set(os.path.join(zero, "bnd.1"))
    check(run([jx, "bnd.1.face", "t0.ugrid"], zero) == 0, "read tetgen's 0-based set")
    same_grid(os.path.join(zero, "t0.ugrid"), ref0, "0-based set")

    # 3. Our set rebuilt by tetgen -r.
    check(run([jx, "t1.ugrid", "ours.face"], one) == 0, "write our set")
    check(run(["tetgen", "-rQ", "ours"], one) == 0, "tetgen -rQ on our set")
    rebuilt = data_lines(os.path.join(one, "ours.1.ele"))
    check(int(rebuilt[0][0]) == len(ref1[1]), "tetgen -r keeps the tets")

    # 4. meshio both ways.
    m = meshio.read(os.path.join(one, "ours.node"), file_format="tetgen")
    check(np.array_equal(m.points, ref1[0]), "meshio reads our coordinates")
    check(np.array_equal(m.cells_dict["tetra"] + 1, ref1[1]), "meshio reads our tets")
    meshio.write(os.path.join(zero, "m.node"),
                 meshio.Mesh(ref1[0], [("tetra", ref1[1] - 1)]), file_format="tetgen")
    with open(os.path.join(zero, "m.face"), "w") as f:
        f.write("# boundary of the meshio set\n%d 1\n" % len(ref1[2]))
        for k, (t, mk) in enumerate(zip(ref1[2] - 1, ref1[3])):
            f.write("%d %d %d %d %d\n" % (k, t[0], t[1], t[2], mk))
    check(run([jx, "m.face", "m.ugrid"], zero) == 0, "read meshio's set")
    same_grid(os.path.join(zero, "m.ugrid"), ref1, "meshio's set")

    if failures:
        print("%d failure(s)" % len(failures))
        return 1
    print("tetgen interoperability: POLY meshed, sets read from 1 and 0, rebuilt, meshio both ways")
    return 0


if __name__ == "__main__":
    sys.exit(main())

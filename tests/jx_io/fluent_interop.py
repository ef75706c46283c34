#!/usr/bin/python3
"""Fluent case files written by jx_convert, read by OpenFOAM's fluentMeshToFoam.

fluentMeshToFoam reads ASCII sections only, so the binary sections 3010,
3012 and 3013 are rewritten here as their ASCII forms 10, 12 and 13 (same
headers, values as text, indices in hexadecimal).  Then checkMesh must report
"Mesh OK." and the boundary patches must be the case file's zones with their
face counts.  Cases: one tet with its surface pointing into the cell and out
of it (the written file must be valid either way), and the mixed example
block with zone names from a boundary-condition file and from a tags file.

usage: fluent_interop.py JX_CONVERT SOURCE_DIR
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

JX, SRC = sys.argv[1], sys.argv[2]
ENV = dict(os.environ, WM_PROJECT_DIR="/usr/share/openfoam")
TET_IN = """4 4 0 1 0 0 0
0 0 0
1 0 0
0 0 1
0 1 0
1 2 3
1 3 4
1 4 2
2 4 3
1 2 3 4
1 2 4 3
"""
# The same tet with every surface tria listed the other way round.
TET_OUT = TET_IN.replace("1 2 3\n1 3 4\n1 4 2\n2 4 3\n", "1 3 2\n1 4 3\n1 2 4\n2 3 4\n")
failures = []


def fail(msg):
    failures.append(msg)
    print("FAIL:", msg)


def to_ascii(data):
    """Rewrites the binary sections of a case file as ASCII sections."""
    out, i = [], 0
    head = re.compile(rb"\((30(?:10|12|13)) \(([0-9a-f ]+)\)\n\(")
    while True:
        m = head.search(data, i)
        if not m:
            out.append(data[i:])
            break
        out.append(data[i:m.start()])
        sec = int(m.group(1)) - 3000
        h = [int(x, 16) for x in m.group(2).split()]
        p = m.end()
        body = []
        if sec == 10:
            n = h[2] - h[1] + 1
            vals = struct.unpack_from("<%dd" % (3 * n), data, p)
            p += 24 * n
            body = ["%.17g %.17g %.17g" % vals[3 * k:3 * k + 3] for k in range(n)]
        elif sec == 12:
            if h[4] == 0:
                n = h[2] - h[1] + 1
                body = [" ".join("%x" % v for v in struct.unpack_from("<%di" % n, data, p))]
                p += 4 * n
        else:
            n = h[2] - h[1] + 1
            for _ in range(n):
                if h[4] == 0:
                    k = struct.unpack_from("<i", data, p)[0]
                    p += 4
                    lead = ["%x" % k]
                else:
                    k, lead = h[4], []
                v = struct.unpack_from("<%di" % (k + 2), data, p)
                p += 4 * (k + 2)
                body.append(" ".join(lead + ["%x" % x for x in v]))
        end = b")\nEnd of Binary Section %d)\n" % (sec + 3000)
        if data[p:p + len(end)] != end:
            raise ValueError("section %d does not end where its header says" % (sec + 3000))
        p += len(end)
        hdr = " ".join("%x" % x for x in h)
        text = "(%d (%s)" % (sec, hdr)
        text += "(\n" + "\n".join(body) + "\n))\n" if body else ")\n"
        out.append(text.encode())
        i = p
    return b"".join(out)


def check(name, ugrid, side=None, zones=None):
    work = os.path.join(TMP, name)
    os.makedirs(work)
    case = os.path.join(work, "case")
    shutil.copytree(os.path.join(SRC, "tests/data/foam_case"), case)
    with open(os.path.join(work, "grid.ugrid"), "w") as f:
        f.write(ugrid)
    if side:
        with open(os.path.join(work, side[0]), "w") as f:
            f.write(side[1])
    r = subprocess.run([JX, "grid.ugrid", "grid.fluent.cas"], cwd=work, capture_output=True, text=True)
    if r.returncode != 0:
        fail(f"{name}: jx_convert failed: {r.stderr}")
        return
    with open(os.path.join(work, "grid.fluent.cas"), "rb") as f:
        data = f.read()
    try:
        ascii_case = to_ascii(data)
    except (ValueError, struct.error) as e:
        fail(f"{name}: {e}")
        return
    with open(os.path.join(work, "grid.cas"), "wb") as f:
        f.write(ascii_case)
    r = subprocess.run(["fluentMeshToFoam", "-case", case, os.path.join(work, "grid.cas")],
                       cwd=work, env=ENV, capture_output=True, text=True)
    if r.returncode != 0:
        fail(f"{name}: fluentMeshToFoam failed:\n{r.stdout[-2000:]}\n{r.stderr[-2000:]}")
        return
    r = subprocess.run(["checkMesh", "-case", case], cwd=work, env=ENV, capture_output=True, text=True)
    if r.returncode != 0 or "Mesh OK." not in r.stdout:
        fail(f"{name}: checkMesh did not report Mesh OK:\n{r.stdout[-3000:]}")
    if zones is not None:
        with open(os.path.join(case, "constant/polyMesh/boundary")) as f:
            b = f.read()
        found = dict(re.findall(r"\n\s*(\S+)\s*\{[^}]*?nFaces\s+(\d+);", b))
        found = {k: int(v) for k, v in found.items()}
        if found != zones:
            fail(f"{name}: patches {sorted(found.items())}, expected {sorted(zones.items())}")


def ids_of(ugrid):
    v = ugrid.split()
    n, t, q = int(v[0]), int(v[1]), int(v[2])
    at = 7 + 3 * n + 3 * t + 4 * q
    return [int(x) for x in v[at:at + t + q]]


with tempfile.TemporaryDirectory() as TMP:
    check("tet_surface_inward", TET_IN)
    check("tet_surface_outward", TET_OUT)
    with open(os.path.join(SRC, "examples/mixed_block.ugrid")) as f:
        block = f.read()
    ids = ids_of(block)
    n_ids = max(ids)
    counts = {i: ids.count(i) for i in range(1, n_ids + 1)}
    bc = "".join("(45 (%d wall side_%d)())\n" % (i, i) for i in range(1, n_ids + 1))
    check("block_with_bc_file", block, ("grid.fluent.bc", bc),
          {"side_%d" % i: c for i, c in counts.items()})
    tags = "# zone names\n" + "".join("%d tag_%d x\n" % (i, i) for i in range(1, n_ids + 1))
    check("block_with_tags_file", block, ("grid.tags", tags),
          {"tag_%d" % i: c for i, c in counts.items()})

if failures:
    sys.exit(1)
print("Fluent interop: all checks passed")

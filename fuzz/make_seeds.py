#!/usr/bin/env python3
"""Seed corpora for the fuzz targets, made from the test fixtures.

Each target takes a selector byte in front of the file contents; the byte
picks the file name (and so the layout) the reader is given.  A fixture
is turned into a seed by putting the selector of its own layout in front.
"""
import glob
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

# target -> list of (glob below tests/data, selector byte)
SEEDS = {
    "fuzz_func": [("func/*.sfunc", 0), ("func/*.ufunc", 9)],
    "fuzz_ugrid": [
        ("ugrid/*.ugrid", 0), ("report/*.ugrid", 0), ("malformed/*.ugrid", 0),
        ("ugrid/*.b8.ugrid", 1), ("ugrid/*.lb8.ugrid", 2),
        ("ugrid/*.b4.ugrid", 3), ("ugrid/*.lb4.ugrid", 4),
        ("ugrid/*.r8.ugrid", 5), ("ugrid/*.lr8.ugrid", 6),
        ("ugrid/*.r4.ugrid", 7), ("ugrid/*.lr4.ugrid", 8),
    ],
    "fuzz_surf": [("surf/*.surf", 0)],
    "fuzz_split": [("split/*.split", 0)],
    "fuzz_node": [("node/*.snode", 0), ("node/*.mnode", 1)],
    "fuzz_grid2d": [("ugrid2d/*.ugrid", 0), ("report2d/*.ugrid", 0), ("report2d/*.bedge", 10),
                    ("report2d/*.mnode2d", 13)],
    "fuzz_args": [],
    "fuzz_fgrid": [],
    "fuzz_cart3d": [],
    "fuzz_nsu3d": [],
    "fuzz_tetgen": [],
    "fuzz_nastran": [],
    "fuzz_stl": [],
    "fuzz_face_writers": [("ugrid/mixed.ugrid", 0)],
}

EXTRA = {
    # Hand-made seeds for targets whose inputs are not files of the tests.
    "fuzz_func": [bytes([0]) + b"2 1 1 0 0\nrho\nvel\n 1\n 2\n 1 2 3\n 4 5 6\n"],
    "fuzz_mesh": [bytes([0, 0]) + b"MeshVersionFormatted 2\nDimension 3\nVertices 5\n0 0 0 0\n"
                  b"1 0 0 0\n1 1 0 0\n0 1 0 0\n0.5 0.5 1 0\nEdges 1\n1 2 3\nTriangles 4\n"
                  b"1 2 5 1\n2 3 5 1\n3 4 5 1\n4 1 5 1\nQuadrilaterals 1\n1 4 3 2 2\n"
                  b"Pyramids 1\n1 2 3 4 5 1\nEnd\n"],
    "fuzz_sol": [bytes([0]) + b"MeshVersionFormatted 2\nDimension 3\nSolAtVertices 2\n"
                 b"4 1 2 3 4\n" + b"1 " * 19 + b"\n" + b"2 " * 19 + b"\nEnd\n",
                 bytes([0x80]) + b"MeshVersionFormatted 2\nDimension 2\nSolAtVertices 1 2 1 3\n"
                 b"1 2 3 4\nEnd\n"],
    "fuzz_tetgen": [
        b"\x00# nodes\n5 3 1 1\n1 0 0 0 7 1\n2 1 0 0 7 1\n3 0 1 0 7 1\n4 0 0 1 7 1\n"
        b"5 .2 .2 .2 7 0\n@@2 4 1\n1 1 2 3 5 3\n2 1 3 4 5 3\n@@2 1\n1 1 2 3 4\n2 1 3 4 8\n",
        b"\x01" b"4 3 0 0\n0 0 0 0\n1 1 0 0\n2 0 1 0\n3 0 0 1\n@@2 0\n0 0 1 2\n1 0 2 3 # x\n",
    ],
    # CGNS file descriptions (see fuzz_cgns.cpp): head byte, then per zone the
    # vertex count, sections (type, count, range edit, MIXED code edit, node
    # bytes), the cell count rule, coordinate bytes and boundary conditions
    # (kind, length, node bytes).
    "fuzz_cgns": [
        bytes([0, 11, 3, 0, 1, 0, 0, 1, 2, 1, 2, 3, 2, 0, 0, 0, 1, 2, 3, 3, 0, 0, 0, 1, 2, 3, 4,
               0] + [1] * 36 + [0]),
        bytes([1, 11, 2, 1, 0, 0, 0, 1, 2, 3, 2, 1, 0, 0, 1, 2, 3, 0] + [2] * 36 + [0]),
        bytes([2, 7, 2, 2, 1, 0, 0, 1, 2, 3, 4, 5, 6, 7, 6, 0, 0, 0, 1, 1] + [0] * 24 +
              [1, 4, 0, 1, 2, 3]),
        bytes([8, 7, 1, 2, 0, 0, 0, 1, 2, 3, 0] + [0] * 24 + [0, 7, 1, 2, 0, 0, 4, 5, 6, 7, 0] +
              [0] * 24 + [0, 2, 0, 4, 1, 5]),
        bytes([0, 9, 1, 9, 1, 0, 0, 0, 1, 2, 3, 2, 0, 1, 2, 3, 0] + [0] * 30 + [0]),
        # A hex alone, its boundary in a vertex point list and a range.
        bytes([0, 7, 1, 5, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 0] + [0] * 24 +
              [2, 0, 3, 0, 1, 2, 3, 2, 4, 7]),
        # MIXED with its first type code replaced by one no element has.
        bytes([0, 11, 1, 9, 1, 0, 0x7F, 0, 0, 1, 2, 2, 0, 1, 2, 3, 0] + [0] * 36 + [0]),
    ],
    "fuzz_nastran": [
        b"\x00\x00GRID    1               1.5-3   2.+4    -3.25-1\nGRID,2,,1.,0.,0.\n"
        b"GRID*                  3                 0.00000000E+00  1.00000000E+00*C000003\n"
        b"+C000003  0.00000000E+00\nGRID,4,,0.,0.,1.\nGRID,5,,1.,1.,1.\nGRID,6,,2.,2.,2.\n"
        b"CTRIA3,1,7,1,2,3 $ comment\nCQUAD4  2       8       1       2       4       3\n"
        b"CTETRA,3,1,1,2,3,4\nCPENTA,4,2,1,2,3,4,5,5\nCPENTA,5,2,1,2,3,4,5,6\n"
        b"CPYRA,6,3,1,2,3,4,5\nCHEXA,7,4,1,2,3,4,5,6,+E7\n+E7,1,2\nENDDATA\n",
        b"\x01\x01GRID,10,,0.,0.,0.\r\nGRID,2147483647,,1.,0.,0.\r\nGRID,5,,0.,1.,0.\r\n"
        b"CTRIA3,1,,10,2147483647,5\r\nCTETRA,2,1,10,2147483647,5,10\r\n",
        b"\x00\x00grid,1,,0.,0.,0.\nGrid    2               1.      0.      0.\n"
        b"GRID*                  3                 0.00000000E+00  1.00000000E+00*C000003\n"
        b"*C000003,0.\nGRID*,4,,1.,1.,+C4\n+C4     1.\nctria3,1,7,1,2,3\n"
        b"CHEXA   5       4       1       2       3       4       1       2       +E5\n"
        b"+E5,3,4\n",
        b"\x00\x00GRID,1,,0.,0.,0.\nGRID,2,,1.,0.,0.\nGRID,3,,0.,1.,0.\nGRID,4,,0.,0.,1.\n"
        b"CTETRA  1       7       1       2       3       4       2       3       +T1\n"
        b"+T1     4       1\n        2\nCPENTA,2,5,1,2,3,4,4,4,+P1\n+P1,1,2,3,4,1,2,3,4,+P2\n"
        b"+P2,1\nCTRIA3,3,8,1,2,3,,,,+A\n+A,,,,,,,,,+B\n+B,,,4\n",
    ],
    "fuzz_args": [b"in.ugrid\0out.lb8.ugrid\0-b\0", b"a.ugrid\0b.ugrid\0-rm_ids\0" b"1,3-5,\0-idr\0",
                  b"-h\0", b"x\0y\0Mode_Flag=2\0"],
    "fuzz_face_writers": [bytes([0, 0]) + b"4 4 0 1 0 0 0\n0 0 0\n1 0 0\n0 0 1\n0 1 0\n"
                          b"1 2 3\n1 3 4\n1 4 2\n2 4 3\n1 2 3 4\n1 2 4 3\n"],
    "fuzz_fluent_side_files": [b"\0(45 (2 symmetry side)())\n(45 (1 axis a)())\n",
                               b"\1# comment\n3 top x\n#2: side\n"],
}


# Seeds converted from fixtures with jx_convert (second argument of the
# script): (fixture, output name, target, selector byte).
CONVERTED = [
    ("ugrid/mixed.ugrid", "mixed.b8.ugrid", "fuzz_ugrid", 1),
    ("ugrid/mixed.ugrid", "mixed.lb8.ugrid", "fuzz_ugrid", 2),
    ("ugrid/mixed.ugrid", "mixed.b4.ugrid", "fuzz_ugrid", 3),
    ("ugrid/mixed.ugrid", "mixed.lb4.ugrid", "fuzz_ugrid", 4),
    ("ugrid/mixed.ugrid", "mixed.r8.ugrid", "fuzz_ugrid", 5),
    ("ugrid/mixed.ugrid", "mixed.lr8.ugrid", "fuzz_ugrid", 6),
    ("ugrid/mixed.ugrid", "mixed.r4.ugrid", "fuzz_ugrid", 7),
    ("ugrid/mixed.ugrid", "mixed.lr4.ugrid", "fuzz_ugrid", 8),
    ("ugrid/surface_bnd.ugrid", "surface.lr8.ugrid", "fuzz_ugrid", 6),
    ("ugrid/surface_bnd.ugrid", "surface.surf", "fuzz_surf", 0),
    ("ugrid/mixed.ugrid", "mixed.surf", "fuzz_surf", 0),
    ("split/block.split", "block.lb8.split", "fuzz_split", 2),
    ("ugrid/mixed.ugrid", "mixed.mesh", "fuzz_mesh", 0),
    ("ugrid/mixed.ugrid", "mixed.meshb", "fuzz_mesh", 1),
    ("split/block.split", "block.r8.split", "fuzz_split", 3),
    # Targets of the exchange types take a flag byte after the selector.
    ("ugrid/mixed.ugrid", "mixed.fgrid", "fuzz_fgrid", b"\x00\x00"),
    ("ugrid/surface_bnd.ugrid", "surface.fgrid", "fuzz_fgrid", b"\x00\x00"),
    ("ugrid/mixed.ugrid", "mixed.lb8.fgrid", "fuzz_fgrid", b"\x02\x01"),
    ("ugrid/mixed.ugrid", "mixed.r4.fgrid", "fuzz_fgrid", b"\x07\x00"),
    ("ugrid/surface_bnd.ugrid", "surface.lr8.fgrid", "fuzz_fgrid", b"\x06\x00"),
    ("ugrid/mixed.ugrid", "mixed.r8.ufast", "fuzz_fgrid", b"\x0e\x00"),
    ("ugrid/surface_bnd.ugrid", "surface.tri", "fuzz_cart3d", b"\x00\x00"),
    ("ugrid/surface_bnd.ugrid", "surface.b4.tri", "fuzz_cart3d", b"\x03\x00"),
    ("ugrid/surface_bnd.ugrid", "surface.lr8.tri", "fuzz_cart3d", b"\x06\x00"),
    ("ugrid/mixed.ugrid", "mixed.r4.tri", "fuzz_cart3d", b"\x07\x00"),
    ("ugrid/mixed.ugrid", "mixed.b8.mcell", "fuzz_nsu3d", b"\x01\x00"),
    ("ugrid/mixed.ugrid", "mixed.lb4.mcell", "fuzz_nsu3d", b"\x04\x01"),
    ("ugrid/mixed.ugrid", "mixed.r8.mcell", "fuzz_nsu3d", b"\x05\x00"),
    ("ugrid/surface_bnd.ugrid", "surface.lr4.mcell", "fuzz_nsu3d", b"\x08\x00"),
    ("ugrid/mixed.ugrid", "mixed.bdf", "fuzz_nastran", b"\x00\x00"),
    ("ugrid/surface_bnd.ugrid", "surface.nas", "fuzz_nastran", b"\x01\x00"),
    ("nastran/small_mixed.ugrid", "small.bdf", "fuzz_nastran", b"\x00\x01"),
    ("stl/quad_tria.stl", "quad_tria.stl", "fuzz_stl", b"\x00\x00"),
    ("stl/quad_tria.stl", "quad_tria.lb4.stl", "fuzz_stl", b"\x01\x00"),
    ("stl/quad_tria.stl", "quad_tria.b4.stl", "fuzz_stl", b"\x02\x02"),
    ("ugrid/surface_bnd.ugrid", "surface.stl", "fuzz_stl", b"\x00\x01"),
    ("ugrid/surface_bnd.ugrid", "surface.lb4.stl", "fuzz_stl", b"\x01\x04"),
]


def convert_seeds(out, jx_convert):
    import subprocess
    import tempfile
    data = os.path.join(ROOT, "tests", "data")
    with tempfile.TemporaryDirectory() as tmp:
        for n, (src, name, target, sel) in enumerate(CONVERTED):
            dst = os.path.join(tmp, name)
            r = subprocess.run([jx_convert, os.path.join(data, src), dst],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if r.returncode != 0 or not os.path.exists(dst):
                continue
            d = os.path.join(out, target)
            os.makedirs(d, exist_ok=True)
            prefix = sel if isinstance(sel, bytes) else bytes([sel])
            with open(dst, "rb") as f, open(os.path.join(d, "conv%03d" % n), "wb") as g:
                g.write(prefix + f.read())


def split_seeds(out, jx_convert):
    """Seeds of the targets whose input holds more than one file: VGRID
    (selector, flags, .cogsg length, .cogsg, .bc) and Ensight node maps
    (node count of the function data, node map)."""
    import struct
    import subprocess
    import tempfile
    data = os.path.join(ROOT, "tests", "data")
    with tempfile.TemporaryDirectory() as tmp:
        def convert(src, name):
            r = subprocess.run([jx_convert, os.path.join(data, src), os.path.join(tmp, name)],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            return r.returncode == 0

        def put(target, n, body):
            d = os.path.join(out, target)
            os.makedirs(d, exist_ok=True)
            with open(os.path.join(d, "split%03d" % n), "wb") as f:
                f.write(body)

        n = 0
        for src in ("ugrid/mixed.ugrid", "gambit/four_kinds.ugrid"):
            for sel, name in ((0, "g.cogsg"), (2, "g.lr8.cogsg")):
                if not convert(src, name):
                    continue
                grid = open(os.path.join(tmp, name), "rb").read()
                bc = open(os.path.join(tmp, "g.bc"), "rb").read()
                if len(grid) < 65536:
                    put("fuzz_vgrid", n, bytes([sel, 0]) + struct.pack("<H", len(grid)) + grid + bc)
                    n += 1
        for src in ("ugrid/mixed.ugrid", "gambit/four_kinds.ugrid", "ugrid/surface_bnd.ugrid"):
            if not convert(src, "w.egrid"):
                continue
            nodes = int(open(os.path.join(data, src)).readline().split()[0])
            nmap = open(os.path.join(tmp, "w.ensight.nmap"), "rb").read()
            if nodes < 256:
                put("fuzz_ensight_nmap", n, bytes([nodes]) + nmap)
                n += 1


def compressed_seeds(out):
    """Seeds of fuzz_compressed: small grids compressed with gzip and bzip2,
    whole and cut short."""
    import bz2
    import gzip
    data = os.path.join(ROOT, "tests", "data")
    d = os.path.join(out, "fuzz_compressed")
    os.makedirs(d, exist_ok=True)
    n = 0
    for path in sorted(glob.glob(os.path.join(data, "ugrid", "*.ugrid")))[:4]:
        with open(path, "rb") as f:
            body = f.read()
        if len(body) > 20000:
            continue
        # Selectors: 0 g.ugrid.gz, 2 g.ugrid.bz2; the flag byte follows.
        for sel, packed in ((0, gzip.compress(body, 6, mtime=0)), (2, bz2.compress(body, 9))):
            for part in (packed, packed[: len(packed) // 2]):
                with open(os.path.join(d, "seed%03d" % n), "wb") as f:
                    f.write(bytes([sel, 0]) + part)
                n += 1


def main():
    out = sys.argv[1]
    if len(sys.argv) > 2:
        convert_seeds(out, sys.argv[2])
        split_seeds(out, sys.argv[2])
    compressed_seeds(out)
    data = os.path.join(ROOT, "tests", "data")
    # Targets with only hand-made seeds have no SEEDS row.
    for target in sorted(set(SEEDS) | set(EXTRA)):
        rows = SEEDS.get(target, [])
        d = os.path.join(out, target)
        os.makedirs(d, exist_ok=True)
        n = 0
        for pattern, sel in rows:
            for path in sorted(glob.glob(os.path.join(data, pattern))):
                with open(path, "rb") as f:
                    body = f.read()
                if len(body) > 200000:
                    continue
                with open(os.path.join(d, "seed%03d" % n), "wb") as f:
                    f.write(bytes([sel]) + body)
                n += 1
        for body in EXTRA.get(target, []):
            with open(os.path.join(d, "extra%03d" % n), "wb") as f:
                f.write(body)
            n += 1


if __name__ == "__main__":
    main()

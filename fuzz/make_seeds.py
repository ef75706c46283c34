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
        ("ugrid/*[!.][!b][!8].ugrid", 0),
        ("ugrid/*.b8.ugrid", 1), ("ugrid/*.lb8.ugrid", 2),
        ("ugrid/*.b4.ugrid", 3), ("ugrid/*.lb4.ugrid", 4),
        ("ugrid/*.r8.ugrid", 5), ("ugrid/*.lr8.ugrid", 6),
        ("ugrid/*.r4.ugrid", 7), ("ugrid/*.lr4.ugrid", 8),
    ],
    "fuzz_surf": [("surf/*.surf", 0)],
    "fuzz_split": [("split/*.split", 0)],
    "fuzz_node": [("node/*.snode", 0), ("node/*.mnode", 1)],
    "fuzz_grid2d": [("ugrid2d/*.ugrid", 0), ("bedge/*.bedge", 10)],
    "fuzz_args": [],
}

EXTRA = {
    # Hand-made seeds for targets whose inputs are not files of the tests.
    "fuzz_func": [bytes([0]) + b"2 1 1 0 0\nrho\nvel\n 1\n 2\n 1 2 3\n 4 5 6\n"],
    "fuzz_args": [b"in.ugrid\0out.lb8.ugrid\0-b\0", b"a.ugrid\0b.ugrid\0-rm_ids\0" b"1,3-5,\0-idr\0",
                  b"-h\0", b"x\0y\0Mode_Flag=2\0"],
}


def main():
    out = sys.argv[1]
    data = os.path.join(ROOT, "tests", "data")
    for target, rows in SEEDS.items():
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

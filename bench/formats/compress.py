"""Compressed grid files, read and written in process: .lb8.ugrid.gz ->
.b8.ugrid beside `gzip -dc` alone on the same file, .lb8.ugrid ->
.b8.ugrid.gz beside `gzip -1` alone on the uncompressed output, and the
bzip2 rows (recorded, no target)."""
import os
import shutil
import subprocess

from __main__ import arrays_mb, fmt, ratio

SIZES = {"smoke": [("mixed", 6)], "1M": [("tet", 55)], "6M": [("tet", 100)]}
BUFFER_MB = 64  # the in-memory limit of a decompressed copy


def run(bench, sizes, emit, checks):
    gzip = shutil.which("gzip")
    bzip2 = shutil.which("bzip2")
    if not gzip or not bzip2:
        emit("compressed files: gzip or bzip2 missing, rows skipped")
        return
    emit("Compressed files (jx_convert in process beside the system's gzip and bzip2 alone; "
         "peak limit = 1.3 x grid arrays + %d MB):" % BUFFER_MB)
    emit()
    emit("| grid | conversion | jx wall s | jx cpu s | peak MB | limit MB | tool | tool wall s | "
         "jx/tool wall | target |")
    emit("|---|---|---|---|---|---|---|---|---|---|")
    for size in sizes:
        for kind, n in SIZES.get(size, []):
            stem, names = bench.generate(kind, n, ascii=False)
            lb8 = names["lb8"]
            counts = bench.header_counts(os.path.join(bench.work, lb8))
            grid = "%s %s (%d nodes)" % (size, kind, counts[0])
            limit = 1.3 * arrays_mb(counts, False) + BUFFER_MB
            # Inputs made untimed: the grid compressed by the system's tools
            # at their default levels, and the uncompressed output.
            gz_in, bz_in = stem + ".lb8.ugrid.gz", stem + ".lb8.ugrid.bz2"
            w = bench.work
            if not os.path.exists(os.path.join(w, gz_in)):
                with open(os.path.join(w, gz_in), "wb") as f:
                    subprocess.run([gzip, "-c", lb8], cwd=w, stdout=f, check=True)
            if not os.path.exists(os.path.join(w, bz_in)):
                with open(os.path.join(w, bz_in), "wb") as f:
                    subprocess.run([bzip2, "-c", lb8], cwd=w, stdout=f, check=True)
            subprocess.run([bench.jx, lb8, "plain.b8.ugrid"], cwd=w, check=True,
                           stdout=subprocess.DEVNULL)
            rows = [
                ("lb8.gz -> b8", [gz_in, "o.b8.ugrid"], "gzip -dc", [gzip, "-dc", gz_in], 1.0),
                ("lb8 -> b8.gz", [lb8, "o.b8.ugrid.gz"], "gzip -1",
                 [gzip, "-1", "-c", "plain.b8.ugrid"], 1.0),
                ("lb8.bz2 -> b8", [bz_in, "o.b8.ugrid"], "bzip2 -dc", [bzip2, "-dc", bz_in], None),
                ("lb8 -> b8.bz2", [lb8, "o.b8.ugrid.bz2"], "bzip2 -9",
                 [bzip2, "-9", "-c", "plain.b8.ugrid"], None),
            ]
            for label, jx_args, tool_name, tool_cmd, target in rows:
                res = bench.measure({"jx": ([bench.jx] + jx_args, [jx_args[1]]),
                                     "tool": (tool_cmd, [])})
                jx, tool = res["jx"], res["tool"]
                jx_t = jx[0] if jx else None
                peak = jx[1] if jx else None
                tool_t = tool[0] if tool else None
                r = ratio(jx_t, tool_t)
                targets = ["peak <= limit"]
                checks.append((grid + " " + label + " peak/limit", ratio(peak, limit), None, 1.0, "max"))
                if target is not None:
                    targets.append("jx/tool <= %g" % target)
                    checks.append((grid + " " + label + " jx/" + tool_name, r,
                                   ratio(jx[2] if jx else None, tool[2] if tool else None),
                                   target, "max"))
                if bench.args.smoke and (r is None or peak is None):
                    bench.failures.append("%s %s: ratio not computed" % (grid, label))
                emit("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
                    grid, label, fmt(jx_t), fmt(jx[2] if jx else None), fmt(peak, 1),
                    fmt(limit, 1), tool_name, fmt(tool_t), fmt(r, 2), ", ".join(targets)))

#!/usr/bin/env python3
"""Side-by-side benchmark of jx_convert on large UGRID grids.

Times every conversion of jx_convert (whole process, wall clock, median of
--runs runs, peak resident memory) against
  - the floor programs of this folder: one block read and write of the
    binary file (floor_rw, with ordinary and with huge-page-backed memory),
    the ASCII file parsed with std::from_chars or fscanf and printed with
    std::to_chars or fprintf (floor_text), and cp;
  - meshio (Debian python3-meshio), on the conversions it does as well;
and times the grid utilities that run after reading at two grid sizes to
show how they grow (bench_utils).

The runs of one table row are interleaved (one run of each program in
turn), so that a change of machine load hits them alike; the ratios come
from the medians of one harness run.  Output files are deleted before every
run (jx_convert would otherwise first copy the old file to a .bak file).

Exchange formats add their rows as modules of bench/formats/ (one file per
format family): each defines run(bench, sizes, emit, checks), which times
its conversions beside their peers with bench.measure(), prints its own
table through emit() and appends its targets to checks as (label, wall
value, cpu value or None, limit, "max" or "min").

Usage:
  harness.py --build BUILD_DIR [--sizes 1M,6M] [--runs 5] [--work DIR]
             [--markdown FILE] [--no-meshio] [--no-gmsh] [--smoke]
             [--formats all|none|name,...] [--no-core]
--smoke runs a tiny grid once per program and checks that every conversion
succeeds and every ratio column is computed (exit status 1 otherwise); it
asserts no timing.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# meshio 5.0's UGRID writer takes one array of surface IDs and cannot write
# the per-block list its own reader gives: the IDs are handed over as one
# array when the grid has one kind of surface face, and left out (written
# as 1) otherwise.
MESHIO_CMD = """
import sys, meshio
m = meshio.read(sys.argv[1], file_format="ugrid")
surf = [d for b, d in zip(m.cells, m.cell_data["ugrid:ref"]) if b.type in ("triangle", "quad")]
m.cell_data = {"ugrid:ref": surf[0]} if len(surf) == 1 else {}
meshio.write(sys.argv[2], m, file_format="ugrid")
"""

# name: (generator kind, n, utility sheet size)
SIZES = {
    "smoke": [("mixed", 6)],
    "1M": [("tet", 55), ("mixed", 70)],
    "6M": [("tet", 100)],
}
# Utility timings: (tet grid n, sheet m) at two sizes.  Both sizes are
# chosen large enough that every work array of the utilities is a big block
# (2 MiB and more), so that both pay the same kind of first-touch cost and
# the ratio shows the growth of the work itself.
UTIL_SIZES = {"smoke": [(6, 20), (8, 30)], "default": [(80, 750), (100, 1500)]}


class Bench:
    def __init__(self, args):
        self.args = args
        self.build = os.path.abspath(args.build)
        self.jx = os.path.join(self.build, "src", "jx_convert")
        self.bench = os.path.join(self.build, "bench")
        self.work = args.work
        self.failures = []
        self.python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
        self.meshio = (not args.no_meshio) and self.has_meshio()
        self.gmsh = shutil.which("gmsh") if not getattr(args, "no_gmsh", False) else None

    def has_meshio(self):
        r = subprocess.run([self.python, "-c", "import meshio"], capture_output=True)
        return r.returncode == 0

    def tool(self, name):
        return os.path.join(self.bench, name)

    def face_utils(self, n):
        """bench_utils faces on the tet grid n: {name: (work size, seconds)},
        run once per size for every module that reads it."""
        cache = self.__dict__.setdefault("_face_utils", {})
        if n not in cache:
            _, names = self.generate("tet", n, ascii=False)
            r = subprocess.run([self.tool("bench_utils"), names["lb8"], "0", str(self.args.runs),
                                "faces"], cwd=self.work, capture_output=True, text=True)
            if r.returncode != 0:
                self.failures.append("bench_utils faces: " + r.stderr.strip())
                cache[n] = {}
            else:
                cache[n] = {f[0]: (int(f[2]), float(f[3]))
                            for f in (line.split("\t") for line in r.stdout.splitlines())
                            if len(f) == 4}
        return cache[n]

    # One run: wall seconds and peak resident memory (MB); None on failure.
    def run_once(self, cmd, outputs):
        for o in outputs:
            for f in (o, o + ".bak"):
                path = os.path.join(self.work, f)
                if os.path.exists(path):
                    os.remove(path)
        result = os.path.join(self.work, "run_result.txt")
        if os.path.exists(result):
            os.remove(result)
        p = subprocess.run([self.tool("bench_run"), result] + cmd, cwd=self.work,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        err = p.stderr.decode(errors="replace")
        ok = p.returncode == 0 and os.path.exists(result) and all(
            os.path.exists(os.path.join(self.work, o)) and
            os.path.getsize(os.path.join(self.work, o)) > 0 for o in outputs)
        if not ok:
            self.failures.append("%s: status %d %s" % (" ".join(cmd), p.returncode, err.strip()[-400:]))
            return None
        with open(result) as f:
            wall, user, system, rss_kb = f.read().split()
        return float(wall), int(rss_kb) / 1024.0, float(user) + float(system)

    # Runs several programs interleaved; returns {key: (median wall s, peak
    # MB, median CPU s)}.
    def measure(self, programs):
        times = {k: [] for k in programs}
        cpus = {k: [] for k in programs}
        peaks = {k: 0.0 for k in programs}
        for _ in range(self.args.runs):
            for key, (cmd, outputs) in programs.items():
                r = self.run_once(cmd, outputs)
                if r is None:
                    continue
                times[key].append(r[0])
                cpus[key].append(r[2])
                peaks[key] = max(peaks[key], r[1])
        return {k: (statistics.median(v), peaks[k], statistics.median(cpus[k])) if v else None
                for k, v in times.items()}

    def generate(self, kind, n, ascii=True):
        stem = "%s%d" % (kind, n)
        names = {"lb8": stem + ".lb8.ugrid", "ascii": stem + ".ugrid"}
        for key, name in names.items():
            if key == "ascii" and not ascii:
                continue
            if not os.path.exists(os.path.join(self.work, name)):
                r = subprocess.run([self.tool("gen_grid"), str(n), kind, name], cwd=self.work,
                                   capture_output=True, text=True)
                if r.returncode != 0:
                    sys.exit("gen_grid failed: " + r.stderr)
        return stem, names

    @staticmethod
    def header_counts(path):
        import struct
        with open(path, "rb") as f:
            return struct.unpack("<7i", f.read(28))


def arrays_mb(counts, vol_ids):
    """Bytes of the grid arrays the 3D driver holds for a conversion: the
    coordinates, the connectivity, the three per-face arrays, the two
    per-node doubles (all requested by the driver) and, with -vol_id, the
    volume IDs; every array with its unused entry 0."""
    n, t, q, tet, pyr, pri, hexa = counts
    f = t + q
    e = tet + pyr + pri + hexa
    b = 24 * (n + 1) + 12 * (t + 1) + 16 * (q + 1) + 3 * 4 * (f + 1)
    b += 16 * (tet + 1) + 20 * (pyr + 1) + 24 * (pri + 1) + 32 * (hexa + 1)
    b += 2 * 8 * (n + 1)
    if vol_ids:
        b += 4 * (e + 1)
    return b / 2**20


def fmt(v, digits=3):
    if v is None:
        return "n/a"
    return ("%." + str(digits) + "f") % v


def ratio(a, b):
    if a is None or b is None or b <= 0:
        return None
    return a / b


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", required=True, help="build directory with jx_convert and bench/")
    ap.add_argument("--sizes", default="1M,6M", help="comma list of: smoke, 1M, 6M")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--work", help="folder for the grids (default: a new temporary folder)")
    ap.add_argument("--markdown", help="also write the tables to this file")
    ap.add_argument("--no-meshio", action="store_true")
    ap.add_argument("--no-gmsh", action="store_true")
    ap.add_argument("--smoke", action="store_true")
    ap.add_argument("--formats", default="all",
                    help="format modules of bench/formats/ to run: all, none or a comma list")
    ap.add_argument("--no-core", action="store_true",
                    help="skip the UGRID table and the utilities (format rows only)")
    args = ap.parse_args()
    if args.smoke:
        args.sizes = "smoke"
        args.runs = 1
    own_work = args.work is None
    if own_work:
        # Memory-backed when possible, so that no disk writeback throttles
        # the programs.
        base = "/dev/shm" if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK) else None
        args.work = tempfile.mkdtemp(prefix="jx_bench_", dir=base)
    os.makedirs(args.work, exist_ok=True)
    B = Bench(args)
    out = []

    def emit(line=""):
        print(line)
        sys.stdout.flush()
        out.append(line)

    emit("# jx_convert benchmark")
    emit()
    emit("Machine: %s, %d cores; %s" % (os.uname().machine, os.cpu_count(), time.strftime("%Y-%m-%d %H:%M")))
    emit("Load average at start: %.1f %.1f %.1f" % os.getloadavg())
    emit("Runs per program: %d (median wall seconds of the whole process, interleaved); "
         "peak = largest resident set in MB" % args.runs)
    if not B.meshio:
        emit("meshio: not available, its columns are n/a")
    emit()
    emit("Columns: wall s = median wall seconds; cpu s = median user+system seconds (less "
         "sensitive to the load of other processes); floor = block read/write with huge pages "
         "for binary rows, from_chars parse / to_chars print with huge pages for ASCII rows.")
    emit()
    emit("| grid | conversion | jx wall s | jx cpu s | peak MB | arrays MB | peak/arrays | "
         "floor wall s | floor cpu s | jx/floor wall | jx/floor cpu | meshio wall s | "
         "meshio/jx wall | meshio/jx cpu | targets |")
    emit("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    floors = []
    # (label, wall value, cpu value, limit, kind); kind "max": value <= limit,
    # "min": value >= limit.
    checks = []
    sizes = [s for s in args.sizes.split(",") if s]
    for size in ([] if args.no_core else sizes):
        for kind, n in SIZES[size]:
            stem, names = B.generate(kind, n)
            lb8, ascii_name = names["lb8"], names["ascii"]
            counts = B.header_counts(os.path.join(args.work, lb8))
            cells = sum(counts[3:])
            grid = "%s %s (%d nodes, %d cells)" % (size, kind, counts[0], cells)

            # Floors of this grid, each timed in the rows below with its
            # conversions.
            bin_floor = {
                "floor_rw huge": ([B.tool("floor_rw"), "huge", lb8, "f.bin"], ["f.bin"]),
                "floor_rw plain": ([B.tool("floor_rw"), "plain", lb8, "f.bin"], ["f.bin"]),
                "floor_rw huge swap": ([B.tool("floor_rw"), "huge", lb8, "f.bin", "swap"], ["f.bin"]),
                "cp": (["cp", lb8, "f.bin"], ["f.bin"]),
            }
            rows = [
                ("lb8 -> b8", [lb8, "o.b8.ugrid"], "o.b8.ugrid", False, bin_floor, "floor_rw huge", "bin"),
                ("lb8 -> lr8", [lb8, "o.lr8.ugrid"], "o.lr8.ugrid", False, {}, None, "bin"),
                ("lb8 -> b4", [lb8, "o.b4.ugrid"], "o.b4.ugrid", False, {}, None, "bin"),
                ("lb8 -> b8 -vol_id", [lb8, "v.b8.ugrid", "-vol_id"], None, True, {}, None, "bin"),
                ("ASCII -> lb8", [ascii_name, "a.lb8.ugrid"], "a.lb8.ugrid", False, {
                    "from_chars huge": ([B.tool("floor_text"), "parse", "huge", "fromchars", ascii_name], []),
                    "from_chars plain": ([B.tool("floor_text"), "parse", "plain", "fromchars", ascii_name], []),
                    "fscanf huge": ([B.tool("floor_text"), "parse", "huge", "scanf", ascii_name], []),
                }, "from_chars huge", "ascii_in"),
                ("lb8 -> ASCII", [lb8, "t.ugrid"], "t.ugrid", False, {
                    "to_chars huge": ([B.tool("floor_text"), "print", "huge", "tochars", lb8, "p.ugrid"], ["p.ugrid"]),
                    "to_chars plain": ([B.tool("floor_text"), "print", "plain", "tochars", lb8, "p.ugrid"], ["p.ugrid"]),
                    "fprintf huge": ([B.tool("floor_text"), "print", "huge", "printf", lb8, "p.ugrid"], ["p.ugrid"]),
                }, "to_chars huge", "ascii_out"),
            ]
            bin_floor_t = bin_floor_c = None
            for label, jx_args, meshio_out, vol_ids, floor_progs, floor_key, family in rows:
                programs = {"jx": ([B.jx] + jx_args, [jx_args[1]])}
                programs.update(floor_progs)
                if B.meshio and meshio_out:
                    programs["meshio"] = ([B.python, "-c", MESHIO_CMD, jx_args[0], "m_" + meshio_out],
                                          ["m_" + meshio_out])
                res = B.measure(programs)
                jx = res["jx"]
                jx_t = jx[0] if jx else None
                jx_peak = jx[1] if jx else None
                jx_c = jx[2] if jx else None
                amb = arrays_mb(counts, vol_ids)
                fl = res.get(floor_key) if floor_key else None
                fl_t = fl[0] if fl else None
                fl_c = fl[2] if fl else None
                if family == "bin":
                    # The other binary rows share the block read/write
                    # floor timed with the first one.
                    if floor_key:
                        bin_floor_t, bin_floor_c = fl_t, fl_c
                    else:
                        fl_t, fl_c = bin_floor_t, bin_floor_c
                        floor_key = "floor_rw huge"
                me = res.get("meshio")
                me_t = me[0] if me else None
                me_c = me[2] if me else None
                r_floor = ratio(jx_t, fl_t)
                r_mesh = ratio(me_t, jx_t)
                r_mem = ratio(jx_peak, amb)
                targets = ["peak/arrays <= 1.3"]
                checks.append((grid + " " + label + " peak/arrays", r_mem, None, 1.3, "max"))
                if family == "bin" and floor_key:
                    targets.append("jx/floor <= 2")
                    checks.append((grid + " " + label + " jx/floor", r_floor, ratio(jx_c, fl_c), 2.0, "max"))
                if family == "bin" and meshio_out:
                    targets.append("meshio/jx >= 3")
                    checks.append((grid + " " + label + " meshio/jx", r_mesh, ratio(me_c, jx_c), 3.0, "min"))
                if family == "ascii_in":
                    targets.append("meshio/jx >= 5")
                    checks.append((grid + " " + label + " meshio/jx", r_mesh, ratio(me_c, jx_c), 5.0, "min"))
                if family == "ascii_out":
                    targets.append("meshio/jx >= 15")
                    checks.append((grid + " " + label + " meshio/jx", r_mesh, ratio(me_c, jx_c), 15.0, "min"))
                if args.smoke and floor_key and r_floor is None:
                    B.failures.append("%s %s: floor ratio not computed" % (grid, label))
                if args.smoke and r_mem is None:
                    B.failures.append("%s %s: memory ratio not computed" % (grid, label))
                if args.smoke and B.meshio and meshio_out and r_mesh is None:
                    B.failures.append("%s %s: meshio ratio not computed" % (grid, label))
                emit("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
                    grid, label, fmt(jx_t), fmt(jx_c), fmt(jx_peak, 1), fmt(amb, 1), fmt(r_mem, 2),
                    fmt(fl_t), fmt(fl_c), fmt(r_floor, 2), fmt(ratio(jx_c, fl_c), 2), fmt(me_t),
                    fmt(r_mesh, 1), fmt(ratio(me_c, jx_c), 1), ", ".join(targets)))
                for k in floor_progs:
                    v = res.get(k)
                    floors.append((grid, label, k, v[0] if v else None, v[2] if v else None,
                                   v[1] if v else None))

    emit()
    emit("Floor programs (timed interleaved with the row named):")
    emit()
    emit("| grid | row | floor | wall s | cpu s | peak MB |")
    emit("|---|---|---|---|---|---|")
    for grid, label, k, t, c, peak in floors:
        emit("| %s | %s | %s | %s | %s | %s |" % (grid, label, k, fmt(t), fmt(c), fmt(peak, 1)))

    run_format_modules(B, args, sizes, emit, checks)

    # Utilities at two sizes.
    if args.no_core:
        return finish(B, args, own_work, out, emit, checks)
    emit()
    usizes = UTIL_SIZES["smoke" if args.smoke else "default"]
    emit("Utilities after reading (in process, median of %d runs; volume utilities on the tet "
         "grids n = %d and n = %d, surface utilities on sheets of %d^2 and %d^2 cells; size = "
         "nodes + faces + elements, or faces):" % (args.runs, usizes[0][0], usizes[1][0],
                                                  usizes[0][1], usizes[1][1]))
    emit()
    emit("| utility | complexity | size 1 | s | size 2 | s | size ratio | time ratio |")
    emit("|---|---|---|---|---|---|---|---|")
    results = []
    for n, m in usizes:
        stem, names = B.generate("tet", n, ascii=False)
        r = subprocess.run([B.tool("bench_utils"), names["lb8"], str(m), str(args.runs)],
                           cwd=args.work, capture_output=True, text=True)
        if r.returncode != 0:
            B.failures.append("bench_utils: " + r.stderr.strip())
            results.append({})
            continue
        rows = {}
        for line in r.stdout.splitlines():
            name, cx, items, secs = line.split("\t")
            rows[name] = (cx, int(items), float(secs))
        results.append(rows)
    for name in results[0] if results and results[0] else []:
        cx, s1, t1 = results[0][name]
        if name not in results[1]:
            continue
        _, s2, t2 = results[1][name]
        emit("| %s | %s | %d | %s | %d | %s | %s | %s |" % (
            name, cx, s1, fmt(t1, 4), s2, fmt(t2, 4), fmt(ratio(s2, s1), 2), fmt(ratio(t2, t1), 2)))
    if args.smoke and not (results and results[0]):
        B.failures.append("bench_utils gave no result")

    return finish(B, args, own_work, out, emit, checks)


def run_format_modules(B, args, sizes, emit, checks):
    """Runs the rows of the format modules in bench/formats/."""
    import importlib.util
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "formats")
    if args.formats == "none" or not os.path.isdir(folder):
        return
    wanted = None if args.formats == "all" else set(args.formats.split(","))
    for fname in sorted(os.listdir(folder)):
        name, ext = os.path.splitext(fname)
        if ext != ".py" or name.startswith("_") or (wanted is not None and name not in wanted):
            continue
        mod_source = importlib.util.spec_from_file_location("jx_bench_" + name, os.path.join(folder, fname))
        mod = importlib.util.module_from_spec(mod_source)
        mod_source.loader.exec_module(mod)
        emit()
        mod.run(B, sizes, emit, checks)


def finish(B, args, own_work, out, emit, checks):
    emit()
    emit("Targets:")
    emit()
    def state(value, limit, kind):
        if value is None:
            return "n/a"
        if kind == "max":
            return "met (margin %.2fx)" % (limit / value) if value <= limit else "NOT met"
        return "met (margin %.2fx)" % (value / limit) if value >= limit else "NOT met"

    for label, value, cpu, limit, kind in checks:
        line = "- %s = %s (target %s %s): %s" % (label, fmt(value, 2), "<=" if kind == "max" else ">=",
                                                 limit, state(value, limit, kind))
        if cpu is not None:
            line += "; by CPU time %s: %s" % (fmt(cpu, 2), state(cpu, limit, kind))
        emit(line)

    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write("\n".join(out) + "\n")
    if own_work:
        shutil.rmtree(args.work, ignore_errors=True)
    if B.failures:
        print("\nFAILURES:")
        for f in B.failures:
            print("  " + f)
        return 1
    print("\nharness: every conversion succeeded")
    return 0


if __name__ == "__main__":
    sys.exit(main())

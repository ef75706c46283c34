#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehavior-
# Sanitizer) and runs each for a given number of seconds.
#
#   scripts/fuzz.sh [seconds] [target ...]
#
# JX_FUZZ_JOBS=n runs n targets at a time (default 1).  Each target's CPU
# time, executions and coverage are printed at the end.
#
# Seeds come from the test fixtures (fuzz/make_seeds.py); the corpus found
# grows in build-fuzz/corpus/<target>.  Fails when any target reports a
# crash, a leak, a timeout or an allocation above the limit.
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-30}"
shift || true

./scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DJX_FUZZ=ON -DJX_BUILD_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build-fuzz >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in build-fuzz/fuzz/fuzz_*; do
    [ -x "$t" ] && targets+=("$(basename "$t")")
  done
fi

/usr/bin/python3 fuzz/make_seeds.py build-fuzz/seeds build-fuzz/src/jx_convert

# Scratch files of the targets go to memory when possible.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

top="$(pwd)"
jobs="${JX_FUZZ_JOBS:-1}"

# Runs one target; its summary line (CPU seconds = user + system of the
# fuzzer process, executions, coverage) goes to build-fuzz/<target>.summary.
run_target() {
  local t="$1"
  local corpus="$top/build-fuzz/corpus/$t"
  local seeds="$top/build-fuzz/seeds/$t"
  mkdir -p "$corpus" "$seeds"
  local args=(-max_total_time="$secs" -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=20
              -print_final_stats=1 -artifact_prefix="$top/build-fuzz/artifacts-$t-")
  [ -f "fuzz/dict/$t.dict" ] && args+=(-dict="$top/fuzz/dict/$t.dict")
  local log="$top/build-fuzz/$t.log"
  local summary="$top/build-fuzz/$t.summary"
  local rc=0 cpu
  local TIMEFORMAT='%U %S'
  # The fuzzer's own output goes to its log; only the time report is caught.
  cpu=$( { time (cd build-fuzz && "./fuzz/$t" "${args[@]}" "$corpus" "$seeds" >"$log" 2>&1); } 2>&1 ) || rc=$?
  cpu=$(tail -n 1 <<<"$cpu")
  local execs cov
  execs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}')
  cov=$(grep -E '^#[0-9]+' "$log" | grep -oE 'cov: [0-9]+' | tail -n 1 | awk '{print $2}')
  printf '%s cpu_s=%s execs=%s cov=%s status=%s\n' "$t" \
    "$(awk '{printf "%.1f", $1 + $2}' <<<"$cpu")" "${execs:-?}" "${cov:-?}" \
    "$([ $rc -eq 0 ] && echo ok || echo FAILED)" >"$summary"
  return $rc
}

echo "fuzz: ${#targets[@]} targets, ${secs}s each, $jobs at a time"
status=0
pids=()
names=()
for t in "${targets[@]}"; do
  # Keep at most $jobs targets running.
  while [ ${#pids[@]} -ge "$jobs" ]; do
    if ! wait "${pids[0]}"; then status=1; fi
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  done
  echo "fuzz: $t for ${secs}s"
  run_target "$t" &
  pids+=($!)
  names+=("$t")
done
for p in "${pids[@]}"; do
  if ! wait "$p"; then status=1; fi
done

for t in "${targets[@]}"; do
  cat "$top/build-fuzz/$t.summary"
  if grep -q 'status=FAILED' "$top/build-fuzz/$t.summary"; then
    echo "fuzz: $t FAILED (see build-fuzz/$t.log)"
    tail -n 40 "$top/build-fuzz/$t.log"
  fi
done
exit $status

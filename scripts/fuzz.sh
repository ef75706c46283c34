#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehavior-
# Sanitizer) and runs each for a given number of seconds.
#
#   scripts/fuzz.sh [seconds] [target ...]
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

status=0
top="$(pwd)"
for t in "${targets[@]}"; do
  corpus="$top/build-fuzz/corpus/$t"
  seeds="$top/build-fuzz/seeds/$t"
  mkdir -p "$corpus" "$seeds"
  args=(-max_total_time="$secs" -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=20
        -print_final_stats=1 -artifact_prefix="$top/build-fuzz/artifacts-$t-")
  [ -f "fuzz/dict/$t.dict" ] && args+=(-dict="$top/fuzz/dict/$t.dict")
  log="$top/build-fuzz/$t.log"
  echo "fuzz: $t for ${secs}s"
  if ! (cd build-fuzz && "./fuzz/$t" "${args[@]}" "$corpus" "$seeds" >"$log" 2>&1); then
    echo "fuzz: $t FAILED (see $log)"
    tail -n 40 "$log"
    status=1
  else
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$log" | tr '\n' ' '
    grep -E '^#[0-9]+' "$log" | tail -n 1
  fi
done
exit $status

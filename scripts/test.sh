#!/usr/bin/env bash
# Sets up the machine, builds from scratch and runs every test:
#   1. the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer,
#   2. a short run of every fuzz target (clang, libFuzzer),
#   3. the whole suite in the normal build.
# The last line printed is CTest's own summary of step 3; the exit status
# is non-zero when any step failed.
set -uo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh || exit 1

failed=0

echo "== sanitizer build (address, undefined)"
rm -rf build-asan
if ./scripts/build.sh build-asan -DJX_SANITIZE=ON; then
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
     ctest --output-on-failure -j2 >ctest.log 2>&1)
  st=$?
  tail -n 40 build-asan/ctest.log
  [ $st -eq 0 ] || failed=1
else
  echo "sanitizer build FAILED"
  failed=1
fi

echo "== fuzz targets, short run"
# Every target gets an equal share of one fixed budget (JX_FUZZ_BUDGET CPU
# seconds, 480 by default), at least 10 s; two run side by side.
n_targets=$(ls fuzz/fuzz_*.cpp | grep -cv -e fuzz_common -e fuzz_grid_common)
per_target=$(( ${JX_FUZZ_BUDGET:-480} / n_targets ))
[ "$per_target" -ge 10 ] || per_target=10
if ! JX_FUZZ_JOBS="${JX_FUZZ_JOBS:-2}" ./scripts/fuzz.sh "${JX_FUZZ_SECONDS:-$per_target}"; then
  failed=1
fi

echo "== normal build"
rm -rf build
if ! ./scripts/build.sh build; then
  echo "build FAILED"
  exit 1
fi
cd build
ctest --output-on-failure -j2
status=$?
if [ $status -ne 0 ] || [ $failed -ne 0 ]; then
  exit 1
fi
exit 0

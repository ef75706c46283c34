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
if ! ./scripts/fuzz.sh "${JX_FUZZ_SECONDS:-30}"; then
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

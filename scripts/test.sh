#!/usr/bin/env bash
# Sets up the machine, builds from scratch and runs every test:
#   1. the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer,
#   2. a short run of every fuzz target (clang, libFuzzer),
#   3. the whole suite in the normal build.
# A recap of the three steps (with the output of any failed test or fuzz
# target) comes last but one, so that the end of the output says what failed;
# the last lines printed are CTest's own summary of step 3.  The exit status
# is non-zero when any step failed.
set -uo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh || exit 1

failed=0
recap=()
recap_asan=0

echo "== sanitizer build (address, undefined)"
rm -rf build-asan
if ./scripts/build.sh build-asan -DJX_SANITIZE=ON; then
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
     ctest --output-on-failure -j2 >ctest.log 2>&1)
  st=$?
  tail -n 40 build-asan/ctest.log
  if [ $st -eq 0 ]; then
    recap+=("sanitizer suite: ok")
  else
    failed=1
    recap+=("sanitizer suite: FAILED")
    recap_asan=1
  fi
else
  echo "sanitizer build FAILED"
  recap+=("sanitizer build: FAILED")
  failed=1
fi

echo "== fuzz targets, short run"
# Every target gets an equal share of one fixed budget (JX_FUZZ_BUDGET CPU
# seconds, 480 by default), at least 10 s; two run side by side.
n_targets=$(ls fuzz/fuzz_*.cpp | grep -cv -e fuzz_common -e fuzz_grid_common)
per_target=$(( ${JX_FUZZ_BUDGET:-480} / n_targets ))
[ "$per_target" -ge 10 ] || per_target=10
if JX_FUZZ_JOBS="${JX_FUZZ_JOBS:-2}" ./scripts/fuzz.sh "${JX_FUZZ_SECONDS:-$per_target}"; then
  recap+=("fuzz targets: ok")
else
  failed=1
  recap+=("fuzz targets: FAILED")
fi

echo "== normal build"
rm -rf build
if ! ./scripts/build.sh build; then
  echo "build FAILED"
  exit 1
fi
(cd build && ctest --output-on-failure -j2 2>&1 | tee ctest.log; exit "${PIPESTATUS[0]}")
status=$?
if [ $status -eq 0 ]; then
  recap+=("normal suite: ok")
else
  recap+=("normal suite: FAILED")
fi

echo
echo "== recap"
# The output of each failed sanitizer test (it runs from the test's status
# line to the next test's): its first 5 and last 40 lines.
if [ $recap_asan -eq 1 ]; then
  awk 'function dump(  i) {
         for (i = 1; i <= n; i++)
           if (i <= 5 || i > n - 40) print lines[i]; else if (i == 6) print "  [...]"
         n = 0
       }
       /Test +#[0-9]+: / || /^ +Start +[0-9]+:/ { if (show) dump(); show = 0 }
       /Test +#[0-9]+: .*(\*\*\*|Failed|Exception|Timeout)/ && !/Passed/ { show = 1 }
       show { lines[++n] = $0 }
       END { if (show) dump() }' build-asan/ctest.log
fi
for t in build-fuzz/*.summary; do
  [ -f "$t" ] || continue
  if grep -q 'status=FAILED' "$t"; then
    cat "$t"
    tail -n 30 "build-fuzz/$(basename "$t" .summary).log"
  fi
done
printf '%s\n' "${recap[@]}"
echo
# CTest's closing lines of step 3 last.
sed -n '/tests passed/,$p' build/ctest.log
if [ $status -ne 0 ] || [ $failed -ne 0 ]; then
  exit 1
fi
exit 0

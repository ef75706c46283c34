#!/usr/bin/env bash
# Sets up the machine, builds from scratch and runs every test.  The last
# line printed is CTest's own summary.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
rm -rf build
./scripts/build.sh build
cd build
ctest --output-on-failure -j2

#!/usr/bin/env bash
# Sets up the machine, builds jx_convert and runs it on its main job.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh build
./build/src/jx_convert -version

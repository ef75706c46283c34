#!/usr/bin/env bash
# Sets up the machine, builds jx_convert and runs it on its main job:
# converting the shipped mixed-element example grid (ASCII UGRID) into a
# little-endian C binary UGRID file in build/, printing the conversion report.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh build
./build/src/jx_convert examples/mixed_block.ugrid build/mixed_block.lb8.ugrid -vol_id

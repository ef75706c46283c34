#!/usr/bin/env bash
# Remakes examples/mixed_block.ugrid from mixed_block.geo with gmsh: a block
# of hexes, prisms, pyramids and tets with six surface IDs and three volume
# IDs, written as an ASCII UGRID file.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
gmsh -3 -format msh2 mixed_block.geo -o "$tmp/mixed_block.msh" >/dev/null
/usr/bin/python3 msh_to_ugrid.py "$tmp/mixed_block.msh" mixed_block.ugrid

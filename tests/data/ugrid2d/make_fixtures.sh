#!/bin/sh
# Regenerates the 2D UGRID fixtures of this directory with gmsh (4.8) and
# python3 (standard library only).
#   plate.ugrid   plate with a round hole: 25 quads, 87 trias, 41 boundary
#                 edges with IDs 1 2 3 4 7, boundary nodes numbered first
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gmsh -2 "$here/plate.geo" -format msh22 -o "$work/plate.msh" >/dev/null
python3 "$here/make_fixtures.py" "$work/plate.msh" "$here/plate.ugrid"

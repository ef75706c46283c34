#!/bin/sh
# Regenerates the UGRID fixtures of this directory with gmsh (4.8) and
# python3 (standard library only).
#   mixed.ugrid        hexes, pyramids, tets and prisms; surface IDs 1 2 3 5 7;
#                      volume IDs 1 2 4; boundary nodes numbered first
#   surface.ugrid      closed box surface, trias and quads, surface IDs 1 4 9 12
#   surface_bnd.ugrid  the same surface followed by the boundary data sections
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gmsh -3 "$here/mixed.geo" -format msh22 -o "$work/mixed.msh" >/dev/null
gmsh -2 "$here/surface.geo" -format msh22 -o "$work/surface.msh" >/dev/null
python3 "$here/make_fixtures.py" "$work/mixed.msh" "$here/mixed.ugrid"
python3 "$here/make_fixtures.py" "$work/surface.msh" "$here/surface.ugrid"
python3 "$here/make_fixtures.py" "$work/surface.msh" "$here/surface_bnd.ugrid" --bnd-data

// GAMBIT neutral files (written only): control section, nodal coordinates,
// elements, element groups and one boundary condition set per surface ID
// and face kind, naming for every boundary face its element and that
// element's local face number.
#pragma once

#include <cstdio>

#include "jx_io/jx_io_call.h"
#include "jx_io/jx_io_grid.h"

// Finds, for every boundary face (trias 1..Number_of_Surf_Trias, then quads),
// the volume element that has it as a face and that element's local face
// number (GAMBIT numbering; the orientation of the face is not compared).
// Elements are numbered tets, pyramids, prisms, hexes from 1.  When several
// elements have a face, the last one wins.
//
// Faces are matched in sweeps: each sweep labels a set of node-disjoint
// faces, so that one pass over the elements that touch a boundary node
// decides every face of the sweep by comparing node labels.
//
// On success Element_Number and Face_Number hold Number_of_Surf_Trias +
// Number_of_Surf_Quads + 1 entries (entry 0 unused; absent without faces).
// Returns 0; -1 when some face has no element (both arrays released);
// 100316 after "*** ERROR 100316 : unable to allocate required memory ***".
int jx3_find_gambit_boundary_faces(const GridArrays& g, JxArray<int>& Face_Number,
                                   JxArray<int>& Element_Number);

// Writes g as a GAMBIT neutral file into file.  Surface IDs default to 1
// when g has none.  Returns 0; 1 after "*** ERROR : error writing GAMBIT
// grid file ***" or "*** ERROR : unable to find GAMBIT boundary faces ***"
// (a face without an element, as in every surface-only grid); 100316 or
// 100410 after their lines.
int jx_io_write_gambit_grid_file(FILE* file, const GridArrays& g);

// Writer adapter of the grid file-type table.
int jx_io_gambit_write_adapter(const GridWriteCall& call, const GridArrays& g);

// Cobalt grid files (write only): FORTRAN-style records of the unique faces
// with the cells on either side, in the file byte order (big-endian: the type
// takes no format suffix).
#pragma once

#include <cstdio>

#include "jx_io/jx_io_call.h"
#include "jx_io/jx_io_grid.h"

// Writes g to the open stream: records of 12 bytes (3, 1, patches), 20
// (nodes, faces, cells, 4, 6), 24 per node (x, y, z), 24 per tria face (3,
// nodes, left, right) and 28 per quad face (4, nodes, left, right).  The
// right-hand normal of a face's nodes points from left to right; a boundary
// face has its negated surface ID on the outer side.  Surface IDs must be
// 1..N without gaps.  Returns 0, or 1 after printing its line.
int jx_io_write_cobalt_grid_file(FILE* stream, const GridArrays& g);

// Grid table adapter: the dispatch's stream.
int jx_io_cobalt_write_adapter(const GridWriteCall& c, const GridArrays& g);

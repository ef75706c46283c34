// Fieldview unstructured grid files (written only), formatted (format 1)
// or C binary float (format 5 in either byte order).  Each surface ID
// v = 1 .. P (P the largest ID) is a boundary type named "patch  v"; faces
// are listed per boundary type; volume elements follow in Fieldview's
// element types.  A grid without volume elements gets one dummy tet of
// node 1.
#pragma once

#include <cstdio>

#include "jx_io/jx_io_call.h"
#include "jx_io/jx_io_grid.h"

// Line printed (with the family 615) for any other format.
constexpr const char* JX_IO_FIELDVIEW_FORMAT_ERROR =
    "*** ERROR : File format not currently supported for Fieldview unstructured ***";

// Writes g into file in format (1 or 5; the byte order is already set).
// Surface IDs default to 1 when g has none; IDs below 1 are refused.
// Returns 0, or 1 after one of
//   "*** ERROR : File format not currently supported for Fieldview unstructured ***",
//   "*** ERROR : surface IDs must be 1 or more for Fieldview unstructured files (use -idr) ***",
//   "*** ERROR : error writing Fieldview unstructured grid file ***",
// or 100317 after its allocation line.
int jx_io_write_fieldview_grid_file(FILE* file, int format, const GridArrays& g);

// Writer adapter of the grid file-type table.
int jx_io_fieldview_write_adapter(const GridWriteCall& call, const GridArrays& g);

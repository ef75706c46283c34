// 2D FGRID grid files (read only).
#pragma once

#include <cstdio>

#include "jx_io/jx_io_grid.h"

// 2D FGRID body (read only): header nodes, trias and a tet count that must
// be 0; coordinates by component (all x, all y, all z; z is dropped); 3 ints
// per tria; one ID per tria (dropped).  FORTRAN: a 12-byte header record and
// one data record.  Passes and stored_node_limit as for
// jx2_read_ugrid_grid_file; the 2D boundary data block follows.
// Errors: "*** ERROR : 2D FGRID grid file contains 3D data ***",
//         "*** ERROR : error reading 2D FGRID grid file ***".
int jx_io_read_fgrid_2d_grid_file(FILE* file, int format, int pass, int stored_node_limit,
                                  Grid2DArrays& g);

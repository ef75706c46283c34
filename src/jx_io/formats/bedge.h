// BEDGE 2D boundary edge files (read only).
#pragma once

#include <cstdio>

#include "jx_io/jx_io_grid.h"

// BEDGE file (formatted text, read only): the number of loops, the segments
// of each loop, the nodes of each segment, a value per segment, x and y per
// node, then optionally Initial_Normal_Spacing and BL_Thickness per node.
// Nodes are numbered through the segments in file order, each node starts
// one edge, and the last node of a loop closes it back to the loop's first
// node.  Each edge gets its segment's value as Bnd_Edge_Grid_BC_Flag and the
// segment's running number (1.. over the file) as Bnd_Edge_ID.
//   pass 1: sets Number_of_Nodes and Number_of_Bnd_Edges (both the node
//           total; no loops or no segments give an empty grid);
//   pass 2: fills Coordinates_2D, Bnd_Edge_Connectivity and, where present,
//           Bnd_Edge_Grid_BC_Flag, Bnd_Edge_ID, Initial_Normal_Spacing and
//           BL_Thickness (a per-node array that is not complete in the file
//           reads as 0.0).
// Errors: "*** ERROR : error reading 2D BEDGE grid file ***",
//         "*** ERROR : unable to malloc temporary space for 2D BEDGE grid file ***".
int jx_io_read_bedge_grid_file(FILE* file, int pass, Grid2DArrays& g);

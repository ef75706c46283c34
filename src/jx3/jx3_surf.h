// SURF surface grid files: the plain-text tria/quad boundary surface grid of
// this system, with per-node boundary-layer inputs and per-face surface ID,
// reconnection flag and boundary-condition flag.
//
// Layout (always formatted ASCII):
//   Number_of_Surf_Trias Number_of_Surf_Quads Number_of_Nodes
//   x y z Initial_Normal_Spacing BL_Thickness          (one line per node)
//   n1 n2 n3 Surf_ID Surf_Reconnection_Flag Surf_Grid_BC_Flag       (trias)
//   n1 n2 n3 n4 Surf_ID Surf_Reconnection_Flag Surf_Grid_BC_Flag    (quads)
// Node lines may carry 3, 4 or 5 numbers on input; the first node line
// decides for the whole file.
#pragma once

#include <cstdio>

#include "jx_io/jx_io_grid.h"

// Reads a SURF file from a stream positioned at its start (the caller
// reopens it between the passes).
//   Pass 1 sets Number_of_Surf_Trias, Number_of_Surf_Quads and
//   Number_of_Nodes from the count line.  Counts that are not three whole
//   integers, negative counts, and counts whose data cannot fit in the file
//   (regular files: at least two bytes per value) are read errors.
//   Pass 2 reads the counts again and fills Coordinates,
//   Surf_Tria_Connectivity, Surf_Quad_Connectivity and, where present,
//   Initial_Normal_Spacing, BL_Thickness (0 when the node lines carry fewer
//   numbers), Surf_ID, Surf_Reconnection_Flag (clamped to 0..7) and
//   Surf_Grid_BC_Flag.  Arrays are 1-based and allocated by the caller for
//   the pass-1 counts (per-face arrays: trias, then quads); a required array
//   that is absent or too small is a read error.  Every value must be a
//   whole number token: a malformed or missing value is a read error.  With
//   Number_of_Nodes 0 no node line is read.  Node numbers are not checked
//   here (the read dispatch validates the grid).
// Returns 0, or 1 after printing
// "*** ERROR : error reading SURF surface grid file ***".
int jx3_read_surf_grid_file(FILE* file, int pass, GridArrays& g);

// Writes the surface of g as a SURF file: only the nodes used by a tria or
// quad, numbered 1, 2, ... in their grid order (volume elements are never
// written).  Absent arrays write their defaults: Initial_Normal_Spacing and
// BL_Thickness 0, Surf_ID 1, Surf_Reconnection_Flag 0, Surf_Grid_BC_Flag -1.
// Number_of_Written_Nodes receives the number of nodes written.
// Returns 0, 100314 (node map, from jx3_keep_bnd_nodes), or 1 after
// printing "*** ERROR : error writing SURF surface grid file ***" for a
// failed write, negative counts, a missing or short array, or a face node
// outside 1..Number_of_Nodes.
int jx3_write_surf_grid_file(FILE* file, int& Number_of_Written_Nodes, const GridArrays& g);


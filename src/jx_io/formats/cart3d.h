// Cart3D TRI surface files: nodes, triangles and one component number per
// triangle (the surface ID).
//
// Layout (format codes 1 formatted, 2/3 FORTRAN r8/r4, 4/5 C binary r8/r4;
// integers are 32-bit):
//   header       node count, triangle count       FORTRAN: one 8-byte record
//   coordinates  x y z of each node               FORTRAN: one record
//   triangles    3 node numbers each              FORTRAN: one record
//   IDs          one integer per triangle         FORTRAN: one record; the
//                                                 section may be missing
#pragma once

#include <cstdio>

#include "jx_io/jx_io_call.h"
#include "jx_io/jx_io_grid.h"

// Reads a TRI file from a stream at its start (reopened between passes).
//   Pass 1 sets Number_of_Nodes and Number_of_Surf_Trias from the header;
//   negative counts, and counts whose nodes and triangles cannot fit in the
//   rest of the file, are read errors.  FORTRAN record markers must hold
//   their record's length (the header exactly, the others modulo 2^32),
//   else the read error is followed by "wrong format suffix?".
//   Pass 2 reads the header again (it must agree with pass 1) and fills
//   Coordinates, Surf_Tria_Connectivity and, when present, Surf_ID.  IDs
//   missing at the end of the file (no ID section, or a short one) make
//   every Surf_ID 1; a malformed value anywhere is a read error.
// Returns 0, or 1 after printing "*** ERROR : error reading CART3D grid file ***".
int jx_io_read_cart3d_grid_file(FILE* file, int format, int pass, GridArrays& g);

// Writes the triangles of g: only the nodes they use, numbered 1, 2, ... in
// grid order, with the triangles' node numbers mapped to those numbers;
// Surf_ID 1 when absent.  Number_of_Written_Nodes receives the node count
// written.  A FORTRAN record longer than 2^31 - 1 bytes is refused before
// anything is written.  Returns 0, 100314 (node map), or 1 after printing
// "*** ERROR : error writing CART3D grid file ***".
int jx_io_write_cart3d_grid_file(FILE* file, int format, int& Number_of_Written_Nodes,
                                 const GridArrays& g);

// Dispatch adapters.
int jx_io_cart3d_read_adapter(const GridReadCall& call, GridArrays& g);
int jx_io_cart3d_write_adapter(const GridWriteCall& call, const GridArrays& g);

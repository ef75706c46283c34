// NSU3D grid files: a mixed-element grid stored as column records, each
// holding one quantity for every entity of a kind (the second node of every
// tet, the x of every node, ...).
//
// Record sequence (FORTRAN formats frame every record with its byte count;
// integers are 32-bit, reals 8-byte for codes 2 and 4, 4-byte for 3 and 5):
//   header 1         n_tet n_pyr n_pri n_hex
//   header 2         n_node n_tri n_quad n_patch 1 1 0
//   tets             4 records (nodes 1 2 3 4)
//   pyramids         5 records (nodes 2 1 4 5 3 of a pyramid here)
//   prisms           6 records (nodes 5 4 6 2 1 3 of a prism here)
//   hexes            8 records (nodes 1..8)
//   coordinates      3 real records: all x, all y, all z
//   tria nodes       4 int records: nodes 1 2 3, then zeros
//   quad nodes       5 int records: nodes 1..4, then zeros
//   tria attributes  1 int record of surface IDs, 6 real records of zeros
//   quad attributes  1 int record of surface IDs, 8 real records of zeros
//   patches          n_patch ints, each 1 (only when n_patch >= 1)
//   closing          1 1
// The records of a kind with count 0 are absent.  n_patch is the largest
// surface ID, the IDs being numbered consecutively from 1.
#pragma once

#include <cstdio>

#include "jx_io/jx_io_call.h"
#include "jx_io/jx_io_grid.h"

// Reads an NSU3D file (binary formats 2..5 only) from a stream at its start
// (reopened between passes).
//   Bnd_Node_Value (in and out): -1 asks for boundary-only reading, 0 for
//   the whole grid.
//   Pass 1 sets Number_of_Vol_Tets, Number_of_Vol_Pents_5,
//   Number_of_Vol_Pents_6, Number_of_Vol_Hexs, Number_of_Nodes,
//   Number_of_Surf_Trias and Number_of_Surf_Quads; File_Number_of_Nodes
//   (may be null) receives the header's node count.  Negative counts and
//   counts whose records cannot fit in the rest of the file are read
//   errors; FORTRAN record markers must hold their record's length (the
//   headers exactly, the others modulo 2^32), else the read error is
//   followed by "wrong format suffix?".  A boundary-only read takes the
//   largest tria and quad node number as the boundary-node value and, when
//   it is at least 1, as Number_of_Nodes, with no elements.
//   Pass 2 reads the records again (the headers must agree with pass 1)
//   and fills Coordinates (the first Number_of_Nodes of each component),
//   the face connectivity, Surf_ID (when present; trias then quads) and,
//   unless reading boundary only, the element connectivity.
// Returns 0, or 1 after printing "*** ERROR : NSU3D format not supported ***"
// (format 1) or "*** ERROR : error reading NSU3D grid file ***".
int jx_io_read_nsu3d_grid_file(FILE* file, int format, int pass, int* Bnd_Node_Value,
                               int* File_Number_of_Nodes, GridArrays& g);

// Writes g as an NSU3D file in any format (1 formatted text: values
// separated by blanks, a line break after every 20th value of a record).
// Surface_IDs (1-based, trias then quads; null: every ID 1) must be numbered
// consecutively from 1.  A FORTRAN record longer than 2^31 - 1 bytes is
// refused before anything is written.  Returns 0, or 1 after printing
// "*** ERROR : error writing NSU3D grid file ***".
int jx_io_write_nsu3d_grid_file(FILE* file, int format, const GridArrays& g,
                                const int* Surface_IDs);

// Dispatch adapters.  The writer's adapter numbers the surface IDs
// consecutively from 1 in ascending order of value into a work array
// ("*** ERROR 100602 : unable to malloc I/O work array ***" on failure).
int jx_io_nsu3d_read_adapter(const GridReadCall& call, GridArrays& g);
int jx_io_nsu3d_write_adapter(const GridWriteCall& call, const GridArrays& g);

// 2D mode: the 2D conversion driver, the read and write dispatch of 2D grids
// and 2D node data files, and the 2D file types that live in jx_io (BEDGE,
// 2D FGRID, SNODE2D and MNODE2D).  The 2D UGRID file and the 2D boundary
// data block are in jx2 (src/jx2/jx2.h); 2D function files go through the
// function dispatch (src/jx_io/jx_io_func.h) with dimension 2.
//
// Every routine returns 0 or an error number; the format readers and
// writers return 1 after printing their own line, and the dispatch turns
// that into its family number (606 2D grid read, 607 2D node read, 612 2D
// grid write, 613 2D node write).
#pragma once

#include <cstdio>
#include <string>

#include "jx_io/jx_io_grid.h"

struct ConvertOptions;

// ---------------------------------------------------------------- driver --

// 2D conversion driver (Mode_Flag 2), given the result of the converter's
// argument intake (src/app/options.h; the program's jx_convert_2d runs the
// intake and then this): name checks (602, the "@" case name, kinds
// 626-629, TMP mode, 433), then read, write and release of one 2D grid, 2D
// node data or 2D function file.  Uses the names, Mode_Flag, Bnd_Only_Flag
// and No_Quad_Flag; Output_File_Name may change by the "@" rule.  Returns
// 0, -1 (the mode was not set to 2 by "-2"/"-2d") or the first error number.
int jx_io_convert_2d(ConvertOptions& opts);

// -------------------------------------------------------------- dispatch --

// Reads a 2D grid file (.ugrid, .fgrid, .bedge in 2D mode, and .mesh/.meshb
// through the MESH 2D slots).
//   Message_Flag: report lines are printed when above 0;
//   BL_Thickness_Flag, Initial_Normal_Spacing_Flag, Bnd_Edge_Grid_BC_Flag_Flag,
//   Bnd_Edge_ID_Flag: request the optional arrays when 1 (per-node values
//                 start as 0.0, flags as -1);
//   Bnd_Only_Flag: keep only the boundary edges and their nodes (not for
//                 BEDGE files, which hold nothing else);
//   No_Quad_Flag: split every quad into two trias.
// g receives the four counts and the arrays; they belong to the caller, also
// after a failure.  Returns 0, -1 (not a 2D grid type, no message), a name
// split error, 606 (also when an edit fails, after its 100200 / 100205
// line) or 100605.
int jx_io_read_2d_grid_file(std::string File_Name, int Message_Flag, int BL_Thickness_Flag,
                            int Initial_Normal_Spacing_Flag, int Bnd_Edge_Grid_BC_Flag_Flag,
                            int Bnd_Edge_ID_Flag, int Bnd_Only_Flag, int No_Quad_Flag,
                            Grid2DArrays& g);

// Writes a 2D grid file (.ugrid in 2D mode, .mesh/.meshb through the MESH 2D
// slots) from g (not changed).  Returns 0, -1 (not a 2D grid type), a name
// split error or 612.  2D FGRID files cannot be written (612, before any file
// is touched).
int jx_io_write_2d_grid_file(std::string File_Name, int Message_Flag, const Grid2DArrays& g);

// Reads a 2D node data file (.snode2d, .mnode2d) in two passes, allocating
// the node arrays in between (Spacing always, Metric for MNODE2D).  Returns
// 0, -1 (not a 2D node data type), a name split error, 607 or 100606.
int jx_io_read_2d_node_data_file(std::string File_Name, int Message_Flag, NodeData2D& n);

// Writes a 2D node data file.  Returns 0, -1 (not a 2D node data type), a
// name split error or 613.
int jx_io_write_2d_node_data_file(std::string File_Name, int Message_Flag, const NodeData2D& n);

// Node-number validation of a 2D grid just read: counts not negative, arrays
// as large as their counts, every node number of the edges, trias and quads
// in 1..Number_of_Nodes.  Prints a "*** ERROR 606 : ... ***" line and
// returns 606.
int jx_io_check_2d_grid(const Grid2DArrays& g);

// ------------------------------------------------------------ 2D formats --

// 2D FGRID body (read only): header nodes, trias and a tet count that must
// be 0; coordinates by component (all x, all y, all z; z is dropped); 3 ints
// per tria; one ID per tria (dropped).  FORTRAN: a 12-byte header record and
// one data record.  Passes and stored_node_limit as for
// jx2_read_ugrid_grid_file; the 2D boundary data block follows.
// Errors: "*** ERROR : 2D FGRID grid file contains 3D data ***",
//         "*** ERROR : error reading 2D FGRID grid file ***".
int jx_io_read_fgrid_2d_grid_file(FILE* file, int format, int pass, int stored_node_limit,
                                  Grid2DArrays& g);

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

// Kinds of 2D node data.
constexpr int JX_IO_NODE_2D_SNODE = 1;  // x y spacing
constexpr int JX_IO_NODE_2D_MNODE = 2;  // x y m11 m12 m22

// Reads a 2D node data file from the start of the stream.  Empty or blank
// lines and lines beginning with "#" are skipped; every other line is a node.
//   pass 1: sets Number_of_Nodes (no node lines is an error);
//   pass 2: fills Coordinates and, where present, Spacing (SNODE) or Metric
//           (MNODE; Spacing then receives determinant^(-1/4)).  Every node
//           line must begin with 3 (SNODE) or 5 (MNODE) numbers.  Spacings
//           must be positive and not near zero relative to the largest,
//           metric determinants likewise.
// Returns 0, or 1 after printing its line.
int jx_io_read_node_2d_file(FILE* file, int kind, int pass, NodeData2D& n);

// Writes an SNODE2D (needs Spacing) or MNODE2D (needs Metric) file; a node
// count of 0 or less writes nothing.  Returns 0, or 1 after printing its
// line.
int jx_io_write_node_2d_file(FILE* file, int kind, const NodeData2D& n);

// Round-off limit of double arithmetic: 0.01 divided by ten until 1 - e no
// longer differs from 1 (at most 18 times), keeping the last value that did
// (1.000000000000001e-16 with IEEE doubles).
void jx_round_off_limit(double* limit);

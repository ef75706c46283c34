// 2D mode: the 2D conversion driver and the read and write dispatch of 2D
// grids and 2D node data files.  The 2D file types that live in jx_io have
// their readers and writers in src/jx_io/formats/ (BEDGE, 2D FGRID, SNODE2D
// and MNODE2D).  The 2D UGRID file and the 2D boundary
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


// ---------------------------------------------------------------- driver --

// 2D conversion driver (Mode_Flag 2), given the names and flags of the
// converter's argument intake (the program's jx_convert_2d runs the intake
// and then this): name checks (602, the "@" case name, kinds 626-629, TMP
// mode, 433), then read, write and release of one 2D grid, 2D node data or
// 2D function file.  Output_File_Name may change by the "@" rule.  Returns
// 0, -1 (the mode was not set to 2 by "-2"/"-2d") or the first error number.
int jx_io_convert_2d(std::string& Input_File_Name, std::string& Output_File_Name, int Mode_Flag,
                     int Bnd_Only_Flag, int No_Quad_Flag);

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

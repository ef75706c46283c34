// 3D grid read and write dispatch.
//
// jx_io_read_grid_file and jx_io_write_grid_file turn a file name into a
// filled GridArrays record and back.  The type suffix of the name picks a row
// of the grid file-type table (grid_table.cpp): one row per type, holding the
// type's reader and writer adapters.  A type whose format is not built has no
// row, so its name fails like any unknown type ("unknown input grid file
// type", 609; "unknown output grid file type", 615).
//
// Adding a format: write its reader and writer adapters with the call
// records of jx_io_call.h (in the format's own file, declared in its header)
// and add one row to the table.
#pragma once

#include <cstdio>
#include <string>

#include "jx_io/jx_io_call.h"
#include "jx_io/jx_io_grid.h"
#include "jx_io/jx_io_name.h"

// One row of the grid file-type table.
struct GridFileTypeRow {
  JxFileType Type_ID;           // the registry row of the type suffix
  int Opens_Own_Files;          // 1: the adapters open their files by name
                                // (no stream is opened by the dispatch)
  GridReadFunc Read;            // null: the type cannot be read
  GridWriteFunc Write;          // null: the type cannot be written
  int Zero_Counts;              // JX_IO_ZERO_* bits of counts not written
  int Write_Formats;            // jx_io_format_bit() set of formats the
                                // writer accepts; 0 any
  const char* Write_Format_Error;  // line printed (615) for another format
};

// The table (grid_table.cpp) and its lookup: the row of a type, or null.
const GridFileTypeRow* jx_io_grid_file_type_row(JxFileType Type_ID);

// Reads a 3D grid file.
//   Message_Flag:  lines are printed when above 0;
//   *_Flag (six):  request the optional arrays when 1 (Vol_ID_Flag is the
//                  converter's Set_Vol_ID_Flag);
//   Bnd_Only_Flag, No_Quad_Flag, Renumber_ID_Flag, Separate_by_ID_Flag: the
//                  converter flags carried out during and after the read.
// g receives the nine counts and the arrays; they belong to the caller also
// after a failure.  Returns 0, -1 (not a 3D grid type, no message) or an
// error number (name split errors, 609, 100609, the post-read utilities'
// numbers).
int jx_io_read_grid_file(std::string File_Name, int Message_Flag, int BL_Thickness_Flag,
                         int Initial_Normal_Spacing_Flag, int Surf_Grid_BC_Flag_Flag,
                         int Surf_ID_Flag, int Surf_Reconnection_Flag_Flag, int Vol_ID_Flag,
                         int Bnd_Only_Flag, int No_Quad_Flag, int Renumber_ID_Flag,
                         int Separate_by_ID_Flag, GridArrays& g);

// Writes a 3D grid file from g (not changed).  Returns 0, -1 (not a 3D grid
// type, no message) or an error number (name split errors, 615).
int jx_io_write_grid_file(std::string File_Name, int Message_Flag, const GridArrays& g);

// Node-number validation of a grid just read.  Every node number of the
// trias, quads, elements and edges must lie in 1..Number_of_Nodes; with
// Zero_Based_Allowed 1 and volume elements present, a grid numbered from 0
// (as the volume node ordering detects it) may use 0..Number_of_Nodes - 1
// instead.  Counts must not be negative.  Prints
// "*** ERROR 609 : grid file contains a node number outside 1 to
// Number_of_Nodes ***" (or a line for the count) and returns 609.
// Number_of_BL_Vol_Tets is brought into 0..Number_of_Vol_Tets.
int jx_io_check_grid(GridArrays& g, int Zero_Based_Allowed);

// Call records of the 3D grid readers and writers.
//
// What the grid dispatch hands a format's reader or writer adapter, and what
// an adapter returns.  A format header declares its adapters with these
// records; the file-type table that lists them (grid_table.cpp) and the
// dispatch that calls them are not visible from a format.
#pragma once

#include <cstdio>
#include <string>

#include "jx_io/jx_io_grid.h"
#include "jx_io/jx_io_name.h"

// What a reader adapter is given for one pass.
struct GridReadCall {
  FILE* Stream;                        // open at the start of the data file;
                                       // null for rows that open their own files
  const std::string& File_Name;        // the name as given
  const std::string& Data_File_Name;   // the name without compression suffix
  const std::string& Case_Name;        // directory part included
  const FileNameParts& Parts;          // the split name
  int Format;                          // 1..5 (the byte order is already set)
  int Pass;                            // 1 counts, 2 data
  int Message_Flag;                    // lines are printed when above 0
  int* Bnd_Node_Value;                 // in/out: -1 boundary only, 0 whole
                                       // grid; after pass 1 a reader that reads
                                       // boundary only leaves the number of
                                       // boundary nodes in it
  int* File_Number_of_Nodes;           // out, pass 1: the node count the file
                                       // itself holds, when the reader knows
                                       // it (-1 otherwise); the dispatch refuses
                                       // a boundary-node value above it
};

// What a writer adapter is given.
struct GridWriteCall {
  FILE* Stream;                        // open for writing; null for rows that
                                       // open their own files
  const std::string& File_Name;
  const std::string& Data_File_Name;
  const std::string& Case_Name;
  const FileNameParts& Parts;
  int Format;                          // 1..5
  int Message_Flag;
  int* Number_of_Nodes_Written;        // out: the nodes written when the
                                       // writer keeps only some (surface
                                       // writers), else left at 0
};

// Reader adapter: pass 1 sets the counts of g (the arrays are absent), pass 2
// fills the arrays the dispatch allocated for those counts.  Returns 0, or a
// positive number after printing its own line (the dispatch turns it into
// 609).  A reader must not set Number_of_BL_Vol_Tets above the tet count or
// node numbers outside the grid; the dispatch checks both anyway.
using GridReadFunc = int (*)(const GridReadCall& call, GridArrays& g);

// Writer adapter: writes g.  Returns 0 (a negative number also counts as
// success) or a positive number (the dispatch returns 615 with its own line).
using GridWriteFunc = int (*)(const GridWriteCall& call, const GridArrays& g);

// Counts a writer leaves out; the write report prints them as 0.
constexpr int JX_IO_ZERO_QUADS = 1;
constexpr int JX_IO_ZERO_HEXS = 2;
constexpr int JX_IO_ZERO_PENTS_5 = 4;
constexpr int JX_IO_ZERO_PENTS_6 = 8;
constexpr int JX_IO_ZERO_TETS = 16;
constexpr int JX_IO_ZERO_ELEMENTS =
    JX_IO_ZERO_HEXS | JX_IO_ZERO_PENTS_5 | JX_IO_ZERO_PENTS_6 | JX_IO_ZERO_TETS;

// Bit of an absolute format code in GridFileTypeRow::Write_Formats.
constexpr int jx_io_format_bit(int format) { return 1 << format; }

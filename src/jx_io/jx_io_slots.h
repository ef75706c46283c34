// Optional CGNS slots of the 3D grid dispatch.
//
// The CGNS reader and writer live in an optional module.  The program entry
// fills these two process-wide function pointers once, before any
// conversion; the dispatch reaches CGNS files only through the entries
// below, and the file-type registry lists ".cgns" only while a slot is
// filled.  Single-threaded: no locking.
#pragma once

#include "jx_io/jx_io_grid.h"

// CGNS reader.
//   file_name:      the data file path (compression suffix removed);
//   pass:           1 sizing (sets the counts of g), 2 data (fills the arrays
//                   the dispatch allocated between the passes);
//   bnd_node_value: -1 boundary only, 0 whole grid; a reader that supports
//                   boundary-only reading leaves the number of boundary
//                   nodes in it after pass 1;
//   g:              counts Number_of_Nodes, _Surf_Quads, _Surf_Trias,
//                   _Vol_Hexs, _Vol_Pents_5, _Vol_Pents_6, _Vol_Tets and the
//                   arrays Surf_ID, all connectivity, Coordinates (1-based).
// Returns 0, or 1 after printing its own line.
using JxCgnsReadFunc = int (*)(const char* file_name, int pass, int* bnd_node_value,
                               GridArrays& g);

// CGNS writer.
//   case_name: the case name (the tags file is case_name + ".tags");
//   file_name: the data file path; the writer opens and closes it;
//   g:         the counts and arrays as for the reader; absent optional
//              arrays take the writer's defaults.  g is not changed.
// Returns 0, or 1 after printing its own line.
using JxCgnsWriteFunc = int (*)(const char* case_name, const char* file_name,
                                const GridArrays& g);

// Fills (or empties, with null) the two slots.
void jx_io_set_cgns_slots(JxCgnsReadFunc reader, JxCgnsWriteFunc writer);
JxCgnsReadFunc jx_io_cgns_read_slot();
JxCgnsWriteFunc jx_io_cgns_write_slot();

// 0 neither slot, 1 reader only, 2 writer only, 3 both.
int jx_io_cgns_availability();

// Dispatch entries: call the filled slot, or print
// "*** ERROR : unknown input grid file type ***" (reader) /
// "*** ERROR : unknown output grid file type ***" (writer) and return 1.
int jx_io_read_cgns_grid_file(const char* file_name, int pass, int* bnd_node_value,
                              GridArrays& g);
int jx_io_write_cgns_grid_file(const char* case_name, const char* file_name,
                               const GridArrays& g);

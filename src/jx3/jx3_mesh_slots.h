// Optional MESH/MESHB 3D grid and SOL/SOLB function slots.
//
// The GMF (MESH and SOL) readers and writers live in an optional module.
// The program entry fills these four process-wide function pointers once,
// before any conversion; the dispatch reaches those files only through the
// entries below, and the file-type registry lists ".mesh"/".meshb" and
// ".sol"/".solb" only while a matching slot is filled.  All entries take the
// data file path (compression suffix removed) and open and close the file
// themselves.  Single-threaded: no locking.
#pragma once

#include "jx_io/jx_io_grid.h"

// 3D grid reader.
//   pass:           1 sizing (sets the counts of g), 2 data;
//   bnd_node_value: -1 boundary only, 0 whole grid; after pass 1 it holds
//                   the number of boundary nodes when it was -1;
//   g:              counts Number_of_Nodes, _Surf_Edges, _Surf_Quads,
//                   _Surf_Trias, _Vol_Hexs, _Vol_Pents_5, _Vol_Pents_6,
//                   _Vol_Tets; arrays Surf_Edge_ID, Surf_Edge_Connectivity,
//                   Surf_ID, all connectivity, Vol_ID, Coordinates.  An
//                   absent ID array means its references are not kept.
// Returns 0, or 1 after printing its own line.
using Jx3MeshReadFunc = int (*)(const char* file_name, int pass, int* bnd_node_value,
                                GridArrays& g);
// 3D grid writer: the same counts and arrays; absent edge or volume IDs
// take the default references.  Returns 0 or 1.
using Jx3MeshWriteFunc = int (*)(const char* file_name, const GridArrays& g);

// Solution reader.
//   pass:      1 counts, 2 labels, 3 values (the dispatch allocates the
//              labels before pass 2 and the values before pass 3);
//   dimension: the dimension expected, 2 or 3;
//   f:         Number_of_Nodes and the four variable counts, labels, values.
// Returns 0 or 1.
using Jx3SolReadFunc = int (*)(const char* file_name, int pass, int dimension, FuncData& f);
// Solution writer: dimension, node count, the four counts and the four value
// arrays of f (an absent array counts as no variable of that kind).
// Returns 0 or 1.
using Jx3SolWriteFunc = int (*)(const char* file_name, int dimension, const FuncData& f);

// Fill (or empty, with null) the slots.
void jx3_set_mesh_grid_slots(Jx3MeshReadFunc reader, Jx3MeshWriteFunc writer);
void jx3_set_mesh_sol_slots(Jx3SolReadFunc reader, Jx3SolWriteFunc writer);

// Availability bit word: 1 MESH 3D reader, 2 MESH 3D writer, 4 SOL reader,
// 8 SOL writer.
constexpr int JX3_MESH_READ = 1;
constexpr int JX3_MESH_WRITE = 2;
constexpr int JX3_SOL_READ = 4;
constexpr int JX3_SOL_WRITE = 8;
int jx3_mesh_availability();

// Dispatch entries: call the filled slot, or print
// "*** ERROR : MESH grid file type is not available ***" (grid) /
// "*** ERROR : MESH function file type is not available ***" (solution)
// and return 1.
int jx3_read_mesh_grid_file(const char* file_name, int pass, int* bnd_node_value, GridArrays& g);
int jx3_write_mesh_grid_file(const char* file_name, const GridArrays& g);
int jx3_read_mesh_sol_file(const char* file_name, int pass, int dimension, FuncData& f);
int jx3_write_mesh_sol_file(const char* file_name, int dimension, const FuncData& f);

// Optional MESH/MESHB 2D grid slots.
//
// The program entry fills these two process-wide function pointers once,
// before any conversion; the 2D dispatch reaches MESH files only through
// the entries below, and the file-type registry lists the 2D ".mesh" and
// ".meshb" rows only while a slot is filled.  Both take the data file path
// (compression suffix removed) and open and close the file themselves.
#pragma once

#include "jx_io/jx_io_grid.h"

// 2D grid reader.
//   pass:           1 sizing (sets the counts of g), 2 data;
//   bnd_node_value: -1 boundary only, 0 whole grid;
//   g:              counts Number_of_Nodes, _Bnd_Edges, _Quads, _Trias;
//                   arrays Bnd_Edge_ID, Bnd_Edge_Connectivity,
//                   Quad_Connectivity, Tria_Connectivity, Coordinates_2D.
//                   Face references are never kept in 2D.
// Returns 0, or 1 after printing its own line.
using Jx2MeshReadFunc = int (*)(const char* file_name, int pass, int* bnd_node_value,
                                Grid2DArrays& g);
// 2D grid writer: the same counts and arrays.  Returns 0 or 1.
using Jx2MeshWriteFunc = int (*)(const char* file_name, const Grid2DArrays& g);

// Fill (or empty, with null) the slots.
void jx2_set_mesh_grid_slots(Jx2MeshReadFunc reader, Jx2MeshWriteFunc writer);

// 0 neither slot, 1 reader only, 2 writer only, 3 both.
int jx2_mesh_availability();

// Dispatch entries: call the filled slot, or print
// "*** ERROR : MESH grid file type is not available ***" and return 1.
int jx2_read_mesh_grid_file(const char* file_name, int pass, int* bnd_node_value, Grid2DArrays& g);
int jx2_write_mesh_grid_file(const char* file_name, const Grid2DArrays& g);

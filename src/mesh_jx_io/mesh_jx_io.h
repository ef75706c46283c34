// MESH/MESHB grids (3D and 2D) and SOL/SOLB function files through the GMF
// layer (gmf.h).  The six entry points fill the MESH slots of the jx3 and
// jx2 libraries (jx3_mesh_slots.h, jx2_mesh_slots.h), whose comments give
// their arguments; each opens and closes its own file, takes text or binary
// form from the last suffix of the name (".mesh"/".sol" text,
// ".meshb"/".solb" binary), and returns 0, or 1 after printing its line.
//
// Keywords, in the order written: Vertices, Edges, Triangles,
// Quadrilaterals, Tetrahedra, Pyramids, Prisms, Hexahedra; SolAtVertices in
// solution files.  References: surface IDs on faces, volume IDs on cells
// (default 1 tets, 2 pyramids, 3 prisms, 4 hexes), edge IDs on edges
// (default 1); vertices 0 in 3D and 1 in 2D; 2D trias 1 and quads 2.
// Pyramid lines hold (s1, s4, s5, s2, s3) of the system's nodes, both ways.
// Solution fields: type 1 scalars ("Scalar_%i"), 2 vectors ("Vector_%i"),
// 4 matrices ("Metric_%i"), 3 symmetric metrics ("SymMetric_%i"), whose
// third and fourth values are exchanged in 3D.  Files are version 2, or 3
// when the size estimate is above 1.95 GiB.
#pragma once

#include <cstdint>

#include "jx_io/jx_io_grid.h"

int mesh_jx_io_read_grid(const char* file_name, int pass, int* bnd_node_value, GridArrays& g);
int mesh_jx_io_write_grid(const char* file_name, const GridArrays& g);
int mesh_jx_io_read_2d_grid(const char* file_name, int pass, int* bnd_node_value,
                            Grid2DArrays& g);
int mesh_jx_io_write_2d_grid(const char* file_name, const Grid2DArrays& g);
int mesh_jx_io_read_sol(const char* file_name, int pass, int dimension, FuncData& f);
int mesh_jx_io_write_sol(const char* file_name, int dimension, const FuncData& f);

// Size estimates (bytes, 64-bit) that choose the version of a written file.
int64_t mesh_jx_io_grid_size_estimate(const GridArrays& g);
int64_t mesh_jx_io_2d_grid_size_estimate(const Grid2DArrays& g);
int64_t mesh_jx_io_sol_size_estimate(const FuncData& f);

// Fills the MESH 3D, MESH 2D and SOL slots with the entry points above.
void mesh_jx_io_fill_slots();

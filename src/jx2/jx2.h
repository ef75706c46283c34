// 2D planar grids: the 2D UGRID file, the 2D boundary data block that
// follows a 2D UGRID or 2D FGRID body, and the two edits applied while a 2D
// grid is read (boundary node compaction and quad splitting).
//
// A 2D grid is the Grid2DArrays record (src/jx_io/jx_io_grid.h): counts and
// 1-based arrays, entry 0 unused.  Readers work in two passes from the start
// of an open stream: pass 1 sets the counts, the caller allocates, pass 2
// fills the arrays.  The format code is 1..5 (1 formatted text, 2 FORTRAN
// real*8, 3 FORTRAN real*4, 4 C binary double, 5 C binary float); the byte
// order has already been set by the name split.
//
// Every routine returns 0, or 1 after printing its error line.
#pragma once

#include <cstdio>

#include "jx_io/jx_io_grid.h"

// Reads a 2D UGRID body: the header (nodes, trias, quads and four volume
// counts that must be 0), the nodes (x, y, z; z is dropped), the trias, the
// quads and the face IDs (read and dropped).
//   pass 1: sets Number_of_Nodes, Number_of_Trias, Number_of_Quads from the
//           header and checks that the file can hold the body;
//   pass 2: stores Coordinates_2D and the connectivity.
//   stored_node_limit: 0 for a normal read.  In a boundary-only read it is
//           the boundary-node count n (> 0): pass 2 stores only nodes 1..n
//           and no faces (the record then holds n nodes and no faces); -1
//           stores nothing at all (a boundary without nodes).
// Leaves the stream just after the body.
// Errors: "*** ERROR : 2D UGRID grid file contains 3D data ***",
//         "*** ERROR : error reading 2D UGRID grid file ***".
int jx2_read_ugrid_grid_file(FILE* file, int format, int pass, int stored_node_limit,
                             Grid2DArrays& g);

// Writes a 2D UGRID body from Number_of_Nodes, _Trias, _Quads,
// Tria_Connectivity, Quad_Connectivity and Coordinates_2D (z written as 0,
// face IDs as 1 for trias and 2 for quads).
// Error: "*** ERROR : error writing 2D UGRID grid file ***".
int jx2_write_ugrid_grid_file(FILE* file, int format, const Grid2DArrays& g);

// Reads the 2D boundary data block that follows a 2D UGRID or FGRID body.
//   file_nodes:     the node count of the file's own header (the per-node
//                   blocks hold that many values).
//   bnd_node_value: -1 asks for a boundary-only read: pass 1 then reads
//                   every edge and leaves in it (and in Number_of_Nodes) the
//                   largest node number used, and sets the tria and quad
//                   counts to 0.  0 for a normal read.
//   pass 1: sets Number_of_Bnd_Edges;
//   pass 2: fills Bnd_Edge_Connectivity and Bnd_Edge_ID (when present), then
//           the optional blocks as far as the file and the arrays go:
//           Bnd_Edge_Grid_BC_Flag (missing: -1), Initial_Normal_Spacing and
//           BL_Thickness (missing: 0.0; only nodes 1..Number_of_Nodes are
//           stored).
// Error: "*** ERROR : error reading 2D grid file boundary data ***".
int jx2_read_bnd_data(FILE* file, int format, int pass, int file_nodes, int& bnd_node_value,
                      Grid2DArrays& g);

// Writes the 2D boundary data block: the edge count, the edges with their
// IDs (1 when Bnd_Edge_ID is absent) and, only for a grid without trias and
// quads, Bnd_Edge_Grid_BC_Flag, Initial_Normal_Spacing and BL_Thickness in
// this order as far as the arrays are present.
// Error: "*** ERROR : error writing 2D grid file boundary data ***".
int jx2_write_bnd_data(FILE* file, int format, const Grid2DArrays& g);

// Keeps only the nodes used by boundary edges.  mode 1: numbers the used
// nodes 1, 2, ... in their old order, moves Coordinates_2D,
// Initial_Normal_Spacing and BL_Thickness (those present) and renumbers
// Bnd_Edge_Connectivity; any other mode only counts them.  kept receives
// the number of used nodes; Number_of_Nodes is left for the caller to set.
// Edge node numbers must lie in 1..Number_of_Nodes.
// Errors: "*** ERROR 100205 : unable to allocate required memory ***"
// (returns 1).
int jx2_keep_bnd_nodes(int mode, int& kept, Grid2DArrays& g);

// Replaces every quad by two trias appended after the existing trias (the
// diagonal chosen by the shape of the quad), grows Tria_Connectivity to
// trias + 2 * quads + 1 entries, sets Number_of_Trias to trias + 2 * quads
// and Number_of_Quads to 0.  Quad node numbers must lie in
// 1..Number_of_Nodes.
// Error: "*** ERROR 100200 : unable to allocate required memory ***"
// (returns 1).
int jx2_split_quads(Grid2DArrays& g);

// The diagonal rule of jx2_split_quads for one quad with corners p1..p4
// (x, y): true to split along n2-n4, false along n1-n3.
bool jx2_split_along_n2_n4(const double p1[2], const double p2[2], const double p3[2],
                           const double p4[2]);

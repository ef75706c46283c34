// STL surface files: a triangulated boundary surface given facet by facet,
// each facet with its own copy of its three vertices.  Reading rebuilds
// shared nodes by merging coincident vertices with the octree
// (jx3/jx3_octree.h); writing gives one solid per surface ID.
//
// ASCII layout (format 1), one keyword as the first token of each line:
//   solid ...            next solid: its faces get the next surface ID
//   facet normal nx ny nz
//     outer loop
//       vertex x y z     (three times)
//     endloop
//   endfacet
//   endsolid ...
// Binary layout (format 5, byte order from the format's sign; standard
// binary STL is little-endian, ".lb4.stl"): an 80-byte header, a 4-byte
// facet count, then 50 bytes per facet: normal (3 floats), three vertices
// (3 floats each) and a 2-byte attribute word.
#pragma once

#include <cstdio>

#include "jx_io/jx_io_call.h"
#include "jx_io/jx_io_grid.h"

// Reads an STL file from a stream positioned at its start (the caller
// reopens it between the passes).
//   format: 1 ASCII, 5 or -5 binary float; any other prints "*** ERROR :
//   Only formatted ASCII or binary float formats are supported for STL
//   files ***", sets both counts to 0 and returns 1.
//   Message_Flag: "Skipped tria-face" lines are printed when above 0.
//   Pass 1 finds the bounding box of all vertices (with the origin in it)
//   and sets the upper bounds Number_of_Surf_Trias = facets and
//   Number_of_Nodes = 3 x facets.  A binary count of 0 is an empty grid; an
//   ASCII file without a facet is a read error.
//   Pass 2 merges the vertices of each facet into nodes numbered in order
//   of creation: a vertex within the merge distance of an existing node
//   takes its number.  The merge distance is the merge factor times the
//   shortest edge of the facet (ASCII) or the shorter of the two edges at
//   the vertex (binary).  Fills Coordinates, Surf_Tria_Connectivity and
//   Surf_ID (solid ordinal in ASCII, 0 before the first solid; 1 in binary)
//   and sets the counts to the nodes made and the facets kept.  A facet
//   whose vertices merge into fewer than three nodes is dropped in ASCII
//   and refused in binary.  Arrays are 1-based and sized by the caller for
//   the pass-1 counts; nothing is written past them.
// Returns 0, or 1 after printing its line ("*** ERROR : error reading STL
// grid file ***" for a damaged file, possibly with a hint line).
int jx_io_read_stl_grid_file(FILE* file, int format, int Message_Flag, int pass, GridArrays& g);

// Writes the trias and quads of g: for each surface ID present, in
// ascending order, its trias and then its quads (a quad as the two facets
// (p0,p1,p2) and (p0,p2,p3)).  Coordinates are single precision; a facet's
// normal is (p1 - p0) x (p2 - p0) for a tria and (p2 - p0) x (p3 - p1) for a
// quad, of length 1 (0 0 0 for a facet of no area).  ASCII solids are
// named "ID<surface ID>".  The binary header is "JX_IO" and 75 blanks, the
// facet count T + 2Q (also for an empty grid), every attribute word 0.
// Number_of_Written_Nodes receives the number of nodes used by the faces.
// Returns 0, 100314 (node map) or 1 after printing "*** ERROR : error
// writing STL surface grid file ***".
int jx_io_write_stl_grid_file(FILE* file, int format, int& Number_of_Written_Nodes,
                              const GridArrays& g);

// The merge factor of the reader (0.05 unless set).
double jx_io_get_stl_merge_factor();
void jx_io_set_stl_merge_factor(double factor);

// The bounding box found by the last pass 1 (xmin, xmax, ymin, ymax, zmin,
// zmax), which pass 2 builds its octree over.
void jx_io_stl_bounding_box(double box[6]);

// Adapters for the 3D grid dispatch table.
int jx_io_stl_read_adapter(const GridReadCall& call, GridArrays& g);
int jx_io_stl_write_adapter(const GridWriteCall& call, const GridArrays& g);

// SNODE2D and MNODE2D 2D node data files.
#pragma once

#include <cstdio>

#include "jx_io/jx_io_grid.h"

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

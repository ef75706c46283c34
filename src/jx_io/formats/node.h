// SNODE and MNODE 3D node data files (formatted text), and the round-off
// limit their readers share with the 2D node data reader.
#pragma once

#include <cstdio>

#include "jx_io/jx_io_grid.h"

// Kinds of node data.
constexpr int JX_IO_NODE_SNODE = 1;  // spacing
constexpr int JX_IO_NODE_MNODE = 2;  // metric

// Reads a node data file from a stream positioned at its start.
//   Pass 1 sets n.Number_of_Nodes to the number of node lines (none is an
//   error).
//   Pass 2 fills n.Coordinates (required, Number_of_Nodes + 1 entries) and,
//   where present, n.Spacing (SNODE) or n.Metric (MNODE: m11 m12 m13 m22
//   m23 m33).  Every node line must begin with 4 (SNODE) or 9 (MNODE) whole
//   numbers; anything after them is ignored.  For MNODE, a present Spacing
//   receives determinant^(-1/6).  Spacings must not be zero or near zero
//   relative to the largest (by absolute value), metric determinants not
//   zero, near zero or negative.
// Returns 0, or 1 after printing the file's error line.
int jx_io_read_node_file(FILE* file, int kind, int pass, NodeData3D& n);

// Writes n as an SNODE (needs n.Spacing) or MNODE (needs n.Metric) file.  A
// node count of 0 or less writes nothing.  Returns 0, or 1 after printing
// the file's error line.
int jx_io_write_node_file(FILE* file, int kind, const NodeData3D& n);

// Round-off limit of double arithmetic: 0.01 divided by ten until 1 - e no
// longer differs from 1 (at most 18 times), keeping the last value that did
// (1.000000000000001e-16 with IEEE doubles).
void jx_round_off_limit(double* limit);

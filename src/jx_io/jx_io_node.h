// 3D node data files and their read and write dispatch.
//
// A node data file lists points, one per line, each with a spacing value
// (SNODE, ".snode": x y z spacing) or a symmetric metric (MNODE, ".mnode":
// x y z m11 m12 m13 m22 m23 m33).  Both are formatted text only.  Empty and
// blank lines and lines beginning with "#" are skipped anywhere; there is no
// header, so the node count is the number of remaining lines.
#pragma once

#include <cstdio>
#include <string>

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

// Read dispatch: splits File_Name (3D types), prints the report lines when
// Message_Flag is above 0, reads the file in two passes and allocates the
// node arrays in between (Spacing always, Metric for MNODE).
// Returns 0, -1 when the name is not a 3D node data type (no message), a
// name split error, 610 (open or read failure, compressed input) or 100610
// (allocation).  Arrays obtained before a failure stay in n.
int jx_io_read_node_data_file(const std::string& File_Name, int Message_Flag, NodeData3D& n);

// Write dispatch: splits File_Name, backs up an existing file, writes and
// reports.  Returns 0, -1 when the name is not a 3D node data type, a name
// split error or 616.
int jx_io_write_node_data_file(const std::string& File_Name, int Message_Flag,
                               const NodeData3D& n);

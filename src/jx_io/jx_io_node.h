// Read and write dispatch of 3D node data files (the files themselves:
// src/jx_io/formats/node.h).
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

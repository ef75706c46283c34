// Read and write dispatch of 2D node data files (SNODE2D, MNODE2D).
#include <string>

#include "jx/jx.h"
#include "jx_io/formats/snode_2d.h"
#include "jx_io/jx_io_2d.h"
#include "jx_io/node_frame.h"

namespace {

// Both rows share one reader and one writer, which tell the types apart by the kind code; Metric 0
// makes SNODE2D carry the spacing, Metric 1 makes MNODE2D carry the metric.
const NodeFileTypeRow<NodeData2D> kNode2DTable[] = {
    {JX_FT_SNODE_2D, JX_IO_NODE_2D_SNODE, 0, jx_io_read_node_2d_file, jx_io_write_node_2d_file},
    {JX_FT_MNODE_2D, JX_IO_NODE_2D_MNODE, 1, jx_io_read_node_2d_file, jx_io_write_node_2d_file},
};

}  // namespace

// Returns 1 when the table has a row for Type_ID in the given direction (the frame passes 0 when
// reading, 1 when writing), else 0.
int jx_io_node_2d_table_has(JxFileType Type_ID, int output) {
  return jx_io_table_row(kNode2DTable, Type_ID, output) != nullptr ? 1 : 0;
}

// Runs the shared frame with the 2D read kind; after pass 1 counts the nodes, the 2D allocator
// sizes the arrays for the row's Metric flag.
int jx_io_read_2d_node_data_file(std::string File_Name, int Message_Flag, NodeData2D& n) {
  return jx_io_node_frame_read(*jx_io_dispatch_kind(JX_IO_CODE_NODE_2D, 0), kNode2DTable,
                               jx_io_malloc_2d_node_arrays, File_Name, Message_Flag, n);
}

// Same frame with the 2D write kind.
int jx_io_write_2d_node_data_file(std::string File_Name, int Message_Flag, const NodeData2D& n) {
  return jx_io_node_frame_write(*jx_io_dispatch_kind(JX_IO_CODE_NODE_2D, 1), kNode2DTable,
                                File_Name, Message_Flag, n);
}

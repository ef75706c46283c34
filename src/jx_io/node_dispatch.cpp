// Read and write dispatch of 3D node data files.
#include <string>

#include "jx/jx.h"
#include "jx_io/formats/node.h"
#include "jx_io/jx_io_node.h"
#include "jx_io/node_frame.h"

namespace {

// Metric 0 makes SNODE carry the spacing, Metric 1 makes MNODE carry the metric; one reader and
// one writer serve both, told apart by the kind code.
const NodeFileTypeRow<NodeData3D> kNodeTable[] = {
    {JX_FT_SNODE, JX_IO_NODE_SNODE, 0, jx_io_read_node_file, jx_io_write_node_file},
    {JX_FT_MNODE, JX_IO_NODE_MNODE, 1, jx_io_read_node_file, jx_io_write_node_file},
};

}  // namespace

// Returns 1 when a row matches Type_ID in the given direction (0 reading, 1 writing), else 0.
int jx_io_node_table_has(JxFileType Type_ID, int output) {
  return jx_io_table_row(kNodeTable, Type_ID, output) != nullptr ? 1 : 0;
}

// Runs the shared frame with the 3D read kind; after pass 1 counts the nodes, the 3D allocator
// sizes the arrays for the row's Metric flag.
int jx_io_read_node_data_file(const std::string& File_Name, int Message_Flag, NodeData3D& n) {
  return jx_io_node_frame_read(*jx_io_dispatch_kind(JX_IO_CODE_NODE_3D, 0), kNodeTable,
                               jx_io_malloc_node_arrays, File_Name, Message_Flag, n);
}

// Same frame with the 3D write kind.
int jx_io_write_node_data_file(const std::string& File_Name, int Message_Flag,
                               const NodeData3D& n) {
  return jx_io_node_frame_write(*jx_io_dispatch_kind(JX_IO_CODE_NODE_3D, 1), kNodeTable,
                                File_Name, Message_Flag, n);
}

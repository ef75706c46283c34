// Read and write dispatch of 2D node data files (SNODE2D, MNODE2D).
#include <string>

#include "jx/jx.h"
#include "jx_io/formats/snode_2d.h"
#include "jx_io/jx_io_2d.h"
#include "jx_io/jx_io_frame.h"

namespace {

// One row per 2D node data type: the kind its reader and writer are given.
struct Node2DFileTypeRow {
  JxFileType Type_ID;
  int Kind;  // JX_IO_NODE_2D_*
  int (*Read)(FILE* file, int kind, int pass, NodeData2D& n);
  int (*Write)(FILE* file, int kind, const NodeData2D& n);
};

const Node2DFileTypeRow kNode2DTable[] = {
    {JX_FT_SNODE_2D, JX_IO_NODE_2D_SNODE, jx_io_read_node_2d_file, jx_io_write_node_2d_file},
    {JX_FT_MNODE_2D, JX_IO_NODE_2D_MNODE, jx_io_read_node_2d_file, jx_io_write_node_2d_file},
};

const Node2DFileTypeRow* node_2d_row(JxFileType Type_ID, int output) {
  for (const Node2DFileTypeRow& row : kNode2DTable)
    if (row.Type_ID == Type_ID && (output ? row.Write != nullptr : row.Read != nullptr))
      return &row;
  return nullptr;
}

}  // namespace

int jx_io_node_2d_table_has(JxFileType Type_ID, int output) {
  return node_2d_row(Type_ID, output) != nullptr ? 1 : 0;
}

int jx_io_read_2d_node_data_file(std::string File_Name, int Message_Flag, NodeData2D& n) {
  const DispatchKind& kind = *jx_io_dispatch_kind(JX_IO_CODE_NODE_2D, 0);
  DispatchFrame fr;
  if (int err = jx_io_frame_begin(kind, File_Name, Message_Flag, fr)) return err;
  const Node2DFileTypeRow* row = node_2d_row(fr.Parts.Type_ID, 0);
  if (row == nullptr) return jx_io_frame_unknown_type(kind);
  if (int err = jx_io_frame_input_begin(fr)) return err;

  // Pass 1 counts the nodes, pass 2 fills the arrays allocated in between.
  n.Number_of_Nodes = 0;
  int result = 0;
  for (int pass = 1; pass <= 2 && result == 0; ++pass) {
    result = jx_io_frame_read_pass(fr, 1, [&](FILE* f) { return row->Read(f, row->Kind, pass, n); });
    if (result != 0 || pass != 1) continue;
    jx_io_frame_name_lines(fr, "NodeData File Name");
    if (Message_Flag > 0) jx_message_f("JX_IO    : Nodes             =%10i", n.Number_of_Nodes);
    if (int err = jx_io_malloc_2d_node_arrays(1, row->Kind == JX_IO_NODE_2D_MNODE ? 1 : 0, n)) {
      jx_io_frame_input_end(fr);
      return err;
    }
  }
  jx_io_frame_input_end(fr);
  if (result != 0) return kind.Family;

  jx_io_frame_end_lines(fr);
  return 0;
}

int jx_io_write_2d_node_data_file(std::string File_Name, int Message_Flag, const NodeData2D& n) {
  const DispatchKind& kind = *jx_io_dispatch_kind(JX_IO_CODE_NODE_2D, 1);
  DispatchFrame fr;
  if (int err = jx_io_frame_begin(kind, File_Name, Message_Flag, fr)) return err;
  const Node2DFileTypeRow* row = node_2d_row(fr.Parts.Type_ID, 1);
  if (row == nullptr) return jx_io_frame_unknown_type(kind);

  // Data the file kind cannot carry (an SNODE2D input has no metric for an
  // MNODE2D output) is refused before an existing file is replaced: the
  // writer checks its arrays before it touches the stream.
  if ((row->Kind == JX_IO_NODE_2D_SNODE && !n.Spacing.present()) ||
      (row->Kind == JX_IO_NODE_2D_MNODE && !n.Metric.present())) {
    row->Write(nullptr, row->Kind, n);
    return kind.Family;
  }

  if (int err = jx_io_frame_write(fr, 1, [&](FILE* f) { return row->Write(f, row->Kind, n); }))
    return err;

  jx_io_frame_name_lines(fr, "NodeData File Name");
  if (Message_Flag > 0) jx_message_f("JX_IO    : Nodes             =%10i", n.Number_of_Nodes);
  jx_io_frame_end_lines(fr);
  jx_io_frame_output_end(fr);
  return 0;
}

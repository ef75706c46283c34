// Read and write dispatch of 3D node data files.
#include <string>

#include "jx/jx.h"
#include "jx_io/formats/node.h"
#include "jx_io/jx_io_frame.h"
#include "jx_io/jx_io_node.h"

namespace {

// One row per node data type: the kind its reader and writer are given.
struct NodeFileTypeRow {
  JxFileType Type_ID;
  int Kind;  // JX_IO_NODE_*
  int (*Read)(FILE* file, int kind, int pass, NodeData3D& n);
  int (*Write)(FILE* file, int kind, const NodeData3D& n);
};

const NodeFileTypeRow kNodeTable[] = {
    {JX_FT_SNODE, JX_IO_NODE_SNODE, jx_io_read_node_file, jx_io_write_node_file},
    {JX_FT_MNODE, JX_IO_NODE_MNODE, jx_io_read_node_file, jx_io_write_node_file},
};

const NodeFileTypeRow* node_row(JxFileType Type_ID, int output) {
  for (const NodeFileTypeRow& row : kNodeTable)
    if (row.Type_ID == Type_ID && (output ? row.Write != nullptr : row.Read != nullptr))
      return &row;
  return nullptr;
}

}  // namespace

int jx_io_node_table_has(JxFileType Type_ID, int output) {
  return node_row(Type_ID, output) != nullptr ? 1 : 0;
}

int jx_io_read_node_data_file(const std::string& File_Name, int Message_Flag, NodeData3D& n) {
  const DispatchKind& kind = *jx_io_dispatch_kind(JX_IO_CODE_NODE_3D, 0);
  DispatchFrame fr;
  if (int err = jx_io_frame_begin(kind, File_Name, Message_Flag, fr)) return err;
  const NodeFileTypeRow* row = node_row(fr.Parts.Type_ID, 0);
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
    if (int err = jx_io_malloc_node_arrays(1, row->Kind == JX_IO_NODE_MNODE ? 1 : 0, n)) {
      jx_io_frame_input_end(fr);
      return err;
    }
  }
  jx_io_frame_input_end(fr);
  if (result != 0) return kind.Family;

  jx_io_frame_end_lines(fr);
  return 0;
}

int jx_io_write_node_data_file(const std::string& File_Name, int Message_Flag,
                               const NodeData3D& n) {
  const DispatchKind& kind = *jx_io_dispatch_kind(JX_IO_CODE_NODE_3D, 1);
  DispatchFrame fr;
  if (int err = jx_io_frame_begin(kind, File_Name, Message_Flag, fr)) return err;
  const NodeFileTypeRow* row = node_row(fr.Parts.Type_ID, 1);
  if (row == nullptr) return jx_io_frame_unknown_type(kind);

  // The writer reports its own failures; otherwise the close is checked too
  // (buffered data may fail only then).
  if (int err = jx_io_frame_write(fr, 1, [&](FILE* f) { return row->Write(f, row->Kind, n); }))
    return err;

  jx_io_frame_name_lines(fr, "NodeData File Name");
  if (Message_Flag > 0) jx_message_f("JX_IO    : Nodes             =%10i", n.Number_of_Nodes);
  jx_io_frame_end_lines(fr);
  jx_io_frame_output_end(fr);
  return 0;
}

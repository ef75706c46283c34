// The read and write dispatch of node data files, shared by the 3D and the
// 2D node data kinds (Node is NodeData3D or NodeData2D): one table row per
// node data type, run inside the dispatch frame.
#pragma once

#include <cstdio>
#include <string>

#include "jx/jx_message.h"
#include "jx_io/jx_io_frame.h"

// One row per node data type: the kind code its reader and writer are given
// and whether the type carries the metric (else the spacing).
template <class Node>
struct NodeFileTypeRow {
  JxFileType Type_ID;
  int Kind;
  int Metric;
  int (*Read)(FILE* file, int kind, int pass, Node& n);
  int (*Write)(FILE* file, int kind, const Node& n);
};

// Read dispatch: pass 1 counts the nodes, malloc_arrays(spacing, metric, n)
// allocates for the row's kind, pass 2 fills.  Returns 0, -1 (not a type of
// this kind), a name split error, the kind's family or an allocation
// number.
template <class Node, size_t K>
int jx_io_node_frame_read(const DispatchKind& kind, const NodeFileTypeRow<Node> (&table)[K],
                          int (*malloc_arrays)(int, int, Node&), const std::string& File_Name,
                          int Message_Flag, Node& n) {
  DispatchFrame fr;
  if (int err = jx_io_frame_begin(kind, File_Name, Message_Flag, fr)) return err;
  const NodeFileTypeRow<Node>* row = jx_io_table_row(table, fr.Parts.Type_ID, 0);
  if (row == nullptr) return jx_io_frame_unknown_type(kind);
  if (int err = jx_io_frame_input_begin(fr)) return err;

  n.Number_of_Nodes = 0;
  int result = 0;
  for (int pass = 1; pass <= 2 && result == 0; ++pass) {
    result = jx_io_frame_read_pass(fr, 1, [&](FILE* f) { return row->Read(f, row->Kind, pass, n); });
    if (result != 0 || pass != 1) continue;
    jx_io_frame_name_lines(fr, "NodeData File Name");
    if (Message_Flag > 0) jx_message_f("JX_IO    : Nodes             =%10i", n.Number_of_Nodes);
    if (int err = malloc_arrays(1, row->Metric, n)) {
      jx_io_frame_input_end(fr);
      return err;
    }
  }
  jx_io_frame_input_end(fr);
  if (result != 0) return kind.Family;

  jx_io_frame_end_lines(fr);
  return 0;
}

// Write dispatch.  Data the type cannot carry (no metric for a metric type,
// no spacing for a spacing type) is refused before an existing file is
// replaced: the writer, given no stream, prints its line without writing.
// Returns 0, -1 (not a type of this kind), a name split error or the kind's
// family.
template <class Node, size_t K>
int jx_io_node_frame_write(const DispatchKind& kind, const NodeFileTypeRow<Node> (&table)[K],
                           const std::string& File_Name, int Message_Flag, const Node& n) {
  DispatchFrame fr;
  if (int err = jx_io_frame_begin(kind, File_Name, Message_Flag, fr)) return err;
  const NodeFileTypeRow<Node>* row = jx_io_table_row(table, fr.Parts.Type_ID, 1);
  if (row == nullptr) return jx_io_frame_unknown_type(kind);

  const bool carried = row->Metric ? n.Metric.present() : n.Spacing.present();
  if (!carried && row->Write(nullptr, row->Kind, n) != 0) return kind.Family;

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

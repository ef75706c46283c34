// Read and write dispatch of 2D node data files (SNODE2D, MNODE2D).
#include <string>

#include "jx/jx.h"
#include "jx_io/jx_io_2d.h"
#include "jx_io/formats/snode_2d.h"
#include "jx_io/jx_io_convert.h"
#include "jx_io/jx_io_name.h"

namespace {

constexpr int kReadError = 607;
constexpr int kWriteError = 613;

// Node data kind of a split name, 0 when the type has no 2D node format.
int node_kind(const FileNameParts& p) {
  if (p.Type_ID == JX_FT_SNODE_2D) return JX_IO_NODE_2D_SNODE;
  if (p.Type_ID == JX_FT_MNODE_2D) return JX_IO_NODE_2D_MNODE;
  return 0;
}

}  // namespace

int jx_io_read_2d_node_data_file(std::string File_Name, int Message_Flag, NodeData2D& n) {
  // Name.
  FileNameParts parts;
  if (int err = jx_io_split_file_name(File_Name, parts, 0, 2)) return err;
  if (parts.Type_Code != JX_IO_CODE_NODE_2D) return -1;
  const std::string data_name = parts.data_file_name();

  if (Message_Flag > 0) {
    jx_message(" ");
    jx_message("JX_IO    : INPUT 2D NODE DATA");
    jx_message(" ");
    jx_message("JX_IO    : Reading Data");
    jx_message(" ");
    jx_cpu_time("");
  }

  if (jx_uncompress_file(File_Name.c_str()) != 0) {
    jx_error_message("*** ERROR 607 : unable to uncompress node data file ***");
    return kReadError;
  }
  if (int err = jx_io_check_input_data_file(File_Name, data_name, parts.Compression_Suffix,
                                            kReadError))
    return err;

  n.Number_of_Nodes = 0;
  const int kind = node_kind(parts);
  if (kind == 0) {
    jx_error_message("*** ERROR 607 : unknown input node data file type ***");
    return kReadError;
  }

  // Pass 1 counts the nodes, pass 2 fills the arrays allocated in between.
  int result = 0;
  for (int pass = 1; pass <= 2 && result == 0; ++pass) {
    FILE* f = jx_fopen(data_name.c_str(), "r");
    if (f == nullptr) {
      jx_error_message("*** ERROR 607 : unable to open node data file ***");
      return kReadError;
    }
    result = jx_io_read_node_2d_file(f, kind, pass, n);
    jx_fclose(f);
    if (result != 0 || pass != 1) continue;
    if (Message_Flag > 0) {
      jx_message_f("JX_IO    : NodeData File Name= %s", File_Name.c_str());
      jx_io_report_data_file_name(data_name, parts.Compression_Suffix);
      jx_message_f("JX_IO    : Nodes             =%10i", n.Number_of_Nodes);
    }
    if (int err = jx_io_malloc_2d_node_arrays(1, kind == JX_IO_NODE_2D_MNODE ? 1 : 0, n))
      return err;
  }
  if (!parts.Compression_Suffix.empty())
    jx_compress_file(0, parts.Compression_Suffix.c_str(), data_name.c_str());
  if (result != 0) return kReadError;

  if (Message_Flag > 0) {
    jx_message(" ");
    jx_cpu_time("JX_IO    :");
  }
  return 0;
}

int jx_io_write_2d_node_data_file(std::string File_Name, int Message_Flag, const NodeData2D& n) {
  // Name.
  FileNameParts parts;
  if (int err = jx_io_split_file_name(File_Name, parts, 0, 2)) return err;
  if (parts.Type_Code != JX_IO_CODE_NODE_2D) return -1;
  const std::string data_name = parts.data_file_name();

  if (Message_Flag > 0) {
    jx_message(" ");
    jx_message("JX_IO    : OUTPUT 2D NODE DATA");
    jx_message(" ");
    jx_message("JX_IO    : Writing Data");
    jx_message(" ");
    jx_cpu_time("");
  }

  const int kind = node_kind(parts);
  if (kind == 0) {
    jx_error_message("*** ERROR 613 : unknown output 2D node data file type ***");
    return kWriteError;
  }
  // Data the file kind cannot carry (an SNODE2D input has no metric for an
  // MNODE2D output) is refused before an existing file is replaced: the
  // writer checks its arrays before it touches the stream.
  if ((kind == JX_IO_NODE_2D_SNODE && !n.Spacing.present()) ||
      (kind == JX_IO_NODE_2D_MNODE && !n.Metric.present())) {
    jx_io_write_node_2d_file(nullptr, kind, n);
    return kWriteError;
  }

  // Keep a copy of the file about to be replaced.
  if (int err = jx_io_backup_output_file(data_name, kWriteError)) return err;

  FILE* f = jx_fopen(data_name.c_str(), "w");
  if (f == nullptr) {
    jx_error_message("*** ERROR 613 : unable to open output 2D node data file ***");
    return kWriteError;
  }
  const int result = jx_io_write_node_2d_file(f, kind, n);
  const int closed = jx_io_close_output_file(f, kWriteError, "2D node data file");
  if (result > 0) return kWriteError;
  if (closed != 0) return closed;

  if (Message_Flag > 0) {
    jx_message_f("JX_IO    : NodeData File Name= %s", File_Name.c_str());
    jx_io_report_data_file_name(data_name, parts.Compression_Suffix);
    jx_message_f("JX_IO    : Nodes             =%10i", n.Number_of_Nodes);
    jx_message(" ");
    jx_cpu_time("JX_IO    :");
  }
  if (!parts.Compression_Suffix.empty())
    jx_compress_file(1, parts.Compression_Suffix.c_str(), data_name.c_str());
  return 0;
}

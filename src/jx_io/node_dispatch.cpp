// Read and write dispatch of 3D node data files.
#include <string>

#include "jx/jx.h"
#include "jx_io/jx_io_convert.h"
#include "jx_io/jx_io_name.h"
#include "jx_io/jx_io_node.h"
#include "jx_io/formats/node.h"

namespace {

// Node data kind of a split name, 0 when the type has no node data format.
int node_kind(const FileNameParts& p) {
  if (p.Type_ID == JX_FT_SNODE) return JX_IO_NODE_SNODE;
  if (p.Type_ID == JX_FT_MNODE) return JX_IO_NODE_MNODE;
  return 0;
}

}  // namespace

int jx_io_read_node_data_file(const std::string& File_Name, int Message_Flag, NodeData3D& n) {
  // Name.
  std::string name = File_Name;
  FileNameParts parts;
  if (int err = jx_io_split_file_name(name, parts, 0, 3)) return err;
  if (parts.Type_Code != JX_IO_CODE_NODE_3D) return -1;
  const std::string data_file_name = parts.data_file_name();

  if (Message_Flag > 0) {
    jx_message(" ");
    jx_message("JX_IO    : INPUT NODE DATA");
    jx_message(" ");
    jx_message("JX_IO    : Reading Data");
    jx_message(" ");
    jx_cpu_time("");
  }

  const bool compressed = !parts.Compression_Suffix.empty();
  if (compressed && jx_uncompress_file(name.c_str()) != 0) {
    jx_error_message("*** ERROR 610 : unable to uncompress node data file ***");
    return 610;
  }
  if (int err = jx_io_check_input_data_file(name, data_file_name, parts.Compression_Suffix, 610))
    return err;

  n.Number_of_Nodes = 0;
  const int kind = node_kind(parts);
  if (kind == 0) {
    jx_error_message("*** ERROR 610 : unknown input node data file type ***");
    return 610;
  }

  // Pass 1 counts the nodes, pass 2 fills the arrays allocated in between.
  int result = 0;
  for (int pass = 1; pass <= 2 && result == 0; ++pass) {
    FILE* f = jx_fopen(data_file_name.c_str(), "r");
    if (!f) {
      jx_error_message("*** ERROR 610 : unable to open node data file ***");
      return 610;
    }
    result = jx_io_read_node_file(f, kind, pass, n);
    jx_fclose(f);
    if (result != 0) break;
    if (pass == 1) {
      if (Message_Flag > 0) {
        jx_message_f("JX_IO    : NodeData File Name= %s", name.c_str());
        jx_io_report_data_file_name(data_file_name, parts.Compression_Suffix);
        jx_message_f("JX_IO    : Nodes             =%10i", n.Number_of_Nodes);
      }
      if (int err = jx_io_malloc_node_arrays(1, kind == JX_IO_NODE_MNODE ? 1 : 0, n)) return err;
    }
  }
  if (compressed) jx_compress_file(0, parts.Compression_Suffix.c_str(), data_file_name.c_str());
  if (result != 0) return 610;

  if (Message_Flag > 0) {
    jx_message(" ");
    jx_cpu_time("JX_IO    :");
  }
  if (!parts.Compression_Suffix.empty())
    jx_compress_file(1, parts.Compression_Suffix.c_str(), data_file_name.c_str());
  return 0;
}

int jx_io_write_node_data_file(const std::string& File_Name, int Message_Flag,
                               const NodeData3D& n) {
  // Name.
  std::string name = File_Name;
  FileNameParts parts;
  if (int err = jx_io_split_file_name(name, parts, 0, 3)) return err;
  if (parts.Type_Code != JX_IO_CODE_NODE_3D) return -1;
  const std::string data_file_name = parts.data_file_name();

  if (Message_Flag > 0) {
    jx_message(" ");
    jx_message("JX_IO    : OUTPUT NODE DATA");
    jx_message(" ");
    jx_message("JX_IO    : Writing Data");
    jx_message(" ");
    jx_cpu_time("");
  }

  // Keep a copy of the file about to be replaced.
  if (int err = jx_io_backup_output_file(data_file_name, 616)) return err;

  const int kind = node_kind(parts);
  if (kind == 0) {
    jx_error_message("*** ERROR 616 : unknown output node data file type ***");
    return 616;
  }

  FILE* f = jx_fopen(data_file_name.c_str(), "w");
  if (!f) {
    jx_error_message("*** ERROR 616 : unable to open output node data file ***");
    return 616;
  }
  // The writer reports its own failures; otherwise the close is checked too
  // (buffered data may fail only then).
  if (jx_io_write_node_file(f, kind, n) > 0) {
    jx_fclose(f);
    return 616;
  }
  if (int err = jx_io_close_output_file(f, 616, "node data file")) return err;

  if (Message_Flag > 0) {
    jx_message_f("JX_IO    : NodeData File Name= %s", name.c_str());
    jx_io_report_data_file_name(data_file_name, parts.Compression_Suffix);
    jx_message_f("JX_IO    : Nodes             =%10i", n.Number_of_Nodes);
    jx_message(" ");
    jx_cpu_time("JX_IO    :");
  }
  if (!parts.Compression_Suffix.empty())
    jx_compress_file(1, parts.Compression_Suffix.c_str(), data_file_name.c_str());
  return 0;
}

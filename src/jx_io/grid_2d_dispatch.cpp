// 2D grid read and write dispatch: name split, report lines, the two-pass
// read with allocation, validation, boundary-only compaction and quad
// splitting, and the write with its report.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "jx/jx_file.h"
#include "jx/jx_message.h"
#include "jx2/jx2.h"
#include "jx2/jx2_mesh_slots.h"
#include "jx_io/jx_io_2d.h"
#include "jx_io/formats/bedge.h"
#include "jx_io/formats/fgrid_2d.h"
#include "jx_io/jx_io_convert.h"
#include "jx_io/jx_io_name.h"

namespace {

constexpr int kReadError = 606;
constexpr int kWriteError = 612;

bool is_2d_grid(const FileNameParts& p) {
  return p.Type_Code == JX_IO_CODE_BEDGE_2D || p.Type_Code == JX_IO_CODE_GRID_2D;
}

bool is_mesh(JxFileType t) { return t == JX_FT_MESH_2D || t == JX_FT_MESHB_2D; }

void print_count(const char* label, int value) {
  jx_message_f("JX_IO    : %s=%10i", label, value);
}

void print_face_lines(const Grid2DArrays& g) {
  print_count("Quad Elements     ", g.Number_of_Quads);
  print_count("Tria Elements     ", g.Number_of_Trias);
}

int read_failure(const char* text) {
  jx_error_message(text);
  return kReadError;
}

template <class T>
bool holds(const JxArray<T>& a, int64_t count) {
  return count <= 0 || a.size() >= count + 1;
}
template <class T>
bool holds_if_present(const JxArray<T>& a, int64_t count) {
  return !a.present() || count <= 0 || a.size() >= count + 1;
}

// One pass of the reader of a 2D grid type.  file_nodes receives (pass 1)
// and supplies (pass 2) the node count of the file's own header.
int read_pass(FILE* f, const FileNameParts& parts, const std::string& data_name, int format,
              int pass, bool bnd_only, int& bnd_node_value, int& file_nodes, Grid2DArrays& g) {
  switch (parts.Type_ID) {
    case JX_FT_BEDGE_2D:
      return jx_io_read_bedge_grid_file(f, pass, g);
    case JX_FT_FGRID_2D:
    case JX_FT_UGRID_2D: {
      // In pass 2 of a boundary-only read the body stores only the boundary
      // nodes (numbered first) and no faces.
      int limit = 0;
      if (pass == 2 && bnd_only) limit = bnd_node_value > 0 ? bnd_node_value : -1;
      int r = parts.Type_ID == JX_FT_UGRID_2D
                  ? jx2_read_ugrid_grid_file(f, format, pass, limit, g)
                  : jx_io_read_fgrid_2d_grid_file(f, format, pass, limit, g);
      if (r != 0) return r;
      if (pass == 1) file_nodes = g.Number_of_Nodes;
      return jx2_read_bnd_data(f, format, pass, file_nodes, bnd_node_value, g);
    }
    case JX_FT_MESH_2D:
    case JX_FT_MESHB_2D:
      return jx2_read_mesh_grid_file(data_name.c_str(), pass, &bnd_node_value, g);
    default:
      return read_failure("*** ERROR 606 : unknown input grid file type ***");
  }
}

}  // namespace

int jx_io_check_2d_grid(const Grid2DArrays& g) {
  if (g.Number_of_Bnd_Edges < 0 || g.Number_of_Nodes < 0 || g.Number_of_Trias < 0 ||
      g.Number_of_Quads < 0)
    return read_failure("*** ERROR 606 : grid file contains a negative count ***");
  if (!holds(g.Coordinates_2D, g.Number_of_Nodes) ||
      !holds(g.Bnd_Edge_Connectivity, g.Number_of_Bnd_Edges) ||
      !holds(g.Tria_Connectivity, g.Number_of_Trias) ||
      !holds(g.Quad_Connectivity, g.Number_of_Quads) ||
      !holds_if_present(g.Bnd_Edge_ID, g.Number_of_Bnd_Edges) ||
      !holds_if_present(g.Bnd_Edge_Grid_BC_Flag, g.Number_of_Bnd_Edges) ||
      !holds_if_present(g.Initial_Normal_Spacing, g.Number_of_Nodes) ||
      !holds_if_present(g.BL_Thickness, g.Number_of_Nodes))
    return read_failure("*** ERROR 606 : grid file counts differ between the two passes ***");
  const int n = g.Number_of_Nodes;
  auto inside = [n](const auto& a, int count) {
    for (int i = 1; i <= count; ++i)
      for (int node : a[i])
        if (node < 1 || node > n) return false;
    return true;
  };
  if (!inside(g.Bnd_Edge_Connectivity, g.Number_of_Bnd_Edges) ||
      !inside(g.Tria_Connectivity, g.Number_of_Trias) ||
      !inside(g.Quad_Connectivity, g.Number_of_Quads))
    return read_failure(
        "*** ERROR 606 : grid file contains a node number outside 1 to Number_of_Nodes ***");
  return 0;
}

int jx_io_read_2d_grid_file(std::string File_Name, int Message_Flag, int BL_Thickness_Flag,
                            int Initial_Normal_Spacing_Flag, int Bnd_Edge_Grid_BC_Flag_Flag,
                            int Bnd_Edge_ID_Flag, int Bnd_Only_Flag, int No_Quad_Flag,
                            Grid2DArrays& g) {
  // Name.
  FileNameParts parts;
  int result = jx_io_split_file_name(File_Name, parts, 0, 2);
  if (result != 0) return result;
  if (!is_2d_grid(parts)) return -1;
  const int format = std::abs(parts.Format_Code);

  if (Message_Flag > 0) {
    jx_message(" ");
    jx_message("JX_IO    : INPUT GRID");
    jx_message(" ");
    jx_message("JX_IO    : Reading Data");
    jx_message(" ");
    jx_cpu_time("");
  }

  const std::string data_name = parts.data_file_name();
  const bool compressed = !parts.Compression_Suffix.empty();
  if (compressed && jx_uncompress_file(File_Name.c_str()) != 0)
    return read_failure("*** ERROR 606 : unable to uncompress grid file ***");
  result = jx_io_check_input_data_file(File_Name, data_name, parts.Compression_Suffix, kReadError);
  if (result != 0) return result;

  // A BEDGE file holds nothing but the boundary: it is always read whole.
  g.Number_of_Bnd_Edges = g.Number_of_Nodes = g.Number_of_Quads = g.Number_of_Trias = 0;
  const bool bnd_only = Bnd_Only_Flag != 0 && parts.Type_ID != JX_FT_BEDGE_2D;
  int bnd_node_value = bnd_only ? -1 : 0;
  int file_nodes = -1;

  // Pass 1 counts, pass 2 fills the arrays allocated in between.
  int reader_result = 0;
  for (int pass = 1; pass <= 2 && result == 0; ++pass) {
    FILE* f = nullptr;
    if (!is_mesh(parts.Type_ID)) {
      f = jx_fopen(data_name.c_str(), "r");
      if (f == nullptr) {
        result = read_failure("*** ERROR 606 : unable to open grid file ***");
        break;
      }
    }
    reader_result = read_pass(f, parts, data_name, format, pass, bnd_only, bnd_node_value,
                              file_nodes, g);
    result = reader_result;
    if (f != nullptr) jx_fclose(f);
    if (bnd_only) g.Number_of_Quads = g.Number_of_Trias = 0;
    if (pass != 1 || result != 0) continue;

    // Counts a reader hands on are checked before anything is allocated.
    if (g.Number_of_Bnd_Edges < 0 || g.Number_of_Nodes < 0 || g.Number_of_Trias < 0 ||
        g.Number_of_Quads < 0) {
      result = read_failure("*** ERROR 606 : grid file contains a negative count ***");
      break;
    }
    if (bnd_only && file_nodes >= 0 && bnd_node_value > file_nodes) {
      result = read_failure(
          "*** ERROR 606 : grid file boundary node count is above its node count ***");
      break;
    }

    if (Message_Flag > 0) {
      jx_message_f("JX_IO    : Grid File Name    = %s", File_Name.c_str());
      jx_io_report_data_file_name(data_name, parts.Compression_Suffix);
      print_count("Boundary Edges    ", g.Number_of_Bnd_Edges);
      print_count("Nodes             ", g.Number_of_Nodes);
      print_face_lines(g);
    }

    result = jx_io_malloc_2d_grid_arrays(BL_Thickness_Flag, Initial_Normal_Spacing_Flag,
                                         Bnd_Edge_Grid_BC_Flag_Flag, Bnd_Edge_ID_Flag, g);
    if (result != 0) break;
    g.BL_Thickness.fill(0.0);
    g.Initial_Normal_Spacing.fill(0.0);
    g.Bnd_Edge_Grid_BC_Flag.fill(-1);
    // The readers set every edge ID; a defined value guards the rest.
    g.Bnd_Edge_ID.fill(1);
  }
  if (result > 0 && result == reader_result) result = kReadError;
  if (compressed) jx_compress_file(0, parts.Compression_Suffix.c_str(), data_name.c_str());
  if (result != 0) return result;

  // No reader hands on a node number outside the grid.
  result = jx_io_check_2d_grid(g);
  if (result != 0) return result;

  // Boundary only: keep the nodes of the boundary edges.
  if (bnd_only) {
    int kept = 0;
    if (jx2_keep_bnd_nodes(1, kept, g) != 0) return kReadError;
    g.Number_of_Nodes = kept;
    if (Message_Flag > 0) print_count("Nodes             ", g.Number_of_Nodes);
  }

  // Quads into trias.
  if (No_Quad_Flag && g.Number_of_Quads > 0) {
    if (jx2_split_quads(g) != 0) return kReadError;
    if (Message_Flag > 0) print_face_lines(g);
  }

  if (Message_Flag > 0) {
    jx_message(" ");
    jx_cpu_time("JX_IO    :");
  }
  return 0;
}

int jx_io_write_2d_grid_file(std::string File_Name, int Message_Flag, const Grid2DArrays& g) {
  // Name.
  FileNameParts parts;
  int result = jx_io_split_file_name(File_Name, parts, 0, 2);
  if (result != 0) return result;
  if (!is_2d_grid(parts)) return -1;
  const int format = std::abs(parts.Format_Code);

  if (Message_Flag > 0) {
    jx_message(" ");
    jx_message("JX_IO    : OUTPUT GRID");
    jx_message(" ");
    jx_message("JX_IO    : Writing Data");
    jx_message(" ");
    jx_cpu_time("");
  }

  // A type without a writer (2D FGRID, BEDGE) is refused before any file is
  // backed up, truncated or created.
  const bool mesh = is_mesh(parts.Type_ID);
  if (parts.Type_ID != JX_FT_UGRID_2D && !mesh) {
    jx_error_message("*** ERROR 612 : unknown output grid file type ***");
    return kWriteError;
  }

  // The file about to be overwritten is the data file, without the
  // compression suffix.
  const std::string data_name = parts.data_file_name();
  result = jx_io_backup_output_file(data_name, kWriteError);
  if (result != 0) return result;

  if (mesh) {
    if (jx2_write_mesh_grid_file(data_name.c_str(), g) > 0) return kWriteError;
  } else {
    FILE* f = jx_fopen(data_name.c_str(), "w");
    if (f == nullptr) {
      jx_error_message("*** ERROR 612 : unable to open output grid file ***");
      return kWriteError;
    }
    int writer_result = jx2_write_ugrid_grid_file(f, format, g);
    if (writer_result == 0) writer_result = jx2_write_bnd_data(f, format, g);
    const int close_result = jx_io_close_output_file(f, kWriteError, "grid file");
    if (writer_result > 0) return kWriteError;
    if (close_result != 0) return close_result;
  }

  if (Message_Flag > 0) {
    jx_message_f("JX_IO    : Grid File Name    = %s", File_Name.c_str());
    jx_io_report_data_file_name(data_name, parts.Compression_Suffix);
    print_count("Boundary Edges    ", g.Number_of_Bnd_Edges);
    print_count("Nodes             ", g.Number_of_Nodes);
    print_count("Quad Faces        ", g.Number_of_Quads);
    print_count("Tria Faces        ", g.Number_of_Trias);
    jx_message(" ");
    jx_cpu_time("JX_IO    :");
  }
  if (!parts.Compression_Suffix.empty())
    jx_compress_file(1, parts.Compression_Suffix.c_str(), data_name.c_str());
  return 0;
}

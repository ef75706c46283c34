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
#include "jx_io/jx_io_frame.h"
#include "jx_io/jx_io_name.h"

namespace {

constexpr int kReadError = JX_IO_ERR_GRID_2D_READ;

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

// What a 2D reader adapter is given for one pass.
struct Grid2DReadCall {
  FILE* Stream;                // null for rows that open their own files
  const char* Data_File_Name;  // the name without compression suffix
  int Format;                  // 1..5 (the byte order is already set)
  int Pass;                    // 1 counts, 2 data
  bool Bnd_Only;               // keep only the boundary edges and their nodes
  int* Bnd_Node_Value;         // in/out as for the 3D readers
  int* File_Number_of_Nodes;   // out on pass 1, in on pass 2: the node count
                               // of the file's own header
};

// 2D UGRID and 2D FGRID: the body, then the 2D boundary data block.  In
// pass 2 of a boundary-only read the body stores only the boundary nodes
// (numbered first) and no faces.
int read_body_and_bnd(const Grid2DReadCall& c, Grid2DArrays& g,
                      int (*read_body)(FILE*, int, int, int, Grid2DArrays&)) {
  int limit = 0;
  if (c.Pass == 2 && c.Bnd_Only) limit = *c.Bnd_Node_Value > 0 ? *c.Bnd_Node_Value : -1;
  int r = read_body(c.Stream, c.Format, c.Pass, limit, g);
  if (r != 0) return r;
  if (c.Pass == 1) *c.File_Number_of_Nodes = g.Number_of_Nodes;
  return jx2_read_bnd_data(c.Stream, c.Format, c.Pass, *c.File_Number_of_Nodes,
                           *c.Bnd_Node_Value, g);
}

int read_ugrid(const Grid2DReadCall& c, Grid2DArrays& g) {
  return read_body_and_bnd(c, g, jx2_read_ugrid_grid_file);
}
int read_fgrid(const Grid2DReadCall& c, Grid2DArrays& g) {
  return read_body_and_bnd(c, g, jx_io_read_fgrid_2d_grid_file);
}
int read_bedge(const Grid2DReadCall& c, Grid2DArrays& g) {
  return jx_io_read_bedge_grid_file(c.Stream, c.Pass, g);
}
int read_mesh(const Grid2DReadCall& c, Grid2DArrays& g) {
  return jx2_read_mesh_grid_file(c.Data_File_Name, c.Pass, c.Bnd_Node_Value, g);
}

int write_ugrid(FILE* f, const char*, int format, const Grid2DArrays& g) {
  int result = jx2_write_ugrid_grid_file(f, format, g);
  if (result == 0) result = jx2_write_bnd_data(f, format, g);
  return result;
}
int write_mesh(FILE*, const char* data_file_name, int, const Grid2DArrays& g) {
  return jx2_write_mesh_grid_file(data_file_name, g);
}

// One row per 2D grid type.
struct Grid2DFileTypeRow {
  JxFileType Type_ID;
  int Opens_Own_Files;  // 1: the adapters open their files by name
  int Boundary_File;    // 1: the file holds nothing but the boundary and is
                        // always read whole
  int (*Read)(const Grid2DReadCall& c, Grid2DArrays& g);
  int (*Write)(FILE* f, const char* data_file_name, int format, const Grid2DArrays& g);
};

// Type            own files  boundary  reader      writer
const Grid2DFileTypeRow kGrid2DTable[] = {
    {JX_FT_BEDGE_2D, 0,        1,        read_bedge, nullptr},
    {JX_FT_FGRID_2D, 0,        0,        read_fgrid, nullptr},
    {JX_FT_MESH_2D,  1,        0,        read_mesh,  write_mesh},
    {JX_FT_MESHB_2D, 1,        0,        read_mesh,  write_mesh},
    {JX_FT_UGRID_2D, 0,        0,        read_ugrid, write_ugrid},
};

const Grid2DFileTypeRow* grid_2d_row(JxFileType Type_ID, int output) {
  return jx_io_table_row(kGrid2DTable, Type_ID, output);
}

// Between the passes: the counts a reader hands on are checked before
// anything is allocated, reported, and the arrays of pass 2 allocated.
int after_first_pass(const DispatchFrame& fr, bool bnd_only, int bnd_node_value, int file_nodes,
                     int BL_Thickness_Flag, int Initial_Normal_Spacing_Flag,
                     int Bnd_Edge_Grid_BC_Flag_Flag, int Bnd_Edge_ID_Flag, Grid2DArrays& g) {
  if (g.Number_of_Bnd_Edges < 0 || g.Number_of_Nodes < 0 || g.Number_of_Trias < 0 ||
      g.Number_of_Quads < 0)
    return read_failure("*** ERROR 606 : grid file contains a negative count ***");
  if (bnd_only && file_nodes >= 0 && bnd_node_value > file_nodes)
    return read_failure(
        "*** ERROR 606 : grid file boundary node count is above its node count ***");

  jx_io_frame_name_lines(fr, "Grid File Name    ");
  if (fr.Message_Flag > 0) {
    print_count("Boundary Edges    ", g.Number_of_Bnd_Edges);
    print_count("Nodes             ", g.Number_of_Nodes);
    print_face_lines(g);
  }

  int result = jx_io_malloc_2d_grid_arrays(BL_Thickness_Flag, Initial_Normal_Spacing_Flag,
                                           Bnd_Edge_Grid_BC_Flag_Flag, Bnd_Edge_ID_Flag, g);
  if (result != 0) return result;
  g.BL_Thickness.fill(0.0);
  g.Initial_Normal_Spacing.fill(0.0);
  g.Bnd_Edge_Grid_BC_Flag.fill(-1);
  // The readers set every edge ID; a defined value guards the rest.
  g.Bnd_Edge_ID.fill(1);
  return 0;
}

}  // namespace

int jx_io_grid_2d_table_has(JxFileType Type_ID, int output) {
  const Grid2DFileTypeRow* row = grid_2d_row(Type_ID, output);
  if (row == nullptr) return 0;
  return row->Opens_Own_Files ? 2 : 1;
}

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
  if (g.Number_of_Nodes > 0) {
    if (int node = jx_io_first_nonfinite_node(g.Coordinates_2D[1].data(), g.Number_of_Nodes, 2)) {
      jx_error_message_f("*** ERROR 606 : grid file contains a coordinate that is not finite at node %i ***",
                         node);
      return 606;
    }
  }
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
  const DispatchKind& kind = *jx_io_dispatch_kind(JX_IO_CODE_GRID_2D, 0);
  DispatchFrame fr;
  int result = jx_io_frame_begin(kind, File_Name, Message_Flag, fr);
  if (result != 0) return result;
  const Grid2DFileTypeRow* row = grid_2d_row(fr.Parts.Type_ID, 0);
  if (row == nullptr) return jx_io_frame_unknown_type(kind);
  result = jx_io_frame_input_begin(fr);
  if (result != 0) return result;

  // A BEDGE file holds nothing but the boundary: it is always read whole.
  g.Number_of_Bnd_Edges = g.Number_of_Nodes = g.Number_of_Quads = g.Number_of_Trias = 0;
  const bool bnd_only = Bnd_Only_Flag != 0 && !row->Boundary_File;
  int bnd_node_value = bnd_only ? -1 : 0;
  int file_nodes = -1;

  // Pass 1 counts, pass 2 fills the arrays allocated in between.
  int reader_result = 0;
  for (int pass = 1; pass <= 2 && result == 0; ++pass) {
    reader_result = -1;
    result = jx_io_frame_read_pass(fr, !row->Opens_Own_Files, [&](FILE* f) {
      Grid2DReadCall call{f, fr.Data_File_Name.c_str(), fr.Format, pass, bnd_only,
                          &bnd_node_value, &file_nodes};
      reader_result = row->Read(call, g);
      return reader_result;
    });
    if (bnd_only) g.Number_of_Quads = g.Number_of_Trias = 0;
    if (pass != 1 || result != 0) continue;
    result = after_first_pass(fr, bnd_only, bnd_node_value, file_nodes, BL_Thickness_Flag,
                              Initial_Normal_Spacing_Flag, Bnd_Edge_Grid_BC_Flag_Flag,
                              Bnd_Edge_ID_Flag, g);
  }
  if (result > 0 && result == reader_result) result = kind.Family;
  jx_io_frame_input_end(fr);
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
  const DispatchKind& kind = *jx_io_dispatch_kind(JX_IO_CODE_GRID_2D, 1);
  DispatchFrame fr;
  int result = jx_io_frame_begin(kind, File_Name, Message_Flag, fr);
  if (result != 0) return result;

  // A type without a writer (2D FGRID, BEDGE) is refused before any file is
  // backed up, truncated or created.
  const Grid2DFileTypeRow* row = grid_2d_row(fr.Parts.Type_ID, 1);
  if (row == nullptr) return jx_io_frame_unknown_type(kind);

  result = jx_io_frame_write(fr, !row->Opens_Own_Files, [&](FILE* f) {
    return row->Write(f, fr.Data_File_Name.c_str(), fr.Format, g);
  });
  if (result != 0) return result;

  jx_io_frame_name_lines(fr, "Grid File Name    ");
  if (Message_Flag > 0) {
    print_count("Boundary Edges    ", g.Number_of_Bnd_Edges);
    print_count("Nodes             ", g.Number_of_Nodes);
    print_count("Quad Faces        ", g.Number_of_Quads);
    print_count("Tria Faces        ", g.Number_of_Trias);
  }
  jx_io_frame_end_lines(fr);
  jx_io_frame_output_end(fr);
  return 0;
}

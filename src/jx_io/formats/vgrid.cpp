// VGRID grids: .cogsg records, .bc boundary file, .mapbc patch map.
#include "jx_io/formats/vgrid.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "jx/jx_message.h"
#include "jx/jx_record.h"
#include "jx/jx_renumber.h"
#include "jx/jx_scan.h"
#include "jx/jx_text.h"
#include "jx_io/formats/side_file.h"
#include "jx_io/jx_io_version.h"

namespace {

constexpr const char* kReadError = "*** ERROR : error reading VGRID grid file ***";
constexpr const char* kBcOpenError = "*** ERROR : unable to open VGRID bc file ***";
constexpr const char* kBcReadError = "*** ERROR : error reading VGRID bc file ***";

int read_fail() {
  jx_error_message(kReadError);
  return 1;
}

// Record 1 begins with six ints and a double; the tet nodes follow, four
// ints per tet, column by column.
struct Header {
  int version = 0, n_tet = 0, n_node = 0, n_bnd_node = 0, n_bl_node = 0, n_bl_tet = 0;
  double time = 0.0;
};

int64_t record1_length(int64_t n_tet) { return 16 * (n_tet + 2); }
int64_t record2_length(int64_t n_node) { return 24 * n_node; }

// Reads the opening marker and the header; checks the counts, the marker
// and that the file holds both records.
int read_header(FILE* f, Header& h) {
  int32_t marker = 0;
  int head[6];
  if (!jxrec::read_marker(f, marker) || !jxrec::read_ints(f, head, 6) ||
      jx_fread(&h.time, 8, 1, f) != 1)
    return read_fail();
  h.version = head[0];
  h.n_tet = head[1];
  h.n_node = head[2];
  h.n_bnd_node = head[3];
  h.n_bl_node = head[4];
  h.n_bl_tet = head[5];
  if (h.n_tet < 0 || h.n_node < 0 || h.n_bnd_node < 0 || h.n_bnd_node > h.n_node)
    return read_fail();
  if (!jxrec::marker_matches(marker, record1_length(h.n_tet)))
    return jxrec::record_fail(kReadError, true);
  // The rest of record 1, its closing marker, and record 2 with its markers.
  const int64_t rest = 16 * static_cast<int64_t>(h.n_tet) + 4 + 8 + record2_length(h.n_node);
  if (!jxrec::room_for(f, rest)) return read_fail();
  h.n_bl_tet = std::clamp(h.n_bl_tet, 0, h.n_tet);
  return 0;
}

// The boundary file: its header ints and, with trias present, the trias.
// Every value must be a whole number; the title line is skipped whole.
// Fields of a tet row and of a coordinate row, one file column each.
constexpr size_t kTetFields[4] = {0, 1, 2, 3};
constexpr size_t kXyzFields[3] = {0, 1, 2};

int read_bc(const std::string& case_name, GridArrays* g, int* n_tri) {
  const std::string name = case_name + ".bc";
  FILE* f = std::fopen(name.c_str(), "rb");
  if (f == nullptr) {
    jx_error_message(kBcOpenError);
    return 1;
  }
  const int64_t size = jxrec::bytes_left(f);
  int result = 0;
  {
    JxTextReader in(f);
    int head[4];
    for (int& v : head)
      if (result == 0 && !in.read_int(v)) result = 1;
    // The rest of the first line and the title line.
    if (result == 0 && (!in.skip_line() || !in.skip_line())) result = head[0] == 0 ? 0 : 1;
    if (result == 0 && (head[0] < 0 || (size >= 0 && 10 * static_cast<int64_t>(head[0]) > size)))
      result = 1;
    if (result == 0) *n_tri = head[0];
    if (result == 0 && g != nullptr) {
      if (g->Number_of_Surf_Trias != head[0] ||
          (head[0] > 0 && (g->Surf_Tria_Connectivity.size() < head[0] + 1 ||
                           g->Surf_ID.size() < head[0] + 1)))
        result = 1;
      // Rows of tria number (dropped), surface ID and three nodes, taken
      // in batches of lines (the line ends are white space like any other).
      constexpr int kLines = 2048;
      int rows[5 * kLines];
      for (int first = 1; result == 0 && first <= head[0]; first += kLines) {
        const int n = std::min(kLines, head[0] - first + 1);
        if (in.next_ints(rows, 5 * static_cast<int64_t>(n)) != 5 * static_cast<int64_t>(n)) {
          result = 1;
          break;
        }
        const int* row = rows;
        for (int t = first; t < first + n; ++t, row += 5) {
          g->Surf_ID[t] = row[1];
          g->Surf_Tria_Connectivity[t] = {row[2], row[3], row[4]};
        }
      }
    }
  }
  std::fclose(f);
  if (result != 0) jx_error_message(kBcReadError);
  return result;
}

}  // namespace

int jx_io_read_vgrid_grid_file(FILE* file, const std::string& case_name, int pass,
                               int* Bnd_Node_Value, int* File_Number_of_Nodes, GridArrays& g) {
  Header h;
  if (read_header(file, h) != 0) return 1;
  g.Number_of_Vol_Tets = h.n_tet;
  g.Number_of_Nodes = h.n_node;
  g.Number_of_BL_Vol_Tets = h.n_bl_tet;
  g.Number_of_Surf_Quads = g.Number_of_Vol_Pents_5 = g.Number_of_Vol_Pents_6 = 0;
  g.Number_of_Vol_Hexs = 0;
  if (pass == 1) {
    *File_Number_of_Nodes = h.n_node;
    if (*Bnd_Node_Value == -1) *Bnd_Node_Value = h.n_bnd_node;
  }
  // Boundary-only reading: the first n_bnd_node nodes, no tets.
  const bool bnd_only = *Bnd_Node_Value != 0;
  if (*Bnd_Node_Value > 0) {
    g.Number_of_Nodes = *Bnd_Node_Value;
    g.Number_of_Vol_Tets = 0;
    g.Number_of_BL_Vol_Tets = 0;
  }

  if (pass == 1) {
    int n_tri = 0;
    if (read_bc(case_name, nullptr, &n_tri) != 0) return 1;
    g.Number_of_Surf_Trias = n_tri;
    return 0;
  }

  // Pass 2: the arrays were sized for the counts of pass 1.
  const int N = g.Number_of_Nodes;
  if ((!bnd_only && h.n_tet > 0 && g.Vol_Tet_Connectivity.size() < h.n_tet + 1) ||
      (N > 0 && g.Coordinates.size() < N + 1))
    return read_fail();

  // Tet nodes: one column per node position (all read together where the
  // file can seek, else column by column).
  const bool seek = jxrec::can_seek(file);
  if (seek) {
    const jxrec::ColumnLayout tets{ftello(file), h.n_tet, 4, 0, 0};
    if (!jxrec::read_columns<int>(file, tets, bnd_only ? 0 : h.n_tet, kTetFields,
                                  g.Vol_Tet_Connectivity.data()))
      return read_fail();
  }
  for (int c = 0; !seek && c < 4; ++c) {
    bool ok = jxrec::read_int_blocks(file, h.n_tet, [&](int64_t first, const int* v, int64_t k) {
      if (bnd_only) return;
      for (int64_t i = 0; i < k; ++i) g.Vol_Tet_Connectivity[first + i + 1][c] = v[i];
    });
    if (!ok) return read_fail();
  }
  if (jxrec::expect_marker(file, record1_length(h.n_tet), kReadError) != 0) return 1;

  // Coordinates, a column per axis; nodes beyond N are dropped.
  if (jxrec::expect_marker(file, record2_length(h.n_node), kReadError) != 0) return 1;
  if (seek) {
    const jxrec::ColumnLayout xyz{ftello(file), h.n_node, 8, 0, 0};
    if (!jxrec::read_columns<double>(file, xyz, N, kXyzFields, g.Coordinates.data()))
      return read_fail();
  }
  for (int j = 0; !seek && j < 3; ++j) {
    bool ok = jxrec::read_reals(file, 8, h.n_node, [&](int64_t i, double v) {
      if (i < N) g.Coordinates[i + 1][j] = v;
    });
    if (!ok) return read_fail();
  }
  if (jxrec::expect_marker(file, record2_length(h.n_node), kReadError) != 0) return 1;

  int n_tri = 0;
  return read_bc(case_name, &g, &n_tri);
}

namespace {

constexpr const char* kWriteError = "*** ERROR : error writing VGRID grid file ***";
constexpr const char* kBcWriteError = "*** ERROR : error writing VGRID grid bc file ***";
constexpr const char* kMapbcOpenError = "*** ERROR : unable to open VGRID mapbc file ***";
constexpr const char* kMapbcWriteError = "*** ERROR : error writing VGRID grid mapbc file ***";

int write_fail() {
  jx_error_message(kWriteError);
  return 1;
}

// The flat list of the tria node numbers, as the renumbering reads it
// (entries 1..3T).
const int* tria_nodes(const GridArrays& g) {
  return g.Surf_Tria_Connectivity.data()[0].data() + 2;
}

}  // namespace

int jx_io_write_vgrid_grid_file(FILE* file, const std::string& case_name, const GridArrays& g) {
  const int T = g.Number_of_Surf_Trias;
  const int n_tet = g.Number_of_Vol_Tets;
  const int N = g.Number_of_Nodes;

  // Boundary nodes: the distinct nodes of the trias, counted with a mark
  // per node (or, without room for the marks, by sorting them).
  int n_bnd_node = 0, largest = 0, smallest = 0;
  if (T > 0) {
    int err = 0;
    JxArray<unsigned char> used;
    used.alloc_work(&err, static_cast<int64_t>(N) + 1);
    if (err == 0) {
      std::memset(used.data(), 0, static_cast<size_t>(N) + 1);
      jx_byte_mark(tria_nodes(g) + 1, 3 * static_cast<int64_t>(T), used.data(), N);
      n_bnd_node = static_cast<int>(std::count(used.data() + 1, used.data() + N + 1, 1));
    } else {
      int result = jx_renumber_ids(3 * static_cast<int64_t>(T), 0, &n_bnd_node, &largest,
                                   &smallest, tria_nodes(g), nullptr, nullptr);
      if (result != 0) return result;
    }
  }
  // Boundary-layer tets: the first n_bl_tet tets (never more than there are).
  const int n_bl_tet = std::clamp(g.Number_of_BL_Vol_Tets, 0, n_tet);
  int n_bl_node = 0;
  for (int t = 1; t <= n_bl_tet; ++t)
    for (int n : g.Vol_Tet_Connectivity[t]) n_bl_node = std::max(n_bl_node, n);
  const int layer_flag = n_bl_tet >= 1 ? 2 : 1;

  // Record 1: header and tet nodes; record 2: coordinates.
  const int64_t len1 = record1_length(n_tet);
  const int64_t len2 = record2_length(N);
  if (!jxrec::marker_fits(len1) || !jxrec::marker_fits(len2)) return write_fail();
  const int head[6] = {-1, n_tet, N, n_bnd_node, n_bl_node, n_bl_tet};
  const double time = -1.0;
  bool ok = jxrec::write_marker(file, len1) && jxrec::write_ints(file, head, 6) &&
            jx_fwrite(&time, 8, 1, file) == 1;
  // Columns of tet nodes and of coordinates: all written together where the
  // file can seek, else one after the other.
  const bool seek = ok && jxrec::can_seek(file);
  if (seek) {
    const jxrec::ColumnLayout tets{ftello(file), n_tet, 4, 0, 0};
    ok = jxrec::write_columns<int>(file, tets, kTetFields, g.Vol_Tet_Connectivity.data());
  }
  for (int c = 0; !seek && ok && c < 4; ++c)
    ok = jxrec::write_int_values(file, n_tet,
                                 [&](int64_t i) { return g.Vol_Tet_Connectivity[i + 1][c]; });
  ok = ok && jxrec::write_marker(file, len1) && jxrec::write_marker(file, len2);
  if (seek && ok) {
    const jxrec::ColumnLayout xyz{ftello(file), N, 8, 0, 0};
    ok = jxrec::write_columns<double>(file, xyz, kXyzFields, g.Coordinates.data());
  }
  for (int j = 0; !seek && ok && j < 3; ++j)
    ok = jxrec::write_reals(file, 8, N, [&](int64_t i) { return g.Coordinates[i + 1][j]; });
  ok = ok && jxrec::write_marker(file, len2);
  if (!ok) return write_fail();

  // Distinct surface IDs of the trias, in ascending order.
  int n_ids = 0;
  if (T > 0 && g.Surf_ID.present()) {
    int result = jx_renumber_ids(T, 0, &n_ids, &largest, &smallest, g.Surf_ID.data(), nullptr,
                                 nullptr);
    if (result != 0) return result;
  } else if (T > 0) {
    n_ids = 1;
  }

  // Boundary file.
  SideFile bc;
  if (jx_io_side_file_open(case_name + ".bc", kBcOpenError, bc) != 0) return 1;
  {
    JxTextWriter out(bc.Stream);
    out.put_text(jx_format("%i %i %i %i\n", T, n_bnd_node, n_ids, layer_flag));
    out.put_text("Triangle    Surface Patch        Nodes\n");
    for (int t = 1; t <= T; ++t) {
      const Int3& c = g.Surf_Tria_Connectivity[t];
      out.put_int(t);
      out.put_char(' ');
      out.put_int(g.Surf_ID.present() ? g.Surf_ID[t] : 1);
      for (int n : c) {
        out.put_char(' ');
        out.put_int(n);
      }
      out.put_char('\n');
    }
    ok = out.finish();
  }
  if (jx_io_side_file_close(bc, ok, kBcWriteError) != 0) return 1;

  // Patch map file: one line per distinct ID, patches numbered from 1.
  SideFile mapbc;
  if (jx_io_side_file_open(case_name + ".mapbc", kMapbcOpenError, mapbc) != 0) return 1;
  {
    JxTextWriter out(mapbc.Stream);
    out.put_text(jx_format("# Generated by JX_IO: %s %s\n", JX_IO_VERSION_NUMBER, JX_IO_VERSION_DATE));
    out.put_text("# " + case_name + "\n");
    out.put_text("Patch #        BC             Family   #surf   surfIDs         Family\n");
    out.put_text("#---------------------------------------------------------------------\n");
    for (int p = 1; p <= n_ids; ++p) out.put_text(jx_format("%i %i\n", p, 0));
    ok = out.finish();
  }
  if (jx_io_side_file_close(mapbc, ok, kMapbcWriteError) != 0) return 1;
  return 0;
}

int jx_io_vgrid_read_adapter(const GridReadCall& call, GridArrays& g) {
  if (call.Format != 1 && call.Format != 2) {
    jx_error_message(JX_IO_VGRID_FORMAT_ERROR);
    return 1;
  }
  return jx_io_read_vgrid_grid_file(call.Stream, call.Case_Name, call.Pass, call.Bnd_Node_Value,
                                    call.File_Number_of_Nodes, g);
}

int jx_io_vgrid_write_adapter(const GridWriteCall& call, const GridArrays& g) {
  return jx_io_write_vgrid_grid_file(call.Stream, call.Case_Name, g);
}

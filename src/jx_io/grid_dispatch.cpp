// 3D grid read and write dispatch: name split, report lines, opening and
// closing, the two-pass read with allocation, validation and the post-read
// utilities, and the write with its report.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "jx/jx_file.h"
#include "jx/jx_message.h"
#include "jx/jx_scan.h"
#include "jx/jx_renumber.h"
#include "jx3/jx3_bnd.h"
#include "jx_io/jx_io_convert.h"
#include "jx_io/jx_io_dispatch.h"
#include "jx_io/jx_io_frame.h"

namespace {

constexpr int kReadError = JX_IO_ERR_GRID_READ;
constexpr int kWriteError = JX_IO_ERR_GRID_WRITE;

int64_t element_total(const GridArrays& g) {
  return static_cast<int64_t>(g.Number_of_Vol_Tets) + g.Number_of_Vol_Pents_5 +
         g.Number_of_Vol_Pents_6 + g.Number_of_Vol_Hexs;
}

bool opens_own_files(const GridFileTypeRow* row) { return row != nullptr && row->Opens_Own_Files; }

void print_count(const char* label, int64_t value) {
  jx_message_f("JX_IO    : %s=%10lld", label, static_cast<long long>(value));
}

void print_quad_tria_lines(const GridArrays& g) {
  print_count("Quad Surface Faces", g.Number_of_Surf_Quads);
  print_count("Tria Surface Faces", g.Number_of_Surf_Trias);
}

void print_vol_id_range(const GridArrays& g, int64_t total) {
  if (total <= 0 || !g.Vol_ID.present()) return;
  int lo = 0, hi = 0;
  jx_int_min_max(&g.Vol_ID[1], total, &lo, &hi);
  jx_message_f("JX_IO    : Volume ID Min/Max =%10i%10i", lo, hi);
}

// ---- validation -------------------------------------------------------

bool counts_valid(const GridArrays& g) {
  const int counts[] = {g.Number_of_Nodes,       g.Number_of_Surf_Trias,  g.Number_of_Surf_Quads,
                        g.Number_of_Vol_Tets,    g.Number_of_Vol_Pents_5, g.Number_of_Vol_Pents_6,
                        g.Number_of_Vol_Hexs,    g.Number_of_BL_Vol_Tets, g.Number_of_Surf_Edges};
  for (int c : counts)
    if (c < 0) return false;
  return true;
}

bool totals_fit(const GridArrays& g) {
  int64_t faces = static_cast<int64_t>(g.Number_of_Surf_Trias) + g.Number_of_Surf_Quads;
  return faces < INT_MAX && element_total(g) < INT_MAX;
}

// An array holding count items (count + 1 entries) or absent with count 0.
template <class T>
bool holds(const JxArray<T>& a, int64_t count) {
  return count <= 0 || (a.present() && a.size() >= count + 1);
}
template <class T>
bool holds_if_present(const JxArray<T>& a, int64_t count) {
  return !a.present() || count <= 0 || a.size() >= count + 1;
}

bool arrays_match_counts(const GridArrays& g) {
  int64_t faces = static_cast<int64_t>(g.Number_of_Surf_Trias) + g.Number_of_Surf_Quads;
  return holds(g.Coordinates, g.Number_of_Nodes) &&
         holds(g.Surf_Tria_Connectivity, g.Number_of_Surf_Trias) &&
         holds(g.Surf_Quad_Connectivity, g.Number_of_Surf_Quads) &&
         holds(g.Vol_Tet_Connectivity, g.Number_of_Vol_Tets) &&
         holds(g.Vol_Pent_5_Connectivity, g.Number_of_Vol_Pents_5) &&
         holds(g.Vol_Pent_6_Connectivity, g.Number_of_Vol_Pents_6) &&
         holds(g.Vol_Hex_Connectivity, g.Number_of_Vol_Hexs) &&
         holds(g.Surf_Edge_Connectivity, g.Number_of_Surf_Edges) &&
         holds_if_present(g.Surf_ID, faces) && holds_if_present(g.Surf_Grid_BC_Flag, faces) &&
         holds_if_present(g.Surf_Reconnection_Flag, faces) &&
         holds_if_present(g.Vol_ID, element_total(g)) &&
         holds_if_present(g.Initial_Normal_Spacing, g.Number_of_Nodes) &&
         holds_if_present(g.BL_Thickness, g.Number_of_Nodes) &&
         holds_if_present(g.Surf_Edge_ID, g.Number_of_Surf_Edges);
}

// Runs f over the node lists of every face, element and edge, in the order
// trias, quads, tets, pyramids, prisms, hexes, edges, until f returns false.
template <class F>
bool for_each_item(const GridArrays& g, F f) {
  auto run = [&f](const auto& a, int count) {
    for (int i = 1; i <= count; ++i)
      if (!f(a[i].data(), static_cast<int>(a[i].size()))) return false;
    return true;
  };
  return run(g.Surf_Tria_Connectivity, g.Number_of_Surf_Trias) &&
         run(g.Surf_Quad_Connectivity, g.Number_of_Surf_Quads) &&
         run(g.Vol_Tet_Connectivity, g.Number_of_Vol_Tets) &&
         run(g.Vol_Pent_5_Connectivity, g.Number_of_Vol_Pents_5) &&
         run(g.Vol_Pent_6_Connectivity, g.Number_of_Vol_Pents_6) &&
         run(g.Vol_Hex_Connectivity, g.Number_of_Vol_Hexs) &&
         run(g.Surf_Edge_Connectivity, g.Number_of_Surf_Edges);
}

// True when the volume node ordering will treat the grid as numbered from 0:
// the first face or element (edges are not looked at) with a node number
// not above 0 has 0 as its smallest node number.
bool numbered_from_zero(const GridArrays& g) {
  int first_low = 1;
  auto run = [&first_low](const auto& a, int count) {
    for (int i = 1; i <= count; ++i) {
      int lo = *std::min_element(a[i].begin(), a[i].end());
      if (lo <= 0) {
        first_low = lo;
        return false;
      }
    }
    return true;
  };
  (void)(run(g.Surf_Tria_Connectivity, g.Number_of_Surf_Trias) &&
         run(g.Surf_Quad_Connectivity, g.Number_of_Surf_Quads) &&
         run(g.Vol_Tet_Connectivity, g.Number_of_Vol_Tets) &&
         run(g.Vol_Pent_5_Connectivity, g.Number_of_Vol_Pents_5) &&
         run(g.Vol_Pent_6_Connectivity, g.Number_of_Vol_Pents_6) &&
         run(g.Vol_Hex_Connectivity, g.Number_of_Vol_Hexs));
  return first_low == 0;
}

// Calls scan(first node number, count of numbers) for the connectivity of
// every face, element and edge kind present, one flat run each, as long as
// scan returns true; returns whether it always did.
template <class Scan>
bool scan_connectivity(const GridArrays& g, Scan scan) {
  bool ok = true;
  auto run = [&](const auto& a, int count) {
    if (ok && count > 0)
      ok = scan(a[1].data(), static_cast<int64_t>(count) * static_cast<int64_t>(a[1].size()));
  };
  run(g.Surf_Tria_Connectivity, g.Number_of_Surf_Trias);
  run(g.Surf_Quad_Connectivity, g.Number_of_Surf_Quads);
  run(g.Vol_Tet_Connectivity, g.Number_of_Vol_Tets);
  run(g.Vol_Pent_5_Connectivity, g.Number_of_Vol_Pents_5);
  run(g.Vol_Pent_6_Connectivity, g.Number_of_Vol_Pents_6);
  run(g.Vol_Hex_Connectivity, g.Number_of_Vol_Hexs);
  run(g.Surf_Edge_Connectivity, g.Number_of_Surf_Edges);
  return ok;
}

// True when every node number of every face, element and edge lies in
// lo..hi (one flat scan per connectivity array).
bool all_numbers_within(const GridArrays& g, int lo, int hi) {
  return scan_connectivity(g, [lo, hi](const int* a, int64_t n) {
    int mn = lo, mx = hi;
    jx_int_min_max(a, n, &mn, &mx);
    return mn >= lo && mx <= hi;
  });
}

// all_numbers_within(g, 1, Number_of_Nodes), marking the nodes met in the
// same pass: *every_used tells whether every node 1..Number_of_Nodes is
// used by a face, element or edge.  Without the memory for the marks, the
// plain check (and *every_used false).
bool all_numbers_in_grid(const GridArrays& g, bool* every_used) {
  *every_used = false;
  const int N = g.Number_of_Nodes;
  int err = 0;
  JxArray<unsigned char> used;
  if (N > 0) used.alloc_work(&err, static_cast<int64_t>(N) + 1);
  if (N <= 0 || err > 0) return all_numbers_within(g, 1, N);
  jx_alloc_prefault(used.data(), static_cast<int64_t>(N) + 1);
  if (!jx_alloc_zero_filled(used.data())) std::fill(used.data(), used.data() + N + 1, 0);
  unsigned char* u = used.data();
  const bool ok = scan_connectivity(
      g, [u, N](const int* a, int64_t n) { return jx_byte_mark_within(a, n, u, N); });
  if (ok) *every_used = std::find(u + 1, u + N + 1, 0) == u + N + 1;
  return ok;
}

}  // namespace

namespace {

// The check of jx_io_check_grid; *from_one tells whether every node number
// was found in 1..Number_of_Nodes (the grid is then not numbered from 0),
// and *every_used (when asked for) whether, besides, every node is used.
int check_grid(GridArrays& g, int Zero_Based_Allowed, bool* from_one, bool* every_used = nullptr) {
  *from_one = false;
  if (every_used) *every_used = false;
  if (!counts_valid(g)) {
    jx_error_message("*** ERROR 609 : grid file contains a negative count ***");
    return kReadError;
  }
  if (!totals_fit(g)) {
    jx_error_message("*** ERROR 609 : grid file counts are too large ***");
    return kReadError;
  }
  if (!arrays_match_counts(g)) {
    jx_error_message("*** ERROR 609 : grid file counts differ between the two passes ***");
    return kReadError;
  }
  if (g.Number_of_Nodes > 0) {
    if (int node = jx_io_first_nonfinite_node(g.Coordinates[1].data(), g.Number_of_Nodes, 3)) {
      jx_error_message_f("*** ERROR 609 : grid file contains a coordinate that is not finite at node %i ***",
                         node);
      return kReadError;
    }
  }
  // Usual case first: one fast scan shows every node number in 1..nodes, so
  // no item has a number at or below 0 and the grid is not numbered from 0.
  if (every_used ? all_numbers_in_grid(g, every_used) : all_numbers_within(g, 1, g.Number_of_Nodes)) {
    *from_one = true;
    g.Number_of_BL_Vol_Tets = std::clamp(g.Number_of_BL_Vol_Tets, 0, g.Number_of_Vol_Tets);
    return 0;
  }
  int lo = 1, hi = g.Number_of_Nodes;
  if (Zero_Based_Allowed && element_total(g) > 0 && numbered_from_zero(g)) {
    lo = 0;
    hi = g.Number_of_Nodes - 1;
  }
  bool ok = for_each_item(g, [lo, hi](const int* n, int k) {
    for (int j = 0; j < k; ++j)
      if (n[j] < lo || n[j] > hi) return false;
    return true;
  });
  if (!ok) {
    jx_error_message("*** ERROR 609 : grid file contains a node number outside 1 to Number_of_Nodes ***");
    return kReadError;
  }
  g.Number_of_BL_Vol_Tets = std::clamp(g.Number_of_BL_Vol_Tets, 0, g.Number_of_Vol_Tets);
  return 0;
}

// Between the passes: the counts a reader hands on are checked before
// anything is allocated, reported, and the arrays of pass 2 allocated.
// What the caller of jx_io_read_grid_file asked for: the optional arrays
// and the edits carried out after the read.
struct GridReadRequest {
  int BL_Thickness_Flag;
  int Initial_Normal_Spacing_Flag;
  int Surf_Grid_BC_Flag_Flag;
  int Surf_ID_Flag;
  int Surf_Reconnection_Flag_Flag;
  int Vol_ID_Flag;
  int Bnd_Only_Flag;
  int No_Quad_Flag;
  int Renumber_ID_Flag;
  int Separate_by_ID_Flag;
};

int after_first_pass(const DispatchFrame& fr, int Bnd_Node_Value, int File_Number_of_Nodes,
                     const GridReadRequest& rq, GridArrays& g) {
  if (!counts_valid(g)) {
    jx_error_message("*** ERROR 609 : grid file contains a negative count ***");
    return kReadError;
  }
  if (!totals_fit(g)) {
    jx_error_message("*** ERROR 609 : grid file counts are too large ***");
    return kReadError;
  }
  if (File_Number_of_Nodes >= 0 && Bnd_Node_Value > File_Number_of_Nodes) {
    jx_error_message("*** ERROR 609 : grid file boundary node count is above its node count ***");
    return kReadError;
  }

  jx_io_frame_name_lines(fr, "Grid File Name    ");
  if (fr.Message_Flag > 0) {
    print_quad_tria_lines(g);
    print_count("Nodes             ", g.Number_of_Nodes);
    print_count("Total Elements    ", element_total(g));
    print_count("Hex Elements      ", g.Number_of_Vol_Hexs);
    print_count("Pent_5 Elements   ", g.Number_of_Vol_Pents_5);
    print_count("Pent_6 Elements   ", g.Number_of_Vol_Pents_6);
    print_count("Tet Elements      ", g.Number_of_Vol_Tets);
  }
  const int Vol_ID_Flag = element_total(g) == 0 ? 0 : rq.Vol_ID_Flag;
  int result = jx_io_malloc_grid_arrays(rq.BL_Thickness_Flag, rq.Initial_Normal_Spacing_Flag,
                                        rq.Surf_Grid_BC_Flag_Flag, rq.Surf_ID_Flag,
                                        rq.Surf_Reconnection_Flag_Flag, Vol_ID_Flag, g);
  if (result != 0) return result;
  // Fresh big blocks are zero already: their pages stay untouched until a
  // reader or a writer needs them.
  g.BL_Thickness.fill_new(0.0);
  g.Initial_Normal_Spacing.fill_new(0.0);
  g.Surf_Grid_BC_Flag.fill(1);
  g.Surf_Reconnection_Flag.fill_new(0);
  g.Vol_ID.fill_new(0);
  // The readers set every surface ID; a defined value guards the rest.
  g.Surf_ID.fill(1);
  return 0;
}

// The reader's two passes: counts, allocation, data.  On return g holds
// what the file holds (volume counts cleared for a boundary-only read) and
// Bnd_Node_Value the reader's boundary node count.  Returns 0 or an error
// number (the reader's own failures as the family number).
int read_passes(DispatchFrame& fr, const GridFileTypeRow& row, const GridReadRequest& rq,
                int& Bnd_Node_Value, GridArrays& g) {
  const FileNameParts& parts = fr.Parts;
  g.Number_of_Nodes = g.Number_of_Surf_Trias = g.Number_of_Surf_Quads = 0;
  g.Number_of_Vol_Tets = g.Number_of_Vol_Pents_5 = g.Number_of_Vol_Pents_6 = 0;
  g.Number_of_Vol_Hexs = g.Number_of_BL_Vol_Tets = g.Number_of_Surf_Edges = 0;
  Bnd_Node_Value = rq.Bnd_Only_Flag ? -1 : 0;
  int File_Number_of_Nodes = -1;

  int result = 0;
  int reader_result = 0;
  for (int pass = 1; pass <= 2 && result == 0; ++pass) {
    reader_result = -1;
    result = jx_io_frame_read_pass(fr, !opens_own_files(&row), [&](FILE* stream) {
      GridReadCall call{stream,          fr.File_Name, fr.Data_File_Name,
                        parts.Case_Name, parts,        fr.Format,
                        pass,            fr.Message_Flag, &Bnd_Node_Value,
                        &File_Number_of_Nodes};
      reader_result = row.Read(call, g);
      return reader_result;
    });
    if (result != 0) break;

    if (rq.Bnd_Only_Flag) {
      g.Number_of_BL_Vol_Tets = 0;
      g.Number_of_Vol_Tets = g.Number_of_Vol_Pents_5 = g.Number_of_Vol_Pents_6 = 0;
      g.Number_of_Vol_Hexs = 0;
    }
    if (pass == 1) result = after_first_pass(fr, Bnd_Node_Value, File_Number_of_Nodes, rq, g);
  }
  if (result > 0 && result == reader_result) result = fr.Kind->Family;
  return result;
}

// The edits after a read, in order: node-number check, boundary compaction,
// quad splitting, consecutive surface IDs, boundary nodes first, separation
// by surface ID.  Returns 0 or the first error number.
int edit_after_read(const GridReadRequest& rq, int Bnd_Node_Value, int Message_Flag,
                    GridArrays& g) {
  // No reader hands on a node number outside the grid.
  bool from_one = false, every_used = false;
  int result = check_grid(g, 1, &from_one, &every_used);
  if (result != 0) return result;

  // Boundary compaction.
  if (rq.Bnd_Only_Flag && Bnd_Node_Value < g.Number_of_Nodes) {
    every_used = false;
    JxArray<int> map;
    int Number_of_Bnd_Nodes = 0;
    result = jx3_keep_bnd_nodes(1, Number_of_Bnd_Nodes, g, map);
    if (result != 0) return result;
    g.Number_of_Nodes = Number_of_Bnd_Nodes;
    if (Message_Flag > 0) print_count("Nodes             ", g.Number_of_Nodes);
  }

  // Quad splitting (surface grids only).
  if (rq.No_Quad_Flag && g.Number_of_Surf_Quads > 0 && element_total(g) == 0) {
    result = jx3_split_quads(g);
    if (result != 0) return result;
    if (Message_Flag > 0) print_quad_tria_lines(g);
  }

  // Consecutive surface IDs.
  if (rq.Renumber_ID_Flag && g.Surf_ID.present()) {
    int distinct = 0, largest = 0, smallest = 0;
    result = jx_renumber_ids(static_cast<int64_t>(g.Number_of_Surf_Trias) + g.Number_of_Surf_Quads,
                             0, &distinct, &largest, &smallest, g.Surf_ID.data(),
                             g.Surf_ID.data(), nullptr);
    if (result != 0) return result;
  }

  // Volume grids: numbered from 1, surface nodes first.
  if (element_total(g) > 0) {
    int Number_of_Bnd_Nodes = 0;
    result = jx3_order_bnd_nodes_first(Number_of_Bnd_Nodes, g, from_one ? 1 : 0);
    if (result != 0) return result;
    // Renumbering a grid numbered from 1 only permutes its node numbers;
    // a grid shifted from 0 is checked again.
    if (!from_one) {
      result = jx_io_check_grid(g, 0);
      if (result != 0) return result;
    }
  }

  // Separation by surface ID (surface grids only).
  if (rq.Separate_by_ID_Flag && element_total(g) == 0) {
    every_used = false;
    result = jx3_separate_surf_ids(g);
    if (result != 0) return result;
  }
  // Splitting quads and renumbering a grid numbered from 1 keep every node
  // in use; the edit that follows the read need not look for unused ones.
  g.Every_Node_Used = every_used && from_one;
  return 0;
}

}  // namespace

int jx_io_check_grid(GridArrays& g, int Zero_Based_Allowed) {
  bool from_one = false;
  return check_grid(g, Zero_Based_Allowed, &from_one);
}

int jx_io_read_grid_file(std::string File_Name, int Message_Flag, int BL_Thickness_Flag,
                         int Initial_Normal_Spacing_Flag, int Surf_Grid_BC_Flag_Flag,
                         int Surf_ID_Flag, int Surf_Reconnection_Flag_Flag, int Vol_ID_Flag,
                         int Bnd_Only_Flag, int No_Quad_Flag, int Renumber_ID_Flag,
                         int Separate_by_ID_Flag, GridArrays& g) {
  const DispatchKind& kind = *jx_io_dispatch_kind(JX_IO_CODE_VOL_GRID, 0);
  g.Every_Node_Used = false;  // set again only by a read that succeeds
  DispatchFrame fr;
  int result = jx_io_frame_begin(kind, File_Name, Message_Flag, fr);
  if (result != 0) return result;

  const GridFileTypeRow* row = jx_io_grid_file_type_row(fr.Parts.Type_ID);
  if (row == nullptr || row->Read == nullptr) return jx_io_frame_unknown_type(kind);
  result = jx_io_frame_input_begin(fr);
  if (result != 0) return result;

  GridReadRequest rq{BL_Thickness_Flag, Initial_Normal_Spacing_Flag, Surf_Grid_BC_Flag_Flag,
                     Surf_ID_Flag,      Surf_Reconnection_Flag_Flag, Vol_ID_Flag,
                     Bnd_Only_Flag,     No_Quad_Flag,                Renumber_ID_Flag,
                     Separate_by_ID_Flag};
  // Separation works on trias only; a surface grid is its own boundary.
  if (Separate_by_ID_Flag) rq.No_Quad_Flag = 1;
  if (fr.Tmp_Mode || fr.Parts.Type_Code == JX_IO_CODE_SURF_GRID) rq.Bnd_Only_Flag = 0;

  int Bnd_Node_Value = 0;
  result = read_passes(fr, *row, rq, Bnd_Node_Value, g);
  jx_io_frame_input_end(fr);
  if (result == 0) result = edit_after_read(rq, Bnd_Node_Value, Message_Flag, g);
  if (result != 0) return result;

  if (Message_Flag > 0) {
    print_vol_id_range(g, element_total(g));
    jx_message(" ");
    jx_cpu_time("JX_IO    :");
  }
  return 0;
}

int jx_io_write_grid_file(std::string File_Name, int Message_Flag, const GridArrays& g) {
  const DispatchKind& kind = *jx_io_dispatch_kind(JX_IO_CODE_VOL_GRID, 1);
  DispatchFrame fr;
  int result = jx_io_frame_name(kind, File_Name, Message_Flag, fr);
  if (result != 0) return result;
  const FileNameParts& parts = fr.Parts;
  const GridFileTypeRow* row = jx_io_grid_file_type_row(parts.Type_ID);

  // A writer limited to some formats refuses the others before anything is
  // touched.
  if (row != nullptr && row->Write != nullptr && row->Write_Formats != 0 &&
      (row->Write_Formats & jx_io_format_bit(fr.Format)) == 0) {
    jx_error_message(row->Write_Format_Error ? row->Write_Format_Error
                                             : "*** ERROR 615 : file format not valid for this output grid file type ***");
    return kWriteError;
  }

  jx_io_frame_header(fr);
  if (row == nullptr || row->Write == nullptr) return jx_io_frame_unknown_type(kind);

  const int64_t total = element_total(g);
  int Number_of_Nodes_Written = 0;
  result = jx_io_frame_write(fr, !opens_own_files(row), [&](FILE* stream) {
    GridWriteCall call{stream,       fr.File_Name, fr.Data_File_Name, parts.Case_Name, parts,
                       fr.Format,    Message_Flag, &Number_of_Nodes_Written};
    return row->Write(call, g);
  });
  if (result != 0) return result;

  if (Message_Flag > 0) {
    const int zero = row->Zero_Counts;
    const int64_t quads = (zero & JX_IO_ZERO_QUADS) ? 0 : g.Number_of_Surf_Quads;
    const int64_t trias = g.Number_of_Surf_Trias;
    const int64_t hexs = (zero & JX_IO_ZERO_HEXS) ? 0 : g.Number_of_Vol_Hexs;
    const int64_t pents_5 = (zero & JX_IO_ZERO_PENTS_5) ? 0 : g.Number_of_Vol_Pents_5;
    const int64_t pents_6 = (zero & JX_IO_ZERO_PENTS_6) ? 0 : g.Number_of_Vol_Pents_6;
    const int64_t tets = (zero & JX_IO_ZERO_TETS) ? 0 : g.Number_of_Vol_Tets;
    // Interior faces: every element face counted once per side, less the
    // boundary faces, halved (truncating towards zero), never below 0.
    const int64_t tria_int = std::max<int64_t>(0, (4 * tets + 4 * pents_5 + 2 * pents_6 - trias) / 2);
    const int64_t quad_int = std::max<int64_t>(0, (pents_5 + 3 * pents_6 + 6 * hexs - quads) / 2);
    jx_io_frame_name_lines(fr, "Grid File Name    ");
    print_count("Quad Surface Faces", quads);
    print_count("Tria Surface Faces", trias);
    print_count("Quad Int. Faces   ", quad_int);
    print_count("Tria Int. Faces   ", tria_int);
    print_count("Nodes             ",
                Number_of_Nodes_Written > 0 ? Number_of_Nodes_Written : g.Number_of_Nodes);
    print_count("Total Elements    ", total);
    print_count("Hex Elements      ", hexs);
    print_count("Pent_5 Elements   ", pents_5);
    print_count("Pent_6 Elements   ", pents_6);
    print_count("Tet Elements      ", tets);
    print_vol_id_range(g, total);
  }
  jx_io_frame_end_lines(fr);
  jx_io_frame_output_end(fr);
  return 0;
}

int jx_io_grid_table_has(JxFileType Type_ID, int output) {
  const GridFileTypeRow* row = jx_io_grid_file_type_row(Type_ID);
  if (row == nullptr || (output ? row->Write == nullptr : row->Read == nullptr)) return 0;
  return row->Opens_Own_Files ? 2 : 1;
}

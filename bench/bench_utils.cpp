// Timings of the grid utilities that run after reading, in process, so
// that their growth with the grid size shows without the file I/O around
// them.
//
//   bench_utils <grid.lb8.ugrid> <sheet_m> <runs> [faces]
//
// With "faces", only the face searches of the writers run on the grid of
// the file: the GAMBIT boundary face search, the cell face extraction and
// floor_sort, the floor of the extraction (std::sort of the 4 x tets keys
// (n1, n2, n3, owner) of the tet faces, nodes sorted).
//
// The volume utilities run on the grid of the file (read once, copied
// afresh for every run); the surface utilities on a generated sheet of
// sheet_m x sheet_m quads (or twice as many trias) with eight surface IDs.
// Prints one line per utility: name, work size (items), median seconds.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/grid_edit.h"
#include "jx/jx.h"
#include "jx/jx_renumber.h"
#include "jx3/jx3_bnd.h"
#include "jx3/jx3_ugrid.h"
#include "jx_cpp/jx_cpp_faces.h"
#include "jx_io/formats/gambit.h"
#include "jx_io/jx_io_grid.h"

namespace {

// Frees the destination first, so an absent source leaves it empty. Otherwise it allocates
// from.size() elements and copies them with memcpy, so T must be trivially copyable. An allocation
// failure ends the process with status 3.
template <class T>
void copy_array(const JxArray<T>& from, JxArray<T>& to) {
  int err = 0;
  to.release();
  if (!from.present()) return;
  to.alloc(&err, from.size());
  if (err) std::exit(3);
  std::memcpy(to.data(), from.data(), static_cast<size_t>(from.size()) * sizeof(T));
}

// Gives a timed run its own copy of every count and array, so a utility that edits its grid never
// touches the grid read from the file.
void clone(const GridArrays& a, GridArrays& b) {
  b.Number_of_Nodes = a.Number_of_Nodes;
  b.Number_of_Surf_Trias = a.Number_of_Surf_Trias;
  b.Number_of_Surf_Quads = a.Number_of_Surf_Quads;
  b.Number_of_Vol_Tets = a.Number_of_Vol_Tets;
  b.Number_of_Vol_Pents_5 = a.Number_of_Vol_Pents_5;
  b.Number_of_Vol_Pents_6 = a.Number_of_Vol_Pents_6;
  b.Number_of_Vol_Hexs = a.Number_of_Vol_Hexs;
  b.Number_of_BL_Vol_Tets = a.Number_of_BL_Vol_Tets;
  b.Number_of_Surf_Edges = a.Number_of_Surf_Edges;
  copy_array(a.Coordinates, b.Coordinates);
  copy_array(a.Surf_Tria_Connectivity, b.Surf_Tria_Connectivity);
  copy_array(a.Surf_Quad_Connectivity, b.Surf_Quad_Connectivity);
  copy_array(a.Surf_ID, b.Surf_ID);
  copy_array(a.Surf_Grid_BC_Flag, b.Surf_Grid_BC_Flag);
  copy_array(a.Surf_Reconnection_Flag, b.Surf_Reconnection_Flag);
  copy_array(a.Vol_Tet_Connectivity, b.Vol_Tet_Connectivity);
  copy_array(a.Vol_Pent_5_Connectivity, b.Vol_Pent_5_Connectivity);
  copy_array(a.Vol_Pent_6_Connectivity, b.Vol_Pent_6_Connectivity);
  copy_array(a.Vol_Hex_Connectivity, b.Vol_Hex_Connectivity);
  copy_array(a.Vol_ID, b.Vol_ID);
  copy_array(a.Initial_Normal_Spacing, b.Initial_Normal_Spacing);
  copy_array(a.BL_Thickness, b.BL_Thickness);
  copy_array(a.Surf_Edge_Connectivity, b.Surf_Edge_Connectivity);
  copy_array(a.Surf_Edge_ID, b.Surf_Edge_ID);
}

// Reads the file in two passes, opening it afresh each time. The arrays are allocated between the
// passes, and jx3_read_ugrid_grid_file receives the pass number. Any open or read failure returns
// false.
bool read_grid(const char* name, GridArrays& g) {
  // Set before reading; gen_grid uses the same code for its .lb8 layout.
  jx_set_file_byte_order(-4);
  int bnd = 0;
  for (int pass = 1; pass <= 2; ++pass) {
    FILE* f = std::fopen(name, "rb");
    if (!f) return false;
    int r = jx3_read_ugrid_grid_file(f, 4, pass, &bnd, g);
    std::fclose(f);
    if (r != 0) return false;
    if (pass == 1) {
      if (jx_io_malloc_grid_arrays(1, 1, 1, 1, 1, 1, g) != 0) return false;
      // Fixed start values after allocation, so every clone and every run begins from the same
      // array contents.
      g.BL_Thickness.fill(0.0);
      g.Initial_Normal_Spacing.fill(0.0);
      g.Surf_Grid_BC_Flag.fill(1);
      g.Surf_Reconnection_Flag.fill(0);
      g.Vol_ID.fill(1);
    }
  }
  return true;
}

// A sheet of m x m cells in the plane with a gentle bump: quads, or two
// trias per cell; surface IDs in eight strips.
void make_sheet(int m, bool trias, GridArrays& g) {
  // Starts from an empty grid each time, because make_sheet runs as the prepare step of every
  // timed run.
  g = GridArrays();
  // For example, m = 2 gives 9 nodes and 4 cells: 4 quads, or 8 trias.
  g.Number_of_Nodes = (m + 1) * (m + 1);
  int cells = m * m;
  g.Number_of_Surf_Trias = trias ? 2 * cells : 0;
  g.Number_of_Surf_Quads = trias ? 0 : cells;
  if (jx_io_malloc_grid_arrays(1, 1, 1, 1, 1, 0, g) != 0) std::exit(3);
  // Node numbers start at 1 and run along i first. For m = 2, node(2, 1) = 1 + 2 + 3 = 6. The
  // arrays are indexed from 1, which is also why f is pre-incremented below.
  auto node = [m](int i, int j) { return 1 + i + (m + 1) * j; };
  for (int j = 0; j <= m; ++j)
    for (int i = 0; i <= m; ++i) {
      double x = static_cast<double>(i) / m, y = static_cast<double>(j) / m;
      g.Coordinates[node(i, j)] = {x, y, 0.05 * std::sin(6 * x) * std::cos(5 * y)};
    }
  int f = 0;
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) {
      int a = node(i, j), b = node(i + 1, j), c = node(i + 1, j + 1), d = node(i, j + 1);
      // Integer division spreads the rows over IDs 1..8. For m = 16, rows 0 and 1 get 1 and rows
      // 14 and 15 get 8. For m = 4, rows 0..3 get 1, 3, 5, 7.
      int id = 1 + (8 * j) / m;
      if (trias) {
        // Both trias share the diagonal a-c and keep the winding of the quad a, b, c, d.
        g.Surf_Tria_Connectivity[++f] = {a, b, c};
        g.Surf_ID[f] = id;
        g.Surf_Tria_Connectivity[++f] = {a, c, d};
        g.Surf_ID[f] = id;
      } else {
        g.Surf_Quad_Connectivity[++f] = {a, b, c, d};
        g.Surf_ID[f] = id;
      }
    }
  g.Surf_Grid_BC_Flag.fill(1);
  g.Surf_Reconnection_Flag.fill(0);
  g.Initial_Normal_Spacing.fill(0.0);
  g.BL_Thickness.fill(0.0);
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Only run is timed; prepare stays outside the clock. The status is checked after the time is
// stored, and any nonzero status ends the process with 1. The printed value is t[size/2] of the
// sorted times: for 4 runs that is the third smallest. The line is tab-separated: name,
// complexity, size, seconds.
template <class Prepare, class Run>
void time_it(const char* name, const char* complexity, int64_t size, int runs, Prepare prepare,
             Run run) {
  std::vector<double> t;
  for (int r = 0; r < runs; ++r) {
    // A new grid per run, destroyed at the end of the iteration.
    GridArrays g;
    prepare(g);
    auto t0 = std::chrono::steady_clock::now();
    int status = run(g);
    t.push_back(seconds_since(t0));
    if (status != 0) {
      std::fprintf(stderr, "bench_utils: %s failed with %i\n", name, status);
      std::exit(1);
    }
  }
  std::sort(t.begin(), t.end());
  std::printf("%s\t%s\t%lld\t%.6f\n", name, complexity, static_cast<long long>(size),
              t[t.size() / 2]);
  // Flushed so that each line appears as soon as its utility is done.
  std::fflush(stdout);
}

// The face searches on a grid read once (they do not change it).
void time_face_searches(const GridArrays& vol, int runs) {
  const int64_t elements = static_cast<int64_t>(vol.Number_of_Vol_Tets) +
                           vol.Number_of_Vol_Pents_5 + vol.Number_of_Vol_Pents_6 +
                           vol.Number_of_Vol_Hexs;
  const int64_t faces = static_cast<int64_t>(vol.Number_of_Surf_Trias) + vol.Number_of_Surf_Quads;
  // These runs need no prepare step. The lambdas read vol through the capture and ignore their own
  // grid.
  auto none = [](GridArrays&) {};
  time_it("GAMBIT boundary face search", "O(n)", elements + faces, runs, none,
          [&vol](GridArrays&) {
            JxArray<int> face_number, element_number;
            return jx3_find_gambit_boundary_faces(vol, face_number, element_number);
          });
  // One entry per element face (tet 4, pyramid 5, prism 5, hex 6) plus one per surface face. For
  // example, 1 tet and 2 trias give 6.
  const int64_t entries = 4 * static_cast<int64_t>(vol.Number_of_Vol_Tets) +
                          5 * static_cast<int64_t>(vol.Number_of_Vol_Pents_5) +
                          5 * static_cast<int64_t>(vol.Number_of_Vol_Pents_6) +
                          6 * static_cast<int64_t>(vol.Number_of_Vol_Hexs) + faces;
  time_it("cell face extraction", "O(n)", entries, runs, none, [&vol](GridArrays&) {
    int nt = 0, nq = 0, ids = 0;
    JxArray<int> id_value, id_count;
    JxArray<TriaFaceEntry> trias;
    JxArray<QuadFaceEntry> quads;
    return jx_cpp_extract_grid_faces(vol, &nt, &nq, &ids, id_value, id_count, trias, quads);
  });
  time_it("floor_sort (std::sort of the tet face keys)", "O(n log n)",
          4 * static_cast<int64_t>(vol.Number_of_Vol_Tets), runs, none, [&vol](GridArrays&) {
            // Local node positions of the four faces of each tet.
            static const int kFace[4][3] = {{0, 1, 3}, {1, 2, 3}, {3, 2, 0}, {0, 2, 1}};
            const int tets = vol.Number_of_Vol_Tets;
            std::vector<std::array<int, 4>> keys(4 * static_cast<size_t>(tets));
            size_t k = 0;
            for (int t = 1; t <= tets; ++t)
              for (const auto& f : kFace) {
                int a = vol.Vol_Tet_Connectivity[t][f[0]], b = vol.Vol_Tet_Connectivity[t][f[1]],
                    c = vol.Vol_Tet_Connectivity[t][f[2]];
                // Three compare-swaps sort a, b, c ascending. For example, (7, 3, 5) becomes (3,
                // 7, 5), then (3, 5, 7). The two tets of a shared face thus get keys equal in
                // their first three members, with the owner t last.
                if (a > b) std::swap(a, b);
                if (b > c) std::swap(b, c);
                if (a > b) std::swap(a, b);
                keys[k++] = {a, b, c, t};
              }
            std::sort(keys.begin(), keys.end());
            // The result reads the sorted keys. After a correct sort keys[0] <= keys[1], so the
            // status is 0.
            return keys.size() > 1 && keys[0] > keys[1] ? 1 : 0;
          });
}

}  // namespace

int main(int argc, char** argv) {
  // Only exactly three arguments, or four with "faces" last, are accepted.
  if (argc != 4 && !(argc == 5 && std::strcmp(argv[4], "faces") == 0)) {
    std::fprintf(stderr, "usage: bench_utils <grid.lb8.ugrid> <sheet_m> <runs> [faces]\n");
    return 2;
  }
  jx_message("TURN_OFF_jx_message_OUTPUT");
  int m = std::atoi(argv[2]);
  // At least one run, so time_it always has a median to print.
  int runs = std::max(1, std::atoi(argv[3]));
  GridArrays vol;
  if (!read_grid(argv[1], vol)) {
    std::fprintf(stderr, "bench_utils: cannot read %s\n", argv[1]);
    return 1;
  }
  // The face mode stops after the face searches; no sheet is generated.
  if (argc == 5) {
    time_face_searches(vol, runs);
    return 0;
  }
  // Work size of the volume utilities: nodes plus all surface faces and all volume elements.
  const int64_t vol_size = static_cast<int64_t>(vol.Number_of_Nodes) + vol.Number_of_Surf_Trias +
                           vol.Number_of_Surf_Quads + vol.Number_of_Vol_Tets +
                           vol.Number_of_Vol_Pents_5 + vol.Number_of_Vol_Pents_6 +
                           vol.Number_of_Vol_Hexs;
  auto from_vol = [&vol](GridArrays& g) { clone(vol, g); };

  time_it("boundary-first node order", "O(n)", vol_size, runs, from_vol, [](GridArrays& g) {
    int b = 0;
    return jx3_order_bnd_nodes_first(b, g);
  });
  time_it("grid edit (node compaction)", "O(n)", vol_size, runs, from_vol, [](GridArrays& g) {
    return jx_io_edit_grid(0, nullptr, 1, 1, 1, 1, 1, 1, g);
  });
  time_it("grid edit (-rm_ids 1 -rm_tet)", "O(n)", vol_size, runs, from_vol, [](GridArrays& g) {
    int ids[2] = {0, 1};
    return jx_io_edit_grid(1, ids, 1, 1, 1, 1, 1, 0, g);
  });
  time_it("boundary compaction (-b)", "O(n)", vol_size, runs, from_vol, [](GridArrays& g) {
    // The volume element counts are zeroed on the clone, so only the nodes and surface faces stay
    // counted for jx3_keep_bnd_nodes.
    g.Number_of_Vol_Tets = g.Number_of_Vol_Pents_5 = g.Number_of_Vol_Pents_6 = 0;
    g.Number_of_Vol_Hexs = 0;
    JxArray<int> map;
    int b = 0;
    return jx3_keep_bnd_nodes(1, b, g, map);
  });
  time_it("volume ID renumbering", "O(n log n)", vol.Number_of_Vol_Tets, runs, from_vol,
          [](GridArrays& g) {
            int distinct = 0, largest = 0, smallest = 0;
            // Length passed to jx_renumber_ids: elements of every kind. Vol_ID serves as both
            // input and output.
            int64_t e = static_cast<int64_t>(g.Number_of_Vol_Tets) + g.Number_of_Vol_Pents_5 +
                        g.Number_of_Vol_Pents_6 + g.Number_of_Vol_Hexs;
            return jx_renumber_ids(e, 0, &distinct, &largest, &smallest, g.Vol_ID.data(),
                                   g.Vol_ID.data(), nullptr);
          });

  // Computed in 64 bits.
  const int64_t cells = static_cast<int64_t>(m) * m;
  // The sheet is built as trias here, so the tria count 2 * cells is both the work size and the
  // renumbered length.
  time_it("surface ID renumbering (-idr)", "O(n log n)", 2 * cells, runs,
          [m](GridArrays& g) { make_sheet(m, true, g); },
          [](GridArrays& g) {
            int distinct = 0, largest = 0, smallest = 0;
            return jx_renumber_ids(g.Number_of_Surf_Trias, 0, &distinct, &largest, &smallest,
                                   g.Surf_ID.data(), g.Surf_ID.data(), nullptr);
          });
  time_it("separation by surface ID (-br)", "O(n log n)", 2 * cells, runs,
          [m](GridArrays& g) { make_sheet(m, true, g); },
          [](GridArrays& g) { return jx3_separate_surf_ids(g); });
  // The sheet is built as quads so there is something to split, giving cells quads.
  time_it("quad splitting (-no_quad)", "O(n)", cells, runs,
          [m](GridArrays& g) { make_sheet(m, false, g); },
          [](GridArrays& g) { return jx3_split_quads(g); });
  return 0;
}

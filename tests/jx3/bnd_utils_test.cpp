// Boundary and ID utilities: surface node maps, surface nodes first, quad
// splitting and separation by surface ID.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <climits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "jx/jx_alloc.h"
#include "jx/jx_message.h"
#include "jx3/jx3_bnd.h"

namespace {

// Coordinates with no exact binary form, distinct per node.
Dbl3 point(int i) { return {0.1 * i, i / 3.0, 1.0 / (i + 7)}; }

template <class T>
void fill_array(JxArray<T>& a, const std::vector<T>& v) {
  int err = 0;
  a.alloc(&err, static_cast<int64_t>(v.size()) + 1);
  ASSERT_EQ(err, 0);
  // Slot 0 is set to a default value so the array is fully initialised; from_grid never reads it,
  // so it takes no part in any comparison.
  a[0] = T{};
  // Element v[i] lands at a[i + 1], which gives the 1-based indexing the grid arrays use. An empty
  // vector still allocates the single slot 0.
  for (size_t i = 0; i < v.size(); ++i) a[i + 1] = v[i];
}

// Inverse of fill_array: reads slots 1..count into a 0-based vector. A count of zero or less
// yields an empty vector.
template <class T>
std::vector<T> to_vector(const JxArray<T>& a, int count) {
  std::vector<T> v;
  for (int i = 1; i <= count; ++i) v.push_back(a[i]);
  return v;
}

// Plain, comparable copy of the parts of a grid the utilities touch.
struct Plain {
  // Per-node vectors (xyz, bl, ins) hold N entries. Per-face vectors (id, bc, rc) hold one entry
  // per tria and then one per quad, in that order, which is the layout from_grid reads back.
  int N = 0;
  std::vector<Dbl3> xyz;
  std::vector<double> bl, ins;
  std::vector<Int3> tria;
  std::vector<Int4> quad, tet;
  std::vector<int> id, bc, rc;
  // edge and edge_id must be the same length; to_grid writes both or neither.
  std::vector<Int2> edge;
  std::vector<int> edge_id;
  // Defaulted equality compares every member, so a whole grid can be checked with one EXPECT_EQ.
  bool operator==(const Plain&) const = default;
};

// A grid with coordinates point(i), per-node doubles 1000 + i and 2000 + i,
// the given faces and per-face values (IDs 1 when not given).
Plain plain(int N, std::vector<Int3> tria, std::vector<Int4> quad = {}) {
  Plain p;
  p.N = N;
  for (int i = 1; i <= N; ++i) {
    p.xyz.push_back(point(i));
    p.bl.push_back(1000 + i);
    p.ins.push_back(2000 + i);
  }
  p.tria = std::move(tria);
  p.quad = std::move(quad);
  // Faces are numbered over trias and then quads. Face f gets BC flag 10 + f and reconnection flag
  // f % 3; for three faces that gives flags 11, 12, 13 and reconnection 1, 2, 0.
  size_t F = p.tria.size() + p.quad.size();
  for (size_t f = 1; f <= F; ++f) {
    p.id.push_back(1);
    p.bc.push_back(static_cast<int>(10 + f));
    p.rc.push_back(static_cast<int>(f % 3));
  }
  return p;
}

// The quad, tet and edge arrays are allocated only when they are non-empty, so grids without them
// leave those arrays absent. Tria and per-face arrays are always allocated, with just slot 0 when
// they are empty.
void to_grid(const Plain& p, GridArrays& g) {
  g.Number_of_Nodes = p.N;
  g.Number_of_Surf_Trias = static_cast<int>(p.tria.size());
  g.Number_of_Surf_Quads = static_cast<int>(p.quad.size());
  g.Number_of_Vol_Tets = static_cast<int>(p.tet.size());
  g.Number_of_Surf_Edges = static_cast<int>(p.edge.size());
  fill_array(g.Coordinates, p.xyz);
  fill_array(g.BL_Thickness, p.bl);
  fill_array(g.Initial_Normal_Spacing, p.ins);
  fill_array(g.Surf_Tria_Connectivity, p.tria);
  if (!p.quad.empty()) fill_array(g.Surf_Quad_Connectivity, p.quad);
  if (!p.tet.empty()) fill_array(g.Vol_Tet_Connectivity, p.tet);
  fill_array(g.Surf_ID, p.id);
  fill_array(g.Surf_Grid_BC_Flag, p.bc);
  fill_array(g.Surf_Reconnection_Flag, p.rc);
  if (!p.edge.empty()) {
    fill_array(g.Surf_Edge_Connectivity, p.edge);
    fill_array(g.Surf_Edge_ID, p.edge_id);
  }
}

// All counts come from g, so the result shows whatever counts the routine under test left behind.
// Per-face vectors read trias + quads entries, which matches to_grid.
Plain from_grid(const GridArrays& g) {
  Plain p;
  p.N = g.Number_of_Nodes;
  p.xyz = to_vector(g.Coordinates, p.N);
  p.bl = to_vector(g.BL_Thickness, p.N);
  p.ins = to_vector(g.Initial_Normal_Spacing, p.N);
  p.tria = to_vector(g.Surf_Tria_Connectivity, g.Number_of_Surf_Trias);
  if (g.Number_of_Surf_Quads > 0) p.quad = to_vector(g.Surf_Quad_Connectivity, g.Number_of_Surf_Quads);
  if (g.Number_of_Vol_Tets > 0) p.tet = to_vector(g.Vol_Tet_Connectivity, g.Number_of_Vol_Tets);
  int F = g.Number_of_Surf_Trias + g.Number_of_Surf_Quads;
  p.id = to_vector(g.Surf_ID, F);
  p.bc = to_vector(g.Surf_Grid_BC_Flag, F);
  p.rc = to_vector(g.Surf_Reconnection_Flag, F);
  if (g.Number_of_Surf_Edges > 0) {
    p.edge = to_vector(g.Surf_Edge_Connectivity, g.Number_of_Surf_Edges);
    p.edge_id = to_vector(g.Surf_Edge_ID, g.Number_of_Surf_Edges);
  }
  return p;
}

// Runs f with the n-th allocation failing, for n = 1, 2, ... until f
// succeeds; error output is switched off meanwhile.  Returns the results
// seen on the way.
template <class F>
std::set<int> each_allocation_failing(F f) {
  std::set<int> seen;
  jx_error_message("TURN_OFF_jx_error_message_OUTPUT");
  // At most 99 attempts are made; if f never succeeds, the set holds every failure code seen.
  for (int n = 1; n < 100; ++n) {
    jx_alloc_fail_after(n);
    int status = f();
    // Switched back to 0 straight after f, before the test does anything else, so its own
    // allocations are not made to fail.
    jx_alloc_fail_after(0);
    // The successful status is not inserted, so the set contains only failure codes. A routine
    // with two allocations fails at n = 1 and n = 2 and succeeds at n = 3.
    if (status == 0) break;
    seen.insert(status);
  }
  jx_error_message("TURN_ON_jx_error_message_OUTPUT");
  return seen;
}

// ---------------------------------------------------------------------------
// Surface node map

// Nodes 1 and 3 are used by no face; 2, 4, 5, 6, 7 are surface nodes.
Plain seven_nodes() {
  // The tria (2,5,4) and the quad (4,5,7,6) cover nodes 2, 4, 5, 6 and 7. Edge (1,2) touches node
  // 1, which no face uses.
  Plain p = plain(7, {{2, 5, 4}}, {{4, 5, 7, 6}});
  p.edge = {{2, 4}, {1, 2}, {6, 7}};
  p.edge_id = {31, 32, 33};
  return p;
}

TEST(KeepBndNodes, MapModesNumberSurfaceNodesFirst) {
  struct Row {
    int mode;
    std::vector<int> map;
  };
  // Mode 0 numbers the surface nodes 1..5 in old order (2→1, 4→2, 5→3, 6→4, 7→5) and maps the
  // others to 0. Mode -1 also numbers the unused nodes 1 and 3 after them, as 6 and 7.
  const Row rows[] = {{0, {0, 1, 0, 2, 3, 4, 5}}, {-1, {6, 1, 7, 2, 3, 4, 5}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    GridArrays g;
    Plain p = seven_nodes();
    to_grid(p, g);
    JxArray<int> map;
    // Starts at a value the routine must overwrite, so a stale B would be caught.
    int B = -5;
    ASSERT_EQ(jx3_keep_bnd_nodes(row.mode, B, g, map), 0);
    EXPECT_EQ(B, 5);
    EXPECT_EQ(to_vector(map, 7), row.map);
    EXPECT_EQ(from_grid(g), p);  // the map modes change nothing

    // The read-only form used by the writers gives the same map.
    JxArray<int> map2;
    int B2 = 0;
    // Overload taking counts and raw arrays: 7 nodes, 1 tria, 1 quad. The map must match the one
    // from the grid form.
    ASSERT_EQ(jx3_keep_bnd_nodes(row.mode, B2, 7, 1, 1, g.Surf_Tria_Connectivity.data(),
                                 g.Surf_Quad_Connectivity.data(), map2),
              0);
    EXPECT_EQ(B2, 5);
    EXPECT_EQ(to_vector(map2, 7), row.map);
  }
}

TEST(KeepBndNodes, Mode1CompactsNodesAndMovesPerNodeData) {
  GridArrays g;
  Plain p = seven_nodes();
  to_grid(p, g);
  JxArray<int> map;
  int B = 0;
  ASSERT_EQ(jx3_keep_bnd_nodes(1, B, g, map), 0);
  EXPECT_EQ(B, 5);
  // Mode 1 changes the grid itself and produces no map.
  EXPECT_FALSE(map.present());

  // old_of_new[n] is the old number of the node now at n; entry 0 pads the 1-based indexing.
  const int old_of_new[] = {0, 2, 4, 5, 6, 7};
  for (int n = 1; n <= 5; ++n) {
    EXPECT_EQ(g.Coordinates[n], point(old_of_new[n])) << n;
    EXPECT_EQ(g.BL_Thickness[n], 1000 + old_of_new[n]) << n;
    EXPECT_EQ(g.Initial_Normal_Spacing[n], 2000 + old_of_new[n]) << n;
  }
  // Tria (2,5,4) becomes (1,3,2) under 2→1, 5→3, 4→2; quad (4,5,7,6) becomes (2,3,5,4) the same
  // way.
  EXPECT_EQ(g.Surf_Tria_Connectivity[1], (Int3{1, 3, 2}));
  EXPECT_EQ(g.Surf_Quad_Connectivity[1], (Int4{2, 3, 5, 4}));
  // Edge (1, 2) leaves the surface and goes; the others follow their nodes.
  ASSERT_EQ(g.Number_of_Surf_Edges, 2);
  // Edge (2,4) becomes (1,2) and edge (6,7) becomes (4,5). The edge IDs stay with their edges.
  EXPECT_EQ(g.Surf_Edge_Connectivity[1], (Int2{1, 2}));
  EXPECT_EQ(g.Surf_Edge_Connectivity[2], (Int2{4, 5}));
  EXPECT_EQ(g.Surf_Edge_ID[1], 31);
  EXPECT_EQ(g.Surf_Edge_ID[2], 33);
  EXPECT_EQ(g.Number_of_Nodes, 7);  // left to the caller
}

TEST(KeepBndNodes, Mode1WithSurfaceNodesAlreadyFirstMovesNothing) {
  GridArrays g;
  Plain p = plain(5, {{1, 2, 3}});
  p.edge = {{1, 3}, {3, 5}};
  p.edge_id = {1, 2};
  to_grid(p, g);
  JxArray<int> map;
  int B = 0;
  ASSERT_EQ(jx3_keep_bnd_nodes(1, B, g, map), 0);
  EXPECT_EQ(B, 3);
  Plain q = from_grid(g);
  // Edge (3,5) is dropped because node 5 is on no face; no node moves, so everything else compares
  // equal.
  p.edge = {{1, 3}};
  p.edge_id = {1};
  EXPECT_EQ(q, p);
}

TEST(KeepBndNodes, NodeNumbersOutsideTheGridAreNeverUsedAsIndex) {
  GridArrays g;
  // Tria nodes 9 and -2 lie outside 1..5. Only nodes 1 and 3 count as surface nodes, so B is 2.
  Plain p = plain(5, {{1, 3, 9}, {-2, 3, 1}});
  to_grid(p, g);
  JxArray<int> map;
  int B = 0;
  ASSERT_EQ(jx3_keep_bnd_nodes(1, B, g, map), 0);
  EXPECT_EQ(B, 2);
  // Node 3 becomes 2, while the out-of-range numbers 9 and -2 pass through unchanged.
  EXPECT_EQ(g.Surf_Tria_Connectivity[1], (Int3{1, 2, 9}));
  EXPECT_EQ(g.Surf_Tria_Connectivity[2], (Int3{-2, 2, 1}));
  EXPECT_EQ(g.Coordinates[2], point(3));
}

TEST(KeepBndNodes, AllocationFailureReports100314) {
  GridArrays g;
  to_grid(seven_nodes(), g);
  auto seen = each_allocation_failing([&] {
    JxArray<int> map;
    int B = 0;
    // In mode 1 every failing allocation point must report the same code.
    return jx3_keep_bnd_nodes(1, B, g, map);
  });
  EXPECT_EQ(seen, std::set<int>{100314});
}

// ---------------------------------------------------------------------------
// Surface nodes first

// Six nodes; the surface tria uses 6, 2, 4, the tets use all of them.
Plain interleaved(int offset) {
  // Offset 0 gives 1-based node numbers; offset -1 describes the same grid numbered 0..5.
  Plain p = plain(6, {{6, 2, 4}});
  p.tet = {{1, 2, 4, 6}, {3, 5, 2, 4}};
  p.edge = {{2, 6}, {1, 3}};
  p.edge_id = {7, 8};
  for (Int3& t : p.tria)
    for (int& n : t) n += offset;
  for (Int4& t : p.tet)
    for (int& n : t) n += offset;
  for (Int2& e : p.edge)
    for (int& n : e) n += offset;
  return p;
}

TEST(OrderBndNodesFirst, SurfaceNodesComeFirstFromOneAndZeroBasedGrids) {
  for (int offset : {0, -1}) {
    SCOPED_TRACE(offset);
    GridArrays g;
    to_grid(interleaved(offset), g);
    int B = 0;
    // For both offsets the result is 1-based. With offset -1, the input tria (5,1,3) comes out as
    // (3,1,2), the same as with offset 0.
    ASSERT_EQ(jx3_order_bnd_nodes_first(B, g), 0);
    EXPECT_EQ(B, 3);
    // new numbers: 2->1, 4->2, 6->3, 1->4, 3->5, 5->6
    const int old_of_new[] = {0, 2, 4, 6, 1, 3, 5};
    for (int n = 1; n <= 6; ++n) {
      EXPECT_EQ(g.Coordinates[n], point(old_of_new[n])) << n;
      EXPECT_EQ(g.BL_Thickness[n], 1000 + old_of_new[n]) << n;
      EXPECT_EQ(g.Initial_Normal_Spacing[n], 2000 + old_of_new[n]) << n;
    }
    EXPECT_EQ(g.Surf_Tria_Connectivity[1], (Int3{3, 1, 2}));
    // Tet (1,2,4,6) maps to (4,1,2,3) and tet (3,5,2,4) to (5,6,1,2).
    EXPECT_EQ(g.Vol_Tet_Connectivity[1], (Int4{4, 1, 2, 3}));
    EXPECT_EQ(g.Vol_Tet_Connectivity[2], (Int4{5, 6, 1, 2}));
    EXPECT_EQ(g.Surf_Edge_Connectivity[1], (Int2{1, 3}));
    EXPECT_EQ(g.Surf_Edge_Connectivity[2], (Int2{4, 5}));
  }
}

TEST(OrderBndNodesFirst, FirstNonPositiveFaceOrElementDecidesTheShift) {
  struct Row {
    const char* name;
    Int3 tria;
    Int4 tet;
    Int3 tria_after;
    Int4 tet_after;
  };
  // Trias are scanned first, then tets, and the first entry ≤ 0 decides. A zero shifts every
  // number up by 1; a negative value means no shift. In row 1, the tet's 0 makes the tria (2,3,4)
  // and the tet (1,2,3,4); 2, 3, 4 then become 1, 2, 3 and node 1 becomes 4.
  const Row rows[] = {
      // shifted to (2,3,4) and (1,2,3,4), then 2,3,4 come first
      {"zero in a tet after positive trias", {1, 2, 3}, {0, 1, 2, 3}, {1, 2, 3}, {4, 1, 2, 3}},
      {"zero in the first tria", {0, 1, 2}, {0, 1, 2, 3}, {1, 2, 3}, {1, 2, 3, 4}},
      // no shift; the numbers outside the grid stay as they are
      {"negative tria before a zero tet", {-1, 1, 2}, {0, 1, 2, 3}, {-1, 1, 2}, {0, 1, 2, 3}},
      {"all positive", {1, 2, 3}, {1, 2, 3, 4}, {1, 2, 3}, {1, 2, 3, 4}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    GridArrays g;
    Plain p = plain(4, {row.tria});
    p.tet = {row.tet};
    to_grid(p, g);
    int B = 0;
    ASSERT_EQ(jx3_order_bnd_nodes_first(B, g), 0);
    EXPECT_EQ(g.Surf_Tria_Connectivity[1], row.tria_after);
    EXPECT_EQ(g.Vol_Tet_Connectivity[1], row.tet_after);
  }
}

TEST(OrderBndNodesFirst, AllocationFailuresReportTheirNumbers) {
  GridArrays g;
  to_grid(interleaved(0), g);
  Plain before = from_grid(g);
  auto seen = each_allocation_failing([&] {
    int B = 0;
    int status = jx3_order_bnd_nodes_first(B, g);
    // A failed call must leave the grid exactly as it was, so the next attempt starts from the
    // same input.
    if (status != 0) {
      EXPECT_EQ(from_grid(g), before);
    }
    return status;
  });
  // Two different allocation points report two different codes.
  EXPECT_EQ(seen, (std::set<int>{100314, 100315}));
}

// ---------------------------------------------------------------------------
// Quad splitting

enum Diagonal { D13, D24 };

// corners holds P1..P4. D13 expects the trias (1,2,3) and (3,4,1); D24 expects (2,3,4) and
// (4,1,2).
struct SplitRow {
  const char* name;
  std::vector<Dbl3> corners;
  bool other_faces;  // two trias over the corners give every corner valence 3
  Diagonal expected;
};

// Has no exact binary form, so the shifted square is not built from exact values.
const double kThird = 1.0 / 3.0;

// Each row is one quad over nodes 1..4. Rows 3 and 4 share their geometry and differ only in the
// extra trias, so the valence rule alone flips the choice. Rows 9 and 10 differ only in P3's x
// (1.03 against 1.033).
const SplitRow kSplitRows[] = {
    {"planar square: both splits tie", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true, D13},
    {"scaled square off the axes",
     {{0.1, kThird, 0.2}, {1.1, kThird, 0.2}, {1.1, 1 + kThird, 0.2}, {0.1, 1 + kThird, 0.2}},
     true,
     D13},
    {"obtuse corner at P2 opposite n1-n3",
     {{0, 0, 0}, {1, -0.2, 0}, {2, 0, 0}, {1, 1, 0}},
     true,
     D24},
    {"same quad with a corner of valence 1", {{0, 0, 0}, {1, -0.2, 0}, {2, 0, 0}, {1, 1, 0}}, false,
     D13},
    {"P1 P2 P3 in a line (N = 0)", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}}, true, D24},
    {"P1 P3 P4 in a line (R = 0)", {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {2, 0, 0}}, true, D24},
    {"P2 P3 P4 in a line (U = 0)", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0}}, true, D13},
    // P1, P2, P4 in a line: the corner measures alone would pick n2-n4
    // (about -100 at P2 against -24.5 at P3).
    {"P1 P2 P4 in a line (V = 0)", {{0, 0, 0}, {1, 0, 0}, {1.5, -0.05, 0}, {2, 0, 0}}, true, D13},
    {"X < Z below the 0.001 threshold", {{0, 0, 0}, {1, 0, 0}, {1.03, 1, 0}, {0, 1, 0}}, true, D13},
    {"X < Z above the 0.001 threshold", {{0, 0, 0}, {1, 0, 0}, {1.033, 1, 0}, {0, 1, 0}}, true,
     D24},
};

class SplitQuads : public testing::TestWithParam<SplitRow> {};

TEST_P(SplitQuads, ChoosesTheDiagonal) {
  const SplitRow& row = GetParam();
  // With other_faces set, trias (1,2,3) and (3,4,1) come before the quad, so T is 2 and the quad
  // is face 3.
  Plain p = plain(4, {}, {{1, 2, 3, 4}});
  if (row.other_faces) p = plain(4, {{1, 2, 3}, {3, 4, 1}}, {{1, 2, 3, 4}});
  p.xyz = row.corners;
  const int T = static_cast<int>(p.tria.size());
  // The last per-face entry belongs to the quad; both new trias must inherit ID 9.
  p.id.back() = 9;
  GridArrays g;
  to_grid(p, g);
  ASSERT_EQ(jx3_split_quads(g), 0);
  // The two new trias are appended after the T existing ones.
  ASSERT_EQ(g.Number_of_Surf_Trias, T + 2);
  EXPECT_EQ(g.Number_of_Surf_Quads, 0);
  EXPECT_FALSE(g.Surf_Quad_Connectivity.present());
  if (row.expected == D13) {
    EXPECT_EQ(g.Surf_Tria_Connectivity[T + 1], (Int3{1, 2, 3}));
    EXPECT_EQ(g.Surf_Tria_Connectivity[T + 2], (Int3{3, 4, 1}));
  } else {
    EXPECT_EQ(g.Surf_Tria_Connectivity[T + 1], (Int3{2, 3, 4}));
    EXPECT_EQ(g.Surf_Tria_Connectivity[T + 2], (Int3{4, 1, 2}));
  }
  for (int t = T + 1; t <= T + 2; ++t) {
    EXPECT_EQ(g.Surf_ID[t], 9);
    // The BC flag comes from the quad, whose face number is T + 1, as assigned by plain().
    EXPECT_EQ(g.Surf_Grid_BC_Flag[t], 10 + T + 1);
    // Both new trias get reconnection flag 5, whatever value the quad had.
    EXPECT_EQ(g.Surf_Reconnection_Flag[t], 5);
  }
  for (int t = 1; t <= T; ++t) {  // the old trias keep everything
    EXPECT_EQ(g.Surf_Tria_Connectivity[t], p.tria[t - 1]);
    EXPECT_EQ(g.Surf_Reconnection_Flag[t], p.rc[t - 1]);
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, SplitQuads, testing::ValuesIn(kSplitRows),
                         [](const testing::TestParamInfo<SplitRow>& info) {
                           // Characters that are not alphanumeric become '_', because gtest
                           // accepts only letters, digits and underscores in parameter names.
                           std::string s = info.param.name;
                           for (char& c : s)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return s;
                         });

TEST(SplitQuadsValence, QuadsCountTowardsValence) {
  // The obtuse kite twice: each corner is used by two quads, so the geometry
  // decides for both.
  Plain p = plain(4, {}, {{1, 2, 3, 4}, {1, 2, 3, 4}});
  p.xyz = {{0, 0, 0}, {1, -0.2, 0}, {2, 0, 0}, {1, 1, 0}};
  GridArrays g;
  to_grid(p, g);
  ASSERT_EQ(jx3_split_quads(g), 0);
  // Trias 1 and 3 are the first of each quad's pair. Both quads take n2-n4, as the obtuse kite
  // does when it has neighbouring faces.
  for (int t : {1, 3}) EXPECT_EQ(g.Surf_Tria_Connectivity[t], (Int3{2, 3, 4}));
}

TEST(SplitQuadsOrder, QuadsWithBcFlag7ComeFirst) {
  // Quads 1..5 with BC flags 0 7 0 7 7: the swaps 1<->5 and 3<->4 give the
  // order 5 2 4 3 1.
  std::vector<Int4> quads;
  // Quad j uses nodes j..j+3, so the quads overlap in a strip of 8 nodes.
  for (int j = 1; j <= 5; ++j) quads.push_back({j, j + 1, j + 2, j + 3});
  Plain p = plain(8, {{1, 2, 3}}, quads);
  const int flags[] = {0, 7, 0, 7, 7};
  for (int j = 1; j <= 5; ++j) {
    // Index j is face j + 1, because face 1 is the tria; so this sets quad j.
    p.bc[j] = flags[j - 1];
    p.id[j] = 100 + j;
  }
  GridArrays g;
  to_grid(p, g);
  ASSERT_EQ(jx3_split_quads(g), 0);
  // The original tria plus 5 quads × 2 trias gives 11.
  ASSERT_EQ(g.Number_of_Surf_Trias, 11);
  const int order[] = {5, 2, 4, 3, 1};
  for (int j = 1; j <= 5; ++j) {
    int q = order[j - 1];
    SCOPED_TRACE(j);
    // corners of valence 1 exist in this strip, so always n1-n3
    EXPECT_EQ(g.Surf_Tria_Connectivity[1 + 2 * j - 1], (Int3{q, q + 1, q + 2}));
    EXPECT_EQ(g.Surf_Tria_Connectivity[1 + 2 * j], (Int3{q + 2, q + 3, q}));
    for (int t : {1 + 2 * j - 1, 1 + 2 * j}) {
      EXPECT_EQ(g.Surf_ID[t], 100 + q);
      EXPECT_EQ(g.Surf_Grid_BC_Flag[t], flags[q - 1]);
      EXPECT_EQ(g.Surf_Reconnection_Flag[t], 5);
    }
  }
}

TEST(SplitQuadsInput, NodeOutsideTheGridSplitsWithoutCoordinates) {
  // Quad (1,2,9,4) and tria (9,2,1) use node 9, which lies beyond the 4 nodes; the expected split
  // is n1-n3.
  Plain p = plain(4, {{1, 2, 3}, {3, 4, 1}, {9, 2, 1}}, {{1, 2, 9, 4}});
  GridArrays g;
  to_grid(p, g);
  ASSERT_EQ(jx3_split_quads(g), 0);
  EXPECT_EQ(g.Surf_Tria_Connectivity[4], (Int3{1, 2, 9}));
  EXPECT_EQ(g.Surf_Tria_Connectivity[5], (Int3{9, 4, 1}));
}

TEST(SplitQuadsFailure, AllocationFailureKeepsCounts) {
  Plain p = plain(4, {{1, 2, 3}}, {{1, 2, 3, 4}});
  GridArrays g;
  to_grid(p, g);
  auto seen = each_allocation_failing([&] {
    int status = jx3_split_quads(g);
    if (status != 0) {
      // After a failure the counts and the quad are untouched.
      EXPECT_EQ(g.Number_of_Surf_Trias, 1);
      EXPECT_EQ(g.Number_of_Surf_Quads, 1);
      EXPECT_EQ(g.Surf_Quad_Connectivity[1], (Int4{1, 2, 3, 4}));
    }
    return status;
  });
  EXPECT_EQ(seen, std::set<int>{100300});
  // The final attempt succeeded, so the grid now holds 1 + 2 trias.
  EXPECT_EQ(g.Number_of_Surf_Trias, 3);
}

// ---------------------------------------------------------------------------
// Separation by surface ID: a literal transcription of the pairwise-swap
// procedure, slow (passes over the whole grid for every ID value), used as
// the reference for the routine.

void literal_separate(Plain& p) {
  const int T = static_cast<int>(p.tria.size());
  // Only trias are handled. Fewer than two trias, or a single ID value, leaves the grid unchanged.
  if (T < 2) return;
  int lo_id = *std::min_element(p.id.begin(), p.id.end());
  int hi_id = *std::max_element(p.id.begin(), p.id.end());
  if (lo_id == hi_id) return;
  // 1-based views
  auto id = [&](int i) -> int& { return p.id[i - 1]; };
  auto tria = [&](int i) -> Int3& { return p.tria[i - 1]; };

  // Trias into blocks of ascending ID.
  int s = 1;
  // Every value from lo_id to hi_id is tried, including absent ones; for those, lo stays at s and
  // hi runs to 0. The swaps are not stable, so the reference has to copy them exactly. Example:
  // IDs {2,1}, v = 1: lo = 1 and hi = 2 swap, then lo reaches 2, hi reaches 1, and the loop stops.
  for (int v = lo_id; v <= hi_id; ++v) {
    int lo = s, hi = T;
    for (;;) {
      while (lo <= T && id(lo) == v) ++lo;
      while (hi >= 1 && id(hi) != v) --hi;
      if (lo >= hi) break;
      std::swap(tria(lo), tria(hi));
      std::swap(id(lo), id(hi));
      std::swap(p.bc[lo - 1], p.bc[hi - 1]);
      std::swap(p.rc[lo - 1], p.rc[hi - 1]);
    }
    // Later values search only from here on, past the block already placed.
    s = lo;
  }

  std::set<int> ids(p.id.begin(), p.id.end());
  // Copies of shared nodes, ID by ID.
  for (int v : ids) {
    std::set<int> mine, others;
    for (int i = 1; i <= T; ++i)
      for (int n : tria(i)) (id(i) == v ? mine : others).insert(n);
    std::map<int, int> copy;
    for (int n : mine)
      if (others.count(n)) {
        // Copies are numbered in ascending order of the original node, because mine is a std::set.
        // In the two-tria test, 1→5 and 3→6.
        copy[n] = ++p.N;
        p.xyz.push_back(p.xyz[n - 1]);
        p.bl.push_back(p.bl[n - 1]);
        p.ins.push_back(p.ins[n - 1]);
      }
    // Only trias of ID v move to the copies; other IDs keep the originals.
    for (int i = 1; i <= T; ++i)
      if (id(i) == v)
        for (int& n : tria(i))
          if (copy.count(n)) n = copy[n];
  }

  // Nodes into blocks by the ID of the last tria using them.
  const int none = INT_MIN;  // an ID that never occurs in these tests
  // The tag is the ID of the last tria, in sorted order, that uses the node. Unused nodes keep
  // none, so they end up after every block.
  std::vector<int> tag(p.N + 1, none);
  for (int i = 1; i <= T; ++i)
    for (int n : tria(i)) tag[n] = id(i);
  s = 1;
  for (int v : ids) {
    std::vector<int> map(p.N + 1);
    for (int n = 0; n <= p.N; ++n) map[n] = n;
    // The same two-pointer swap as for the trias, now over nodes. map records each swap; every
    // position is swapped at most once per value, because lo only rises and hi only falls.
    int lo = s, hi = p.N;
    for (;;) {
      while (lo <= p.N && tag[lo] == v) ++lo;
      while (hi >= 1 && tag[hi] != v) --hi;
      if (lo >= hi) break;
      std::swap(p.xyz[lo - 1], p.xyz[hi - 1]);
      std::swap(p.bl[lo - 1], p.bl[hi - 1]);
      std::swap(p.ins[lo - 1], p.ins[hi - 1]);
      std::swap(tag[lo], tag[hi]);
      // Connectivity is remapped once per ID, after all its swaps; tets and edges follow even
      // though their nodes were never copied.
      map[lo] = hi;
      map[hi] = lo;
    }
    s = lo;
    for (Int3& t : p.tria)
      for (int& n : t) n = map[n];
    for (Int4& t : p.tet)
      for (int& n : t) n = map[n];
    for (Int2& e : p.edge)
      for (int& n : e) n = map[n];
  }
}

TEST(SeparateSurfIds, TwoSurfacesSharingAnEdge) {
  // (1,2,3) with ID 2 and (1,3,4) with ID 1 share the edge 1-3.
  Plain p = plain(4, {{1, 2, 3}, {1, 3, 4}});
  p.id = {2, 1};
  p.edge = {{1, 2}};
  p.edge_id = {5};
  GridArrays g;
  to_grid(p, g);
  ASSERT_EQ(jx3_separate_surf_ids(g), 0);
  ASSERT_EQ(g.Number_of_Nodes, 6);  // two copies
  // ID 1 first; its tria used the copies 5 (of 1) and 6 (of 3), then the
  // ID 1 nodes 6, 5, 4 took positions 1, 2, 3 by swaps with 1, 2, 3.
  EXPECT_EQ(g.Surf_ID[1], 1);
  EXPECT_EQ(g.Surf_ID[2], 2);
  // BC and reconnection flags move with their trias.
  EXPECT_EQ(g.Surf_Grid_BC_Flag[1], 12);
  EXPECT_EQ(g.Surf_Grid_BC_Flag[2], 11);
  EXPECT_EQ(g.Surf_Reconnection_Flag[1], 2);
  EXPECT_EQ(g.Surf_Reconnection_Flag[2], 1);
  EXPECT_EQ(g.Surf_Tria_Connectivity[1], (Int3{2, 1, 3}));
  EXPECT_EQ(g.Surf_Tria_Connectivity[2], (Int3{6, 5, 4}));
  // Node 1 holds old node 6's data, which is the copy of 3, so it shows point(3).
  const int source[] = {0, 3, 1, 4, 3, 2, 1};  // old node whose data each node holds
  for (int n = 1; n <= 6; ++n) {
    EXPECT_EQ(g.Coordinates[n], point(source[n])) << n;
    EXPECT_EQ(g.BL_Thickness[n], 1000 + source[n]) << n;
    EXPECT_EQ(g.Initial_Normal_Spacing[n], 2000 + source[n]) << n;
  }
  // The edge keeps the nodes that kept their old numbers.
  EXPECT_EQ(g.Surf_Edge_Connectivity[1], (Int2{6, 5}));

  // A fresh grid from the same input must equal the reference applied to the whole Plain.
  GridArrays h;
  to_grid(p, h);
  literal_separate(p);
  ASSERT_EQ(jx3_separate_surf_ids(h), 0);
  EXPECT_EQ(from_grid(h), p);
}

TEST(SeparateSurfIds, OneSurfaceOrOneTriaIsLeftAlone) {
  // Two trias sharing ID 1, and a single tria, both come back unchanged.
  for (Plain p : {plain(4, {{1, 2, 3}, {1, 3, 4}}), plain(3, {{3, 2, 1}})}) {
    GridArrays g;
    to_grid(p, g);
    ASSERT_EQ(jx3_separate_surf_ids(g), 0);
    EXPECT_EQ(from_grid(g), p);
  }
}

// Random surfaces with shared nodes, unused nodes, IDs with gaps and below
// 1, a tet and edges.
Plain random_surface(std::mt19937& rng) {
  // Between 3 and 30 nodes and 2 to 60 trias; IDs are drawn from -2..9.
  std::uniform_int_distribution<int> nodes_d(3, 30), trias_d(2, 60), id_d(-2, 9);
  int N = nodes_d(rng), T = trias_d(rng);
  std::uniform_int_distribution<int> node_d(1, N);
  // The pool may repeat a value, so the number of distinct IDs can be smaller than id_count.
  int id_count = std::uniform_int_distribution<int>(1, 6)(rng);
  std::vector<int> pool;
  for (int k = 0; k < id_count; ++k) pool.push_back(id_d(rng));
  std::uniform_int_distribution<int> pick(0, id_count - 1);
  std::vector<Int3> trias;
  for (int i = 0; i < T; ++i) trias.push_back({node_d(rng), node_d(rng), node_d(rng)});
  Plain p = plain(N, trias);
  for (int i = 0; i < T; ++i) p.id[i] = pool[pick(rng)];
  p.tet = {{node_d(rng), node_d(rng), node_d(rng), node_d(rng)}};
  p.edge = {{node_d(rng), node_d(rng)}, {node_d(rng), node_d(rng)}};
  p.edge_id = {1, 2};
  return p;
}

TEST(SeparateSurfIds, MatchesThePairwiseSwapProcedureOnRandomSurfaces) {
  // A fixed seed makes every round reproducible.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    Plain p = random_surface(rng);
    GridArrays g;
    to_grid(p, g);
    ASSERT_EQ(jx3_separate_surf_ids(g), 0);
    literal_separate(p);
    Plain q = from_grid(g);
    // The smaller checks come first, so a failure names the first part that differs.
    ASSERT_EQ(q.N, p.N);
    ASSERT_EQ(q.tria, p.tria);
    ASSERT_EQ(q.id, p.id);
    ASSERT_EQ(q, p);

    // Every node is used by one surface only, and the blocks ascend.
    std::map<int, int> owner;
    for (size_t i = 0; i < q.tria.size(); ++i)
      for (int n : q.tria[i]) {
        auto [it, fresh] = owner.emplace(n, q.id[i]);
        ASSERT_EQ(it->second, q.id[i]);
      }
    ASSERT_TRUE(std::is_sorted(q.id.begin(), q.id.end()));
    int last = INT_MIN;
    // owner iterates nodes in ascending order, so non-decreasing IDs mean the node blocks ascend
    // by ID. Unused nodes are absent from owner.
    for (auto [n, v] : owner) {
      ASSERT_GE(v, last);
      last = v;
    }
  }
}

TEST(SeparateSurfIds, ManySurfaceIdsStayFast) {
  // 300000 trias with 100000 IDs take well under a second; a pass over all
  // trias per ID would take minutes.
  const int T = 300000, K = 100000, N = 150000;
  // Fixed seed, so the timing always sees the same input.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> node_d(1, N), id_d(1, K);
  std::vector<Int3> trias(T);
  for (Int3& t : trias) t = {node_d(rng), node_d(rng), node_d(rng)};
  Plain p = plain(N, trias);
  for (int& v : p.id) v = id_d(rng);
  GridArrays g;
  to_grid(p, g);
  // processor time, so that a busy machine does not make the test fail
  std::clock_t start = std::clock();
  ASSERT_EQ(jx3_separate_surf_ids(g), 0);
  double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  // The limit is far above the expected time, so only a per-ID pass over all trias would break it.
  EXPECT_LT(seconds, 10.0);
  EXPECT_TRUE(std::is_sorted(g.Surf_ID.data() + 1, g.Surf_ID.data() + T + 1));
  // 0 marks an unseen node; IDs here start at 1, so 0 never clashes with a real ID.
  std::vector<int> owner(g.Number_of_Nodes + 1, 0);
  for (int i = 1; i <= T; ++i)
    for (int n : g.Surf_Tria_Connectivity[i]) {
      ASSERT_TRUE(owner[n] == 0 || owner[n] == g.Surf_ID[i]) << n;
      owner[n] = g.Surf_ID[i];
    }
  std::printf("separation of %d trias with %d IDs: %.3f s\n", T, K, seconds);
}

TEST(SeparateSurfIds, AllocationFailuresChangeNothing) {
  Plain p = plain(4, {{1, 2, 3}, {1, 3, 4}});
  p.id = {2, 1};
  GridArrays g;
  to_grid(p, g);
  auto seen = each_allocation_failing([&] {
    int status = jx3_separate_surf_ids(g);
    if (status != 0) {
      // Any failure must leave the whole grid identical to the input.
      EXPECT_EQ(from_grid(g), p);
    }
    return status;
  });
  // Two allocation points, two codes.
  EXPECT_EQ(seen, (std::set<int>{100310, 100357}));
}

// ---------------------------------------------------------------------------
// Range helpers

TEST(RangeHelpers, LargestSmallestAndFill) {
  int a[] = {99, 4, -7, 12, 3};
  // Ranges are inclusive index ranges: indices 1..4 cover 4, -7, 12, 3, so a[0] = 99 is left out.
  EXPECT_EQ(jx3_max_int(1, 4, a), 12);
  EXPECT_EQ(jx3_min_int(1, 4, a), -7);
  EXPECT_EQ(jx3_max_int(4, 4, a), 3);
  // An empty range (first index greater than last) yields 0.
  EXPECT_EQ(jx3_max_int(3, 2, a), 0);
  jx3_fill_int(2, 3, 5, a);
  EXPECT_EQ(std::vector<int>(a, a + 5), (std::vector<int>{99, 4, 5, 5, 3}));
  // An empty range fills nothing.
  jx3_fill_int(3, 2, 8, a);
  EXPECT_EQ(std::vector<int>(a, a + 5), (std::vector<int>{99, 4, 5, 5, 3}));
  double d[] = {0, 0, 0, 0};
  // Fills d[1..3]; d[0] stays 0.
  jx3_fill_double(1, 3, 0.1, d);
  EXPECT_EQ(std::vector<double>(d, d + 4), (std::vector<double>{0, 0.1, 0.1, 0.1}));
}

}  // namespace

// The grid edit on GridArrays records built in place: face numbering after
// removals, volume IDs per kept kind, node compaction, edges, and the map
// allocation failure; and after a real read, which tells the edit when
// every node is in use.
#include <gtest/gtest.h>

#include <vector>

#include "app/grid_edit.h"
#include "jx/jx_alloc.h"
#include "support/grid3d_fixture.h"
#include "support/test_support.h"

namespace {

// Two trias (IDs 4, 9) and two quads (IDs 9, 6) on nodes 1..8, one tet, one
// pyramid and one prism with volume IDs 10, 20, 30; node 9 is unused.
GridArrays make_grid() {
  GridArrays g;
  int err = 0;
  g.Number_of_Nodes = 9;
  g.Number_of_Surf_Trias = 2;
  g.Number_of_Surf_Quads = 2;
  g.Number_of_Vol_Tets = 1;
  g.Number_of_Vol_Pents_5 = 1;
  g.Number_of_Vol_Pents_6 = 1;
  g.Number_of_BL_Vol_Tets = 1;
  g.Coordinates.alloc(&err, 10);
  g.Initial_Normal_Spacing.alloc(&err, 10);
  for (int n = 1; n <= 9; ++n) {
    g.Coordinates[n] = {double(n), 0, 0};
    g.Initial_Normal_Spacing[n] = 0.5 * n;
  }
  g.Surf_Tria_Connectivity.alloc(&err, 3);
  g.Surf_Tria_Connectivity[1] = {1, 2, 3};
  g.Surf_Tria_Connectivity[2] = {2, 3, 4};
  g.Surf_Quad_Connectivity.alloc(&err, 3);
  g.Surf_Quad_Connectivity[1] = {3, 4, 5, 6};
  g.Surf_Quad_Connectivity[2] = {5, 6, 7, 8};
  g.Surf_ID.alloc(&err, 5);
  g.Surf_Grid_BC_Flag.alloc(&err, 5);
  g.Surf_Reconnection_Flag.alloc(&err, 5);
  const int ids[] = {0, 4, 9, 9, 6};
  for (int f = 1; f <= 4; ++f) {
    g.Surf_ID[f] = ids[f];
    g.Surf_Grid_BC_Flag[f] = 100 + f;
    g.Surf_Reconnection_Flag[f] = f;
  }
  g.Vol_Tet_Connectivity.alloc(&err, 2);
  g.Vol_Tet_Connectivity[1] = {1, 2, 3, 4};
  g.Vol_Pent_5_Connectivity.alloc(&err, 2);
  g.Vol_Pent_5_Connectivity[1] = {3, 4, 8, 6, 5};
  g.Vol_Pent_6_Connectivity.alloc(&err, 2);
  g.Vol_Pent_6_Connectivity[1] = {5, 6, 7, 1, 2, 8};
  g.Vol_ID.alloc(&err, 4);
  g.Vol_ID[1] = 10;
  g.Vol_ID[2] = 20;
  g.Vol_ID[3] = 30;
  EXPECT_EQ(err, 0);
  return g;
}

int edit(GridArrays& g, std::vector<int> rm = {}, int quad = 1, int tria = 1, int hex = 1,
         int pent5 = 1, int pent6 = 1, int tet = 1) {
  rm.insert(rm.begin(), 0);  // 1-based list
  return jx_io_edit_grid(static_cast<int>(rm.size()) - 1, rm.size() > 1 ? rm.data() : nullptr,
                         quad, tria, hex, pent5, pent6, tet, g);
}

TEST(GridEdit, RemovedIdsRenumberFacesTriasFirst) {
  GridArrays g = make_grid();
  ASSERT_EQ(edit(g, {9}), 0);
  ASSERT_EQ(g.Number_of_Surf_Trias, 1);
  ASSERT_EQ(g.Number_of_Surf_Quads, 1);
  EXPECT_EQ(g.Surf_ID[1], 4);
  EXPECT_EQ(g.Surf_ID[2], 6);
  EXPECT_EQ(g.Surf_Grid_BC_Flag[2], 104);
  EXPECT_EQ(g.Surf_Reconnection_Flag[2], 4);
  EXPECT_EQ(g.Surf_Quad_Connectivity[1], (Int4{5, 6, 7, 8}));
  // Every node is still used by an element; node 9 goes.
  EXPECT_EQ(g.Number_of_Nodes, 8);
}

TEST(GridEdit, DroppedKindsKeepEachElementsVolumeId) {
  GridArrays g = make_grid();
  ASSERT_EQ(edit(g, {}, 1, 1, 1, /*pent5=*/0, 1, 1), 0);
  EXPECT_EQ(g.Number_of_Vol_Pents_5, 0);
  EXPECT_EQ(g.Vol_ID[1], 10);
  EXPECT_EQ(g.Vol_ID[2], 30);
  g = make_grid();
  ASSERT_EQ(edit(g, {}, 1, 1, 1, 1, 1, /*tet=*/0), 0);
  EXPECT_EQ(g.Vol_ID[1], 20);
  EXPECT_EQ(g.Vol_ID[2], 30);
  EXPECT_EQ(g.Number_of_BL_Vol_Tets, 0);  // never above the tets left
}

TEST(GridEdit, NodeCompactionKeepsOrderAndMovesPerNodeValues) {
  GridArrays g = make_grid();
  // Only the quad 5-6-7-8 and the prism remain: nodes 1, 2, 5, 6, 7, 8.
  ASSERT_EQ(edit(g, {9}, 1, 0, 1, 0, 1, 0), 0);
  EXPECT_EQ(g.Number_of_Surf_Trias, 0);
  ASSERT_EQ(g.Number_of_Surf_Quads, 1);
  EXPECT_EQ(g.Surf_ID[1], 6);
  EXPECT_EQ(g.Number_of_Nodes, 6);
  EXPECT_EQ(g.Coordinates[3][0], 5.0);
  EXPECT_EQ(g.Initial_Normal_Spacing[6], 4.0);
  EXPECT_EQ(g.Surf_Quad_Connectivity[1], (Int4{3, 4, 5, 6}));
  EXPECT_EQ(g.Vol_Pent_6_Connectivity[1], (Int6{3, 4, 5, 1, 2, 6}));
  EXPECT_EQ(g.Vol_ID[1], 30);
}

TEST(GridEdit, EdgesKeepTheirNodesAndFollowTheRenumbering) {
  GridArrays g = make_grid();
  int err = 0;
  g.Number_of_Surf_Edges = 1;
  g.Surf_Edge_Connectivity.alloc(&err, 2);
  g.Surf_Edge_Connectivity[1] = {8, 9};
  ASSERT_EQ(edit(g, {}, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(g.Number_of_Nodes, 2);
  EXPECT_EQ(g.Surf_Edge_Connectivity[1], (Int2{1, 2}));
  EXPECT_EQ(g.Coordinates[2][0], 9.0);
}

TEST(GridEdit, MapAllocationFailureLeavesTheGridUnchanged) {
  GridArrays g = make_grid();
  testing::internal::CaptureStderr();
  jx_alloc_fail_after(1);
  int r = edit(g, {9}, 0);
  jx_alloc_fail_after(0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(r, 1);
  EXPECT_EQ(err, "*** ERROR 100620 : unable to allocate space for temporary map ***\n");
  EXPECT_EQ(g.Number_of_Nodes, 9);
  EXPECT_EQ(g.Number_of_Surf_Quads, 2);
  EXPECT_EQ(g.Surf_ID[2], 9);
}

// The read's check tells whether every node is in use; the edit relies on
// it only while it has nothing to remove.  Cases: a grid read as it is, the
// same grid with a node no one uses, numbered from 0, and read for its
// boundary only.
TEST(GridEdit, AfterAReadOnlyUnusedNodesAreDropped) {
  struct Case {
    const char* what;
    int extra_nodes;
    bool from_zero;
    int bnd_only;
    bool every_used;
    int nodes_after_edit;
  };
  const Case cases[] = {
      {"all used", 0, false, 0, true, 10},
      {"unused node", 1, false, 0, false, 10},
      {"numbered from 0", 0, true, 0, false, 10},
      {"boundary only", 0, false, -1, true, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    jxt::TempDir d;
    GridArrays g;
    g3d::make_small(g);
    if (c.extra_nodes > 0) {
      int err = 0;
      g.Coordinates.resize(&err, g.Number_of_Nodes + c.extra_nodes + 1);
      for (int k = 1; k <= c.extra_nodes; ++k) g.Coordinates[g.Number_of_Nodes + k] = {9, 9, 9};
      g.Number_of_Nodes += c.extra_nodes;
      ASSERT_EQ(err, 0);
    }
    if (c.from_zero) {
      for (int f = 1; f <= 2; ++f)
        for (int& n : g.Surf_Tria_Connectivity[f]) --n;
      for (int& n : g.Surf_Quad_Connectivity[1]) --n;
      for (int& n : g.Vol_Tet_Connectivity[1]) --n;
      for (int& n : g.Vol_Pent_5_Connectivity[1]) --n;
      for (int& n : g.Vol_Pent_6_Connectivity[1]) --n;
      for (int& n : g.Vol_Hex_Connectivity[1]) --n;
    }
    const std::string file = d.file("g.lb8.ugrid");
    ASSERT_EQ(g3d::write_grid(file, g).result, 0);
    GridArrays r;
    ASSERT_EQ(g3d::read_grid(file, r, c.bnd_only).result, 0);
    EXPECT_EQ(r.Every_Node_Used, c.every_used);
    ASSERT_EQ(edit(r), 0);
    EXPECT_EQ(r.Number_of_Nodes, c.nodes_after_edit);
    // Whatever the read found, a removal still removes and compacts: the
    // quad of ID -3 goes and with it nodes 7 and 8, used by nothing else
    // once the volume kinds are dropped.
    GridArrays again;
    ASSERT_EQ(g3d::read_grid(file, again, c.bnd_only).result, 0);
    ASSERT_EQ(edit(again, {-3}, 1, 1, 0, 0, 0, 0), 0);
    EXPECT_EQ(again.Number_of_Surf_Quads, 0);
    EXPECT_EQ(again.Number_of_Nodes, 4);
    EXPECT_FALSE(again.Every_Node_Used);
  }
  // A read that fails leaves no finding behind from an earlier one.
  jxt::TempDir d;
  GridArrays g;
  g3d::make_small(g);
  ASSERT_EQ(g3d::write_grid(d.file("g.lb8.ugrid"), g).result, 0);
  GridArrays r;
  ASSERT_EQ(jx_io_read_grid_file(d.file("g.lb8.ugrid"), 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, r), 0);
  ASSERT_TRUE(r.Every_Node_Used);
  testing::internal::CaptureStderr();
  EXPECT_NE(jx_io_read_grid_file(d.file("none.lb8.ugrid"), 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, r), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(r.Every_Node_Used);
}

}  // namespace

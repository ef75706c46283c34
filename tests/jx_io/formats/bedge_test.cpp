// BEDGE files: node numbering through the segments, loop closure, segment
// IDs and values, the optional per-node arrays and malformed files.
#include <gtest/gtest.h>

#include <string>

#include "jx/jx.h"
#include "jx_io/jx_io_2d.h"
#include "jx_io/formats/bedge.h"
#include "support/test_support.h"
#include "support/grid2d_fixture.h"

namespace {

Grid2DArrays read_bedge(const std::string& text, g2d::ReadResult& r, int bnd_only = 0) {
  jxt::TempDir dir;
  std::string name = dir.file("b.bedge");
  jxt::write_file(name, text);
  Grid2DArrays g;
  r = g2d::read_2d(name, g, bnd_only);
  return g;
}

TEST(BEdge, OneLoopOfTwoSegments) {
  g2d::ReadResult r;
  // Segments of 3 and 2 nodes with the values 7 and 9; no per-node arrays.
  Grid2DArrays g = read_bedge("1\n2\n3 2\n7 9\n0 0\n1 0\n2 0\n2 1\n0 1\n", r);
  ASSERT_EQ(r.result, 0) << r.err;
  ASSERT_EQ(g.Number_of_Nodes, 5);
  ASSERT_EQ(g.Number_of_Bnd_Edges, 5);
  EXPECT_EQ(g.Number_of_Trias + g.Number_of_Quads, 0);
  const Int2 edges[6] = {{0, 0}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 1}};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(g.Bnd_Edge_Connectivity[i], edges[i]);
    EXPECT_EQ(g.Bnd_Edge_ID[i], i <= 3 ? 1 : 2);
    EXPECT_EQ(g.Bnd_Edge_Grid_BC_Flag[i], i <= 3 ? 7 : 9);
    EXPECT_EQ(g.Initial_Normal_Spacing[i], 0.0);
    EXPECT_EQ(g.BL_Thickness[i], 0.0);
  }
  EXPECT_EQ(g.Coordinates_2D[4], (Dbl2{2, 1}));
}

TEST(BEdge, LoopsCloseOnTheirOwnFirstNodeAndIdsRunOverTheFile) {
  g2d::ReadResult r;
  // Three loops: 1 segment of 3 nodes; no segments (skipped); 2 segments of
  // 1 and 2 nodes.  Per-node arrays complete.
  Grid2DArrays g = read_bedge(
      "3\n1 0 2\n3 1 2\n-1 5 6\n"
      "0 0\n1 0\n0 1\n5 5\n6 5\n5 6\n"
      "0.1 0.2 0.3 0.4 0.5 0.6\n1 2 3 4 5 6\n",
      r);
  ASSERT_EQ(r.result, 0) << r.err;
  ASSERT_EQ(g.Number_of_Bnd_Edges, 6);
  const Int2 edges[7] = {{0, 0}, {1, 2}, {2, 3}, {3, 1}, {4, 5}, {5, 6}, {6, 4}};
  const int ids[7] = {0, 1, 1, 1, 2, 3, 3};
  const int flags[7] = {0, -1, -1, -1, 5, 6, 6};
  const double spacing[7] = {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(g.Bnd_Edge_Connectivity[i], edges[i]) << i;
    EXPECT_EQ(g.Bnd_Edge_ID[i], ids[i]) << i;
    EXPECT_EQ(g.Bnd_Edge_Grid_BC_Flag[i], flags[i]) << i;
    EXPECT_EQ(g.Initial_Normal_Spacing[i], spacing[i]) << i;
    EXPECT_EQ(g.BL_Thickness[i], i);
  }
}

TEST(BEdge, IncompletePerNodeArraysReadAsZero) {
  const std::string head = "1\n1\n3\n4\n0 0\n1 0\n0 1\n";
  struct Case {
    std::string tail;
    double spacing, thickness;  // of node 3
  } cases[] = {
      {"", 0, 0},
      {"1 2\n", 0, 0},                 // spacing short: both zero
      {"1 2 3\n", 3, 0},               // no thickness
      {"1 2 3\n4 5\n", 3, 0},          // thickness short
      {"1 2 3\n4 5 6\n", 3, 6},
      {"1 y 3\n4 5 6\n", 0, 0},        // unreadable spacing value
  };
  for (const Case& c : cases) {
    g2d::ReadResult r;
    Grid2DArrays g = read_bedge(head + c.tail, r);
    ASSERT_EQ(r.result, 0) << r.err;
    EXPECT_EQ(g.Initial_Normal_Spacing[3], c.spacing) << c.tail;
    EXPECT_EQ(g.BL_Thickness[3], c.thickness) << c.tail;
    EXPECT_EQ(g.Initial_Normal_Spacing[1], c.spacing == 0 ? 0 : 1) << c.tail;
  }
}

TEST(BEdge, NoLoopsOrNoSegmentsGiveAnEmptyGrid) {
  for (const char* text : {"0\n", "-4\n", "2\n0 0\n"}) {
    g2d::ReadResult r;
    Grid2DArrays g = read_bedge(text, r);
    ASSERT_EQ(r.result, 0) << text << r.err;
    EXPECT_EQ(g.Number_of_Nodes, 0);
    EXPECT_EQ(g.Number_of_Bnd_Edges, 0);
  }
}

TEST(BEdge, BoundaryOnlyReadsTheWholeFile) {
  g2d::ReadResult r;
  Grid2DArrays g = read_bedge("1\n2\n3 2\n7 9\n0 0\n1 0\n2 0\n2 1\n0 1\n", r, 1);
  ASSERT_EQ(r.result, 0) << r.err;
  EXPECT_EQ(g.Number_of_Nodes, 5);
  EXPECT_EQ(g.Bnd_Edge_Connectivity[5], (Int2{5, 1}));
}

TEST(BEdge, MalformedFilesFailWithTheReadError) {
  const char* cases[] = {
      "",                                     // no loop count
      "1\n-2\n",                              // negative segment count
      "2\n1 -1\n3\n1\n0 0\n1 0\n0 1\n",       // negative count making the sum fit
      "1\n1\n-3\n1\n",                        // negative node count
      "1\n2000000000\n",                      // more segments than the file holds
      "1\n1\n2000000000\n1\n",                // more nodes than the file holds
      "1\n2\n2000000000 2000000000\n1 1\n",   // node total beyond an int
      "1\n1\n3\n1\n0 0\n1 0\n0\n",            // truncated coordinates
      "1\n1\n3\nx\n0 0\n1 0\n0 1\n",          // unreadable segment value
      "1\n1\n3\n1\n0 0\n1 0\n0 q\n",          // unreadable coordinate
  };
  for (const char* text : cases) {
    g2d::ReadResult r;
    read_bedge(text, r);
    EXPECT_EQ(r.result, 606) << text;
    EXPECT_EQ(r.err, "*** ERROR : error reading 2D BEDGE grid file ***\n") << text;
  }
}

}  // namespace

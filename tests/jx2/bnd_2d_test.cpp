// The 2D boundary data block's optional sections and the two 2D edits:
// boundary node compaction and quad splitting.
#include <gtest/gtest.h>

#include <string>

#include "jx/jx.h"
#include "jx2/jx2.h"
#include "support/test_support.h"
#include "support/grid2d_fixture.h"

namespace {

// ---------------------------------------------------------------------------
// Optional sections: what is missing takes its default, and so does every
// section after it.

struct Optional {
  const char* label;
  std::string tail;  // what follows the two edges of a boundary-only grid
  int flag;          // expected flag of edge 1
  double spacing;    // expected spacing of node 1
  double thickness;  // expected thickness of node 1
};

class BndOptional : public testing::TestWithParam<Optional> {};

TEST_P(BndOptional, MissingSectionsTakeTheirDefaults) {
  const Optional& o = GetParam();
  jxt::TempDir dir;
  std::string name = dir.file("o.ugrid");
  jxt::write_file(name, "3 0 0 0 0 0 0\n0 0 0\n1 0 0\n0 1 0\n2\n1 2 5\n2 3 6\n" + o.tail);
  Grid2DArrays g;
  g2d::ReadResult r = g2d::read_2d(name, g);
  ASSERT_EQ(r.result, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(g.Bnd_Edge_Grid_BC_Flag[1], o.flag);
  EXPECT_EQ(g.Bnd_Edge_Grid_BC_Flag[2], o.flag == -1 ? -1 : o.flag + 1);
  EXPECT_EQ(g.Initial_Normal_Spacing[1], o.spacing);
  EXPECT_EQ(g.Initial_Normal_Spacing[3], o.spacing == 0 ? 0 : o.spacing + 2);
  EXPECT_EQ(g.BL_Thickness[1], o.thickness);
  EXPECT_EQ(g.BL_Thickness[3], o.thickness == 0 ? 0 : o.thickness + 2);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BndOptional,
    testing::Values(Optional{"all", "7 8\n1 2 3\n4 5 6\n", 7, 1, 4},
                    Optional{"no_thickness", "7 8\n1 2 3\n", 7, 1, 0},
                    Optional{"short_thickness", "7 8\n1 2 3\n4 5\n", 7, 1, 0},
                    Optional{"short_spacing", "7 8\n1 2\n", 7, 0, 0},
                    Optional{"bad_spacing", "7 8\n1 x 3\n4 5 6\n", 7, 0, 0},
                    Optional{"flags_only", "7 8\n", 7, 0, 0},
                    Optional{"short_flags", "7\n", -1, 0, 0},
                    Optional{"nothing", "", -1, 0, 0}),
    [](const testing::TestParamInfo<Optional>& i) { return i.param.label; });

// In a FORTRAN file a section whose record is short counts as missing.
TEST(BndOptional, ShortFortranRecordCountsAsMissing) {
  jxt::TempDir dir;
  std::string name = dir.file("o.lr8.ugrid");
  g2d::Bytes b(false);
  b.ints({28, 3, 0, 0, 0, 0, 0, 0, 28}).i32(72);
  for (int i = 0; i < 9; ++i) b.f64(0.5 * i);
  b.i32(72).ints({4, 2, 4}).i32(24).ints({1, 2, 5, 2, 3, 6}).i32(24);
  b.ints({8, 7, 8, 8}).i32(24).f64(1).f64(2).f64(3).i32(24);
  // The thickness record claims 16 bytes: short.
  b.i32(16).f64(4).f64(5).i32(16);
  jxt::write_file(name, b.str());
  Grid2DArrays g;
  ASSERT_EQ(g2d::read_2d(name, g).result, 0);
  EXPECT_EQ(g.Bnd_Edge_Grid_BC_Flag[2], 8);
  EXPECT_EQ(g.Initial_Normal_Spacing[3], 3);
  EXPECT_EQ(g.BL_Thickness[1], 0);
  EXPECT_EQ(g.BL_Thickness[2], 0);
}

// Writing stops at the first absent optional array.
TEST(BndOptional, WriterStopsAtTheFirstAbsentArray) {
  jxt::TempDir dir;
  Grid2DArrays g;
  g2d::make_plate(g, false);
  g.Initial_Normal_Spacing.release();
  std::string name = dir.file("w.ugrid");
  ASSERT_EQ(jx_io_write_2d_grid_file(name, 0, g), 0);
  std::vector<std::string> l = jxt::lines(jxt::read_file(name));
  // header, 7 nodes, edge count, 6 edges, 6 flags: the thickness that
  // follows an absent spacing is not written.
  ASSERT_EQ(l.size(), 1u + 7 + 1 + 6 + 6);
  EXPECT_EQ(l.back(), "35");
}

// ---------------------------------------------------------------------------
// Quad splitting.

Grid2DArrays one_quad(std::initializer_list<Dbl2> corners, int trias_before = 0) {
  Grid2DArrays g;
  int err = 0;
  g.Number_of_Nodes = 4;
  g.Number_of_Quads = 1;
  g.Number_of_Trias = trias_before;
  g.Coordinates_2D.alloc(&err, 5);
  int i = 1;
  for (const Dbl2& c : corners) g.Coordinates_2D[i++] = c;
  g.Quad_Connectivity.alloc(&err, 2);
  g.Quad_Connectivity[1] = {1, 2, 3, 4};
  g.Tria_Connectivity.alloc(&err, trias_before + 1);
  for (int t = 1; t <= trias_before; ++t) g.Tria_Connectivity[t] = {4, 3, 2};
  EXPECT_EQ(err, 0);
  return g;
}

TEST(SplitQuads, UnitSquareSplitsAlongN2N4) {
  // All four ratios are 0: the difference 0 is below 0.001.
  Grid2DArrays g = one_quad({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  ASSERT_EQ(jx2_split_quads(g), 0);
  EXPECT_EQ(g.Number_of_Quads, 0);
  ASSERT_EQ(g.Number_of_Trias, 2);
  EXPECT_EQ(g.Tria_Connectivity[1], (Int3{1, 2, 4}));
  EXPECT_EQ(g.Tria_Connectivity[2], (Int3{2, 3, 4}));
}

TEST(SplitQuads, LargeAnglesAtN1AndN3SplitAlongN1N3AfterTheExistingTrias) {
  // A rhombus with its obtuse corners at n1 and n3.
  Grid2DArrays g = one_quad({{-1, 0}, {0, -2}, {1, 0}, {0, 2}}, 1);
  ASSERT_EQ(jx2_split_quads(g), 0);
  ASSERT_EQ(g.Number_of_Trias, 3);
  EXPECT_EQ(g.Tria_Connectivity[1], (Int3{4, 3, 2}));
  EXPECT_EQ(g.Tria_Connectivity[2], (Int3{2, 3, 1}));
  EXPECT_EQ(g.Tria_Connectivity[3], (Int3{3, 4, 1}));
}

TEST(SplitQuads, DiagonalRule) {
  struct Case {
    Dbl2 p[4];
    bool n2_n4;
  };
  const Case cases[] = {
      {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},       // square
      {{{-1, 0}, {0, -2}, {1, 0}, {0, 2}}, false},    // obtuse at n1, n3
      {{{0, -2}, {1, 0}, {0, 2}, {-1, 0}}, true},     // obtuse at n2, n4
      {{{0, 0}, {4, 0}, {4, 1}, {0, 1}}, true},       // rectangle: a tie
      // Non-convex (dart with its reflex corner at n3): the n2-n4 diagonal
      // leaves the quad, C and B differ in sign.
      {{{0, 0}, {2, 1}, {0.5, 0.5}, {1, 2}}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(jx2_split_along_n2_n4(c.p[0].data(), c.p[1].data(), c.p[2].data(), c.p[3].data()),
              c.n2_n4)
        << c.p[0][0] << " " << c.p[1][0];
}

TEST(SplitQuads, AllocationFailureGives100200) {
  Grid2DArrays g = one_quad({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  testing::internal::CaptureStderr();
  jx_alloc_fail_after(1);
  int r = jx2_split_quads(g);
  jx_alloc_fail_after(0);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "*** ERROR 100200 : unable to allocate required memory ***\n");
  EXPECT_EQ(g.Number_of_Quads, 1);
}

// ---------------------------------------------------------------------------
// Boundary node compaction.

TEST(KeepBndNodes, KeepsUsedNodesInOrderWithTheirValues) {
  Grid2DArrays g;
  g2d::make_plate(g, false);
  // Edges on nodes 2, 5 and 7 only.
  g.Number_of_Bnd_Edges = 3;
  g.Bnd_Edge_Connectivity[1] = {5, 2};
  g.Bnd_Edge_Connectivity[2] = {2, 7};
  g.Bnd_Edge_Connectivity[3] = {7, 5};
  const Dbl2 x2 = g.Coordinates_2D[2], x5 = g.Coordinates_2D[5], x7 = g.Coordinates_2D[7];
  const double s5 = g.Initial_Normal_Spacing[5], t7 = g.BL_Thickness[7];

  int kept = 0;
  ASSERT_EQ(jx2_keep_bnd_nodes(0, kept, g), 0);
  EXPECT_EQ(kept, 3);
  EXPECT_EQ(g.Bnd_Edge_Connectivity[1], (Int2{5, 2}));  // mode 0 only counts

  ASSERT_EQ(jx2_keep_bnd_nodes(1, kept, g), 0);
  EXPECT_EQ(kept, 3);
  EXPECT_EQ(g.Coordinates_2D[1], x2);
  EXPECT_EQ(g.Coordinates_2D[2], x5);
  EXPECT_EQ(g.Coordinates_2D[3], x7);
  EXPECT_EQ(g.Initial_Normal_Spacing[2], s5);
  EXPECT_EQ(g.BL_Thickness[3], t7);
  EXPECT_EQ(g.Bnd_Edge_Connectivity[1], (Int2{2, 1}));
  EXPECT_EQ(g.Bnd_Edge_Connectivity[2], (Int2{1, 3}));
  EXPECT_EQ(g.Bnd_Edge_Connectivity[3], (Int2{3, 2}));
}

TEST(KeepBndNodes, AllocationFailureGives100205) {
  Grid2DArrays g;
  g2d::make_plate(g, false);
  int kept = -1;
  testing::internal::CaptureStderr();
  jx_alloc_fail_after(1);
  int r = jx2_keep_bnd_nodes(1, kept, g);
  jx_alloc_fail_after(0);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "*** ERROR 100205 : unable to allocate required memory ***\n");
  EXPECT_EQ(g.Bnd_Edge_Connectivity[1], (Int2{1, 2}));
}

}  // namespace

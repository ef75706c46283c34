// 2D FGRID files (read only): coordinates by component, triangles, the 2D
// boundary data block after the body, in every layout; 3D data refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "jx/jx.h"
#include "jx_io/jx_io_2d.h"
#include "jx_io/formats/fgrid_2d.h"
#include "support/test_support.h"
#include "support/grid2d_fixture.h"

namespace {

// The plate's trias (no quads) as a 2D FGRID file, built independently of
// any writer.
std::string fgrid_file(const Grid2DArrays& g, int format) {
  // format 1 is ASCII; for any other value the sign and size choose the binary layout below.
  const int n = g.Number_of_Nodes, nt = g.Number_of_Trias, ne = g.Number_of_Bnd_Edges;
  if (format == 1) {
    // The third header count stays 0; the error test shows a nonzero third count is refused as 3D
    // data.
    std::string s = jx_format("%i %i 0\n", n, nt);
    // Coordinates go by component: all x, then all y, then a zero z for every node, printed with
    // %.17g so each double reads back exactly.
    for (int c = 0; c < 3; ++c) {
      for (int i = 1; i <= n; ++i)
        s += jx_format("%.17g ", c < 2 ? g.Coordinates_2D[i][static_cast<size_t>(c)] : 0.0);
      s += "\n";
    }
    for (int i = 1; i <= nt; ++i)
      s += jx_format("%i %i %i\n", g.Tria_Connectivity[i][0], g.Tria_Connectivity[i][1],
                     g.Tria_Connectivity[i][2]);
    // One value of 3 follows the connectivity for each tria.
    for (int i = 1; i <= nt; ++i) s += "3\n";
    s += jx_format("%i\n", ne);
    for (int i = 1; i <= ne; ++i)
      s += jx_format("%i %i %i\n", g.Bnd_Edge_Connectivity[i][0], g.Bnd_Edge_Connectivity[i][1],
                     g.Bnd_Edge_ID[i]);
    return s;
  }
  // Sizes 2 and 3 have Fortran record markers and 4 and 5 do not; 3 and 5 keep 4-byte reals. A
  // positive format is named "b" and a negative one "l" in the suite.
  const bool ftn = std::abs(format) <= 3;
  const int rs = (std::abs(format) == 3 || std::abs(format) == 5) ? 4 : 8;
  g2d::Bytes b(format > 0);
  // A record marker holds the record's byte length: three 4-byte ints make 12.
  if (ftn) b.i32(12);
  b.ints({n, nt, 0});
  // The body record has 3 components of rs bytes per node plus 16 bytes per tria (three nodes and
  // the value); for the plate with 8-byte reals, 3*8*7 + 16*4 = 232.
  if (ftn) b.i32(12).i32(3 * rs * n + 16 * nt);
  for (int c = 0; c < 3; ++c)
    for (int i = 1; i <= n; ++i) b.real(c < 2 ? g.Coordinates_2D[i][static_cast<size_t>(c)] : 0.0, rs);
  for (int i = 1; i <= nt; ++i)
    for (int v : g.Tria_Connectivity[i]) b.i32(v);
  for (int i = 1; i <= nt; ++i) b.i32(3);
  // Closes the body record, writes the edge count as its own 4-byte record, then opens a record of
  // 12 bytes per edge; the unformatted layouts write only the bare count.
  if (ftn) b.i32(3 * rs * n + 16 * nt).ints({4, ne, 4}).i32(12 * ne);
  else b.i32(ne);
  for (int i = 1; i <= ne; ++i)
    b.ints({g.Bnd_Edge_Connectivity[i][0], g.Bnd_Edge_Connectivity[i][1], g.Bnd_Edge_ID[i]});
  if (ftn) b.i32(12 * ne);
  return b.str();
}

class FGrid2D : public testing::TestWithParam<int> {};

TEST_P(FGrid2D, ReadsEveryLayout) {
  const int format = GetParam();
  Grid2DArrays a;
  g2d::make_plate(a, true);
  // Zeroing the quad count makes fgrid_file write only the plate's trias.
  a.Number_of_Quads = 0;
  jxt::TempDir dir;
  std::string name = dir.file(std::string("p") + g2d::format_suffix(format) + ".fgrid");
  jxt::write_file(name, fgrid_file(a, format));

  Grid2DArrays g;
  g2d::ReadResult r = g2d::read_2d(name, g);
  ASSERT_EQ(r.result, 0) << r.err;
  ASSERT_EQ(g.Number_of_Nodes, 7);
  ASSERT_EQ(g.Number_of_Trias, 4);
  EXPECT_EQ(g.Number_of_Quads, 0);
  ASSERT_EQ(g.Number_of_Bnd_Edges, 6);
  // The 4-byte layouts are compared with the coordinates rounded through float.
  const bool r4 = std::abs(format) == 3 || std::abs(format) == 5;
  for (int i = 1; i <= 7; ++i)
    for (size_t c = 0; c < 2; ++c)
      EXPECT_EQ(g.Coordinates_2D[i][c],
                r4 ? static_cast<double>(static_cast<float>(a.Coordinates_2D[i][c]))
                   : a.Coordinates_2D[i][c]);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(g.Tria_Connectivity[i], a.Tria_Connectivity[i]);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(g.Bnd_Edge_Connectivity[i], a.Bnd_Edge_Connectivity[i]);
    EXPECT_EQ(g.Bnd_Edge_ID[i], a.Bnd_Edge_ID[i]);
    // The file holds no BC flag, so each edge is expected to read back as -1.
    EXPECT_EQ(g.Bnd_Edge_Grid_BC_Flag[i], -1);
  }

  // Boundary only: the six loop nodes, no trias.
  Grid2DArrays b;
  // With bnd_only set, only the six nodes on the boundary loop come back and no trias; node 6's y
  // coordinate must match the full read.
  r = g2d::read_2d(name, b, 1);
  ASSERT_EQ(r.result, 0) << r.err;
  EXPECT_EQ(b.Number_of_Nodes, 6);
  EXPECT_EQ(b.Number_of_Trias, 0);
  EXPECT_EQ(b.Coordinates_2D[6][1], g.Coordinates_2D[6][1]);
}

// Format 1 is the ASCII file and is named "b1"; the binary sizes appear with both signs.
INSTANTIATE_TEST_SUITE_P(AllLayouts, FGrid2D, testing::Values(1, 2, -2, 3, -3, 4, -4, 5, -5),
    [](const testing::TestParamInfo<int>& i) { return std::string(i.param < 0 ? "l" : "b") + std::to_string(std::abs(i.param)); });

TEST(FGrid2DErrors, TetsAndBadFilesAreRefused) {
  struct Case {
    std::string text;
    const char* err;
  } cases[] = {
      {"3 1 2\n", "*** ERROR : 2D FGRID grid file contains 3D data ***\n"},
      {"3 -1 0\n", "*** ERROR : error reading 2D FGRID grid file ***\n"},
      {"3 1 0\n0 1 0\n0 0 1\n0 0 0\n1 2\n", "*** ERROR : error reading 2D FGRID grid file ***\n"},
      {"3 1 0\n0 1 0\n0 0 1\n0 0 0\n1 2 3\n1\n1\n1 5 1\n",
       "*** ERROR 606 : grid file contains a node number outside 1 to Number_of_Nodes ***\n"},
  };
  for (const Case& c : cases) {
    jxt::TempDir dir;
    std::string name = dir.file("bad.fgrid");
    jxt::write_file(name, c.text);
    Grid2DArrays g;
    g2d::ReadResult r = g2d::read_2d(name, g);
    EXPECT_EQ(r.result, 606) << c.text;
    EXPECT_EQ(r.err, c.err) << c.text;
  }
}

// No 2D FGRID writer: the write fails with 612 before any file is touched.
TEST(FGrid2DErrors, WritingIsRefusedWithoutTouchingTheFile) {
  jxt::TempDir dir;
  std::string name = dir.file("out.fgrid");
  // The existing contents show whether the write replaced the file.
  jxt::write_file(name, "keep me\n");
  Grid2DArrays g;
  g2d::make_plate(g, true);
  // The error message goes to stderr, so it is captured to compare the exact text.
  testing::internal::CaptureStderr();
  EXPECT_EQ(jx_io_write_2d_grid_file(name, 0, g), 612);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "*** ERROR 612 : unknown output grid file type ***\n");
  EXPECT_EQ(jxt::read_file(name), "keep me\n");
  // No backup copy is made either.
  EXPECT_FALSE(jxt::file_exists(name + ".bak"));
}

}  // namespace

// SURF surface grid files: the node record forms, flag clamping, exact
// written text, surface-only node output, and a table of malformed files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "jx/jx.h"
#include "jx3/jx3_surf.h"
#include "support/test_support.h"

namespace {

const char kReadError[] = "*** ERROR : error reading SURF surface grid file ***\n";
const char kWriteError[] = "*** ERROR : error writing SURF surface grid file ***\n";

struct ReadOutcome {
  int pass1 = -1;
  int pass2 = -1;
  std::string err;
};

// Reads text the way the grid dispatch does: pass 1 on a fresh stream,
// allocation with every optional array requested (filled with values that
// are not the reader's), pass 2 on a fresh stream.
ReadOutcome read_surf(const std::string& text, GridArrays& g, bool optional_arrays = true) {
  jxt::TempDir dir;
  const std::string path = dir.file("case.surf");
  jxt::write_file(path, text);
  ReadOutcome r;
  testing::internal::CaptureStderr();
  FILE* f = std::fopen(path.c_str(), "rb");
  r.pass1 = jx3_read_surf_grid_file(f, 1, g);
  std::fclose(f);
  if (r.pass1 == 0) {
    int err = 0;
    const int64_t faces = int64_t{g.Number_of_Surf_Trias} + g.Number_of_Surf_Quads;
    // Arrays of count 0 stay absent, as the grid arrays allocation leaves them.
    auto entries = [](int64_t count) { return count > 0 ? count + 1 : 0; };
    g.Coordinates.alloc(&err, entries(g.Number_of_Nodes));
    g.Surf_Tria_Connectivity.alloc(&err, entries(g.Number_of_Surf_Trias));
    g.Surf_Quad_Connectivity.alloc(&err, entries(g.Number_of_Surf_Quads));
    if (optional_arrays) {
      g.Surf_ID.alloc(&err, faces + 1);
      g.Surf_Reconnection_Flag.alloc(&err, faces + 1);
      g.Surf_Grid_BC_Flag.alloc(&err, faces + 1);
      g.Initial_Normal_Spacing.alloc(&err, g.Number_of_Nodes + 1);
      g.BL_Thickness.alloc(&err, g.Number_of_Nodes + 1);
      g.Surf_ID.fill(-77);
      g.Surf_Reconnection_Flag.fill(-77);
      g.Surf_Grid_BC_Flag.fill(-77);
      g.Initial_Normal_Spacing.fill(-77.0);
      g.BL_Thickness.fill(-77.0);
    }
    EXPECT_EQ(err, 0);
    f = std::fopen(path.c_str(), "rb");
    r.pass2 = jx3_read_surf_grid_file(f, 2, g);
    std::fclose(f);
  }
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

struct WriteOutcome {
  int result = -1;
  int written = -1;
  std::string text;
  std::string err;
};

WriteOutcome write_surf(const GridArrays& g) {
  jxt::TempDir dir;
  const std::string path = dir.file("out.surf");
  WriteOutcome w;
  testing::internal::CaptureStderr();
  FILE* f = std::fopen(path.c_str(), "wb");
  w.result = jx3_write_surf_grid_file(f, w.written, g);
  std::fclose(f);
  w.err = testing::internal::GetCapturedStderr();
  w.text = jxt::read_file(path);
  return w;
}

// Two trias and a quad on 6 surface nodes, with coordinates that have no
// exact binary form.
void small_surface(GridArrays& g) {
  int err = 0;
  g.Number_of_Nodes = 6;
  g.Number_of_Surf_Trias = 2;
  g.Number_of_Surf_Quads = 1;
  g.Coordinates.alloc(&err, 7);
  for (int i = 1; i <= 6; ++i) g.Coordinates[i] = {0.1 * i, 1.0 / (i + 2), -1e-7 * i};
  g.Surf_Tria_Connectivity.alloc(&err, 3);
  g.Surf_Tria_Connectivity[1] = {1, 2, 3};
  g.Surf_Tria_Connectivity[2] = {3, 2, 4};
  g.Surf_Quad_Connectivity.alloc(&err, 2);
  g.Surf_Quad_Connectivity[1] = {3, 4, 6, 5};
  ASSERT_EQ(err, 0);
}

}  // namespace

// The first node line decides how many numbers each node carries; after it
// line breaks do not matter, and missing values are 0.
TEST(SurfRead, NodeRecordForms) {
  struct Case {
    const char* nodes;
    double spacing2, thickness2;
  } cases[] = {
      {"0 0 0\n1 0\n0\n0 0 1\n", 0.0, 0.0},
      {"0 0 0 0.25\n1 0 0 0.5\n0 0 1 0\n", 0.5, 0.0},
      {"0 0 0 0.25 3.5\n1 0 0\n0.5 4.5 0 0 1 0 0\n", 0.5, 4.5},
      // Anything after the fifth number of the first line is ignored.
      {"0 0 0 0.25 3.5 99 comment\n1 0 0 0.5 4.5\n0 0 1 0 0\n", 0.5, 4.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nodes);
    GridArrays g;
    ReadOutcome r = read_surf(std::string("1 0 3\n") + c.nodes + "1 2 3 4 5 6\n", g);
    ASSERT_EQ(r.pass2, 0) << r.err;
    EXPECT_EQ(g.Number_of_Nodes, 3);
    EXPECT_EQ(g.Coordinates[2][0], 1.0);
    EXPECT_EQ(g.Coordinates[3][2], 1.0);
    EXPECT_EQ(g.Initial_Normal_Spacing[2], c.spacing2);
    EXPECT_EQ(g.BL_Thickness[2], c.thickness2);
    EXPECT_EQ(g.Initial_Normal_Spacing[3], 0.0);
    EXPECT_EQ(g.Surf_Tria_Connectivity[1], (Int3{1, 2, 3}));
    EXPECT_EQ(g.Surf_ID[1], 4);
    EXPECT_EQ(g.Surf_Reconnection_Flag[1], 5);
    EXPECT_EQ(g.Surf_Grid_BC_Flag[1], 6);
  }
}

TEST(SurfRead, ReconnectionFlagsAreClampedAndBcFlagsKept) {
  GridArrays g;
  ReadOutcome r = read_surf(
      "2 2 5\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n"
      "1 2 3 7 -3 -1\n1 3 4 8 12 99\n"
      "1 2 5 4 9 7 0\n2 3 5 1 10 0 -5\n",
      g);
  ASSERT_EQ(r.pass2, 0) << r.err;
  EXPECT_EQ(g.Number_of_Surf_Trias, 2);
  EXPECT_EQ(g.Number_of_Surf_Quads, 2);
  const int id[] = {0, 7, 8, 9, 10}, recon[] = {0, 0, 7, 7, 0}, bc[] = {0, -1, 99, 0, -5};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(g.Surf_ID[i], id[i]) << i;
    EXPECT_EQ(g.Surf_Reconnection_Flag[i], recon[i]) << i;
    EXPECT_EQ(g.Surf_Grid_BC_Flag[i], bc[i]) << i;
  }
  EXPECT_EQ(g.Surf_Quad_Connectivity[2], (Int4{2, 3, 5, 1}));
}

// Absent optional arrays are skipped, the file stays aligned.
TEST(SurfRead, WithoutOptionalArrays) {
  GridArrays g;
  ReadOutcome r = read_surf("1 1 4\n0 0 0 1 2\n1 0 0 1 2\n1 1 0 1 2\n0 1 0 1 2\n"
                            "1 2 3 1 0 1\n1 2 3 4 2 0 1\n",
                            g, false);
  ASSERT_EQ(r.pass2, 0) << r.err;
  EXPECT_EQ(g.Surf_Quad_Connectivity[1], (Int4{1, 2, 3, 4}));
  EXPECT_EQ(g.Coordinates[4], (Dbl3{0, 1, 0}));
}

TEST(SurfRead, EmptyGridAndNoQuads) {
  GridArrays g;
  ReadOutcome r = read_surf("0 0 0\n", g);
  EXPECT_EQ(r.pass2, 0) << r.err;
  EXPECT_EQ(g.Number_of_Nodes, 0);

  GridArrays h;
  r = read_surf("1 0 3\n0 0 0\n1 0 0\n0 1 0\n1 2 3 1 0 -1\n", h);
  ASSERT_EQ(r.pass2, 0) << r.err;
  EXPECT_EQ(h.Number_of_Surf_Quads, 0);
  EXPECT_FALSE(h.Surf_Quad_Connectivity.present());
}

// Every malformed file ends with the read error line, never with garbage in
// the arrays.
TEST(SurfRead, MalformedFiles) {
  const std::string nodes = "0 0 0\n1 0 0\n0 1 0\n";
  struct Case {
    const char* what;
    std::string text;
    int failing_pass;  // 0: either
  } cases[] = {
      {"empty file", "", 1},
      {"count line cut short", "1 0", 1},
      {"garbage count", "1 x 3\n" + nodes, 1},
      {"hexadecimal garbage", "1 0 3z\n" + nodes, 1},
      {"negative tria count", "-1 0 3\n" + nodes, 1},
      {"negative node count", "1 0 -3\n" + nodes, 1},
      {"counts larger than the file", "2000000000 0 2000000000\n" + nodes, 1},
      {"no first node line", "1 0 3\n", 0},
      {"empty first node line", "1 0 3\n\n" + nodes + "1 2 3 1 0 -1\n", 2},
      {"first node line with two numbers", "1 0 3\n0 0\n1 0 0\n0 1 0\n1 2 3 1 0 -1\n", 2},
      {"node cut short", "1 0 3\n0 0 0\n1 0 0\n0 1\n", 0},
      {"garbage coordinate", "1 0 3\n0 0 0\n1.0e 0 0\n0 1 0\n1 2 3 1 0 -1\n", 2},
      {"garbage in a tria", "2 0 3\n" + nodes + "1 2 x 1 0 -1\n1 2 3 1 0 -1\n", 2},
      {"real number as node", "1 0 3\n" + nodes + "1 2.5 3 1 0 -1\n", 2},
      {"tria block cut short", "2 0 3\n" + nodes + "1 2 3 1 0 -1\n1 2 3\n", 2},
      {"quad block missing", "1 1 3\n" + nodes + "1 2 3 1 0 -1\n", 0},
      {"quad flag missing", "1 1 4\n" + nodes + "0 0 1\n1 2 3 1 0 -1\n1 2 3 4 1 0\n", 2},
      {"integer out of range", "1 0 3\n" + nodes + "1 2 3 99999999999 0 -1\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GridArrays g;
    ReadOutcome r = read_surf(c.text, g);
    if (c.failing_pass == 1) {
      EXPECT_EQ(r.pass1, 1);
    } else if (c.failing_pass == 2) {
      EXPECT_EQ(r.pass1, 0);
      EXPECT_EQ(r.pass2, 1);
    } else {  // short files may already fail the size check of pass 1
      EXPECT_TRUE(r.pass1 == 1 || r.pass2 == 1);
    }
    EXPECT_EQ(r.err, kReadError);
  }
}

// A second pass must not write past arrays sized for the first one.
TEST(SurfRead, FileGrownBetweenPasses) {
  jxt::TempDir dir;
  const std::string path = dir.file("a.surf");
  jxt::write_file(path, "1 0 3\n0 0 0\n1 0 0\n0 1 0\n1 2 3 1 0 -1\n");
  GridArrays g;
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_EQ(jx3_read_surf_grid_file(f, 1, g), 0);
  std::fclose(f);
  int err = 0;
  g.Coordinates.alloc(&err, 4);
  g.Surf_Tria_Connectivity.alloc(&err, 2);
  jxt::write_file(path, "2 0 4\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n1 2 3 1 0 -1\n1 2 4 1 0 -1\n");
  testing::internal::CaptureStderr();
  f = std::fopen(path.c_str(), "rb");
  EXPECT_EQ(jx3_read_surf_grid_file(f, 2, g), 1);
  std::fclose(f);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), kReadError);
}

// The exact text, with every optional array present.
TEST(SurfWrite, ExactText) {
  GridArrays g;
  small_surface(g);
  int err = 0;
  g.Surf_ID.alloc(&err, 4);
  g.Surf_Reconnection_Flag.alloc(&err, 4);
  g.Surf_Grid_BC_Flag.alloc(&err, 4);
  g.Initial_Normal_Spacing.alloc(&err, 7);
  g.BL_Thickness.alloc(&err, 7);
  for (int i = 1; i <= 3; ++i) {
    g.Surf_ID[i] = 10 * i;
    g.Surf_Reconnection_Flag[i] = i + 1;
    g.Surf_Grid_BC_Flag[i] = -i;
  }
  for (int i = 1; i <= 6; ++i) {
    g.Initial_Normal_Spacing[i] = 1e-5 * i;
    g.BL_Thickness[i] = 2.0 / 3.0 * i;
  }
  WriteOutcome w = write_surf(g);
  ASSERT_EQ(w.result, 0) << w.err;
  EXPECT_EQ(w.written, 6);
  std::string expected = "2 1 6\n";
  char line[256];
  for (int i = 1; i <= 6; ++i) {
    std::snprintf(line, sizeof line, "%.15g %.15g %.15g %.15g %.15g\n", 0.1 * i, 1.0 / (i + 2),
                  -1e-7 * i, 1e-5 * i, 2.0 / 3.0 * i);
    expected += line;
  }
  expected += "1 2 3 10 2 -1\n3 2 4 20 3 -2\n3 4 6 5 30 4 -3\n";
  EXPECT_EQ(w.text, expected);
}

// Absent arrays write the defaults: spacing and thickness 0, ID 1,
// reconnection flag 0, BC flag -1.
TEST(SurfWrite, DefaultsForAbsentArrays) {
  GridArrays g;
  small_surface(g);
  WriteOutcome w = write_surf(g);
  ASSERT_EQ(w.result, 0) << w.err;
  std::vector<std::string> l = jxt::lines(w.text);
  ASSERT_EQ(l.size(), 10u);
  EXPECT_EQ(l[1], "0.1 0.333333333333333 -1e-07 0 0");
  EXPECT_EQ(l[7], "1 2 3 1 0 -1");
  EXPECT_EQ(l[9], "3 4 6 5 1 0 -1");
}

// Nodes no face uses (volume nodes) are left out; the others are renumbered
// in grid order, the count line and the written count carry their number.
TEST(SurfWrite, OnlySurfaceNodes) {
  GridArrays g;
  int err = 0;
  g.Number_of_Nodes = 7;
  g.Number_of_Surf_Trias = 1;
  g.Number_of_Surf_Quads = 1;
  g.Number_of_Vol_Tets = 1;
  g.Coordinates.alloc(&err, 8);
  for (int i = 1; i <= 7; ++i) g.Coordinates[i] = {double(i), 0, 0};
  g.Surf_Tria_Connectivity.alloc(&err, 2);
  g.Surf_Tria_Connectivity[1] = {7, 2, 5};
  g.Surf_Quad_Connectivity.alloc(&err, 2);
  g.Surf_Quad_Connectivity[1] = {5, 2, 4, 7};
  g.Vol_Tet_Connectivity.alloc(&err, 2);
  g.Vol_Tet_Connectivity[1] = {1, 3, 6, 7};
  ASSERT_EQ(err, 0);
  WriteOutcome w = write_surf(g);
  ASSERT_EQ(w.result, 0) << w.err;
  EXPECT_EQ(w.written, 4);
  EXPECT_EQ(w.text,
            "1 1 4\n2 0 0 0 0\n4 0 0 0 0\n5 0 0 0 0\n7 0 0 0 0\n"
            "4 1 3 1 0 -1\n3 1 2 4 1 0 -1\n");
}

// A face node outside the grid has no coordinates: a write error, no crash.
TEST(SurfWrite, NodeOutsideGrid) {
  for (int bad : {0, 7, -3}) {
    GridArrays g;
    small_surface(g);
    g.Surf_Quad_Connectivity[1][2] = bad;
    WriteOutcome w = write_surf(g);
    EXPECT_EQ(w.result, 1);
    EXPECT_EQ(w.err, kWriteError);
  }
}

TEST(SurfWrite, FailedWriteIsReported) {
  FILE* f = std::fopen("/dev/full", "wb");
  if (!f) GTEST_SKIP() << "no /dev/full";
  GridArrays g;
  small_surface(g);
  int written = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(jx3_write_surf_grid_file(f, written, g), 1);
  std::fclose(f);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), kWriteError);
}

// A value as a SURF file holds it (15 significant digits).
double r15(double v) { return std::stod(jx_format("%.15g", v)); }

// Written and read back: every value a file can hold is kept exactly.
TEST(SurfRoundTrip, ValuesKept) {
  GridArrays g;
  small_surface(g);
  for (int i = 1; i <= 6; ++i)
    for (double& x : g.Coordinates[i]) x = r15(x);
  int err = 0;
  g.Surf_ID.alloc(&err, 4);
  g.Surf_Reconnection_Flag.alloc(&err, 4);
  g.Surf_Grid_BC_Flag.alloc(&err, 4);
  g.Initial_Normal_Spacing.alloc(&err, 7);
  g.BL_Thickness.alloc(&err, 7);
  for (int i = 1; i <= 3; ++i) {
    g.Surf_ID[i] = 100 - i;
    g.Surf_Reconnection_Flag[i] = 7 - 2 * i;
    g.Surf_Grid_BC_Flag[i] = 3 * i - 5;
  }
  for (int i = 1; i <= 6; ++i) {
    g.Initial_Normal_Spacing[i] = r15(1.0 / (7 * i));
    g.BL_Thickness[i] = r15(0.1 * i * i);
  }
  WriteOutcome w = write_surf(g);
  ASSERT_EQ(w.result, 0) << w.err;
  GridArrays h;
  ReadOutcome r = read_surf(w.text, h);
  ASSERT_EQ(r.pass2, 0) << r.err;
  ASSERT_EQ(h.Number_of_Nodes, 6);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(h.Coordinates[i], g.Coordinates[i]);
    EXPECT_EQ(h.Initial_Normal_Spacing[i], g.Initial_Normal_Spacing[i]);
    EXPECT_EQ(h.BL_Thickness[i], g.BL_Thickness[i]);
  }
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(h.Surf_ID[i], g.Surf_ID[i]);
    EXPECT_EQ(h.Surf_Reconnection_Flag[i], g.Surf_Reconnection_Flag[i]);
    EXPECT_EQ(h.Surf_Grid_BC_Flag[i], g.Surf_Grid_BC_Flag[i]);
  }
  EXPECT_EQ(h.Surf_Tria_Connectivity[2], g.Surf_Tria_Connectivity[2]);
  EXPECT_EQ(h.Surf_Quad_Connectivity[1], g.Surf_Quad_Connectivity[1]);
}

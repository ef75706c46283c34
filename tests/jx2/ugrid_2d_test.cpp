// 2D UGRID files with their boundary data block: round trips through every
// layout and byte order, byte-exact records against an independent builder,
// the formatted text, boundary-only reading and a table of malformed files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "jx/jx.h"
#include "jx2/jx2.h"
#include "jx_io/jx_io_2d.h"
#include "support/test_support.h"
#include "support/grid2d_fixture.h"

namespace {

using g2d::Bytes;

// Expected stderr texts: a read failure in the header or face block gives kReadError, one in the
// boundary edge block gives kBndError, and kHint is the extra line added when a record marker
// disagrees with what the file name's layout expects.
const char kReadError[] = "*** ERROR : error reading 2D UGRID grid file ***\n";
const char kBndError[] = "*** ERROR : error reading 2D grid file boundary data ***\n";
const char kHint[] = "wrong format suffix?\n";
const char kOutside[] =
    "*** ERROR 606 : grid file contains a node number outside 1 to Number_of_Nodes ***\n";

// The value a real has after a trip through a file of the given format:
// text holds 15 significant digits, 4-byte layouts a float.
double on_file(double v, int format) {
  // A negative format is the little-endian twin of the positive one, so only the magnitude picks
  // the rounding. Format 1 is text written with 15 significant digits (1.0/3.0 comes back as
  // 0.333333333333333), 3 and 5 hold 4-byte reals, and every other layout keeps the double
  // unchanged.
  int a = std::abs(format);
  if (a == 1) return std::strtod(jx_format("%.15g", v).c_str(), nullptr);
  return (a == 3 || a == 5) ? static_cast<double>(static_cast<float>(v)) : v;
}

// Counts are compared with ASSERT so the loops below never index past what the read grid
// allocated. Values are compared exactly against what the file format can hold, not with a
// tolerance.
void expect_same_grid(const Grid2DArrays& a, const Grid2DArrays& b, int format, bool faces) {
  ASSERT_EQ(b.Number_of_Nodes, a.Number_of_Nodes);
  ASSERT_EQ(b.Number_of_Bnd_Edges, a.Number_of_Bnd_Edges);
  ASSERT_EQ(b.Number_of_Trias, a.Number_of_Trias);
  ASSERT_EQ(b.Number_of_Quads, a.Number_of_Quads);
  for (int i = 1; i <= a.Number_of_Nodes; ++i) {
    EXPECT_EQ(b.Coordinates_2D[i][0], on_file(a.Coordinates_2D[i][0], format)) << i;
    EXPECT_EQ(b.Coordinates_2D[i][1], on_file(a.Coordinates_2D[i][1], format)) << i;
    // A grid with faces carries no per-node values: they read as 0.0.
    EXPECT_EQ(b.Initial_Normal_Spacing[i], faces ? 0.0 : on_file(a.Initial_Normal_Spacing[i], format));
    EXPECT_EQ(b.BL_Thickness[i], faces ? 0.0 : on_file(a.BL_Thickness[i], format));
  }
  for (int i = 1; i <= a.Number_of_Bnd_Edges; ++i) {
    EXPECT_EQ(b.Bnd_Edge_Connectivity[i], a.Bnd_Edge_Connectivity[i]);
    EXPECT_EQ(b.Bnd_Edge_ID[i], a.Bnd_Edge_ID[i]);
    // A grid with faces is written without its flag block, so every flag reads back as the default
    // -1.
    EXPECT_EQ(b.Bnd_Edge_Grid_BC_Flag[i], faces ? -1 : a.Bnd_Edge_Grid_BC_Flag[i]);
  }
  for (int i = 1; i <= a.Number_of_Trias; ++i)
    EXPECT_EQ(b.Tria_Connectivity[i], a.Tria_Connectivity[i]);
  for (int i = 1; i <= a.Number_of_Quads; ++i)
    EXPECT_EQ(b.Quad_Connectivity[i], a.Quad_Connectivity[i]);
}

struct RoundTrip {
  int format;
  bool faces;
};

class UGrid2DRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(UGrid2DRoundTrip, WriteThenReadKeepsEveryValue) {
  const RoundTrip p = GetParam();
  jxt::TempDir dir;
  Grid2DArrays a;
  g2d::make_plate(a, p.faces);
  // The suffix picks the layout the writer uses and the reader expects; both sides derive it from
  // the same name.
  const std::string name = dir.file(std::string("plate") + g2d::format_suffix(p.format) + ".ugrid");
  ASSERT_EQ(jx_io_write_2d_grid_file(name, 0, a), 0);

  Grid2DArrays b;
  g2d::ReadResult r = g2d::read_2d(name, b);
  ASSERT_EQ(r.result, 0) << r.err;
  expect_same_grid(a, b, p.format, p.faces);
}

std::vector<RoundTrip> round_trips() {
  std::vector<RoundTrip> v;
  // Nine formats times two grid kinds gives 18 cases; text has only format 1 because byte order
  // does not apply to it.
  for (int f : {1, 2, -2, 3, -3, 4, -4, 5, -5})
    for (bool faces : {true, false}) v.push_back({f, faces});
  return v;
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, UGrid2DRoundTrip, testing::ValuesIn(round_trips()),
                         [](const testing::TestParamInfo<RoundTrip>& i) {
                           // The test name is the byte order plus the magnitude, e.g. format -3
                           // with faces becomes "l3_faces".
                           std::string s = i.param.format < 0 ? "l" : "b";
                           s += std::to_string(std::abs(i.param.format));
                           return s + (i.param.faces ? "_faces" : "_boundary");
                         });

// Converting through a chain of layouts and back to text gives the same
// text: no layout loses or reorders anything.
TEST(UGrid2D, ChainThroughEightByteLayoutsReproducesTheText) {
  jxt::TempDir dir;
  Grid2DArrays a;
  g2d::make_plate(a, false);
  std::string first = dir.file("first.ugrid");
  ASSERT_EQ(jx_io_write_2d_grid_file(first, 0, a), 0);
  std::string prev = first;
  // Each step reads the previous file and writes the next: text, .b8, .lr8, .lb8, .r8, then text
  // again. Only 8-byte layouts are used, so no real is rounded on the way and the final text must
  // match the first byte for byte.
  for (const char* f : {".b8", ".lr8", ".lb8", ".r8", ""}) {
    Grid2DArrays g;
    ASSERT_EQ(g2d::read_2d(prev, g).result, 0);
    std::string next = dir.file(std::string("next") + f + ".ugrid");
    ASSERT_EQ(jx_io_write_2d_grid_file(next, 0, g), 0);
    prev = next;
  }
  EXPECT_EQ(jxt::read_file(prev), jxt::read_file(first));
}

// The records of a FORTRAN file, built independently: marker lengths,
// z written as 0, face IDs 1 (trias) and 2 (quads), no optional blocks for a
// grid with faces.
TEST(UGrid2D, FortranReal8BigEndianRecordsAreExact) {
  jxt::TempDir dir;
  Grid2DArrays g;
  g2d::make_plate(g, true);
  std::string name = dir.file("p.r8.ugrid");
  ASSERT_EQ(jx_io_write_2d_grid_file(name, 0, g), 0);

  Bytes e(true);
  // Header record: 28-byte markers around seven ints, here 7 nodes, 4 trias and 1 quad.
  e.ints({28, 7, 4, 1, 0, 0, 0, 0, 28});
  // 7 nodes of three 8-byte reals (168) plus 4 trias of 12 bytes (48), one quad of 16 and five
  // 4-byte face IDs (20) make 252 bytes.
  const int body = 7 * 24 + 12 * 4 + 16 * 1 + 4 * 5;
  e.i32(body);
  for (int i = 1; i <= 7; ++i) e.f64(g.Coordinates_2D[i][0]).f64(g.Coordinates_2D[i][1]).f64(0.0);
  for (int i = 1; i <= 4; ++i)
    for (int n : g.Tria_Connectivity[i]) e.i32(n);
  for (int n : g.Quad_Connectivity[1]) e.i32(n);
  // The four trias get ID 1 and the quad ID 2.
  e.ints({1, 1, 1, 1, 2});
  e.i32(body);
  // The edge count is a record of its own; 72 is 6 edges of three 4-byte ints.
  e.ints({4, 6, 4});
  e.i32(72);
  for (int i = 1; i <= 6; ++i)
    e.i32(g.Bnd_Edge_Connectivity[i][0]).i32(g.Bnd_Edge_Connectivity[i][1]).i32(g.Bnd_Edge_ID[i]);
  e.i32(72);
  EXPECT_EQ(jxt::read_file(name), e.str());
}

TEST(UGrid2D, FortranReal4LittleEndianBoundaryGridCarriesItsOptionalBlocks) {
  jxt::TempDir dir;
  Grid2DArrays g;
  g2d::make_plate(g, false);
  std::string name = dir.file("p.lr4.ugrid");
  ASSERT_EQ(jx_io_write_2d_grid_file(name, 0, g), 0);

  Bytes e(false);
  // No trias or quads, so the body record holds only coordinates: 7 nodes of three floats is 84
  // bytes.
  e.ints({28, 7, 0, 0, 0, 0, 0, 0, 28});
  e.i32(7 * 12);
  for (int i = 1; i <= 7; ++i) e.f32(g.Coordinates_2D[i][0]).f32(g.Coordinates_2D[i][1]).f32(0);
  e.i32(7 * 12);
  e.ints({4, 6, 4});
  e.i32(72);
  for (int i = 1; i <= 6; ++i)
    e.i32(g.Bnd_Edge_Connectivity[i][0]).i32(g.Bnd_Edge_Connectivity[i][1]).i32(g.Bnd_Edge_ID[i]);
  e.i32(72);
  // After the edges come the optional blocks: 6 four-byte flags (24 bytes), then spacing and
  // thickness, each 7 floats (28 bytes).
  e.i32(24);
  for (int i = 1; i <= 6; ++i) e.i32(g.Bnd_Edge_Grid_BC_Flag[i]);
  e.i32(24);
  for (const JxArray<double>* a : {&g.Initial_Normal_Spacing, &g.BL_Thickness}) {
    e.i32(28);
    for (int i = 1; i <= 7; ++i) e.f32(static_cast<float>((*a)[i]));
    e.i32(28);
  }
  EXPECT_EQ(jxt::read_file(name), e.str());
}

TEST(UGrid2D, FormattedTextIsExact) {
  jxt::TempDir dir;
  Grid2DArrays g;
  g.Number_of_Nodes = 4;
  g.Number_of_Quads = 1;
  g.Number_of_Trias = 1;
  g.Number_of_Bnd_Edges = 2;
  int err = 0;
  g.Coordinates_2D.alloc(&err, 5);
  g.Tria_Connectivity.alloc(&err, 2);
  g.Quad_Connectivity.alloc(&err, 2);
  g.Bnd_Edge_Connectivity.alloc(&err, 3);
  // The values test the text format: 1/3 prints with 15 digits, large and tiny values print in
  // exponent form, and -0.0 keeps its sign as "-0". The z column is always written as "0.0".
  g.Coordinates_2D[1] = {0.1, 1.0 / 3.0};
  g.Coordinates_2D[2] = {-2.5e-20, 1e21};
  g.Coordinates_2D[3] = {3, 4};
  g.Coordinates_2D[4] = {0, -0.0};
  g.Tria_Connectivity[1] = {1, 2, 3};
  g.Quad_Connectivity[1] = {1, 2, 3, 4};
  g.Bnd_Edge_Connectivity[1] = {1, 2};
  g.Bnd_Edge_Connectivity[2] = {2, 3};
  std::string name = dir.file("t.ugrid");
  ASSERT_EQ(jx_io_write_2d_grid_file(name, 0, g), 0);
  // Edge IDs default to 1 when the array is absent; a grid with faces
  // writes no flags even if it had them.
  EXPECT_EQ(jxt::read_file(name),
            "4 1 1 0 0 0 0\n"
            "0.1 0.333333333333333 0.0\n"
            "-2.5e-20 1e+21 0.0\n"
            "3 4 0.0\n"
            "0 -0 0.0\n"
            "1 2 3\n"
            "1 2 3 4\n"
            "1\n"
            "2\n"
            "2\n"
            "1 2 1\n"
            "2 3 1\n");
}

// A file of 100 nodes whose edges use nodes 1 to 40: a boundary-only read
// keeps those 40 nodes, their coordinates and the edges, and no faces.
std::string hundred_node_file(int format) {
  const int n = 100, nt = 2, nq = 1, ne = 40;
  auto x = [](int i) { return 0.1 * i; };
  auto y = [](int i) { return 1.0 / (i + 2); };
  // Text form: header, 100 node lines, two trias and one quad that use only nodes 41 to 100, face
  // IDs 1, 1, 2, then 40 edges of ID 4 forming a ring (edge 40 joins 40 to 1).
  if (format == 1) {
    std::string s = "100 2 1 0 0 0 0\n";
    for (int i = 1; i <= n; ++i) s += jx_format("%.15g %.15g 0\n", x(i), y(i));
    s += "41 42 43\n44 45 46\n97 98 99 100\n1\n1\n2\n40\n";
    for (int i = 1; i <= ne; ++i) s += jx_format("%i %i 4\n", i, i % ne + 1);
    return s;
  }
  // Formats up to 3 in magnitude wrap each block in record markers; 4 and 5 write bare stream
  // data. 3 and 5 use 4-byte reals.
  const bool ftn = std::abs(format) <= 3;
  const int rs = (std::abs(format) == 3 || std::abs(format) == 5) ? 4 : 8;
  Bytes b(format > 0);
  if (ftn) b.i32(28);
  b.ints({n, nt, nq, 0, 0, 0, 0});
  if (ftn) b.i32(28);
  // For 8-byte reals this is 2400 + 24 + 16 + 12 = 2452 bytes.
  const int body = 3 * n * rs + 12 * nt + 16 * nq + 4 * (nt + nq);
  if (ftn) b.i32(body);
  for (int i = 1; i <= n; ++i) b.real(x(i), rs).real(y(i), rs).real(0, rs);
  b.ints({41, 42, 43, 44, 45, 46, 97, 98, 99, 100, 1, 1, 2});
  // In FORTRAN files the edge count is its own 4-byte record before the 480-byte edge record;
  // stream files write the bare count.
  if (ftn) b.i32(body).ints({4, ne, 4}).i32(12 * ne);
  else b.i32(ne);
  for (int i = 1; i <= ne; ++i) b.ints({i, i % ne + 1, 4});
  if (ftn) b.i32(12 * ne);
  return b.str();
}

class UGrid2DBoundaryOnly : public testing::TestWithParam<int> {};

TEST_P(UGrid2DBoundaryOnly, KeepsTheFortyBoundaryNodesAndNoFaces) {
  const int format = GetParam();
  jxt::TempDir dir;
  std::string name = dir.file(std::string("h") + g2d::format_suffix(format) + ".ugrid");
  jxt::write_file(name, hundred_node_file(format));

  Grid2DArrays g;
  // The third argument asks for a boundary-only read. The file has faces, so it has no flag block
  // and every flag reads as -1.
  g2d::ReadResult r = g2d::read_2d(name, g, 1);
  ASSERT_EQ(r.result, 0) << r.err;
  EXPECT_EQ(g.Number_of_Nodes, 40);
  EXPECT_EQ(g.Number_of_Trias, 0);
  EXPECT_EQ(g.Number_of_Quads, 0);
  EXPECT_EQ(g.Number_of_Bnd_Edges, 40);
  for (int i = 1; i <= 40; ++i) {
    EXPECT_EQ(g.Coordinates_2D[i][0], on_file(0.1 * i, format));
    EXPECT_EQ(g.Coordinates_2D[i][1], on_file(1.0 / (i + 2), format));
    EXPECT_EQ(g.Bnd_Edge_Connectivity[i], (Int2{i, i % 40 + 1}));
    EXPECT_EQ(g.Bnd_Edge_ID[i], 4);
    EXPECT_EQ(g.Bnd_Edge_Grid_BC_Flag[i], -1);
  }

  // The whole grid reads as well.
  Grid2DArrays w;
  // Reading the same file without that argument keeps all 100 nodes and the quad, showing the file
  // itself is whole.
  ASSERT_EQ(g2d::read_2d(name, w).result, 0);
  EXPECT_EQ(w.Number_of_Nodes, 100);
  EXPECT_EQ(w.Quad_Connectivity[1], (Int4{97, 98, 99, 100}));
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, UGrid2DBoundaryOnly,
                         testing::Values(1, 2, -2, 3, -3, 4, -4, 5, -5),
    [](const testing::TestParamInfo<int>& i) { return std::string(i.param < 0 ? "l" : "b") + std::to_string(std::abs(i.param)); });

// Boundary-only reading compacts: edges that skip nodes keep only the nodes
// they use, with their per-node values.
TEST(UGrid2D, BoundaryOnlyCompactsNodesTheEdgesSkip) {
  jxt::TempDir dir;
  std::string name = dir.file("skip.ugrid");
  // No faces: flags and per-node values follow the edges.  Node 2 is unused.
  jxt::write_file(name,
                  "4 0 0 0 0 0 0\n0 0 0\n1 0 0\n2 0 0\n3 1 0\n"
                  "2\n1 3 7\n3 4 8\n5\n6\n0.1\n0.2\n0.3\n0.4\n1\n2\n3\n4\n");
  Grid2DArrays g;
  g2d::ReadResult r = g2d::read_2d(name, g, 1);
  ASSERT_EQ(r.result, 0) << r.err;
  // Old nodes 1, 3 and 4 become 1, 2 and 3, so old node 3 at (2,0) is now node 2 and the edges
  // renumber to 1-2 and 2-3.
  ASSERT_EQ(g.Number_of_Nodes, 3);
  EXPECT_EQ(g.Coordinates_2D[2], (Dbl2{2, 0}));
  EXPECT_EQ(g.Coordinates_2D[3], (Dbl2{3, 1}));
  EXPECT_EQ(g.Bnd_Edge_Connectivity[1], (Int2{1, 2}));
  EXPECT_EQ(g.Bnd_Edge_Connectivity[2], (Int2{2, 3}));
  EXPECT_EQ(g.Bnd_Edge_Grid_BC_Flag[2], 6);
  // The per-node blocks hold the file's 4 values each; the first
  // boundary-node-count of them belong to the kept nodes.
  EXPECT_EQ(g.Initial_Normal_Spacing[1], 0.1);
  // Node 2 now carries old node 3's spacing 0.3 and thickness 3, not old node 2's values.
  EXPECT_EQ(g.Initial_Normal_Spacing[2], 0.3);
  EXPECT_EQ(g.BL_Thickness[1], 1);
  EXPECT_EQ(g.BL_Thickness[2], 3);
}

// Malformed files: each gives its error lines and the read family number,
// and nothing is read past the arrays (the sanitizer build checks that).
struct BadFile {
  const char* label;
  const char* suffix;
  std::string bytes;
  int bnd_only;
  std::string err;
};

std::vector<BadFile> bad_files() {
  // Three nodes, one tria and its face ID, with nothing after: on its own it ends where the edge
  // count should start.
  const std::string ok_body = "0 0 0\n1 0 0\n0 1 0\n1 2 3\n1\n";
  std::vector<BadFile> v = {
      {"prism_count", ".ugrid", "3 1 0 0 0 1 0\n" + ok_body + "0\n", 0,
       "*** ERROR : 2D UGRID grid file contains 3D data ***\n"},
      {"negative_nodes", ".ugrid", "-3 1 0 0 0 0 0\n" + ok_body, 0, kReadError},
      {"claims_too_much", ".ugrid", "2000000000 1 0 0 0 0 0\n" + ok_body, 0, kReadError},
      {"stray_token", ".ugrid", "3 1 0 0 0 0 0\n0 0 0\n1 x 0\n0 1 0\n1 2 3\n1\n0\n", 0,
       kReadError},
      {"truncated_body", ".ugrid", "3 1 0 0 0 0 0\n0 0 0\n1 0 0\n0 1 0\n1 2", 0, kReadError},
      {"missing_edges", ".ugrid", "3 1 0 0 0 0 0\n" + ok_body, 0, kBndError},
      {"negative_edges", ".ugrid", "3 1 0 0 0 0 0\n" + ok_body + "-1\n", 0, kBndError},
      {"short_edges", ".ugrid", "3 1 0 0 0 0 0\n" + ok_body + "2\n1 2 1\n", 0, kBndError},
      {"tria_node_outside", ".ugrid", "3 1 0 0 0 0 0\n0 0 0\n1 0 0\n0 1 0\n1 2 4\n1\n0\n", 0,
       kOutside},
      {"tria_node_zero", ".ugrid", "3 1 0 0 0 0 0\n0 0 0\n1 0 0\n0 1 0\n0 2 3\n1\n0\n", 0,
       kOutside},
      {"edge_node_outside", ".ugrid", "3 1 0 0 0 0 0\n" + ok_body + "1\n3 9 1\n", 0, kOutside},
      {"edge_node_negative", ".ugrid", "3 1 0 0 0 0 0\n" + ok_body + "1\n-3 1 1\n", 0, kOutside},
      {"bnd_count_above_nodes", ".ugrid", "3 1 0 0 0 0 0\n" + ok_body + "1\n3 9 1\n", 1,
       "*** ERROR 606 : grid file boundary node count is above its node count ***\n"},
  };
  // Binary: a header claiming more than the file holds, a truncated body, a
  // real*4 file named real*8 (the record marker tells), a little-endian file
  // named big-endian.
  Bytes huge(true);
  // The header claims 50,000,000 nodes and the file ends right after it.
  huge.ints({28, 50000000, 0, 0, 0, 0, 0, 0, 28});
  v.push_back({"binary_claims_too_much", ".r8.ugrid", huge.str(), 0, kReadError});
  Bytes cut(true);
  // Stream layout with no markers: the header claims 3 nodes and a tria, but only two reals
  // follow.
  cut.ints({3, 1, 0, 0, 0, 0, 0}).f64(0).f64(0);
  v.push_back({"binary_truncated", ".b8.ugrid", cut.str(), 0, kReadError});
  Bytes r4(true);
  // The body marker is 52 = 9 floats of 4 bytes + 12 + 4, while an 8-byte file would need 9 × 8 +
  // 16 = 88, so the mismatch produces the suffix hint.
  r4.ints({28, 3, 1, 0, 0, 0, 0, 0, 28}).i32(36 + 12 + 4);
  for (int i = 0; i < 9; ++i) r4.f32(0.5f);
  r4.ints({1, 2, 3, 1}).i32(52).ints({4, 0, 4, 0, 0});
  v.push_back({"real4_named_real8", ".r8.ugrid", r4.str(), 0,
               std::string(kReadError) + kHint});
  Bytes little(false);
  // The same header in little-endian order, so a big-endian read sees the marker with its bytes
  // reversed.
  little.ints({28, 3, 1, 0, 0, 0, 0, 0, 28});
  v.push_back({"little_named_big", ".r8.ugrid", little.str(), 0,
               std::string(kReadError) + kHint});
  Bytes edges(true);
  // Header and body are well formed with marker 88 and the edge count is 2, but the edge record
  // claims 12 bytes where two edges need 24, so the failure falls in the boundary block.
  edges.ints({28, 3, 1, 0, 0, 0, 0, 0, 28}).i32(72 + 12 + 4);
  for (int i = 0; i < 9; ++i) edges.f64(0.25);
  edges.ints({1, 2, 3, 1}).i32(88).ints({4, 2, 4}).i32(12).ints({1, 2, 1, 2, 3, 1}).i32(12);
  v.push_back({"edge_record_marker", ".r8.ugrid", edges.str(), 0,
               std::string(kBndError) + kHint});
  return v;
}

class UGrid2DBadFile : public testing::TestWithParam<BadFile> {};

TEST_P(UGrid2DBadFile, FailsWithItsLines) {
  const BadFile& b = GetParam();
  jxt::TempDir dir;
  std::string name = dir.file(std::string("bad") + b.suffix);
  jxt::write_file(name, b.bytes);
  Grid2DArrays g;
  g2d::ReadResult r = g2d::read_2d(name, g, b.bnd_only);
  // Every malformed file, whatever its message, returns 606.
  EXPECT_EQ(r.result, 606);
  EXPECT_EQ(r.err, b.err);
}

INSTANTIATE_TEST_SUITE_P(Table, UGrid2DBadFile, testing::ValuesIn(bad_files()),
                         [](const testing::TestParamInfo<BadFile>& i) { return i.param.label; });

}  // namespace

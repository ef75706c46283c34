// STL files: what the reader makes of facets (merging, dropped and refused
// facets, surface IDs, empty files, counts bounded by the first pass), the
// box it merges in, and what the writer puts out (groups by surface ID,
// normals, written node count, empty grids).
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "jx/jx.h"
#include "jx_io/formats/stl.h"
#include "support/test_support.h"

namespace {

using Facet = std::array<Dbl3, 3>;

std::string ascii_facet(const Facet& f) {
  char b[512];
  std::string s = "  facet normal 0 0 1\n    outer loop\n";
  for (const Dbl3& p : f) {
    std::snprintf(b, sizeof b, "      vertex %.17g %.17g %.17g\n", p[0], p[1], p[2]);
    s += b;
  }
  return s + "    endloop\n  endfacet\n";
}

std::string ascii_solid(const std::vector<Facet>& facets, const std::string& name = "part") {
  std::string s = "solid " + name + "\n";
  for (const Facet& f : facets) s += ascii_facet(f);
  return s + "endsolid " + name + "\n";
}

void put_u32(std::string& s, uint32_t v, bool little) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (little ? 8 * i : 8 * (3 - i))) & 0xFF);
}

void put_f32(std::string& s, float f, bool little) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  put_u32(s, u, little);
}

// A binary STL of the facets; count_override replaces the facet count.
std::string binary_stl(const std::vector<Facet>& facets, bool little, int64_t count_override = -1) {
  std::string s(80, ' ');
  put_u32(s, static_cast<uint32_t>(count_override >= 0 ? count_override : facets.size()), little);
  for (const Facet& f : facets) {
    for (int k = 0; k < 3; ++k) put_f32(s, 0.0f, little);
    for (const Dbl3& p : f)
      for (double x : p) put_f32(s, static_cast<float>(x), little);
    s += std::string(2, '\0');
  }
  return s;
}

struct Read {
  int pass1 = -1;
  int pass2 = -1;
  std::string out, err;
};

// Reads as the grid dispatch does: pass 1, arrays for its counts, pass 2.
Read read_stl(const std::string& bytes, int format, GridArrays& g, int message_flag = 1) {
  jxt::TempDir dir;
  const std::string path = dir.file("case.stl");
  jxt::write_file(path, bytes);
  jx_set_file_byte_order(format);
  Read r;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  FILE* f = std::fopen(path.c_str(), "rb");
  r.pass1 = jx_io_read_stl_grid_file(f, format, message_flag, 1, g);
  std::fclose(f);
  if (r.pass1 == 0) {
    int err = 0;
    auto entries = [](int64_t count) { return count > 0 ? count + 1 : 0; };
    g.Coordinates.alloc(&err, entries(g.Number_of_Nodes));
    g.Surf_Tria_Connectivity.alloc(&err, entries(g.Number_of_Surf_Trias));
    g.Surf_ID.alloc(&err, entries(g.Number_of_Surf_Trias));
    g.Surf_ID.fill(-77);
    EXPECT_EQ(err, 0);
    f = std::fopen(path.c_str(), "rb");
    r.pass2 = jx_io_read_stl_grid_file(f, format, message_flag, 2, g);
    std::fclose(f);
  }
  r.out = testing::internal::GetCapturedStdout();
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

const Facet kA{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
const Facet kB{{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
const Facet kFar{{{3, 3, 3}, {4, 3, 3}, {3, 4, 3}}};
const Facet kCollapsed{{{0, 0, 0}, {0, 0, 0}, {5, 5, 5}}};

struct ReadCase {
  const char* name;
  int format;  // 1, -5 little-endian, 5 big-endian
  std::string bytes;
  int nodes;
  std::vector<Int3> trias;
  std::vector<int> ids;
  std::string err;  // after pass 2 (empty: success)
  std::string out;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

std::vector<ReadCase> read_cases() {
  const Facet near_b{{{1.04, 0, 0}, {1, 1, 0}, {0, 1, 0.03}}};
  const Facet apart_b{{{1.06, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
  const std::string skip =
      "JX_IO    : Skipped tria-face =         2 Duplicate Connectivity\n";
  return {
      {"ascii_shared_edge", 1, ascii_solid({kA, kB}), 4, {{1, 2, 3}, {2, 4, 3}}, {1, 1}, "", ""},
      {"binary_shared_edge", -5, binary_stl({kA, kB}, true), 4, {{1, 2, 3}, {2, 4, 3}}, {1, 1}, "", ""},
      {"big_endian_shared_edge", 5, binary_stl({kA, kB}, false), 4, {{1, 2, 3}, {2, 4, 3}}, {1, 1}, "", ""},
      // Within 5% of the shortest edge: merged, the first coordinates kept.
      {"ascii_near_vertices_merge", 1, ascii_solid({kA, near_b}), 4, {{1, 2, 3}, {2, 4, 3}}, {1, 1}, "", ""},
      {"binary_near_vertices_merge", -5, binary_stl({kA, near_b}, true), 4, {{1, 2, 3}, {2, 4, 3}}, {1, 1}, "", ""},
      {"ascii_apart_vertices_kept", 1, ascii_solid({kA, apart_b}), 5, {{1, 2, 3}, {4, 5, 3}}, {1, 1}, "", ""},
      // A collapsed facet: dropped in ASCII (its slot goes to the next
      // facet, its new node stays), refused in binary.
      {"ascii_collapsed_facet_skipped", 1, ascii_solid({kA, kCollapsed, kFar}), 7,
       {{1, 2, 3}, {5, 6, 7}}, {1, 1}, "", skip},
      {"binary_collapsed_facet_refused", -5, binary_stl({kA, kCollapsed}, true), 0, {}, {},
       "*** ERROR : Duplicate connectivity for Triangle found ***\n", ""},
      {"ascii_three_solids", 1, ascii_solid({kA}, "a") + ascii_solid({kB}, "b") + ascii_solid({kFar}, "c"),
       7, {{1, 2, 3}, {2, 4, 3}, {5, 6, 7}}, {1, 2, 3}, "", ""},
      {"ascii_facet_before_any_solid", 1, ascii_facet(kA) + ascii_solid({kFar}), 6,
       {{1, 2, 3}, {4, 5, 6}}, {0, 1}, "", ""},
      {"binary_count_zero", -5, binary_stl({}, true), 0, {}, {}, "", ""},
      {"ascii_unnamed_solids", 1, "solid\n" + ascii_facet(kA) + "endsolid\nsolid\n" + ascii_facet(kFar) + "endsolid\n",
       6, {{1, 2, 3}, {4, 5, 6}}, {1, 2}, "", ""},
      // Whitespace variants read as the plain file.
      {"ascii_tabs_and_crlf", 1,
       "solid x\r\n facet normal 0 0 1\r\n  outer loop\r\n\tvertex\t0\t0\t0\r\n vertex 1  0 0\r\n"
       "vertex 0 1 0   \r\n endloop\r\n endfacet\r\nendsolid x\r\n",
       3, {{1, 2, 3}}, {1}, "", ""},
      // A solid named like a keyword, and a very long name.
      {"ascii_keyword_like_names", 1, ascii_solid({kA}, "vertex_group") + ascii_solid({kB}, std::string(600, 'n')),
       4, {{1, 2, 3}, {2, 4, 3}}, {1, 2}, "", ""},
  };
}

class StlRead : public testing::TestWithParam<ReadCase> {};

TEST_P(StlRead, Facets) {
  const ReadCase& c = GetParam();
  GridArrays g;
  Read r = read_stl(c.bytes, c.format, g);
  ASSERT_EQ(r.pass1, 0) << r.err;
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.out, c.out);
  if (!c.err.empty()) {
    EXPECT_EQ(r.pass2, 1);
    return;
  }
  ASSERT_EQ(r.pass2, 0);
  EXPECT_EQ(g.Number_of_Nodes, c.nodes);
  ASSERT_EQ(g.Number_of_Surf_Trias, static_cast<int>(c.trias.size()));
  for (size_t i = 0; i < c.trias.size(); ++i) {
    EXPECT_EQ(g.Surf_Tria_Connectivity[i + 1], c.trias[i]) << i;
    EXPECT_EQ(g.Surf_ID[i + 1], c.ids[i]) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, StlRead, testing::ValuesIn(read_cases()),
                         [](const testing::TestParamInfo<ReadCase>& i) { return i.param.name; });

// Merged nodes keep the coordinates of the vertex that made them.
TEST(StlReadMerge, FirstVertexGivesTheCoordinates) {
  GridArrays g;
  const Facet near_b{{{1.04, 0, 0}, {1, 1, 0}, {0, 1, 0.03}}};
  Read r = read_stl(ascii_solid({kA, near_b}), 1, g);
  ASSERT_EQ(r.pass2, 0) << r.err;
  EXPECT_EQ(g.Coordinates[2], (Dbl3{1, 0, 0}));
  EXPECT_EQ(g.Coordinates[3], (Dbl3{0, 1, 0}));
  EXPECT_EQ(g.Coordinates[4], (Dbl3{1, 1, 0}));
}

// A surface whose vertices repeat in many facets, each repeat written in
// one of several texts of the same values (spacing, tabs, a carriage
// return, exponents, lines too long to be remembered), with more distinct
// lines than fit in the reader's memory of recent ones: every node merges
// exactly and keeps the values of its vertices, and the box holds them all.
TEST(StlReadMerge, RepeatedVertexTextsGiveTheirValues) {
  constexpr int n = 60;  // n x n cells, two facets each
  auto point = [](int i, int j) {
    return Dbl3{i / 7.0 - 2.0, j / 3.0, 0.5 * std::sin(i * 0.7) * std::cos(j * 0.3) + 1.0};
  };
  std::string s = "solid grid\n";
  std::vector<Facet> facets;
  char b[512];
  int use = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      for (const Facet& f : {Facet{point(i, j), point(i + 1, j), point(i + 1, j + 1)},
                             Facet{point(i, j), point(i + 1, j + 1), point(i, j + 1)}}) {
        facets.push_back(f);
        s += " facet normal 0 0 1\n  outer loop\n";
        for (const Dbl3& p : f) {
          switch (use++ % 5) {
            case 0: std::snprintf(b, sizeof b, "   vertex %.17g %.17g %.17g\n", p[0], p[1], p[2]); break;
            case 1: std::snprintf(b, sizeof b, "\tvertex\t%.17g  %.17g\t%.17g \r\n", p[0], p[1], p[2]); break;
            case 2: std::snprintf(b, sizeof b, "vertex %.16e %.16e %.16e\n", p[0], p[1], p[2]); break;
            case 3:
              std::snprintf(b, sizeof b, "   vertex %.17g %.17g %.17g%s\n", p[0], p[1], p[2], std::string(70, ' ').c_str());
              break;
            default: std::snprintf(b, sizeof b, "   vertex %.17g %.17g %.17g\n", p[0], p[1], p[2]); break;
          }
          s += b;
        }
        s += "  endloop\n endfacet\n";
      }
  s += "endsolid grid\n";
  GridArrays g;
  Read r = read_stl(s, 1, g);
  ASSERT_EQ(r.pass2, 0) << r.err;
  EXPECT_EQ(g.Number_of_Nodes, (n + 1) * (n + 1));
  ASSERT_EQ(g.Number_of_Surf_Trias, static_cast<int>(facets.size()));
  for (size_t f = 0; f < facets.size(); ++f)
    for (int k = 0; k < 3; ++k)
      ASSERT_EQ(g.Coordinates[g.Surf_Tria_Connectivity[f + 1][k]], facets[f][k]) << f << " " << k;
  double box[6];
  jx_io_stl_bounding_box(box);
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  for (const Facet& f : facets)
    for (const Dbl3& p : f)
      for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], p[a]);
        hi[a] = std::max(hi[a], p[a]);
      }
  for (int a = 0; a < 3; ++a) {
    EXPECT_EQ(box[2 * a], lo[a]) << a;
    EXPECT_EQ(box[2 * a + 1], hi[a]) << a;
  }
}

// The merge factor scales the merge distance.
TEST(StlReadMerge, FactorSetterAndGetter) {
  EXPECT_EQ(jx_io_get_stl_merge_factor(), 0.05);
  const Facet shifted{{{1.3, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
  GridArrays g1;
  ASSERT_EQ(read_stl(ascii_solid({kA, shifted}), 1, g1).pass2, 0);
  EXPECT_EQ(g1.Number_of_Nodes, 5);
  jx_io_set_stl_merge_factor(0.5);
  GridArrays g2;
  Read r = read_stl(ascii_solid({kA, shifted}), 1, g2);
  jx_io_set_stl_merge_factor(0.05);
  ASSERT_EQ(r.pass2, 0);
  EXPECT_EQ(g2.Number_of_Nodes, 4);
}

// Binary vertices merge within the shorter edge at each vertex: a long thin
// facet's wide end merges with a neighbour that its short edge would not
// reach.
TEST(StlReadMerge, BinaryDistancePerVertex) {
  const Facet a{{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}};
  const Facet thin{{{10.4, 0, 0}, {0, 10, 0}, {0, 10.1, 0}}};  // edge 0.1 at the last two
  GridArrays gb, ga;
  ASSERT_EQ(read_stl(binary_stl({a, thin}, true), -5, gb).pass2, 0);
  ASSERT_EQ(read_stl(ascii_solid({a, thin}), 1, ga).pass2, 0);
  // Binary: vertex 1 of the thin facet merges within 0.05 * 10.4 with node 2.
  EXPECT_EQ(gb.Number_of_Nodes, 4);
  EXPECT_EQ(gb.Surf_Tria_Connectivity[2], (Int3{2, 3, 4}));
  // ASCII: the facet's shortest edge (0.1) sets the distance for all three.
  EXPECT_EQ(ga.Number_of_Nodes, 5);
}

// The box of the first pass starts at the origin: for a grid far from it
// the leaves are those of a box reaching back to 0.
TEST(StlReadMerge, BoxHoldsTheOrigin) {
  const Facet f{{{10, 11, 12}, {11, 11, 12}, {10, 12, 13}}};
  for (int format : {1, -5}) {
    GridArrays g;
    Read r = read_stl(format == 1 ? ascii_solid({f}) : binary_stl({f}, true), format, g);
    ASSERT_EQ(r.pass2, 0) << r.err;
    double box[6];
    jx_io_stl_bounding_box(box);
    EXPECT_EQ(box[0], 0.0);
    EXPECT_EQ(box[1], 11.0);
    EXPECT_EQ(box[2], 0.0);
    EXPECT_EQ(box[3], 12.0);
    EXPECT_EQ(box[4], 0.0);
    EXPECT_EQ(box[5], 13.0);
  }
}

// Pass 2 never makes more than pass 1 counted, even when the file changed
// in between.
TEST(StlReadBounds, SecondPassBoundedByTheFirst) {
  jxt::TempDir dir;
  const std::string path = dir.file("case.stl");
  for (int format : {1, -5}) {
    SCOPED_TRACE(format);
    auto bytes = [format](const std::vector<Facet>& f) {
      return format == 1 ? ascii_solid(f) : binary_stl(f, true);
    };
    jx_set_file_byte_order(format);
    jxt::write_file(path, bytes({kA}));
    GridArrays g;
    testing::internal::CaptureStderr();
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_EQ(jx_io_read_stl_grid_file(f, format, 0, 1, g), 0);
    std::fclose(f);
    int err = 0;
    g.Coordinates.alloc(&err, g.Number_of_Nodes + 1);
    g.Surf_Tria_Connectivity.alloc(&err, g.Number_of_Surf_Trias + 1);
    g.Surf_ID.alloc(&err, g.Number_of_Surf_Trias + 1);
    jxt::write_file(path, bytes({kA, kB, kFar}));
    f = std::fopen(path.c_str(), "rb");
    EXPECT_EQ(jx_io_read_stl_grid_file(f, format, 0, 2, g), 1);
    std::fclose(f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "*** ERROR : error reading STL grid file ***\n");
  }
}

TEST(StlReadBounds, OtherFormatsAreRefused) {
  GridArrays g;
  g.Number_of_Nodes = 9;
  g.Number_of_Surf_Trias = 3;
  testing::internal::CaptureStderr();
  EXPECT_EQ(jx_io_read_stl_grid_file(nullptr, 4, 0, 1, g), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "*** ERROR : Only formatted ASCII or binary float formats are supported for STL files ***\n");
  EXPECT_EQ(g.Number_of_Nodes, 0);
  EXPECT_EQ(g.Number_of_Surf_Trias, 0);
}

// ---- writer ---------------------------------------------------------------

// Trias and quads with surface IDs 5 and 2 on 7 nodes, node 7 unused.
void id_surface(GridArrays& g) {
  int err = 0;
  g.Number_of_Nodes = 7;
  g.Number_of_Surf_Trias = 3;
  g.Number_of_Surf_Quads = 1;
  g.Coordinates.alloc(&err, 8);
  for (int i = 1; i <= 7; ++i) g.Coordinates[i] = {0.1 * i, 1.0 / (i + 2), (i % 3) * 0.5};
  g.Surf_Tria_Connectivity.alloc(&err, 4);
  g.Surf_Tria_Connectivity[1] = {1, 2, 3};
  g.Surf_Tria_Connectivity[2] = {2, 4, 3};
  g.Surf_Tria_Connectivity[3] = {3, 4, 5};
  g.Surf_Quad_Connectivity.alloc(&err, 2);
  g.Surf_Quad_Connectivity[1] = {3, 4, 6, 5};
  g.Surf_ID.alloc(&err, 5);
  g.Surf_ID[1] = 5;
  g.Surf_ID[2] = 2;
  g.Surf_ID[3] = 5;
  g.Surf_ID[4] = 2;
  ASSERT_EQ(err, 0);
}

struct Written {
  int result = -1;
  int nodes = -1;
  std::string bytes, err;
};

Written write_stl(const GridArrays& g, int format) {
  jxt::TempDir dir;
  const std::string path = dir.file("out.stl");
  jx_set_file_byte_order(format);
  Written w;
  testing::internal::CaptureStderr();
  FILE* f = std::fopen(path.c_str(), "wb");
  w.result = jx_io_write_stl_grid_file(f, format, w.nodes, g);
  std::fclose(f);
  w.err = testing::internal::GetCapturedStderr();
  w.bytes = jxt::read_file(path);
  return w;
}

// Solids by ascending ID, trias before quads inside each; the quad is two
// facets.
TEST(StlWrite, SolidsInAscendingIdOrder) {
  GridArrays g;
  id_surface(g);
  Written w = write_stl(g, 1);
  ASSERT_EQ(w.result, 0) << w.err;
  EXPECT_EQ(w.nodes, 6);
  std::vector<std::string> solids, first_vertices;
  std::vector<std::string> ls = jxt::lines(w.bytes);
  for (size_t i = 0; i < ls.size(); ++i) {
    if (ls[i].rfind("solid", 0) == 0) solids.push_back(ls[i]);
    if (ls[i] == "  outer loop") first_vertices.push_back(ls[i + 1]);
  }
  EXPECT_EQ(solids, (std::vector<std::string>{"solid ID2", "solid ID5"}));
  auto vertex = [&g](int n) {
    char b[128];
    const Dbl3& p = g.Coordinates[n];
    std::snprintf(b, sizeof b, "   vertex %.15g %.15g %.15g", static_cast<double>(static_cast<float>(p[0])),
                  static_cast<double>(static_cast<float>(p[1])), static_cast<double>(static_cast<float>(p[2])));
    return std::string(b);
  };
  // ID 2: tria 2, the quad (two facets from its node 3); ID 5: trias 1, 3.
  EXPECT_EQ(first_vertices, (std::vector<std::string>{vertex(2), vertex(3), vertex(3), vertex(1), vertex(3)}));

  // Read back: solids become IDs 1 and 2.
  GridArrays back;
  Read r = read_stl(w.bytes, 1, back);
  ASSERT_EQ(r.pass2, 0) << r.err;
  EXPECT_EQ(back.Number_of_Surf_Trias, 5);
  EXPECT_EQ(back.Number_of_Nodes, 6);
  EXPECT_EQ((std::vector<int>{back.Surf_ID[1], back.Surf_ID[2], back.Surf_ID[3], back.Surf_ID[4], back.Surf_ID[5]}),
            (std::vector<int>{1, 1, 1, 2, 2}));
}

// Faces are grouped into one solid per ID, IDs ascending, faces of a group
// in grid order, whatever the number of groups and the spread of the IDs.
struct GroupCase {
  const char* name;
  std::vector<int> ids;  // surface ID of tria i (one tria per entry)
};
void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.name; }

class StlWriteGroups : public testing::TestWithParam<GroupCase> {};

TEST_P(StlWriteGroups, OneSolidPerIdInFaceOrder) {
  const std::vector<int>& ids = GetParam().ids;
  const int n = static_cast<int>(ids.size());
  GridArrays g;
  int err = 0;
  g.Number_of_Nodes = 3 * n;
  g.Number_of_Surf_Trias = n;
  g.Coordinates.alloc(&err, 3 * n + 1);
  g.Surf_Tria_Connectivity.alloc(&err, n + 1);
  g.Surf_ID.alloc(&err, n + 1);
  for (int i = 1; i <= n; ++i) {
    g.Coordinates[3 * i - 2] = {double(i), 0, 0};
    g.Coordinates[3 * i - 1] = {double(i), 1, 0};
    g.Coordinates[3 * i] = {double(i), 0, 1};
    g.Surf_Tria_Connectivity[i] = {3 * i - 2, 3 * i - 1, 3 * i};
    g.Surf_ID[i] = ids[static_cast<size_t>(i - 1)];
  }
  Written w = write_stl(g, 1);
  ASSERT_EQ(w.result, 0) << w.err;
  // Expected: faces stably sorted by ID.
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i + 1;
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return ids[size_t(a - 1)] < ids[size_t(b - 1)]; });
  std::vector<std::string> want, got;
  int last = 0;
  for (size_t k = 0; k < order.size(); ++k) {
    const int id = ids[size_t(order[k] - 1)];
    if (k == 0 || id != last) want.push_back("solid ID" + std::to_string(id));
    last = id;
    want.push_back("   vertex " + std::to_string(order[k]) + " 0 0");
  }
  std::vector<std::string> ls = jxt::lines(w.bytes);
  for (size_t i = 0; i < ls.size(); ++i) {
    if (ls[i].rfind("solid", 0) == 0) got.push_back(ls[i]);
    if (ls[i] == "  outer loop") got.push_back(ls[i + 1]);
  }
  EXPECT_EQ(got, want);
}

std::vector<GroupCase> group_cases() {
  std::vector<GroupCase> c;
  c.push_back({"few_groups_interleaved", {}});
  for (int i = 0; i < 12; ++i) c.back().ids.push_back(i % 3 + 1);
  c.push_back({"many_groups_reversed", {}});
  for (int i = 0; i < 50; ++i) c.back().ids.push_back(50 - i);
  c.push_back({"few_ids_far_apart", {7, 2000000000, -5, 7, -5, 2000000000}});
  c.push_back({"many_ids_far_apart", {}});
  for (int i = 0; i < 40; ++i) c.back().ids.push_back((i % 2 ? 1 : -1) * (40 - i) * 50000000);
  return c;
}

INSTANTIATE_TEST_SUITE_P(Groups, StlWriteGroups, testing::ValuesIn(group_cases()),
                         [](const testing::TestParamInfo<GroupCase>& i) { return i.param.name; });

TEST(StlWrite, FacetOfNoAreaHasNormalZero) {
  GridArrays g;
  int err = 0;
  g.Number_of_Nodes = 3;
  g.Number_of_Surf_Trias = 1;
  g.Coordinates.alloc(&err, 4);
  g.Coordinates[1] = {0, 0, 0};
  g.Coordinates[2] = {1, 1, 1};
  g.Coordinates[3] = {2, 2, 2};
  g.Surf_Tria_Connectivity.alloc(&err, 2);
  g.Surf_Tria_Connectivity[1] = {1, 2, 3};
  Written w = write_stl(g, 1);
  ASSERT_EQ(w.result, 0);
  EXPECT_EQ(jxt::lines(w.bytes)[1], " facet normal 0 0 0");
}

// Binary normals are made unit a block at a time, ASCII ones facet by
// facet: both give the same floats (the ASCII %.15g text of a float reads
// back exactly), past block and lane ends, for facets of no area too.
TEST(StlWrite, BinaryNormalsEqualAsciiNormals) {
  GridArrays g;
  int err = 0;
  const int nt = 2 * 2048 + 7, nq = 3, nn = 3 * nt + 4;
  g.Number_of_Nodes = nn;
  g.Number_of_Surf_Trias = nt;
  g.Number_of_Surf_Quads = nq;
  g.Coordinates.alloc(&err, nn + 1);
  g.Surf_Tria_Connectivity.alloc(&err, nt + 1);
  g.Surf_Quad_Connectivity.alloc(&err, nq + 1);
  uint32_t r = 12345;
  auto next = [&r] {
    r = r * 1664525u + 1013904223u;
    return static_cast<double>(r >> 8) / (1 << 24) - 0.5;
  };
  for (int n = 1; n <= nn; ++n) g.Coordinates[n] = {next(), 1e-3 * next(), 1e3 * next()};
  for (int i = 1; i <= nt; ++i) {
    g.Surf_Tria_Connectivity[i] = {3 * i - 2, 3 * i - 1, 3 * i};
    if (i % 5 == 0) g.Coordinates[3 * i] = g.Coordinates[3 * i - 1];  // no area
  }
  for (int j = 1; j <= nq; ++j) g.Surf_Quad_Connectivity[j] = {1, 2, 3, nn - j};
  ASSERT_EQ(err, 0);
  Written a = write_stl(g, 1), b = write_stl(g, -5);
  ASSERT_EQ(a.result, 0) << a.err;
  ASSERT_EQ(b.result, 0) << b.err;
  std::vector<float> want;
  for (const std::string& l : jxt::lines(a.bytes)) {
    float x, y, z;
    if (std::sscanf(l.c_str(), " facet normal %f %f %f", &x, &y, &z) == 3) want.insert(want.end(), {x, y, z});
  }
  const size_t facets = static_cast<size_t>(nt + 2 * nq);
  ASSERT_EQ(want.size(), 3 * facets);
  ASSERT_EQ(b.bytes.size(), 84 + 50 * facets);
  int zero = 0;
  for (size_t f = 0; f < facets; ++f) {
    float got[3];
    std::memcpy(got, b.bytes.data() + 84 + 50 * f, sizeof got);
    for (int k = 0; k < 3; ++k)
      ASSERT_EQ(std::memcmp(&got[k], &want[3 * f + static_cast<size_t>(k)], 4), 0) << "facet " << f;
    zero += got[0] == 0.0f && got[1] == 0.0f && got[2] == 0.0f;
  }
  EXPECT_EQ(zero, nt / 5);
}

// An empty grid still gives a binary file with a header and count 0 and
// an ASCII file with one solid without facets; both read back as an empty
// grid.
TEST(StlWrite, EmptyGrid) {
  GridArrays g;
  Written b = write_stl(g, -5);
  ASSERT_EQ(b.result, 0);
  EXPECT_EQ(b.bytes, "JX_IO" + std::string(75, ' ') + std::string(4, '\0'));
  GridArrays back;
  Read r = read_stl(b.bytes, -5, back);
  EXPECT_EQ(r.pass2, 0);
  EXPECT_EQ(back.Number_of_Surf_Trias, 0);
  Written a = write_stl(g, 1);
  ASSERT_EQ(a.result, 0);
  EXPECT_EQ(a.bytes, "solid\nendsolid\n");
  GridArrays back_a;
  Read ra = read_stl(a.bytes, 1, back_a);
  EXPECT_EQ(ra.pass2, 0);
  EXPECT_EQ(back_a.Number_of_Surf_Trias, 0);
  EXPECT_EQ(back_a.Number_of_Nodes, 0);
}

TEST(StlWrite, FaceNodeOutsideTheGridIsRefused) {
  GridArrays g;
  id_surface(g);
  g.Surf_Quad_Connectivity[1][2] = 8;
  Written w = write_stl(g, -5);
  EXPECT_EQ(w.result, 1);
  EXPECT_EQ(w.err, "*** ERROR : error writing STL surface grid file ***\n");
}

}  // namespace

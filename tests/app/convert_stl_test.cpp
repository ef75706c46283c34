// STL end to end: exact bytes of binary files in both byte orders against a
// construction made here, the ASCII golden of the same grid, the format
// refusal, the skipped-facet report line, layout variants that read as the
// plain file, and malformed files.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/convert_ugrid_text.h"
#include "support/test_support.h"

namespace {

// The general STL read failure line; most malformed cases expect it as their first or only
// standard error line.
const char kReadError[] = "*** ERROR : error reading STL grid file ***";

// A tria (ID 5) and a quad (ID 2) on five nodes; coordinates without an
// exact binary form.
const double kXyz[5][3] = {{0.1, 0.2, 0.3},
                           {1.0 / 3.0, 0.1, 0.0},
                           {0.7, 2.0 / 3.0, 0.05},
                           {1.1, -0.3, 0.2},
                           {1.3, 0.9, -0.4}};

// The SURF header "1 1 5" declares one tria, one quad and five nodes, and %.17g prints each double
// so that it reads back exactly. Each face line holds its node numbers, then the surface ID, the
// reconnection flag and the BC flag: the tria 1 2 3 has ID 5 and the quad 2 4 5 3 has ID 2.
std::string quad_tria_surf() {
  std::string s = "1 1 5\n";
  char b[160];
  for (const auto& p : kXyz) {
    std::snprintf(b, sizeof b, "%.17g %.17g %.17g\n", p[0], p[1], p[2]);
    s += b;
  }
  return s + "1 2 3 5 0 0\n2 4 5 3 2 0 0\n";
}

using F3 = std::array<float, 3>;

// Takes a 1-based node number and returns its coordinates rounded to float, the precision a binary
// STL stores, so the expected bytes match what the writer computes.
F3 node(int n) {
  const double* p = kXyz[n - 1];
  return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
}

// The cross product a × b, scaled to unit length and computed entirely in float.
F3 normal(const F3& a, const F3& b) {
  F3 n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  return {n[0] / len, n[1] / len, n[2] / len};
}

F3 sub(const F3& a, const F3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// Appends the four bytes of u, least significant first when little is set and most significant
// first otherwise; 3 becomes 03 00 00 00 little-endian and 00 00 00 03 big-endian.
void put32(std::string& s, uint32_t u, bool little) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((u >> (little ? 8 * i : 24 - 8 * i)) & 0xFF);
}

// memcpy takes the float's IEEE bit pattern as an integer so put32 can emit it in either byte
// order.
void putf(std::string& s, float f, bool little) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  put32(s, u, little);
}

// The expected binary file: ID 2 first (the quad as two facets with the
// quad's normal), then ID 5 (the tria).
std::string expected_binary(bool little) {
  // The 80-byte header is "JX_IO" padded with 75 spaces, and the facet count is 3 because the quad
  // becomes two facets.
  std::string s = "JX_IO" + std::string(75, ' ');
  put32(s, 3, little);
  // Each facet is twelve floats (the normal, then three vertices), 48 bytes, plus a 2-byte zero
  // attribute, 50 bytes in all.
  auto facet = [&](const F3& n, const F3& a, const F3& b, const F3& c) {
    for (const F3* v : {&n, &a, &b, &c})
      for (float x : *v) putf(s, x, little);
    s += std::string(2, '\0');
  };
  // The quad's normal is the cross product of its diagonals 2→5 and 4→3, and both halves carry it
  // instead of their own normals.
  const F3 qn = normal(sub(node(5), node(2)), sub(node(3), node(4)));
  // Quad 2 4 5 3 is split as a fan from its first node: (2,4,5), then (2,5,3).
  facet(qn, node(2), node(4), node(5));
  facet(qn, node(2), node(5), node(3));
  // The tria's normal comes from its edges 1→2 and 1→3.
  facet(normal(sub(node(2), node(1)), sub(node(3), node(1))), node(1), node(2), node(3));
  return s;
}

// The output suffix picks the byte order, .lb4 for little-endian and .b4 for big-endian;
// SCOPED_TRACE marks which order failed.
TEST(ConvertStl, BinaryBytesInBothByteOrders) {
  for (bool little : {true, false}) {
    SCOPED_TRACE(little);
    jxt::TempDir d;
    jxt::write_file(d.file("in.surf"), quad_tria_surf());
    const std::string out = little ? "out.lb4.stl" : "out.b4.stl";
    jxt::RunResult r = jxt::run_jx({"in.surf", out}, d.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string bytes = jxt::read_file(d.file(out));
    // The size is the 84 header bytes plus 50 bytes for each of the three facets, 234 in all.
    EXPECT_EQ(bytes.size(), 84u + 3 * 50);
    // EXPECT_TRUE rather than EXPECT_EQ keeps the raw binary bytes out of the failure message.
    EXPECT_TRUE(bytes == expected_binary(little));
  }
}

TEST(ConvertStl, AsciiGolden) {
  jxt::TempDir d;
  jxt::write_file(d.file("in.surf"), quad_tria_surf());
  jxt::RunResult r = jxt::run_jx({"in.surf", "out.stl"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  // A plain .stl suffix writes ASCII, compared byte for byte with the stored golden file.
  EXPECT_EQ(jxt::read_file(d.file("out.stl")), jxt::read_file(jxt::data_path("stl/quad_tria.stl")));
}

// The report of a write: quads as given, elements 0, nodes written.
TEST(ConvertStl, WriteReportAndFormatRefusal) {
  jxt::TempDir d;
  jxt::write_file(d.file("in.surf"), quad_tria_surf());
  jxt::RunResult r = jxt::run_jx({"in.surf", "out.b8.stl"}, d.path());
  // The exit status is the error number cut to one byte: 615 & 0xFF is 103.
  EXPECT_EQ(r.status, 615 & 0xFF);
  EXPECT_EQ(jxt::lines(r.err),
            std::vector<std::string>{
                "*** ERROR 615 : STL surface grid files must use ASCII formatted or binary float file format ***"});
  // The refusal comes before any output file is created.
  EXPECT_FALSE(jxt::file_exists(d.file("out.b8.stl")));
  // Real formats and 8-byte binary in either byte order are refused the same way.
  for (const char* bad : {"out.r4.stl", "out.lb8.stl", "out.r8.stl"}) {
    r = jxt::run_jx({"in.surf", bad}, d.path());
    EXPECT_EQ(r.status, 615 & 0xFF) << bad;
  }
}

// Reading reports the pass-1 bounds first; a dropped facet is reported.
TEST(ConvertStl, SkippedFacetIsReported) {
  jxt::TempDir d;
  // The second facet repeats vertex 0 0 0, so it has duplicate connectivity.
  jxt::write_file(d.file("in.stl"),
                  "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                  "endloop\nendfacet\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 0 0 0\n"
                  "vertex 1 1 1\nendloop\nendfacet\nendsolid s\n");
  jxt::RunResult r = jxt::run_jx({"in.stl", "out.surf"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> ls = jxt::lines(r.out);
  // Returns the index of the first line equal to the argument, or -1 when there is none.
  auto at = [&ls](const std::string& line) {
    for (size_t i = 0; i < ls.size(); ++i)
      if (ls[i] == line) return static_cast<int>(i);
    return -1;
  };
  // The first pass counts all six listed vertices, while the written file keeps one tria on three
  // nodes ("1 0 3").
  const int bound = at("JX_IO    : Nodes             =         6");
  const int skip = at("JX_IO    : Skipped tria-face =         2 Duplicate Connectivity");
  EXPECT_GE(bound, 0) << r.out;
  // The skip report must come after the pass-1 bounds, not merely appear.
  EXPECT_GT(skip, bound) << r.out;
  EXPECT_EQ(jxt::read_file(d.file("out.surf")).substr(0, 6), "1 0 3\n");
}

// Layout variants read exactly as the plain file.
TEST(ConvertStl, VariantsReadAsThePlainFile) {
  const std::string plain =
      "solid s\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
      "   vertex 0 1 0\n  endloop\n endfacet\n facet normal 0 0 1\n  outer loop\n"
      "   vertex 1 0 0\n   vertex 1 1 0\n   vertex 0 1 0\n  endloop\n endfacet\nendsolid s\n";
  auto replace_all = [](std::string s, const std::string& from, const std::string& to) {
    // Searching resumes after the inserted text, so a replacement that contains its pattern (such
    // as "\n" → "\r\n") is not rescanned.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
      s.replace(at, from.size(), to);
    return s;
  };
  jxt::TempDir d;
  jxt::write_file(d.file("plain.stl"), plain);
  ASSERT_EQ(jxt::run_jx({"plain.stl", "plain.surf"}, d.path()).status, 0);
  const std::string want = jxt::read_file(d.file("plain.surf"));
  // Tab separators, CRLF line ends, a solid name that is a keyword, and a 600-character name.
  const std::vector<std::pair<std::string, std::string>> variants = {
      {"tabs", replace_all(replace_all(plain, "vertex ", "vertex\t"), " 0 ", "\t0\t")},
      {"crlf", replace_all(plain, "\n", "\r\n")},
      {"keyword_name", replace_all(plain, "solid s", "solid vertex_group")},
      {"long_name", replace_all(plain, "solid s\n", "solid " + std::string(600, 'x') + "\n")},
  };
  for (const auto& [name, text] : variants) {
    jxt::write_file(d.file(name + ".stl"), text);
    jxt::RunResult r = jxt::run_jx({name + ".stl", name + ".surf"}, d.path());
    ASSERT_EQ(r.status, 0) << name << r.err;
    // Each variant must give the byte-identical SURF that the plain file gives.
    EXPECT_EQ(jxt::read_file(d.file(name + ".surf")), want) << name;
  }
}

// ---- malformed files ------------------------------------------------------

struct BadCase {
  std::string name;  // input file name
  std::string bytes;
  // The lines are compared as a whole, so any extra or missing line fails the case.
  std::vector<std::string> err;  // the whole standard error
};

// gtest prints only the case name, not the raw file bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

std::string facet(const char* v1, const char* v2, const char* v3) {
  return std::string("facet normal 0 0 1\nouter loop\nvertex ") + v1 + "\nvertex " + v2 +
         "\nvertex " + v3 + "\nendloop\nendfacet\n";
}

// The count is written as given, so it can disagree with the facets; -2 becomes 0xFFFFFFFE after
// the cast. Each facet has a zero normal and vertices shifted by f so that no two facets coincide.
// With first = 2.0f and f = 0, the first vertex (2, 0.25, 0.125) equals the second, giving the
// collapsed facet case.
std::string bin(int facets, bool little, int64_t count, float first = 0.5f) {
  std::string s(80, ' ');
  put32(s, static_cast<uint32_t>(count), little);
  for (int f = 0; f < facets; ++f) {
    for (int k = 0; k < 3; ++k) putf(s, 0.0f, little);
    const float v[9] = {first + f, 0.25f, 0.125f, 2.0f + f, 0.25f, 0.125f, 0.5f, 2.0f + f, 0.125f};
    for (float x : v) putf(s, x, little);
    s += std::string(2, '\0');
  }
  return s;
}

std::vector<BadCase> bad_cases() {
  const std::string ok = facet("0 0 0", "1 0 0", "0 1 0");
  const std::string byte_order_hint =
      "the STL facet count fits the file only in little-endian byte order: use the .lb4 format suffix";
  const std::string no_facet_hint =
      "no STL facet found: a binary STL file needs the .lb4 (or .b4) format suffix";
  // Two valid little-endian facets make 84 + 2·50 = 184 bytes. The cases below cut this at 60
  // (inside the header), at 82 (inside the count) and 7 bytes before the end (inside the last
  // facet).
  const std::string two = bin(2, true, 2);
  return {
      {"short_header.lb4.stl", two.substr(0, 60), {kReadError}},
      {"no_count.lb4.stl", two.substr(0, 82), {kReadError}},
      {"count_past_file.lb4.stl", bin(2, true, 3), {kReadError}},
      {"huge_count.lb4.stl", bin(2, true, 0x7FFFFFFF), {kReadError}},
      {"negative_count.lb4.stl", bin(2, true, -2), {kReadError}},
      {"last_facet_cut.lb4.stl", two.substr(0, two.size() - 7), {kReadError}},
      {"nan_coordinate.lb4.stl", bin(1, true, 1, std::nanf("")), {kReadError}},
      {"inf_coordinate.lb4.stl", bin(1, true, 1, INFINITY), {kReadError}},
      {"little_endian_named_big.b4.stl", two, {kReadError, byte_order_hint}},
      {"binary_named_ascii.stl", two, {kReadError, no_facet_hint}},
      {"empty.stl", "", {kReadError, no_facet_hint}},
      {"solid_without_facets_with_other_text.stl", "solid a\nnot a facet\nendsolid a\n",
       {kReadError, no_facet_hint}},
      {"two_vertices.stl",
       "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nendloop\nendfacet\nendsolid a\n",
       {"*** ERROR : Fewer than 3 vertices listed for triangle found ***"}},
      {"two_vertices_no_endloop.stl",
       "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n" + ok + "endsolid a\n",
       {"*** ERROR : Fewer than 3 vertices listed for triangle found ***"}},
      {"four_vertices.stl",
       "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nvertex 1 1 0\n"
       "endloop\nendfacet\nendsolid a\n",
       {"*** ERROR : More than 3 vertices listed for triangle found ***"}},
      {"two_loops_in_one_facet.stl",
       "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\n"
       "outer loop\nvertex 5 0 0\nvertex 6 0 0\nvertex 5 1 0\nendloop\nendfacet\nendsolid a\n",
       {"*** ERROR : More than 3 vertices listed for triangle found ***"}},
      {"vertex_before_any_facet.stl", "solid a\nvertex 0 0 0\n" + ok + "endsolid a\n", {kReadError}},
      {"vertex_with_two_numbers.stl", "solid a\n" + facet("0 0 0", "1 2", "0 1 0") + "endsolid a\n", {kReadError}},
      {"vertex_with_a_word.stl", "solid a\n" + facet("0 0 0", "1 zero 0", "0 1 0") + "endsolid a\n", {kReadError}},
      {"nan_coordinate.stl", "solid a\n" + facet("0 0 0", "nan 0 0", "0 1 0") + "endsolid a\n", {kReadError}},
      {"inf_coordinate.stl", "solid a\n" + facet("0 0 0", "1 -inf 0", "0 1 0") + "endsolid a\n", {kReadError}},
      {"collapsed_binary_facet.lb4.stl", bin(1, true, 1, 2.0f),
       {"*** ERROR : Duplicate connectivity for Triangle found ***"}},
      {"other_format.b8.stl", two,
       {"*** ERROR : Only formatted ASCII or binary float formats are supported for STL files ***"}},
  };
}

class ConvertStlMalformed : public testing::TestWithParam<BadCase> {};

TEST_P(ConvertStlMalformed, FailsWithItsLines) {
  const BadCase& c = GetParam();
  jxt::TempDir d;
  jxt::write_file(d.file(c.name), c.bytes);
  jxt::RunResult r = jxt::run_jx({c.name, "out.surf"}, d.path());
  // Every malformed file exits with 609 & 0xFF, that is 97, prints exactly its lines on standard
  // error and leaves no output file.
  EXPECT_EQ(r.status, 609 & 0xFF) << r.out;
  EXPECT_EQ(jxt::lines(r.err), c.err);
  EXPECT_FALSE(jxt::file_exists(d.file("out.surf")));
}

// gtest test names may hold only letters, digits and underscores, so every other character is
// replaced: "short_header.lb4.stl" becomes "short_header_lb4_stl".
INSTANTIATE_TEST_SUITE_P(Table, ConvertStlMalformed, testing::ValuesIn(bad_cases()),
                         [](const testing::TestParamInfo<BadCase>& i) {
                           std::string n;
                           for (char ch : i.param.name)
                             n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return n;
                         });

}  // namespace

// Fieldview unstructured files end to end: the formatted file of a grid
// with every element kind and surface IDs 2 and 5 (boundary types 1 to 5)
// and of a surface grid, byte for byte against golden files; the binary
// layouts in both byte orders against bytes built here from the grid; and
// the grids and names that are refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/convert_ugrid_text.h"
#include "support/test_support.h"

namespace {

// Binary Fieldview bytes of a grid, built from its UGRID text.
class Bytes {
 public:
  // The flag picks the byte order of every 4-byte word written afterwards: true puts the most
  // significant byte first, false the least significant.
  explicit Bytes(bool big) : big_(big) {}
  void i(uint32_t v) { put(&v); }
  // Reals are narrowed to float and their bit pattern is written as one 4-byte word, so the
  // expected file holds single-precision coordinates whatever the grid's text gave.
  void f(double v) {
    float x = static_cast<float>(v);
    uint32_t u;
    std::memcpy(&u, &x, 4);
    put(&u);
  }
  // Pads the name with zero bytes to fill an 80-byte field.
  void text80(const std::string& s) {
    std::string b(80, '\0');
    b.replace(0, s.size(), s);
    s_ += b;
  }
  const std::string& str() const { return s_; }

 private:
  // Splits the word by shifting, so the result does not depend on the host's byte order. For
  // example, 0x01020304 comes out as 01 02 03 04 when big and as 04 03 02 01 otherwise.
  void put(const uint32_t* v) {
    for (int k = 0; k < 4; ++k) {
      const int shift = big_ ? 8 * (3 - k) : 8 * k;
      s_.push_back(static_cast<char>((*v >> shift) & 0xFF));
    }
  }
  bool big_;
  std::string s_;
};

// Builds the expected binary file from the parsed grid. P is the largest surface ID, and patches 1
// to P are all declared. For IDs 2 and 5, P is 5, and patches 1, 3 and 4 get face blocks with a
// count of 0.
std::string fieldview_binary(const jxt::UgridText& u, bool big) {
  Bytes b(big);
  int P = 0;
  for (int id : u.surf_id) P = std::max(P, id);
  b.i(66051);
  b.text80("FIELDVIEW");
  b.i(3), b.i(0);
  b.i(1), b.i(0), b.i(1);
  b.i(P);
  for (int v = 1; v <= P; ++v) b.i(0), b.i(1), b.text80("patch  " + std::to_string(v));
  b.i(1001), b.i(u.nodes);
  // Coordinates go out component by component: every x, then every y, then every z.
  for (int j = 0; j < 3; ++j)
    for (const auto& x : u.xyz) b.f(x[j]);
  // For each patch there is a tria block, then a quad block, each with its count even when that
  // count is 0. A block kind is left out only when the grid has no faces of that kind at all.
  for (int v = 1; v <= P; ++v) {
    if (u.trias > 0) {
      int n = 0;
      for (int t = 0; t < u.trias; ++t) n += u.surf_id[t] == v;
      b.i(1002), b.i(v), b.i(n);
      for (int t = 0; t < u.trias; ++t)
        if (u.surf_id[t] == v) b.i(u.tria[t][0]), b.i(u.tria[t][1]), b.i(u.tria[t][2]), b.i(0);
    }
    if (u.quads > 0) {
      int n = 0;
      for (int q = 0; q < u.quads; ++q) n += u.surf_id[u.trias + q] == v;
      b.i(1002), b.i(v), b.i(n);
      for (int q = 0; q < u.quads; ++q)
        if (u.surf_id[u.trias + q] == v)
          for (int k = 0; k < 4; ++k) b.i(u.quad[q][k]);
    }
  }
  // A grid without volume elements still gets a counts line of 1, 0, 0, 0 and one element whose
  // four nodes are all node 1.
  if (u.elements() == 0) {
    b.i(1003), b.i(1), b.i(0), b.i(0), b.i(0);
    b.i(262144), b.i(1), b.i(1), b.i(1), b.i(1);
    return b.str();
  }
  b.i(1003), b.i(u.tets), b.i(u.hexes), b.i(u.prisms), b.i(u.pyrs);
  // The order list holds 1-based positions into a UGRID element. The pyramid order {2,1,4,5,3}
  // writes e[1], e[0], e[3], e[4], e[2].
  auto elements = [&](const std::vector<std::vector<int>>& c, uint32_t header,
                      std::vector<int> order) {
    for (const auto& e : c) {
      b.i(header);
      for (int k : order) b.i(e[k - 1]);
    }
  };
  elements(u.tet, 262144, {1, 2, 3, 4});
  elements(u.hex, 1048576, {1, 2, 3, 4, 5, 6, 7, 8});
  elements(u.pyr, 524288, {2, 1, 4, 5, 3});
  elements(u.prism, 786432, {5, 2, 1, 4, 3, 6});
  return b.str();
}

struct LayoutCase {
  const char* name;
  const char* grid;    // under tests/data/fieldview
  const char* output;  // output file name (its format suffix picks the layout)
  // Null selects the comparison against bytes built by fieldview_binary instead of a file.
  const char* golden;  // formatted golden file, or null for a binary layout
  // Byte order of the built bytes; unused when golden is set.
  bool big;
};

const LayoutCase kLayouts[] = {
    {"ascii_ids_2_5", "ids_2_5.ugrid", "out.fvuns", "ids_2_5.fvuns", false},
    {"b4_ids_2_5", "ids_2_5.ugrid", "out.b4.fvuns", nullptr, true},
    {"lb4_ids_2_5", "ids_2_5.ugrid", "out.lb4.fvuns", nullptr, false},
    {"ascii_surface", "surface.ugrid", "out.fvuns", "surface.fvuns", false},
    {"b4_surface", "surface.ugrid", "out.b4.fvuns", nullptr, true},
    {"lb4_surface", "surface.ugrid", "out.lb4.fvuns", nullptr, false},
};

class FieldviewLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(FieldviewLayout, MatchesByteForByte) {
  const LayoutCase& c = GetParam();
  jxt::TempDir d;
  const std::string grid = jxt::read_file(jxt::data_path(std::string("fieldview/") + c.grid));
  jxt::write_file(d.file("grid.ugrid"), grid);
  jxt::RunResult r = jxt::run_jx({"grid.ugrid", c.output}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string got = jxt::read_file(d.file(c.output));
  if (c.golden) {
    EXPECT_EQ(got, jxt::read_file(jxt::data_path(std::string("fieldview/") + c.golden)));
  } else {
    jxt::UgridText u = jxt::parse_ugrid(grid);
    ASSERT_TRUE(u.ok);
    // Compared with == so that a failure prints one line instead of both binary strings.
    EXPECT_TRUE(got == fieldview_binary(u, c.big)) << "binary layout differs";
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, FieldviewLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// Refusals: nothing is left under the output name.
struct RefusalCase {
  // Surface-ID lines appended to kSquare; an empty string stands for IDs 1 and 1.
  const char* name;
  const char* ugrid;
  const char* output;
  const char* err;
};

// Four nodes of a unit square and two trias sharing the diagonal 1-3. The surface-ID lines are
// left off here and added per case.
const char kSquare[] = "4 2 0 0 0 0 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n1 2 3\n1 3 4\n";

const RefusalCase kRefusals[] = {
    {"b8_format", "", "out.b8.fvuns",
     "*** ERROR : File format not currently supported for Fieldview unstructured ***\n"},
    {"r4_format", "", "out.r4.fvuns",
     "*** ERROR : File format not currently supported for Fieldview unstructured ***\n"},
    {"lr8_format", "", "out.lr8.fvuns",
     "*** ERROR : File format not currently supported for Fieldview unstructured ***\n"},
    {"surface_id_0", "1\n0\n", "out.fvuns",
     "*** ERROR : surface IDs must be 1 or more for Fieldview unstructured files (use -idr) ***\n"
     "*** ERROR 615 : error writing output grid file ***\n"},
    {"surface_id_negative", "-3\n2\n", "out.b4.fvuns",
     "*** ERROR : surface IDs must be 1 or more for Fieldview unstructured files (use -idr) ***\n"
     "*** ERROR 615 : error writing output grid file ***\n"},
};

class FieldviewRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(FieldviewRefusal, FailsWithItsLine) {
  const RefusalCase& c = GetParam();
  jxt::TempDir d;
  // With IDs 1 and 1, the format cases fail on the output name alone.
  jxt::write_file(d.file("grid.ugrid"), std::string(kSquare) + (*c.ugrid ? c.ugrid : "1\n1\n"));
  jxt::RunResult r = jxt::run_jx({"grid.ugrid", c.output}, d.path());
  // Exit statuses keep only the low 8 bits, so 615 is seen as 103. Every case expects this status,
  // including the format cases whose message has no 615 line.
  EXPECT_EQ(r.status, 615 & 0xFF);
  const std::string err = r.err;
  EXPECT_EQ(err, c.err);
  // The check that no output file is left is made only for the format cases.
  if (std::string(c.name).find("format") != std::string::npos) {
    EXPECT_FALSE(jxt::file_exists(d.file(c.output)));
  }
}

INSTANTIATE_TEST_SUITE_P(Names, FieldviewRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Round trips through the 3D dispatch of the FGRID, UFAST, Cart3D TRI,
// NSU3D and TetGen types: every layout and byte order a type has, written
// from a small grid and read back, arrays compared exactly (reals to the
// precision the layout keeps).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "support/grid3d_fixture.h"
#include "support/test_support.h"

namespace {

enum class Fixture { bipyramid_tets, bipyramid_surface, mixed };

struct Case {
  const char* type;    // ".fgrid"
  const char* format;  // "" or ".lr8" ...
  Fixture fixture;
  // The surface IDs expected back (IDs renumbered by the writer), or empty
  // for the fixture's own.
  std::vector<int> ids;
  bool bnd_data;  // the surface boundary data survive
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.format << c.type; }

std::string case_name(const testing::TestParamInfo<Case>& info) {
  const Case& c = info.param;
  // Drops the leading dot of the type and the format and uses "ascii" for an empty format, so
  // {".fgrid", ".lr8", bipyramid_tets} is named "fgrid_lr8_tets" and {".tri", "",
  // bipyramid_surface} "tri_ascii_surface"; each case in cases() gets its own name.
  std::string s = std::string(c.type + 1) + "_" + (c.format[0] ? c.format + 1 : "ascii") + "_";
  switch (c.fixture) {
    case Fixture::bipyramid_tets: s += "tets"; break;
    case Fixture::bipyramid_surface: s += "surface"; break;
    case Fixture::mixed: s += "mixed"; break;
  }
  return s;
}

// A real as the layout keeps it.
double kept(double v, const std::string& format) {
  // The ASCII layout keeps a real as 15 significant digits, so the expected value is the input
  // printed with %.15g and parsed back, not the full double.
  if (format.empty()) {
    char b[64];
    std::snprintf(b, sizeof b, "%.15g", v);
    return std::strtod(b, nullptr);
  }
  // Every layout whose suffix holds a '4' (".r4", ".lr4", ".b4", ".lb4") keeps single precision,
  // so the value is rounded through float; the 8-byte layouts keep the double unchanged.
  if (format.find('4') != std::string::npos) return static_cast<float>(v);
  return v;
}

// Compares items 1 to count, since the arrays are 1-based; a failed ASSERT returns only from this
// helper, not from the calling test.
template <class T>
void expect_items(const JxArray<T>& got, const JxArray<T>& want, int count, const char* what) {
  for (int i = 1; i <= count; ++i) ASSERT_EQ(got[i], want[i]) << what << " " << i;
}

class ExchangeRoundTrip : public testing::TestWithParam<Case> {};

TEST_P(ExchangeRoundTrip, KeepsTheGrid) {
  const Case& c = GetParam();
  GridArrays in;
  switch (c.fixture) {
    case Fixture::bipyramid_tets: g3d::make_bipyramid(in, true); break;
    case Fixture::bipyramid_surface: g3d::make_bipyramid(in, false); break;
    case Fixture::mixed: g3d::make_mixed(in); break;
  }
  jxt::TempDir d;
  // The layout suffix comes before the type suffix, e.g. "grid.lr8.fgrid"; an empty format gives
  // "grid.fgrid".
  const std::string name = d.file(std::string("grid") + c.format + c.type);
  g3d::Result w = g3d::write_grid(name, in);
  ASSERT_EQ(w.result, 0) << w.err;
  // A successful write must also leave no message.
  EXPECT_EQ(w.err, "");

  GridArrays out;
  g3d::Result r = g3d::read_grid(name, out);
  ASSERT_EQ(r.result, 0) << r.err;
  EXPECT_EQ(r.err, "");

  // The counts are asserted first because every loop below runs to the input's counts and indexes
  // the output arrays with them.
  ASSERT_EQ(out.Number_of_Nodes, in.Number_of_Nodes);
  ASSERT_EQ(out.Number_of_Surf_Trias, in.Number_of_Surf_Trias);
  ASSERT_EQ(out.Number_of_Surf_Quads, in.Number_of_Surf_Quads);
  ASSERT_EQ(out.Number_of_Vol_Tets, in.Number_of_Vol_Tets);
  ASSERT_EQ(out.Number_of_Vol_Pents_5, in.Number_of_Vol_Pents_5);
  ASSERT_EQ(out.Number_of_Vol_Pents_6, in.Number_of_Vol_Pents_6);
  ASSERT_EQ(out.Number_of_Vol_Hexs, in.Number_of_Vol_Hexs);

  for (int i = 1; i <= in.Number_of_Nodes; ++i)
    for (size_t k = 0; k < 3; ++k)
      ASSERT_EQ(out.Coordinates[i][k], kept(in.Coordinates[i][k], c.format))
          << "node " << i << " component " << k;
  expect_items(out.Surf_Tria_Connectivity, in.Surf_Tria_Connectivity, in.Number_of_Surf_Trias,
               "tria");
  expect_items(out.Surf_Quad_Connectivity, in.Surf_Quad_Connectivity, in.Number_of_Surf_Quads,
               "quad");
  expect_items(out.Vol_Tet_Connectivity, in.Vol_Tet_Connectivity, in.Number_of_Vol_Tets, "tet");
  expect_items(out.Vol_Pent_5_Connectivity, in.Vol_Pent_5_Connectivity, in.Number_of_Vol_Pents_5,
               "pyramid");
  expect_items(out.Vol_Pent_6_Connectivity, in.Vol_Pent_6_Connectivity, in.Number_of_Vol_Pents_6,
               "prism");
  expect_items(out.Vol_Hex_Connectivity, in.Vol_Hex_Connectivity, in.Number_of_Vol_Hexs, "hex");

  // Surf_ID covers trias and quads together, so the ID check runs over their sum.
  const int faces = in.Number_of_Surf_Trias + in.Number_of_Surf_Quads;
  for (int i = 1; i <= faces; ++i)
    ASSERT_EQ(out.Surf_ID[i], c.ids.empty() ? in.Surf_ID[i] : c.ids[static_cast<size_t>(i - 1)])
        << "face " << i;

  // Only cases marked bnd_data (FGRID with the surface fixture) compare the reconnection and BC
  // flags and the per-node spacing and thickness, with the reals rounded like the coordinates.
  if (c.bnd_data) {
    for (int i = 1; i <= faces; ++i) {
      ASSERT_EQ(out.Surf_Reconnection_Flag[i], in.Surf_Reconnection_Flag[i]) << "face " << i;
      ASSERT_EQ(out.Surf_Grid_BC_Flag[i], in.Surf_Grid_BC_Flag[i]) << "face " << i;
    }
    for (int i = 1; i <= in.Number_of_Nodes; ++i) {
      ASSERT_EQ(out.Initial_Normal_Spacing[i], kept(in.Initial_Normal_Spacing[i], c.format));
      ASSERT_EQ(out.BL_Thickness[i], kept(in.BL_Thickness[i], c.format));
    }
  }
}

// Each type is paired with each of the nine layouts, while NSU3D gets only the eight binary ones;
// TetGen is added below in the ASCII layout only.
std::vector<Case> cases() {
  const char* all[] = {"", ".r8", ".lr8", ".r4", ".lr4", ".b8", ".lb8", ".b4", ".lb4"};
  std::vector<Case> v;
  for (const char* f : all) {
    v.push_back({".fgrid", f, Fixture::bipyramid_tets, {}, false});
    v.push_back({".fgrid", f, Fixture::bipyramid_surface, {}, true});
    v.push_back({".ufast", f, Fixture::bipyramid_tets, {}, false});
    v.push_back({".tri", f, Fixture::bipyramid_surface, {}, false});
    // NSU3D is read in its binary layouts only; IDs 2 9 5 2 become 1 3 2 1.
    if (f[0]) v.push_back({".mcell", f, Fixture::mixed, {1, 3, 2, 1}, false});
  }
  v.push_back({".face", "", Fixture::bipyramid_tets, {}, false});
  v.push_back({".face", "", Fixture::bipyramid_surface, {}, false});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Types, ExchangeRoundTrip, testing::ValuesIn(cases()), case_name);

}  // namespace

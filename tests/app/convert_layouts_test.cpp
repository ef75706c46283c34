// Conversions through every UGRID layout (ASCII; C binary and FORTRAN
// unformatted, double and float, both byte orders) preserve every value:
// integers exactly, reals exactly in double layouts and to float precision in
// float layouts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/convert_ugrid_text.h"
#include "support/test_support.h"

namespace {

using jxt::UgridText;

struct Layout {
  const char* suffix;
  bool single;      // 4-byte reals
  bool big_endian;
  int header_at;    // byte offset of the node count
};

const Layout kLayouts[] = {
    {"", false, false, -1},     {".b8", false, true, 0},   {".lb8", false, false, 0},
    {".b4", true, true, 0},     {".lb4", true, false, 0},  {".r8", false, true, 4},
    {".lr8", false, false, 4},  {".r4", true, true, 4},    {".lr4", true, false, 4},
};

// A real after a float layout and the ASCII file ("%.15g") it is read back
// from.
double as_stored(double v, bool single) {
  if (!single) return v;
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", static_cast<double>(static_cast<float>(v)));
  return std::strtod(text, nullptr);
}

void expect_same(const UgridText& a, const UgridText& b, bool single, const std::string& what) {
  ASSERT_TRUE(b.ok) << what;
  EXPECT_EQ(b.nodes, a.nodes) << what;
  EXPECT_EQ(b.tria, a.tria) << what;
  EXPECT_EQ(b.quad, a.quad) << what;
  EXPECT_EQ(b.surf_id, a.surf_id) << what;
  EXPECT_EQ(b.tet, a.tet) << what;
  EXPECT_EQ(b.pyr, a.pyr) << what;
  EXPECT_EQ(b.prism, a.prism) << what;
  EXPECT_EQ(b.hex, a.hex) << what;
  EXPECT_EQ(b.vol_id, a.vol_id) << what;
  EXPECT_EQ(b.reconnection, a.reconnection) << what;
  EXPECT_EQ(b.bc_flag, a.bc_flag) << what;
  ASSERT_EQ(b.xyz.size(), a.xyz.size()) << what;
  int bad = 0;
  for (size_t i = 0; i < a.xyz.size(); ++i)
    for (int k = 0; k < 3; ++k)
      if (b.xyz[i][k] != as_stored(a.xyz[i][k], single)) ++bad;
  EXPECT_EQ(bad, 0) << what << ": coordinates changed";
  ASSERT_EQ(b.spacing.size(), a.spacing.size()) << what;
  for (size_t i = 0; i < a.spacing.size(); ++i) {
    EXPECT_EQ(b.spacing[i], as_stored(a.spacing[i], single)) << what;
    EXPECT_EQ(b.thickness[i], as_stored(a.thickness[i], single)) << what;
  }
}

uint32_t read_u32(const std::string& bytes, int at, bool big_endian) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    auto b = static_cast<uint8_t>(bytes[at + (big_endian ? i : 3 - i)]);
    v = (v << 8) | b;
  }
  return v;
}

// Converts a grid (ASCII) into each layout and back, and compares.
void round_trip(const std::string& ascii, const std::vector<std::string>& options) {
  jxt::TempDir d;
  jxt::write_file(d.file("in.ugrid"), ascii);
  // The reference: the grid as this program writes it (volume grids get
  // their surface nodes first), so that a second pass changes no numbering.
  std::vector<std::string> args = {"in.ugrid", "a.ugrid"};
  args.insert(args.end(), options.begin(), options.end());
  jxt::RunResult r = jxt::run_jx(args, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  UgridText a = jxt::parse_ugrid(jxt::read_file(d.file("a.ugrid")));
  ASSERT_TRUE(a.ok);

  for (const Layout& l : kLayouts) {
    std::string mid = std::string("mid") + l.suffix + ".ugrid";
    args = {"a.ugrid", mid};
    args.insert(args.end(), options.begin(), options.end());
    r = jxt::run_jx(args, d.path());
    ASSERT_EQ(r.status, 0) << mid << ": " << r.err;
    if (l.header_at >= 0) {
      std::string bytes = jxt::read_file(d.file(mid));
      ASSERT_GE(bytes.size(), 32u);
      EXPECT_EQ(read_u32(bytes, l.header_at, l.big_endian), static_cast<uint32_t>(a.nodes)) << mid;
      if (l.header_at == 4) {
        EXPECT_EQ(read_u32(bytes, 0, l.big_endian), 28u) << mid;
      }
    }
    args = {mid, "back.ugrid"};
    args.insert(args.end(), options.begin(), options.end());
    r = jxt::run_jx(args, d.path());
    ASSERT_EQ(r.status, 0) << mid << ": " << r.err;
    expect_same(a, jxt::parse_ugrid(jxt::read_file(d.file("back.ugrid"))), l.single, mid);
  }
}

TEST(ConvertLayouts, MixedVolumeGridWithVolumeIds) {
  round_trip(jxt::read_file(jxt::example_grid()), {"-vol_id"});
}

TEST(ConvertLayouts, SurfaceGridWithBoundaryData) {
  UgridText u = jxt::parse_ugrid(jxt::read_file(jxt::data_path("report/surface.ugrid")));
  ASSERT_TRUE(u.ok);
  // Values that a float cannot hold exactly, and every flag value.
  for (auto& p : u.xyz) p[1] += 0.1;
  u.reconnection = {0, 3, 5, 7};
  u.bc_flag = {-1, 0, 2, 1000};
  for (int i = 1; i <= u.nodes; ++i) {
    u.spacing.push_back(1e-3 / 3 * i);
    u.thickness.push_back(0.7 * i);
  }
  round_trip(jxt::print_ugrid(u), {});
}

}  // namespace

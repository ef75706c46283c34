// UGRID grid files and surface boundary data: round trips through every
// layout and byte order, byte-exact files against an independent record
// builder, the reading edge cases and a table of malformed inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "jx/jx.h"
#include "jx3/jx3_ugrid.h"
#include "support/grid3d_fixture.h"
#include "support/test_support.h"

namespace {

using g3d::allocate;
using g3d::elements_of;
using g3d::kSmallXyz;
using g3d::make_small;
using g3d::ReadOptions;

const char kReadError[] = "*** ERROR : error reading UGRID grid file ***";
const char kHint[] = "wrong format suffix?";

// Signed format codes: the ASCII layout once, every binary layout in both
// byte orders (negative little endian).
const int kAllFormats[] = {1, 2, -2, 3, -3, 4, -4, 5, -5};


// ---------------------------------------------------------------------------
// Reading and writing the way the grid dispatch does it.


struct ReadOutcome {
  int pass1 = -1;
  int pass2 = -1;
  int bnd_after_pass1 = 0;
  int bnd = 0;
  std::string err;
  bool ok() const { return pass1 == 0 && pass2 == 0; }
};

// Error lines are captured into the outcome unless capture is off (the
// caller then captures around many reads).
ReadOutcome read_grid(const std::string& path, int signed_format, GridArrays& g,
                      const ReadOptions& o = {}, bool capture = true) {
  ReadOutcome r;
  int fmt = std::abs(signed_format);
  jx_set_file_byte_order(signed_format);
  if (capture) testing::internal::CaptureStderr();
  int bnd = o.bnd;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f) {
    r.pass1 = jx3_read_ugrid_grid_file(f, fmt, 1, &bnd, g);
    std::fclose(f);
  }
  r.bnd_after_pass1 = bnd;
  if (r.pass1 == 0) {
    bool bnd_only = bnd > 0;
    allocate(g, o, bnd_only);
    f = std::fopen(path.c_str(), "rb");
    r.pass2 = jx3_read_ugrid_grid_file(f, fmt, 2, &bnd, g);
    if (r.pass2 == 0 && elements_of(g) == 0 && o.bnd_data) {
      EXPECT_EQ(jx3_read_surf_bnd_data(f, fmt, g.Number_of_Nodes, g.Number_of_Surf_Quads,
                                       g.Number_of_Surf_Trias, g),
                0);
    }
    std::fclose(f);
  }
  r.bnd = bnd;
  if (capture) r.err = testing::internal::GetCapturedStderr();
  return r;
}

int write_grid(const std::string& path, int signed_format, const GridArrays& g,
               bool with_bnd_data = true) {
  jx_set_file_byte_order(signed_format);
  int fmt = std::abs(signed_format);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return -1;
  int r = jx3_write_ugrid_grid_file(f, fmt, g);
  if (r == 0 && with_bnd_data && elements_of(g) == 0)
    r = jx3_write_surf_bnd_data(f, fmt, g.Number_of_Nodes, g.Number_of_Surf_Quads,
                                g.Number_of_Surf_Trias, g);
  if (std::fclose(f) != 0) return -1;
  return r;
}

// ---------------------------------------------------------------------------
// Comparing grids.

enum class Reals { exact, as_float };

double as_written(double v, Reals mode) {
  return mode == Reals::as_float ? static_cast<double>(static_cast<float>(v)) : v;
}

template <class T>
void expect_same_items(const char* name, const JxArray<T>& want, const JxArray<T>& got,
                       int64_t count) {
  if (count == 0) return;
  ASSERT_TRUE(want.present()) << name;
  ASSERT_TRUE(got.present()) << name;
  for (int64_t i = 1; i <= count; ++i) ASSERT_EQ(want[i], got[i]) << name << " item " << i;
}

void expect_same_reals(const char* name, const JxArray<double>& want, const JxArray<double>& got,
                       int64_t count, Reals mode) {
  if (count == 0) return;
  ASSERT_TRUE(want.present()) << name;
  ASSERT_TRUE(got.present()) << name;
  for (int64_t i = 1; i <= count; ++i)
    ASSERT_EQ(as_written(want[i], mode), got[i]) << name << " item " << i;
}

void expect_same_grid(const GridArrays& want, const GridArrays& got, Reals mode,
                      bool bnd_data = false) {
  ASSERT_EQ(want.Number_of_Nodes, got.Number_of_Nodes);
  ASSERT_EQ(want.Number_of_Surf_Trias, got.Number_of_Surf_Trias);
  ASSERT_EQ(want.Number_of_Surf_Quads, got.Number_of_Surf_Quads);
  ASSERT_EQ(want.Number_of_Vol_Tets, got.Number_of_Vol_Tets);
  ASSERT_EQ(want.Number_of_Vol_Pents_5, got.Number_of_Vol_Pents_5);
  ASSERT_EQ(want.Number_of_Vol_Pents_6, got.Number_of_Vol_Pents_6);
  ASSERT_EQ(want.Number_of_Vol_Hexs, got.Number_of_Vol_Hexs);
  for (int64_t i = 1; i <= want.Number_of_Nodes; ++i)
    for (int k = 0; k < 3; ++k)
      ASSERT_EQ(as_written(want.Coordinates[i][k], mode), got.Coordinates[i][k]) << "node " << i;
  int64_t faces = int64_t{want.Number_of_Surf_Trias} + want.Number_of_Surf_Quads;
  expect_same_items("trias", want.Surf_Tria_Connectivity, got.Surf_Tria_Connectivity,
                    want.Number_of_Surf_Trias);
  expect_same_items("quads", want.Surf_Quad_Connectivity, got.Surf_Quad_Connectivity,
                    want.Number_of_Surf_Quads);
  expect_same_items("Surf_ID", want.Surf_ID, got.Surf_ID, faces);
  expect_same_items("tets", want.Vol_Tet_Connectivity, got.Vol_Tet_Connectivity,
                    want.Number_of_Vol_Tets);
  expect_same_items("pyramids", want.Vol_Pent_5_Connectivity, got.Vol_Pent_5_Connectivity,
                    want.Number_of_Vol_Pents_5);
  expect_same_items("prisms", want.Vol_Pent_6_Connectivity, got.Vol_Pent_6_Connectivity,
                    want.Number_of_Vol_Pents_6);
  expect_same_items("hexes", want.Vol_Hex_Connectivity, got.Vol_Hex_Connectivity,
                    want.Number_of_Vol_Hexs);
  if (want.Vol_ID.present()) expect_same_items("Vol_ID", want.Vol_ID, got.Vol_ID, elements_of(want));
  if (bnd_data) {
    expect_same_items("reconnection", want.Surf_Reconnection_Flag, got.Surf_Reconnection_Flag,
                      faces);
    expect_same_items("BC", want.Surf_Grid_BC_Flag, got.Surf_Grid_BC_Flag, faces);
    expect_same_reals("spacing", want.Initial_Normal_Spacing, got.Initial_Normal_Spacing,
                      want.Number_of_Nodes, mode);
    expect_same_reals("thickness", want.BL_Thickness, got.BL_Thickness, want.Number_of_Nodes,
                      mode);
  }
}

// The small grid as this system prints it, written out by hand.
const char kSmallText[] =
    "10 2 1 1 1 1 1\n"
    "0 0 0\n"
    "0.1 0.2 0.3\n"
    "0.333333333333333 0.666666666666667 1\n"
    "-2.5e-07 1e+20 12345678.9\n"
    "1 0 0\n"
    "0 1 0\n"
    "0 0 1\n"
    "1 1 1\n"
    "0.5 0.25 0.125\n"
    "3 -1.5 1e-300\n"
    "1 2 3\n"
    "2 3 4\n"
    "5 6 7 8\n"
    "2\n"
    "5\n"
    "-3\n"
    "1 2 3 4\n"
    "1 2 3 4 5\n"
    "1 2 3 4 5 6\n"
    "3 4 5 6 7 8 9 10\n"
    "1\n"
    "7\n"
    "8\n"
    "9\n"
    "6\n";

// Independent record builder: 4-byte integers and reals in a chosen byte
// order.
class Bytes {
 public:
  explicit Bytes(bool big) : big_(big) {}
  void i32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    put(u, 4);
  }
  void f64(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    put(u, 8);
  }
  void f32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    put(u, 4);
  }
  void real(double v, int rs) {
    if (rs == 8) f64(v); else f32(static_cast<float>(v));
  }
  const std::string& str() const { return s_; }

 private:
  void put(uint64_t u, int n) {
    for (int k = 0; k < n; ++k) {
      int shift = big_ ? 8 * (n - 1 - k) : 8 * k;
      s_.push_back(static_cast<char>((u >> shift) & 0xff));
    }
  }
  bool big_;
  std::string s_;
};

struct LayoutOf {
  bool fortran;
  int rs;
  explicit LayoutOf(int fmt) : fortran(fmt == 2 || fmt == 3), rs(fmt == 3 || fmt == 5 ? 4 : 8) {}
};

// Expected bytes of the small grid; `tail` 0 stops after the hexes, 1
// after the boundary-layer count, 2 with the volume IDs.
std::string small_binary(int signed_format, int tail = 2) {
  LayoutOf L(std::abs(signed_format));
  Bytes b(signed_format > 0);
  if (L.fortran) b.i32(28);
  for (int v : {10, 2, 1, 1, 1, 1, 1}) b.i32(v);
  if (L.fortran) b.i32(28);
  // Coordinates, 2 trias, 1 quad, 3 IDs, tet, pyramid, prism, hex.
  int body = 30 * L.rs + 4 * (6 + 4 + 3 + 4 + 5 + 6 + 8);
  if (L.fortran) b.i32(body);
  for (auto& x : kSmallXyz)
    for (double v : x) b.real(v, L.rs);
  for (int v : {1, 2, 3, 2, 3, 4, 5, 6, 7, 8, 2, 5, -3, 1, 2, 3, 4, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 6,
                3, 4, 5, 6, 7, 8, 9, 10})
    b.i32(v);
  if (L.fortran) b.i32(body);
  if (tail >= 1) {
    if (L.fortran) b.i32(4);
    b.i32(1);
    if (L.fortran) b.i32(4);
  }
  if (tail >= 2) {
    if (L.fortran) b.i32(16);
    for (int v : {7, 8, 9, 6}) b.i32(v);
    if (L.fortran) b.i32(16);
  }
  return b.str();
}

std::string small_bytes(int signed_format) {
  return signed_format == 1 ? std::string(kSmallText) : small_binary(signed_format);
}

std::string format_name(int signed_format) {
  static const char* names[] = {"", "ascii", "r8", "r4", "b8", "b4"};
  std::string n = names[std::abs(signed_format)];
  if (signed_format < 0) n = "l" + n;
  return n;
}

// ---------------------------------------------------------------------------
// Byte-exact files and reading them back.

class UgridLayout : public testing::TestWithParam<int> {};

TEST_P(UgridLayout, WriterMatchesIndependentBytesAndReaderRestoresThem) {
  int fmt = GetParam();
  jxt::TempDir dir;
  GridArrays g;
  make_small(g);
  std::string path = dir.file("small.ugrid");
  ASSERT_EQ(write_grid(path, fmt, g), 0);
  ASSERT_EQ(jxt::read_file(path), small_bytes(fmt));

  // The expected bytes, not the written ones, are read back.
  jxt::write_file(path, small_bytes(fmt));
  GridArrays r;
  ReadOutcome out = read_grid(path, fmt, r);
  ASSERT_TRUE(out.ok()) << out.err;
  EXPECT_EQ(out.err, "");
  EXPECT_EQ(out.bnd, 0);
  // The boundary-layer count of the file is not carried into the grid.
  EXPECT_EQ(r.Number_of_BL_Vol_Tets, 0);
  if (fmt == 1) {
    // ASCII holds 15 significant digits.
    for (int i = 1; i <= 10; ++i)
      for (int k = 0; k < 3; ++k) {
        char text[64];
        std::snprintf(text, sizeof text, "%.15g", g.Coordinates[i][k]);
        g.Coordinates[i][k] = std::strtod(text, nullptr);
      }
  }
  expect_same_grid(g, r, LayoutOf(std::abs(fmt)).rs == 4 && fmt != 1 ? Reals::as_float : Reals::exact);
}

TEST_P(UgridLayout, SurfaceBoundaryDataMatchIndependentBytes) {
  int fmt = GetParam();
  int a = std::abs(fmt);
  jxt::TempDir dir;
  GridArrays g;
  make_small(g, false);
  int err = 0;
  // Reconnection flags and spacing given; BC flags and thickness absent.
  g.Surf_Reconnection_Flag.alloc(&err, 4);
  g.Surf_Reconnection_Flag[1] = 0;
  g.Surf_Reconnection_Flag[2] = 7;
  g.Surf_Reconnection_Flag[3] = 3;
  g.Initial_Normal_Spacing.alloc(&err, 11);
  for (int i = 1; i <= 10; ++i) g.Initial_Normal_Spacing[i] = 0.125 * i;
  ASSERT_EQ(err, 0);
  std::string path = dir.file("surf.ugrid");
  ASSERT_EQ(write_grid(path, fmt, g), 0);
  std::string bytes = jxt::read_file(path);

  std::string expected;
  if (a == 1) {
    std::string grid(kSmallText, std::strstr(kSmallText, "1 2 3 4\n") - kSmallText);
    grid.replace(0, 15, "10 2 1 0 0 0 0\n");
    expected = grid +
               "0\n7\n3\n"
               "1\n1\n1\n"
               "0.125\n0.25\n0.375\n0.5\n0.625\n0.75\n0.875\n1\n1.125\n1.25\n"
               "0.0\n0.0\n0.0\n0.0\n0.0\n0.0\n0.0\n0.0\n0.0\n0.0\n";
  } else {
    LayoutOf L(a);
    Bytes b(fmt > 0);
    if (L.fortran) b.i32(28);
    for (int v : {10, 2, 1, 0, 0, 0, 0}) b.i32(v);
    if (L.fortran) b.i32(28);
    int body = 30 * L.rs + 4 * (6 + 4 + 3);
    if (L.fortran) b.i32(body);
    for (auto& x : kSmallXyz)
      for (double v : x) b.real(v, L.rs);
    for (int v : {1, 2, 3, 2, 3, 4, 5, 6, 7, 8, 2, 5, -3}) b.i32(v);
    if (L.fortran) b.i32(body);
    // Four sections, each its own FORTRAN record.
    if (L.fortran) b.i32(12);
    for (int v : {0, 7, 3}) b.i32(v);
    if (L.fortran) { b.i32(12); b.i32(12); }
    for (int v : {1, 1, 1}) b.i32(v);
    if (L.fortran) { b.i32(12); b.i32(10 * L.rs); }
    for (int i = 1; i <= 10; ++i) b.real(0.125 * i, L.rs);
    if (L.fortran) { b.i32(10 * L.rs); b.i32(10 * L.rs); }
    for (int i = 1; i <= 10; ++i) b.real(0.0, L.rs);
    if (L.fortran) b.i32(10 * L.rs);
    expected = b.str();
  }
  ASSERT_EQ(bytes, expected);

  GridArrays r;
  ReadOutcome out = read_grid(path, fmt, r);
  ASSERT_TRUE(out.ok()) << out.err;
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(r.Surf_Reconnection_Flag[i], g.Surf_Reconnection_Flag[i]);
    EXPECT_EQ(r.Surf_Grid_BC_Flag[i], 1);
  }
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(r.Initial_Normal_Spacing[i], 0.125 * i);
    EXPECT_EQ(r.BL_Thickness[i], 0.0);
  }
}

// Reconnection flags outside 0..7 are clamped on reading, in every layout.
TEST_P(UgridLayout, ReconnectionFlagsClampedOnReading) {
  int fmt = GetParam();
  jxt::TempDir dir;
  GridArrays g;
  make_small(g, false);
  int err = 0;
  g.Surf_Reconnection_Flag.alloc(&err, 4);
  g.Surf_Reconnection_Flag[1] = 9;
  g.Surf_Reconnection_Flag[2] = -2;
  g.Surf_Reconnection_Flag[3] = 5;
  g.Surf_Grid_BC_Flag.alloc(&err, 4);
  g.Surf_Grid_BC_Flag[1] = -4;
  g.Surf_Grid_BC_Flag[2] = 12;
  g.Surf_Grid_BC_Flag[3] = 0;
  ASSERT_EQ(err, 0);
  std::string path = dir.file("clamp.ugrid");
  ASSERT_EQ(write_grid(path, fmt, g), 0);
  GridArrays r;
  ASSERT_TRUE(read_grid(path, fmt, r).ok());
  EXPECT_EQ(r.Surf_Reconnection_Flag[1], 7);
  EXPECT_EQ(r.Surf_Reconnection_Flag[2], 0);
  EXPECT_EQ(r.Surf_Reconnection_Flag[3], 5);
  // BC flags are kept as they are.
  EXPECT_EQ(r.Surf_Grid_BC_Flag[1], -4);
  EXPECT_EQ(r.Surf_Grid_BC_Flag[2], 12);
  EXPECT_EQ(r.Surf_Grid_BC_Flag[3], 0);
}

// Every prefix of a small file: cut inside the required sections it is a
// read error, cut inside the trailing count or IDs it reads with volume IDs
// 1 (binary: all of them; ASCII: each one missing).
TEST_P(UgridLayout, EveryTruncationIsAnErrorOrMissingVolumeIds) {
  int fmt = GetParam();
  jxt::TempDir dir;
  std::string full = small_bytes(fmt);
  size_t required;
  if (fmt == 1) {
    // A cut inside the last hex number still leaves a number there.
    required = std::string(kSmallText).find("10\n1\n7\n") + 1;
  } else {
    required = small_binary(fmt, 0).size();
  }
  std::string path = dir.file("cut.ugrid");
  std::string errors;
  testing::internal::CaptureStderr();
  for (size_t len = 0; len < full.size(); ++len) {
    SCOPED_TRACE(len);
    jxt::write_file(path, full.substr(0, len));
    GridArrays r;
    ReadOutcome out = read_grid(path, fmt, r, {}, false);
    if (len < required) {
      EXPECT_FALSE(out.ok());
      errors += std::string(kReadError) + "\n";
      continue;
    }
    ASSERT_TRUE(out.ok()) << out.err;
    if (fmt != 1) {
      for (int i = 1; i <= 4; ++i) EXPECT_EQ(r.Vol_ID[i], 1);
    } else {
      // The IDs whose line is complete are kept.
      size_t ids_at = std::string(kSmallText).find("10\n1\n") + 5;
      size_t have = len > ids_at ? len - ids_at : 0;
      const int want[4] = {7, 8, 9, 6};
      for (int i = 1; i <= 4; ++i) {
        bool present = have >= static_cast<size_t>(2 * i - 1);
        EXPECT_EQ(r.Vol_ID[i], present ? want[i - 1] : 1) << "ID " << i;
      }
    }
  }
  // One error line for each failed read, nothing else.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), errors);
}

// Volume IDs not requested: the trailing count and IDs are never read, so
// their absence is no error and nothing is filled.
TEST_P(UgridLayout, VolumeIdsNotRequestedNeverRead) {
  int fmt = GetParam();
  jxt::TempDir dir;
  std::string path = dir.file("noids.ugrid");
  std::string bytes = fmt == 1 ? std::string(kSmallText).substr(0, std::string(kSmallText).find("10\n1\n") + 3)
                               : small_binary(fmt, 0);
  jxt::write_file(path, bytes);
  GridArrays r;
  ReadOptions o;
  o.vol_id = false;
  ReadOutcome out = read_grid(path, fmt, r, o);
  ASSERT_TRUE(out.ok()) << out.err;
  EXPECT_FALSE(r.Vol_ID.present());
  EXPECT_EQ(r.Vol_Hex_Connectivity[1][7], 10);
}

// Writing without Surf_ID gives every face ID 1; without Vol_ID the file
// ends after the boundary-layer count.
TEST_P(UgridLayout, AbsentIdsOnWriting) {
  int fmt = GetParam();
  jxt::TempDir dir;
  GridArrays g;
  make_small(g);
  g.Surf_ID.release();
  g.Vol_ID.release();
  std::string path = dir.file("ids.ugrid");
  ASSERT_EQ(write_grid(path, fmt, g), 0);
  if (fmt != 1) {
    EXPECT_EQ(jxt::read_file(path).size(), small_binary(fmt, 1).size());
  }
  GridArrays r;
  ASSERT_TRUE(read_grid(path, fmt, r).ok());
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(r.Surf_ID[i], 1);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(r.Vol_ID[i], 1);
}

// Boundary-only reading of a grid whose faces use nodes 1..500 of 2000.
TEST_P(UgridLayout, BoundaryOnlyReadingKeepsTheSurfaceNodes) {
  int fmt = GetParam();
  jxt::TempDir dir;
  GridArrays g;
  int err = 0;
  g.Number_of_Nodes = 2000;
  g.Number_of_Surf_Trias = 498;
  g.Number_of_Surf_Quads = 10;
  g.Number_of_Vol_Tets = 1997;
  g.Number_of_Vol_Hexs = 3;
  g.Coordinates.alloc(&err, 2001);
  for (int i = 1; i <= 2000; ++i) g.Coordinates[i] = {i * 0.5, i / 7.0, -i * 1e-3};
  g.Surf_Tria_Connectivity.alloc(&err, 499);
  for (int i = 1; i <= 498; ++i) g.Surf_Tria_Connectivity[i] = {i, i + 1, i + 2};
  g.Surf_Quad_Connectivity.alloc(&err, 11);
  for (int i = 1; i <= 10; ++i) g.Surf_Quad_Connectivity[i] = {i, 500, 2 * i, 3 * i};
  g.Surf_ID.alloc(&err, 509);
  for (int i = 1; i <= 508; ++i) g.Surf_ID[i] = i % 4 + 1;
  g.Vol_Tet_Connectivity.alloc(&err, 1998);
  for (int i = 1; i <= 1997; ++i) g.Vol_Tet_Connectivity[i] = {i, i + 1, i + 2, i + 3};
  g.Vol_Hex_Connectivity.alloc(&err, 4);
  for (int i = 1; i <= 3; ++i) g.Vol_Hex_Connectivity[i] = {1, 2, 3, 4, 1997, 1998, 1999, 2000};
  g.Vol_ID.alloc(&err, 2001);
  g.Vol_ID.fill(3);
  ASSERT_EQ(err, 0);
  std::string path = dir.file("bnd.ugrid");
  ASSERT_EQ(write_grid(path, fmt, g), 0);

  GridArrays r;
  ReadOptions o;
  o.bnd = -1;
  ReadOutcome out = read_grid(path, fmt, r, o);
  ASSERT_TRUE(out.ok()) << out.err;
  EXPECT_EQ(out.bnd_after_pass1, 500);
  EXPECT_EQ(out.bnd, 500);
  EXPECT_EQ(r.Number_of_Nodes, 500);
  EXPECT_EQ(r.Coordinates.size(), 501);
  EXPECT_FALSE(r.Vol_Tet_Connectivity.present());
  EXPECT_FALSE(r.Vol_ID.present());
  Reals mode = fmt == 3 || fmt == -3 || fmt == 5 || fmt == -5 ? Reals::as_float : Reals::exact;
  for (int i = 1; i <= 500; ++i) {
    double want = fmt == 1 ? std::strtod(jx_format("%.15g", g.Coordinates[i][1]).c_str(), nullptr)
                           : as_written(g.Coordinates[i][1], mode);
    ASSERT_EQ(r.Coordinates[i][1], want) << i;
  }
  expect_same_items("trias", g.Surf_Tria_Connectivity, r.Surf_Tria_Connectivity, 498);
  expect_same_items("quads", g.Surf_Quad_Connectivity, r.Surf_Quad_Connectivity, 10);
  expect_same_items("Surf_ID", g.Surf_ID, r.Surf_ID, 508);
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, UgridLayout, testing::ValuesIn(kAllFormats),
                         [](const testing::TestParamInfo<int>& p) { return format_name(p.param); });

// ---------------------------------------------------------------------------
// Round trips of the gmsh fixtures through every layout and byte order.

struct RoundTrip {
  const char* fixture;
  int format;
};

void PrintTo(const RoundTrip& r, std::ostream* os) { *os << r.fixture << " " << r.format; }

class UgridRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(UgridRoundTrip, RestoresEveryCountAndArray) {
  const RoundTrip& rt = GetParam();
  jxt::TempDir dir;
  GridArrays g;
  ReadOutcome in = read_grid(jxt::data_path(std::string("ugrid/") + rt.fixture), 1, g);
  ASSERT_TRUE(in.ok()) << in.err;
  std::string path = dir.file("out.ugrid");
  ASSERT_EQ(write_grid(path, rt.format, g), 0);
  GridArrays r;
  ReadOutcome out = read_grid(path, rt.format, r);
  ASSERT_TRUE(out.ok()) << out.err;
  int a = std::abs(rt.format);
  Reals mode = a == 3 || a == 5 ? Reals::as_float : Reals::exact;
  expect_same_grid(g, r, mode, elements_of(g) == 0);
}

std::vector<RoundTrip> round_trips() {
  std::vector<RoundTrip> v;
  for (const char* f : {"mixed.ugrid", "surface.ugrid", "surface_bnd.ugrid"})
    for (int fmt : kAllFormats) v.push_back({f, fmt});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, UgridRoundTrip, testing::ValuesIn(round_trips()),
                         [](const testing::TestParamInfo<RoundTrip>& p) {
                           std::string n = p.param.fixture;
                           n = n.substr(0, n.find('.'));
                           return n + "_" + format_name(p.param.format);
                         });

// The fixtures were written by an independent script with C's "%.15g":
// reading and writing them again reproduces them byte for byte.
TEST(UgridAscii, RewritingFixturesReproducesThem) {
  jxt::TempDir dir;
  for (const char* name : {"mixed.ugrid", "surface.ugrid"}) {
    SCOPED_TRACE(name);
    std::string src = jxt::data_path(std::string("ugrid/") + name);
    GridArrays g;
    ReadOptions o;
    o.bnd_data = false;
    ASSERT_TRUE(read_grid(src, 1, g, o).ok());
    std::string path = dir.file(name);
    ASSERT_EQ(write_grid(path, 1, g, false), 0);
    EXPECT_EQ(jxt::read_file(path), jxt::read_file(src));
  }
}

TEST(UgridFixtures, ContentsAsGenerated) {
  GridArrays g;
  ASSERT_TRUE(read_grid(jxt::data_path("ugrid/mixed.ugrid"), 1, g).ok());
  EXPECT_EQ(g.Number_of_Nodes, 176);
  EXPECT_EQ(g.Number_of_Surf_Trias, 130);
  EXPECT_EQ(g.Number_of_Surf_Quads, 69);
  EXPECT_EQ(g.Number_of_Vol_Tets, 225);
  EXPECT_EQ(g.Number_of_Vol_Pents_5, 9);
  EXPECT_EQ(g.Number_of_Vol_Pents_6, 52);
  EXPECT_EQ(g.Number_of_Vol_Hexs, 27);
  // Boundary nodes come first in this file.
  int bmax = 0;
  for (int i = 1; i <= 130; ++i)
    for (int v : g.Surf_Tria_Connectivity[i]) bmax = std::max(bmax, v);
  for (int i = 1; i <= 69; ++i)
    for (int v : g.Surf_Quad_Connectivity[i]) bmax = std::max(bmax, v);
  EXPECT_LT(bmax, 176);
  GridArrays b;
  ReadOptions o;
  o.bnd = -1;
  ReadOutcome out = read_grid(jxt::data_path("ugrid/mixed.ugrid"), 1, b, o);
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(b.Number_of_Nodes, bmax);
  EXPECT_EQ(out.bnd, bmax);
}

// A surface file read with boundary data: flags clamped, reals kept; the
// same surface without the data gets the defaults 0.
TEST(UgridBoundaryData, SurfaceFixtureWithAndWithoutData) {
  GridArrays g;
  ASSERT_TRUE(read_grid(jxt::data_path("ugrid/surface_bnd.ugrid"), 1, g).ok());
  int faces = g.Number_of_Surf_Trias + g.Number_of_Surf_Quads;
  ASSERT_EQ(faces, 180);
  for (int k = 0; k < faces; ++k) {
    int raw = k % 12 - 2;
    EXPECT_EQ(g.Surf_Reconnection_Flag[k + 1], std::clamp(raw, 0, 7));
    EXPECT_EQ(g.Surf_Grid_BC_Flag[k + 1], g.Surf_ID[k + 1] % 3 + 1);
  }
  for (int i = 1; i <= g.Number_of_Nodes; ++i) {
    EXPECT_NEAR(g.Initial_Normal_Spacing[i], 0.001 * (1 + g.Coordinates[i][0]), 1e-17);
    EXPECT_NEAR(g.BL_Thickness[i], 0.05 + 0.01 * g.Coordinates[i][2] / 3, 1e-16);
  }
  GridArrays s;
  ASSERT_TRUE(read_grid(jxt::data_path("ugrid/surface.ugrid"), 1, s).ok());
  for (int k = 1; k <= faces; ++k) {
    EXPECT_EQ(s.Surf_Reconnection_Flag[k], 0);
    EXPECT_EQ(s.Surf_Grid_BC_Flag[k], 0);
  }
  for (int i = 1; i <= s.Number_of_Nodes; ++i) EXPECT_EQ(s.BL_Thickness[i], 0.0);
}

// Boundary-only reading of a surface file reads the whole file, so that
// the boundary data after it are taken per node of the file.
TEST(UgridBoundaryData, BoundaryOnlySurfaceFileReadsAllNodes) {
  jxt::TempDir dir;
  GridArrays g;
  make_small(g, false);
  int err = 0;
  g.BL_Thickness.alloc(&err, 11);
  for (int i = 1; i <= 10; ++i) g.BL_Thickness[i] = i;
  ASSERT_EQ(err, 0);
  for (int fmt : kAllFormats) {
    SCOPED_TRACE(fmt);
    std::string path = dir.file("s.ugrid");
    ASSERT_EQ(write_grid(path, fmt, g), 0);
    GridArrays r;
    ReadOptions o;
    o.bnd = -1;
    ReadOutcome out = read_grid(path, fmt, r, o);
    ASSERT_TRUE(out.ok()) << out.err;
    EXPECT_EQ(out.bnd, 0);
    EXPECT_EQ(r.Number_of_Nodes, 10);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(r.BL_Thickness[i], i);
  }
}

// A FORTRAN section whose record length does not match ends the boundary
// data silently; what was read before stays.
TEST(UgridBoundaryData, MismatchedRecordStopsReading) {
  jxt::TempDir dir;
  GridArrays g;
  make_small(g, false);
  int err = 0;
  g.Surf_Reconnection_Flag.alloc(&err, 4);
  g.Surf_Reconnection_Flag.fill(2);
  g.Initial_Normal_Spacing.alloc(&err, 11);
  g.Initial_Normal_Spacing.fill(0.5);
  ASSERT_EQ(err, 0);
  std::string path = dir.file("b.ugrid");
  ASSERT_EQ(write_grid(path, 2, g), 0);
  // Turn the real*8 spacing record into one that claims 4-byte reals.
  std::string bytes = jxt::read_file(path);
  size_t at = bytes.size() - 2 * (80 + 8);
  ASSERT_EQ(bytes.substr(at, 4), std::string("\0\0\0\x50", 4));
  bytes[at + 3] = 40;
  jxt::write_file(path, bytes);
  GridArrays r;
  ASSERT_TRUE(read_grid(path, 2, r).ok());
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(r.Surf_Reconnection_Flag[i], 2);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(r.Surf_Grid_BC_Flag[i], 1);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(r.Initial_Normal_Spacing[i], 0.0);
}

// Whatever the file does not hold is zero afterwards, also in arrays that
// held other values before and in big arrays (whose untouched pages are
// known to be zero without reading them).
TEST(UgridBoundaryData, MissingRecordsLeaveZerosOverOldValues) {
  jxt::TempDir dir;
  const std::string path = dir.file("empty.bin");
  jxt::write_file(path, "");
  for (int n : {5, 300000}) {
    for (int fmt : kAllFormats) {
      SCOPED_TRACE(testing::Message() << n << " items, format " << fmt);
      GridArrays g;
      int err = 0;
      g.Surf_Reconnection_Flag.alloc(&err, n + 1);
      g.Surf_Grid_BC_Flag.alloc(&err, n + 1);
      g.Initial_Normal_Spacing.alloc(&err, n + 1);
      g.BL_Thickness.alloc(&err, n + 1);
      ASSERT_EQ(err, 0);
      // Old values in a few places only: most pages of the big arrays stay
      // untouched.
      for (int i : {1, n / 2, n}) {
        g.Surf_Reconnection_Flag[i] = 3;
        g.Surf_Grid_BC_Flag[i] = 4;
        g.Initial_Normal_Spacing[i] = 0.5;
        g.BL_Thickness[i] = -0.0;
      }
      jx_set_file_byte_order(fmt);
      FILE* f = std::fopen(path.c_str(), "rb");
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(jx3_read_surf_bnd_data(f, std::abs(fmt), n, 0, n, g), 0);
      std::fclose(f);
      int64_t bad = 0;
      for (int i = 1; i <= n; ++i) {
        bad += g.Surf_Reconnection_Flag[i] != 0 || g.Surf_Grid_BC_Flag[i] != 0 ||
               g.Initial_Normal_Spacing[i] != 0.0 || std::signbit(g.BL_Thickness[i]);
      }
      EXPECT_EQ(bad, 0);
    }
  }
}

// ---------------------------------------------------------------------------
// What "%i" and "%lf" accept on reading.

TEST(UgridAscii, AcceptsScanfNumberForms) {
  jxt::TempDir dir;
  std::string text =
      "0xA +2 01 0 0 0 0\n"
      "0 0 0\n"
      "+0.1 2e-1 3E-1\n"
      "0x1.5555555555555p-2 0.666666666666667 1.\n"
      "-2.5e-07 1e+20 12345678.9\n"
      "1 0 0\n0 1 0\n0 0 1\n1 1 1\n.5 0.25 0.125\n3 -1.5 1e-300\n"
      "1 2 3\t2 3 04\r\n"
      "+5 0x6 07 0X8\n"
      "2 5 -3";
  std::string path = dir.file("forms.ugrid");
  jxt::write_file(path, text);
  GridArrays r;
  ReadOptions o;
  o.bnd_data = false;
  ReadOutcome out = read_grid(path, 1, r, o);
  ASSERT_TRUE(out.ok()) << out.err;
  GridArrays g;
  make_small(g, false);
  g.Coordinates[3][0] = 1.0 / 3;  // the hexadecimal float is exact
  g.Coordinates[3][1] = std::strtod("0.666666666666667", nullptr);
  expect_same_grid(g, r, Reals::exact);
}

// ---------------------------------------------------------------------------
// Malformed input: every case ends in the read error line, no crash.

struct Bad {
  const char* name;
  int format;
  std::string bytes;
  int bnd = 0;
  bool hint = false;
};

std::string replace_token(const std::string& text, int index, const std::string& with) {
  size_t pos = 0;
  for (int k = 0;; ++k) {
    pos = text.find_first_not_of(" \n", pos);
    size_t end = text.find_first_of(" \n", pos);
    if (k == index) return text.substr(0, pos) + with + text.substr(end);
    pos = end;
  }
}

std::string binary_header(int signed_format, std::vector<int> h) {
  Bytes b(signed_format > 0);
  bool fortran = std::abs(signed_format) <= 3;
  if (fortran) b.i32(28);
  for (int v : h) b.i32(v);
  if (fortran) b.i32(28);
  return b.str();
}

std::vector<Bad> bad_inputs() {
  std::vector<Bad> v;
  const std::string text = kSmallText;
  // Negative counts, in each header position.
  for (int k = 0; k < 7; ++k) {
    v.push_back({"negative_count_ascii", 1, replace_token(text, k, "-1")});
    for (int fmt : {2, -3, 4, -5}) {
      std::string b = small_binary(fmt);
      std::vector<int> h = {10, 2, 1, 1, 1, 1, 1};
      h[k] = -1;
      std::string head = binary_header(fmt, h);
      v.push_back({"negative_count_binary", fmt, head + b.substr(head.size())});
    }
  }
  // Counts far beyond the file: refused before anything is allocated.
  v.push_back({"oversized_ascii", 1, "2000000000 0 0 0 0 0 0\n0 0 0\n"});
  v.push_back({"huge_counts_ascii", 1, "2147483647 2147483647 2147483647 2147483647 2147483647 2147483647 2147483647\n"});
  for (int fmt : {2, -2, 3, 4, -4, 5}) {
    v.push_back({"oversized_binary", fmt, binary_header(fmt, {2000000000, 0, 0, 0, 0, 0, 0})});
    v.push_back({"huge_counts_binary", fmt,
                 binary_header(fmt, {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX,
                                     INT32_MAX, INT32_MAX})});
    // One node too many for the bytes that follow.
    std::string b = small_binary(fmt);
    std::string head = binary_header(fmt, {11, 2, 1, 1, 1, 1, 1});
    v.push_back({"one_node_too_many", fmt, head + b.substr(head.size(), small_binary(fmt, 0).size() - head.size())});
  }
  // Garbage tokens in every section of an ASCII file: header, coordinates,
  // trias, quads, IDs, tets, pyramids, prisms, hexes, count, volume IDs.
  const int ints_at[] = {3, 37, 40, 43, 47, 50, 54, 59, 65, 72, 73, 74, 77};
  const int reals_at[] = {7, 20, 36};
  for (int at : ints_at)
    for (const char* junk : {"x", "1.0", "08", "0x", "--1", "1e3", "4294967296"})
      v.push_back({"garbage_int_token", 1, replace_token(text, at, junk)});
  for (int at : reals_at)
    for (const char* junk : {"x", "1.0e", "1..2", "--1", "0x", "1,5"})
      v.push_back({"garbage_real_token", 1, replace_token(text, at, junk)});
  // Node numbers outside the grid on boundary-only reading.
  v.push_back({"bnd_node_above_count_ascii", 1, replace_token(text, 40, "11"), -1});
  for (int fmt : {2, -3, 4, -5}) {
    std::string b = small_binary(fmt);
    LayoutOf L(std::abs(fmt));
    size_t at = (L.fortran ? 40 : 28) + 30 * L.rs + 4 * 5;  // last tria node
    Bytes eleven(fmt > 0);
    eleven.i32(11);
    b.replace(at, 4, eleven.str());
    v.push_back({"bnd_node_above_count_binary", fmt, b, -1});
  }
  // Record lengths missing or inconsistent.
  v.push_back({"c_binary_read_as_fortran", 2, small_binary(4), 0, true});
  v.push_back({"r8_read_as_r4", 3, small_binary(2), 0, true});
  v.push_back({"r4_read_as_r8", -2, small_binary(-3), 0, false});
  v.push_back({"wrong_byte_order", -2, small_binary(2), 0, true});
  {
    std::string b = small_binary(2);
    b[b.size() - 16 - 8 - 12 + 3] = 5;  // the count record's opening length
    v.push_back({"bad_count_record_length", 2, b, 0, true});
    std::string c = small_binary(-3);
    c[c.size() - 4] = 17;  // the IDs record's closing length
    v.push_back({"bad_ids_record_length", -3, c, 0, true});
    std::string d = small_binary(2, 0);
    d[d.size() - 1] = 1;  // the body record's closing length
    v.push_back({"bad_body_record_length", 2, d, 0, true});
  }
  v.push_back({"empty_file", 1, ""});
  v.push_back({"empty_binary", 4, ""});
  return v;
}

void PrintTo(const Bad& b, std::ostream* os) { *os << b.name << " format " << b.format; }

class UgridBadInput : public testing::TestWithParam<Bad> {};

TEST_P(UgridBadInput, ReadErrorWithoutCrash) {
  const Bad& b = GetParam();
  jxt::TempDir dir;
  std::string path = dir.file("bad.ugrid");
  jxt::write_file(path, b.bytes);
  GridArrays r;
  ReadOptions o;
  o.bnd = b.bnd;
  ReadOutcome out = read_grid(path, b.format, r, o);
  EXPECT_FALSE(out.ok());
  std::string want = std::string(kReadError) + "\n";
  if (b.hint) want += std::string(kHint) + "\n";
  EXPECT_EQ(out.err, want);
}

INSTANTIATE_TEST_SUITE_P(Table, UgridBadInput, testing::ValuesIn(bad_inputs()),
                         [](const testing::TestParamInfo<Bad>& p) {
                           return std::string(p.param.name) + "_" + std::to_string(p.index);
                         });

// The header counts are refused in pass 1, before the caller allocates.
TEST(UgridBadHeader, OversizedCountsFailInPassOne) {
  jxt::TempDir dir;
  std::string path = dir.file("big.ugrid");
  jxt::write_file(path, binary_header(4, {2000000000, 0, 0, 0, 0, 0, 0}));
  jx_set_file_byte_order(4);
  FILE* f = std::fopen(path.c_str(), "rb");
  GridArrays g;
  int bnd = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(jx3_read_ugrid_grid_file(f, 4, 1, &bnd, g), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(kReadError) + "\n");
  std::fclose(f);
}

// Pass 2 meets a file that grew after pass 1, or a boundary-node value
// above the file's node count: no array is written past its end.
TEST(UgridBadHeader, PassTwoChecksArraysAndBoundaryValue) {
  jxt::TempDir dir;
  std::string path = dir.file("grow.ugrid");
  for (int fmt : {1, 2, -4}) {
    SCOPED_TRACE(fmt);
    GridArrays g;
    make_small(g, false);
    ASSERT_EQ(write_grid(path, fmt, g, false), 0);
    jx_set_file_byte_order(fmt);
    GridArrays r;
    int bnd = 0;
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_EQ(jx3_read_ugrid_grid_file(f, std::abs(fmt), 1, &bnd, r), 0);
    std::fclose(f);
    ReadOptions o;
    o.bnd_data = false;
    allocate(r, o, false);
    // A bigger grid replaces the file.
    GridArrays big;
    make_small(big);
    ASSERT_EQ(write_grid(path, fmt, big, false), 0);
    r.Vol_Tet_Connectivity.release();
    int err = 0;
    r.Vol_Tet_Connectivity.alloc(&err, 1);  // too small for one tet
    testing::internal::CaptureStderr();
    f = std::fopen(path.c_str(), "rb");
    EXPECT_EQ(jx3_read_ugrid_grid_file(f, std::abs(fmt), 2, &bnd, r), 1);
    std::fclose(f);
    // A boundary-node value above the file's own node count.
    bnd = 11;
    f = std::fopen(path.c_str(), "rb");
    EXPECT_EQ(jx3_read_ugrid_grid_file(f, std::abs(fmt), 2, &bnd, r), 1);
    std::fclose(f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string(kReadError) + "\n" + kReadError + "\n");
  }
}

// ---------------------------------------------------------------------------
// Writer failures: result 1.

TEST(UgridWriter, FailuresGiveOne) {
  jxt::TempDir dir;
  GridArrays g;
  make_small(g);
  std::string path = dir.file("ro.ugrid");
  jxt::write_file(path, "");
  for (int fmt : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE(fmt);
    // A stream that cannot be written.
    FILE* f = std::fopen(path.c_str(), "rb");
    EXPECT_EQ(jx3_write_ugrid_grid_file(f, fmt, g), 1);
    std::fclose(f);
    f = std::fopen(path.c_str(), "rb");
    GridArrays s;
    make_small(s, false);
    int err = 0;
    s.BL_Thickness.alloc(&err, 11);
    s.BL_Thickness.fill(1.0);
    EXPECT_EQ(jx3_write_surf_bnd_data(f, fmt, 10, 1, 2, s), 1);
    std::fclose(f);
  }
  // Missing connectivity, negative counts, a bad format code.
  FILE* f = std::fopen(dir.file("w.ugrid").c_str(), "wb");
  GridArrays h;
  make_small(h);
  h.Vol_Hex_Connectivity.release();
  EXPECT_EQ(jx3_write_ugrid_grid_file(f, 4, h), 1);
  h.Number_of_Vol_Hexs = 0;
  h.Number_of_Vol_Tets = -1;
  EXPECT_EQ(jx3_write_ugrid_grid_file(f, 4, h), 1);
  EXPECT_EQ(jx3_write_ugrid_grid_file(f, 6, g), 1);
  // A FORTRAN record longer than its 4-byte length can say.
  GridArrays huge;
  huge.Number_of_Nodes = 100000000;
  testing::internal::CaptureStderr();
  EXPECT_EQ(jx3_write_ugrid_grid_file(f, 2, huge), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "*** ERROR : grid is too large for a FORTRAN unformatted UGRID file ***\n");
  std::fclose(f);
}

TEST(UgridWriter, NothingWhenNoBoundaryData) {
  jxt::TempDir dir;
  GridArrays g;
  make_small(g, false);
  for (int fmt : {1, 2, 3, 4, 5}) {
    std::string path = dir.file("nb.ugrid");
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_EQ(jx3_write_surf_bnd_data(f, fmt, 10, 1, 2, g), 0);
    std::fclose(f);
    EXPECT_EQ(jxt::read_file(path), "");
  }
}

}  // namespace

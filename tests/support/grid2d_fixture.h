// Small 2D grids built in code, a byte builder for binary files in either
// byte order, and helpers that run the 2D dispatch with its error output
// captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "jx_io/jx_io_2d.h"
#include "jx_io/jx_io_grid.h"

namespace g2d {

// A 7-node plate: nodes 1..6 on the boundary loop, node 7 inside.
//
//   6 ------ 5 ---- 4        edges 1-2 2-3 (ID 3), 3-4 4-5 (ID 5),
//   |        |  \ / |              5-6 6-1 (ID 9)
//   |  quad  |   7  |        quad (1,2,5,6); trias (2,3,7) (3,4,7)
//   |        |  / \ |                             (4,5,7) (5,2,7)
//   1 ------ 2 ---- 3
//
// Coordinates such as 0.1 and 1/3 have no exact binary form, so precision
// loss shows.  faces false gives the boundary-only grid (edges, flags and
// per-node values only).
inline void make_plate(Grid2DArrays& g, bool faces) {
  int err = 0;
  g.Number_of_Nodes = 7;
  g.Number_of_Bnd_Edges = 6;
  g.Number_of_Trias = faces ? 4 : 0;
  g.Number_of_Quads = faces ? 1 : 0;
  g.Coordinates_2D.alloc(&err, 8);
  g.Bnd_Edge_Connectivity.alloc(&err, 7);
  g.Bnd_Edge_ID.alloc(&err, 7);
  g.Bnd_Edge_Grid_BC_Flag.alloc(&err, 7);
  g.Initial_Normal_Spacing.alloc(&err, 8);
  g.BL_Thickness.alloc(&err, 8);
  const double third = 1.0 / 3.0;
  const Dbl2 xy[8] = {{0, 0},          {0, 0},         {0.1, 0},         {third, 0},
                      {third, 0.7},    {0.1, 0.7},     {0, 0.7},         {0.2, 0.35}};
  for (int i = 1; i <= 7; ++i) {
    g.Coordinates_2D[i] = xy[i];
    g.Initial_Normal_Spacing[i] = 1e-3 * i + 1e-7 / 3.0;
    g.BL_Thickness[i] = 0.05 * i / 7.0;
  }
  const int ids[7] = {0, 3, 3, 5, 5, 9, 9};
  for (int i = 1; i <= 6; ++i) {
    g.Bnd_Edge_Connectivity[i] = {i, i % 6 + 1};
    g.Bnd_Edge_ID[i] = ids[i];
    g.Bnd_Edge_Grid_BC_Flag[i] = 10 * i - 25;
  }
  if (faces) {
    g.Tria_Connectivity.alloc(&err, 5);
    g.Quad_Connectivity.alloc(&err, 2);
    g.Tria_Connectivity[1] = {2, 3, 7};
    g.Tria_Connectivity[2] = {3, 4, 7};
    g.Tria_Connectivity[3] = {4, 5, 7};
    g.Tria_Connectivity[4] = {5, 2, 7};
    g.Quad_Connectivity[1] = {1, 2, 5, 6};
  }
  ASSERT_EQ(err, 0);
}

// Binary file contents in a chosen byte order.
class Bytes {
 public:
  explicit Bytes(bool big_endian) : big_(big_endian) {}
  Bytes& i32(int32_t v) { return put(&v, 4); }
  Bytes& f64(double v) { return put(&v, 8); }
  Bytes& f32(float v) { return put(&v, 4); }
  // A real of rs bytes.
  Bytes& real(double v, int rs) { return rs == 8 ? f64(v) : f32(static_cast<float>(v)); }
  Bytes& ints(std::initializer_list<int32_t> v) {
    for (int32_t x : v) i32(x);
    return *this;
  }
  const std::string& str() const { return s_; }
  size_t size() const { return s_.size(); }

 private:
  Bytes& put(const void* p, size_t n) {
    unsigned char b[8];
    std::memcpy(b, p, n);
    const bool little_machine = [] {
      const uint16_t one = 1;
      unsigned char c;
      std::memcpy(&c, &one, 1);
      return c == 1;
    }();
    if (big_ == little_machine)
      for (size_t i = 0; i < n / 2; ++i) std::swap(b[i], b[n - 1 - i]);
    s_.append(reinterpret_cast<const char*>(b), n);
    return *this;
  }
  bool big_;
  std::string s_;
};

// Format suffixes by signed format code.
inline const char* format_suffix(int code) {
  switch (code) {
    case 2: return ".r8";
    case -2: return ".lr8";
    case 3: return ".r4";
    case -3: return ".lr4";
    case 4: return ".b8";
    case -4: return ".lb8";
    case 5: return ".b4";
    case -5: return ".lb4";
    default: return "";
  }
}

// The dispatch's read with every optional array requested, its error
// output captured.
struct ReadResult {
  int result = 0;
  std::string err;
};
inline ReadResult read_2d(const std::string& name, Grid2DArrays& g, int bnd_only = 0,
                          int no_quad = 0) {
  testing::internal::CaptureStderr();
  ReadResult r;
  r.result = jx_io_read_2d_grid_file(name, 0, 1, 1, 1, 1, bnd_only, no_quad, g);
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

}  // namespace g2d

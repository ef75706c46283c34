// Small 3D grids built in code, and the read and write dispatch run with
// their error output captured.
//
// Surface nodes are numbered first and in the order the volume node
// ordering keeps, so that a grid read back through the dispatch keeps its
// node numbers.  Coordinates such as 0.1 and 1/3 have no exact binary form,
// so precision loss shows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "jx_io/jx_io_dispatch.h"
#include "jx_io/jx_io_grid.h"

namespace g3d {

// A bipyramid over the triangle 1-2-3 with apexes 4 and 5 and node 6
// inside:
//
//            4
//          / | \          trias (1,2,4) (2,3,4) (3,1,4)  surface ID 2
//        1---|--3              (2,1,5) (3,2,5) (1,3,5)  surface ID 5
//          \ 2 /          tets: each tria with node 6
//            5
//
// tets false gives the surface alone (5 nodes), with boundary data: per-face
// reconnection and BC flags, per-node spacing and thickness.
inline void make_bipyramid(GridArrays& g, bool tets) {
  int err = 0;
  g = GridArrays();
  g.Number_of_Nodes = tets ? 6 : 5;
  g.Number_of_Surf_Trias = 6;
  g.Number_of_Vol_Tets = tets ? 6 : 0;
  g.Coordinates.alloc(&err, g.Number_of_Nodes + 1);
  g.Surf_Tria_Connectivity.alloc(&err, 7);
  g.Surf_ID.alloc(&err, 7);
  const double third = 1.0 / 3.0;
  const Dbl3 xyz[7] = {{0, 0, 0},          {0, 0, 0.1},        {1, 0, third},
                       {0.1, 0.9, 0},      {0.3, 0.3, 1.7},    {0.35, 0.3, -1.3},
                       {0.35, 0.3, 0.1 / 3}};
  for (int i = 1; i <= g.Number_of_Nodes; ++i) g.Coordinates[i] = xyz[i];
  const Int3 t[7] = {{0, 0, 0}, {1, 2, 4}, {2, 3, 4}, {3, 1, 4}, {2, 1, 5}, {3, 2, 5}, {1, 3, 5}};
  for (int i = 1; i <= 6; ++i) {
    g.Surf_Tria_Connectivity[i] = t[i];
    g.Surf_ID[i] = i <= 3 ? 2 : 5;
  }
  if (tets) {
    g.Vol_Tet_Connectivity.alloc(&err, 7);
    for (int i = 1; i <= 6; ++i) g.Vol_Tet_Connectivity[i] = {t[i][0], t[i][1], t[i][2], 6};
  } else {
    g.Surf_Reconnection_Flag.alloc(&err, 7);
    g.Surf_Grid_BC_Flag.alloc(&err, 7);
    g.Initial_Normal_Spacing.alloc(&err, 6);
    g.BL_Thickness.alloc(&err, 6);
    for (int i = 1; i <= 6; ++i) {
      g.Surf_Reconnection_Flag[i] = i % 8;
      g.Surf_Grid_BC_Flag[i] = 3 * i - 10;
    }
    for (int i = 1; i <= 5; ++i) {
      g.Initial_Normal_Spacing[i] = 1e-4 * i + 1e-7 / 3.0;
      g.BL_Thickness[i] = 0.05 * i / 7.0;
    }
  }
  ASSERT_EQ(err, 0);
}

// One element of each kind with trias and quads; surface IDs 2, 9 (trias)
// and 5, 2 (quads).  Surface nodes 1..8, nodes 9..12 inside.
inline void make_mixed(GridArrays& g) {
  int err = 0;
  g = GridArrays();
  g.Number_of_Nodes = 12;
  g.Number_of_Surf_Trias = 2;
  g.Number_of_Surf_Quads = 2;
  g.Number_of_Vol_Tets = 1;
  g.Number_of_Vol_Pents_5 = 1;
  g.Number_of_Vol_Pents_6 = 1;
  g.Number_of_Vol_Hexs = 1;
  g.Coordinates.alloc(&err, 13);
  g.Surf_Tria_Connectivity.alloc(&err, 3);
  g.Surf_Quad_Connectivity.alloc(&err, 3);
  g.Surf_ID.alloc(&err, 5);
  g.Vol_Tet_Connectivity.alloc(&err, 2);
  g.Vol_Pent_5_Connectivity.alloc(&err, 2);
  g.Vol_Pent_6_Connectivity.alloc(&err, 2);
  g.Vol_Hex_Connectivity.alloc(&err, 2);
  for (int i = 1; i <= 12; ++i)
    g.Coordinates[i] = {0.1 * i, 1.0 / (i + 2), -i / 7.0 + 1e-9};
  g.Surf_Tria_Connectivity[1] = {1, 2, 3};
  g.Surf_Tria_Connectivity[2] = {3, 4, 5};
  g.Surf_Quad_Connectivity[1] = {5, 6, 7, 8};
  g.Surf_Quad_Connectivity[2] = {1, 3, 5, 7};
  const int ids[5] = {0, 2, 9, 5, 2};
  for (int i = 1; i <= 4; ++i) g.Surf_ID[i] = ids[i];
  g.Vol_Tet_Connectivity[1] = {1, 2, 9, 10};
  g.Vol_Pent_5_Connectivity[1] = {2, 3, 10, 11, 12};
  g.Vol_Pent_6_Connectivity[1] = {4, 5, 6, 9, 10, 11};
  g.Vol_Hex_Connectivity[1] = {5, 6, 7, 8, 9, 10, 11, 12};
  ASSERT_EQ(err, 0);
}

struct Result {
  int result = 0;
  std::string err;
};

// The dispatch's read with every optional array requested.
inline Result read_grid(const std::string& name, GridArrays& g, int bnd_only = 0) {
  g = GridArrays();
  testing::internal::CaptureStderr();
  Result r;
  r.result = jx_io_read_grid_file(name, 0, 1, 1, 1, 1, 1, 1, bnd_only, 0, 0, 0, g);
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

inline Result write_grid(const std::string& name, const GridArrays& g) {
  testing::internal::CaptureStderr();
  Result r;
  r.result = jx_io_write_grid_file(name, 0, g);
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

// ---------------------------------------------------------------------------
// The small grid of the UGRID layout tests and the array sizing a two-pass
// read does between its passes.

inline int64_t elements_of(const GridArrays& g) {
  return int64_t{g.Number_of_Vol_Tets} + g.Number_of_Vol_Pents_5 + g.Number_of_Vol_Pents_6 +
         g.Number_of_Vol_Hexs;
}

// What a two-pass read asks for: the arrays allocated after pass 1 from
// the counts it found (as the grid dispatch does).
struct ReadOptions {
  int bnd = 0;            // -1 boundary only
  bool surf_id = true;    // Surf_ID requested
  bool vol_id = true;     // Vol_ID requested
  bool bnd_data = true;   // boundary data arrays requested (surface files)
};

// Sizes the arrays of g from its counts between the two passes; the
// boundary data arrays are filled with -99 so that a value the reader
// leaves unset shows.  bnd_only: no volume arrays.
inline void allocate(GridArrays& g, const ReadOptions& o, bool bnd_only) {
  int err = 0;
  int64_t faces = int64_t{g.Number_of_Surf_Trias} + g.Number_of_Surf_Quads;
  g.Coordinates.alloc(&err, g.Number_of_Nodes + 1);
  g.Surf_Tria_Connectivity.alloc(&err, g.Number_of_Surf_Trias + 1);
  g.Surf_Quad_Connectivity.alloc(&err, g.Number_of_Surf_Quads + 1);
  if (o.surf_id) g.Surf_ID.alloc(&err, faces + 1);
  if (!bnd_only) {
    g.Vol_Tet_Connectivity.alloc(&err, g.Number_of_Vol_Tets + 1);
    g.Vol_Pent_5_Connectivity.alloc(&err, g.Number_of_Vol_Pents_5 + 1);
    g.Vol_Pent_6_Connectivity.alloc(&err, g.Number_of_Vol_Pents_6 + 1);
    g.Vol_Hex_Connectivity.alloc(&err, g.Number_of_Vol_Hexs + 1);
    if (o.vol_id && elements_of(g) > 0) {
      g.Vol_ID.alloc(&err, elements_of(g) + 1);
      g.Vol_ID.fill(0);
    }
  }
  if (o.bnd_data) {
    g.Surf_Reconnection_Flag.alloc(&err, faces + 1);
    g.Surf_Grid_BC_Flag.alloc(&err, faces + 1);
    g.Initial_Normal_Spacing.alloc(&err, g.Number_of_Nodes + 1);
    g.BL_Thickness.alloc(&err, g.Number_of_Nodes + 1);
    g.Surf_Reconnection_Flag.fill(-99);
    g.Surf_Grid_BC_Flag.fill(-99);
    g.Initial_Normal_Spacing.fill(-99.0);
    g.BL_Thickness.fill(-99.0);
  }
  ASSERT_EQ(err, 0);
}

// A small grid built in code: one element of each kind, values without an
// exact binary form, a negative surface ID.

inline const double kSmallXyz[10][3] = {
    {0, 0, 0},          {0.1, 0.2, 0.3},    {1.0 / 3, 2.0 / 3, 1}, {-2.5e-7, 1e20, 12345678.9},
    {1, 0, 0},          {0, 1, 0},          {0, 0, 1},             {1, 1, 1},
    {0.5, 0.25, 0.125}, {3, -1.5, 1e-300}};

inline void make_small(GridArrays& g, bool volume = true) {
  int err = 0;
  g.Number_of_Nodes = 10;
  g.Number_of_Surf_Trias = 2;
  g.Number_of_Surf_Quads = 1;
  g.Coordinates.alloc(&err, 11);
  for (int i = 0; i < 10; ++i)
    g.Coordinates[i + 1] = {kSmallXyz[i][0], kSmallXyz[i][1], kSmallXyz[i][2]};
  g.Surf_Tria_Connectivity.alloc(&err, 3);
  g.Surf_Tria_Connectivity[1] = {1, 2, 3};
  g.Surf_Tria_Connectivity[2] = {2, 3, 4};
  g.Surf_Quad_Connectivity.alloc(&err, 2);
  g.Surf_Quad_Connectivity[1] = {5, 6, 7, 8};
  g.Surf_ID.alloc(&err, 4);
  g.Surf_ID[1] = 2;
  g.Surf_ID[2] = 5;
  g.Surf_ID[3] = -3;
  if (volume) {
    g.Number_of_Vol_Tets = g.Number_of_Vol_Pents_5 = g.Number_of_Vol_Pents_6 =
        g.Number_of_Vol_Hexs = 1;
    g.Number_of_BL_Vol_Tets = 1;
    g.Vol_Tet_Connectivity.alloc(&err, 2);
    g.Vol_Tet_Connectivity[1] = {1, 2, 3, 4};
    g.Vol_Pent_5_Connectivity.alloc(&err, 2);
    g.Vol_Pent_5_Connectivity[1] = {1, 2, 3, 4, 5};
    g.Vol_Pent_6_Connectivity.alloc(&err, 2);
    g.Vol_Pent_6_Connectivity[1] = {1, 2, 3, 4, 5, 6};
    g.Vol_Hex_Connectivity.alloc(&err, 2);
    g.Vol_Hex_Connectivity[1] = {3, 4, 5, 6, 7, 8, 9, 10};
    g.Vol_ID.alloc(&err, 5);
    g.Vol_ID[1] = 7;
    g.Vol_ID[2] = 8;
    g.Vol_ID[3] = 9;
    g.Vol_ID[4] = 6;
  }
  ASSERT_EQ(err, 0);
}

}  // namespace g3d

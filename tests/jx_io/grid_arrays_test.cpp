// Allocation of grid, node and function arrays: sizes (count + 1), absent
// arrays, and the one error line of each routine.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "jx/jx_alloc.h"
#include "jx_io/jx_io_grid.h"

namespace {

// Expected size of an array: count + 1 entries, or 0 for absent.
template <class T>
void expect_size(const JxArray<T>& a, int64_t entries, const char* what) {
  // The trace names the array in any failure below, since one test checks many arrays through this
  // helper.
  SCOPED_TRACE(what);
  if (entries == 0) {
    EXPECT_FALSE(a.present());
    EXPECT_EQ(a.size(), 0);
  } else {
    // An ASSERT inside a helper returns only from the helper, so a missing array skips its size
    // check here while the calling test goes on to the next array.
    ASSERT_TRUE(a.present());
    EXPECT_EQ(a.size(), entries);
  }
}

// Only these eight counts are set; every other field keeps the value a default GridArrays gives
// it. The pyr and pri arguments go to Pents_5 and Pents_6.
GridArrays counts_3d(int nodes, int trias, int quads, int tets, int pyr, int pri, int hex,
                     int edges) {
  GridArrays g;
  g.Number_of_Nodes = nodes;
  g.Number_of_Surf_Trias = trias;
  g.Number_of_Surf_Quads = quads;
  g.Number_of_Vol_Tets = tets;
  g.Number_of_Vol_Pents_5 = pyr;
  g.Number_of_Vol_Pents_6 = pri;
  g.Number_of_Vol_Hexs = hex;
  g.Number_of_Surf_Edges = edges;
  return g;
}

TEST(GridArrays3D, MixedGridHasEveryArraySizedCountPlusOne) {
  // Each array is its count plus one: 20 nodes give 21, 4 trias give 5, 7 edges give 8. The
  // per-face arrays cover trias and quads, 4 + 3 + 1 = 8, and Vol_ID covers all elements, 5 + 1 +
  // 2 + 6 + 1 = 15.
  GridArrays g = counts_3d(20, 4, 3, 5, 1, 2, 6, 7);
  // All six flags are 1 and a return of 0 means every request succeeded.
  ASSERT_EQ(jx_io_malloc_grid_arrays(1, 1, 1, 1, 1, 1, g), 0);
  expect_size(g.Coordinates, 21, "Coordinates");
  expect_size(g.Surf_Tria_Connectivity, 5, "trias");
  expect_size(g.Surf_Quad_Connectivity, 4, "quads");
  expect_size(g.Surf_ID, 8, "Surf_ID");
  expect_size(g.Surf_Grid_BC_Flag, 8, "BC flag");
  expect_size(g.Surf_Reconnection_Flag, 8, "reconnection");
  expect_size(g.Vol_Tet_Connectivity, 6, "tets");
  expect_size(g.Vol_Pent_5_Connectivity, 2, "pyramids");
  expect_size(g.Vol_Pent_6_Connectivity, 3, "prisms");
  expect_size(g.Vol_Hex_Connectivity, 7, "hexes");
  expect_size(g.Vol_ID, 15, "Vol_ID");
  expect_size(g.Initial_Normal_Spacing, 21, "spacing");
  expect_size(g.BL_Thickness, 21, "thickness");
  expect_size(g.Surf_Edge_Connectivity, 8, "edges");
  expect_size(g.Surf_Edge_ID, 8, "edge IDs");
}

TEST(GridArrays3D, SurfaceGridAndQuadOnlyGridLeaveArraysAbsent) {
  // A quad-only surface with Vol_ID requested: no trias, no elements, so
  // neither tria connectivity nor Vol_ID exists; per-face arrays cover the
  // quads from face 1.
  GridArrays g = counts_3d(8, 0, 6, 0, 0, 0, 0, 0);
  int stale_err = 0;
  g.Vol_Tet_Connectivity.alloc(&stale_err, 3);  // a stale block must go
  ASSERT_EQ(jx_io_malloc_grid_arrays(1, 1, 1, 1, 1, 1, g), 0);
  expect_size(g.Surf_Tria_Connectivity, 0, "trias");
  // With no trias the per-face arrays count only the quads: 0 + 6 + 1 = 7, the same size as the
  // quad connectivity.
  expect_size(g.Surf_Quad_Connectivity, 7, "quads");
  expect_size(g.Surf_ID, 7, "Surf_ID");
  expect_size(g.Vol_Tet_Connectivity, 0, "tets");
  expect_size(g.Vol_Pent_5_Connectivity, 0, "pyramids");
  expect_size(g.Vol_Pent_6_Connectivity, 0, "prisms");
  expect_size(g.Vol_Hex_Connectivity, 0, "hexes");
  expect_size(g.Vol_ID, 0, "Vol_ID");
  expect_size(g.Surf_Edge_Connectivity, 0, "edges");
  expect_size(g.Surf_Edge_ID, 0, "edge IDs");
}

TEST(GridArrays3D, OnlyFlagValueOneRequestsAnArray) {
  GridArrays g = counts_3d(4, 4, 0, 1, 0, 0, 0, 0);
  // None of the six flags is 1, so 0, 2 and -1 all leave their arrays absent. Coordinates do not
  // depend on any flag and are still sized 4 + 1 = 5.
  ASSERT_EQ(jx_io_malloc_grid_arrays(0, 2, -1, 0, 0, 0, g), 0);
  expect_size(g.Coordinates, 5, "Coordinates");
  expect_size(g.BL_Thickness, 0, "thickness");
  expect_size(g.Initial_Normal_Spacing, 0, "spacing");
  expect_size(g.Surf_Grid_BC_Flag, 0, "BC flag");
  expect_size(g.Surf_ID, 0, "Surf_ID");
  expect_size(g.Surf_Reconnection_Flag, 0, "reconnection");
  expect_size(g.Vol_ID, 0, "Vol_ID");
}

TEST(GridArrays2D, EdgeListAndCoordinatesExistEvenForCountZero) {
  Grid2DArrays g;
  // A fresh Grid2DArrays has zero counts, so edges and coordinates get one entry (0 + 1) while
  // every other array is left absent, whatever its flag.
  ASSERT_EQ(jx_io_malloc_2d_grid_arrays(1, 1, 1, 1, g), 0);
  expect_size(g.Bnd_Edge_Connectivity, 1, "edges");
  expect_size(g.Coordinates_2D, 1, "coordinates");
  expect_size(g.Bnd_Edge_Grid_BC_Flag, 0, "BC flag");
  expect_size(g.Bnd_Edge_ID, 0, "edge IDs");
  expect_size(g.Quad_Connectivity, 0, "quads");
  expect_size(g.Tria_Connectivity, 0, "trias");
  expect_size(g.Initial_Normal_Spacing, 0, "spacing");
  expect_size(g.BL_Thickness, 0, "thickness");

  g.Number_of_Bnd_Edges = 4;
  g.Number_of_Nodes = 9;
  g.Number_of_Quads = 2;
  g.Number_of_Trias = 3;
  // The same object is allocated again with new counts, 4 + 1 = 5 edges, 9 + 1 = 10 nodes, 2 + 1 =
  // 3 quads, 3 + 1 = 4 trias. Only the second flag changed to 0, and spacing is the one
  // flag-driven array that stays absent.
  ASSERT_EQ(jx_io_malloc_2d_grid_arrays(1, 0, 1, 1, g), 0);
  expect_size(g.Bnd_Edge_Connectivity, 5, "edges");
  expect_size(g.Bnd_Edge_Grid_BC_Flag, 5, "BC flag");
  expect_size(g.Bnd_Edge_ID, 5, "edge IDs");
  expect_size(g.Quad_Connectivity, 3, "quads");
  expect_size(g.Tria_Connectivity, 4, "trias");
  expect_size(g.Coordinates_2D, 10, "coordinates");
  expect_size(g.Initial_Normal_Spacing, 0, "spacing");
  expect_size(g.BL_Thickness, 10, "thickness");
}

TEST(NodeArrays, SpacingAndMetricOnRequest) {
  NodeData3D n3;
  n3.Number_of_Nodes = 5;
  // The flags (0, 1) give metric but no spacing, and (1, 0) below give the reverse; coordinates
  // are 5 + 1 = 6 either way.
  ASSERT_EQ(jx_io_malloc_node_arrays(0, 1, n3), 0);
  expect_size(n3.Coordinates, 6, "3D coordinates");
  expect_size(n3.Spacing, 0, "3D spacing");
  expect_size(n3.Metric, 6, "3D metric");

  NodeData2D n2;
  n2.Number_of_Nodes = 3;
  ASSERT_EQ(jx_io_malloc_2d_node_arrays(1, 0, n2), 0);
  expect_size(n2.Coordinates, 4, "2D coordinates");
  expect_size(n2.Spacing, 4, "2D spacing");
  expect_size(n2.Metric, 0, "2D metric");
}

TEST(FuncArrays, ValueBlocksFollowDimensionAndKind) {
  // The expected counts are doubles in total: components times fields times (nodes + 1).
  struct Row {
    int dim;
    int nodes, scalars, vectors, matrices, metrics;
    int64_t s, v, m, t;  // expected doubles
  };
  const Row rows[] = {
      // 3D: vectors 3, matrices 9, metrics 6 components per node.
      {3, 4, 2, 1, 1, 1, 2 * 5, 3 * 5, 9 * 5, 6 * 5},
      // 2D: vectors 2, matrices 4, metrics 3; no matrix gives no array.
      {2, 4, 0, 2, 0, 3, 0, 2 * 2 * 5, 0, 3 * 3 * 5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.dim);
    FuncData f;
    f.Dimension = r.dim;
    f.Number_of_Nodes = r.nodes;
    f.Number_of_Scalars = r.scalars;
    f.Number_of_Vectors = r.vectors;
    f.Number_of_Matrices = r.matrices;
    f.Number_of_Metrics = r.metrics;
    ASSERT_EQ(jx_io_malloc_func_values(f), 0);
    expect_size(f.Scalar_Values, r.s, "scalars");
    expect_size(f.Vector_Values, r.v, "vectors");
    expect_size(f.Matrix_Values, r.m, "matrices");
    expect_size(f.Metric_Values, r.t, "metrics");
    ASSERT_EQ(jx_io_malloc_func_labels(f), 0);
    // Scalar and matrix labels are absent when their count is 0, as in the 2D row. Vectors and
    // metrics are nonzero in both rows, so their labels are only checked as count + 1.
    expect_size(f.Scalar_Labels, r.scalars ? r.scalars + 1 : 0, "scalar labels");
    expect_size(f.Vector_Labels, r.vectors + 1, "vector labels");
    expect_size(f.Matrix_Labels, r.matrices ? r.matrices + 1 : 0, "matrix labels");
    expect_size(f.Metric_Labels, r.metrics + 1, "metric labels");
  }
}

// Each routine, its error line, and a way to make it fail.
struct FailCase {
  const char* name;
  int number;
  const char* line;
  std::function<int()> call;
};

// Each lambda builds its input afresh, so every call starts from empty arrays. The counts make
// each routine issue at least three requests, so failing request 1, 2 or 3 always hits a real
// allocation.
const FailCase kFailCases[] = {
    {"grid3d", 100609, "*** ERROR 100609 : unable to malloc grid data arrays ***",
     [] {
       GridArrays g = counts_3d(10, 2, 2, 3, 0, 0, 1, 0);
       return jx_io_malloc_grid_arrays(1, 1, 1, 1, 1, 1, g);
     }},
    {"grid2d", 100605, "*** ERROR 100605 : unable to malloc grid data arrays ***",
     [] {
       Grid2DArrays g;
       g.Number_of_Nodes = 5;
       g.Number_of_Trias = 2;
       return jx_io_malloc_2d_grid_arrays(1, 1, 1, 1, g);
     }},
    {"node2d", 100606, "*** ERROR 100606 : unable to malloc grid data arrays ***",
     [] {
       NodeData2D n;
       n.Number_of_Nodes = 5;
       return jx_io_malloc_2d_node_arrays(1, 1, n);
     }},
    {"node3d", 100610, "*** ERROR 100610 : unable to malloc node data arrays ***",
     [] {
       NodeData3D n;
       n.Number_of_Nodes = 5;
       return jx_io_malloc_node_arrays(1, 1, n);
     }},
    {"func_values", 100607, "*** ERROR 100607 : unable to malloc function data arrays ***",
     [] {
       FuncData f;
       f.Number_of_Nodes = 5;
       f.Number_of_Scalars = f.Number_of_Vectors = f.Number_of_Matrices = f.Number_of_Metrics = 1;
       return jx_io_malloc_func_values(f);
     }},
    {"func_labels", 100608,
     "*** ERROR 100608 : unable to malloc function label and flag arrays ***", [] {
       FuncData f;
       f.Number_of_Scalars = f.Number_of_Vectors = f.Number_of_Matrices = f.Number_of_Metrics = 2;
       return jx_io_malloc_func_labels(f);
     }},
};

TEST(GridArraysFailure, EveryRequestFailingGivesOneLineAndTheRoutineNumber) {
  // Failing the first, a middle, and the last request of each routine: the
  // counter is tested once, so there is exactly one line whichever fails.
  for (const FailCase& c : kFailCases) {
    for (int nth : {1, 2, 3}) {
      SCOPED_TRACE(std::string(c.name) + " request " + std::to_string(nth));
      // The test uses this to make the nth allocation request fail, so each routine is checked
      // with its first, second and third request failing.
      jx_alloc_fail_after(nth);
      // Capture has to start before the call so that the error line is collected instead of
      // printed.
      testing::internal::CaptureStderr();
      int result = c.call();
      std::string err = testing::internal::GetCapturedStderr();
      // Passing 0 turns the injected failure off again before the next case or test allocates
      // anything.
      jx_alloc_fail_after(0);
      EXPECT_EQ(result, c.number);
      EXPECT_EQ(err, std::string(c.line) + "\n");
    }
  }
}

TEST(GridArraysFailure, OtherArraysStayAllocatedAfterAFailure) {
  GridArrays g = counts_3d(10, 2, 2, 3, 0, 0, 1, 0);
  // The first request, Coordinates, succeeds; the quad and hex requests come after the failure and
  // still succeed.
  jx_alloc_fail_after(2);  // the tria connectivity request
  testing::internal::CaptureStderr();
  int result = jx_io_malloc_grid_arrays(1, 1, 1, 1, 1, 1, g);
  // The captured text is thrown away; capturing only keeps the expected error line out of the test
  // log.
  testing::internal::GetCapturedStderr();
  jx_alloc_fail_after(0);
  EXPECT_EQ(result, 100609);
  // The routine keeps going after a failed request: 10 + 1 coordinates, 2 + 1 quads and 1 + 1
  // hexes are still there, and only the tria array is missing.
  expect_size(g.Coordinates, 11, "Coordinates");
  expect_size(g.Surf_Tria_Connectivity, 0, "trias");
  expect_size(g.Surf_Quad_Connectivity, 3, "quads");
  expect_size(g.Vol_Hex_Connectivity, 2, "hexes");
}

TEST(GridArraysFailure, NegativeAndOverflowingCountsFailLikeAllocations) {
  struct Case {
    const char* what;
    int expected;
    std::function<int()> call;
  };
  const Case cases[] = {
      {"negative nodes", 100609,
       [] {
         GridArrays g = counts_3d(-1, 0, 0, 0, 0, 0, 0, 0);
         return jx_io_malloc_grid_arrays(1, 1, 1, 1, 1, 1, g);
       }},
      {"negative quads beside trias", 100609,
       [] {
         // Trias plus quads here is 5 + (-2) = 3, which is positive, so this case still has to
         // fail because the quad count is checked on its own.
         GridArrays g = counts_3d(3, 5, -2, 0, 0, 0, 0, 0);
         return jx_io_malloc_grid_arrays(1, 1, 1, 1, 1, 1, g);
       }},
      {"negative 2D edges", 100605,
       [] {
         Grid2DArrays g;
         g.Number_of_Bnd_Edges = -1;
         return jx_io_malloc_2d_grid_arrays(0, 0, 0, 0, g);
       }},
      {"negative node count", 100610,
       [] {
         NodeData3D n;
         n.Number_of_Nodes = -5;
         return jx_io_malloc_node_arrays(0, 0, n);
       }},
      // 9 * 2^31 * 2^31 bytes' worth of doubles does not fit in 64 bits.
      {"function values beyond 64 bits", 100607,
       [] {
         FuncData f;
         f.Number_of_Nodes = INT_MAX;
         f.Number_of_Matrices = INT_MAX;
         return jx_io_malloc_func_values(f);
       }},
      {"unknown dimension", 100607,
       [] {
         FuncData f;
         // The counts are small and valid; the call fails only because the dimension is neither 2
         // nor 3.
         f.Dimension = 4;
         f.Number_of_Nodes = 2;
         f.Number_of_Scalars = 1;
         return jx_io_malloc_func_values(f);
       }},
      {"negative labels", 100608,
       [] {
         FuncData f;
         f.Number_of_Metrics = -3;
         return jx_io_malloc_func_labels(f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStderr();
    int result = c.call();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.expected);
    // Only the error prefix with its number is compared, and it must come at the very start of the
    // output, at position 0.
    EXPECT_EQ(err.find("*** ERROR " + std::to_string(c.expected) + " : "), 0u) << err;
  }
}

}  // namespace

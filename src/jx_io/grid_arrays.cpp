// Allocation of the grid, node and function arrays.
//
// Each routine makes all of its requests against one failure counter and
// tests it once at the end, so a failure prints one line.  Arrays obtained
// before a failure stay with the caller, who releases them.  Sizes are
// computed in 64 bits; a negative count or a size that does not fit counts
// as a failed request.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "jx/jx_message.h"
#include "jx_io/jx_io_grid.h"

namespace {

// Allocates count + 1 entries when count > 0 (or when always is set, even
// for count 0); a negative count is a failed request.
template <class T>
void alloc_entries(JxArray<T>& a, int* err, int64_t count, bool always = false) {
  a.release();
  if (count < 0) {
    ++*err;
    return;
  }
  if (count == 0 && !always) return;
  a.alloc(err, count + 1);
}

// Allocates k * (nodes + 1) doubles for `vars` variables of k components;
// absent when there is no variable of the kind.
void alloc_values(JxArray<double>& a, int* err, int64_t vars, int64_t k, int64_t nodes) {
  a.release();
  if (vars < 0 || nodes < 0) {
    ++*err;
    return;
  }
  if (vars == 0) return;
  int64_t n = 0;
  if (__builtin_mul_overflow(vars, k, &n) || __builtin_mul_overflow(n, nodes + 1, &n)) {
    ++*err;
    return;
  }
  a.alloc(err, n);
}

bool flag_on(int flag) { return flag == 1; }

}  // namespace

int jx_io_malloc_grid_arrays(int BL_Thickness_Flag, int Initial_Normal_Spacing_Flag,
                             int Surf_Grid_BC_Flag_Flag, int Surf_ID_Flag,
                             int Surf_Reconnection_Flag_Flag, int Vol_ID_Flag, GridArrays& g) {
  // Every array starts absent.
  g.Coordinates.release();
  g.Surf_Tria_Connectivity.release();
  g.Surf_Quad_Connectivity.release();
  g.Surf_ID.release();
  g.Surf_Grid_BC_Flag.release();
  g.Surf_Reconnection_Flag.release();
  g.Vol_Tet_Connectivity.release();
  g.Vol_Pent_5_Connectivity.release();
  g.Vol_Pent_6_Connectivity.release();
  g.Vol_Hex_Connectivity.release();
  g.Vol_ID.release();
  g.Initial_Normal_Spacing.release();
  g.BL_Thickness.release();
  g.Surf_Edge_Connectivity.release();
  g.Surf_Edge_ID.release();

  const int64_t nodes = g.Number_of_Nodes;
  const int64_t trias = g.Number_of_Surf_Trias;
  const int64_t quads = g.Number_of_Surf_Quads;
  const int64_t tets = g.Number_of_Vol_Tets;
  const int64_t pyramids = g.Number_of_Vol_Pents_5;
  const int64_t prisms = g.Number_of_Vol_Pents_6;
  const int64_t hexes = g.Number_of_Vol_Hexs;
  const int64_t edges = g.Number_of_Surf_Edges;
  // A negative count already fails its own connectivity request; the sums
  // only size the per-face and per-element arrays.
  const int64_t faces = trias >= 0 && quads >= 0 ? trias + quads : 0;
  const int64_t elements =
      tets >= 0 && pyramids >= 0 && prisms >= 0 && hexes >= 0 ? tets + pyramids + prisms + hexes : 0;

  int err = 0;
  alloc_entries(g.Coordinates, &err, nodes);
  alloc_entries(g.Surf_Tria_Connectivity, &err, trias);
  alloc_entries(g.Surf_Quad_Connectivity, &err, quads);
  if (flag_on(Surf_ID_Flag)) alloc_entries(g.Surf_ID, &err, faces);
  if (flag_on(Surf_Grid_BC_Flag_Flag)) alloc_entries(g.Surf_Grid_BC_Flag, &err, faces);
  if (flag_on(Surf_Reconnection_Flag_Flag)) alloc_entries(g.Surf_Reconnection_Flag, &err, faces);
  alloc_entries(g.Vol_Tet_Connectivity, &err, tets);
  alloc_entries(g.Vol_Pent_5_Connectivity, &err, pyramids);
  alloc_entries(g.Vol_Pent_6_Connectivity, &err, prisms);
  alloc_entries(g.Vol_Hex_Connectivity, &err, hexes);
  if (flag_on(Vol_ID_Flag)) alloc_entries(g.Vol_ID, &err, elements);
  if (flag_on(Initial_Normal_Spacing_Flag)) alloc_entries(g.Initial_Normal_Spacing, &err, nodes);
  if (flag_on(BL_Thickness_Flag)) alloc_entries(g.BL_Thickness, &err, nodes);
  alloc_entries(g.Surf_Edge_Connectivity, &err, edges);
  alloc_entries(g.Surf_Edge_ID, &err, edges);

  if (err > 0) {
    jx_error_message("*** ERROR 100609 : unable to malloc grid data arrays ***");
    return 100609;
  }
  return 0;
}

int jx_io_malloc_2d_grid_arrays(int BL_Thickness_Flag, int Initial_Normal_Spacing_Flag,
                                int Bnd_Edge_Grid_BC_Flag_Flag, int Bnd_Edge_ID_Flag,
                                Grid2DArrays& g) {
  g.Bnd_Edge_Grid_BC_Flag.release();
  g.Bnd_Edge_ID.release();
  g.Quad_Connectivity.release();
  g.Tria_Connectivity.release();
  g.Initial_Normal_Spacing.release();
  g.BL_Thickness.release();

  const int64_t edges = g.Number_of_Bnd_Edges;
  const int64_t nodes = g.Number_of_Nodes;

  int err = 0;
  // The edge list and the coordinates always exist, so that readers may
  // store into them before they know whether the file has any.
  alloc_entries(g.Bnd_Edge_Connectivity, &err, edges, true);
  if (flag_on(Bnd_Edge_Grid_BC_Flag_Flag)) alloc_entries(g.Bnd_Edge_Grid_BC_Flag, &err, edges);
  if (flag_on(Bnd_Edge_ID_Flag)) alloc_entries(g.Bnd_Edge_ID, &err, edges);
  alloc_entries(g.Quad_Connectivity, &err, g.Number_of_Quads);
  alloc_entries(g.Tria_Connectivity, &err, g.Number_of_Trias);
  alloc_entries(g.Coordinates_2D, &err, nodes, true);
  if (flag_on(Initial_Normal_Spacing_Flag)) alloc_entries(g.Initial_Normal_Spacing, &err, nodes);
  if (flag_on(BL_Thickness_Flag)) alloc_entries(g.BL_Thickness, &err, nodes);

  if (err > 0) {
    jx_error_message("*** ERROR 100605 : unable to malloc grid data arrays ***");
    return 100605;
  }
  return 0;
}

int jx_io_malloc_2d_node_arrays(int Spacing_Flag, int Metric_Flag, NodeData2D& n) {
  n.Spacing.release();
  n.Metric.release();

  int err = 0;
  alloc_entries(n.Coordinates, &err, n.Number_of_Nodes);
  if (flag_on(Spacing_Flag)) alloc_entries(n.Spacing, &err, n.Number_of_Nodes);
  if (flag_on(Metric_Flag)) alloc_entries(n.Metric, &err, n.Number_of_Nodes);

  if (err > 0) {
    jx_error_message("*** ERROR 100606 : unable to malloc grid data arrays ***");
    return 100606;
  }
  return 0;
}

int jx_io_malloc_node_arrays(int Spacing_Flag, int Metric_Flag, NodeData3D& n) {
  n.Spacing.release();
  n.Metric.release();

  int err = 0;
  alloc_entries(n.Coordinates, &err, n.Number_of_Nodes);
  if (flag_on(Spacing_Flag)) alloc_entries(n.Spacing, &err, n.Number_of_Nodes);
  if (flag_on(Metric_Flag)) alloc_entries(n.Metric, &err, n.Number_of_Nodes);

  if (err > 0) {
    jx_error_message("*** ERROR 100610 : unable to malloc node data arrays ***");
    return 100610;
  }
  return 0;
}

int jx_io_malloc_func_values(FuncData& f) {
  int err = 0;
  const int64_t d = f.Dimension;
  const int64_t nodes = f.Number_of_Nodes;
  // Only 2D and 3D fields exist; any other dimension cannot be sized.
  if (d != 2 && d != 3) ++err;
  alloc_values(f.Scalar_Values, &err, f.Number_of_Scalars, 1, nodes);
  alloc_values(f.Vector_Values, &err, f.Number_of_Vectors, d, nodes);
  alloc_values(f.Matrix_Values, &err, f.Number_of_Matrices, d * d, nodes);
  alloc_values(f.Metric_Values, &err, f.Number_of_Metrics, 3 * (d - 1), nodes);

  if (err > 0) {
    jx_error_message("*** ERROR 100607 : unable to malloc function data arrays ***");
    return 100607;
  }
  return 0;
}

int jx_io_malloc_func_labels(FuncData& f) {
  int err = 0;
  alloc_entries(f.Scalar_Labels, &err, f.Number_of_Scalars);
  alloc_entries(f.Vector_Labels, &err, f.Number_of_Vectors);
  alloc_entries(f.Matrix_Labels, &err, f.Number_of_Matrices);
  alloc_entries(f.Metric_Labels, &err, f.Number_of_Metrics);

  if (err > 0) {
    jx_error_message("*** ERROR 100608 : unable to malloc function label and flag arrays ***");
    return 100608;
  }
  return 0;
}

int jx_io_first_nonfinite_node(const double* xyz, int count, int dim) {
  // All exponent bits set: infinite or NaN.  Blocks are scanned without a
  // branch per value; only a block that holds one is looked at again.
  constexpr uint64_t kExponent = 0x7ff0000000000000ull;
  constexpr int64_t kBlock = 4096;
  const int64_t total = static_cast<int64_t>(count) * dim;
  for (int64_t first = 0; first < total; first += kBlock) {
    const int64_t last = first + kBlock < total ? first + kBlock : total;
    uint64_t any = 0;
    for (int64_t i = first; i < last; ++i) {
      uint64_t bits;
      std::memcpy(&bits, xyz + i, sizeof bits);
      any |= static_cast<uint64_t>((bits & kExponent) == kExponent);
    }
    if (any == 0) continue;
    for (int64_t i = first; i < last; ++i)
      if (!std::isfinite(xyz[i])) return static_cast<int>(i / dim) + 1;
  }
  return 0;
}

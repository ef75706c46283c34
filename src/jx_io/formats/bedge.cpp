// BEDGE files: closed boundary curves of a 2D domain, formatted text only.
//
//   L                       number of loops
//   L ints                  segments of each loop (S in all)
//   S ints                  nodes of each segment (N in all)
//   S ints                  value of each segment (the BC flag of its edges)
//   N lines "x y"           node coordinates
//   [N reals]               Initial_Normal_Spacing (optional)
//   [N reals]               BL_Thickness (optional)
//
// There are no node numbers in the file: nodes are numbered through the
// segments in file order, and each loop is closed from its last node back
// to its first.
#include <cstdint>

#include "jx/jx_alloc.h"
#include "jx/jx_message.h"
#include "jx/jx_text.h"
#include "jx/jx_record.h"
#include "jx_io/formats/bedge.h"

namespace {

int read_error() {
  jx_error_message("*** ERROR : error reading 2D BEDGE grid file ***");
  return 1;
}

int scratch_error() {
  jx_error_message("*** ERROR : unable to malloc temporary space for 2D BEDGE grid file ***");
  return 1;
}

// Reads n counts that must not be negative into a (1-based, when given) and
// returns their sum in total; a sum beyond an int is refused.
bool read_counts(JxTextReader& r, int64_t n, JxArray<int>* a, int64_t& total) {
  total = 0;
  for (int64_t i = 1; i <= n; ++i) {
    int v;
    if (!r.read_int(v) || v < 0) return false;
    if (a) (*a)[i] = v;
    total += v;
    if (total > INT32_MAX) return false;
  }
  return true;
}

// Reads one optional per-node block of n values into a (when present).
bool read_node_reals(JxTextReader& r, int64_t n, JxArray<double>& a) {
  double v;
  for (int64_t i = 1; i <= n; ++i) {
    if (!r.read_double(v)) return false;
    if (a.present()) a[i] = v;
  }
  return true;
}

}  // namespace

int jx_io_read_bedge_grid_file(FILE* file, int pass, Grid2DArrays& g) {
  JxTextReader r(file);

  // Loops and segments.
  int loops;
  if (!r.read_int(loops)) return read_error();
  if (loops <= 0) {
    if (pass == 1) g.Number_of_Nodes = g.Number_of_Bnd_Edges = 0;
    return 0;
  }
  if (!r.give_back() || !jxrec::room_for_text_values(file, loops)) return read_error();

  if (pass == 1) {
    int64_t segments = 0, nodes = 0;
    if (!read_counts(r, loops, nullptr, segments)) return read_error();
    if (segments > 0) {
      if (!r.give_back() || !jxrec::room_for_text_values(file, segments)) return read_error();
      if (!read_counts(r, segments, nullptr, nodes)) return read_error();
      // Still to come: a value per segment and x, y per node.
      if (!r.give_back() || !jxrec::room_for_text_values(file, segments + 2 * nodes))
        return read_error();
    }
    g.Number_of_Nodes = g.Number_of_Bnd_Edges = static_cast<int>(nodes);
    return 0;
  }

  // Pass 2: the segment tables go to scratch arrays.
  int err = 0;
  JxArray<int> loop_segments;
  loop_segments.alloc(&err, int64_t{loops} + 1);
  if (err > 0) return scratch_error();
  int64_t segments = 0, nodes = 0;
  if (!read_counts(r, loops, &loop_segments, segments)) return read_error();
  if (segments <= 0) return g.Number_of_Nodes == 0 ? 0 : read_error();

  JxArray<int> segment_nodes, segment_value;
  segment_nodes.alloc(&err, segments + 1);
  segment_value.alloc(&err, segments + 1);
  if (err > 0) return scratch_error();
  if (!read_counts(r, segments, &segment_nodes, nodes)) return read_error();
  for (int64_t s = 1; s <= segments; ++s)
    if (!r.read_int(segment_value[s])) return read_error();

  // The arrays were allocated for the counts of pass 1.
  const int64_t n1 = nodes + 1;
  if (nodes != g.Number_of_Nodes || nodes != g.Number_of_Bnd_Edges) return read_error();
  if (nodes > 0 && (g.Coordinates_2D.size() < n1 || g.Bnd_Edge_Connectivity.size() < n1))
    return read_error();
  if ((g.Bnd_Edge_Grid_BC_Flag.present() && g.Bnd_Edge_Grid_BC_Flag.size() < n1) ||
      (g.Bnd_Edge_ID.present() && g.Bnd_Edge_ID.size() < n1) ||
      (g.Initial_Normal_Spacing.present() && g.Initial_Normal_Spacing.size() < n1) ||
      (g.BL_Thickness.present() && g.BL_Thickness.size() < n1))
    return read_error();

  // Coordinates.
  for (int64_t i = 1; i <= nodes; ++i) {
    double x, y;
    if (!r.read_double(x) || !r.read_double(y)) return read_error();
    g.Coordinates_2D[i] = {x, y};
  }

  // Optional per-node blocks: one that is not complete reads as 0.0, and
  // so does everything after it.
  if (!read_node_reals(r, nodes, g.Initial_Normal_Spacing)) {
    if (g.Initial_Normal_Spacing.present()) g.Initial_Normal_Spacing.fill(0.0);
    if (g.BL_Thickness.present()) g.BL_Thickness.fill(0.0);
  } else if (!read_node_reals(r, nodes, g.BL_Thickness)) {
    if (g.BL_Thickness.present()) g.BL_Thickness.fill(0.0);
  }

  // Edges: node k starts edge k; the last node of a loop closes the loop.
  int node = 0;
  int64_t s = 0;
  for (int64_t l = 1; l <= loops; ++l) {
    const int first = node + 1;
    for (int k = 0; k < loop_segments[l]; ++k) {
      ++s;
      for (int j = 0; j < segment_nodes[s]; ++j) {
        ++node;
        g.Bnd_Edge_Connectivity[node] = {node, node + 1};
        if (g.Bnd_Edge_Grid_BC_Flag.present()) g.Bnd_Edge_Grid_BC_Flag[node] = segment_value[s];
        if (g.Bnd_Edge_ID.present()) g.Bnd_Edge_ID[node] = static_cast<int>(s);
      }
    }
    if (node >= first) g.Bnd_Edge_Connectivity[node][1] = first;
  }
  return 0;
}

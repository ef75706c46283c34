// The 2D boundary data block and the 2D grid edits.
//
// The block follows a 2D UGRID or 2D FGRID body in the same file:
//
//   edge count                               FORTRAN: one 4-byte record
//   node 1, node 2, edge ID per edge         FORTRAN: one record (empty
//                                            when there are no edges)
//   then, only for a grid without faces, as far as the writer had them:
//   BC flag per edge, initial normal spacing per node, BL thickness per
//   node                                     FORTRAN: one record each
//
// A grid file that has faces therefore ends after the edges, and a reader
// gives its flags -1 and its per-node values 0.0.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "jx/jx_alloc.h"
#include "jx/jx_message.h"
#include "jx/jx_text.h"
#include "jx2/jx2.h"
#include "jx/jx_record.h"

namespace {

const char kReadError[] = "*** ERROR : error reading 2D grid file boundary data ***";

int read_error() { return jxrec::record_fail(kReadError, false); }

// A record marker that does not hold the record's length: most often the
// format suffix of the name does not match the file (byte order, real*4
// against real*8).
int marker_error() { return jxrec::record_fail(kReadError, true); }

int write_error() {
  jx_error_message("*** ERROR : error writing 2D grid file boundary data ***");
  return 1;
}

void zero(JxArray<double>& a) {
  if (a.present()) a.fill(0.0);
}

// Checks that the arrays filled in pass 2 can hold what the counts say.
bool arrays_fit(int ne, const Grid2DArrays& g) {
  const int64_t e1 = int64_t{ne} + 1, n1 = int64_t{g.Number_of_Nodes} + 1;
  if (ne > 0 && g.Bnd_Edge_Connectivity.size() < e1) return false;
  if (g.Bnd_Edge_ID.present() && g.Bnd_Edge_ID.size() < e1) return false;
  if (g.Bnd_Edge_Grid_BC_Flag.present() && g.Bnd_Edge_Grid_BC_Flag.size() < e1) return false;
  if (g.Initial_Normal_Spacing.present() && g.Initial_Normal_Spacing.size() < n1) return false;
  if (g.BL_Thickness.present() && g.BL_Thickness.size() < n1) return false;
  return true;
}

// Stores one edge read in pass 2 (edge i, 1-based).
void store_edge(Grid2DArrays& g, int64_t i, int a, int b, int id) {
  g.Bnd_Edge_Connectivity[i] = {a, b};
  if (g.Bnd_Edge_ID.present()) g.Bnd_Edge_ID[i] = id;
}

// The optional blocks after the edges.  read_flags(out, n) reads n ints,
// read_node_reals(array) reads one per-node block into array; both return
// false when the block is missing or incomplete.  Missing data takes the
// defaults: flags -1, per-node values 0.0; an absent array ends the block.
template <class ReadFlags, class ReadNodeReals>
void read_optional(Grid2DArrays& g, int ne, ReadFlags&& read_flags,
                   ReadNodeReals&& read_node_reals) {
  if (!g.Bnd_Edge_Grid_BC_Flag.present()) {
    zero(g.Initial_Normal_Spacing);
    zero(g.BL_Thickness);
    return;
  }
  if (!read_flags(g.Bnd_Edge_Grid_BC_Flag.data() + 1, ne)) {
    g.Bnd_Edge_Grid_BC_Flag.fill(-1);
    zero(g.Initial_Normal_Spacing);
    zero(g.BL_Thickness);
    return;
  }
  if (!g.Initial_Normal_Spacing.present()) {
    zero(g.BL_Thickness);
    return;
  }
  if (!read_node_reals(g.Initial_Normal_Spacing)) {
    zero(g.Initial_Normal_Spacing);
    zero(g.BL_Thickness);
    return;
  }
  if (!g.BL_Thickness.present()) return;
  if (!read_node_reals(g.BL_Thickness)) zero(g.BL_Thickness);
}

int read_text(FILE* f, int pass, int file_nodes, int& bnd_node_value, Grid2DArrays& g) {
  JxTextReader r(f);
  int ne;
  if (!r.read_int(ne) || ne < 0) return read_error();
  if (!r.give_back() || !jxrec::room_for_text_values(f, 3 * int64_t{ne})) return read_error();

  int e[3];
  if (pass == 1) {
    g.Number_of_Bnd_Edges = ne;
    if (bnd_node_value == -1) {
      // Boundary-only read: the boundary nodes are numbered first, so the
      // largest node number of an edge is the number of nodes to keep.
      int largest = 0;
      for (int i = 1; i <= ne; ++i) {
        if (!r.read_int(e[0]) || !r.read_int(e[1]) || !r.read_int(e[2])) return read_error();
        largest = std::max({largest, e[0], e[1]});
      }
      bnd_node_value = largest;
      g.Number_of_Nodes = largest;
      g.Number_of_Trias = 0;
      g.Number_of_Quads = 0;
    }
    return 0;
  }

  if (ne != g.Number_of_Bnd_Edges || !arrays_fit(ne, g)) return read_error();
  for (int i = 1; i <= ne; ++i) {
    if (!r.read_int(e[0]) || !r.read_int(e[1]) || !r.read_int(e[2])) return read_error();
    store_edge(g, i, e[0], e[1], e[2]);
  }
  const int64_t stored_nodes = g.Number_of_Nodes;
  read_optional(
      g, ne,
      [&](int* out, int n) {
        for (int i = 0; i < n; ++i)
          if (!r.read_int(out[i])) return false;
        return true;
      },
      [&](JxArray<double>& a) {
        double v;
        for (int64_t i = 1; i <= file_nodes; ++i) {
          if (!r.read_double(v)) return false;
          if (i <= stored_nodes) a[i] = v;
        }
        return true;
      });
  return 0;
}

// Reads the edge record of a binary file (after its leading marker, if
// any) in blocks, handing each edge to sink(i, node1, node2, id).
template <class Sink>
bool read_binary_edges(FILE* f, int ne, Sink&& sink) {
  std::vector<int> buf(static_cast<size_t>(3 * std::min<int64_t>(ne, jxrec::kBlock)));
  for (int64_t done = 0; done < ne;) {
    int64_t k = std::min<int64_t>(ne - done, jxrec::kBlock);
    if (!jxrec::read_ints(f, buf.data(), 3 * k)) return false;
    for (int64_t i = 0; i < k; ++i) {
      const int* e = buf.data() + 3 * i;
      sink(done + i + 1, e[0], e[1], e[2]);
    }
    done += k;
  }
  return true;
}

int read_binary(FILE* f, int format, int pass, int file_nodes, int& bnd_node_value,
                Grid2DArrays& g) {
  const bool ftn = jxrec::is_fortran(format);
  const int rs = jxrec::real_size(format);

  int c[3];
  if (!jxrec::read_ints(f, c, ftn ? 3 : 1)) return read_error();
  if (ftn && (!jxrec::marker_matches(c[0], 4) || !jxrec::marker_matches(c[2], 4)))
    return marker_error();
  const int ne = ftn ? c[1] : c[0];
  if (ne < 0) return read_error();
  const int64_t edge_bytes = 12 * int64_t{ne};
  if (ftn && jxrec::expect_marker(f, edge_bytes, kReadError) != 0) return 1;
  if (!jxrec::room_for(f, edge_bytes + (ftn ? 4 : 0))) return read_error();

  if (pass == 1) {
    g.Number_of_Bnd_Edges = ne;
    if (bnd_node_value == -1) {
      // Boundary-only read: see read_text.
      int largest = 0;
      bool ok = read_binary_edges(f, ne, [&](int64_t, int a, int b, int) {
        largest = std::max({largest, a, b});
      });
      if (!ok) return read_error();
      if (ftn && jxrec::expect_marker(f, edge_bytes, kReadError) != 0) return 1;
      bnd_node_value = largest;
      g.Number_of_Nodes = largest;
      g.Number_of_Trias = 0;
      g.Number_of_Quads = 0;
    }
    return 0;
  }

  if (ne != g.Number_of_Bnd_Edges || !arrays_fit(ne, g)) return read_error();
  bool ok = read_binary_edges(f, ne, [&](int64_t i, int a, int b, int id) {
    store_edge(g, i, a, b, id);
  });
  if (!ok) return read_error();
  if (ftn && jxrec::expect_marker(f, edge_bytes, kReadError) != 0) return 1;

  const int64_t stored_nodes = g.Number_of_Nodes;
  read_optional(
      g, ne,
      [&](int* out, int n) {
        if (ftn && jxrec::check_marker(f, 4 * int64_t{n}) != jxrec::Mark::ok)
          return false;
        if (!jxrec::read_ints(f, out, n)) return false;
        return !ftn || jxrec::check_marker(f, 4 * int64_t{n}) == jxrec::Mark::ok;
      },
      [&](JxArray<double>& a) {
        const int64_t bytes = int64_t{rs} * file_nodes;
        if (ftn && jxrec::check_marker(f, bytes) != jxrec::Mark::ok)
          return false;
        bool got = jxrec::read_reals(f, rs, file_nodes, [&](int64_t k, double v) {
          if (k < stored_nodes) a[k + 1] = v;
        });
        if (!got) return false;
        return !ftn || jxrec::check_marker(f, bytes) == jxrec::Mark::ok;
      });
  return 0;
}

}  // namespace

int jx2_read_bnd_data(FILE* file, int format, int pass, int file_nodes, int& bnd_node_value,
                      Grid2DArrays& g) {
  if (file_nodes < 0) return read_error();
  if (format == 1) return read_text(file, pass, file_nodes, bnd_node_value, g);
  return read_binary(file, format, pass, file_nodes, bnd_node_value, g);
}

int jx2_write_bnd_data(FILE* file, int format, const Grid2DArrays& g) {
  const int ne = g.Number_of_Bnd_Edges;
  const int64_t n = g.Number_of_Nodes;
  if (ne < 0 || n < 0) return write_error();
  const int64_t e1 = int64_t{ne} + 1;
  if ((ne > 0 && g.Bnd_Edge_Connectivity.size() < e1) ||
      (g.Bnd_Edge_ID.present() && g.Bnd_Edge_ID.size() < e1))
    return write_error();

  // The optional blocks, only for a grid without faces and only as far as
  // the arrays go.
  int blocks = 0;
  if (g.Number_of_Trias == 0 && g.Number_of_Quads == 0 && g.Bnd_Edge_Grid_BC_Flag.present()) {
    blocks = 1;
    if (g.Initial_Normal_Spacing.present()) {
      blocks = 2;
      if (g.BL_Thickness.present()) blocks = 3;
    }
  }
  if ((blocks >= 1 && g.Bnd_Edge_Grid_BC_Flag.size() < e1) ||
      (blocks >= 2 && g.Initial_Normal_Spacing.size() < n + 1) ||
      (blocks >= 3 && g.BL_Thickness.size() < n + 1))
    return write_error();
  auto edge_id = [&](int64_t i) { return g.Bnd_Edge_ID.present() ? g.Bnd_Edge_ID[i] : 1; };

  if (format == 1) {
    JxTextWriter w(file);
    w.put_int(ne);
    w.put_char('\n');
    for (int64_t i = 1; i <= ne; ++i) {
      w.put_int(g.Bnd_Edge_Connectivity[i][0]);
      w.put_char(' ');
      w.put_int(g.Bnd_Edge_Connectivity[i][1]);
      w.put_char(' ');
      w.put_int(edge_id(i));
      w.put_char('\n');
    }
    if (blocks >= 1) {
      for (int64_t i = 1; i <= ne; ++i) {
        w.put_int(g.Bnd_Edge_Grid_BC_Flag[i]);
        w.put_char('\n');
      }
    }
    for (int b = 2; b <= blocks; ++b) {
      const JxArray<double>& a = b == 2 ? g.Initial_Normal_Spacing : g.BL_Thickness;
      for (int64_t i = 1; i <= n; ++i) {
        w.put_g15(a[i]);
        w.put_char('\n');
      }
    }
    return w.finish() ? 0 : write_error();
  }

  const bool ftn = jxrec::is_fortran(format);
  const int rs = jxrec::real_size(format);
  const int64_t edge_bytes = 12 * int64_t{ne};
  const int64_t real_bytes = rs * n;
  if (ftn && (edge_bytes > INT32_MAX || real_bytes > INT32_MAX)) return write_error();

  bool ok = true;
  if (ftn) ok = jxrec::write_marker(file, 4);
  if (ok) ok = jxrec::write_ints(file, &ne, 1);
  if (ok && ftn) ok = jxrec::write_marker(file, 4);

  if (ok && ftn) ok = jxrec::write_marker(file, edge_bytes);
  if (ok) {
    ok = jxrec::write_int_values(file, 3 * int64_t{ne}, [&](int64_t k) {
      int64_t i = k / 3 + 1;
      int64_t c = k % 3;
      return c < 2 ? g.Bnd_Edge_Connectivity[i][static_cast<size_t>(c)] : edge_id(i);
    });
  }
  if (ok && ftn) ok = jxrec::write_marker(file, edge_bytes);

  if (ok && blocks >= 1) {
    if (ftn) ok = jxrec::write_marker(file, 4 * int64_t{ne});
    if (ok) ok = jxrec::write_ints(file, g.Bnd_Edge_Grid_BC_Flag.data() + 1, ne);
    if (ok && ftn) ok = jxrec::write_marker(file, 4 * int64_t{ne});
  }
  for (int b = 2; ok && b <= blocks; ++b) {
    const JxArray<double>& a = b == 2 ? g.Initial_Normal_Spacing : g.BL_Thickness;
    if (ftn) ok = jxrec::write_marker(file, real_bytes);
    if (ok) ok = jxrec::write_reals(file, rs, n, [&](int64_t k) { return a[k + 1]; });
    if (ok && ftn) ok = jxrec::write_marker(file, real_bytes);
  }
  if (!ok || std::ferror(file)) return write_error();
  return 0;
}

int jx2_keep_bnd_nodes(int mode, int& kept, Grid2DArrays& g) {
  const int n = g.Number_of_Nodes;
  const int ne = g.Number_of_Bnd_Edges;

  // Map from old to new node numbers; 0 marks a node no edge uses.
  int err = 0;
  JxArray<int> map;
  map.alloc(&err, int64_t{n} + 1);
  if (err > 0) {
    jx_error_message("*** ERROR 100205 : unable to allocate required memory ***");
    return 1;
  }
  map.fill(0);
  for (int i = 1; i <= ne; ++i) {
    for (int node : g.Bnd_Edge_Connectivity[i]) {
      if (node < 1 || node > n) {
        jx_error_message("*** ERROR : boundary edge node number outside 1 to Number_of_Nodes ***");
        return 1;
      }
      map[node] = 1;
    }
  }

  int count = 0;
  for (int i = 1; i <= n; ++i)
    if (map[i] != 0) map[i] = ++count;
  kept = count;
  if (mode != 1) return 0;

  // New numbers never exceed old ones, so moving in increasing order never
  // overwrites a node that is still to be moved.
  const bool ins = g.Initial_Normal_Spacing.size() > n;
  const bool blt = g.BL_Thickness.size() > n;
  for (int i = 1; i <= n; ++i) {
    int k = map[i];
    if (k == 0 || k == i) continue;
    g.Coordinates_2D[k] = g.Coordinates_2D[i];
    if (ins) g.Initial_Normal_Spacing[k] = g.Initial_Normal_Spacing[i];
    if (blt) g.BL_Thickness[k] = g.BL_Thickness[i];
  }
  for (int i = 1; i <= ne; ++i)
    for (int& node : g.Bnd_Edge_Connectivity[i]) node = map[node];
  return 0;
}

bool jx2_split_along_n2_n4(const double p1[2], const double p2[2], const double p3[2],
                           const double p4[2]) {
  auto cross = [](double ax, double ay, double bx, double by) { return ax * by - ay * bx; };
  auto dot = [](double ax, double ay, double bx, double by) { return ax * bx + ay * by; };

  // Cotangent-like ratios at the corners opposite each diagonal: A at n2 and
  // G at n4 for the diagonal n1-n3, W at n1 and U at n3 for n2-n4.
  const double a = dot(p1[0] - p2[0], p1[1] - p2[1], p3[0] - p2[0], p3[1] - p2[1]) /
                   cross(p2[0] - p1[0], p2[1] - p1[1], p3[0] - p1[0], p3[1] - p1[1]);
  const double g = dot(p1[0] - p4[0], p1[1] - p4[1], p3[0] - p4[0], p3[1] - p4[1]) /
                   cross(p3[0] - p1[0], p3[1] - p1[1], p4[0] - p1[0], p4[1] - p1[1]);
  const double b = cross(p2[0] - p1[0], p2[1] - p1[1], p4[0] - p1[0], p4[1] - p1[1]);
  const double c = cross(p3[0] - p2[0], p3[1] - p2[1], p4[0] - p2[0], p4[1] - p2[1]);
  const double w = dot(p2[0] - p1[0], p2[1] - p1[1], p4[0] - p1[0], p4[1] - p1[1]) / b;
  const double u = dot(p2[0] - p3[0], p2[1] - p3[1], p4[0] - p3[0], p4[1] - p3[1]) / c;

  return std::min(a, g) - std::min(w, u) < 0.001 && c * b >= 0.0;
}

int jx2_split_quads(Grid2DArrays& g) {
  const int64_t nt = g.Number_of_Trias;
  const int64_t nq = g.Number_of_Quads;
  const int n = g.Number_of_Nodes;
  if (nq <= 0) return 0;

  const int64_t total = nt + 2 * nq;
  int err = 0;
  if (total > INT_MAX) ++err;
  else g.Tria_Connectivity.resize(&err, total + 1);
  if (err > 0) {
    jx_error_message("*** ERROR 100200 : unable to allocate required memory ***");
    return 1;
  }

  int64_t t = nt;
  for (int64_t j = 1; j <= nq; ++j) {
    const Int4 q = g.Quad_Connectivity[j];
    for (int node : q) {
      if (node < 1 || node > n) {
        jx_error_message("*** ERROR : quad node number outside 1 to Number_of_Nodes ***");
        return 1;
      }
    }
    const double* p1 = g.Coordinates_2D[q[0]].data();
    const double* p2 = g.Coordinates_2D[q[1]].data();
    const double* p3 = g.Coordinates_2D[q[2]].data();
    const double* p4 = g.Coordinates_2D[q[3]].data();
    if (jx2_split_along_n2_n4(p1, p2, p3, p4)) {
      g.Tria_Connectivity[++t] = {q[0], q[1], q[3]};
      g.Tria_Connectivity[++t] = {q[1], q[2], q[3]};
    } else {
      g.Tria_Connectivity[++t] = {q[1], q[2], q[0]};
      g.Tria_Connectivity[++t] = {q[2], q[3], q[0]};
    }
  }
  g.Number_of_Trias = static_cast<int>(total);
  g.Number_of_Quads = 0;
  return 0;
}

// 2D UGRID files: the UGRID layout with all four volume counts 0, holding the
// nodes (z always 0), planar trias and quads and their face IDs.  The 2D
// boundary data block follows the body in the same file (bnd_2d.cpp).
//
//   header   nodes trias quads 0 0 0 0        FORTRAN: one 28-byte record
//   body     x y z per node, 3 ints per tria, 4 ints per quad, one face ID
//            per tria then per quad           FORTRAN: one record
#include <cstdint>

#include "jx/jx_message.h"
#include "jx/jx_text.h"
#include "jx2/jx2.h"
#include "jx/jx_record.h"

namespace {

const char kReadError[] = "*** ERROR : error reading 2D UGRID grid file ***";

int read_error() { return jxrec::record_fail(kReadError, false); }

// A record marker that does not hold the record's length: most often the
// format suffix of the name does not match the file (byte order, real*4
// against real*8).
int marker_error() { return jxrec::record_fail(kReadError, true); }

int write_error() {
  jx_error_message("*** ERROR : error writing 2D UGRID grid file ***");
  return 1;
}

// What pass 2 keeps of the body.
struct Keep {
  int64_t nodes = 0;   // coordinates of nodes 1..nodes
  bool faces = false;  // tria and quad connectivity
};

// Checks the header h (nodes, trias, quads, four volume counts) and sets the
// counts (pass 1) or decides what is kept (pass 2).
int take_header(const int h[7], int pass, int limit, Grid2DArrays& g, Keep& keep) {
  if (h[3] != 0 || h[4] != 0 || h[5] != 0 || h[6] != 0) {
    jx_error_message("*** ERROR : 2D UGRID grid file contains 3D data ***");
    return 1;
  }
  if (h[0] < 0 || h[1] < 0 || h[2] < 0) return read_error();
  if (pass == 1) {
    g.Number_of_Nodes = h[0];
    g.Number_of_Trias = h[1];
    g.Number_of_Quads = h[2];
    return 0;
  }
  // Pass 2 fills arrays sized from pass 1: the file must still agree.
  if (limit == 0) {
    if (h[0] != g.Number_of_Nodes || h[1] != g.Number_of_Trias || h[2] != g.Number_of_Quads)
      return read_error();
    keep.nodes = h[0];
    keep.faces = true;
  } else if (limit > 0) {
    if (limit > h[0] || g.Number_of_Nodes != limit) return read_error();
    keep.nodes = limit;
  }
  if (keep.nodes > 0 && g.Coordinates_2D.size() < keep.nodes + 1) return read_error();
  if (keep.faces) {
    if (h[1] > 0 && g.Tria_Connectivity.size() < int64_t{h[1]} + 1) return read_error();
    if (h[2] > 0 && g.Quad_Connectivity.size() < int64_t{h[2]} + 1) return read_error();
  }
  return 0;
}

int read_text(FILE* f, int pass, int limit, Grid2DArrays& g) {
  JxTextReader r(f);
  int h[7];
  for (int& v : h)
    if (!r.read_int(v)) return read_error();
  Keep keep;
  if (take_header(h, pass, limit, g, keep) != 0) return 1;
  const int64_t n = h[0], nt = h[1], nq = h[2];

  // Before anything is allocated from these counts: the file must be able
  // to hold them.
  if (!r.give_back() || !jxrec::room_for_text_values(f, 3 * n + 4 * nt + 5 * nq))
    return read_error();

  double x, y, z;
  for (int64_t i = 1; i <= n; ++i) {
    if (!r.read_double(x) || !r.read_double(y) || !r.read_double(z)) return read_error();
    if (i <= keep.nodes) g.Coordinates_2D[i] = {x, y};
  }
  Int3 t;
  for (int64_t i = 1; i <= nt; ++i) {
    if (!r.read_int(t[0]) || !r.read_int(t[1]) || !r.read_int(t[2])) return read_error();
    if (keep.faces) g.Tria_Connectivity[i] = t;
  }
  Int4 q;
  for (int64_t i = 1; i <= nq; ++i) {
    if (!r.read_int(q[0]) || !r.read_int(q[1]) || !r.read_int(q[2]) || !r.read_int(q[3]))
      return read_error();
    if (keep.faces) g.Quad_Connectivity[i] = q;
  }
  // Face IDs carry nothing in 2D.
  int id;
  for (int64_t i = 0; i < nt + nq; ++i)
    if (!r.read_int(id)) return read_error();

  // The boundary data block is read from the same stream.
  if (!r.give_back()) return read_error();
  return 0;
}

int read_binary(FILE* f, int format, int pass, int limit, Grid2DArrays& g) {
  const bool ftn = jxrec::is_fortran(format);
  const int rs = jxrec::real_size(format);

  int hb[9];
  if (!jxrec::read_ints(f, hb, ftn ? 9 : 7)) return read_error();
  if (ftn && (!jxrec::marker_matches(hb[0], 28) || !jxrec::marker_matches(hb[8], 28)))
    return marker_error();
  const int* h = ftn ? hb + 1 : hb;
  Keep keep;
  if (take_header(h, pass, limit, g, keep) != 0) return 1;
  const int64_t n = h[0], nt = h[1], nq = h[2];

  const int64_t body = 3 * n * rs + 4 * (3 * nt + 4 * nq) + 4 * (nt + nq);
  if (ftn && jxrec::expect_marker(f, body, kReadError) != 0) return 1;
  if (!jxrec::room_for(f, body + (ftn ? 4 : 0))) return read_error();

  // Nodes: x, y, z; only x and y are kept.
  if (keep.nodes > 0) {
    bool ok = jxrec::read_reals(f, rs, 3 * keep.nodes, [&](int64_t k, double v) {
      int64_t c = k % 3;
      if (c < 2) g.Coordinates_2D[k / 3 + 1][static_cast<size_t>(c)] = v;
    });
    if (!ok) return read_error();
  }
  if (!jxrec::skip_bytes(f, 3 * (n - keep.nodes) * rs)) return read_error();

  if (keep.faces) {
    if (nt > 0 && !jxrec::read_ints(f, g.Tria_Connectivity[1].data(), 3 * nt)) return read_error();
    if (nq > 0 && !jxrec::read_ints(f, g.Quad_Connectivity[1].data(), 4 * nq)) return read_error();
  } else if (!jxrec::skip_bytes(f, 4 * (3 * nt + 4 * nq))) {
    return read_error();
  }
  // Face IDs carry nothing in 2D.
  if (!jxrec::skip_bytes(f, 4 * (nt + nq))) return read_error();

  if (ftn && jxrec::expect_marker(f, body, kReadError) != 0) return 1;
  return 0;
}

}  // namespace

int jx2_read_ugrid_grid_file(FILE* file, int format, int pass, int stored_node_limit,
                             Grid2DArrays& g) {
  if (format == 1) return read_text(file, pass, stored_node_limit, g);
  return read_binary(file, format, pass, stored_node_limit, g);
}

int jx2_write_ugrid_grid_file(FILE* file, int format, const Grid2DArrays& g) {
  const int64_t n = g.Number_of_Nodes, nt = g.Number_of_Trias, nq = g.Number_of_Quads;
  if (n < 0 || nt < 0 || nq < 0) return write_error();
  if ((n > 0 && g.Coordinates_2D.size() < n + 1) ||
      (nt > 0 && g.Tria_Connectivity.size() < nt + 1) ||
      (nq > 0 && g.Quad_Connectivity.size() < nq + 1))
    return write_error();

  if (format == 1) {
    JxTextWriter w(file);
    w.put_int(n);
    w.put_char(' ');
    w.put_int(nt);
    w.put_char(' ');
    w.put_int(nq);
    w.put_text(" 0 0 0 0\n");
    for (int64_t i = 1; i <= n; ++i) {
      w.put_g15s(g.Coordinates_2D[i].data(), 2);
      w.put_text(" 0.0\n");
    }
    for (int64_t i = 1; i <= nt; ++i) {
      const Int3& t = g.Tria_Connectivity[i];
      w.put_ints(t.data(), 3);
      w.put_char('\n');
    }
    for (int64_t i = 1; i <= nq; ++i) {
      const Int4& q = g.Quad_Connectivity[i];
      w.put_ints(q.data(), 4);
      w.put_char('\n');
    }
    for (int64_t i = 1; i <= nt; ++i) w.put_text("1\n");
    for (int64_t i = 1; i <= nq; ++i) w.put_text("2\n");
    return w.finish() ? 0 : write_error();
  }

  const bool ftn = jxrec::is_fortran(format);
  const int rs = jxrec::real_size(format);
  // A FORTRAN record longer than its 4-byte marker can describe is refused
  // before anything is written.
  const int64_t body = 3 * n * rs + 12 * nt + 16 * nq + 4 * (nt + nq);
  if (ftn && body > INT32_MAX) return write_error();

  const int h[7] = {g.Number_of_Nodes, g.Number_of_Trias, g.Number_of_Quads, 0, 0, 0, 0};
  if (ftn && !jxrec::write_marker(file, 28)) return write_error();
  if (!jxrec::write_ints(file, h, 7)) return write_error();
  if (ftn && !jxrec::write_marker(file, 28)) return write_error();

  if (ftn && !jxrec::write_marker(file, body)) return write_error();
  bool ok = jxrec::write_reals(file, rs, 3 * n, [&](int64_t k) {
    int64_t c = k % 3;
    return c < 2 ? g.Coordinates_2D[k / 3 + 1][static_cast<size_t>(c)] : 0.0;
  });
  if (ok && nt > 0) ok = jxrec::write_ints(file, g.Tria_Connectivity[1].data(), 3 * nt);
  if (ok && nq > 0) ok = jxrec::write_ints(file, g.Quad_Connectivity[1].data(), 4 * nq);
  if (ok) ok = jxrec::write_int_values(file, nt + nq, [&](int64_t k) { return k < nt ? 1 : 2; });
  if (ok && ftn) ok = jxrec::write_marker(file, body);
  if (!ok || std::ferror(file)) return write_error();
  return 0;
}

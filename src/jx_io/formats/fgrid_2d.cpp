// 2D FGRID files (read only): the FGRID layout with triangles only and no
// tetrahedra, followed by the 2D boundary data block.
//
//   header   nodes trias tets(0)              FORTRAN: one 12-byte record
//   body     all x, all y, all z (z dropped), 3 ints per tria, one ID per
//            tria (dropped)                   FORTRAN: one record
#include <cstdint>

#include "jx/jx_message.h"
#include "jx/jx_text.h"
#include "jx/jx_record.h"
#include "jx_io/formats/fgrid_2d.h"

namespace {

const char kReadError[] = "*** ERROR : error reading 2D FGRID grid file ***";

int read_error() { return jxrec::record_fail(kReadError, false); }

// A record marker that does not hold the record's length: most often the
// format suffix of the name does not match the file (byte order, real*4
// against real*8).
int marker_error() { return jxrec::record_fail(kReadError, true); }

struct Keep {
  int64_t nodes = 0;   // coordinates of nodes 1..nodes
  bool faces = false;  // tria connectivity
};

// Checks the header h (nodes, trias, tets) and sets the counts (pass 1) or
// decides what is kept (pass 2).
int take_header(const int h[3], int pass, int limit, Grid2DArrays& g, Keep& keep) {
  if (h[2] != 0) {
    jx_error_message("*** ERROR : 2D FGRID grid file contains 3D data ***");
    return 1;
  }
  if (h[0] < 0 || h[1] < 0) return read_error();
  if (pass == 1) {
    g.Number_of_Nodes = h[0];
    g.Number_of_Trias = h[1];
    g.Number_of_Quads = 0;
    return 0;
  }
  // Pass 2 fills arrays sized from pass 1: the file must still agree.
  if (limit == 0) {
    if (h[0] != g.Number_of_Nodes || h[1] != g.Number_of_Trias) return read_error();
    keep.nodes = h[0];
    keep.faces = true;
  } else if (limit > 0) {
    if (limit > h[0] || g.Number_of_Nodes != limit) return read_error();
    keep.nodes = limit;
  }
  if (keep.nodes > 0 && g.Coordinates_2D.size() < keep.nodes + 1) return read_error();
  if (keep.faces && h[1] > 0 && g.Tria_Connectivity.size() < int64_t{h[1]} + 1)
    return read_error();
  return 0;
}

int read_text(FILE* f, int pass, int limit, Grid2DArrays& g) {
  JxTextReader r(f);
  int h[3];
  for (int& v : h)
    if (!r.read_int(v)) return read_error();
  Keep keep;
  if (take_header(h, pass, limit, g, keep) != 0) return 1;
  const int64_t n = h[0], nt = h[1];
  if (!r.give_back() || !jxrec::room_for_text_values(f, 3 * n + 4 * nt)) return read_error();

  double v;
  for (size_t c = 0; c < 3; ++c) {
    for (int64_t i = 1; i <= n; ++i) {
      if (!r.read_double(v)) return read_error();
      if (c < 2 && i <= keep.nodes) g.Coordinates_2D[i][c] = v;
    }
  }
  Int3 t;
  for (int64_t i = 1; i <= nt; ++i) {
    if (!r.read_int(t[0]) || !r.read_int(t[1]) || !r.read_int(t[2])) return read_error();
    if (keep.faces) g.Tria_Connectivity[i] = t;
  }
  int id;
  for (int64_t i = 1; i <= nt; ++i)
    if (!r.read_int(id)) return read_error();

  // The boundary data block is read from the same stream.
  if (!r.give_back()) return read_error();
  return 0;
}

int read_binary(FILE* f, int format, int pass, int limit, Grid2DArrays& g) {
  const bool ftn = jxrec::is_fortran(format);
  const int rs = jxrec::real_size(format);

  int hb[5];
  if (!jxrec::read_ints(f, hb, ftn ? 5 : 3)) return read_error();
  if (ftn && (!jxrec::marker_matches(hb[0], 12) || !jxrec::marker_matches(hb[4], 12)))
    return marker_error();
  const int* h = ftn ? hb + 1 : hb;
  Keep keep;
  if (take_header(h, pass, limit, g, keep) != 0) return 1;
  const int64_t n = h[0], nt = h[1];

  const int64_t body = 3 * rs * n + 16 * nt;
  if (ftn && jxrec::expect_marker(f, body, kReadError) != 0) return 1;
  if (!jxrec::room_for(f, body + (ftn ? 4 : 0))) return read_error();

  // One block per coordinate component; z is not kept.
  for (size_t c = 0; c < 2; ++c) {
    if (keep.nodes > 0) {
      bool ok = jxrec::read_reals(f, rs, keep.nodes, [&](int64_t k, double v) {
        g.Coordinates_2D[k + 1][c] = v;
      });
      if (!ok) return read_error();
    }
    if (!jxrec::skip_bytes(f, (n - keep.nodes) * rs)) return read_error();
  }
  if (!jxrec::skip_bytes(f, n * rs)) return read_error();

  if (keep.faces) {
    if (nt > 0 && !jxrec::read_ints(f, g.Tria_Connectivity[1].data(), 3 * nt)) return read_error();
  } else if (!jxrec::skip_bytes(f, 12 * nt)) {
    return read_error();
  }
  if (!jxrec::skip_bytes(f, 4 * nt)) return read_error();

  if (ftn && jxrec::expect_marker(f, body, kReadError) != 0) return 1;
  return 0;
}

}  // namespace

int jx_io_read_fgrid_2d_grid_file(FILE* file, int format, int pass, int stored_node_limit,
                                  Grid2DArrays& g) {
  if (format == 1) return read_text(file, pass, stored_node_limit, g);
  return read_binary(file, format, pass, stored_node_limit, g);
}

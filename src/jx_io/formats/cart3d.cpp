// Cart3D TRI surface files (layout in cart3d.h).
#include "jx_io/formats/cart3d.h"

#include <algorithm>
#include <cstdint>

#include "jx/jx_message.h"
#include "jx/jx_record.h"
#include "jx/jx_scan.h"
#include "jx/jx_text.h"
#include "jx3/jx3_bnd.h"

namespace {

const char kReadError[] = "*** ERROR : error reading CART3D grid file ***";
const char kWriteError[] = "*** ERROR : error writing CART3D grid file ***";

int read_fail() { return jxrec::record_fail(kReadError, false); }
int marker_fail() { return jxrec::record_fail(kReadError, true); }
int write_fail() {
  jx_error_message(kWriteError);
  return 1;
}

template <class T>
bool fits(const JxArray<T>& a, int64_t count) {
  return count <= 0 || (a.present() && a.size() >= count + 1);
}

void ids_one(GridArrays& g, int64_t t) {
  for (int64_t i = 1; i <= t; ++i) g.Surf_ID[i] = 1;
}

// Header checks of both passes; pass 1 takes the counts, pass 2 requires
// the arrays pass 1 sized.
int take_header(int64_t n, int64_t t, int pass, GridArrays& g) {
  if (n < 0 || t < 0) return read_fail();
  if (pass == 1) {
    g.Number_of_Nodes = static_cast<int>(n);
    g.Number_of_Surf_Trias = static_cast<int>(t);
    return 0;
  }
  if (n != g.Number_of_Nodes || t != g.Number_of_Surf_Trias || !fits(g.Coordinates, n) ||
      !fits(g.Surf_Tria_Connectivity, t) || (g.Surf_ID.present() && !fits(g.Surf_ID, t)))
    return read_fail();
  return 0;
}

int read_text(FILE* f, int pass, GridArrays& g) {
  const int64_t left = jxrec::bytes_left(f);
  JxTextReader in(f);
  int h[2];
  if (in.next_int(h[0]) != 1 || in.next_int(h[1]) != 1) return read_fail();
  const int64_t n = h[0], t = h[1];
  if (n >= 0 && t >= 0 && left >= 0 && 2 * (2 + 3 * n + 3 * t) - 1 > left) return read_fail();
  if (take_header(n, t, pass, g) != 0) return 1;
  if (pass == 1) return 0;

  double* x = n > 0 ? &g.Coordinates[1][0] : nullptr;
  for (int64_t i = 0; i < 3 * n; ++i)
    if (in.next_double(x[i]) != 1) return read_fail();
  int* c = t > 0 ? &g.Surf_Tria_Connectivity[1][0] : nullptr;
  for (int64_t i = 0; i < 3 * t; ++i)
    if (in.next_int(c[i]) != 1) return read_fail();
  if (!g.Surf_ID.present()) return 0;
  // The ID section may be missing or cut short: then every ID is 1.
  for (int64_t i = 1; i <= t; ++i) {
    const int r = in.next_int(g.Surf_ID[i]);
    if (r < 0) return read_fail();
    if (r == 0) {
      ids_one(g, t);
      return 0;
    }
  }
  return 0;
}

int read_binary(FILE* f, int format, int pass, GridArrays& g) {
  const bool ftn = jxrec::is_fortran(format);
  const int rs = jxrec::real_size(format);
  int hb[4];
  if (!jxrec::read_ints(f, hb, ftn ? 4 : 2)) return read_fail();
  if (ftn && (!jxrec::marker_matches(hb[0], 8) || !jxrec::marker_matches(hb[3], 8)))
    return marker_fail();
  const int64_t n = ftn ? hb[1] : hb[0], t = ftn ? hb[2] : hb[1];
  if (n < 0 || t < 0) return read_fail();
  // The coordinate record's length tells an r4 file from an r8 one before
  // the file's size is looked at.
  if (ftn && jxrec::expect_marker(f, 3 * rs * n, kReadError) != 0) return 1;
  if (!jxrec::room_for(f, 3 * rs * n + 12 * t + (ftn ? 12 : 0))) return read_fail();
  if (take_header(n, t, pass, g) != 0) return 1;
  if (pass == 1) return 0;

  if (n > 0 && jxrec::read_real_count(f, &g.Coordinates[1][0], 3 * n, rs) != 3 * n)
    return read_fail();
  if (ftn && jxrec::expect_marker(f, 3 * rs * n, kReadError) != 0) return 1;
  if (ftn && jxrec::expect_marker(f, 12 * t, kReadError) != 0) return 1;
  if (t > 0 && !jxrec::read_ints(f, &g.Surf_Tria_Connectivity[1][0], 3 * t)) return read_fail();
  if (ftn && jxrec::expect_marker(f, 12 * t, kReadError) != 0) return 1;
  if (!g.Surf_ID.present() || t == 0) return 0;

  // The ID section may be missing or shorter than the triangle count (a
  // FORTRAN record of another length): then every ID is 1.
  if (ftn && jxrec::check_marker(f, 4 * t) != jxrec::Mark::ok) {
    ids_one(g, t);
    return 0;
  }
  if (jxrec::read_int_count(f, &g.Surf_ID[1], t) != t) ids_one(g, t);
  return 0;
}

// -------------------------------------------------------------- writing --

// The written number of each node: map[i], or i itself when map is null
// (every node is used by a triangle).
inline int written(const int* map, int i) { return map ? map[i] : i; }

bool write_text(FILE* f, const GridArrays& g, const int* map, int64_t n) {
  JxTextWriter out(f);
  const int64_t t = g.Number_of_Surf_Trias;
  out.put_int(n);
  out.put_char(' ');
  out.put_int(t);
  out.put_char('\n');
  for (int64_t i = 1; i <= g.Number_of_Nodes; ++i) {
    if (map && map[i] == 0) continue;
    const Dbl3& x = g.Coordinates[i];
    out.put_g15(x[0]);
    out.put_char(' ');
    out.put_g15(x[1]);
    out.put_char(' ');
    out.put_g15(x[2]);
    out.put_char('\n');
  }
  for (int64_t i = 1; i <= t; ++i) {
    const Int3& c = g.Surf_Tria_Connectivity[i];
    out.put_int(written(map, c[0]));
    out.put_char(' ');
    out.put_int(written(map, c[1]));
    out.put_char(' ');
    out.put_int(written(map, c[2]));
    out.put_char('\n');
  }
  for (int64_t i = 1; i <= t; ++i) {
    out.put_int(g.Surf_ID.present() ? g.Surf_ID[i] : 1);
    out.put_char('\n');
  }
  return out.finish();
}

bool write_binary(FILE* f, int format, const GridArrays& g, const int* map, int64_t n) {
  const bool ftn = jxrec::is_fortran(format);
  const int rs = jxrec::real_size(format);
  const int64_t t = g.Number_of_Surf_Trias;
  const int h[2] = {static_cast<int>(n), static_cast<int>(t)};
  if (ftn && !jxrec::write_marker(f, 8)) return false;
  if (!jxrec::write_ints(f, h, 2)) return false;
  if (ftn && (!jxrec::write_marker(f, 8) || !jxrec::write_marker(f, 3 * rs * n))) return false;

  const int* c = t > 0 ? &g.Surf_Tria_Connectivity[1][0] : nullptr;
  if (!map) {
    // Every node in use: the arrays go out as they are.
    if (n > 0 && !jxrec::write_real_block(f, &g.Coordinates[1][0], 3 * n, rs)) return false;
    if (ftn && (!jxrec::write_marker(f, 3 * rs * n) || !jxrec::write_marker(f, 12 * t)))
      return false;
    if (!jxrec::write_ints(f, c, 3 * t)) return false;
  } else {
    // Coordinates of the used nodes, in grid order: walk the nodes once,
    // handing out the next used one for each value.
    int64_t node = 0;
    int comp = 3;
    bool ok = jxrec::write_reals(f, rs, 3 * n, [&](int64_t) {
      if (comp == 3) {
        do ++node; while (map[node] == 0);
        comp = 0;
      }
      return g.Coordinates[node][static_cast<size_t>(comp++)];
    });
    if (!ok) return false;
    if (ftn && (!jxrec::write_marker(f, 3 * rs * n) || !jxrec::write_marker(f, 12 * t)))
      return false;
    if (!jxrec::write_int_values(f, 3 * t, [&](int64_t k) { return map[c[k]]; })) return false;
  }
  if (ftn && (!jxrec::write_marker(f, 12 * t) || !jxrec::write_marker(f, 4 * t))) return false;
  if (g.Surf_ID.present()) {
    if (t > 0 && !jxrec::write_ints(f, &g.Surf_ID[1], t)) return false;
  } else if (!jxrec::write_int_fill(f, 1, t)) {
    return false;
  }
  return !ftn || jxrec::write_marker(f, 4 * t);
}

// Sets all_used when every node 1..nn is a node of some triangle (a byte
// per node keeps the marks in cache).  Returns 0, or 100314 when the marks
// cannot be allocated.
int all_nodes_used(const GridArrays& g, int64_t nn, int64_t t, bool& all_used) {
  all_used = nn == 0;
  if (nn == 0 || t <= 0) return 0;
  int err = 0;
  JxArray<unsigned char> used;
  used.alloc_work(&err, nn + 1);
  if (err) {
    jx_error_message("*** ERROR 100314 : unable to allocate required memory ***");
    return 100314;
  }
  used.fill_new(0);
  jx_byte_mark(&g.Surf_Tria_Connectivity[1][0], 3 * t, used.data(), static_cast<int>(nn));
  const unsigned char* u = used.data() + 1;
  all_used = std::find(u, u + nn, 0) == u + nn;
  return 0;
}

}  // namespace

int jx_io_read_cart3d_grid_file(FILE* file, int format, int pass, GridArrays& g) {
  if (format < 1 || format > 5) return read_fail();
  return format == 1 ? read_text(file, pass, g) : read_binary(file, format, pass, g);
}

int jx_io_write_cart3d_grid_file(FILE* file, int format, int& Number_of_Written_Nodes,
                                 const GridArrays& g) {
  Number_of_Written_Nodes = 0;
  const int64_t nn = g.Number_of_Nodes, t = g.Number_of_Surf_Trias;
  if (format < 1 || format > 5 || nn < 0 || t < 0 || !fits(g.Coordinates, nn) ||
      !fits(g.Surf_Tria_Connectivity, t) || (g.Surf_ID.present() && !fits(g.Surf_ID, t)))
    return write_fail();
  // The nodes used by triangles, numbered in grid order (no map when that
  // numbering is the grid's own).
  JxArray<int> map;
  int n = g.Number_of_Nodes;
  // Without quads, the read's finding that every node is a face node says
  // every node is a triangle's.
  bool all_used = g.Number_of_Surf_Quads == 0 && jx_io_every_node_on_faces(g);
  if (!all_used) {
    if (int err = all_nodes_used(g, nn, t, all_used)) return err;
  }
  if (!all_used) {
    if (int err = jx3_keep_bnd_nodes(0, n, g.Number_of_Nodes, g.Number_of_Surf_Trias, 0,
                                     g.Surf_Tria_Connectivity.data(), nullptr, map))
      return err;
  }
  // Every record must fit its 4-byte markers.
  if (jxrec::is_fortran(format) &&
      (!jxrec::marker_fits(3 * jxrec::real_size(format) * int64_t{n}) ||
       !jxrec::marker_fits(12 * t)))
    return write_fail();
  Number_of_Written_Nodes = n;
  const int* m = map.present() ? map.data() : nullptr;
  const bool ok = format == 1 ? write_text(file, g, m, n) : write_binary(file, format, g, m, n);
  return ok ? 0 : write_fail();
}

int jx_io_cart3d_read_adapter(const GridReadCall& call, GridArrays& g) {
  int result = jx_io_read_cart3d_grid_file(call.Stream, call.Format, call.Pass, g);
  if (result == 0 && call.Pass == 1) *call.File_Number_of_Nodes = g.Number_of_Nodes;
  return result;
}

int jx_io_cart3d_write_adapter(const GridWriteCall& call, const GridArrays& g) {
  return jx_io_write_cart3d_grid_file(call.Stream, call.Format, *call.Number_of_Nodes_Written, g);
}

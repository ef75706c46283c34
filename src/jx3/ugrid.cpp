// UGRID 3D grid files and the surface boundary data records.
//
// File order: the seven counts; x y z of every node; tria node numbers;
// quad node numbers; one surface ID per face (trias, then quads); tet,
// pyramid, prism and hex node numbers; then, only when there are volume
// elements, the boundary-layer tet count and the volume IDs.
//
// Formatted files are free format on reading (whitespace-separated values,
// "%i"-style integers).  C binary files are a plain stream of 4-byte
// integers and 8- or 4-byte reals.  FORTRAN unformatted files wrap their
// data in records, each preceded and followed by its length in bytes: the
// header (28 bytes), one record for everything from the coordinates to the
// hexes, one for the boundary-layer tet count, one for the volume IDs.
//
// A surface grid (no volume elements) may be followed by four boundary data
// sections: reconnection flags and BC flags per face, initial normal
// spacing and boundary-layer thickness per node; FORTRAN gives each section
// its own record.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "jx/jx.h"
#include "jx/jx_record.h"
#include "jx/jx_text.h"
#include "jx3/jx3_ugrid.h"

namespace {

static_assert(sizeof(Dbl3) == 3 * sizeof(double), "coordinates are packed");
static_assert(sizeof(Int8) == 8 * sizeof(int), "connectivity is packed");
static_assert(sizeof(float) == 4 && sizeof(int) == 4, "file items are 4 bytes");

const char kReadError[] = "*** ERROR : error reading UGRID grid file ***";
const char kTooLarge[] = "*** ERROR : grid is too large for a FORTRAN unformatted UGRID file ***";

struct Layout {
  bool ascii = false;
  bool fortran = false;
  int rs = 8;  // real size in binary files
};

bool layout_of(int format_code, Layout& L) {
  switch (format_code) {
    case 1: L = {true, false, 8}; return true;
    case 2: L = {false, true, 8}; return true;
    case 3: L = {false, true, 4}; return true;
    case 4: L = {false, false, 8}; return true;
    case 5: L = {false, false, 4}; return true;
    default: return false;
  }
}

// The seven header counts, widened.
struct Counts {
  int64_t n = 0, t = 0, q = 0, tet = 0, pyr = 0, pri = 0, hex = 0;
  bool any_negative() const { return n < 0 || t < 0 || q < 0 || tet < 0 || pyr < 0 || pri < 0 || hex < 0; }
  int64_t elements() const { return tet + pyr + pri + hex; }
  int64_t faces() const { return t + q; }
  // Bytes of everything from the coordinates to the hexes.
  int64_t body_bytes(int rs) const {
    return 3 * n * rs + 16 * t + 20 * q + 16 * tet + 20 * pyr + 24 * pri + 32 * hex;
  }
  // Values from the header to the hexes, for the ASCII size bound.
  int64_t ascii_values() const {
    return 7 + 3 * n + 4 * t + 5 * q + 4 * tet + 5 * pyr + 6 * pri + 8 * hex;
  }
};

Counts counts_of(const int h[7]) {
  Counts c;
  c.n = h[0]; c.t = h[1]; c.q = h[2]; c.tet = h[3]; c.pyr = h[4]; c.pri = h[5]; c.hex = h[6];
  return c;
}

Counts counts_of(const GridArrays& g) {
  Counts c;
  c.n = g.Number_of_Nodes; c.t = g.Number_of_Surf_Trias; c.q = g.Number_of_Surf_Quads;
  c.tet = g.Number_of_Vol_Tets; c.pyr = g.Number_of_Vol_Pents_5; c.pri = g.Number_of_Vol_Pents_6;
  c.hex = g.Number_of_Vol_Hexs;
  return c;
}

void set_counts(GridArrays& g, const int h[7]) {
  g.Number_of_Nodes = h[0];
  g.Number_of_Surf_Trias = h[1];
  g.Number_of_Surf_Quads = h[2];
  g.Number_of_Vol_Tets = h[3];
  g.Number_of_Vol_Pents_5 = h[4];
  g.Number_of_Vol_Pents_6 = h[5];
  g.Number_of_Vol_Hexs = h[6];
}

// A present array must hold count + 1 entries; an absent one is skipped.
template <class T>
bool fits(const JxArray<T>& a, int64_t count) {
  return !a.present() || a.size() >= count + 1;
}

// First item of a present array (entry 1), null when absent.
template <class T>
auto first_item(JxArray<T>& a) {
  using V = std::remove_reference_t<decltype(a[0][0])>;
  return a.present() ? &a[1][0] : static_cast<V*>(nullptr);
}

using jxrec::bytes_left;
using jxrec::marker_matches;
using jxrec::skip_bytes;
using jxrec::write_ints;
using jxrec::write_marker;

int64_t read_ints(FILE* f, int* dst, int64_t n) { return jxrec::read_int_count(f, dst, n); }

int64_t read_reals(FILE* f, double* dst, int64_t n, int rs) {
  return jxrec::read_real_count(f, dst, n, rs);
}

bool write_reals(FILE* f, const double* src, int64_t n, int rs) {
  return jxrec::write_real_block(f, src, n, rs);
}

int read_fail() { return jxrec::record_fail(kReadError, false); }

int marker_fail() { return jxrec::record_fail(kReadError, true); }

// ---------------------------------------------------------------------------
// Text values

enum class Tok { ok, end, bad };

Tok as_tok(int r) { return r == 1 ? Tok::ok : (r == 0 ? Tok::end : Tok::bad); }

Tok next_int(JxTextReader& in, int& v) { return as_tok(in.next_int(v)); }

Tok next_double(JxTextReader& in, double& v) { return as_tok(in.next_double(v)); }

// Reads n integers into dst (null: read and discard); every value must be
// there and well formed.
bool text_ints(JxTextReader& in, int* dst, int64_t n) {
  int v;
  for (int64_t i = 0; i < n; ++i) {
    if (next_int(in, v) != Tok::ok) return false;
    if (dst) dst[i] = v;
  }
  return true;
}

bool text_reals(JxTextReader& in, double* dst, int64_t n) {
  double v;
  for (int64_t i = 0; i < n; ++i) {
    if (next_double(in, v) != Tok::ok) return false;
    if (dst) dst[i] = v;
  }
  return true;
}

// Largest of n node numbers read from the text (all must be well formed).
bool text_max_int(JxTextReader& in, int64_t n, int& vmax) {
  int v;
  for (int64_t i = 0; i < n; ++i) {
    if (next_int(in, v) != Tok::ok) return false;
    vmax = std::max(vmax, v);
  }
  return true;
}

bool binary_max_int(FILE* f, int64_t n, int& vmax) {
  return jxrec::read_int_blocks(f, n, [&vmax](int64_t, const int* v, int64_t k) {
    for (int64_t i = 0; i < k; ++i) vmax = std::max(vmax, v[i]);
  });
}

// ---------------------------------------------------------------------------
// Grid reading

// Checks done on both passes after the header: counts not negative, and the
// data they announce fits in what is left of the file.
bool header_plausible(const Counts& c, const Layout& L, int64_t left) {
  if (c.any_negative()) return false;
  if (left < 0) return true;
  if (L.ascii) {
    // At least one character and one separator per value (none after the
    // last); left is counted from the start of the header.
    return 2 * c.ascii_values() - 1 <= left;
  }
  // Binary: left is measured after the header; the body record carries
  // two lengths in FORTRAN files.
  return c.body_bytes(L.rs) + (L.fortran ? 8 : 0) <= left;
}

// Arrays the second pass fills must have room for their counts.
bool arrays_fit(const GridArrays& g, const Counts& c, int64_t nodes, bool bnd_only) {
  if (!fits(g.Coordinates, nodes) || !fits(g.Surf_Tria_Connectivity, c.t) ||
      !fits(g.Surf_Quad_Connectivity, c.q) || !fits(g.Surf_ID, c.faces()))
    return false;
  if (bnd_only) return true;
  return fits(g.Vol_Tet_Connectivity, c.tet) && fits(g.Vol_Pent_5_Connectivity, c.pyr) &&
         fits(g.Vol_Pent_6_Connectivity, c.pri) && fits(g.Vol_Hex_Connectivity, c.hex) &&
         (c.elements() == 0 || fits(g.Vol_ID, c.elements()));
}

void set_vol_ids_one(GridArrays& g, int64_t from, int64_t elements) {
  for (int64_t i = from; i <= elements; ++i) g.Vol_ID[i] = 1;
}

int read_ugrid_text(int pass, int* bnd, GridArrays& g, JxTextReader& in, int64_t left) {
  const Layout L{true, false, 8};
  // Header.
  int h[7];
  if (!text_ints(in, h, 7)) return read_fail();
  Counts c = counts_of(h);
  if (!header_plausible(c, L, left)) return read_fail();
  set_counts(g, h);

  if (pass == 1) {
    if (*bnd != -1 || c.elements() == 0) {
      *bnd = 0;
      return 0;
    }
    // Boundary only: the largest node number of the surface faces.
    if (!text_reals(in, nullptr, 3 * c.n)) return read_fail();
    int vmax = 0;
    if (!text_max_int(in, 3 * c.t + 4 * c.q, vmax)) return read_fail();
    if (vmax > c.n) return read_fail();
    *bnd = vmax > 0 ? vmax : 0;
    if (vmax > 0) g.Number_of_Nodes = vmax;
    return 0;
  }

  // Pass 2.
  if (*bnd > c.n) return read_fail();
  bool bnd_only = *bnd > 0;
  if (bnd_only) g.Number_of_Nodes = *bnd; else *bnd = 0;
  int64_t nodes = g.Number_of_Nodes;
  if (!arrays_fit(g, c, nodes, bnd_only)) return read_fail();

  if (!text_reals(in, first_item(g.Coordinates), 3 * nodes)) return read_fail();
  if (!text_reals(in, nullptr, 3 * (c.n - nodes))) return read_fail();
  if (!text_ints(in, first_item(g.Surf_Tria_Connectivity), 3 * c.t)) return read_fail();
  if (!text_ints(in, first_item(g.Surf_Quad_Connectivity), 4 * c.q)) return read_fail();
  if (!text_ints(in, g.Surf_ID.present() ? &g.Surf_ID[1] : nullptr, c.faces())) return read_fail();

  if (bnd_only) {
    if (!text_ints(in, nullptr, 4 * c.tet + 5 * c.pyr + 6 * c.pri + 8 * c.hex)) return read_fail();
    return 0;
  }
  if (!text_ints(in, first_item(g.Vol_Tet_Connectivity), 4 * c.tet)) return read_fail();
  if (!text_ints(in, first_item(g.Vol_Pent_5_Connectivity), 5 * c.pyr)) return read_fail();
  if (!text_ints(in, first_item(g.Vol_Pent_6_Connectivity), 6 * c.pri)) return read_fail();
  if (!text_ints(in, first_item(g.Vol_Hex_Connectivity), 8 * c.hex)) return read_fail();

  int64_t e = c.elements();
  if (e == 0 || !g.Vol_ID.present()) return 0;

  // Boundary-layer tet count (not kept) and volume IDs; whatever the file
  // no longer holds becomes 1, but a malformed value is an error.
  int v;
  Tok r = next_int(in, v);
  if (r == Tok::bad) return read_fail();
  if (r == Tok::end) {
    set_vol_ids_one(g, 1, e);
    return 0;
  }
  for (int64_t i = 1; i <= e; ++i) {
    r = next_int(in, v);
    if (r == Tok::bad) return read_fail();
    if (r == Tok::end) {
      set_vol_ids_one(g, i, e);
      break;
    }
    g.Vol_ID[i] = v;
  }
  return 0;
}

int read_ugrid_binary(FILE* f, const Layout& L, int pass, int* bnd, GridArrays& g) {
  // Header, with its record lengths in FORTRAN files.
  int hb[9];
  int* h = L.fortran ? hb + 1 : hb;
  if (L.fortran) {
    if (read_ints(f, hb, 9) != 9) return read_fail();
    if (hb[0] != 28 || hb[8] != 28) return marker_fail();
  } else if (read_ints(f, hb, 7) != 7) {
    return read_fail();
  }
  Counts c = counts_of(h);
  if (!header_plausible(c, L, bytes_left(f))) return read_fail();
  set_counts(g, h);

  // The body record's length tells an r4 file from an r8 one before
  // anything is allocated.
  if (L.fortran) {
    if (jxrec::expect_marker(f, c.body_bytes(L.rs), kReadError) != 0) return 1;
  }

  if (pass == 1) {
    if (*bnd != -1 || c.elements() == 0) {
      *bnd = 0;
      return 0;
    }
    if (!skip_bytes(f, 3 * c.n * L.rs)) return read_fail();
    int vmax = 0;
    if (!binary_max_int(f, 3 * c.t + 4 * c.q, vmax)) return read_fail();
    if (vmax > c.n) return read_fail();
    *bnd = vmax > 0 ? vmax : 0;
    if (vmax > 0) g.Number_of_Nodes = vmax;
    return 0;
  }

  // Pass 2.
  if (*bnd > c.n) return read_fail();
  bool bnd_only = *bnd > 0;
  if (bnd_only) g.Number_of_Nodes = *bnd; else *bnd = 0;
  int64_t nodes = g.Number_of_Nodes;
  if (!arrays_fit(g, c, nodes, bnd_only)) return read_fail();

  if (read_reals(f, first_item(g.Coordinates), 3 * nodes, L.rs) != 3 * nodes) return read_fail();
  if (!skip_bytes(f, 3 * (c.n - nodes) * L.rs)) return read_fail();
  if (read_ints(f, first_item(g.Surf_Tria_Connectivity), 3 * c.t) != 3 * c.t) return read_fail();
  if (read_ints(f, first_item(g.Surf_Quad_Connectivity), 4 * c.q) != 4 * c.q) return read_fail();
  if (read_ints(f, g.Surf_ID.present() ? &g.Surf_ID[1] : nullptr, c.faces()) != c.faces())
    return read_fail();

  if (bnd_only) {
    if (!skip_bytes(f, 4 * (4 * c.tet + 5 * c.pyr + 6 * c.pri + 8 * c.hex))) return read_fail();
  } else {
    if (read_ints(f, first_item(g.Vol_Tet_Connectivity), 4 * c.tet) != 4 * c.tet ||
        read_ints(f, first_item(g.Vol_Pent_5_Connectivity), 5 * c.pyr) != 5 * c.pyr ||
        read_ints(f, first_item(g.Vol_Pent_6_Connectivity), 6 * c.pri) != 6 * c.pri ||
        read_ints(f, first_item(g.Vol_Hex_Connectivity), 8 * c.hex) != 8 * c.hex)
      return read_fail();
  }
  if (L.fortran) {
    if (jxrec::expect_marker(f, c.body_bytes(L.rs), kReadError) != 0) return 1;
  }

  int64_t e = c.elements();
  if (bnd_only || e == 0 || !g.Vol_ID.present()) return 0;

  // Boundary-layer tet count (not kept) and volume IDs: when the file ends
  // before all of them, every volume ID becomes 1.
  if (L.fortran) {
    int b[3];
    if (read_ints(f, b, 3) != 3) {
      set_vol_ids_one(g, 1, e);
      return 0;
    }
    if (!marker_matches(b[0], 4) || !marker_matches(b[2], 4)) return marker_fail();
    jxrec::Mark r = jxrec::check_marker(f, 4 * e);
    if (r == jxrec::Mark::mismatch) return marker_fail();
    if (r == jxrec::Mark::short_read || read_ints(f, &g.Vol_ID[1], e) != e) {
      set_vol_ids_one(g, 1, e);
      return 0;
    }
    r = jxrec::check_marker(f, 4 * e);
    if (r == jxrec::Mark::mismatch) return marker_fail();
    if (r == jxrec::Mark::short_read) set_vol_ids_one(g, 1, e);
    return 0;
  }
  int b;
  if (read_ints(f, &b, 1) != 1 || read_ints(f, &g.Vol_ID[1], e) != e) set_vol_ids_one(g, 1, e);
  return 0;
}

// ---------------------------------------------------------------------------
// Grid writing

bool write_ugrid_text(FILE* f, const GridArrays& g, const Counts& c) {
  JxTextWriter out(f);
  auto ints_line = [&out](const int* v, int k) {
    out.put_ints(v, k);
    out.put_char('\n');
  };
  int h[7] = {g.Number_of_Nodes, g.Number_of_Surf_Trias, g.Number_of_Surf_Quads,
              g.Number_of_Vol_Tets, g.Number_of_Vol_Pents_5, g.Number_of_Vol_Pents_6,
              g.Number_of_Vol_Hexs};
  ints_line(h, 7);
  for (int64_t i = 1; i <= c.n; ++i) {
    const Dbl3& x = g.Coordinates[i];
    out.put_g15s(x.data(), 3);
    out.put_char('\n');
  }
  for (int64_t i = 1; i <= c.t; ++i) ints_line(g.Surf_Tria_Connectivity[i].data(), 3);
  for (int64_t i = 1; i <= c.q; ++i) ints_line(g.Surf_Quad_Connectivity[i].data(), 4);
  for (int64_t i = 1; i <= c.faces(); ++i) {
    out.put_int(g.Surf_ID.present() ? g.Surf_ID[i] : 1);
    out.put_char('\n');
  }
  for (int64_t i = 1; i <= c.tet; ++i) ints_line(g.Vol_Tet_Connectivity[i].data(), 4);
  for (int64_t i = 1; i <= c.pyr; ++i) ints_line(g.Vol_Pent_5_Connectivity[i].data(), 5);
  for (int64_t i = 1; i <= c.pri; ++i) ints_line(g.Vol_Pent_6_Connectivity[i].data(), 6);
  for (int64_t i = 1; i <= c.hex; ++i) ints_line(g.Vol_Hex_Connectivity[i].data(), 8);
  int64_t e = c.elements();
  if (e > 0) {
    out.put_int(g.Number_of_BL_Vol_Tets);
    out.put_char('\n');
    if (g.Vol_ID.present()) {
      for (int64_t i = 1; i <= e; ++i) {
        out.put_int(g.Vol_ID[i]);
        out.put_char('\n');
      }
    }
  }
  return out.finish();
}

template <class T>
const int* int_items(const JxArray<T>& a) {
  return a.present() ? &a[1][0] : nullptr;
}

bool write_ugrid_binary(FILE* f, const Layout& L, const GridArrays& g, const Counts& c) {
  int64_t body = c.body_bytes(L.rs);
  int64_t e = c.elements();
  bool with_ids = e > 0 && g.Vol_ID.present();
  // Header.
  int hb[9] = {28, g.Number_of_Nodes, g.Number_of_Surf_Trias, g.Number_of_Surf_Quads,
               g.Number_of_Vol_Tets, g.Number_of_Vol_Pents_5, g.Number_of_Vol_Pents_6,
               g.Number_of_Vol_Hexs, 28};
  if (L.fortran ? !write_ints(f, hb, 9) : !write_ints(f, hb + 1, 7)) return false;
  // Coordinates to hexes.
  if (L.fortran && !write_marker(f, body)) return false;
  if (!write_reals(f, c.n > 0 ? &g.Coordinates[1][0] : nullptr, 3 * c.n, L.rs)) return false;
  if (!write_ints(f, int_items(g.Surf_Tria_Connectivity), 3 * c.t)) return false;
  if (!write_ints(f, int_items(g.Surf_Quad_Connectivity), 4 * c.q)) return false;
  if (g.Surf_ID.present() ? !write_ints(f, &g.Surf_ID[1], c.faces())
                          : !jxrec::write_int_fill(f, 1, c.faces()))
    return false;
  if (!write_ints(f, int_items(g.Vol_Tet_Connectivity), 4 * c.tet) ||
      !write_ints(f, int_items(g.Vol_Pent_5_Connectivity), 5 * c.pyr) ||
      !write_ints(f, int_items(g.Vol_Pent_6_Connectivity), 6 * c.pri) ||
      !write_ints(f, int_items(g.Vol_Hex_Connectivity), 8 * c.hex))
    return false;
  if (L.fortran && !write_marker(f, body)) return false;
  // Boundary-layer tet count and volume IDs.
  if (e > 0) {
    int b[3] = {4, g.Number_of_BL_Vol_Tets, 4};
    if (L.fortran ? !write_ints(f, b, 3) : !write_ints(f, b + 1, 1)) return false;
  }
  if (with_ids) {
    if (L.fortran && !write_marker(f, 4 * e)) return false;
    if (!write_ints(f, &g.Vol_ID[1], e)) return false;
    if (L.fortran && !write_marker(f, 4 * e)) return false;
  }
  return std::fflush(f) == 0 && !std::ferror(f);
}

}  // namespace

int jx3_read_ugrid_grid_file(FILE* stream, int format_code, int pass, int* Bnd_Node_Value,
                             GridArrays& g) {
  Layout L;
  if (!stream || !Bnd_Node_Value || (pass != 1 && pass != 2) || !layout_of(format_code, L))
    return read_fail();
  if (!L.ascii) return read_ugrid_binary(stream, L, pass, Bnd_Node_Value, g);
  int64_t left = bytes_left(stream);
  JxTextReader in(stream);
  int result = read_ugrid_text(pass, Bnd_Node_Value, g, in, left);
  // Leave the stream right after the grid for the boundary data.
  if (result == 0) in.give_back();
  return result;
}

int jx3_write_ugrid_grid_file(FILE* stream, int format_code, const GridArrays& g) {
  Layout L;
  if (!stream || !layout_of(format_code, L)) return 1;
  Counts c = counts_of(g);
  if (c.any_negative()) return 1;
  // A FORTRAN record length must fit its 4-byte integer.
  if (L.fortran && (c.body_bytes(L.rs) > INT32_MAX || 4 * c.elements() > INT32_MAX)) {
    jx_error_message(kTooLarge);
    return 1;
  }
  // Everything written must be there.
  auto need = [](bool present, int64_t size, int64_t count) {
    return count == 0 || (present && size >= count + 1);
  };
  if (!need(g.Coordinates.present(), g.Coordinates.size(), c.n) ||
      !need(g.Surf_Tria_Connectivity.present(), g.Surf_Tria_Connectivity.size(), c.t) ||
      !need(g.Surf_Quad_Connectivity.present(), g.Surf_Quad_Connectivity.size(), c.q) ||
      !need(g.Vol_Tet_Connectivity.present(), g.Vol_Tet_Connectivity.size(), c.tet) ||
      !need(g.Vol_Pent_5_Connectivity.present(), g.Vol_Pent_5_Connectivity.size(), c.pyr) ||
      !need(g.Vol_Pent_6_Connectivity.present(), g.Vol_Pent_6_Connectivity.size(), c.pri) ||
      !need(g.Vol_Hex_Connectivity.present(), g.Vol_Hex_Connectivity.size(), c.hex) ||
      !fits(g.Surf_ID, c.faces()) || (c.elements() > 0 && !fits(g.Vol_ID, c.elements())))
    return 1;
  bool ok = L.ascii ? write_ugrid_text(stream, g, c) : write_ugrid_binary(stream, L, g, c);
  return ok ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Surface boundary data

namespace {

// Reconnection flags outside 0..7 are brought into that range.
int clamp_reconnection(int v) { return v < 0 ? 0 : (v > 7 ? 7 : v); }

bool bnd_arrays_fit(const GridArrays& g, int64_t faces, int64_t nodes) {
  return fits(g.Surf_Reconnection_Flag, faces) && fits(g.Surf_Grid_BC_Flag, faces) &&
         fits(g.Initial_Normal_Spacing, nodes) && fits(g.BL_Thickness, nodes);
}

void read_bnd_text(JxTextReader& in, GridArrays& g, int64_t faces, int64_t nodes) {
  int iv;
  double dv;
  for (int64_t i = 1; i <= faces; ++i) {
    if (next_int(in, iv) != Tok::ok) return;
    if (g.Surf_Reconnection_Flag.present()) g.Surf_Reconnection_Flag[i] = clamp_reconnection(iv);
  }
  for (int64_t i = 1; i <= faces; ++i) {
    if (next_int(in, iv) != Tok::ok) return;
    if (g.Surf_Grid_BC_Flag.present()) g.Surf_Grid_BC_Flag[i] = iv;
  }
  for (int64_t i = 1; i <= nodes; ++i) {
    if (next_double(in, dv) != Tok::ok) return;
    if (g.Initial_Normal_Spacing.present()) g.Initial_Normal_Spacing[i] = dv;
  }
  for (int64_t i = 1; i <= nodes; ++i) {
    if (next_double(in, dv) != Tok::ok) return;
    if (g.BL_Thickness.present()) g.BL_Thickness[i] = dv;
  }
}

// After a short read of a section whose defaults were set before reading:
// the read may have left part of one item at dst[got] (a short read of
// 4-byte reals writes below it), which gets its default back.
template <class T>
void restore_after_short_read(T* dst, int64_t got, int64_t n, T v) {
  if (dst && got < n) dst[got] = v;
}

// One binary section of n ints into a (may be absent); false when the
// section is not complete.  Items read stay, the rest keeps the default
// set before reading.
bool read_bnd_ints(FILE* f, const Layout& L, JxArray<int>& a, int64_t n, int dflt) {
  if (L.fortran && jxrec::check_marker(f, 4 * n) != jxrec::Mark::ok) return false;
  int* dst = a.present() ? &a[1] : nullptr;
  int64_t got = read_ints(f, dst, n);
  restore_after_short_read(dst, got, n, dflt);
  if (got < n) return false;
  return !L.fortran || jxrec::check_marker(f, 4 * n) == jxrec::Mark::ok;
}

bool read_bnd_reals(FILE* f, const Layout& L, JxArray<double>& a, int64_t n) {
  if (L.fortran && jxrec::check_marker(f, L.rs * n) != jxrec::Mark::ok) return false;
  double* dst = a.present() ? &a[1] : nullptr;
  int64_t got = read_reals(f, dst, n, L.rs);
  restore_after_short_read(dst, got, n, 0.0);
  if (got < n) return false;
  return !L.fortran || jxrec::check_marker(f, L.rs * n) == jxrec::Mark::ok;
}

void read_bnd_binary(FILE* f, const Layout& L, GridArrays& g, int64_t faces, int64_t nodes) {
  if (!read_bnd_ints(f, L, g.Surf_Reconnection_Flag, faces, 0)) return;
  if (g.Surf_Reconnection_Flag.present()) {
    for (int64_t i = 1; i <= faces; ++i)
      g.Surf_Reconnection_Flag[i] = clamp_reconnection(g.Surf_Reconnection_Flag[i]);
  }
  if (!read_bnd_ints(f, L, g.Surf_Grid_BC_Flag, faces, 0)) return;
  if (!read_bnd_reals(f, L, g.Initial_Normal_Spacing, nodes)) return;
  read_bnd_reals(f, L, g.BL_Thickness, nodes);
}

bool write_bnd_text(FILE* f, const GridArrays& g, int64_t faces, int64_t nodes) {
  JxTextWriter out(f);
  for (int64_t i = 1; i <= faces; ++i) {
    out.put_int(g.Surf_Reconnection_Flag.present() ? g.Surf_Reconnection_Flag[i] : 0);
    out.put_char('\n');
  }
  for (int64_t i = 1; i <= faces; ++i) {
    out.put_int(g.Surf_Grid_BC_Flag.present() ? g.Surf_Grid_BC_Flag[i] : 1);
    out.put_char('\n');
  }
  for (const JxArray<double>* a : {&g.Initial_Normal_Spacing, &g.BL_Thickness}) {
    for (int64_t i = 1; i <= nodes; ++i) {
      if (a->present())
        out.put_g15((*a)[i]);
      else
        out.put_text("0.0");
      out.put_char('\n');
    }
  }
  return out.finish();
}

// Sets a[1..n] to zero.  Most files carry none of these records, and a
// fresh array already is zero (pages never touched are known to be without
// mapping them): its pages are then not mapped and cleared for nothing.
template <class T>
void zero_fill(JxArray<T>& a, int64_t n) {
  if (!a.present() || n <= 0) return;
  if (!jx_alloc_all_zero(&a[1], n * static_cast<int64_t>(sizeof(T)))) std::fill_n(&a[1], n, T{});
}

bool write_bnd_ints(FILE* f, const Layout& L, const JxArray<int>& a, int64_t n, int dflt) {
  if (L.fortran && !write_marker(f, 4 * n)) return false;
  if (a.present() ? !write_ints(f, &a[1], n) : !jxrec::write_int_fill(f, dflt, n)) return false;
  return !L.fortran || write_marker(f, 4 * n);
}

bool write_bnd_reals(FILE* f, const Layout& L, const JxArray<double>& a, int64_t n) {
  if (L.fortran && !write_marker(f, L.rs * n)) return false;
  if (!write_reals(f, a.present() ? &a[1] : nullptr, n, L.rs)) return false;
  return !L.fortran || write_marker(f, L.rs * n);
}

}  // namespace

int jx3_read_surf_bnd_data(FILE* stream, int format_code, int Number_of_Nodes,
                           int Number_of_Surf_Quads, int Number_of_Surf_Trias, GridArrays& g) {
  Layout L;
  int64_t faces = static_cast<int64_t>(Number_of_Surf_Trias) + Number_of_Surf_Quads;
  int64_t nodes = Number_of_Nodes;
  if (!stream || !layout_of(format_code, L) || Number_of_Nodes < 0 || Number_of_Surf_Quads < 0 ||
      Number_of_Surf_Trias < 0 || !bnd_arrays_fit(g, faces, nodes))
    return read_fail();
  // Defaults for whatever the file does not hold.
  zero_fill(g.Surf_Reconnection_Flag, faces);
  zero_fill(g.Surf_Grid_BC_Flag, faces);
  zero_fill(g.Initial_Normal_Spacing, nodes);
  zero_fill(g.BL_Thickness, nodes);
  if (L.ascii) {
    JxTextReader in(stream);
    read_bnd_text(in, g, faces, nodes);
    in.give_back();
  } else {
    read_bnd_binary(stream, L, g, faces, nodes);
  }
  return 0;
}

int jx3_write_surf_bnd_data(FILE* stream, int format_code, int Number_of_Nodes,
                            int Number_of_Surf_Quads, int Number_of_Surf_Trias,
                            const GridArrays& g) {
  Layout L;
  int64_t faces = static_cast<int64_t>(Number_of_Surf_Trias) + Number_of_Surf_Quads;
  int64_t nodes = Number_of_Nodes;
  if (!stream || !layout_of(format_code, L) || Number_of_Nodes < 0 || Number_of_Surf_Quads < 0 ||
      Number_of_Surf_Trias < 0 || !bnd_arrays_fit(g, faces, nodes))
    return 1;
  if (!g.Surf_Reconnection_Flag.present() && !g.Surf_Grid_BC_Flag.present() &&
      !g.Initial_Normal_Spacing.present() && !g.BL_Thickness.present())
    return 0;
  if (L.fortran && (4 * faces > INT32_MAX || L.rs * nodes > INT32_MAX)) {
    jx_error_message(kTooLarge);
    return 1;
  }
  if (L.ascii) return write_bnd_text(stream, g, faces, nodes) ? 0 : 1;
  bool ok = write_bnd_ints(stream, L, g.Surf_Reconnection_Flag, faces, 0) &&
            write_bnd_ints(stream, L, g.Surf_Grid_BC_Flag, faces, 1) &&
            write_bnd_reals(stream, L, g.Initial_Normal_Spacing, nodes) &&
            write_bnd_reals(stream, L, g.BL_Thickness, nodes);
  ok = ok && std::fflush(stream) == 0 && !std::ferror(stream);
  return ok ? 0 : 1;
}

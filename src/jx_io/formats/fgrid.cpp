// FGRID and UFAST grid files (layout in fgrid.h).
#include "jx_io/formats/fgrid.h"

#include <algorithm>
#include <cstdint>

#include "jx/jx_message.h"
#include "jx/jx_record.h"
#include "jx/jx_text.h"
#include "jx3/jx3_ugrid.h"

namespace {

const char kReadError[] = "*** ERROR : error reading FGRID or UFAST grid file ***";
const char kWriteError[] = "*** ERROR : error writing FGRID grid file ***";

// read_fail and marker_fail differ only in the flag given to record_fail; marker_fail is used when
// a FORTRAN record marker does not match.
int read_fail() { return jxrec::record_fail(kReadError, false); }
int marker_fail() { return jxrec::record_fail(kReadError, true); }
// Any write failure gives the same message and the result 1.
int write_fail() {
  jx_error_message(kWriteError);
  return 1;
}

// The three header counts, widened.
struct Counts {
  // Held as 64-bit so that the byte and value totals below cannot overflow int, even for counts
  // near the int limit.
  int64_t n = 0, t = 0, tet = 0;
  bool any_negative() const { return n < 0 || t < 0 || tet < 0; }
  // rs bytes for each of three components per node; per tria 12 bytes of nodes plus 4 of ID; per
  // tet 16. Example: rs = 8, n = 4, t = 4, tet = 1 gives 96 + 80 = 176.
  int64_t body_bytes(int rs) const { return 3 * rs * n + 16 * (t + tet); }
  // The numbers in a text file: 3 header counts, 3 per node, 3 nodes plus an ID per tria, 4 per
  // tet.
  int64_t values() const { return 3 + 3 * n + 4 * t + 4 * tet; }
};

template <class T>
bool fits(const JxArray<T>& a, int64_t count) {
  // Arrays are 1-based, so count entries need count + 1 slots; a count of 0 needs nothing.
  return count <= 0 || (a.present() && a.size() >= count + 1);
}

// What pass 2 stores.
struct Keep {
  int64_t nodes = 0;   // coordinates of nodes 1..nodes
  bool tets = false;   // tet connectivity
};

// Pass 1: counts and the boundary-node value (vmax is the largest tria node
// number when the caller looked for it, else 0).
void take_pass1(const Counts& c, int vmax, bool looked, int* bnd, GridArrays& g) {
  // Pass 1 only sizes: it stores the header counts, and when a boundary node value was found the
  // node count becomes that value, so only nodes 1..vmax are kept. Example: n = 1000 with trias
  // using nodes up to 200 gives bnd 200 and 200 nodes.
  g.Number_of_Nodes = static_cast<int>(c.n);
  g.Number_of_Surf_Trias = static_cast<int>(c.t);
  g.Number_of_Vol_Tets = static_cast<int>(c.tet);
  *bnd = looked && vmax > 0 ? vmax : 0;
  if (*bnd > 0) g.Number_of_Nodes = *bnd;
}

// Pass 2: the header must agree with what pass 1 sized the arrays for.
bool plan_pass2(const Counts& c, int* bnd, GridArrays& g, Keep& keep) {
  // The tria count must equal the one from pass 1 in both cases, since the tria arrays were sized
  // with it.
  if (c.t != g.Number_of_Surf_Trias) return false;
  if (*bnd > 0) {
    // Boundary read: tets are dropped and only nodes 1..bnd are stored, so bnd cannot exceed the
    // file's node count.
    if (*bnd > c.n) return false;
    g.Number_of_Nodes = *bnd;
    g.Number_of_Vol_Tets = 0;
  } else {
    *bnd = 0;
    // Whole read: the node count must equal pass 1's.
    if (c.n != g.Number_of_Nodes) return false;
    // A boundary-only read of a file without tria nodes keeps no tets.
    if (g.Number_of_Vol_Tets != 0 && g.Number_of_Vol_Tets != c.tet) return false;
    keep.tets = g.Number_of_Vol_Tets > 0;
  }
  keep.nodes = g.Number_of_Nodes;
  // The arrays given for pass 2 must hold everything that will be stored; Surf_ID is optional and
  // filled only when present.
  return fits(g.Coordinates, keep.nodes) && fits(g.Surf_Tria_Connectivity, c.t) &&
         (!g.Surf_ID.present() || fits(g.Surf_ID, c.t)) &&
         (!keep.tets || fits(g.Vol_Tet_Connectivity, c.tet));
}

// ------------------------------------------------------------- text --

bool text_ints(JxTextReader& in, int* dst, int64_t n) {
  // A null dst reads and discards n integers, which is how unwanted values are skipped.
  int v;
  for (int64_t i = 0; i < n; ++i) {
    if (in.next_int(v) != 1) return false;
    if (dst) dst[i] = v;
  }
  return true;
}

// vmax keeps its starting value when it is larger than every value read.
bool text_max_int(JxTextReader& in, int64_t n, int& vmax) {
  int v;
  for (int64_t i = 0; i < n; ++i) {
    if (in.next_int(v) != 1) return false;
    vmax = std::max(vmax, v);
  }
  return true;
}

// One coordinate component of n nodes; the first keep go to component c.
bool text_component(JxTextReader& in, int64_t n, int64_t keep, size_t c, GridArrays& g) {
  double v;
  // All n values are read to stay in step with the stream, but only the first keep are stored.
  for (int64_t i = 1; i <= n; ++i) {
    if (in.next_double(v) != 1) return false;
    if (i <= keep) g.Coordinates[i][c] = v;
  }
  return true;
}

int read_text(FILE* f, int pass, int* bnd, int* file_nodes, int64_t* file_tets, GridArrays& g) {
  // Taken before reading starts; a negative value means the size is unknown and the size check
  // below is skipped.
  const int64_t left = jxrec::bytes_left(f);
  JxTextReader in(f);
  int h[3];
  if (!text_ints(in, h, 3)) return read_fail();
  const Counts c{h[0], h[1], h[2]};
  if (c.any_negative()) return read_fail();
  *file_tets = c.tet;
  // Each value takes at least one character and one separator, except the last, so the file needs
  // 2 * values - 1 bytes. Example: n = 1, t = 0, tet = 0 gives 6 values and 11 bytes.
  if (left >= 0 && 2 * c.values() - 1 > left) return read_fail();

  if (pass == 1) {
    if (file_nodes) *file_nodes = h[0];
    // -1 asks pass 1 to find the boundary node value; without tets it is not looked for and bnd
    // becomes 0, so the whole file is read.
    const bool look = *bnd == -1 && c.tet > 0;
    int vmax = 0;
    if (look) {
      double v;
      // Coordinates are read and discarded only to reach the tria connectivity.
      for (int64_t i = 0; i < 3 * c.n; ++i)
        if (in.next_double(v) != 1) return read_fail();
      if (!text_max_int(in, 3 * c.t, vmax)) return read_fail();
      // A tria node beyond the node count makes the file invalid.
      if (vmax > c.n) return read_fail();
    }
    take_pass1(c, vmax, look, bnd, g);
    return 0;
  }

  Keep keep;
  if (!plan_pass2(c, bnd, g, keep)) return read_fail();
  for (size_t k = 0; k < 3; ++k)
    if (!text_component(in, c.n, keep.nodes, k, g)) return read_fail();
  // The address of entry [1][0] is taken only when trias exist, since entry 1 may not exist
  // otherwise.
  if (!text_ints(in, c.t > 0 ? &g.Surf_Tria_Connectivity[1][0] : nullptr, 3 * c.t))
    return read_fail();
  if (!text_ints(in, g.Surf_ID.present() && c.t > 0 ? &g.Surf_ID[1] : nullptr, c.t))
    return read_fail();
  if (!text_ints(in, keep.tets ? &g.Vol_Tet_Connectivity[1][0] : nullptr, 4 * c.tet))
    return read_fail();
  // Whatever follows (boundary data) is read from the same stream.
  if (!in.give_back()) return read_fail();
  return 0;
}

// ----------------------------------------------------------- binary --

int read_binary(FILE* f, int format, int pass, int* bnd, int* file_nodes, int64_t* file_tets,
                GridArrays& g) {
  // Formats 2 to 5 differ in whether FORTRAN record markers surround the records and in the real
  // size rs.
  const bool ftn = jxrec::is_fortran(format);
  const int rs = jxrec::real_size(format);

  int hb[5];
  // FORTRAN files wrap the counts as marker 12, three counts, marker 12, hence five integers.
  if (!jxrec::read_ints(f, hb, ftn ? 5 : 3)) return read_fail();
  if (ftn && (!jxrec::marker_matches(hb[0], 12) || !jxrec::marker_matches(hb[4], 12)))
    return marker_fail();
  const int* h = ftn ? hb + 1 : hb;
  const Counts c{h[0], h[1], h[2]};
  if (c.any_negative()) return read_fail();
  *file_tets = c.tet;
  // The body record's length tells an r4 file from an r8 one (and a file
  // of the other byte order) before its size is looked at.
  const int64_t body = c.body_bytes(rs);
  if (ftn && jxrec::expect_marker(f, body, kReadError) != 0) return 1;
  // The body and, for FORTRAN, its trailing 4-byte marker must fit in what is left of the file
  // before any array is filled.
  if (!jxrec::room_for(f, body + (ftn ? 4 : 0))) return read_fail();

  if (pass == 1) {
    if (file_nodes) *file_nodes = h[0];
    const bool look = *bnd == -1 && c.tet > 0;
    int vmax = 0;
    if (look) {
      // Skips the coordinates to reach the tria nodes, which are scanned block by block for their
      // largest value.
      if (!jxrec::skip_bytes(f, 3 * rs * c.n)) return read_fail();
      bool ok = jxrec::read_int_blocks(f, 3 * c.t, [&vmax](int64_t, const int* v, int64_t k) {
        for (int64_t i = 0; i < k; ++i) vmax = std::max(vmax, v[i]);
      });
      if (!ok || vmax > c.n) return read_fail();
    }
    take_pass1(c, vmax, look, bnd, g);
    return 0;
  }

  Keep keep;
  if (!plan_pass2(c, bnd, g, keep)) return read_fail();
  // One block per coordinate component.
  for (size_t k = 0; k < 3; ++k) {
    if (keep.nodes > 0) {
      bool ok = jxrec::read_reals(f, rs, keep.nodes, [&g, k](int64_t i, double v) {
        g.Coordinates[i + 1][k] = v;
      });
      if (!ok) return read_fail();
    }
    // Coordinates beyond the kept nodes are skipped within each component to stay in step.
    // Example: n = 1000, 200 kept, rs = 8 skips 6400 bytes per component.
    if (!jxrec::skip_bytes(f, (c.n - keep.nodes) * rs)) return read_fail();
  }
  if (c.t > 0 && !jxrec::read_ints(f, &g.Surf_Tria_Connectivity[1][0], 3 * c.t))
    return read_fail();
  // The IDs are stored only when Surf_ID is present; either way the count read must be c.t.
  if (jxrec::read_int_count(f, g.Surf_ID.present() && c.t > 0 ? &g.Surf_ID[1] : nullptr, c.t) !=
      c.t)
    return read_fail();
  // Tets that are not kept are skipped as 16 bytes each.
  if (keep.tets) {
    if (!jxrec::read_ints(f, &g.Vol_Tet_Connectivity[1][0], 4 * c.tet)) return read_fail();
  } else if (!jxrec::skip_bytes(f, 16 * c.tet)) {
    return read_fail();
  }
  // The trailing marker must repeat the body length.
  if (ftn && jxrec::expect_marker(f, body, kReadError) != 0) return 1;
  return 0;
}

// ---------------------------------------------------------- writing --

bool write_text(FILE* f, const GridArrays& g, const Counts& c) {
  JxTextWriter out(f);
  out.put_int(c.n);
  out.put_char(' ');
  out.put_int(c.t);
  out.put_char(' ');
  out.put_int(c.tet);
  out.put_char('\n');
  // Each component as lines of five values.
  for (size_t k = 0; k < 3; ++k) {
    for (int64_t i = 1; i <= c.n; ++i) {
      out.put_g15(g.Coordinates[i][k]);
      // A line ends after every fifth value and after the last, so a component never shares a line
      // with the next. Example: n = 7 gives lines of 5 and 2 values.
      out.put_char(i % 5 == 0 || i == c.n ? '\n' : ' ');
    }
  }
  auto ints_line = [&out](const int* v, int k) {
    for (int j = 0; j < k; ++j) {
      if (j) out.put_char(' ');
      out.put_int(v[j]);
    }
    out.put_char('\n');
  };
  for (int64_t i = 1; i <= c.t; ++i) ints_line(g.Surf_Tria_Connectivity[i].data(), 3);
  for (int64_t i = 1; i <= c.t; ++i) {
    // One ID per line; each tria gets 1 when the grid has no IDs.
    out.put_int(g.Surf_ID.present() ? g.Surf_ID[i] : 1);
    out.put_char('\n');
  }
  for (int64_t i = 1; i <= c.tet; ++i) ints_line(g.Vol_Tet_Connectivity[i].data(), 4);
  // finish reports whether all the buffered text was written.
  return out.finish();
}

bool write_binary(FILE* f, int format, const GridArrays& g, const Counts& c) {
  const bool ftn = jxrec::is_fortran(format);
  const int rs = jxrec::real_size(format);
  const int64_t body = c.body_bytes(rs);
  const int h[3] = {g.Number_of_Nodes, g.Number_of_Surf_Trias, g.Number_of_Vol_Tets};
  if (ftn && !jxrec::write_marker(f, 12)) return false;
  if (!jxrec::write_ints(f, h, 3)) return false;
  // FORTRAN layout: marker 12, the three counts, marker 12, then the body marker, matching what
  // read_binary checks.
  if (ftn && (!jxrec::write_marker(f, 12) || !jxrec::write_marker(f, body))) return false;
  for (size_t k = 0; k < 3; ++k) {
    bool ok = jxrec::write_reals(f, rs, c.n, [&g, k](int64_t i) { return g.Coordinates[i + 1][k]; });
    if (!ok) return false;
  }
  if (c.t > 0 && !jxrec::write_ints(f, &g.Surf_Tria_Connectivity[1][0], 3 * c.t)) return false;
  if (g.Surf_ID.present()) {
    if (c.t > 0 && !jxrec::write_ints(f, &g.Surf_ID[1], c.t)) return false;
  } else if (!jxrec::write_int_fill(f, 1, c.t)) {
    return false;
  }
  if (c.tet > 0 && !jxrec::write_ints(f, &g.Vol_Tet_Connectivity[1][0], 4 * c.tet)) return false;
  // For FORTRAN formats the body marker is repeated after the body.
  return !ftn || jxrec::write_marker(f, body);
}

// Lets the read adapter tell a grid without volume elements from one with them.
int element_total(const GridArrays& g) {
  return g.Number_of_Vol_Tets + g.Number_of_Vol_Pents_5 + g.Number_of_Vol_Pents_6 +
         g.Number_of_Vol_Hexs;
}

int read_fgrid(FILE* file, int format, int pass, int* bnd, int* file_nodes, int64_t* file_tets,
               GridArrays& g) {
  // Format 1 is text; 2 to 5 are the binary variants read by read_binary.
  if (format < 1 || format > 5) return read_fail();
  if (format == 1) return read_text(file, pass, bnd, file_nodes, file_tets, g);
  return read_binary(file, format, pass, bnd, file_nodes, file_tets, g);
}

int read_adapter(const GridReadCall& c, GridArrays& g, bool bnd_data) {
  int64_t file_tets = 0;
  // The file's node count is handed back only in pass 1.
  if (read_fgrid(c.Stream, c.Format, c.Pass, c.Bnd_Node_Value,
                 c.Pass == 1 ? c.File_Number_of_Nodes : nullptr, &file_tets, g) != 0)
    return 1;
  // The boundary data records follow the body of a surface grid only (the
  // writer adds them only then); they hold one value per node of the file,
  // and a surface file is always read whole.
  if (c.Pass == 2 && bnd_data && file_tets == 0 && element_total(g) == 0 &&
      *c.Bnd_Node_Value == 0)
    return jx3_read_surf_bnd_data(c.Stream, c.Format, g.Number_of_Nodes, 0,
                                  g.Number_of_Surf_Trias, g);
  return 0;
}

}  // namespace

int jx_io_read_fgrid_grid_file(FILE* file, int format, int pass, int* Bnd_Node_Value,
                               int* File_Number_of_Nodes, GridArrays& g) {
  int64_t file_tets = 0;
  // The file's tet count is not passed on by this entry point.
  return read_fgrid(file, format, pass, Bnd_Node_Value, File_Number_of_Nodes, &file_tets, g);
}

int jx_io_write_fgrid_grid_file(FILE* file, int format, const GridArrays& g) {
  const Counts c{g.Number_of_Nodes, g.Number_of_Surf_Trias, g.Number_of_Vol_Tets};
  // Counts and array sizes are checked first, so nothing is written for a grid whose arrays are
  // too short.
  if (format < 1 || format > 5 || c.any_negative()) return write_fail();
  if (!fits(g.Coordinates, c.n) || !fits(g.Surf_Tria_Connectivity, c.t) ||
      !fits(g.Vol_Tet_Connectivity, c.tet) || (g.Surf_ID.present() && !fits(g.Surf_ID, c.t)))
    return write_fail();
  // A FORTRAN record longer than its 4-byte marker can say is refused
  // before anything is written.
  if (jxrec::is_fortran(format) && !jxrec::marker_fits(c.body_bytes(jxrec::real_size(format))))
    return write_fail();
  // Format 1 writes text, 2 to 5 binary.
  const bool ok = format == 1 ? write_text(file, g, c) : write_binary(file, format, g, c);
  return ok ? 0 : write_fail();
}

int jx_io_fgrid_read_adapter(const GridReadCall& call, GridArrays& g) {
  return read_adapter(call, g, true);
}

// UFAST is read the same way but never looks for boundary data after the body.
int jx_io_ufast_read_adapter(const GridReadCall& call, GridArrays& g) {
  return read_adapter(call, g, false);
}

int jx_io_fgrid_write_adapter(const GridWriteCall& call, const GridArrays& g) {
  int result = jx_io_write_fgrid_grid_file(call.Stream, call.Format, g);
  // Boundary data follows only a grid without tets, the case in which the FGRID reader may look
  // for it.
  if (result == 0 && g.Number_of_Vol_Tets == 0)
    result = jx3_write_surf_bnd_data(call.Stream, call.Format, g.Number_of_Nodes, 0,
                                     g.Number_of_Surf_Trias, g);
  if (result != 0) {
    // A failure in either step adds this message after the step's own.
    jx_error_message("*** ERROR : error writing grid file ***");
    return 1;
  }
  return 0;
}

int jx_io_ufast_write_adapter(const GridWriteCall& call, const GridArrays& g) {
  // UFAST files get no boundary data, and any failure is returned as 1.
  return jx_io_write_fgrid_grid_file(call.Stream, call.Format, g) != 0 ? 1 : 0;
}

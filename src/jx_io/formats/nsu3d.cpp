// NSU3D grid files (record sequence in nsu3d.h).
#include "jx_io/formats/nsu3d.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "jx/jx_message.h"
#include "jx/jx_record.h"
#include "jx/jx_renumber.h"
#include "jx/jx_text.h"

namespace {

const char kReadError[] = "*** ERROR : error reading NSU3D grid file ***";
const char kWriteError[] = "*** ERROR : error writing NSU3D grid file ***";

// Node positions (1-based) of an element here held by the element records
// of each kind, in file order.  Pyramids here have the base 1-2-5-4 and the
// apex 3; prisms the trias (1,2,3) and (4,5,6):
//
//          3                file record   1  2  3  4  5
//         /|\               pyramid node  2  1  4  5  3
//      1-/-+-\-2
//      |/  |  \|             file record   1  2  3  4  5  6
//      4---+---5             prism node    5  4  6  2  1  3
constexpr int kTetOrder[4] = {1, 2, 3, 4};
constexpr int kPyramidOrder[5] = {2, 1, 4, 5, 3};
constexpr int kPrismOrder[6] = {5, 4, 6, 2, 1, 3};
constexpr int kHexOrder[8] = {1, 2, 3, 4, 5, 6, 7, 8};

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

// ------------------------------------------------- column records --
//
// A kind's K records hold one field of every row (node p of every tet, x of
// every node); where the stream can seek they are moved together by the
// record helpers (jxrec::write_columns / read_columns), the FORTRAN markers
// around each record put in or checked here.

using jxrec::can_seek;

// Layout of K column records of count values of vs bytes from the current
// position.
jxrec::ColumnLayout layout(FILE* f, bool ftn, int64_t count, int vs) {
  return {ftello(f), count, vs, ftn ? 4 : 0, ftn ? 8 : 0};
}

// Writes the K records from rows 1..count of `rows` (File: the value type on
// file; field pos[k] of a row goes to record k).  The stream is left after
// the last record.
template <class File, class Row, size_t K>
bool write_columns(FILE* f, bool ftn, int64_t count, const size_t (&pos)[K], const Row* rows) {
  const jxrec::ColumnLayout c = layout(f, ftn, count, static_cast<int>(sizeof(File)));
  if (!jxrec::write_columns<File>(f, c, pos, rows)) return false;
  for (size_t k = 0; ftn && k < K; ++k) {
    if (fseeko(f, c.at(k, 0) - 4, SEEK_SET) != 0 || !jxrec::write_marker(f, c.vs * count) ||
        fseeko(f, c.at(k, count), SEEK_SET) != 0 || !jxrec::write_marker(f, c.vs * count))
      return false;
  }
  return fseeko(f, c.end(K), SEEK_SET) == 0;
}

// Reads the K records into rows 1..keep of `rows` (value i of record k to
// field pos[k] of row i + 1; values past keep are passed over).  The file
// must hold the records (its size was checked).  Returns 0, or 1 after the
// read error (and the hint when a marker holds another length).
template <class File, class Row, size_t K>
int read_columns(FILE* f, bool ftn, int64_t count, int64_t keep, const size_t (&pos)[K], Row* rows) {
  const jxrec::ColumnLayout c = layout(f, ftn, count, static_cast<int>(sizeof(File)));
  for (size_t k = 0; ftn && k < K; ++k) {
    if (fseeko(f, c.at(k, 0) - 4, SEEK_SET) != 0 ||
        jxrec::expect_marker(f, c.vs * count, kReadError) != 0 ||
        fseeko(f, c.at(k, count), SEEK_SET) != 0 ||
        jxrec::expect_marker(f, c.vs * count, kReadError) != 0)
      return 1;
  }
  return jxrec::read_columns<File>(f, c, keep, pos, rows) ? 0 : read_fail();
}

// Field positions (0-based) of a 1-based node order, or 0..K-1.
template <size_t K>
struct Positions {
  size_t p[K];
  explicit Positions(const int (&order)[K]) {
    for (size_t k = 0; k < K; ++k) p[k] = static_cast<size_t>(order[k] - 1);
  }
  Positions() {
    for (size_t k = 0; k < K; ++k) p[k] = k;
  }
};

// The file's counts, widened.
struct Counts {
  int64_t tet = 0, pyr = 0, pri = 0, hex = 0, n = 0, tri = 0, quad = 0;
  bool any_negative() const {
    return tet < 0 || pyr < 0 || pri < 0 || hex < 0 || n < 0 || tri < 0 || quad < 0;
  }
  // Records (k, values each) the reader goes through, with their bytes.
  int64_t bytes(int rs, bool ftn) const {
    int64_t b = 4 * (4 * tet + 5 * pyr + 6 * pri + 8 * hex) + 3 * rs * n;
    b += 4 * 4 * tri + 4 * 5 * quad + (4 + 6 * rs) * tri + (4 + 8 * rs) * quad;
    if (ftn) {
      int64_t records = 3 + (tet > 0 ? 4 : 0) + (pyr > 0 ? 5 : 0) + (pri > 0 ? 6 : 0) +
                        (hex > 0 ? 8 : 0) + (tri > 0 ? 4 + 7 : 0) + (quad > 0 ? 5 + 9 : 0);
      b += 8 * records;
    }
    return b;
  }
};

// One record being read: the values go to sink (null: dropped).
class RecordReader {
 public:
  RecordReader(FILE* f, int format)
      : f_(f), ftn_(jxrec::is_fortran(format)), rs_(jxrec::real_size(format)),
        seek_(can_seek(f)) {}

  FILE* file() const { return f_; }
  bool fortran() const { return ftn_; }
  int real_size() const { return rs_; }
  bool seekable() const { return seek_; }

  // Opening and closing markers of a record of `bytes` bytes.
  int open(int64_t bytes) {
    return ftn_ ? jxrec::expect_marker(f_, bytes, kReadError) : 0;
  }

  // An int record of count values handed to sink(index, value) (index
  // 0-based), or skipped when keep is false.
  template <class Sink>
  int ints(int64_t count, bool keep, Sink&& sink) {
    if (count <= 0) return 0;
    if (open(4 * count) != 0) return 1;
    if (keep) {
      bool ok = jxrec::read_int_blocks(f_, count, [&sink](int64_t first, const int* v, int64_t k) {
        for (int64_t i = 0; i < k; ++i) sink(first + i, v[i]);
      });
      if (!ok) return read_fail();
    } else if (!jxrec::skip_bytes(f_, 4 * count)) {
      return read_fail();
    }
    return open(4 * count);
  }

  // A real record of count values, the first keep of them handed to
  // sink(index, value).
  template <class Sink>
  int reals(int64_t count, int64_t keep, Sink&& sink) {
    if (count <= 0) return 0;
    if (open(rs_ * count) != 0) return 1;
    if (keep > 0 && !jxrec::read_reals(f_, rs_, keep, sink)) return read_fail();
    if (!jxrec::skip_bytes(f_, rs_ * (count - std::max<int64_t>(keep, 0)))) return read_fail();
    return open(rs_ * count);
  }

  // count int records of n values each, skipped.
  int skip_int_records(int records, int64_t n) {
    for (int r = 0; r < records; ++r)
      if (ints(n, false, [](int64_t, int) {}) != 0) return 1;
    return 0;
  }
  int skip_real_records(int records, int64_t n) {
    for (int r = 0; r < records; ++r)
      if (reals(n, 0, [](int64_t, double) {}) != 0) return 1;
    return 0;
  }

 private:
  FILE* f_;
  bool ftn_;
  int rs_;
  bool seek_;
};

// The element records of one kind: record k to node position order[k] of
// every element, or dropped when conn is null.
template <class T, size_t K>
int read_elements(RecordReader& rr, int64_t count, const int (&order)[K], JxArray<T>* conn) {
  if (conn && count > 0 && rr.seekable())
    return read_columns<int>(rr.file(), rr.fortran(), count, count, Positions<K>(order).p,
                             conn->data());
  for (size_t k = 0; k < K; ++k) {
    const size_t p = static_cast<size_t>(order[k] - 1);
    int r = rr.ints(count, conn != nullptr, [conn, p](int64_t i, int v) { (*conn)[i + 1][p] = v; });
    if (r != 0) return 1;
  }
  return 0;
}

// Face node records: the first K records to the connectivity (or to the
// largest node number when conn is null), then the record of zeros.
template <class T, size_t K>
int read_faces(RecordReader& rr, int64_t count, JxArray<T>* conn, int* vmax) {
  if (conn && count > 0 && rr.seekable()) {
    if (read_columns<int>(rr.file(), rr.fortran(), count, count, Positions<K>().p,
                          conn->data()) != 0)
      return 1;
    return rr.skip_int_records(1, count);
  }
  for (size_t k = 0; k < K; ++k) {
    int r = rr.ints(count, true, [conn, vmax, k](int64_t i, int v) {
      if (conn) (*conn)[i + 1][k] = v;
      else *vmax = std::max(*vmax, v);
    });
    if (r != 0) return 1;
  }
  return rr.skip_int_records(1, count);
}

int read_headers(FILE* f, bool ftn, Counts& c) {
  int a[6], b[9];
  if (!jxrec::read_ints(f, a, ftn ? 6 : 4)) return read_fail();
  if (ftn && (!jxrec::marker_matches(a[0], 16) || !jxrec::marker_matches(a[5], 16)))
    return marker_fail();
  if (!jxrec::read_ints(f, b, ftn ? 9 : 7)) return read_fail();
  if (ftn && (!jxrec::marker_matches(b[0], 28) || !jxrec::marker_matches(b[8], 28)))
    return marker_fail();
  const int* h1 = ftn ? a + 1 : a;
  const int* h2 = ftn ? b + 1 : b;
  c.tet = h1[0];
  c.pyr = h1[1];
  c.pri = h1[2];
  c.hex = h1[3];
  c.n = h2[0];
  c.tri = h2[1];
  c.quad = h2[2];
  return c.any_negative() ? read_fail() : 0;
}

// Pass 2 stores element kinds whose count pass 1 handed on (a count set to
// 0 after pass 1 is read and dropped); any other difference is an error.
template <class T>
bool element_plan(int64_t file, int& count, const JxArray<T>& a, bool bnd_only, bool& keep) {
  keep = false;
  if (bnd_only) {
    count = 0;
    return true;
  }
  if (count == 0) return true;
  if (count != file || !fits(a, file)) return false;
  keep = true;
  return true;
}

// Records that do not fit in a FORTRAN file: true when the first real
// record (the x coordinates, after the element records) is framed for reals
// of the other size, that is the format suffix names the wrong real size.
bool reals_of_other_size(FILE* f, const Counts& c, int rs) {
  int64_t at = 0;
  for (auto [count, records] : {std::pair<int64_t, int>{c.tet, 4}, {c.pyr, 5}, {c.pri, 6}, {c.hex, 8}})
    if (count > 0) at += records * (4 * count + 8);
  if (c.n <= 0 || !jxrec::skip_bytes(f, at)) return false;
  int32_t m = 0;
  return jxrec::read_marker(f, m) && jxrec::marker_matches(m, (12 - rs) * c.n) &&
         !jxrec::marker_matches(m, rs * c.n);
}

int read_nsu3d(FILE* f, int format, int pass, int* bnd, int* file_nodes, GridArrays& g) {
  if (format == 1) {
    jx_error_message("*** ERROR : NSU3D format not supported ***");
    return 1;
  }
  if (format < 2 || format > 5) return read_fail();
  const bool ftn = jxrec::is_fortran(format);
  const int rs = jxrec::real_size(format);
  Counts c;
  if (read_headers(f, ftn, c) != 0) return 1;
  if (!jxrec::room_for(f, c.bytes(rs, ftn)))
    return jxrec::record_fail(kReadError, ftn && reals_of_other_size(f, c, rs));
  RecordReader rr(f, format);

  if (pass == 1) {
    if (file_nodes) *file_nodes = static_cast<int>(c.n);
    g.Number_of_Vol_Tets = static_cast<int>(c.tet);
    g.Number_of_Vol_Pents_5 = static_cast<int>(c.pyr);
    g.Number_of_Vol_Pents_6 = static_cast<int>(c.pri);
    g.Number_of_Vol_Hexs = static_cast<int>(c.hex);
    g.Number_of_Nodes = static_cast<int>(c.n);
    g.Number_of_Surf_Trias = static_cast<int>(c.tri);
    g.Number_of_Surf_Quads = static_cast<int>(c.quad);
    if (*bnd != -1) {
      *bnd = 0;
      return 0;
    }
    // Boundary only: the largest node number of the faces.
    *bnd = 0;
    if (rr.skip_int_records(4, c.tet) || rr.skip_int_records(5, c.pyr) ||
        rr.skip_int_records(6, c.pri) || rr.skip_int_records(8, c.hex) ||
        rr.skip_real_records(3, c.n))
      return 1;
    int vmax = 0;
    if (read_faces<Int3, 3>(rr, c.tri, nullptr, &vmax) != 0 ||
        read_faces<Int4, 4>(rr, c.quad, nullptr, &vmax) != 0)
      return 1;
    if (vmax > c.n) return read_fail();
    if (vmax >= 1) {
      *bnd = vmax;
      g.Number_of_Nodes = vmax;
      g.Number_of_Vol_Tets = g.Number_of_Vol_Pents_5 = 0;
      g.Number_of_Vol_Pents_6 = g.Number_of_Vol_Hexs = 0;
    }
    return 0;
  }

  // Pass 2: the arrays were sized for the counts of pass 1.
  const bool bnd_only = *bnd > 0;
  if (bnd_only) {
    if (*bnd > c.n) return read_fail();
    g.Number_of_Nodes = *bnd;
  } else {
    *bnd = 0;
    if (c.n != g.Number_of_Nodes) return read_fail();
  }
  if (c.tri != g.Number_of_Surf_Trias || c.quad != g.Number_of_Surf_Quads ||
      !fits(g.Coordinates, g.Number_of_Nodes) || !fits(g.Surf_Tria_Connectivity, c.tri) ||
      !fits(g.Surf_Quad_Connectivity, c.quad) ||
      (g.Surf_ID.present() && !fits(g.Surf_ID, c.tri + c.quad)))
    return read_fail();
  bool k_tet, k_pyr, k_pri, k_hex;
  if (!element_plan(c.tet, g.Number_of_Vol_Tets, g.Vol_Tet_Connectivity, bnd_only, k_tet) ||
      !element_plan(c.pyr, g.Number_of_Vol_Pents_5, g.Vol_Pent_5_Connectivity, bnd_only, k_pyr) ||
      !element_plan(c.pri, g.Number_of_Vol_Pents_6, g.Vol_Pent_6_Connectivity, bnd_only, k_pri) ||
      !element_plan(c.hex, g.Number_of_Vol_Hexs, g.Vol_Hex_Connectivity, bnd_only, k_hex))
    return read_fail();

  if (read_elements(rr, c.tet, kTetOrder, k_tet ? &g.Vol_Tet_Connectivity : nullptr) ||
      read_elements(rr, c.pyr, kPyramidOrder, k_pyr ? &g.Vol_Pent_5_Connectivity : nullptr) ||
      read_elements(rr, c.pri, kPrismOrder, k_pri ? &g.Vol_Pent_6_Connectivity : nullptr) ||
      read_elements(rr, c.hex, kHexOrder, k_hex ? &g.Vol_Hex_Connectivity : nullptr))
    return 1;
  const int64_t keep = g.Number_of_Nodes;
  if (keep > 0 && rr.seekable()) {
    const Positions<3> xyz;
    int r = rs == 8 ? read_columns<double>(f, ftn, c.n, keep, xyz.p, g.Coordinates.data())
                    : read_columns<float>(f, ftn, c.n, keep, xyz.p, g.Coordinates.data());
    if (r != 0) return 1;
  } else {
    for (size_t k = 0; k < 3; ++k) {
      int r = rr.reals(c.n, keep, [&g, k](int64_t i, double v) { g.Coordinates[i + 1][k] = v; });
      if (r != 0) return 1;
    }
  }
  int unused = 0;
  if (read_faces<Int3, 3>(rr, c.tri, &g.Surf_Tria_Connectivity, &unused) != 0 ||
      read_faces<Int4, 4>(rr, c.quad, &g.Surf_Quad_Connectivity, &unused) != 0)
    return 1;
  const bool ids = g.Surf_ID.present();
  if (rr.ints(c.tri, ids, [&g](int64_t i, int v) { g.Surf_ID[i + 1] = v; }) != 0 ||
      rr.skip_real_records(6, c.tri) != 0)
    return 1;
  const int64_t t = c.tri;
  if (rr.ints(c.quad, ids, [&g, t](int64_t i, int v) { g.Surf_ID[t + i + 1] = v; }) != 0 ||
      rr.skip_real_records(8, c.quad) != 0)
    return 1;
  return 0;
}

// -------------------------------------------------------------- writing --

// Writes records in one format: text values separated by blanks with a line
// break after every 20th value of a record, or binary records with the
// FORTRAN framing where the format has it.
class RecordWriter {
 public:
  RecordWriter(FILE* f, int format)
      : f_(f), text_(format == 1), ftn_(jxrec::is_fortran(format)),
        rs_(jxrec::real_size(format)), seek_(!text_ && can_seek(f)) {
    if (text_) out_ = new JxTextWriter(f);
  }

  // K records of count values from fields pos[k] of rows 1..count, written
  // together (binary formats on a stream that can seek); false when they
  // must go record by record.
  template <class Row, size_t K>
  bool columns_at_once(int64_t count, const size_t (&pos)[K], const Row* rows, bool& ok) {
    if (!seek_ || count <= 0) return false;
    if constexpr (std::is_same_v<typename Row::value_type, double>)
      ok = rs_ == 8 ? write_columns<double>(f_, ftn_, count, pos, rows)
                    : write_columns<float>(f_, ftn_, count, pos, rows);
    else
      ok = write_columns<int>(f_, ftn_, count, pos, rows);
    return true;
  }
  ~RecordWriter() { delete out_; }
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // An int record of count values value(index).
  template <class Source>
  bool ints(int64_t count, Source&& value) {
    if (count <= 0) return true;
    if (text_) {
      for (int64_t i = 0; i < count; ++i) {
        out_->put_int(value(i));
        out_->put_char(' ');
        if ((i + 1) % 20 == 0) out_->put_char('\n');
      }
      if ((count + 1) % 20 == 0) out_->put_char('\n');
      return true;
    }
    return mark(4 * count) && jxrec::write_int_values(f_, count, value) && mark(4 * count);
  }

  // A real record of count values value(index); zero records of reals are
  // written as integer zeros in text.
  template <class Source>
  bool reals(int64_t count, Source&& value, bool zeros) {
    if (count <= 0) return true;
    if (text_) {
      for (int64_t i = 0; i < count; ++i) {
        if (zeros) out_->put_int(0);
        else out_->put_g15(value(i));
        out_->put_char(' ');
        if ((i + 1) % 20 == 0) out_->put_char('\n');
      }
      if ((count + 1) % 20 == 0) out_->put_char('\n');
      return true;
    }
    return mark(rs_ * count) && jxrec::write_reals(f_, rs_, count, value) && mark(rs_ * count);
  }

  // A header line of text, or a binary record.
  bool header(const int* v, int k) {
    if (text_) {
      for (int j = 0; j < k; ++j) {
        out_->put_int(v[j]);
        out_->put_char(j + 1 < k ? ' ' : '\n');
      }
      return true;
    }
    return mark(4 * k) && jxrec::write_ints(f_, v, k) && mark(4 * k);
  }

  // The patch record: one line "1 " per patch in text.
  bool patches(int64_t n) {
    if (n <= 0) return true;
    if (text_) {
      for (int64_t i = 0; i < n; ++i) out_->put_text("1 \n");
      return true;
    }
    return mark(4 * n) && jxrec::write_int_fill(f_, 1, n) && mark(4 * n);
  }

  bool finish() { return text_ ? out_->finish() : true; }

 private:
  bool mark(int64_t bytes) { return !ftn_ || jxrec::write_marker(f_, bytes); }
  FILE* f_;
  bool text_, ftn_;
  int rs_;
  bool seek_;
  JxTextWriter* out_ = nullptr;
};

template <class T, size_t K>
bool write_elements(RecordWriter& w, int64_t count, const int (&order)[K], const JxArray<T>& conn) {
  bool ok = false;
  if (w.columns_at_once(count, Positions<K>(order).p, conn.data(), ok)) return ok;
  for (size_t k = 0; k < K; ++k) {
    const size_t p = static_cast<size_t>(order[k] - 1);
    if (!w.ints(count, [&conn, p](int64_t i) { return conn[i + 1][p]; })) return false;
  }
  return true;
}

template <class T, size_t K>
bool write_faces(RecordWriter& w, int64_t count, const JxArray<T>& conn) {
  bool ok = false;
  if (w.columns_at_once(count, Positions<K>().p, conn.data(), ok)) {
    if (!ok) return false;
  } else {
    for (size_t k = 0; k < K; ++k)
      if (!w.ints(count, [&conn, k](int64_t i) { return conn[i + 1][k]; })) return false;
  }
  return w.ints(count, [](int64_t) { return 0; });
}

}  // namespace

int jx_io_read_nsu3d_grid_file(FILE* file, int format, int pass, int* Bnd_Node_Value,
                               int* File_Number_of_Nodes, GridArrays& g) {
  return read_nsu3d(file, format, pass, Bnd_Node_Value, File_Number_of_Nodes, g);
}

int jx_io_write_nsu3d_grid_file(FILE* file, int format, const GridArrays& g,
                                const int* Surface_IDs) {
  const Counts c{g.Number_of_Vol_Tets, g.Number_of_Vol_Pents_5, g.Number_of_Vol_Pents_6,
                 g.Number_of_Vol_Hexs, g.Number_of_Nodes,       g.Number_of_Surf_Trias,
                 g.Number_of_Surf_Quads};
  if (format < 1 || format > 5 || c.any_negative() || !fits(g.Coordinates, c.n) ||
      !fits(g.Vol_Tet_Connectivity, c.tet) || !fits(g.Vol_Pent_5_Connectivity, c.pyr) ||
      !fits(g.Vol_Pent_6_Connectivity, c.pri) || !fits(g.Vol_Hex_Connectivity, c.hex) ||
      !fits(g.Surf_Tria_Connectivity, c.tri) || !fits(g.Surf_Quad_Connectivity, c.quad))
    return write_fail();
  const int64_t faces = c.tri + c.quad;
  int n_patch = 0;
  for (int64_t i = 1; i <= faces; ++i) n_patch = std::max(n_patch, Surface_IDs ? Surface_IDs[i] : 1);
  // Every record must fit its 4-byte markers; the longest int record holds
  // one value per entity, the longest real record one per node.
  if (jxrec::is_fortran(format)) {
    const int64_t most = std::max({c.tet, c.pyr, c.pri, c.hex, c.tri, c.quad, int64_t{n_patch}});
    if (!jxrec::marker_fits(4 * most) || !jxrec::marker_fits(jxrec::real_size(format) * c.n) ||
        !jxrec::marker_fits(8 * std::max(c.tri, c.quad)))
      return write_fail();
  }

  RecordWriter w(file, format);
  const int h1[4] = {g.Number_of_Vol_Tets, g.Number_of_Vol_Pents_5, g.Number_of_Vol_Pents_6,
                     g.Number_of_Vol_Hexs};
  const int h2[7] = {g.Number_of_Nodes, g.Number_of_Surf_Trias, g.Number_of_Surf_Quads, n_patch,
                     1, 1, 0};
  bool ok = w.header(h1, 4) && w.header(h2, 7) &&
            write_elements(w, c.tet, kTetOrder, g.Vol_Tet_Connectivity) &&
            write_elements(w, c.pyr, kPyramidOrder, g.Vol_Pent_5_Connectivity) &&
            write_elements(w, c.pri, kPrismOrder, g.Vol_Pent_6_Connectivity) &&
            write_elements(w, c.hex, kHexOrder, g.Vol_Hex_Connectivity);
  bool xyz_ok = false;
  if (ok && w.columns_at_once(c.n, Positions<3>().p, g.Coordinates.data(), xyz_ok)) {
    ok = xyz_ok;
  } else {
    for (size_t k = 0; ok && k < 3; ++k)
      ok = w.reals(c.n, [&g, k](int64_t i) { return g.Coordinates[i + 1][k]; }, false);
  }
  auto zero = [](int64_t) { return 0.0; };
  auto id = [Surface_IDs](int64_t f) { return Surface_IDs ? Surface_IDs[f] : 1; };
  const int64_t t = c.tri;
  ok = ok && write_faces<Int3, 3>(w, c.tri, g.Surf_Tria_Connectivity) &&
       write_faces<Int4, 4>(w, c.quad, g.Surf_Quad_Connectivity) &&
       w.ints(c.tri, [&id](int64_t i) { return id(i + 1); });
  for (int r = 0; ok && r < 6; ++r) ok = w.reals(c.tri, zero, true);
  ok = ok && w.ints(c.quad, [&id, t](int64_t i) { return id(t + i + 1); });
  for (int r = 0; ok && r < 8; ++r) ok = w.reals(c.quad, zero, true);
  const int closing[2] = {1, 1};
  ok = ok && w.patches(n_patch) && w.header(closing, 2);
  ok = w.finish() && ok;
  return ok ? 0 : write_fail();
}

int jx_io_nsu3d_read_adapter(const GridReadCall& call, GridArrays& g) {
  return jx_io_read_nsu3d_grid_file(call.Stream, call.Format, call.Pass, call.Bnd_Node_Value,
                                    call.Pass == 1 ? call.File_Number_of_Nodes : nullptr, g);
}

int jx_io_nsu3d_write_adapter(const GridWriteCall& call, const GridArrays& g) {
  // Surface IDs numbered consecutively from 1 in ascending order of value.
  const int64_t faces = int64_t{g.Number_of_Surf_Trias} + g.Number_of_Surf_Quads;
  JxArray<int> ids;
  if (g.Surf_ID.present() && faces > 0) {
    int err = 0;
    ids.alloc(&err, faces + 1);
    if (err != 0) {
      jx_error_message("*** ERROR 100602 : unable to malloc I/O work array ***");
      return 100602;
    }
    int distinct = 0, largest = 0, smallest = 0;
    if (int e = jx_renumber_ids(faces, 0, &distinct, &largest, &smallest, g.Surf_ID.data(),
                                ids.data(), nullptr))
      return e;
  }
  return jx_io_write_nsu3d_grid_file(call.Stream, call.Format, g,
                                     ids.present() ? ids.data() : nullptr);
}

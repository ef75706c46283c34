// Binary record layer shared by every binary file reader and writer: size
// checks against the rest of the file, block reads and writes of 32-bit
// integers and of reals (4- or 8-byte on file, doubles in memory), and the
// FORTRAN record markers with their length check and hint line.
//
// Binary format codes: 2 FORTRAN unformatted r8, 3 FORTRAN r4, 4 C binary
// r8, 5 C binary r4 (1 is formatted text, read and written through
// JxTextReader / JxTextWriter of jx/jx_text.h).  A FORTRAN record is its
// data preceded and followed by its length in bytes as a 4-byte integer.
//
// Binary data always goes through jx_fread / jx_fwrite so that the byte
// order of the file (set by the name split) is applied.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "jx/jx_alloc.h"
#include "jx/jx_file.h"
#include "jx/jx_message.h"

namespace jxrec {

// Number of items moved by one jx_fread / jx_fwrite when data goes through
// a bounded scratch buffer (float conversion, default values, skipped data).
constexpr int64_t kBlock = 1 << 16;

// Scratch block of kBlock items of up to 8 bytes for the block helpers
// below.  It is static (as the swap block of jx_fwrite), so it is mapped
// once and its pages are not faulted in and zeroed again for every record;
// no helper's sink or source calls another helper.
inline void* scratch_block() {
  alignas(64) static unsigned char block[kBlock * 8];
  // Its pages mapped in one call on first use rather than one fault each.
  static const bool mapped = (jx_alloc_prefault(block, sizeof block), true);
  (void)mapped;
  return block;
}

// Second error line of a reader that finds a FORTRAN record marker not
// holding its record's length.
constexpr const char* kWrongSuffixHint = "wrong format suffix?";

// ------------------------------------------------------------- layout --

// Size of a real on file for a binary format code (2..5): 8 or 4.
inline int real_size(int format) { return (format == 3 || format == 5) ? 4 : 8; }
inline bool is_fortran(int format) { return format == 2 || format == 3; }

// ---------------------------------------------------------- file room --

// Bytes left in the file from the current position, or -1 when unknown
// (not a regular file: pipes, devices).
inline int64_t bytes_left(FILE* f) {
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  off_t pos = ftello(f);
  if (pos < 0) return -1;
  return static_cast<int64_t>(st.st_size) - static_cast<int64_t>(pos);
}

// True when the file can still hold `bytes` more bytes (or its size is
// unknown).  Used before anything is allocated from counts read in a header.
inline bool room_for(FILE* f, int64_t bytes) {
  int64_t left = bytes_left(f);
  return left < 0 || bytes <= left;
}

// A formatted file holds at least two bytes per value (the value and a
// separator; the very last value may have none).
inline bool room_for_text_values(FILE* f, int64_t values) {
  return values <= 0 || room_for(f, 2 * values - 1);
}

// -------------------------------------------------------------- reading --

// Moves forward over n bytes that must all be in the file: a seek in a
// regular file, a read that discards in a stream.
inline bool skip_bytes(FILE* f, int64_t n) {
  if (n <= 0) return true;
  int64_t left = bytes_left(f);
  if (left >= 0) return n <= left && fseeko(f, static_cast<off_t>(n), SEEK_CUR) == 0;
  char scratch[16384];
  while (n > 0) {
    size_t k = static_cast<size_t>(std::min<int64_t>(n, sizeof scratch));
    if (jx_fread(scratch, 1, k, f) != k) return false;
    n -= static_cast<int64_t>(k);
  }
  return true;
}

// Reads n ints into dst (null: read and discard) in one block.  Returns the
// number of items read (n when all were there).
inline int64_t read_int_count(FILE* f, int* dst, int64_t n) {
  if (n <= 0) return 0;
  if (dst) return static_cast<int64_t>(jx_fread(dst, 4, static_cast<size_t>(n), f));
  return skip_bytes(f, 4 * n) ? n : 0;
}

// Reads n ints in one block; true when all were there.
inline bool read_ints(FILE* f, int* out, int64_t n) {
  return n <= 0 || read_int_count(f, out, n) == n;
}

// Reads n reals of rs bytes (4 or 8) into dst as doubles (null: read and
// discard).  Returns the number of items read.  Floats are read into the
// double block and widened in place from the top down, so each float is
// converted before its bytes are overwritten.
inline int64_t read_real_count(FILE* f, double* dst, int64_t n, int rs) {
  if (n <= 0) return 0;
  if (!dst) return skip_bytes(f, rs * n) ? n : 0;
  if (rs == 8) return static_cast<int64_t>(jx_fread(dst, 8, static_cast<size_t>(n), f));
  float* fl = reinterpret_cast<float*>(dst);
  int64_t got = static_cast<int64_t>(jx_fread(fl, 4, static_cast<size_t>(n), f));
  for (int64_t i = got - 1; i >= 0; --i) {
    float v;
    std::memcpy(&v, fl + i, sizeof v);
    dst[i] = static_cast<double>(v);
  }
  return got;
}

// Reads n reals of rs bytes (4 or 8) and hands each to sink(index, value),
// index 0..n-1.  Moves the data in blocks of kBlock items.
template <class Sink>
bool read_reals(FILE* f, int rs, int64_t n, Sink&& sink) {
  if (n <= 0) return true;
  if (rs == 8) {
    double* buf = static_cast<double*>(scratch_block());
    for (int64_t done = 0; done < n;) {
      int64_t k = std::min(n - done, kBlock);
      if (jx_fread(buf, 8, static_cast<size_t>(k), f) != static_cast<size_t>(k)) return false;
      for (int64_t i = 0; i < k; ++i) sink(done + i, buf[i]);
      done += k;
    }
  } else {
    float* buf = static_cast<float*>(scratch_block());
    for (int64_t done = 0; done < n;) {
      int64_t k = std::min(n - done, kBlock);
      if (jx_fread(buf, 4, static_cast<size_t>(k), f) != static_cast<size_t>(k)) return false;
      for (int64_t i = 0; i < k; ++i) sink(done + i, static_cast<double>(buf[i]));
      done += k;
    }
  }
  return true;
}

// Reads n ints in blocks and hands each block to sink(first_index, items,
// count).
template <class Sink>
bool read_int_blocks(FILE* f, int64_t n, Sink&& sink) {
  if (n <= 0) return true;
  int* buf = static_cast<int*>(scratch_block());
  for (int64_t done = 0; done < n;) {
    int64_t k = std::min(n - done, kBlock);
    if (!read_ints(f, buf, k)) return false;
    sink(done, static_cast<const int*>(buf), k);
    done += k;
  }
  return true;
}

// --------------------------------------------------------- FORTRAN marks --

// Reads one FORTRAN record marker.
inline bool read_marker(FILE* f, int32_t& m) { return jx_fread(&m, 4, 1, f) == 1; }

// True when a marker read from the file holds the expected record length.
// Lengths above 2^31 - 1 were stored modulo 2^32 by older writers, so the
// comparison is made modulo 2^32.
inline bool marker_matches(int32_t m, int64_t length) {
  return static_cast<uint32_t>(m) == static_cast<uint32_t>(static_cast<uint64_t>(length));
}

// What a marker read against an expected record length found.
enum class Mark { ok, short_read, mismatch };

inline Mark check_marker(FILE* f, int64_t length) {
  int32_t m = 0;
  if (!read_marker(f, m)) return Mark::short_read;
  return marker_matches(m, length) ? Mark::ok : Mark::mismatch;
}

// Prints a reader's error line, followed by the hint line when a record
// marker did not hold its record's length; returns 1.
inline int record_fail(const char* error_line, bool wrong_length) {
  jx_error_message(error_line);
  if (wrong_length) jx_error_message(kWrongSuffixHint);
  return 1;
}

// Reads a marker that must hold `length`: 0, or 1 after the error line
// (and the hint line when the marker holds another length).
inline int expect_marker(FILE* f, int64_t length, const char* error_line) {
  Mark m = check_marker(f, length);
  return m == Mark::ok ? 0 : record_fail(error_line, m == Mark::mismatch);
}

// A record longer than a 4-byte marker can say cannot be written.
inline bool marker_fits(int64_t length) {
  return length >= 0 && length <= std::numeric_limits<int32_t>::max();
}

// -------------------------------------------------------------- writing --

// Writes n ints in one block.
inline bool write_ints(FILE* f, const int* v, int64_t n) {
  if (n <= 0) return true;
  return jx_fwrite(v, 4, static_cast<size_t>(n), f) == static_cast<size_t>(n);
}

// Writes one FORTRAN record marker; a record longer than a marker can hold
// is refused.
inline bool write_marker(FILE* f, int64_t length) {
  if (!marker_fits(length)) return false;
  int32_t m = static_cast<int32_t>(length);
  return jx_fwrite(&m, 4, 1, f) == 1;
}

// Writes n copies of v.
inline bool write_int_fill(FILE* f, int v, int64_t n) {
  if (n <= 0) return true;
  int* buf = static_cast<int*>(scratch_block());
  std::fill(buf, buf + std::min(n, kBlock), v);
  while (n > 0) {
    int64_t k = std::min(n, kBlock);
    if (!write_ints(f, buf, k)) return false;
    n -= k;
  }
  return true;
}

// Writes n ints taken from value(index), index 0..n-1, in blocks.
template <class Source>
bool write_int_values(FILE* f, int64_t n, Source&& value) {
  if (n <= 0) return true;
  int* buf = static_cast<int*>(scratch_block());
  for (int64_t done = 0; done < n;) {
    int64_t k = std::min(n - done, kBlock);
    for (int64_t i = 0; i < k; ++i) buf[i] = value(done + i);
    if (!write_ints(f, buf, k)) return false;
    done += k;
  }
  return true;
}

// Writes count rows of `per` ints stored one after another at rows (a
// connectivity array from its first item), each row's entries in the given
// order (0-based positions; null: as stored) and, with lead not null, *lead
// written in front of every row.  Rows as stored go out in one block; the
// others are gathered into blocks.
inline bool write_int_rows(FILE* f, const int* rows, int64_t count, int per, const int* order,
                           const int* lead) {
  if (count <= 0 || per <= 0) return true;
  if (!order && !lead) return write_ints(f, rows, count * per);
  const int width = per + (lead ? 1 : 0);
  const int64_t rows_per_block = std::max<int64_t>(1, kBlock / width);
  int* buf = static_cast<int*>(scratch_block());
  for (int64_t done = 0; done < count;) {
    const int64_t k = std::min(count - done, rows_per_block);
    int* o = buf;
    const int* r = rows + done * per;
    for (int64_t i = 0; i < k; ++i, r += per) {
      if (lead) *o++ = *lead;
      if (order) {
        for (int j = 0; j < per; ++j) *o++ = r[order[j]];
      } else {
        std::memcpy(o, r, sizeof(int) * static_cast<size_t>(per));
        o += per;
      }
    }
    if (!write_ints(f, buf, k * width)) return false;
    done += k;
  }
  return true;
}

// Writes n reals of rs bytes, taking value(index) for index 0..n-1.
template <class Source>
bool write_reals(FILE* f, int rs, int64_t n, Source&& value) {
  if (n <= 0) return true;
  if (rs == 8) {
    double* buf = static_cast<double*>(scratch_block());
    for (int64_t done = 0; done < n;) {
      int64_t k = std::min(n - done, kBlock);
      for (int64_t i = 0; i < k; ++i) buf[i] = value(done + i);
      if (jx_fwrite(buf, 8, static_cast<size_t>(k), f) != static_cast<size_t>(k)) return false;
      done += k;
    }
  } else {
    float* buf = static_cast<float*>(scratch_block());
    for (int64_t done = 0; done < n;) {
      int64_t k = std::min(n - done, kBlock);
      for (int64_t i = 0; i < k; ++i) buf[i] = static_cast<float>(value(done + i));
      if (jx_fwrite(buf, 4, static_cast<size_t>(k), f) != static_cast<size_t>(k)) return false;
      done += k;
    }
  }
  return true;
}

// Writes n reals of rs bytes from src (null: n zeros); 8-byte reals from an
// array go out in one block.
inline bool write_real_block(FILE* f, const double* src, int64_t n, int rs) {
  if (n <= 0) return true;
  if (rs == 8 && src) return jx_fwrite(src, 8, static_cast<size_t>(n), f) == static_cast<size_t>(n);
  if (!src) return write_reals(f, rs, n, [](int64_t) { return 0.0; });
  return write_reals(f, rs, n, [src](int64_t i) { return src[i]; });
}

// ------------------------------------------------------ column records --
//
// Some layouts hold K records of one field of every row each (node p of
// every tet, x of every node).  Moved record by record, each record is one
// pass over the whole array; where the stream can seek, the records are
// moved together instead: the rows go by in blocks, and each record's piece
// of a block is read or written at its own place in the file, so the array
// is passed over once and each block of rows stays in cache while its K
// pieces move.

// Rows per block (the block of rows and its pieces stay in the L2 cache).
constexpr int64_t kRowsPerBlock = 1 << 15;

// True when the stream can be positioned (a regular file, not a pipe or a
// compressing stream).
inline bool can_seek(FILE* f) { return ftello(f) >= 0 && fseeko(f, 0, SEEK_CUR) == 0; }

// K records of count values of vs bytes each, the first beginning at start;
// each record's values begin lead bytes into it and the records follow
// each other every vs * count + gap bytes.
struct ColumnLayout {
  off_t start;
  int64_t count;
  int vs;
  int lead;
  int gap;
  int64_t record(size_t k) const { return static_cast<int64_t>(k) * (vs * count + gap); }
  // Offset of value i of record k.
  off_t at(size_t k, int64_t i) const { return start + static_cast<off_t>(record(k) + lead + vs * i); }
  // Offset just after K records.
  off_t end(size_t K) const { return start + static_cast<off_t>(record(K)); }
};

// Rows of a block moved by the column helpers: K columns of File values
// side by side in the scratch block.
template <class File, size_t K>
constexpr int64_t column_rows() {
  return std::min<int64_t>(kRowsPerBlock, kBlock * 8 / static_cast<int64_t>(K * sizeof(File)));
}

// Writes the values of the K records from rows 1..c.count of `rows` (File:
// the value type on file; field pos[k] of a row goes to record k).  Only the
// values are written; the stream is left after the last one.  The rows of a
// block are passed over once, spread into the K pieces side by side.
template <class File, class Row, size_t K>
bool write_columns(FILE* f, const ColumnLayout& c, const size_t (&pos)[K], const Row* rows) {
  constexpr int64_t kRows = column_rows<File, K>();
  File* buf = static_cast<File*>(scratch_block());
  for (int64_t first = 0; first < c.count; first += kRows) {
    const int64_t m = std::min(kRows, c.count - first);
    const Row* r = rows + first + 1;
    for (int64_t i = 0; i < m; ++i)
      for (size_t k = 0; k < K; ++k) buf[k * kRows + i] = static_cast<File>(r[i][pos[k]]);
    for (size_t k = 0; k < K; ++k) {
      if (fseeko(f, c.at(k, first), SEEK_SET) != 0 ||
          jx_fwrite(buf + k * kRows, sizeof(File), static_cast<size_t>(m), f) != static_cast<size_t>(m))
        return false;
    }
  }
  return c.count <= 0 || fseeko(f, c.at(K - 1, c.count), SEEK_SET) == 0;
}

// Reads the first keep values of each of the K records into rows 1..keep of
// `rows` (value i of record k to field pos[k] of row i + 1).  The stream is
// left after the K records.  False when the file ends first.  The K pieces
// of a block are read side by side, then gathered into the rows in one pass.
template <class File, class Row, size_t K>
bool read_columns(FILE* f, const ColumnLayout& c, int64_t keep, const size_t (&pos)[K], Row* rows) {
  constexpr int64_t kRows = column_rows<File, K>();
  File* buf = static_cast<File*>(scratch_block());
  for (int64_t first = 0; first < keep; first += kRows) {
    const int64_t m = std::min(kRows, keep - first);
    Row* r = rows + first + 1;
    for (size_t k = 0; k < K; ++k) {
      if (jx_fread_at(buf + k * kRows, sizeof(File), static_cast<size_t>(m), f, c.at(k, first)) !=
          static_cast<size_t>(m))
        return false;
    }
    for (int64_t i = 0; i < m; ++i)
      for (size_t k = 0; k < K; ++k)
        r[i][pos[k]] = static_cast<typename Row::value_type>(buf[k * kRows + i]);
  }
  return fseeko(f, c.end(K), SEEK_SET) == 0;
}

}  // namespace jxrec

// Binary stream helpers shared by the 2D planar file readers and writers
// (2D UGRID, 2D FGRID and the 2D boundary data block): size checks against
// the rest of the file, block reads and writes of 32-bit integers and of
// reals (4- or 8-byte on file, doubles in memory), and FORTRAN record
// markers.  Formatted files use JxTextReader / JxTextWriter (jx/jx_text.h).
//
// Binary data always goes through jx_fread / jx_fwrite so that the byte
// order of the file (set by the name split) is applied.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include "jx/jx_file.h"

namespace jx2io {

// Number of reals or ints moved by one jx_fread / jx_fwrite: large sections
// go through a bounded scratch buffer in blocks of this many items.
constexpr int64_t kBlock = 1 << 16;

// Bytes left in the file from the current position, or -1 when unknown
// (not a regular file).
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

// -------------------------------------------------------------- binary --

// Size of a real on file for a binary format code (2..5): 8 or 4.
inline int real_size(int format) { return (format == 3 || format == 5) ? 4 : 8; }
inline bool is_fortran(int format) { return format == 2 || format == 3; }

// Moves forward over n bytes that must all be in the file.
inline bool skip_bytes(FILE* f, int64_t n) {
  if (n <= 0) return true;
  if (!room_for(f, n)) return false;
  return fseeko(f, static_cast<off_t>(n), SEEK_CUR) == 0;
}

// Reads n ints in one block.
inline bool read_ints(FILE* f, int* out, int64_t n) {
  if (n <= 0) return true;
  return jx_fread(out, 4, static_cast<size_t>(n), f) == static_cast<size_t>(n);
}

// Reads and discards n ints.
inline bool skip_ints(FILE* f, int64_t n) {
  if (n <= 0) return true;
  std::vector<int> tmp(static_cast<size_t>(std::min(n, kBlock)));
  while (n > 0) {
    int64_t k = std::min(n, kBlock);
    if (!read_ints(f, tmp.data(), k)) return false;
    n -= k;
  }
  return true;
}

// Reads n reals of rs bytes (4 or 8) and hands each to sink(index, value),
// index 0..n-1.  Moves the data in blocks of kBlock items.
template <class Sink>
bool read_reals(FILE* f, int rs, int64_t n, Sink&& sink) {
  if (n <= 0) return true;
  if (rs == 8) {
    std::vector<double> buf(static_cast<size_t>(std::min(n, kBlock)));
    for (int64_t done = 0; done < n;) {
      int64_t k = std::min(n - done, kBlock);
      if (jx_fread(buf.data(), 8, static_cast<size_t>(k), f) != static_cast<size_t>(k)) return false;
      for (int64_t i = 0; i < k; ++i) sink(done + i, buf[static_cast<size_t>(i)]);
      done += k;
    }
  } else {
    std::vector<float> buf(static_cast<size_t>(std::min(n, kBlock)));
    for (int64_t done = 0; done < n;) {
      int64_t k = std::min(n - done, kBlock);
      if (jx_fread(buf.data(), 4, static_cast<size_t>(k), f) != static_cast<size_t>(k)) return false;
      for (int64_t i = 0; i < k; ++i) sink(done + i, static_cast<double>(buf[static_cast<size_t>(i)]));
      done += k;
    }
  }
  return true;
}

// Second error line of a reader that finds a FORTRAN record marker not
// holding its record's length.
constexpr const char* kWrongSuffixHint = "wrong format suffix?";

// Reads one FORTRAN record marker.
inline bool read_marker(FILE* f, int32_t& m) { return jx_fread(&m, 4, 1, f) == 1; }

// True when a marker read from the file holds the expected record length.
// Lengths above 2^31 - 1 were stored modulo 2^32 by older writers, so the
// comparison is made modulo 2^32.
inline bool marker_matches(int32_t m, int64_t length) {
  return static_cast<uint32_t>(m) == static_cast<uint32_t>(static_cast<uint64_t>(length));
}

// Writes n ints in one block.
inline bool write_ints(FILE* f, const int* v, int64_t n) {
  if (n <= 0) return true;
  return jx_fwrite(v, 4, static_cast<size_t>(n), f) == static_cast<size_t>(n);
}

// Writes one FORTRAN record marker; a record longer than a marker can hold
// is refused.
inline bool write_marker(FILE* f, int64_t length) {
  if (length < 0 || length > std::numeric_limits<int32_t>::max()) return false;
  int32_t m = static_cast<int32_t>(length);
  return jx_fwrite(&m, 4, 1, f) == 1;
}

// Writes n reals of rs bytes, taking value(index) for index 0..n-1.
template <class Source>
bool write_reals(FILE* f, int rs, int64_t n, Source&& value) {
  if (n <= 0) return true;
  if (rs == 8) {
    std::vector<double> buf(static_cast<size_t>(std::min(n, kBlock)));
    for (int64_t done = 0; done < n;) {
      int64_t k = std::min(n - done, kBlock);
      for (int64_t i = 0; i < k; ++i) buf[static_cast<size_t>(i)] = value(done + i);
      if (jx_fwrite(buf.data(), 8, static_cast<size_t>(k), f) != static_cast<size_t>(k)) return false;
      done += k;
    }
  } else {
    std::vector<float> buf(static_cast<size_t>(std::min(n, kBlock)));
    for (int64_t done = 0; done < n;) {
      int64_t k = std::min(n - done, kBlock);
      for (int64_t i = 0; i < k; ++i) buf[static_cast<size_t>(i)] = static_cast<float>(value(done + i));
      if (jx_fwrite(buf.data(), 4, static_cast<size_t>(k), f) != static_cast<size_t>(k)) return false;
      done += k;
    }
  }
  return true;
}

// Writes n ints taken from value(index), index 0..n-1, in blocks.
template <class Source>
bool write_int_values(FILE* f, int64_t n, Source&& value) {
  if (n <= 0) return true;
  std::vector<int> buf(static_cast<size_t>(std::min(n, kBlock)));
  for (int64_t done = 0; done < n;) {
    int64_t k = std::min(n - done, kBlock);
    for (int64_t i = 0; i < k; ++i) buf[static_cast<size_t>(i)] = value(done + i);
    if (!write_ints(f, buf.data(), k)) return false;
    done += k;
  }
  return true;
}

}  // namespace jx2io

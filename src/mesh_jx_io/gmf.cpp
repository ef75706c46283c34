// GMF files in text and binary form: the keyword table, the header and
// keyword index of a file read, line and block transfer, and the writer.
//
// Binary layout: a 4-byte code word (1 in the writer's byte order), the
// version, then a chain of keyword records.  A record is its 4-byte code,
// the absolute offset of the next record (4 bytes in versions 1 and 2, 8 in
// 3 and 4), for keywords with lines the line count (8 bytes in version 4,
// else 4), for solution keywords the number of fields and their types
// (4 bytes each), then the lines.  The first record must be Dimension; the
// last is End with next offset 0.  Reals are 4 bytes in version 1, 8 after;
// integers 4 bytes up to version 3, 8 in version 4.
//
// Text layout: whitespace-separated tokens; a keyword name, its line count,
// for solution keywords the field count and types, then the values.  "#"
// where a keyword may start comments out the rest of the line.
#include "mesh_jx_io/gmf.h"

#include <emmintrin.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <vector>

#include "jx/jx_file.h"
#include "jx/jx_text.h"

namespace {

// ---- keyword table ------------------------------------------------------

// How the reals of a line are sized.
enum RealsKind { kNoReals, kDimReals, kSolReals, kOneReal };

struct Keyword {
  int code;
  const char* name;
  int has_count;  // 1: a line count follows the keyword
  int solution;   // 1: the field count and types follow the line count
  RealsKind reals;
  int ints;       // integers per line, after the reals
};

// clang-format off
const Keyword kKeywords[] = {
    {1,   "MeshVersionFormatted",   0, 0, kNoReals,  1},
    {3,   "Dimension",              0, 0, kNoReals,  1},
    {4,   "Vertices",               1, 0, kDimReals, 1},
    {5,   "Edges",                  1, 0, kNoReals,  3},
    {6,   "Triangles",              1, 0, kNoReals,  4},
    {7,   "Quadrilaterals",         1, 0, kNoReals,  5},
    {8,   "Tetrahedra",             1, 0, kNoReals,  5},
    {9,   "Prisms",                 1, 0, kNoReals,  7},
    {10,  "Hexahedra",              1, 0, kNoReals,  9},
    {13,  "Corners",                1, 0, kNoReals,  1},
    {14,  "Ridges",                 1, 0, kNoReals,  1},
    {15,  "RequiredVertices",       1, 0, kNoReals,  1},
    {16,  "RequiredEdges",          1, 0, kNoReals,  1},
    {17,  "RequiredTriangles",      1, 0, kNoReals,  1},
    {18,  "RequiredQuadrilaterals", 1, 0, kNoReals,  1},
    {20,  "NormalAtVertices",       1, 0, kNoReals,  2},
    {26,  "SolAtPyramids",          1, 1, kSolReals, 0},
    {49,  "Pyramids",               1, 0, kNoReals,  6},
    {54,  "End",                    0, 0, kNoReals,  0},
    {59,  "Tangents",               1, 0, kDimReals, 0},
    {60,  "Normals",                1, 0, kDimReals, 0},
    {61,  "TangentAtVertices",      1, 0, kNoReals,  2},
    {62,  "SolAtVertices",          1, 1, kSolReals, 0},
    {63,  "SolAtEdges",             1, 1, kSolReals, 0},
    {64,  "SolAtTriangles",         1, 1, kSolReals, 0},
    {65,  "SolAtQuadrilaterals",    1, 1, kSolReals, 0},
    {66,  "SolAtTetrahedra",        1, 1, kSolReals, 0},
    {67,  "SolAtPrisms",            1, 1, kSolReals, 0},
    {68,  "SolAtHexahedra",         1, 1, kSolReals, 0},
    {77,  "Iterations",             0, 0, kNoReals,  1},
    {78,  "Time",                   0, 0, kOneReal,  0},
};
// clang-format on

constexpr int kMaxCode = 255;

const Keyword* keyword_of(int code) {
  for (const Keyword& k : kKeywords)
    if (k.code == code) return &k;
  return nullptr;
}

const Keyword* keyword_named(std::string_view name) {
  for (const Keyword& k : kKeywords)
    if (name == k.name) return &k;
  return nullptr;
}

// ---- text input ---------------------------------------------------------

bool is_space(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f';
}

// Bytes that may begin a keyword or a comment.
struct WordStartTable {
  bool t[256] = {};
  constexpr WordStartTable() {
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = true;
    for (int c = 'a'; c <= 'z'; ++c) t[c] = true;
    t[static_cast<unsigned char>('#')] = true;
  }
  constexpr bool operator[](unsigned char c) const { return t[c]; }
};
constexpr WordStartTable kWordStart;

// The first position from p on (in steps of 16 bytes, so possibly before
// it) whose 16-byte group holds a byte above '@', a '#' or a byte above
// 127: data tokens (digits, signs, points, blanks, line ends) hold none.
size_t skip_data_bytes(const unsigned char* b, size_t p, size_t end) {
  const __m128i at = _mm_set1_epi8('@');
  const __m128i hash = _mm_set1_epi8('#');
  while (p + 16 <= end) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + p));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi8(x, at), _mm_cmpeq_epi8(x, hash)),
                                     _mm_cmplt_epi8(x, _mm_setzero_si128()));
    if (_mm_movemask_epi8(hit) != 0) return p;
    p += 16;
  }
  return p;
}

// A whole decimal integer token (an optional sign and digits).
bool parse_int64(std::string_view t, int64_t& v) {
  const char* p = t.data();
  const char* e = p + t.size();
  if (p < e && *p == '+') ++p;
  auto r = std::from_chars(p, e, v, 10);
  return r.ec == std::errc() && r.ptr == e && p < e;
}

// Tokens of a text file read in big chunks, with the file offset of each.
class TextIn {
 public:
  ~TextIn() { std::free(buf_); }
  bool init(FILE* fp) {
    fp_ = fp;
    buf_ = static_cast<char*>(std::malloc(kCap));
    return buf_ != nullptr;
  }
  // 1 a token, 0 end of file, -1 a token longer than a chunk or a read error.
  int next(std::string_view& tok) {
    for (;;) {
      while (pos_ < end_ && is_space(buf_[pos_])) ++pos_;
      if (pos_ < end_) break;
      if (!refill()) return error_ ? -1 : 0;
    }
    size_t p = pos_ + 1;
    for (;;) {
      while (p < end_ && !is_space(buf_[p])) ++p;
      if (p < end_ || eof_) break;
      const size_t done = p - pos_;
      if (!refill()) {
        // A token filling a whole chunk is no GMF token.
        if (error_ || !eof_) return -1;
        p = pos_ + done;
        break;
      }
      p = pos_ + done;
    }
    tok = std::string_view(buf_ + pos_, p - pos_);
    pos_ = p;
    return 1;
  }
  // Moves to the next token that begins with a letter or "#", passing over
  // data tokens byte by byte; 1 found (not consumed), 0 end of file, -1 a
  // read error.
  int next_word() {
    for (;;) {
      const unsigned char* b = reinterpret_cast<const unsigned char*>(buf_);
      size_t p = pos_;
      while (p < end_) {
        p = skip_data_bytes(b, p, end_);
        while (p < end_ && !kWordStart[b[p]]) ++p;
        if (p == end_) break;
        const char before = p > 0 ? buf_[p - 1] : before_;
        if (is_space(before)) {
          pos_ = p;
          return 1;
        }
        ++p;
      }
      pos_ = end_;
      if (!refill()) return error_ ? -1 : 0;
    }
  }
  // The next token as a decimal integer (an optional sign and digits):
  // 1 read, 0 end of file, -1 a token that is no such integer (consumed)
  // or a read error.
  int next_int(int64_t& v) {
    for (;;) {
      while (pos_ < end_ && is_space(buf_[pos_])) ++pos_;
      if (pos_ < end_) break;
      if (!refill()) return error_ ? -1 : 0;
    }
    // A number is short: make sure it lies whole in the buffer.
    if (end_ - pos_ < 32 && !eof_) refill();
    size_t p = pos_;
    bool negative = false;
    if (buf_[p] == '-' || buf_[p] == '+') negative = buf_[p++] == '-';
    const size_t first = p;
    uint64_t x = 0;
    while (p < end_ && p - first < 18 && static_cast<unsigned char>(buf_[p] - '0') < 10)
      x = x * 10 + static_cast<unsigned>(buf_[p++] - '0');
    if (p > first && (p == end_ || is_space(buf_[p]))) {
      v = negative ? -static_cast<int64_t>(x) : static_cast<int64_t>(x);
      pos_ = p;
      return 1;
    }
    // Anything else (more than 18 digits, other characters): the slow way.
    std::string_view t;
    if (next(t) != 1) return -1;
    return parse_int64(t, v) ? 1 : -1;
  }
  // Skips through the end of the current line.
  void skip_line() {
    for (;;) {
      const void* nl = std::memchr(buf_ + pos_, '\n', end_ - pos_);
      if (nl != nullptr) {
        pos_ = static_cast<size_t>(static_cast<const char*>(nl) - buf_) + 1;
        return;
      }
      pos_ = end_;
      if (!refill()) return;
    }
  }
  // File offset of the next unread byte.
  int64_t offset() const { return base_ + static_cast<int64_t>(pos_); }

 private:
  static constexpr size_t kCap = size_t{128} << 10;
  // Keeps the unread bytes, appends more; false when nothing more came.
  bool refill() {
    if (eof_) return false;
    if (pos_ > 0) {
      before_ = buf_[pos_ - 1];
      std::memmove(buf_, buf_ + pos_, end_ - pos_);
      base_ += static_cast<int64_t>(pos_);
      end_ -= pos_;
      pos_ = 0;
    }
    if (end_ == kCap) return false;
    size_t n = std::fread(buf_ + end_, 1, kCap - end_, fp_);
    if (n == 0) {
      eof_ = true;
      if (std::ferror(fp_)) error_ = true;
      return false;
    }
    end_ += n;
    return true;
  }
  FILE* fp_ = nullptr;
  char* buf_ = nullptr;
  size_t pos_ = 0, end_ = 0;
  int64_t base_ = 0;
  char before_ = '\n';  // the byte before buf_[0]
  bool eof_ = false;
  bool error_ = false;
};


// ---- the file -------------------------------------------------------------

struct Entry {
  int64_t count = -1;     // -1 absent
  int64_t data_off = 0;   // file offset of the first line
  std::vector<int> types; // solution keywords
};

}  // namespace

struct GmfFile {
  FILE* fp = nullptr;
  int binary = 0;
  int writing = 0;
  int version = 0;
  int dim = 0;
  bool swap = false;
  int R = 8, I = 4, P = 4;  // real, integer and position sizes
  int64_t file_size = 0;
  Entry kw[kMaxCode + 1];
  // Reading: the keyword scan of a text file, then its data through the
  // shared number scanner from the keyword gone to.
  TextIn text;
  JxTextReader* data = nullptr;
  int cur_code = 0;
  int64_t remaining = 0;
  std::vector<unsigned char> raw;  // binary line chunk
  // Writing.
  char* wbuf = nullptr;
  size_t wlen = 0;
  int64_t wpos = 0;
  bool werr = false;
  int decl_code = 0;
  int64_t decl_left = 0;
  int decl_reals = 0;
  int decl_ints = 0;
  int decl_block_started = 0;
};

namespace {

constexpr size_t kWriteCap = size_t{1} << 17;
constexpr int64_t kChunkBytes = int64_t{1} << 17;

int reals_of(const Keyword& k, int dim, const std::vector<int>& types) {
  switch (k.reals) {
    case kNoReals:
      return 0;
    case kDimReals:
      return dim;
    case kOneReal:
      return 1;
    case kSolReals: {
      int s = 0;
      for (int t : types) s += gmf_field_size(t, dim);
      return s;
    }
  }
  return 0;
}

int64_t line_bytes(const GmfFile* f, const Keyword& k, const std::vector<int>& types) {
  return static_cast<int64_t>(reals_of(k, f->dim, types)) * f->R +
         static_cast<int64_t>(k.ints) * f->I;
}

void set_sizes(GmfFile* f) {
  f->R = f->version == 1 ? 4 : 8;
  f->I = f->version == 4 ? 8 : 4;
  f->P = f->version >= 3 ? 8 : 4;
}

int64_t size_of_file(FILE* fp) {
  struct stat st;
  if (fstat(fileno(fp), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

// ---- binary reading -------------------------------------------------------

// Reads n bytes at off into out; false when they are not all there.
bool read_at(GmfFile* f, int64_t off, void* out, size_t n) {
  if (off < 0 || off + static_cast<int64_t>(n) > f->file_size) return false;
  if (fseeko(f->fp, off, SEEK_SET) != 0) return false;
  return std::fread(out, 1, n, f->fp) == n;
}

// A signed integer of 4 or 8 bytes at off, in the file's byte order.
bool read_int_at(GmfFile* f, int64_t off, int size, int64_t& v) {
  if (size == 4) {
    int32_t x;
    if (!read_at(f, off, &x, 4)) return false;
    if (f->swap) jx_swap_bytes(&x, 4, 1);
    v = x;
  } else {
    int64_t x;
    if (!read_at(f, off, &x, 8)) return false;
    if (f->swap) jx_swap_bytes(&x, 8, 1);
    v = x;
  }
  return true;
}

int open_binary(GmfFile* f) {
  int32_t head[3];
  if (!read_at(f, 0, head, sizeof head)) return GMF_ERR_OPEN;
  if (head[0] == 1) {
    f->swap = false;
  } else if (head[0] == 16777216) {
    f->swap = true;
    jx_swap_bytes(head, 4, 3);
  } else {
    return GMF_ERR_OPEN;
  }
  if (head[1] < 1 || head[1] > 4) return GMF_ERR_OPEN;
  f->version = head[1];
  set_sizes(f);
  if (head[2] != GMF_DIMENSION) return GMF_ERR_OPEN;
  int64_t next = 0, dim = 0;
  if (!read_int_at(f, 12, f->P, next) || !read_int_at(f, 12 + f->P, 4, dim)) return GMF_ERR_OPEN;
  if (dim != 2 && dim != 3) return GMF_ERR_OPEN;
  f->dim = static_cast<int>(dim);

  // Walk the chain: every position must lie past the record it ends and
  // inside the file, so the walk ends.
  int64_t rec_end = 12 + f->P + 4;
  for (;;) {
    if (next == 0 || next == f->file_size) break;
    if (next < rec_end || next > f->file_size) return GMF_ERR_READ;
    const int64_t rec = next;
    int64_t code = 0;
    if (!read_int_at(f, rec, 4, code) || !read_int_at(f, rec + 4, f->P, next)) return GMF_ERR_READ;
    int64_t off = rec + 4 + f->P;
    rec_end = off;
    if (code == GMF_END) break;
    const Keyword* k = code > 0 && code <= kMaxCode ? keyword_of(static_cast<int>(code)) : nullptr;
    if (k == nullptr || !k->has_count) continue;
    int64_t count = 0;
    if (!read_int_at(f, off, f->version == 4 ? 8 : 4, count)) return GMF_ERR_READ;
    off += f->version == 4 ? 8 : 4;
    if (count < 0 || count > std::numeric_limits<int32_t>::max()) return GMF_ERR_READ;
    Entry& e = f->kw[code];
    e.types.clear();
    if (k->solution) {
      int64_t nf = 0;
      if (!read_int_at(f, off, 4, nf)) return GMF_ERR_READ;
      off += 4;
      if (nf < 0 || nf > GMF_MAX_FIELDS) return GMF_ERR_READ;
      int32_t types[GMF_MAX_FIELDS];
      if (nf > 0 && !read_at(f, off, types, static_cast<size_t>(nf) * 4)) return GMF_ERR_READ;
      if (f->swap) jx_swap_bytes(types, 4, static_cast<size_t>(nf));
      off += 4 * nf;
      e.types.assign(types, types + nf);
    }
    // The lines must fit before the next record (or the end of the file).
    const int64_t limit = next == 0 ? f->file_size : next;
    const int64_t lb = line_bytes(f, *k, e.types);
    if (off > limit || (lb > 0 && count > (limit - off) / lb)) return GMF_ERR_READ;
    e.count = count;
    e.data_off = off;
    rec_end = off + count * lb;
  }
  return GMF_OK;
}

// ---- text reading ---------------------------------------------------------

// Reads one integer token (for the header and the line counts).
int text_int(GmfFile* f, int64_t& v) { return f->text.next_int(v) == 1 ? GMF_OK : GMF_ERR_READ; }

// The keyword index of the last text file opened, kept for the next open
// of the same unchanged file: a grid is read in passes, and a text file has
// no index of its own, so each pass would scan the whole file again.
struct TextIndex {
  bool valid = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  struct timespec mtime {};
  struct timespec ctime {};
  int version = 0;
  int dim = 0;
  std::vector<Entry> kw;
};

TextIndex g_text_index;
int g_reuse_text_index = 0;

bool same_file(const TextIndex& x, const struct stat& st) {
  return x.valid && x.dev == st.st_dev && x.ino == st.st_ino && x.size == st.st_size &&
         x.mtime.tv_sec == st.st_mtim.tv_sec && x.mtime.tv_nsec == st.st_mtim.tv_nsec &&
         x.ctime.tv_sec == st.st_ctim.tv_sec && x.ctime.tv_nsec == st.st_ctim.tv_nsec;
}

int scan_text(GmfFile* f);

int open_text(GmfFile* f) {
  if (!f->text.init(f->fp)) return GMF_ERR_MEMORY;
  struct stat st {};
  const bool known = fstat(fileno(f->fp), &st) == 0;
  if (known && g_reuse_text_index && same_file(g_text_index, st)) {
    try {
      std::copy(g_text_index.kw.begin(), g_text_index.kw.end(), f->kw);
    } catch (const std::bad_alloc&) {
      return GMF_ERR_MEMORY;
    }
    f->version = g_text_index.version;
    f->dim = g_text_index.dim;
    set_sizes(f);
    return GMF_OK;
  }
  g_text_index.valid = false;
  const int r = scan_text(f);
  if (r != GMF_OK || !known) return r;
  try {
    g_text_index.kw.assign(f->kw, f->kw + kMaxCode + 1);
  } catch (const std::bad_alloc&) {
    return GMF_OK;  // only the next pass scans again
  }
  g_text_index.dev = st.st_dev;
  g_text_index.ino = st.st_ino;
  g_text_index.size = st.st_size;
  g_text_index.mtime = st.st_mtim;
  g_text_index.ctime = st.st_ctim;
  g_text_index.version = f->version;
  g_text_index.dim = f->dim;
  g_text_index.valid = true;
  return GMF_OK;
}

// Scans the whole file for its keywords, their counts and the offsets of
// their first lines, and checks the counts against the file size.
int scan_text(GmfFile* f) {
  int64_t version = 0, dim = 0;
  bool have_version = false, have_dim = false;
  std::string_view t;
  int r;
  // Only tokens that begin with a letter or "#" matter: the data between
  // them is passed over without being split into tokens.
  while ((r = f->text.next_word()) == 1 && (r = f->text.next(t)) == 1) {
    if (t[0] == '#') {
      f->text.skip_line();
      continue;
    }
    const Keyword* k = keyword_named(t);
    if (k == nullptr) continue;
    if (k->code == GMF_END) break;
    if (k->code == GMF_MESH_VERSION_FORMATTED) {
      if (text_int(f, version) != GMF_OK) return GMF_ERR_OPEN;
      have_version = true;
      continue;
    }
    if (k->code == GMF_DIMENSION) {
      if (!have_version || text_int(f, dim) != GMF_OK) return GMF_ERR_OPEN;
      have_dim = true;
      continue;
    }
    if (!k->has_count) continue;
    int64_t count = 0;
    if (text_int(f, count) != GMF_OK) return GMF_ERR_READ;
    if (count < 0 || count > std::numeric_limits<int32_t>::max()) return GMF_ERR_READ;
    Entry& e = f->kw[k->code];
    e.types.clear();
    if (k->solution) {
      int64_t nf = 0;
      if (text_int(f, nf) != GMF_OK || nf < 0 || nf > GMF_MAX_FIELDS) return GMF_ERR_READ;
      for (int64_t i = 0; i < nf; ++i) {
        int64_t type = 0;
        if (text_int(f, type) != GMF_OK || type < INT32_MIN || type > INT32_MAX)
          return GMF_ERR_READ;
        e.types.push_back(static_cast<int>(type));
      }
    }
    e.count = count;
    e.data_off = f->text.offset();
  }
  if (r < 0) return GMF_ERR_READ;
  if (!have_version || version < 1 || version > 4) return GMF_ERR_OPEN;
  if (!have_dim || (dim != 2 && dim != 3)) return GMF_ERR_OPEN;
  f->version = static_cast<int>(version);
  f->dim = static_cast<int>(dim);
  set_sizes(f);
  // Every value takes at least one character and one separator.
  for (int code = 1; code <= kMaxCode; ++code) {
    const Entry& e = f->kw[code];
    if (e.count <= 0) continue;
    const Keyword* k = keyword_of(code);
    const int64_t values = reals_of(*k, f->dim, e.types) + k->ints;
    if (values > 0 && e.count > f->file_size / (2 * values)) return GMF_ERR_READ;
  }
  return GMF_OK;
}

// ---- writing --------------------------------------------------------------

void flush_out(GmfFile* f) {
  if (f->wlen > 0 && std::fwrite(f->wbuf, 1, f->wlen, f->fp) != f->wlen) f->werr = true;
  f->wlen = 0;
}

inline void reserve_out(GmfFile* f, size_t n) {
  if (kWriteCap - f->wlen < n) flush_out(f);
}

void put_bytes(GmfFile* f, const void* p, size_t n) {
  const char* s = static_cast<const char*>(p);
  f->wpos += static_cast<int64_t>(n);
  while (n > 0) {
    if (f->wlen == kWriteCap) flush_out(f);
    size_t m = std::min(n, kWriteCap - f->wlen);
    std::memcpy(f->wbuf + f->wlen, s, m);
    f->wlen += m;
    s += m;
    n -= m;
  }
}

void put_text(GmfFile* f, std::string_view s) { put_bytes(f, s.data(), s.size()); }

void put_int_bin(GmfFile* f, int64_t v, int size) {
  if (size == 4) {
    int32_t x = static_cast<int32_t>(v);
    put_bytes(f, &x, 4);
  } else {
    put_bytes(f, &v, 8);
  }
}

void put_int_text(GmfFile* f, int64_t v) {
  char b[24];
  auto r = std::to_chars(b, b + sizeof b, v);
  put_bytes(f, b, static_cast<size_t>(r.ptr - b));
}

// One line in the file's form; text lines end in a blank (line mode) or not
// (block mode).
void put_line(GmfFile* f, const double* reals, const int* ints, bool block) {
  if (f->binary) {
    // The whole line straight into the buffer.
    const size_t nr = static_cast<size_t>(f->decl_reals), ni = static_cast<size_t>(f->decl_ints);
    const size_t bytes = nr * static_cast<size_t>(f->R) + ni * static_cast<size_t>(f->I);
    reserve_out(f, bytes);
    unsigned char* o = reinterpret_cast<unsigned char*>(f->wbuf + f->wlen);
    if (f->R == 8) {
      if (nr > 0) std::memcpy(o, reals, 8 * nr);
      o += 8 * nr;
    } else {
      for (size_t i = 0; i < nr; ++i, o += 4) {
        const float x = static_cast<float>(reals[i]);
        std::memcpy(o, &x, 4);
      }
    }
    if (f->I == 4) {
      if (ni > 0) std::memcpy(o, ints, 4 * ni);
    } else {
      for (size_t i = 0; i < ni; ++i, o += 8) {
        const int64_t x = ints[i];
        std::memcpy(o, &x, 8);
      }
    }
    f->wlen += bytes;
    f->wpos += static_cast<int64_t>(bytes);
    return;
  }
  // Text: every value followed by a blank; a block line ends without it.
  const int n = f->decl_reals + f->decl_ints;
  reserve_out(f, static_cast<size_t>(n) * 32 + 2);
  char* const start = f->wbuf + f->wlen;
  char* o = start;
  for (int i = 0; i < f->decl_reals; ++i) {
    o = f->version == 1
            ? std::to_chars(o, o + 32, static_cast<double>(static_cast<float>(reals[i])),
                            std::chars_format::general, 9).ptr
            : std::to_chars(o, o + 32, reals[i], std::chars_format::general, 17).ptr;
    *o++ = ' ';
  }
  for (int i = 0; i < f->decl_ints; ++i) {
    o = std::to_chars(o, o + 24, ints[i]).ptr;
    *o++ = ' ';
  }
  if (block && n > 0) --o;
  *o++ = '\n';
  f->wlen += static_cast<size_t>(o - start);
  f->wpos += o - start;
}

// Binary lines of NR 8-byte reals and NI 4-byte integers, in machine order:
// each line moved with copies of a fixed size.
template <int NR, int NI>
void put_binary_lines(GmfFile* f, int64_t count, const double* reals, const int* ints) {
  constexpr size_t kLine = 8 * NR + 4 * NI;
  for (int64_t l = 0; l < count; ++l) {
    reserve_out(f, kLine);
    char* o = f->wbuf + f->wlen;
    std::memcpy(o, reals + l * NR, 8 * NR);
    std::memcpy(o + 8 * NR, ints + l * NI, 4 * NI);
    f->wlen += kLine;
  }
  f->wpos += count * static_cast<int64_t>(kLine);
}

template <int NR, int NI>
void take_binary_lines(const unsigned char* p, int64_t lines, double* reals, int* ints) {
  constexpr size_t kLine = 8 * NR + 4 * NI;
  for (int64_t l = 0; l < lines; ++l, p += kLine) {
    std::memcpy(reals + l * NR, p, 8 * NR);
    std::memcpy(ints + l * NI, p + 8 * NR, 4 * NI);
  }
}

// True for the vertex lines of 2D and 3D files with 8-byte reals and 4-byte
// integers, which take the fixed-size copies.
bool vertex_lines(const GmfFile* f, int nr, int ni, const double* reals, const int* ints) {
  return f->binary && f->R == 8 && f->I == 4 && !f->swap && ni == 1 && (nr == 2 || nr == 3) &&
         reals != nullptr && ints != nullptr;
}

}  // namespace

// ---- public routines --------------------------------------------------------

int gmf_field_size(int type, int dimension) {
  switch (type) {
    case GMF_SCALAR:
      return 1;
    case GMF_VECTOR:
      return dimension;
    case GMF_SYM_MATRIX:
      return dimension * (dimension + 1) / 2;
    case GMF_MATRIX:
      return dimension * dimension;
    default:
      return 0;
  }
}

int gmf_pick_version(int64_t estimated_bytes) {
  return static_cast<double>(estimated_bytes) / 1073741824.0 > 1.95 ? 3 : 2;
}

int gmf_open_read(const char* path, int binary, int* version, int* dimension, GmfFile** out) {
  *out = nullptr;
  GmfFile* f = new (std::nothrow) GmfFile;
  if (f == nullptr) return GMF_ERR_MEMORY;
  f->binary = binary;
  f->fp = std::fopen(path, "rb");
  if (f->fp == nullptr) {
    delete f;
    return GMF_ERR_OPEN;
  }
  f->file_size = size_of_file(f->fp);
  int r = f->file_size < 0 ? GMF_ERR_OPEN : (binary ? open_binary(f) : open_text(f));
  if (r != GMF_OK) {
    gmf_close(f);
    return r;
  }
  if (version) *version = f->version;
  if (dimension) *dimension = f->dim;
  *out = f;
  return GMF_OK;
}

int gmf_open_write(const char* path, int binary, int version, int dimension, GmfFile** out) {
  *out = nullptr;
  if (version < 1 || version > 4 || (dimension != 2 && dimension != 3)) return GMF_ERR_WRITE;
  GmfFile* f = new (std::nothrow) GmfFile;
  if (f == nullptr) return GMF_ERR_MEMORY;
  f->binary = binary;
  f->writing = 1;
  f->version = version;
  f->dim = dimension;
  set_sizes(f);
  f->wbuf = static_cast<char*>(std::malloc(kWriteCap));
  if (f->wbuf == nullptr) {
    delete f;
    return GMF_ERR_MEMORY;
  }
  f->fp = std::fopen(path, "wb");
  if (f->fp == nullptr) {
    std::free(f->wbuf);
    delete f;
    return GMF_ERR_OPEN;
  }
  if (binary) {
    put_int_bin(f, 1, 4);
    put_int_bin(f, version, 4);
    put_int_bin(f, GMF_DIMENSION, 4);
    put_int_bin(f, 12 + f->P + 4, f->P);
    put_int_bin(f, dimension, 4);
  } else {
    put_text(f, "MeshVersionFormatted ");
    put_int_text(f, version);
    put_text(f, "\n\nDimension ");
    put_int_text(f, dimension);
    put_text(f, "\n");
  }
  *out = f;
  return GMF_OK;
}

int gmf_close(GmfFile* f) {
  if (f == nullptr) return GMF_OK;
  int r = GMF_OK;
  if (f->writing) {
    if (f->decl_left != 0) r = GMF_ERR_WRITE;
    if (f->binary) {
      put_int_bin(f, GMF_END, 4);
      put_int_bin(f, 0, f->P);
    } else {
      put_text(f, "\nEnd\n");
    }
    flush_out(f);
    if (std::fflush(f->fp) != 0 || std::ferror(f->fp)) f->werr = true;
    if (std::fclose(f->fp) != 0) f->werr = true;
    if (f->werr && r == GMF_OK) r = GMF_ERR_WRITE;
    std::free(f->wbuf);
  } else if (f->fp != nullptr) {
    delete f->data;
    std::fclose(f->fp);
  }
  delete f;
  return r;
}

int64_t gmf_stat(GmfFile* f, int code, int* number_of_fields, int* types) {
  if (number_of_fields) *number_of_fields = 0;
  if (f == nullptr || f->writing || code <= 0 || code > kMaxCode) return 0;
  const Entry& e = f->kw[code];
  if (e.count < 0) return 0;
  if (number_of_fields) *number_of_fields = static_cast<int>(e.types.size());
  if (types)
    for (size_t i = 0; i < e.types.size(); ++i) types[i] = e.types[i];
  return e.count;
}

int gmf_line_reals(const GmfFile* f, int code) {
  const Keyword* k = code > 0 && code <= kMaxCode ? keyword_of(code) : nullptr;
  if (k == nullptr) return 0;
  if (f->writing && code == f->decl_code) return f->decl_reals;
  return reals_of(*k, f->dim, f->kw[code].types);
}

int gmf_line_ints(const GmfFile*, int code) {
  const Keyword* k = code > 0 && code <= kMaxCode ? keyword_of(code) : nullptr;
  return k == nullptr ? 0 : k->ints;
}

int gmf_goto(GmfFile* f, int code) {
  if (f == nullptr || f->writing || code <= 0 || code > kMaxCode) return GMF_ERR_READ;
  const Entry& e = f->kw[code];
  if (e.count < 0) return GMF_ERR_READ;
  f->cur_code = code;
  f->remaining = e.count;
  if (fseeko(f->fp, e.data_off, SEEK_SET) != 0) return GMF_ERR_READ;
  if (f->binary) return GMF_OK;
  delete f->data;
  f->data = new (std::nothrow) JxTextReader(f->fp);
  return f->data != nullptr ? GMF_OK : GMF_ERR_MEMORY;
}

int gmf_get_block(GmfFile* f, int code, int64_t count, double* reals, int* ints) {
  if (f == nullptr || f->writing || code != f->cur_code || count < 0 || count > f->remaining)
    return GMF_ERR_READ;
  const Keyword& k = *keyword_of(code);
  const int nr = reals_of(k, f->dim, f->kw[code].types);
  const int ni = k.ints;
  f->remaining -= count;

  if (!f->binary) {
    // Any token that is not a whole number of its kind (a keyword or a
    // comment inside the block, a cut file) ends the read.
    JxTextReader& in = *f->data;
    if (nr == 0) return in.next_decimals(ints, count * ni) == count * ni ? GMF_OK : GMF_ERR_READ;
    double* r = reals;
    int* n = ints;
    for (int64_t l = 0; l < count; ++l) {
      for (int i = 0; i < nr; ++i)
        if (in.next_double(*r++) != 1) return GMF_ERR_READ;
      for (int i = 0; i < ni; ++i)
        if (in.next_decimal(*n++) != 1) return GMF_ERR_READ;
    }
    return GMF_OK;
  }

  const int64_t lb = static_cast<int64_t>(nr) * f->R + static_cast<int64_t>(ni) * f->I;
  if (lb == 0 || count == 0) return GMF_OK;
  // Lines of 4-byte integers only, in machine order: straight into place.
  if (nr == 0 && f->I == 4 && !f->swap) {
    const size_t n = static_cast<size_t>(count) * static_cast<size_t>(ni);
    return std::fread(ints, 4, n, f->fp) == n ? GMF_OK : GMF_ERR_READ;
  }
  const int64_t per_chunk = std::max<int64_t>(1, kChunkBytes / lb);
  try {
    if (f->raw.size() < static_cast<size_t>(std::min(count, per_chunk) * lb))
      f->raw.resize(static_cast<size_t>(std::min(count, per_chunk) * lb));
  } catch (const std::bad_alloc&) {
    return GMF_ERR_MEMORY;
  }
  for (int64_t first = 0; first < count; first += per_chunk) {
    const int64_t lines = std::min(per_chunk, count - first);
    unsigned char* p = f->raw.data();
    const size_t bytes = static_cast<size_t>(lines * lb);
    if (std::fread(p, 1, bytes, f->fp) != bytes) return GMF_ERR_READ;
    if (vertex_lines(f, nr, ni, reals, ints)) {
      if (nr == 3)
        take_binary_lines<3, 1>(p, lines, reals + first * 3, ints + first);
      else
        take_binary_lines<2, 1>(p, lines, reals + first * 2, ints + first);
      continue;
    }
    for (int64_t l = 0; l < lines; ++l) {
      double* rd = reals ? reals + (first + l) * nr : nullptr;
      int* id = ints ? ints + (first + l) * ni : nullptr;
      if (f->R == 8) {
        if (f->swap) jx_swap_bytes(p, 8, static_cast<size_t>(nr));
        if (nr > 0) std::memcpy(rd, p, 8 * static_cast<size_t>(nr));
        p += 8 * nr;
      } else {
        if (f->swap) jx_swap_bytes(p, 4, static_cast<size_t>(nr));
        for (int i = 0; i < nr; ++i, p += 4) {
          float x;
          std::memcpy(&x, p, 4);
          rd[i] = x;
        }
      }
      if (f->I == 4) {
        if (f->swap) jx_swap_bytes(p, 4, static_cast<size_t>(ni));
        if (ni > 0) std::memcpy(id, p, 4 * static_cast<size_t>(ni));
        p += 4 * ni;
      } else {
        if (f->swap) jx_swap_bytes(p, 8, static_cast<size_t>(ni));
        for (int i = 0; i < ni; ++i, p += 8) {
          int64_t x;
          std::memcpy(&x, p, 8);
          if (x < INT32_MIN || x > INT32_MAX) return GMF_ERR_READ;
          id[i] = static_cast<int>(x);
        }
      }
    }
  }
  return GMF_OK;
}

void gmf_reuse_text_index(int on) { g_reuse_text_index = on ? 1 : 0; }

int gmf_is_binary(const GmfFile* f) { return f != nullptr && f->binary ? 1 : 0; }

int gmf_get_line(GmfFile* f, int code, double* reals, int* ints) {
  return gmf_get_block(f, code, 1, reals, ints);
}

int gmf_set_kwd(GmfFile* f, int code, int64_t count, int number_of_fields, const int* types) {
  if (f == nullptr || !f->writing || f->decl_left != 0 || count < 0) return GMF_ERR_WRITE;
  const Keyword* k = code > 0 && code <= kMaxCode ? keyword_of(code) : nullptr;
  if (k == nullptr || !k->has_count) return GMF_ERR_WRITE;
  std::vector<int> tv;
  if (k->solution) {
    if (number_of_fields < 1 || number_of_fields > GMF_MAX_FIELDS || types == nullptr)
      return GMF_ERR_WRITE;
    for (int i = 0; i < number_of_fields; ++i)
      if (gmf_field_size(types[i], f->dim) == 0) return GMF_ERR_WRITE;
    try {
      tv.assign(types, types + number_of_fields);
    } catch (const std::bad_alloc&) {
      return GMF_ERR_MEMORY;
    }
  }
  f->decl_code = code;
  f->decl_left = count;
  f->decl_reals = reals_of(*k, f->dim, tv);
  f->decl_ints = k->ints;
  if (f->binary) {
    const int C = f->version == 4 ? 8 : 4;
    const int64_t head = 4 + f->P + C + (k->solution ? 4 + 4 * static_cast<int64_t>(tv.size()) : 0);
    const int64_t lb = static_cast<int64_t>(f->decl_reals) * f->R +
                       static_cast<int64_t>(f->decl_ints) * f->I;
    if (lb > 0 && count > (std::numeric_limits<int64_t>::max() / 2) / lb) return GMF_ERR_WRITE;
    const int64_t next = f->wpos + head + count * lb;
    // Versions 1 and 2 hold positions in 32 bits.
    if (f->P == 4 && next > std::numeric_limits<int32_t>::max()) return GMF_ERR_WRITE;
    put_int_bin(f, code, 4);
    put_int_bin(f, next, f->P);
    put_int_bin(f, count, C);
    if (k->solution) {
      put_int_bin(f, static_cast<int64_t>(tv.size()), 4);
      for (int t : tv) put_int_bin(f, t, 4);
    }
  } else {
    put_text(f, "\n");
    put_text(f, k->name);
    put_text(f, "\n");
    put_int_text(f, count);
    put_text(f, "\n");
    if (k->solution) {
      put_int_text(f, static_cast<int64_t>(tv.size()));
      put_text(f, " ");
      for (int t : tv) {
        put_int_text(f, t);
        put_text(f, " ");
      }
      put_text(f, "\n");
    }
  }
  return GMF_OK;
}

int gmf_set_line(GmfFile* f, int code, const double* reals, const int* ints) {
  if (f == nullptr || !f->writing || code != f->decl_code || f->decl_left < 1) return GMF_ERR_WRITE;
  put_line(f, reals, ints, false);
  --f->decl_left;
  return GMF_OK;
}

int gmf_set_block(GmfFile* f, int code, int64_t count, const double* reals, const int* ints) {
  if (f == nullptr || !f->writing || code != f->decl_code || count < 0 || count > f->decl_left)
    return GMF_ERR_WRITE;
  const int nr = f->decl_reals, ni = f->decl_ints;
  // Lines of 4-byte integers only, binary: the block as it is.
  if (f->binary && nr == 0 && f->I == 4) {
    const size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(ni) * 4;
    if (bytes >= kWriteCap / 4) {
      // A large block goes to the file as it is, past the buffer.
      flush_out(f);
      if (std::fwrite(ints, 1, bytes, f->fp) != bytes) f->werr = true;
      f->wpos += static_cast<int64_t>(bytes);
    } else {
      put_bytes(f, ints, bytes);
    }
  } else if (vertex_lines(f, nr, ni, reals, ints)) {
    if (nr == 3)
      put_binary_lines<3, 1>(f, count, reals, ints);
    else
      put_binary_lines<2, 1>(f, count, reals, ints);
  } else {
    for (int64_t l = 0; l < count; ++l)
      put_line(f, reals ? reals + l * nr : nullptr, ints ? ints + l * ni : nullptr, true);
  }
  f->decl_left -= count;
  return GMF_OK;
}

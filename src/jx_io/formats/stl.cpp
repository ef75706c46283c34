// STL surface files: reader (vertex merging through the octree) and writer.
#include "jx_io/formats/stl.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "jx/jx.h"
#include "jx/jx_record.h"
#include "jx/jx_scan.h"
#include "jx/jx_text.h"
#include "jx3/jx3_bnd.h"
#include "jx3/jx3_octree.h"

namespace {

constexpr const char* kReadError = "*** ERROR : error reading STL grid file ***";
constexpr const char* kWriteError = "*** ERROR : error writing STL surface grid file ***";

// Binary layout.
constexpr int kHeaderBytes = 80;
constexpr int kFacetBytes = 50;
constexpr int64_t kFacetBlock = 2048;  // facets moved per read or write

// Merge factor of the reader.
double g_merge_factor = 0.05;

// Bounding box found by pass 1 for pass 2: xmin, xmax, ymin, ymax, zmin,
// zmax.  It starts as all zeros, so it always holds the origin.
double g_box[6] = {0, 0, 0, 0, 0, 0};

int read_error() {
  jx_error_message(kReadError);
  return 1;
}

int write_error() {
  jx_error_message(kWriteError);
  return 1;
}

int fail(const char* line) {
  jx_error_message(line);
  return 1;
}

void widen_box(const Dbl3& v) {
  g_box[0] = std::min(g_box[0], v[0]);
  g_box[1] = std::max(g_box[1], v[0]);
  g_box[2] = std::min(g_box[2], v[1]);
  g_box[3] = std::max(g_box[3], v[1]);
  g_box[4] = std::min(g_box[4], v[2]);
  g_box[5] = std::max(g_box[5], v[2]);
}

bool finite(const Dbl3& v) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

double edge_squared(const Dbl3& a, const Dbl3& b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz;
}

double edge(const Dbl3& a, const Dbl3& b) { return std::sqrt(edge_squared(a, b)); }

// ---- pass 2: merging ----------------------------------------------------

// The octree over the pass-1 box, the points of its leaves and the nodes made
// so far.
class Merger {
 public:
  Merger(GridArrays& g, int node_bound, const char* insert_error)
      : g_(g), node_bound_(node_bound), insert_error_(insert_error) {}
  ~Merger() { jx3_free_octree(root_); }
  Merger(const Merger&) = delete;
  Merger& operator=(const Merger&) = delete;

  // Builds the tree; 0 or 1 after its line.
  int start() {
    // Depth from the expected node count: 2 below 100000, 5 from 400000 on.
    const int depth = std::clamp(static_cast<int>(std::floor(node_bound_ / 100000.0)) + 1, 2, 5);
    root_ = jx3_create_octree(g_box[0], g_box[1], g_box[2], g_box[3], g_box[4], g_box[5], 0, depth);
    if (root_ == nullptr || jx3_octree_leaf_index(root_, depth, index_) != 0 ||
        jx3_packed_leaves_init(index_, points_) != 0)
      return fail("*** ERROR : Unable to create octree ***");
    return 0;
  }

  // The node of vertex v with merge distance t: an existing one within t,
  // else a new one.  0, or 1 after its line.  The leaves keep packed copies
  // of their points (numbered 1, 2, ... as the tree would number them).
  int merge(const Dbl3& v, double t, int& number) {
    const int found = jx3_search_octree_packed(index_, points_, t, v);
    if (found > 0) {
      number = found;
      return 0;
    }
    // Never more nodes than the arrays were sized for.
    if (nodes_ >= node_bound_) return read_error();
    const int64_t cell = jx3_octree_insert_cell(index_, v);
    if (cell < 0) return fail(insert_error_);
    const int k = nodes_ + 1;
    if (jx3_packed_leaves_add(points_, cell, v, k) != 0)
      return fail("*** ERROR : Unable to allocate octree pointlist. ***");
    g_.Coordinates[k] = v;
    nodes_ = k;
    number = k;
    return 0;
  }

  int nodes() const { return nodes_; }

 private:
  GridArrays& g_;
  int node_bound_;
  const char* insert_error_;
  OctreeNode* root_ = nullptr;
  OctreeLeafIndex index_;
  OctreePackedLeaves points_;
  int nodes_ = 0;
};

// A pass-1 bound of facets the arrays of pass 2 can take.
bool arrays_hold(const GridArrays& g, int facets, int nodes) {
  return facets == 0 ||
         (g.Coordinates.size() >= int64_t{nodes} + 1 &&
          g.Surf_Tria_Connectivity.size() >= int64_t{facets} + 1 &&
          (!g.Surf_ID.present() || g.Surf_ID.size() >= int64_t{facets} + 1));
}

// ---- ASCII ----------------------------------------------------------------

// Blank characters of a line: one table load instead of five compares.
struct SpaceTable {
  bool is[256] = {};
  constexpr SpaceTable() {
    for (unsigned char c : {' ', '\t', '\r', '\v', '\f'}) is[c] = true;
  }
};
constexpr SpaceTable kSpace;

bool is_space(char c) { return kSpace.is[static_cast<unsigned char>(c)]; }

// Next whitespace-separated token of line from position i.
std::string_view next_token(std::string_view line, size_t& i) {
  while (i < line.size() && is_space(line[i])) ++i;
  const size_t start = i;
  while (i < line.size() && !is_space(line[i])) ++i;
  return line.substr(start, i - start);
}

// Whole lines of a text stream (any length), read in blocks.  (Mapping the
// file instead was measured slower here: the copy into a small buffer that
// stays in the cache costs less than scanning freshly mapped pages.)
class LineSource {
 public:
  explicit LineSource(FILE* file) : file_(file) {}

  // Next line without its "\n"; false at the end of the file, or when the
  // stream cannot be read on (failed() then tells).
  bool next(std::string_view& line) {
    for (;;) {
      if (const char* e = find_newline(); e != nullptr) {
        line = std::string_view(pos_, static_cast<size_t>(e - pos_));
        pos_ = e + 1;
        return true;
      }
      if (eof_) {
        if (pos_ >= end_) return false;
        line = std::string_view(pos_, static_cast<size_t>(end_ - pos_));
        pos_ = end_;
        return true;
      }
      if (!fill()) {
        failed_ = true;
        return false;
      }
    }
  }

  bool failed() const { return failed_; }

 private:
  // Small enough to stay in the cache between the copy and the scan.
  static constexpr size_t kBlock = size_t{1} << 18;
  // Bytes kept after the data so that the newline search may look at 16
  // bytes at a time.
  static constexpr size_t kPad = 16;

  // The first "\n" in the data not yet given out, or null.
  const char* find_newline() const {
#if defined(__SSE2__)
    // Lines are short: a few 16-byte compares find the end without a call.
    const __m128i nl = _mm_set1_epi8('\n');
    for (const char* p = pos_; p < end_; p += 16) {
      const unsigned mask = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), nl)));
      if (mask != 0) {
        const char* e = p + __builtin_ctz(mask);
        return e < end_ ? e : nullptr;
      }
    }
    return nullptr;
#else
    return pos_ < end_ ? static_cast<const char*>(std::memchr(pos_, '\n', static_cast<size_t>(end_ - pos_)))
                       : nullptr;
#endif
  }

  bool fill() {
    const size_t keep = static_cast<size_t>(end_ - pos_);
    if (keep > 0 && pos_ != buf_.data()) std::memmove(buf_.data(), pos_, keep);
    const size_t room = buf_.empty() ? 0 : buf_.size() - kPad;
    try {
      if (room == 0) buf_.resize(kBlock + kPad);
      else if (keep == room) buf_.resize(2 * room + kPad);
    } catch (const std::bad_alloc&) {
      return false;
    }
    // Text bytes: nothing to swap, and the buffer's pages are in place
    // after the first block.
    const size_t got = std::fread(buf_.data() + keep, 1, buf_.size() - kPad - keep, file_);
    if (got == 0) {
      if (std::ferror(file_)) return false;
      eof_ = true;
    }
    pos_ = buf_.data();
    end_ = buf_.data() + keep + got;
    return true;
  }

  FILE* file_;
  std::vector<char> buf_;
  const char* pos_ = nullptr;
  const char* end_ = nullptr;
  bool eof_ = false;
  bool failed_ = false;
};

// The next number of line from position i: the whole token must be a
// number.
bool next_number(std::string_view line, size_t& i, double& v) {
  while (i < line.size() && is_space(line[i])) ++i;
  const char* first = line.data() + i;
  const char* last = line.data() + line.size();
  if (const char* end = jx_scan_plain_double(first, last, v); end != nullptr && (end == last || is_space(*end))) {
    i = static_cast<size_t>(end - line.data());
    return true;
  }
  auto r = std::from_chars(first, last, v, std::chars_format::general);
  if (r.ec == std::errc() && (r.ptr == last || is_space(*r.ptr))) {
    i = static_cast<size_t>(r.ptr - line.data());
    return true;
  }
  // Forms the fast path does not take ("+1", hexadecimal, out of range).
  return jx_parse_double(next_token(line, i), v);
}

enum class Keyword { other, solid, facet, outer, vertex, endloop };

Keyword keyword_of(std::string_view t) {
  switch (t.size()) {
    case 5:
      if (t == "solid") return Keyword::solid;
      if (t == "facet") return Keyword::facet;
      if (t == "outer") return Keyword::outer;
      break;
    case 6:
      if (t == "vertex") return Keyword::vertex;
      break;
    case 7:
      if (t == "endloop") return Keyword::endloop;
      break;
    default:
      break;
  }
  return Keyword::other;
}

// Recently read vertex lines and their values.  Every vertex of a closed
// surface is listed in about six facets, mostly near each other in the
// file, so most vertex lines repeat one read shortly before: their values
// are taken from here instead of being parsed again (the same text gives
// the same values).
class VertexCache {
 public:
  static constexpr size_t kLongest = 64;  // longer texts are not kept

  VertexCache() {
    try {
      slot_.resize(kSlots);
    } catch (const std::bad_alloc&) {
      slot_.clear();  // then every line is parsed
    }
  }

  // The values of text, or null when it is not kept.
  const Dbl3* find(std::string_view text) {
    if (slot_.empty() || text.size() > kLongest) return nullptr;
    Slot& s = slot_[hash(text) & (kSlots - 1)];
    last_ = &s;
    if (s.len != text.size() || !same_text(s.text, text.data(), text.size())) return nullptr;
    return &s.value;
  }

  // Keeps text (just looked up by find) with its values.
  void keep(std::string_view text, const Dbl3& value) {
    if (slot_.empty() || text.size() > kLongest) return;
    last_->len = static_cast<uint32_t>(text.size());
    std::memcpy(last_->text, text.data(), text.size());
    last_->value = value;
  }

 private:
  static constexpr size_t kSlots = 2048;  // a power of two
  struct Slot {
    uint32_t len = UINT32_MAX;  // empty
    Dbl3 value{};
    char text[kLongest];
  };

  // a[0..n) == b[0..n) for the short texts kept here, a word at a time.
  static bool same_text(const char* a, const char* b, size_t n) {
    if (n < 8) return std::memcmp(a, b, n) == 0;
    uint64_t diff = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) diff |= load8(a + i) ^ load8(b + i);
    if (i < n) diff |= load8(a + n - 8) ^ load8(b + n - 8);
    return diff == 0;
  }

  static uint64_t load8(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  }

  // The words of the text multiplied independently (no chain of
  // multiplies to wait for), the last one overlapping when the length is
  // not a multiple of eight.
  static uint64_t hash(std::string_view t) {
    constexpr uint64_t k1 = 0x9E3779B97F4A7C15ull, k2 = 0xC2B2AE3D27D4EB4Full;
    const size_t n = t.size();
    const char* p = t.data();
    uint64_t h = n * k2;
    if (n < 8) {
      uint64_t w = 0;
      for (size_t i = 0; i < n; ++i) w = (w << 8) | static_cast<unsigned char>(p[i]);
      h += w * k1;
    } else {
      uint64_t a = 0, b = 0;
      size_t i = 0;
      for (; i + 16 <= n; i += 16) {
        a += load8(p + i) * k1;
        b += load8(p + i + 8) * k2;
        a = (a << 31) | (a >> 33);
      }
      if (i + 8 <= n) {
        a += load8(p + i) * k2;
        i += 8;
      }
      if (i < n) b += load8(p + n - 8) * k1;
      h += a ^ b;
    }
    h ^= h >> 29;
    h *= k1;
    return h ^ (h >> 32);
  }

  std::vector<Slot> slot_;
  Slot* last_ = nullptr;
};

int fewer_than_3() { return fail("*** ERROR : Fewer than 3 vertices listed for triangle found ***"); }
int more_than_3() { return fail("*** ERROR : More than 3 vertices listed for triangle found ***"); }

// Both passes go through the same lines with the same checks; pass 2
// (merger given) also builds the grid.
int read_ascii(FILE* file, int Message_Flag, GridArrays& g, Merger* merger) {
  const int facet_bound = g.Number_of_Surf_Trias;
  LineSource in(file);
  VertexCache recent;
  int64_t facets = 0;  // facet lines so far
  int kept = 0;        // facets stored (pass 2)
  int solid = 0;       // surface ID of the faces read now
  int nv = 0;          // vertices of the current facet
  bool stray = false;  // a line that is no solid/endsolid line (or blank)
  Dbl3 v[3];
  std::string_view line;
  while (in.next(line)) {
    size_t i = 0;
    while (i < line.size() && is_space(line[i])) ++i;
    // Vertex lines are most of the file: their keyword is checked first.
    std::string_view word;
    Keyword key;
    if (line.size() - i >= 6 && std::memcmp(line.data() + i, "vertex", 6) == 0 &&
        (line.size() - i == 6 || is_space(line[i + 6]))) {
      word = line.substr(i, 6);
      i += 6;
      key = Keyword::vertex;
    } else {
      word = next_token(line, i);
      key = keyword_of(word);
    }
    switch (key) {
      case Keyword::solid:
        ++solid;
        break;
      case Keyword::facet:
        if (facets > 0 && nv < 3) return fewer_than_3();
        ++facets;
        nv = 0;
        if (facets > INT_MAX / 3) return read_error();
        if (merger != nullptr && facets > facet_bound) return read_error();
        break;
      case Keyword::outer:
        // A second loop in one facet would give it more vertices.
        if (nv > 0) return more_than_3();
        break;
      case Keyword::vertex: {
        if (facets == 0) return read_error();
        if (nv == 3) return more_than_3();
        Dbl3& p = v[nv];
        const std::string_view text = line.substr(i);
        const Dbl3* known = recent.find(text);
        if (known != nullptr) {
          // Read before in this pass: already checked and in the box.
          p = *known;
          ++nv;
          if (merger == nullptr) break;
        } else {
          for (int k = 0; k < 3; ++k)
            if (!next_number(line, i, p[k])) return read_error();
          if (!finite(p)) return read_error();
          recent.keep(text, p);
          ++nv;
          if (merger == nullptr) {
            widen_box(p);
            break;
          }
        }
        if (nv < 3) break;
        // The facet is complete: merge its vertices in order.
        // (The root of the shortest squared edge is the shortest edge: the
        // square root is rounded monotonically.)
        const double shortest_squared = std::min(
            {edge_squared(v[0], v[1]), edge_squared(v[1], v[2]), edge_squared(v[2], v[0])});
        const double t = g_merge_factor * std::sqrt(shortest_squared);
        Int3 n{};
        for (int k = 0; k < 3; ++k)
          if (merger->merge(v[k], t, n[k]) != 0) return 1;
        if (n[0] == n[1] || n[1] == n[2] || n[2] == n[0]) {
          // A collapsed facet is left out; its slot goes to the next one.
          if (Message_Flag > 0)
            jx_message_f("JX_IO    : Skipped tria-face =%10i Duplicate Connectivity", kept + 1);
          break;
        }
        ++kept;
        g.Surf_Tria_Connectivity[kept] = n;
        if (g.Surf_ID.present()) g.Surf_ID[kept] = solid;
        break;
      }
      case Keyword::endloop:
        if (nv < 3) return fewer_than_3();
        break;
      case Keyword::other:
        if (!word.empty() && word != "endsolid") stray = true;
        break;
    }
  }
  if (in.failed()) return read_error();
  if (facets > 0 && nv < 3) return fewer_than_3();
  // A solid without facets (what this writer makes of a grid without faces)
  // is the empty grid; any other file without facets is refused.
  if (facets == 0 && solid > 0 && !stray) {
    g.Number_of_Surf_Trias = 0;
    g.Number_of_Nodes = 0;
    return 0;
  }
  if (facets == 0) {
    jx_error_message(kReadError);
    jx_error_message("no STL facet found: a binary STL file needs the .lb4 (or .b4) format suffix");
    return 1;
  }
  if (merger == nullptr) {
    g.Number_of_Surf_Trias = static_cast<int>(facets);
    g.Number_of_Nodes = static_cast<int>(3 * facets);
  } else {
    g.Number_of_Surf_Trias = kept;
    g.Number_of_Nodes = merger->nodes();
  }
  return 0;
}

// ---- binary ---------------------------------------------------------------

uint32_t swap32(uint32_t x) {
  return (x >> 24) | ((x >> 8) & 0xFF00u) | ((x << 8) & 0xFF0000u) | (x << 24);
}

float get_float(const unsigned char* p, bool swap) {
  uint32_t u;
  std::memcpy(&u, p, 4);
  if (swap) u = swap32(u);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

void put_float(unsigned char* p, float f, bool swap) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  if (swap) u = swap32(u);
  std::memcpy(p, &u, 4);
}

// A facet count that does not fit the file: the read error, and a hint when
// the count read in the other byte order would fit.
int count_error(int32_t count, int64_t left) {
  jx_error_message(kReadError);
  const int32_t other = static_cast<int32_t>(swap32(static_cast<uint32_t>(count)));
  if (left >= 0 && other >= 0 && int64_t{kFacetBytes} * other <= left) {
    const bool big = jx_file_byte_order() == 4321;
    jx_error_message(big ? "the STL facet count fits the file only in little-endian byte order: use the .lb4 format suffix"
                         : "the STL facet count fits the file only in big-endian byte order: use the .b4 format suffix");
  }
  return 1;
}

// The vertices of the facets in file order, block by block:
// facet(first index, vertices[k][3]) for each block.  0 or 1 after the read
// error.
template <class Each>
int for_each_facet_block(FILE* file, int count, Each&& each) {
  const bool swap = jx_swap_needed();
  std::vector<unsigned char> buf;
  std::vector<std::array<Dbl3, 3>> vertices;
  try {
    buf.resize(static_cast<size_t>(std::min<int64_t>(count, kFacetBlock) * kFacetBytes));
    vertices.resize(static_cast<size_t>(std::min<int64_t>(count, kFacetBlock)));
  } catch (const std::bad_alloc&) {
    return read_error();
  }
  for (int64_t done = 0; done < count;) {
    const int64_t k = std::min<int64_t>(count - done, kFacetBlock);
    const size_t bytes = static_cast<size_t>(k * kFacetBytes);
    if (jx_fread(buf.data(), 1, bytes, file) != bytes) return read_error();
    for (int64_t f = 0; f < k; ++f) {
      const unsigned char* r = buf.data() + f * kFacetBytes + 12;  // past the normal
      for (int j = 0; j < 3; ++j)
        for (int a = 0; a < 3; ++a)
          vertices[static_cast<size_t>(f)][j][a] = static_cast<double>(get_float(r + 12 * j + 4 * a, swap));
    }
    if (int e = each(done, vertices.data(), k)) return e;
    done += k;
  }
  return 0;
}

int read_binary(FILE* file, GridArrays& g, Merger* merger) {
  // Header and facet count.
  char header[kHeaderBytes];
  int32_t count = 0;
  if (jx_fread(header, 1, kHeaderBytes, file) != static_cast<size_t>(kHeaderBytes) ||
      jx_fread(&count, 4, 1, file) != 1)
    return read_error();
  const int64_t left = jxrec::bytes_left(file);
  if (count < 0) return count_error(count, left);
  if (count == 0) {
    g.Number_of_Surf_Trias = 0;
    g.Number_of_Nodes = 0;
    return 0;
  }
  if (3 * int64_t{count} > INT_MAX) return read_error();
  if (left >= 0 && int64_t{kFacetBytes} * count > left) return count_error(count, left);
  if (merger != nullptr && count > g.Number_of_Surf_Trias) return read_error();

  if (merger == nullptr) {
    int e = for_each_facet_block(file, count, [](int64_t, const std::array<Dbl3, 3>* v, int64_t k) {
      for (int64_t f = 0; f < k; ++f)
        for (const Dbl3& p : v[f]) {
          if (!finite(p)) return read_error();
          widen_box(p);
        }
      return 0;
    });
    if (e != 0) return e;
    g.Number_of_Surf_Trias = count;
    g.Number_of_Nodes = 3 * count;
    return 0;
  }

  const double factor = g_merge_factor;
  int e = for_each_facet_block(file, count, [&](int64_t first, const std::array<Dbl3, 3>* v, int64_t k) {
    for (int64_t f = 0; f < k; ++f) {
      const std::array<Dbl3, 3>& p = v[f];
      if (!finite(p[0]) || !finite(p[1]) || !finite(p[2])) return read_error();
      // Each vertex merges within the shorter of its two edges.
      const double e01 = edge(p[0], p[1]), e12 = edge(p[1], p[2]), e20 = edge(p[2], p[0]);
      const double t[3] = {factor * std::min(e01, e20), factor * std::min(e01, e12),
                           factor * std::min(e12, e20)};
      Int3 n{};
      for (int j = 0; j < 3; ++j)
        if (merger->merge(p[j], t[j], n[j]) != 0) return 1;
      if (n[0] == n[1] || n[1] == n[2] || n[2] == n[0])
        return fail("*** ERROR : Duplicate connectivity for Triangle found ***");
      const int64_t tria = first + f + 1;
      g.Surf_Tria_Connectivity[tria] = n;
      if (g.Surf_ID.present()) g.Surf_ID[tria] = 1;
    }
    return 0;
  });
  if (e != 0) return e;
  g.Number_of_Surf_Trias = count;
  g.Number_of_Nodes = merger->nodes();
  return 0;
}

// ---- writing --------------------------------------------------------------

using Flt3 = std::array<float, 3>;

Flt3 single(const Dbl3& p) {
  return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
}

// a x b in single precision.
Flt3 cross(const Flt3& a, const Flt3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The unit vector of n in single precision; 0 0 0 when it has no length.
Flt3 unit(const Flt3& n) {
  const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (!(len > 0.0f)) return {0.0f, 0.0f, 0.0f};
  return {n[0] / len, n[1] / len, n[2] / len};
}

// unit() of the n vectors (x[k], y[k], z[k]), in place: the same
// single-precision operations in the same order, four at a time.
void unit_all(float* x, float* y, float* z, int64_t n) {
  int64_t k = 0;
#if defined(__SSE2__)
  const __m128 zero = _mm_setzero_ps();
  for (; k + 4 <= n; k += 4) {
    const __m128 vx = _mm_loadu_ps(x + k), vy = _mm_loadu_ps(y + k), vz = _mm_loadu_ps(z + k);
    const __m128 len = _mm_sqrt_ps(
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(vx, vx), _mm_mul_ps(vy, vy)), _mm_mul_ps(vz, vz)));
    const __m128 has = _mm_cmpgt_ps(len, zero);  // false for NaN
    _mm_storeu_ps(x + k, _mm_and_ps(has, _mm_div_ps(vx, len)));
    _mm_storeu_ps(y + k, _mm_and_ps(has, _mm_div_ps(vy, len)));
    _mm_storeu_ps(z + k, _mm_and_ps(has, _mm_div_ps(vz, len)));
  }
#endif
  for (; k < n; ++k) {
    const Flt3 u = unit({x[k], y[k], z[k]});
    x[k] = u[0];
    y[k] = u[1];
    z[k] = u[2];
  }
}

Flt3 minus(const Flt3& a, const Flt3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// Where the facets go: ASCII text or binary blocks.
class FacetSink {
 public:
  FacetSink(FILE* file, int format) : file_(file), ascii_(format == 1), text_(file) {}

  bool begin(int64_t facets) {
    if (ascii_) {
      // Without the memory for it the text is simply made every time.
      try {
        node_text_.assign(kNodeTextSlots, NodeText{});
      } catch (const std::bad_alloc&) {
        node_text_.clear();
      }
      return true;
    }
    char header[kHeaderBytes];
    std::memset(header, ' ', sizeof header);
    std::memcpy(header, "JX_IO", 5);
    const int32_t count = static_cast<int32_t>(facets);
    try {
      buf_.resize(static_cast<size_t>(kFacetBlock * kFacetBytes));
      normal_.resize(static_cast<size_t>(3 * kFacetBlock));
    } catch (const std::bad_alloc&) {
      return false;
    }
    return jx_fwrite(header, 1, kHeaderBytes, file_) == static_cast<size_t>(kHeaderBytes) &&
           jx_fwrite(&count, 4, 1, file_) == 1;
  }

  void solid(int id) {
    if (!ascii_) return;
    text_.put_text("solid ID");
    text_.put_int(id);
    text_.put_char('\n');
  }

  // A grid without faces: one solid without facets, which STL readers
  // (this one too) read as an empty surface.
  void empty_solid() {
    if (ascii_) text_.put_text("solid\nendsolid\n");
  }

  void end_solid() {
    if (ascii_) text_.put_text("endsolid\n");
  }

  // A tria of the nodes id[0..2] at a, b, c; its normal is the unit
  // vector of (b - a) x (c - a) in single precision.  In binary files of
  // machine order the vertices go straight into the block and the normal
  // is made from them there.
  void tria(const int* id, const Dbl3& a, const Dbl3& b, const Dbl3& c) {
    if (ascii_ || swap_) {
      const Flt3 p0 = single(a), p1 = single(b), p2 = single(c);
      facet(cross(minus(p1, p0), minus(p2, p0)), id, p0, p1, p2);
      return;
    }
    unsigned char* w = buf_.data() + used_ * kFacetBytes;
    const float v[9] = {static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2]),
                        static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2]),
                        static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
    std::memcpy(w + 12, v, sizeof v);
    w[48] = w[49] = 0;
    const float e1[3] = {v[3] - v[0], v[4] - v[1], v[5] - v[2]};
    const float e2[3] = {v[6] - v[0], v[7] - v[1], v[8] - v[2]};
    float* nx = normal_.data();
    nx[used_] = e1[1] * e2[2] - e1[2] * e2[1];
    nx[kFacetBlock + used_] = e1[2] * e2[0] - e1[0] * e2[2];
    nx[2 * kFacetBlock + used_] = e1[0] * e2[1] - e1[1] * e2[0];
    if (++used_ == kFacetBlock) flush();
  }

  // A facet of the nodes id[0..2] at a, b, c; its normal is the unit
  // vector of n.  Binary normals are made unit a block at a time.
  void facet(const Flt3& n, const int* id, const Flt3& a, const Flt3& b, const Flt3& c) {
    if (ascii_) {
      text_.put_text(" facet normal ");
      put3(unit(n));
      text_.put_text("  outer loop\n");
      vertex(id[0], a);
      vertex(id[1], b);
      vertex(id[2], c);
      text_.put_text("  endloop\n endfacet\n");
      return;
    }
    unsigned char* w = buf_.data() + used_ * kFacetBytes;
    const float v[9] = {a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]};
    if (swap_) {
      const Flt3 u = unit(n);
      for (int k = 0; k < 3; ++k) put_float(w + 4 * k, u[static_cast<size_t>(k)], true);
      for (int k = 0; k < 9; ++k) put_float(w + 12 + 4 * k, v[k], true);
    } else {
      float* nx = normal_.data();
      nx[used_] = n[0];
      nx[kFacetBlock + used_] = n[1];
      nx[2 * kFacetBlock + used_] = n[2];
      std::memcpy(w + 12, v, sizeof v);
    }
    w[48] = w[49] = 0;
    if (++used_ == kFacetBlock) flush();
  }

  // True when everything so far reached the file.
  bool finish() {
    if (ascii_) return text_.finish();
    flush();
    return ok_;
  }

 private:
  // The text "x y z\n" of a recently written node.  A closed surface uses
  // every node in about six facets, mostly near each other in face order,
  // so most vertex lines are copied from here instead of printed again.
  static constexpr size_t kNodeTextSlots = 8192;  // a power of two
  struct NodeText {
    int node = 0;  // 0: empty
    int len = 0;
    char text[72];
  };

  void vertex(int node, const Flt3& p) {
    text_.put_text("   vertex ");
    if (node_text_.empty()) {
      put3(p);
      return;
    }
    NodeText& slot = node_text_[static_cast<size_t>(node) & (kNodeTextSlots - 1)];
    if (slot.node != node) {
      char t[3 * 32 + 4];
      int k = jx_format_g15f(p[0], t);
      t[k++] = ' ';
      k += jx_format_g15f(p[1], t + k);
      t[k++] = ' ';
      k += jx_format_g15f(p[2], t + k);
      t[k++] = '\n';
      if (static_cast<size_t>(k) > sizeof slot.text) {
        text_.put_text(std::string_view(t, static_cast<size_t>(k)));
        return;
      }
      std::memcpy(slot.text, t, static_cast<size_t>(k));
      slot.len = k;
      slot.node = node;
    }
    text_.put_text(std::string_view(slot.text, static_cast<size_t>(slot.len)));
  }

  void put3(const Flt3& v) {
    text_.put_g15f(v[0]);
    text_.put_char(' ');
    text_.put_g15f(v[1]);
    text_.put_char(' ');
    text_.put_g15f(v[2]);
    text_.put_char('\n');
  }
  void flush() {
    if (!swap_ && used_ > 0) {
      float* nx = normal_.data();
      float* ny = nx + kFacetBlock;
      float* nz = ny + kFacetBlock;
      unit_all(nx, ny, nz, used_);
      for (int64_t k = 0; k < used_; ++k) {
        const float u[3] = {nx[k], ny[k], nz[k]};
        std::memcpy(buf_.data() + k * kFacetBytes, u, sizeof u);
      }
    }
    const size_t bytes = static_cast<size_t>(used_ * kFacetBytes);
    if (bytes > 0 && jx_fwrite(buf_.data(), 1, bytes, file_) != bytes) ok_ = false;
    used_ = 0;
  }

  FILE* file_;
  bool ascii_;
  bool swap_ = jx_swap_needed();
  JxTextWriter text_;
  std::vector<NodeText> node_text_;
  std::vector<unsigned char> buf_;
  std::vector<float> normal_;  // x, y, z of the block's normals, kFacetBlock each
  int64_t used_ = 0;
  bool ok_ = true;
};

bool nodes_within(const int* a, int64_t n, int nodes) {
  if (n <= 0) return true;
  int lo = 1, hi = nodes;
  jx_int_min_max(a, n, &lo, &hi);
  return lo >= 1 && hi <= nodes;
}

}  // namespace

double jx_io_get_stl_merge_factor() { return g_merge_factor; }
void jx_io_set_stl_merge_factor(double factor) { g_merge_factor = factor; }

void jx_io_stl_bounding_box(double box[6]) {
  for (int i = 0; i < 6; ++i) box[i] = g_box[i];
}

int jx_io_read_stl_grid_file(FILE* file, int format, int Message_Flag, int pass, GridArrays& g) {
  const bool ascii = format == 1;
  if (!ascii && format != 5 && format != -5) {
    g.Number_of_Nodes = 0;
    g.Number_of_Surf_Trias = 0;
    return fail("*** ERROR : Only formatted ASCII or binary float formats are supported for STL files ***");
  }
  if (pass == 1) {
    for (double& b : g_box) b = 0.0;
    g.Number_of_Surf_Quads = 0;
    return ascii ? read_ascii(file, Message_Flag, g, nullptr) : read_binary(file, g, nullptr);
  }

  // Pass 2: the counts of pass 1 bound what may be made.
  const int facets = g.Number_of_Surf_Trias;
  const int nodes = g.Number_of_Nodes;
  if (facets < 0 || nodes < 0 || !arrays_hold(g, facets, nodes)) return read_error();
  Merger merger(g, nodes, ascii ? "*** ERROR : Unable to add point to octree ***"
                                : "*** ERROR : Unable to insert point into BSP tree ***");
  if (facets > 0 && merger.start() != 0) return 1;
  return ascii ? read_ascii(file, Message_Flag, g, &merger) : read_binary(file, g, &merger);
}

// Groups up to this many are written by one scan of the faces each.
constexpr size_t kScannedGroups = 32;

int jx_io_write_stl_grid_file(FILE* file, int format, int& Number_of_Written_Nodes,
                              const GridArrays& g) {
  // Check inputs.
  Number_of_Written_Nodes = 0;
  const int nn = g.Number_of_Nodes, nt = g.Number_of_Surf_Trias, nq = g.Number_of_Surf_Quads;
  if (format != 1 && format != 5 && format != -5) return write_error();
  if (nn < 0 || nt < 0 || nq < 0) return write_error();
  const int64_t nf = int64_t{nt} + nq;
  const int64_t facets = int64_t{nt} + 2 * int64_t{nq};
  if (facets > INT_MAX) return write_error();
  if ((nt > 0 && g.Surf_Tria_Connectivity.size() < nt + 1) ||
      (nq > 0 && g.Surf_Quad_Connectivity.size() < nq + 1) ||
      (nf > 0 && g.Coordinates.size() < nn + 1) ||
      (g.Surf_ID.present() && g.Surf_ID.size() < nf + 1))
    return write_error();
  // A face node outside the grid has no coordinates to write.
  if ((nt > 0 && !nodes_within(g.Surf_Tria_Connectivity[1].data(), 3 * int64_t{nt}, nn)) ||
      (nq > 0 && !nodes_within(g.Surf_Quad_Connectivity[1].data(), 4 * int64_t{nq}, nn)))
    return write_error();

  // Nodes used by the faces: all of them when the read found so, else
  // counted.
  if (jx_io_every_node_on_faces(g)) {
    Number_of_Written_Nodes = nn;
  } else {
    JxArray<int> map;
    int written = 0;
    if (int err = jx3_keep_bnd_nodes(0, written, nn, nt, nq, g.Surf_Tria_Connectivity.data(),
                                     g.Surf_Quad_Connectivity.data(), map))
      return err;
    Number_of_Written_Nodes = written;
  }

  // The surface IDs present, ascending, and the faces of each in order:
  // trias first, then quads.
  const int* id = g.Surf_ID.present() ? g.Surf_ID.data() : nullptr;
  std::vector<int> ids, tria_order, quad_order, tria_start, quad_start;
  // For a few groups: the first and last tria and quad of each, so that a
  // group's faces (mostly one stretch of the face list) are looked for in
  // its own stretch only.  Empty stretches are (1, 0).
  std::vector<int> tria_from, tria_to, quad_from, quad_to;
  try {
    if (nf > 0 && id != nullptr) {
      // IDs in a narrow range (the usual few boundary groups) are found
      // with one byte per value of the range, not an int per face.
      int lo = id[1], hi = id[1];
      jx_int_min_max(id + 1, nf, &lo, &hi);
      const int64_t range = int64_t{hi} - lo + 1;
      if (range <= nf / 4 + 256) {
        std::vector<unsigned char> seen(static_cast<size_t>(range), 0);
        for (int64_t i = 1; i <= nf; ++i) seen[static_cast<size_t>(int64_t{id[i]} - lo)] = 1;
        for (int64_t r = 0; r < range; ++r)
          if (seen[static_cast<size_t>(r)]) ids.push_back(static_cast<int>(lo + r));
        if (ids.size() > 1 && ids.size() <= kScannedGroups) {
          // Each value's group number, then one pass over the faces.
          for (size_t r = 0; r < ids.size(); ++r)
            seen[static_cast<size_t>(int64_t{ids[r]} - lo)] = static_cast<unsigned char>(r);
          tria_from.assign(ids.size(), 1);
          tria_to.assign(ids.size(), 0);
          quad_from.assign(ids.size(), 1);
          quad_to.assign(ids.size(), 0);
          auto stretch = [&](int first, int count, std::vector<int>& from, std::vector<int>& to) {
            for (int i = 1; i <= count; ++i) {
              const size_t r = seen[static_cast<size_t>(int64_t{id[first + i - 1]} - lo)];
              if (to[r] == 0) from[r] = i;
              to[r] = i;
            }
          };
          stretch(1, nt, tria_from, tria_to);
          stretch(nt + 1, nq, quad_from, quad_to);
        }
      } else {
        ids.resize(static_cast<size_t>(nf));
        ids.resize(static_cast<size_t>(jx_int_sorted_distinct(id + 1, nf, ids.data())));
      }
    } else if (nf > 0) {
      ids.assign(1, 1);
    }
    // A few groups are written by scanning the faces once per group; many
    // groups through face lists ordered by group.
    if (ids.size() > kScannedGroups) {
      auto bucket = [&](int first, int count, std::vector<int>& order, std::vector<int>& start) {
        start.assign(ids.size() + 1, 0);
        order.resize(static_cast<size_t>(count));
        std::vector<int> rank(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
          rank[static_cast<size_t>(i)] = static_cast<int>(
              std::lower_bound(ids.begin(), ids.end(), id[first + i]) - ids.begin());
          ++start[static_cast<size_t>(rank[static_cast<size_t>(i)]) + 1];
        }
        for (size_t r = 0; r < ids.size(); ++r) start[r + 1] += start[r];
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (int i = 0; i < count; ++i) order[static_cast<size_t>(fill[static_cast<size_t>(rank[static_cast<size_t>(i)])]++)] = i + 1;
      };
      bucket(1, nt, tria_order, tria_start);
      bucket(nt + 1, nq, quad_order, quad_start);
    }
  } catch (const std::bad_alloc&) {
    jx_error_message("*** ERROR 100360 : unable to malloc STL work arrays ***");
    return 100360;
  }

  // Write the groups.
  FacetSink out(file, format);
  if (!out.begin(facets)) return write_error();
  auto tria = [&](int i) {
    const Int3& c = g.Surf_Tria_Connectivity[i];
    out.tria(c.data(), g.Coordinates[c[0]], g.Coordinates[c[1]], g.Coordinates[c[2]]);
  };
  auto quad = [&](int j) {
    const Int4& c = g.Surf_Quad_Connectivity[j];
    const Flt3 p0 = single(g.Coordinates[c[0]]), p1 = single(g.Coordinates[c[1]]),
               p2 = single(g.Coordinates[c[2]]), p3 = single(g.Coordinates[c[3]]);
    const Flt3 n = cross(minus(p2, p0), minus(p3, p1));
    const int second[3] = {c[0], c[2], c[3]};
    out.facet(n, c.data(), p0, p1, p2);
    out.facet(n, second, p0, p2, p3);
  };
  if (ids.empty()) out.empty_solid();
  for (size_t r = 0; r < ids.size(); ++r) {
    out.solid(ids[r]);
    if (ids.size() == 1) {
      for (int i = 1; i <= nt; ++i) tria(i);
      for (int j = 1; j <= nq; ++j) quad(j);
    } else if (ids.size() <= kScannedGroups) {
      const int want = ids[r];
      const bool known = !tria_to.empty();
      const int t_to = known ? tria_to[r] : nt, q_to = known ? quad_to[r] : nq;
      for (int i = known ? tria_from[r] : 1; i <= t_to; ++i)
        if (id[i] == want) tria(i);
      for (int j = known ? quad_from[r] : 1; j <= q_to; ++j)
        if (id[nt + j] == want) quad(j);
    } else {
      for (int k = tria_start[r]; k < tria_start[r + 1]; ++k) tria(tria_order[static_cast<size_t>(k)]);
      for (int k = quad_start[r]; k < quad_start[r + 1]; ++k) quad(quad_order[static_cast<size_t>(k)]);
    }
    out.end_solid();
  }
  if (!out.finish()) return write_error();
  return 0;
}

int jx_io_stl_read_adapter(const GridReadCall& call, GridArrays& g) {
  return jx_io_read_stl_grid_file(call.Stream, call.Format, call.Message_Flag, call.Pass, g);
}

int jx_io_stl_write_adapter(const GridWriteCall& call, const GridArrays& g) {
  return jx_io_write_stl_grid_file(call.Stream, call.Format, *call.Number_of_Nodes_Written, g);
}

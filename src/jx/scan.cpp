// Fast passes over large flat int arrays.
//
// The range scan works on blocks of ints held in vector registers (AVX2
// where the processor has it, else compiler vector extensions, so it stays
// fast at any optimisation level and on any x86-64).  The marks and the
// gathers through a map test every number against the grid; with AVX2 a
// block of 8 numbers is tested at once, and a block all inside the grid is
// marked or renumbered without a branch per number.
#include "jx/jx_scan.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace {

// Four ints, one SSE register; comparisons give -1 (all bits set) or 0 per
// lane.
typedef int V4 __attribute__((vector_size(16)));

inline V4 vmin(V4 a, V4 b) {
  V4 m = a < b;
  return (a & m) | (b & ~m);
}
inline V4 vmax(V4 a, V4 b) {
  V4 m = a > b;
  return (a & m) | (b & ~m);
}

// True when 1 <= v <= top, in one unsigned compare (the subtraction is done
// unsigned, so INT_MIN cannot overflow).
inline bool in_grid(int v, unsigned top) { return static_cast<unsigned>(v) - 1u < top; }

inline V4 load(const int* p) {
  V4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

namespace {

// The same scan on 8-int AVX2 registers with the native min/max
// instructions (the SSE2 form above has to build them from compares and
// masks).  Returns the number of ints done, a multiple of 32.
__attribute__((target("avx2"))) int64_t min_max_avx2(const int* a, int64_t n, int* lo, int* hi) {
  int64_t i = 0;
  if (n < 32) return 0;
  __m256i l0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)), l1 = l0, l2 = l0, l3 = l0;
  __m256i h0 = l0, h1 = l0, h2 = l0, h3 = l0;
  for (; i + 32 <= n; i += 32) {
    const __m256i* p = reinterpret_cast<const __m256i*>(a + i);
    __m256i v0 = _mm256_loadu_si256(p), v1 = _mm256_loadu_si256(p + 1);
    __m256i v2 = _mm256_loadu_si256(p + 2), v3 = _mm256_loadu_si256(p + 3);
    l0 = _mm256_min_epi32(l0, v0); h0 = _mm256_max_epi32(h0, v0);
    l1 = _mm256_min_epi32(l1, v1); h1 = _mm256_max_epi32(h1, v1);
    l2 = _mm256_min_epi32(l2, v2); h2 = _mm256_max_epi32(h2, v2);
    l3 = _mm256_min_epi32(l3, v3); h3 = _mm256_max_epi32(h3, v3);
  }
  __m256i vl = _mm256_min_epi32(_mm256_min_epi32(l0, l1), _mm256_min_epi32(l2, l3));
  __m256i vh = _mm256_max_epi32(_mm256_max_epi32(h0, h1), _mm256_max_epi32(h2, h3));
  alignas(32) int sl[8], sh[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(sl), vl);
  _mm256_store_si256(reinterpret_cast<__m256i*>(sh), vh);
  int l = sl[0], h = sh[0];
  for (int k = 1; k < 8; ++k) {
    l = sl[k] < l ? sl[k] : l;
    h = sh[k] > h ? sh[k] : h;
  }
  *lo = l;
  *hi = h;
  return i;
}

bool has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

// True when the 8 numbers at a are all in 1..last (AVX2 compares).  Blocks
// found so need no test number by number: marking or renumbering them is a
// plain store or gather, and the per-number branches of the general loops
// (their cost, not the memory traffic, bounds those loops) go.
__attribute__((target("avx2"), always_inline)) inline bool block_in_grid(const int* a, __m256i one,
                                                                          __m256i top) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
  const __m256i out = _mm256_or_si256(_mm256_cmpgt_epi32(one, v), _mm256_cmpgt_epi32(v, top));
  return _mm256_testz_si256(out, out);
}

}  // namespace

void jx_int_min_max(const int* a, int64_t n, int* lo, int* hi) {
  if (n <= 0) return;
  int l = a[0], h = a[0];
  int64_t i = 0;
  if (has_avx2()) i = min_max_avx2(a, n, &l, &h);
  if (i == 0 && n >= 16) {
    // Four independent pairs of accumulators keep the pipeline busy.
    V4 l0 = load(a), l1 = l0, l2 = l0, l3 = l0;
    V4 h0 = l0, h1 = l0, h2 = l0, h3 = l0;
    for (; i + 16 <= n; i += 16) {
      V4 v0 = load(a + i), v1 = load(a + i + 4), v2 = load(a + i + 8), v3 = load(a + i + 12);
      l0 = vmin(l0, v0); h0 = vmax(h0, v0);
      l1 = vmin(l1, v1); h1 = vmax(h1, v1);
      l2 = vmin(l2, v2); h2 = vmax(h2, v2);
      l3 = vmin(l3, v3); h3 = vmax(h3, v3);
    }
    V4 vl = vmin(vmin(l0, l1), vmin(l2, l3));
    V4 vh = vmax(vmax(h0, h1), vmax(h2, h3));
    for (int k = 0; k < 4; ++k) {
      l = vl[k] < l ? vl[k] : l;
      h = vh[k] > h ? vh[k] : h;
    }
  }
  for (; i < n; ++i) {
    l = a[i] < l ? a[i] : l;
    h = a[i] > h ? a[i] : h;
  }
  *lo = l;
  *hi = h;
}

namespace {

// The general loops, which test every number.  The pointers are restrict:
// a byte store may alias anything, and would otherwise make the compiler
// reload them after every mark.

// Marks the numbers in 1..last; false when some number was not.
bool mark_tested(const int* __restrict a, int64_t from, int64_t to, unsigned char* __restrict used,
                 unsigned top) {
  unsigned outside = 0;
  int64_t i = from;
  for (; i + 4 <= to; i += 4) {
    const int v0 = a[i], v1 = a[i + 1], v2 = a[i + 2], v3 = a[i + 3];
    if (in_grid(v0, top)) used[v0] = 1; else outside = 1;
    if (in_grid(v1, top)) used[v1] = 1; else outside = 1;
    if (in_grid(v2, top)) used[v2] = 1; else outside = 1;
    if (in_grid(v3, top)) used[v3] = 1; else outside = 1;
  }
  for (; i < to; ++i) {
    if (in_grid(a[i], top)) used[a[i]] = 1; else outside = 1;
  }
  return outside == 0;
}

void renumber_tested(int* __restrict a, int64_t from, int64_t to, const int* __restrict map,
                     unsigned top) {
  int64_t i = from;
  for (; i + 4 <= to; i += 4) {
    const int v0 = a[i], v1 = a[i + 1], v2 = a[i + 2], v3 = a[i + 3];
    if (in_grid(v0, top)) a[i] = map[v0];
    if (in_grid(v1, top)) a[i + 1] = map[v1];
    if (in_grid(v2, top)) a[i + 2] = map[v2];
    if (in_grid(v3, top)) a[i + 3] = map[v3];
  }
  for (; i < to; ++i)
    if (in_grid(a[i], top)) a[i] = map[a[i]];
}

// The same loops over blocks of 8 checked with AVX2: a block all inside
// the grid is marked or renumbered without tests.  Return the number of
// ints done (a multiple of 8) and, for marking, whether some number was
// outside.
__attribute__((target("avx2"))) int64_t mark_blocks(const int* __restrict a, int64_t n,
                                                    unsigned char* __restrict used, int last,
                                                    bool* inside) {
  const __m256i one = _mm256_set1_epi32(1), top = _mm256_set1_epi32(last);
  bool all = true;
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    if (block_in_grid(a + i, one, top)) {
      used[a[i]] = 1;
      used[a[i + 1]] = 1;
      used[a[i + 2]] = 1;
      used[a[i + 3]] = 1;
      used[a[i + 4]] = 1;
      used[a[i + 5]] = 1;
      used[a[i + 6]] = 1;
      used[a[i + 7]] = 1;
    } else if (!mark_tested(a, i, i + 8, used, static_cast<unsigned>(last))) {
      all = false;
    }
  }
  *inside = all;
  return i;
}

__attribute__((target("avx2"))) int64_t renumber_blocks(int* __restrict a, int64_t n,
                                                        const int* __restrict map, int last) {
  const __m256i one = _mm256_set1_epi32(1), top = _mm256_set1_epi32(last);
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    if (block_in_grid(a + i, one, top)) {
      a[i] = map[a[i]];
      a[i + 1] = map[a[i + 1]];
      a[i + 2] = map[a[i + 2]];
      a[i + 3] = map[a[i + 3]];
      a[i + 4] = map[a[i + 4]];
      a[i + 5] = map[a[i + 5]];
      a[i + 6] = map[a[i + 6]];
      a[i + 7] = map[a[i + 7]];
    } else {
      renumber_tested(a, i, i + 8, map, static_cast<unsigned>(last));
    }
  }
  return i;
}

}  // namespace

void jx_int_renumber(int* a, int64_t n, const int* map, int last) {
  if (n <= 0 || last <= 0) return;
  const int64_t done = has_avx2() ? renumber_blocks(a, n, map, last) : 0;
  renumber_tested(a, done, n, map, static_cast<unsigned>(last));
}

void jx_int_mark(const int* a, int64_t n, int* map, int last, int value) {
  if (n <= 0 || last <= 0) return;
  const unsigned top = static_cast<unsigned>(last);
  for (int64_t i = 0; i < n; ++i)
    if (in_grid(a[i], top)) map[a[i]] = value;
}

void jx_byte_mark(const int* a, int64_t n, unsigned char* used, int last) {
  (void)jx_byte_mark_within(a, n, used, last);
}

bool jx_byte_mark_within(const int* a, int64_t n, unsigned char* used, int last) {
  if (n <= 0) return true;
  if (last <= 0) return false;
  bool inside = true;
  const int64_t done = has_avx2() ? mark_blocks(a, n, used, last, &inside) : 0;
  return mark_tested(a, done, n, used, static_cast<unsigned>(last)) && inside;
}

bool jx_int_is_identity(const int* map, int64_t n) {
  for (int64_t i = 1; i <= n; ++i)
    if (map[i] != i) return false;
  return true;
}

int64_t jx_int_sorted_distinct(const int* a, int64_t n, int* out) {
  if (n <= 0) return 0;
  int64_t k = 0;
  out[k++] = a[0];
  for (int64_t i = 1; i < n; ++i)
    if (a[i] != a[i - 1]) out[k++] = a[i];
  std::sort(out, out + k);
  return std::unique(out, out + k) - out;
}

// Floors of the ASCII conversions.
//
//   floor_text parse <plain|huge> <fromchars|scanf> <in.ugrid>
//       parses an ASCII UGRID file into a real array and an int array
//       (std::from_chars on a block read of the file, or fscanf);
//   floor_text print <plain|huge> <tochars|printf> <in.lb8.ugrid> <out.ugrid>
//       reads a little-endian C binary UGRID file with one block read and
//       prints it as ASCII UGRID, reals as "%.15g" (std::to_chars into one
//       block written at once, or fprintf).
// The floors know nothing of errors beyond stopping, of octal or
// hexadecimal integers, or of FORTRAN records: they are the least work a
// conversion must do.
#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "floor_common.h"

namespace {

using namespace floor_bench;

struct Header {
  int64_t c[7] = {};
  int64_t ints_per_item[7] = {0, 3, 4, 4, 5, 6, 8};
  int64_t n() const { return c[0]; }
  // Ints from the trias to the hexes (surface IDs included).
  int64_t body_ints() const {
    return 3 * c[1] + 4 * c[2] + (c[1] + c[2]) + 4 * c[3] + 5 * c[4] + 6 * c[5] + 8 * c[6];
  }
};

inline bool is_space(char ch) { return ch == ' ' || ch == '\n' || ch == '\t' || ch == '\r'; }

int parse_fromchars(const char* name, bool huge) {
  size_t size = 0;
  char* p = load(name, &size, huge, 1);
  if (!p) return fail("cannot read input");
  p[size] = '\0';
  const char* s = p;
  const char* end = p + size;
  auto skip = [&] {
    while (s < end && is_space(*s)) ++s;
  };
  Header h;
  for (auto& v : h.c) {
    skip();
    auto r = std::from_chars(s, end, v);
    if (r.ec != std::errc()) return fail("bad header");
    s = r.ptr;
  }
  double* x = reinterpret_cast<double*>(obtain(static_cast<size_t>(3 * h.n()) * 8, huge));
  for (int64_t i = 0; i < 3 * h.n(); ++i) {
    skip();
    auto r = std::from_chars(s, end, x[i]);
    if (r.ec != std::errc()) return fail("bad real");
    s = r.ptr;
  }
  // Everything after the coordinates, as ints: connectivity, IDs, and the
  // volume part when present.
  int64_t cap = h.body_ints() + 1 + h.c[3] + h.c[4] + h.c[5] + h.c[6];
  int* a = reinterpret_cast<int*>(obtain(static_cast<size_t>(cap) * 4, huge));
  int64_t k = 0;
  for (;;) {
    skip();
    if (s >= end || k >= cap) break;
    auto r = std::from_chars(s, end, a[k]);
    if (r.ec != std::errc()) return fail("bad int");
    s = r.ptr;
    ++k;
  }
  if (k < h.body_ints()) return fail("short file");
  std::printf("%lld ints %g\n", static_cast<long long>(k), x[3 * h.n() - 1] + a[k - 1]);
  give_back(p, huge);
  give_back(reinterpret_cast<char*>(x), huge);
  give_back(reinterpret_cast<char*>(a), huge);
  return 0;
}

int parse_scanf(const char* name, bool huge) {
  FILE* f = std::fopen(name, "r");
  if (!f) return fail("cannot open input");
  Header h;
  for (auto& v : h.c) {
    long long t;
    if (std::fscanf(f, "%lld", &t) != 1) return fail("bad header");
    v = t;
  }
  double* x = reinterpret_cast<double*>(obtain(static_cast<size_t>(3 * h.n()) * 8, huge));
  for (int64_t i = 0; i < 3 * h.n(); ++i)
    if (std::fscanf(f, "%lf", &x[i]) != 1) return fail("bad real");
  int64_t cap = h.body_ints() + 1 + h.c[3] + h.c[4] + h.c[5] + h.c[6];
  int* a = reinterpret_cast<int*>(obtain(static_cast<size_t>(cap) * 4, huge));
  int64_t k = 0;
  while (k < cap && std::fscanf(f, "%i", &a[k]) == 1) ++k;
  if (k < h.body_ints()) return fail("short file");
  std::printf("%lld ints %g\n", static_cast<long long>(k), x[3 * h.n() - 1] + a[k - 1]);
  std::fclose(f);
  give_back(reinterpret_cast<char*>(x), huge);
  give_back(reinterpret_cast<char*>(a), huge);
  return 0;
}

// Reads the binary file; returns the header, the reals and the ints after
// them.
// The reals start at byte 28: not 8-byte aligned, so they are read through
// memcpy (one unaligned load each).
inline double real_at(const char* x, int64_t i) {
  double v;
  std::memcpy(&v, x + 8 * i, 8);
  return v;
}

bool load_binary(const char* name, bool huge, Header& h, const char*& x, const int*& a,
                 int64_t& nints, char*& block) {
  size_t size = 0;
  char* p = load(name, &size, huge);
  block = p;
  if (!p || size < 28) return false;
  int32_t c[7];
  std::memcpy(c, p, 28);
  for (int i = 0; i < 7; ++i) h.c[i] = c[i];
  size_t reals = static_cast<size_t>(3 * h.n()) * 8;
  if (28 + reals > size) return false;
  x = p + 28;
  a = reinterpret_cast<const int*>(p + 28 + reals);
  nints = static_cast<int64_t>((size - 28 - reals) / 4);
  return nints >= h.body_ints();
}

int print_tochars(const char* in, const char* out, bool huge) {
  Header h;
  const char* x;
  const int* a;
  int64_t nints;
  char* block = nullptr;
  if (!load_binary(in, huge, h, x, a, nints, block)) return fail("cannot read input");
  // At most 24 bytes per real and 12 per int, with separators.
  size_t cap = static_cast<size_t>(3 * h.n()) * 25 + static_cast<size_t>(nints) * 12 + 200;
  char* buf = obtain(cap, huge);
  char* o = buf;
  char* end = buf + cap;
  for (int i = 0; i < 7; ++i) {
    o = std::to_chars(o, end, h.c[i]).ptr;
    *o++ = i < 6 ? ' ' : '\n';
  }
  for (int64_t i = 0; i < 3 * h.n(); ++i) {
    o = std::to_chars(o, end, real_at(x, i), std::chars_format::general, 15).ptr;
    *o++ = i % 3 == 2 ? '\n' : ' ';
  }
  const int64_t per[] = {3, 4, 1, 4, 5, 6, 8};
  const int64_t cnt[] = {h.c[1], h.c[2], h.c[1] + h.c[2], h.c[3], h.c[4], h.c[5], h.c[6]};
  int64_t k = 0;
  for (int s = 0; s < 7; ++s)
    for (int64_t i = 0; i < cnt[s]; ++i)
      for (int64_t j = 0; j < per[s]; ++j) {
        o = std::to_chars(o, end, a[k++]).ptr;
        *o++ = j + 1 < per[s] ? ' ' : '\n';
      }
  for (; k < nints; ++k) {
    o = std::to_chars(o, end, a[k]).ptr;
    *o++ = '\n';
  }
  bool ok = save(out, buf, static_cast<size_t>(o - buf));
  give_back(buf, huge);
  give_back(block, huge);
  return ok ? 0 : fail("cannot write output");
}

int print_printf(const char* in, const char* out, bool huge) {
  Header h;
  const char* x;
  const int* a;
  int64_t nints;
  char* block = nullptr;
  if (!load_binary(in, huge, h, x, a, nints, block)) return fail("cannot read input");
  FILE* f = std::fopen(out, "w");
  if (!f) return fail("cannot open output");
  static char fbuf[1 << 20];
  std::setvbuf(f, fbuf, _IOFBF, sizeof fbuf);
  std::fprintf(f, "%lld %lld %lld %lld %lld %lld %lld\n", (long long)h.c[0], (long long)h.c[1],
               (long long)h.c[2], (long long)h.c[3], (long long)h.c[4], (long long)h.c[5],
               (long long)h.c[6]);
  for (int64_t i = 0; i < h.n(); ++i)
    std::fprintf(f, "%.15g %.15g %.15g\n", real_at(x, 3 * i), real_at(x, 3 * i + 1),
                 real_at(x, 3 * i + 2));
  const int64_t per[] = {3, 4, 1, 4, 5, 6, 8};
  const int64_t cnt[] = {h.c[1], h.c[2], h.c[1] + h.c[2], h.c[3], h.c[4], h.c[5], h.c[6]};
  int64_t k = 0;
  for (int s = 0; s < 7; ++s)
    for (int64_t i = 0; i < cnt[s]; ++i)
      for (int64_t j = 0; j < per[s]; ++j) std::fprintf(f, j + 1 < per[s] ? "%i " : "%i\n", a[k++]);
  for (; k < nints; ++k) std::fprintf(f, "%i\n", a[k]);
  give_back(block, huge);
  return std::fclose(f) == 0 ? 0 : fail("cannot write output");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return fail("usage: floor_text parse|print <plain|huge> <method> <in> [out]");
  bool huge = std::strcmp(argv[2], "huge") == 0;
  std::string_view what = argv[1], method = argv[3];
  if (what == "parse") return method == "scanf" ? parse_scanf(argv[4], huge) : parse_fromchars(argv[4], huge);
  if (what == "print" && argc == 6)
    return method == "printf" ? print_printf(argv[4], argv[5], huge) : print_tochars(argv[4], argv[5], huge);
  return fail("bad arguments");
}

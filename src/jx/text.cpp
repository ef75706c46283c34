// Fast text scanning and printing for the ASCII file layouts.
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "jx/jx_alloc.h"
#include "jx/jx_file.h"
#include "jx/jx_text.h"

namespace {
// A text writer's and a text reader's buffer: small enough to stay in the
// core's own cache, so that the bytes printed are still there when the
// kernel copies them out, and the bytes it copies in when they are parsed.
constexpr size_t kChunk = size_t{128} << 10;
// A text writer starts with this much of its buffer: a small file touches
// no more pages than it needs.
constexpr size_t kFirstChunk = size_t{64} << 10;
constexpr size_t kMaxToken = 4096;
// The fast paths parse in place when at least this many bytes are in the
// buffer (or the file ends first); longer numbers take the general path.
constexpr size_t kFast = 128;

// ' ' and '\t', '\n', '\v', '\f', '\r' (9 to 13), as isspace in the C locale.
inline bool is_space(char c) { return c == ' ' || static_cast<unsigned char>(c - 9) < 5; }

// Bytes kept zero after the data in the reader's buffer: a zero byte ends
// every scan, and whole 8-byte words can be loaded at any position.
constexpr size_t kSlack = 16;
}  // namespace

bool jx_parse_int(std::string_view t, int& value) {
  size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    neg = t[i] == '-';
    ++i;
  }
  int base = 10;
  if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    base = 16;
    i += 2;
  } else if (i < t.size() && t[i] == '0') {
    base = 8;
  }
  if (i >= t.size()) return false;
  uint64_t v = 0;
  const char* first = t.data() + i;
  const char* last = t.data() + t.size();
  auto r = std::from_chars(first, last, v, base);
  if (r.ec != std::errc() || r.ptr != last) return false;
  if (neg) {
    if (v > static_cast<uint64_t>(INT32_MAX) + 1) return false;
    value = static_cast<int>(-static_cast<int64_t>(v));
  } else {
    if (v > static_cast<uint64_t>(INT32_MAX)) return false;
    value = static_cast<int>(v);
  }
  return true;
}

namespace {

// True when the 8 bytes at p are all decimal digits.
inline bool eight_are_digits(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return ((w & 0xF0F0F0F0F0F0F0F0ULL) |
          (((w + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL) >> 4)) == 0x3333333333333333ULL;
}

// The value of the 8 digits at p (the first the most significant).
inline uint32_t eight_digit_value(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  w -= 0x3030303030303030ULL;
  w = (w * 10) + (w >> 8);  // byte pairs
  w = (((w & 0x000000FF000000FFULL) * 0x000F424000000064ULL) +
       (((w >> 16) & 0x000000FF000000FFULL) * 0x0000271000000001ULL)) >> 32;
  return static_cast<uint32_t>(w);
}

}  // namespace

const char* jx_scan_plain_double(const char* p, const char* last, double& value) {
  static constexpr double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  // Digits only grow m, so once it passes 2^53 the value cannot be exact:
  // these bounds keep every step within 64 bits and stop early.
  constexpr uint64_t kMax = uint64_t{1} << 53;
  constexpr uint64_t kMaxBefore1 = kMax / 10;         // before one more digit
  constexpr uint64_t kMaxBefore8 = kMax / 100000000;  // before eight more
  auto digit = [](char c) { return static_cast<unsigned>(c - '0') < 10; };
  const bool negative = p < last && *p == '-';
  if (negative) ++p;
  uint64_t m = 0;  // the digits; value = m * 10^scale
  int scale = 0;
  const char* start = p;
  for (; p < last && digit(*p); ++p) {
    if (m > kMaxBefore1) return nullptr;
    m = m * 10 + static_cast<unsigned>(*p - '0');
  }
  bool any = p != start;
  if (p < last && *p == '.') {
    const char* f = ++p;
    while (last - p >= 8 && eight_are_digits(p)) {
      if (m > kMaxBefore8) return nullptr;
      m = m * 100000000 + eight_digit_value(p);
      p += 8;
    }
    for (; p < last && digit(*p); ++p) {
      if (m > kMaxBefore1) return nullptr;
      m = m * 10 + static_cast<unsigned>(*p - '0');
    }
    if (p - f > 10000) return nullptr;
    scale = -static_cast<int>(p - f);
    any = any || p != f;
  }
  if (!any) return nullptr;
  if (p < last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    const bool down = q < last && *q == '-';
    if (q < last && (*q == '+' || *q == '-')) ++q;
    if (q >= last || !digit(*q)) return nullptr;
    int x = 0;
    for (; q < last && digit(*q); ++q) {
      if (x > 10000) return nullptr;
      x = x * 10 + (*q - '0');
    }
    scale += down ? -x : x;
    p = q;
  }
  // Both factors exact, so one rounding: the correctly rounded value.
  if (m > kMax) return nullptr;
  double v = static_cast<double>(m);
  if (m != 0) {
    if (scale > 22 || scale < -22) return nullptr;
    v = scale >= 0 ? v * kPow10[scale] : v / kPow10[-scale];
  }
  value = negative ? -v : v;
  return p;
}

bool jx_parse_double(std::string_view t, double& value) {
  if (t.empty()) return false;
  std::string_view s = t;
  if (s[0] == '+') {
    s.remove_prefix(1);
    if (s.empty() || s[0] == '+' || s[0] == '-') return false;
  }
  auto r = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  if (r.ec == std::errc() && r.ptr == s.data() + s.size()) return true;
  // Hexadecimal floats, out-of-range values and the other forms that the C
  // library accepts.
  char small[128];
  std::string big;
  const char* p;
  if (t.size() < sizeof small) {
    std::memcpy(small, t.data(), t.size());
    small[t.size()] = '\0';
    p = small;
  } else {
    big.assign(t);
    p = big.c_str();
  }
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(p, &end);
  if (end == p || static_cast<size_t>(end - p) != t.size()) return false;
  // A value beyond the largest double is out of range (a value too small
  // for a double reads as 0 or the nearest denormal).
  if (errno == ERANGE && std::isinf(v)) return false;
  value = v;
  return true;
}

namespace {
bool is_line_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

bool jx_is_data_line(std::string_view line) {
  if (!line.empty() && line[0] == '#') return false;
  for (char c : line)
    if (!is_line_blank(c)) return true;
  return false;
}

bool jx_parse_numbers(std::string_view line, int count, double* v) {
  size_t i = 0;
  for (int k = 0; k < count; ++k) {
    while (i < line.size() && is_line_blank(line[i])) ++i;
    size_t j = i;
    while (j < line.size() && !is_line_blank(line[j])) ++j;
    if (j == i || !jx_parse_double(line.substr(i, j - i), v[k])) return false;
    i = j;
  }
  return true;
}

JxTextReader::JxTextReader(FILE* file) : file_(file), cap_(kChunk) {
  // A small file gets a buffer of its own size (never below twice the
  // longest token kept whole), so that reading many small files does not
  // pay for a large buffer each time.
  struct stat st{};
  if (file && ::fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
      static_cast<uint64_t>(st.st_size) + 1 < kChunk)
    cap_ = std::max<size_t>(static_cast<size_t>(st.st_size) + 1, 2 * kMaxToken);
  buf_ = static_cast<char*>(jx_malloc_buffer(static_cast<int64_t>(cap_ + kSlack)));
  if (!buf_) {
    cap_ = 0;
  } else if (!jx_alloc_zero_filled(buf_)) {
    std::memset(buf_, 0, cap_ + kSlack);
  } else {
    // Sized to the file (or smaller): every page gets filled.
    jx_alloc_prefault(buf_, static_cast<int64_t>(cap_ + kSlack));
  }
}

JxTextReader::~JxTextReader() { jx_free(buf_); }

bool JxTextReader::fill() {
  if (eof_ || !buf_) return false;
  if (pos_ > 0) {
    std::memmove(buf_, buf_ + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  if (end_ == cap_) return false;
  size_t n = std::fread(buf_ + end_, 1, cap_ - end_, file_);
  std::memset(buf_ + end_ + n, 0, kSlack);
  if (n == 0) {
    eof_ = true;
    return false;
  }
  end_ += n;
  return true;
}

bool JxTextReader::next_token(std::string_view& token) {
  // Skip whitespace.
  for (;;) {
    while (pos_ < end_ && is_space(buf_[pos_])) ++pos_;
    if (pos_ < end_) break;
    if (!fill()) return false;
  }
  // Find the token's end, refilling when it runs to the end of the buffer.
  size_t i = pos_;
  for (;;) {
    while (i < end_ && !is_space(buf_[i])) ++i;
    if (i < end_ || eof_) break;
    size_t offset = i - pos_;
    if (offset >= kMaxToken) {
      // A token longer than any real one: keep its head, consume the rest.
      long_token_.assign(buf_ + pos_, kMaxToken);
      pos_ = i;
      for (;;) {
        while (pos_ < end_ && !is_space(buf_[pos_])) ++pos_;
        if (pos_ < end_ || !fill()) break;
      }
      token = long_token_;
      return true;
    }
    bool more = fill();  // may move the unread bytes to the front
    i = pos_ + offset;
    if (!more) break;
  }
  token = std::string_view(buf_ + pos_, i - pos_);
  pos_ = i;
  return true;
}

bool JxTextReader::read_int(int& value) { return next_int(value) == 1; }

bool JxTextReader::read_double(double& value) { return next_double(value) == 1; }

bool JxTextReader::skip_space() {
  for (;;) {
    while (pos_ < end_ && is_space(buf_[pos_])) ++pos_;
    if (pos_ < end_) break;
    if (!fill()) return false;
  }
  if (end_ - pos_ < kFast && !eof_) fill();
  return true;
}

// True when the token that began at the fast path's start ends at p: at a
// separator, or at the end of the file.
inline bool JxTextReader::ends_token(const char* p) const {
  return p < buf_ + end_ ? is_space(*p) : eof_;
}

namespace {

// Number of leading decimal digits of the 8 bytes at p (first byte first).
// A byte t = c ^ '0' is a digit when t < 10: t + 0x76 then keeps its high
// bit clear and carries nothing into the next byte, so the lowest flagged
// byte is the first non-digit.
inline int leading_digits(uint64_t chunk) {
  uint64_t t = chunk ^ 0x3030303030303030ULL;
  uint64_t flags = ((t + 0x7676767676767676ULL) | t) & 0x8080808080808080ULL;
  return flags ? __builtin_ctzll(flags) >> 3 : 8;
}

// Value of the first n (1..8) decimal digits of chunk: the digits are moved
// to the top bytes (the bytes below become leading zeros) and combined in
// pairs, quads and octets by multiplications.
inline uint64_t digits_value(uint64_t chunk, int n) {
  uint64_t v = chunk << (8 * (8 - n));
  v = ((v & 0x0F0F0F0F0F0F0F0FULL) * 2561) >> 8;
  v = ((v & 0x00FF00FF00FF00FFULL) * 6553601) >> 16;
  return ((v & 0x0000FFFF0000FFFFULL) * 42949672960001ULL) >> 32;
}

#if defined(__SSE2__)
// Bit i of *digits / *spaces tells whether p[i] is a decimal digit / a
// separator, for the 64 bytes at p.
inline void block_masks(const char* p, uint64_t* digits, uint64_t* spaces) {
  const __m128i below_zero = _mm_set1_epi8('0' - 1), above_nine = _mm_set1_epi8('9' + 1);
  const __m128i blank = _mm_set1_epi8(' '), below_tab = _mm_set1_epi8(8),
                above_cr = _mm_set1_epi8(14);
  uint64_t d = 0, s = 0;
  for (int j = 0; j < 4; ++j) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * j));
    const __m128i dig = _mm_and_si128(_mm_cmpgt_epi8(c, below_zero), _mm_cmplt_epi8(c, above_nine));
    const __m128i sp = _mm_or_si128(
        _mm_cmpeq_epi8(c, blank),
        _mm_and_si128(_mm_cmpgt_epi8(c, below_tab), _mm_cmplt_epi8(c, above_cr)));
    d |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(dig))) << (16 * j);
    s |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(sp))) << (16 * j);
  }
  *digits = d;
  *spaces = s;
}

// The plain numbers wholly inside the 64 bytes at p, which begin at a token
// or at a separator: unsigned runs of at most 10 digits that fit an int
// (not starting with 0 unless only decimals are read), stored at v[k..n-1]
// in order.  Their starts and ends come from the byte masks, so the numbers
// are converted independently of each other.  Returns the new k; p moves to
// the separator after the last number taken (past the block when it holds
// separators only).  A token it does not take is left for the caller, and
// *other is set to just past the first byte that is neither a digit nor a
// separator, if any: the numbers before it take the byte-wise path.
int64_t block_integers(const char*& p, int* v, int64_t k, int64_t n, bool decimal,
                       const char** other) {
  uint64_t digits, spaces;
  block_masks(p, &digits, &spaces);
  uint64_t starts = digits & ~(digits << 1);
  uint64_t ends = digits & (spaces >> 1);
  const uint64_t odd = ~(digits | spaces);
  if (odd) {
    const int o = std::countr_zero(odd);
    *other = p + o + 1;
    const uint64_t before = (uint64_t{1} << o) - 1;
    starts &= before;
    ends &= before;
  } else if (starts == 0) {
    p += 64;
    return k;
  }
  const char* const base = p;
  while (starts && ends && k < n) {
    const int s = std::countr_zero(starts);
    const int len = std::countr_zero(ends) - s + 1;
    const char* q = base + s;
    if (len > 10 || (!decimal && *q == '0')) break;
    uint64_t chunk;
    std::memcpy(&chunk, q, 8);
    uint64_t x;
    if (len <= 8) {
      x = digits_value(chunk, len);
    } else {
      uint64_t rest;
      std::memcpy(&rest, q + 8, 8);
      x = digits_value(chunk, 8) * (len == 9 ? 10 : 100) + digits_value(rest, len - 8);
      if (x > static_cast<uint64_t>(INT32_MAX)) break;
    }
    v[k++] = static_cast<int>(x);
    p = q + len;
    starts &= starts - 1;
    ends &= ends - 1;
  }
  return k;
}
#endif

}  // namespace

int JxTextReader::next_int(int& value) { return next_integer(value, false); }

int JxTextReader::next_decimal(int& value) { return next_integer(value, true); }

int JxTextReader::next_integer(int& value, bool decimal) {
  if (!buf_) return 0;
  // Whitespace; the zero byte after the data stops the scan.
  const char* p = buf_ + pos_;
  while (is_space(*p)) ++p;
  pos_ = static_cast<size_t>(p - buf_);
  if (end_ - pos_ < kFast && !eof_) {
    if (!skip_space()) return 0;
    p = buf_ + pos_;
  } else if (pos_ >= end_) {
    return 0;
  }
  // Fast path: a plain decimal number of at most 10 digits, not starting
  // with 0 unless only decimals are read (else a leading 0 means octal or
  // hexadecimal).
  bool neg = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p >= (decimal ? '0' : '1') && *p <= '9') {
    uint64_t chunk;
    std::memcpy(&chunk, p, 8);
    int n = leading_digits(chunk);
    uint64_t v = digits_value(chunk, n);
    p += n;
    if (n == 8) {
      // Up to two more digits.
      for (int k = 0; k < 2 && static_cast<unsigned>(*p - '0') < 10; ++k, ++n)
        v = v * 10 + static_cast<uint64_t>(*p++ - '0');
    }
    if (static_cast<unsigned>(*p - '0') >= 10 && ends_token(p) &&
        v <= static_cast<uint64_t>(INT32_MAX) + (neg ? 1 : 0)) {
      value = neg ? static_cast<int>(-static_cast<int64_t>(v)) : static_cast<int>(v);
      pos_ = static_cast<size_t>(p - buf_);
      return 1;
    }
  }
  std::string_view t;
  if (!next_token(t)) return 0;
  if (!decimal) return jx_parse_int(t, value) ? 1 : -1;
  // A sign and decimal digits only.
  const char* first = t.data();
  const char* last = first + t.size();
  neg = first < last && *first == '-';
  if (first < last && (*first == '-' || *first == '+')) ++first;
  uint64_t v = 0;
  auto r = std::from_chars(first, last, v, 10);
  if (first == last || r.ec != std::errc() || r.ptr != last ||
      v > static_cast<uint64_t>(INT32_MAX) + (neg ? 1 : 0))
    return -1;
  value = neg ? static_cast<int>(-static_cast<int64_t>(v)) : static_cast<int>(v);
  return 1;
}

int64_t JxTextReader::next_decimals(int* v, int64_t n) { return next_integers(v, n, true); }

int64_t JxTextReader::next_ints(int* v, int64_t n) { return next_integers(v, n, false); }

int64_t JxTextReader::next_integers(int* v, int64_t n, bool decimal) {
  // A leading 0 means octal or hexadecimal unless only decimals are read:
  // such numbers take the general path.
  const unsigned first_digit = decimal ? 0 : 1;
  int64_t k = 0;
  while (k < n && buf_) {
    if (end_ - pos_ < kFast && !eof_) fill();
    // Numbers that begin before safe lie whole in the buffer.
    const char* p = buf_ + pos_;
    const char* const safe = buf_ + end_ - (eof_ ? 0 : kFast);
#if defined(__SSE2__)
    // Numbers before this point take the byte-wise path.
    const char* plain_until = p;
#endif
    for (; k < n; ++k) {
#if defined(__SSE2__)
      if (p >= plain_until && safe - p >= 64) {
        k = block_integers(p, v, k, n, decimal, &plain_until);
        if (k == n) break;
      }
#endif
      while (is_space(*p)) ++p;
      if (p >= safe) break;
      const char* q = p;
      const bool neg = *q == '-';
      if (*q == '-' || *q == '+') ++q;
      if (static_cast<unsigned>(*q - '0') - first_digit >= 10 - first_digit) break;
      uint64_t chunk;
      std::memcpy(&chunk, q, 8);
      const int d = leading_digits(chunk);
      uint64_t x = digits_value(chunk, d);
      q += d;
      if (d == 8) {
        for (int j = 0; j < 2 && static_cast<unsigned>(*q - '0') < 10; ++j)
          x = x * 10 + static_cast<uint64_t>(*q++ - '0');
      }
      if (static_cast<unsigned>(*q - '0') < 10 || !ends_token(q) ||
          x > static_cast<uint64_t>(INT32_MAX) + (neg ? 1 : 0))
        break;
      v[k] = neg ? static_cast<int>(-static_cast<int64_t>(x)) : static_cast<int>(x);
      p = q;
    }
    pos_ = static_cast<size_t>(p - buf_);
    if (k == n) break;
    // A refill, a long or malformed token or the end: the general path.
    if (next_integer(v[k], decimal) != 1) break;
    ++k;
  }
  return k;
}

int JxTextReader::next_double(double& value) {
  if (!skip_space()) return 0;
  // Fast path: what std::from_chars reads up to a separator is the whole
  // token, read exactly as the general path would.
  const char* p = buf_ + pos_;
  if (*p != '+') {
    double v;
    auto r = std::from_chars(p, buf_ + end_, v, std::chars_format::general);
    if (r.ec == std::errc() && ends_token(r.ptr)) {
      value = v;
      pos_ = static_cast<size_t>(r.ptr - buf_);
      return 1;
    }
  }
  std::string_view t;
  if (!next_token(t)) return 0;
  return jx_parse_double(t, value) ? 1 : -1;
}

bool JxTextReader::read_word(std::string_view& word) { return next_token(word); }

bool JxTextReader::skip_line() {
  for (;;) {
    while (pos_ < end_) {
      if (buf_[pos_++] == '\n') return true;
    }
    if (!fill()) return pos_ > 0 || end_ > 0;
  }
}

bool JxTextReader::read_line(std::string_view& line) {
  if (pos_ >= end_ && !fill()) return false;
  size_t i = pos_;
  for (;;) {
    while (i < end_ && buf_[i] != '\n') ++i;
    if (i < end_ || eof_) break;
    size_t offset = i - pos_;
    if (offset >= kMaxToken) {
      long_token_.assign(buf_ + pos_, kMaxToken);
      pos_ = i;
      skip_line();
      line = long_token_;
      return true;
    }
    bool more = fill();  // may move the unread bytes to the front
    i = pos_ + offset;
    if (!more) break;
  }
  size_t stop = i;
  if (stop > pos_ && buf_[stop - 1] == '\r') --stop;
  line = std::string_view(buf_ + pos_, stop - pos_);
  pos_ = i < end_ ? i + 1 : i;
  return true;
}

bool JxTextReader::at_end() {
  for (;;) {
    while (pos_ < end_ && is_space(buf_[pos_])) ++pos_;
    if (pos_ < end_) return false;
    if (!fill()) return true;
  }
}

bool JxTextReader::give_back() {
  if (pos_ < end_) {
    off_t ahead = static_cast<off_t>(end_ - pos_);
    if (fseeko(file_, -ahead, SEEK_CUR) != 0) return false;
  }
  pos_ = end_ = 0;
  eof_ = false;
  if (buf_) buf_[0] = '\0';  // the data always ends with a zero byte
  return true;
}

namespace {

using u128 = unsigned __int128;

// 10^k for k = 0..38.
struct Pow10Table {
  u128 p[39];
  Pow10Table() {
    p[0] = 1;
    for (int k = 1; k < 39; ++k) p[k] = p[k - 1] * 10;
  }
};
const Pow10Table kPow10;

// floor(m * 2^e * 10^s) in *q and the rest compared with one half in *cmp
// (-1 below, 0 equal, 1 above), exactly; false when the numbers do not fit
// 128 bits (the caller then takes the general path).
bool scale_exact(uint64_t m, int e, int s, uint64_t* q, int* cmp) {
  if (s >= 0) {
    if (s > 22 || e >= 0 || e < -120) return false;
    u128 n = static_cast<u128>(m) * kPow10.p[s];  // < 2^53 * 10^22 < 2^127
    int shift = -e;
    u128 rest = n & ((static_cast<u128>(1) << shift) - 1);
    u128 half = static_cast<u128>(1) << (shift - 1);
    u128 whole = n >> shift;
    if (whole >> 64) return false;
    *q = static_cast<uint64_t>(whole);
    *cmp = rest < half ? -1 : (rest == half ? 0 : 1);
    return true;
  }
  if (-s > 38) return false;
  u128 n, d;
  if (e >= 0) {
    if (e > 73) return false;
    n = static_cast<u128>(m) << e;
    d = kPow10.p[-s];
  } else {
    // Only values just above 10^15 get here: -e <= 3 and -s small.
    if (-e > 10 || -s > 30) return false;
    n = m;
    d = kPow10.p[-s] << -e;
  }
  u128 whole = n / d;
  u128 rest = n - whole * d;
  if (whole >> 64) return false;
  *q = static_cast<uint64_t>(whole);
  u128 twice = rest * 2;  // rest < d < 2^127
  *cmp = twice < d ? -1 : (twice == d ? 0 : 1);
  return true;
}

// Decimal digits of an unsigned value, two at a time.
const char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline int count_digits(uint64_t v) {
  int n = 1;
  for (;;) {
    if (v < 10) return n;
    if (v < 100) return n + 1;
    if (v < 1000) return n + 2;
    if (v < 10000) return n + 3;
    v /= 10000;
    n += 4;
  }
}

// Writes the n decimal digits of v ending at o + n, from the last pair.
inline void put_digits(char* o, uint64_t v, int n) {
  char* t = o + n;
  while (v >= 100) {
    unsigned r = static_cast<unsigned>(v % 100);
    v /= 100;
    t -= 2;
    std::memcpy(t, kDigitPairs + 2 * r, 2);
  }
  if (v >= 10) {
    t -= 2;
    std::memcpy(t, kDigitPairs + 2 * v, 2);
  } else {
    *--t = static_cast<char>('0' + v);
  }
}

char* put_unsigned(char* o, uint64_t v) {
  int n = count_digits(v);
  put_digits(o, v, n);
  return o + n;
}

// The eight decimal digits of x < 10^8 (leading zeros included) as ASCII
// bytes, the most significant first in memory order: the digit pairs are
// split in parallel lanes of one 64-bit word.
inline uint64_t eight_digits(uint32_t x) {
  const uint64_t merged = (x / 10000) | (static_cast<uint64_t>(x % 10000) << 32);
  const uint64_t top = ((merged * 10486) >> 20) & 0x0000007F0000007FULL;  // lanes / 100
  const uint64_t hundreds = ((merged - 100 * top) << 16) + top;             // 16-bit pairs
  uint64_t tens = ((hundreds * 103) >> 10) & 0x000F000F000F000FULL;        // pairs / 10
  tens += (hundreds - 10 * tens) << 8;
  uint64_t w = tens + 0x3030303030303030ULL;
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

// "%.15g" text of (-1)^negative * q * 10^(e10 - 14), q the 15 rounded
// significant digits (10^14 <= q < 10^15).  Writes at most 32 bytes.
int g15_emit(bool negative, uint64_t q, int e10, char* out) {
  // Sixteen digit bytes: a leading zero, then the 15 digits.
  const uint32_t hi = static_cast<uint32_t>(q / 100000000), lo = static_cast<uint32_t>(q % 100000000);
  const uint64_t wh = eight_digits(hi), wl = eight_digits(lo);
  char buf[32];
  std::memcpy(buf, &wh, 8);
  std::memcpy(buf + 8, &wl, 8);
  std::memset(buf + 16, '0', 16);
  const char* d = buf + 1;
  // Digits left after the trailing zeros.
  int nd;
  if constexpr (std::endian::native == std::endian::little) {
    const uint64_t zl = wl - 0x3030303030303030ULL, zh = wh - 0x3030303030303030ULL;
    nd = lo != 0 ? 15 - __builtin_clzll(zl) / 8 : 7 - __builtin_clzll(zh) / 8;
  } else {
    nd = 15;
    while (nd > 1 && d[nd - 1] == '0') --nd;
  }
  char* o = out;
  if (negative) *o++ = '-';
  if (e10 >= 0 && e10 < 15) {
    // Integer digits, then the fraction's (16-byte copies: the bytes past
    // the end are overwritten or lie beyond the text).
    std::memcpy(o, d, 16);
    if (nd <= e10 + 1) {
      o += e10 + 1;
    } else {
      o[e10 + 1] = '.';
      std::memcpy(o + e10 + 2, d + e10 + 1, 16);
      o += nd + 1;
    }
  } else if (e10 < 0 && e10 >= -4) {
    std::memcpy(o, "0.0000", 6);
    std::memcpy(o + 1 - e10, d, 16);
    o += 1 - e10 + nd;
  } else {
    *o++ = d[0];
    if (nd > 1) {
      *o++ = '.';
      for (int i = 1; i < nd; ++i) *o++ = d[i];
    }
    *o++ = 'e';
    *o++ = e10 < 0 ? '-' : '+';
    int x = e10 < 0 ? -e10 : e10;
    if (x >= 100) *o++ = static_cast<char>('0' + x / 100);
    *o++ = static_cast<char>('0' + x / 10 % 10);
    *o++ = static_cast<char>('0' + x % 10);
  }
  *o = '\0';
  return static_cast<int>(o - out);
}

// (halves to even, as printf does); -1 when the general path must do it.
int g15_exact(bool negative, uint64_t m, int e, char* out) {
  constexpr uint64_t kLow = 100000000000000ULL;  // 10^14
  constexpr uint64_t kHigh = 10 * kLow;          // 10^15
  // Decimal exponent estimate from the binary one; corrected below.
  int e10 = static_cast<int>(std::floor((e + 52) * 0.30102999566398120));
  uint64_t q = 0;
  int cmp = 0;
  for (int tries = 0;; ++tries) {
    if (tries == 3 || !scale_exact(m, e, 14 - e10, &q, &cmp)) return -1;
    if (q >= kHigh) ++e10;
    else if (q < kLow) --e10;
    else break;
  }
  if (cmp > 0 || (cmp == 0 && (q & 1))) ++q;
  if (q == kHigh) {
    q = kLow;
    ++e10;
  }
  return g15_emit(negative, q, e10, out);
}

// 5^k for k = 0..44 (5^44 < 2^103).
struct Pow5Table {
  u128 p[45];
  Pow5Table() {
    p[0] = 1;
    for (int k = 1; k < 45; ++k) p[k] = p[k - 1] * 5;
  }
};
const Pow5Table kPow5;

// The doubles nearest to 10^k for k = -46..39, to pick the decimal exponent
// of a single-precision value (an estimate: the digits decide).
struct FloatPow10Table {
  double p[86];
  FloatPow10Table() {
    for (int k = -46; k <= 39; ++k) {
      char t[8];
      std::snprintf(t, sizeof t, "1e%d", k);
      p[k + 46] = std::strtod(t, nullptr);
    }
  }
  double at(int k) const { return p[k + 46]; }
};
const FloatPow10Table kFloatPow10;

// "%.15g" of a single-precision value |v| = m * 2^e (0 < m < 2^24) with
// exact rounding; -1 outside 10^-30 .. 10^15, where the double path does it.
// m * 10^s = m * 5^s * 2^s fits 128 bits for s <= 44, so one multiply and
// one shift give the digits and the exact rest.
int g15_single(bool negative, uint32_t m, int e, double v, char* out) {
  constexpr uint64_t kLow = 100000000000000ULL;  // 10^14
  constexpr uint64_t kHigh = 10 * kLow;          // 10^15
  const int top = 31 - __builtin_clz(m) + e;     // 2^top <= v < 2^(top + 1)
  int e10 = (top * 78913) >> 18;                 // about floor(top * log10(2))
  if (e10 < -45 || e10 > 38) return -1;
  if (v >= kFloatPow10.at(e10 + 1)) ++e10;
  uint64_t q = 0;
  int cmp = -1;
  for (int tries = 0;; ++tries) {
    const int s = 14 - e10;
    if (tries == 3 || s < 0 || s > 44) return -1;
    const u128 n = static_cast<u128>(m) * kPow5.p[s];
    const int t = e + s;  // v * 10^s = n * 2^t
    u128 whole;
    if (t >= 0) {
      if (t > 60 || (n >> (64 - t)) != 0) return -1;
      whole = n << t;
      cmp = -1;
    } else {
      const int shift = -t;
      if (shift > 126) return -1;
      whole = n >> shift;
      const u128 rest = n & ((static_cast<u128>(1) << shift) - 1);
      const u128 half = static_cast<u128>(1) << (shift - 1);
      cmp = rest < half ? -1 : (rest == half ? 0 : 1);
    }
    if (whole >= kHigh) ++e10;
    else if (whole < kLow) --e10;
    else {
      q = static_cast<uint64_t>(whole);
      break;
    }
  }
  if (cmp > 0 || (cmp == 0 && (q & 1))) ++q;
  if (q == kHigh) {
    q = kLow;
    ++e10;
  }
  return g15_emit(negative, q, e10, out);
}

// 10^k as 64-bit integers, k = 0..18.
constexpr uint64_t kPow10u[19] = {1ULL,
                                  10ULL,
                                  100ULL,
                                  1000ULL,
                                  10000ULL,
                                  100000ULL,
                                  1000000ULL,
                                  10000000ULL,
                                  100000000ULL,
                                  1000000000ULL,
                                  10000000000ULL,
                                  100000000000ULL,
                                  1000000000000ULL,
                                  10000000000000ULL,
                                  100000000000000ULL,
                                  1000000000000000ULL,
                                  10000000000000000ULL,
                                  100000000000000000ULL,
                                  1000000000000000000ULL};

// The p (1..18) significant digits of m * 2^e (a normal double, m with its
// leading bit) rounded exactly, halves to even as printf does: q in
// [10^(p-1), 10^p) and e10, the decimal exponent of the first digit.  False
// when the numbers do not fit the exact path (the caller then takes the
// library's).
bool significant_digits(uint64_t m, int e, int p, uint64_t* q, int* e10) {
  const uint64_t low = kPow10u[p - 1];
  const uint64_t high = kPow10u[p];
  int x = static_cast<int>(std::floor((e + 52) * 0.30102999566398120));
  uint64_t r = 0;
  int cmp = 0;
  for (int tries = 0;; ++tries) {
    if (tries == 3 || !scale_exact(m, e, p - 1 - x, &r, &cmp)) return false;
    if (r >= high) ++x;
    else if (r < low) --x;
    else break;
  }
  if (cmp > 0 || (cmp == 0 && (r & 1))) ++r;
  if (r == high) {
    r = low;
    ++x;
  }
  *q = r;
  *e10 = x;
  return true;
}

// "e-05", "e+123": the exponent part of the e style, at least two digits.
char* put_exponent(char* o, int e10) {
  *o++ = 'e';
  *o++ = e10 < 0 ? '-' : '+';
  const int x = e10 < 0 ? -e10 : e10;
  if (x >= 100) {
    *o++ = static_cast<char>('0' + x / 100);
  }
  std::memcpy(o, kDigitPairs + 2 * (x % 100), 2);
  return o + 2;
}

// Splits a double into sign, m and e; 0 for zero, 1 for a normal number,
// 2 for the rest (subnormals, infinities, NaNs).
int split_double(double v, bool* negative, uint64_t* m, int* e) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  *negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  if (biased == 0 && fraction == 0) return 0;
  if (biased == 0 || biased == 0x7ff) return 2;
  *m = fraction | (uint64_t{1} << 52);
  *e = biased - 1075;
  return 1;
}

}  // namespace

int jx_format_g15(double v, char* out) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  if (biased == 0 && fraction == 0) {
    int n = 0;
    if (negative) out[n++] = '-';
    out[n++] = '0';
    out[n] = '\0';
    return n;
  }
  // Normal numbers take the exact integer path; infinities, NaNs,
  // subnormals and the rare values beyond its range take the library's.
  if (biased != 0 && biased != 0x7ff) {
    int n = g15_exact(negative, fraction | (uint64_t{1} << 52), biased - 1075, out);
    if (n >= 0) return n;
  }
  auto r = std::to_chars(out, out + 31, v, std::chars_format::general, 15);
  *r.ptr = '\0';
  return static_cast<int>(r.ptr - out);
}

int jx_format_g15f(float v, char* out) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const int biased = static_cast<int>((bits >> 23) & 0xff);
  const uint32_t fraction = bits & ((uint32_t{1} << 23) - 1);
  // Normal numbers of the usual magnitudes take the single-precision path;
  // zeros, infinities, NaNs, subnormals and the rest the double one.
  if (biased != 0 && biased != 0xff) {
    int n = g15_single((bits >> 31) != 0, fraction | (uint32_t{1} << 23), biased - 150,
                       std::fabs(static_cast<double>(v)), out);
    if (n >= 0) return n;
  }
  return jx_format_g15(static_cast<double>(v), out);
}

namespace {

// Powers of ten that doubles hold exactly, and the doubles nearest to
// their reciprocals.
constexpr double kExactPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr double kNegPow10[23] = {1e-0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                  1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                                  1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};

// The nine significant digits of "%.8e" for a finite, normal |v| > 0 from
// a product with a power of ten (at most two roundings: a relative error
// below 2^-52, under 2.3e-7 on a value under 10^9), so the rounding to an
// integer is certain unless the fraction lies within 1e-6 of a half.  False
// for those near-halves and for magnitudes outside about 1e-14..1e30; the
// library then prints the value.
inline bool e8_digits(double a, uint64_t bits, uint64_t* q, int* e10) {
  const int e2 = static_cast<int>((bits >> 52) & 0x7ff) - 1023;  // a in [2^e2, 2^(e2+1))
  // floor(e2 * log10(2)), exact over this range, may be one too low.
  int e = (e2 * 78913) >> 18;
  auto scaled = [a](int k, double* s) {
    if (k > 22 || k < -22) return false;
    *s = a * (k >= 0 ? kExactPow10[k] : kNegPow10[-k]);
    return true;
  };
  double s = 0.0;
  if (!scaled(8 - e, &s)) return false;
  if (s >= 1e9) {
    ++e;
    if (!scaled(8 - e, &s)) return false;
  }
  if (s < 99999999.0 || s >= 1000000001.0) return false;
  uint64_t n = static_cast<uint64_t>(s);
  const double frac = s - static_cast<double>(n);
  if (frac > 0.5 - 1e-6 && frac < 0.5 + 1e-6) return false;
  if (frac > 0.5) ++n;
  if (n >= 1000000000ULL) {
    if (n != 1000000000ULL) return false;
    n = 100000000ULL;
    ++e;
  }
  if (n < 100000000ULL) return false;
  *q = n;
  *e10 = e;
  return true;
}

}  // namespace

char* jx_format_int(int64_t v, char* out) {
  uint64_t u = static_cast<uint64_t>(v);
  if (v < 0) {
    *out++ = '-';
    u = ~u + 1;
  }
  return put_unsigned(out, u);
}

int jx_format_e8(double v, char* out) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const bool negative = std::signbit(v);
  const double a = std::fabs(v);
  uint64_t q = 0;
  int e10 = 0;
  if (a == 0.0) {
    q = 0;
  } else if (!std::isfinite(a) || !e8_digits(a, bits, &q, &e10)) {
    auto r = std::to_chars(out, out + 31, v, std::chars_format::scientific, 8);
    *r.ptr = '\0';
    return static_cast<int>(r.ptr - out);
  }
  char* o = out;
  if (negative) *o++ = '-';
  o[0] = static_cast<char>('0' + q / 100000000ULL);
  o[1] = '.';
  uint32_t r = static_cast<uint32_t>(q % 100000000ULL);
  for (int k = 8; k > 0; k -= 2, r /= 100) std::memcpy(o + k, kDigitPairs + 2 * (r % 100), 2);
  o += 10;
  *o++ = 'e';
  *o++ = e10 < 0 ? '-' : '+';
  const int x = e10 < 0 ? -e10 : e10;
  std::memcpy(o, kDigitPairs + 2 * x, 2);  // |e10| <= 30 on this path
  o += 2;
  *o = '\0';
  return static_cast<int>(o - out);
}

int jx_format_e(double v, int precision, char* out) {
  precision = std::clamp(precision, 0, 17);
  bool negative = false;
  uint64_t m = 0, q = 0;
  int e = 0, e10 = 0;
  const int kind = split_double(v, &negative, &m, &e);
  if (kind == 2 || (kind == 1 && !significant_digits(m, e, precision + 1, &q, &e10))) {
    auto r = std::to_chars(out, out + 47, v, std::chars_format::scientific, precision);
    *r.ptr = '\0';
    return static_cast<int>(r.ptr - out);
  }
  char* o = out;
  if (negative) *o++ = '-';
  char d[20];
  if (kind == 0) {
    std::memset(d, '0', sizeof d);
  } else {
    put_digits(d, q, precision + 1);
  }
  *o++ = d[0];
  if (precision > 0) {
    *o++ = '.';
    std::memcpy(o, d + 1, static_cast<size_t>(precision));
    o += precision;
  }
  o = put_exponent(o, e10);
  *o = '\0';
  return static_cast<int>(o - out);
}

int jx_format_g(double v, int precision, char* out) {
  const int p = std::clamp(precision, 1, 17);
  bool negative = false;
  uint64_t m = 0, q = 0;
  int e = 0, e10 = 0;
  const int kind = split_double(v, &negative, &m, &e);
  if (kind == 2 || (kind == 1 && !significant_digits(m, e, p, &q, &e10))) {
    auto r = std::to_chars(out, out + 47, v, std::chars_format::general, p);
    *r.ptr = '\0';
    return static_cast<int>(r.ptr - out);
  }
  char* o = out;
  if (negative) *o++ = '-';
  if (kind == 0) {
    *o++ = '0';
    *o = '\0';
    return static_cast<int>(o - out);
  }
  char d[20];
  put_digits(d, q, p);
  int nd = p;
  while (nd > 1 && d[nd - 1] == '0') --nd;
  if (e10 < -4 || e10 >= p) {
    *o++ = d[0];
    if (nd > 1) {
      *o++ = '.';
      for (int i = 1; i < nd; ++i) *o++ = d[i];
    }
    o = put_exponent(o, e10);
  } else if (e10 >= 0) {
    for (int i = 0; i <= e10; ++i) *o++ = d[i];
    if (nd > e10 + 1) {
      *o++ = '.';
      for (int i = e10 + 1; i < nd; ++i) *o++ = d[i];
    }
  } else {
    *o++ = '0';
    *o++ = '.';
    for (int i = 0; i < -e10 - 1; ++i) *o++ = '0';
    for (int i = 0; i < nd; ++i) *o++ = d[i];
  }
  *o = '\0';
  return static_cast<int>(o - out);
}

const char jx_digit_pairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

JxTextWriter::JxTextWriter(FILE* file) : file_(file), cap_(kFirstChunk) {
  buf_ = static_cast<char*>(jx_malloc_buffer(static_cast<int64_t>(kChunk)));
  if (!buf_) {
    cap_ = 0;
    failed_ = true;
  }
}

JxTextWriter::~JxTextWriter() {
  flush();
  jx_free(buf_);
}

void JxTextWriter::flush() {
  if (len_ > 0 && file_) {
    if (len_ >= kFirstChunk) jx_stream_prefault(file_);
    if (std::fwrite(buf_, 1, len_, file_) != len_) failed_ = true;
  }
  len_ = 0;
  // A text that fills the first chunk is a big one: the whole buffer from
  // now on, its pages mapped in one call.
  if (buf_ && cap_ < kChunk) {
    cap_ = kChunk;
    jx_alloc_prefault(buf_, static_cast<int64_t>(kChunk));
  }
}

void JxTextWriter::put_text_any(std::string_view s) {
  while (!s.empty()) {
    if (len_ == cap_) flush();
    if (cap_ == 0) return;
    size_t n = std::min(cap_ - len_, s.size());
    std::memcpy(buf_ + len_, s.data(), n);
    len_ += n;
    s.remove_prefix(n);
  }
}

void JxTextWriter::put_int_any(int64_t v) {
  reserve(24);
  if (cap_ == 0) return;
  char* o = buf_ + len_;
  uint64_t u = static_cast<uint64_t>(v);
  if (v < 0) {
    *o++ = '-';
    u = ~u + 1;
  }
  len_ = static_cast<size_t>(put_unsigned(o, u) - buf_);
}

void JxTextWriter::put_g15(double v) {
  reserve(32);
  if (cap_ == 0) return;
  len_ += static_cast<size_t>(jx_format_g15(v, buf_ + len_));
}

void JxTextWriter::put_int_w_any(int64_t v, int width) {
  width = std::clamp(width, 0, 64);
  reserve(static_cast<size_t>(width) + 24);
  if (cap_ == 0) return;
  char* o = buf_ + len_;
  uint64_t u = static_cast<uint64_t>(v);
  if (v < 0) u = ~u + 1;
  const int nd = count_digits(u);
  const int n = nd + (v < 0 ? 1 : 0);
  if (n < width) {
    std::memset(o, ' ', static_cast<size_t>(width - n));
    o += width - n;
  }
  if (v < 0) *o++ = '-';
  put_digits(o, u, nd);
  len_ = static_cast<size_t>(o + nd - buf_);
}

void JxTextWriter::put_padded(const char* s, int n, int width) {
  reserve(static_cast<size_t>(std::max(n, width)));
  if (cap_ == 0) return;
  char* o = buf_ + len_;
  if (n < width) {
    std::memset(o, ' ', static_cast<size_t>(width - n));
    o += width - n;
  }
  std::memcpy(o, s, static_cast<size_t>(n));
  len_ = static_cast<size_t>(o + n - buf_);
}

void JxTextWriter::put_e(double v, int precision, int width) {
  char t[48];
  put_padded(t, jx_format_e(v, precision, t), std::clamp(width, 0, 64));
}

void JxTextWriter::put_g(double v, int precision, int width) {
  char t[48];
  put_padded(t, jx_format_g(v, precision, t), std::clamp(width, 0, 64));
}

void JxTextWriter::put_g15f(float v) {
  reserve(32);
  if (cap_ == 0) return;
  len_ += static_cast<size_t>(jx_format_g15f(v, buf_ + len_));
}

bool JxTextWriter::finish() {
  flush();
  if (file_ && std::fflush(file_) != 0) failed_ = true;
  if (file_ && std::ferror(file_)) failed_ = true;
  return !failed_;
}

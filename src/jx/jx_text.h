// Fast text scanning and printing for the ASCII file layouts.
//
// JxTextReader reads whitespace-separated tokens from a stream in large
// chunks.  A number must fill its whole token: read_int accepts what
// scanf "%i" accepts (sign, decimal, 0x hexadecimal, 0 octal), read_double
// what "%lf" accepts (sign, exponents, inf/nan, hexadecimal floats).  A
// malformed token, a value out of range or the end of the file is a failed
// read, never a silently kept garbage value.
//
// JxTextWriter buffers output and prints integers as "%i" and reals exactly
// as "%.15g" does; fixed-column layouts take "%<w>i", "%<w>.<p>e" and
// "%<w>.<p>g" (widths up to 64, precisions up to 17); single-precision
// values have a faster "%.15g" path of their own.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

class JxTextReader {
 public:
  explicit JxTextReader(FILE* file);
  ~JxTextReader();
  JxTextReader(const JxTextReader&) = delete;
  JxTextReader& operator=(const JxTextReader&) = delete;

  bool read_int(int& value);
  bool read_double(double& value);
  // The same with the reason of a failure: 1 a value was read, 0 no token
  // is left, -1 the next token is malformed or out of range (it is
  // consumed).
  int next_int(int& value);
  int next_double(double& value);
  // next_int for decimal integers only: a sign and decimal digits, leading
  // zeros included ("010" is 10); hexadecimal and octal forms are malformed.
  int next_decimal(int& value);
  // The next n decimal integers (as next_decimal) into v[0..n-1]; returns
  // how many were read before the end of the data or a token that is not
  // one (that token is consumed).
  int64_t next_decimals(int* v, int64_t n);
  // The same for integers in any form read_int takes (a leading 0 is
  // octal, 0x hexadecimal), plain decimals read on the fast path.
  int64_t next_ints(int* v, int64_t n);
  // Next token, valid until the next call.  Tokens longer than 4096
  // characters are returned cut to 4096; the rest is consumed.
  bool read_word(std::string_view& word);
  // Skips the rest of the current line (through its line end).
  bool skip_line();
  // Next line without its line end (a final line without one counts).
  bool read_line(std::string_view& line);
  // True when only whitespace is left.
  bool at_end();
  // Returns the bytes read ahead to the stream: seeks it back to just after
  // the last token or line consumed, so that other reads of the stream go
  // on from there.  False when the stream cannot seek.
  bool give_back();

 private:
  bool fill();  // keeps unread bytes, appends more; false at end of file
  bool next_token(std::string_view& token);
  // Skips whitespace and makes a short run of bytes available for the
  // in-place fast paths; false at the end of the file.
  bool skip_space();
  bool ends_token(const char* p) const;
  int next_integer(int& value, bool decimal);
  int64_t next_integers(int* v, int64_t n, bool decimal);
  FILE* file_;
  char* buf_;
  size_t cap_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
  std::string long_token_;
};

// Parses a whole token; exposed for tests and for callers with their own
// tokenising.
bool jx_parse_int(std::string_view token, int& value);
bool jx_parse_double(std::string_view token, double& value);

// A plain decimal at first ("-", digits with a "." and an exponent, each
// optional) whose value one multiplication or division by an exact power of
// ten gives exactly (the usual printed coordinates): sets value and returns
// the end of the number.  Null for anything else (more digits, "+", inf,
// nan, hexadecimal, ...), which the caller's general parser then takes.
const char* jx_scan_plain_double(const char* first, const char* last, double& value);

// Line-oriented data files (node files): a line that holds nothing but
// blanks, or that begins with "#", carries no data.
bool jx_is_data_line(std::string_view line);
// The first count blank-separated tokens of a line as numbers; false when
// the line holds fewer or one of them is not a whole number.  Anything after
// them is ignored.
bool jx_parse_numbers(std::string_view line, int count, double* v);

// "00", "01", .. "99": the decimal digit pairs the printers use.
extern const char jx_digit_pairs[201];

class JxTextWriter {
 public:
  explicit JxTextWriter(FILE* file);
  ~JxTextWriter();
  JxTextWriter(const JxTextWriter&) = delete;
  JxTextWriter& operator=(const JxTextWriter&) = delete;

  void put_char(char c) {
    if (len_ == cap_) flush();
    buf_[len_++] = c;
  }
  void put_text(std::string_view s) {
    if (cap_ - len_ >= s.size()) {
      if (!s.empty()) std::memcpy(buf_ + len_, s.data(), s.size());
      len_ += s.size();
      return;
    }
    put_text_any(s);
  }
  void put_int(int64_t v) {  // "%i"
    // Numbers of up to eight digits: the digits as one 8-byte word, its
    // leading zero digits shifted out, stored whole (the buffer has room).
    if (std::endian::native == std::endian::little && v >= 0 && v < 100000000) {
      if (cap_ - len_ < 16) flush();
      if (cap_ == 0) return;
      uint64_t w = digit_word(static_cast<uint32_t>(v));
      const int zeros = leading_zero_digits(w);
      w >>= 8 * zeros;
      std::memcpy(buf_ + len_, &w, 8);
      len_ += static_cast<size_t>(8 - zeros);
      return;
    }
    put_int_any(v);
  }
  void put_g15(double v);    // "%.15g"
  void put_g15f(float v);    // "%.15g" of a single-precision value
  // k values separated by single blanks, nothing after the last.
  void put_ints(const int* v, int k) {
    for (int j = 0; j < k; ++j) {
      if (j) put_char(' ');
      put_int(v[j]);
    }
  }
  void put_g15s(const double* v, int k) {
    for (int j = 0; j < k; ++j) {
      if (j) put_char(' ');
      put_g15(v[j]);
    }
  }
  // Printed exactly as printf prints them:
  void put_int_w(int64_t v, int width) {  // "%<width>i"
    // Numbers of up to eight digits in fields of up to 16: the digits as
    // one 8-byte word, leading zeros turned into blanks.
    if (std::endian::native == std::endian::little && v >= 0 && v < 100000000 && width >= 0 &&
        width <= 16) {
      if (cap_ - len_ < 16) flush();
      if (cap_ == 0) return;
      uint64_t w = digit_word(static_cast<uint32_t>(v));
      const int zeros = leading_zero_digits(w);
      const int nd = 8 - zeros;
      char* o = buf_ + len_;
      if (width >= 8) {
        std::memset(o, ' ', 8);
        o += width - 8;
        w -= 0x1010101010101010ULL & ((uint64_t{1} << (8 * zeros)) - 1);
        std::memcpy(o, &w, 8);
        len_ += static_cast<size_t>(width);
      } else {
        const int k = nd > width ? nd : width;
        w -= 0x1010101010101010ULL & ((uint64_t{1} << (8 * zeros)) - 1);
        std::memcpy(o, reinterpret_cast<const char*>(&w) + (8 - k), static_cast<size_t>(k));
        len_ += static_cast<size_t>(k);
      }
      return;
    }
    put_int_w_any(v, width);
  }
  void put_e(double v, int precision, int width = 0);     // "%<width>.<precision>e"
  void put_g(double v, int precision, int width = 0);     // "%<width>.<precision>g"
  // Flushes; true when every write so far succeeded.  Writing may go on
  // after it.
  bool finish();

 private:
  // The eight decimal digits of v < 10^8 as one little-endian word, first
  // digit in the lowest byte (leading zeros included).
  static uint64_t digit_word(uint32_t v) {
    const uint32_t hi = v / 10000, lo = v % 10000;
    char d[8];
    std::memcpy(d, jx_digit_pairs + 2 * (hi / 100), 2);
    std::memcpy(d + 2, jx_digit_pairs + 2 * (hi % 100), 2);
    std::memcpy(d + 4, jx_digit_pairs + 2 * (lo / 100), 2);
    std::memcpy(d + 6, jx_digit_pairs + 2 * (lo % 100), 2);
    uint64_t w;
    std::memcpy(&w, d, 8);
    return w;
  }
  // Leading zero digits of a digit word (the last digit always stays).
  static int leading_zero_digits(uint64_t w) {
    return __builtin_ctzll((w - 0x3030303030303030ULL) | (uint64_t{1} << 56)) >> 3;
  }
  void put_text_any(std::string_view s);
  void put_int_any(int64_t v);
  void put_int_w_any(int64_t v, int width);
  void put_padded(const char* s, int n, int width);
  void flush();
  void reserve(size_t n) {
    if (cap_ - len_ < n) flush();
  }
  FILE* file_;
  char* buf_;
  size_t cap_;
  size_t len_ = 0;
  bool failed_ = false;
};

// "%.15g" text of v into out (at least 32 bytes); returns the length.
int jx_format_g15(double v, char* out);
// The same for a single-precision value (as printf prints it after the
// promotion to double), by a faster path.
int jx_format_g15f(float v, char* out);
// "%i" text of v at out (room for 20 characters, no NUL); returns its end.
char* jx_format_int(int64_t v, char* out);
// "%.8e" text of v into out (at least 32 bytes, NUL-terminated); returns
// the length.  Same bytes as printf.
int jx_format_e8(double v, char* out);

// "%.<precision>e" (precision 0..17) and "%.<precision>g" (1..17) text of v
// into out (at least 48 bytes, NUL-terminated); returns the length.  Same
// bytes as printf.
int jx_format_e(double v, int precision, char* out);
int jx_format_g(double v, int precision, char* out);

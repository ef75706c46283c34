// Fast text scanning and printing for the ASCII file layouts.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "jx/jx_text.h"

namespace {
constexpr size_t kChunk = 1 << 20;
constexpr size_t kMaxToken = 4096;

inline bool is_space(char c) {
  return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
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
  double v = std::strtod(p, &end);
  if (end == p || static_cast<size_t>(end - p) != t.size()) return false;
  value = v;
  return true;
}

JxTextReader::JxTextReader(FILE* file) : file_(file), cap_(kChunk) {
  buf_ = static_cast<char*>(std::malloc(cap_));
  if (!buf_) cap_ = 0;
}

JxTextReader::~JxTextReader() { std::free(buf_); }

bool JxTextReader::fill() {
  if (eof_ || !buf_) return false;
  if (pos_ > 0) {
    std::memmove(buf_, buf_ + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  if (end_ == cap_) return false;
  size_t n = std::fread(buf_ + end_, 1, cap_ - end_, file_);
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

bool JxTextReader::read_int(int& value) {
  std::string_view t;
  return next_token(t) && jx_parse_int(t, value);
}

bool JxTextReader::read_double(double& value) {
  std::string_view t;
  return next_token(t) && jx_parse_double(t, value);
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
  return true;
}

int jx_format_g15(double v, char* out) {
  auto r = std::to_chars(out, out + 31, v, std::chars_format::general, 15);
  *r.ptr = '\0';
  return static_cast<int>(r.ptr - out);
}

JxTextWriter::JxTextWriter(FILE* file) : file_(file), cap_(kChunk) {
  buf_ = static_cast<char*>(std::malloc(cap_));
  if (!buf_) {
    cap_ = 0;
    failed_ = true;
  }
}

JxTextWriter::~JxTextWriter() {
  flush();
  std::free(buf_);
}

void JxTextWriter::flush() {
  if (len_ > 0 && file_) {
    if (std::fwrite(buf_, 1, len_, file_) != len_) failed_ = true;
  }
  len_ = 0;
}

void JxTextWriter::put_text(std::string_view s) {
  while (!s.empty()) {
    if (len_ == cap_) flush();
    if (cap_ == 0) return;
    size_t n = std::min(cap_ - len_, s.size());
    std::memcpy(buf_ + len_, s.data(), n);
    len_ += n;
    s.remove_prefix(n);
  }
}

void JxTextWriter::put_int(int64_t v) {
  reserve(24);
  if (cap_ == 0) return;
  auto r = std::to_chars(buf_ + len_, buf_ + cap_, v);
  len_ = static_cast<size_t>(r.ptr - buf_);
}

void JxTextWriter::put_g15(double v) {
  reserve(32);
  if (cap_ == 0) return;
  auto r = std::to_chars(buf_ + len_, buf_ + cap_, v, std::chars_format::general, 15);
  len_ = static_cast<size_t>(r.ptr - buf_);
}

bool JxTextWriter::finish() {
  flush();
  if (file_ && std::fflush(file_) != 0) failed_ = true;
  if (file_ && std::ferror(file_)) failed_ = true;
  return !failed_;
}

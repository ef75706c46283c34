// Buffered output of fixed-column text lines, shared by the writers of the
// column-oriented text formats (GAMBIT, Fieldview, VGRID side files).
//
// Text goes into a large buffer that is written out in blocks; every write
// result is kept, so a writer tests ok() once per section and once at the
// end.  Integers are printed right-aligned in a given width exactly as
// printf's "%<width>i" does (a wider number takes the room it needs).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

class FixedTextOut {
 public:
  explicit FixedTextOut(FILE* file) : file_(file) { buf_.reserve(kCap + 256); }
  ~FixedTextOut() { flush(); }
  FixedTextOut(const FixedTextOut&) = delete;
  FixedTextOut& operator=(const FixedTextOut&) = delete;

  void text(std::string_view s) {
    buf_.append(s.data(), s.size());
    if (buf_.size() >= kCap) flush();
  }
  void ch(char c) {
    buf_.push_back(c);
    if (buf_.size() >= kCap) flush();
  }
  // "%<width>i" (width 0: "%i").
  void int_w(int64_t v, int width) {
    char tmp[24];
    int n = 0;
    uint64_t u = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    do {
      tmp[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    if (v < 0) tmp[n++] = '-';
    for (int k = n; k < width; ++k) buf_.push_back(' ');
    while (n > 0) buf_.push_back(tmp[--n]);
    if (buf_.size() >= kCap) flush();
  }
  // Any printf conversion of one double (the format is always a literal of
  // the caller).
  void real(const char* format, double v) {
    char tmp[64];
    int n = std::snprintf(tmp, sizeof tmp, format, v);
    if (n > 0) text(std::string_view(tmp, static_cast<size_t>(n) < sizeof tmp ? n : sizeof tmp - 1));
  }
  // Writes what is buffered; true when every write so far succeeded.
  bool flush() {
    if (!buf_.empty()) {
      if (!failed_ && std::fwrite(buf_.data(), 1, buf_.size(), file_) != buf_.size()) failed_ = true;
      buf_.clear();
    }
    return !failed_;
  }
  bool ok() const { return !failed_; }

 private:
  static constexpr size_t kCap = 1 << 18;
  FILE* file_;
  std::string buf_;
  bool failed_ = false;
};

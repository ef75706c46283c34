// Helpers shared by the Cobalt and CFD++ writers: buffered output of 4-byte
// integers and 8-byte reals in the file byte order set by the name split.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "jx/jx_file.h"

class FileOrderOut {
 public:
  explicit FileOrderOut(FILE* f) : f_(f), swap_(jx_swap_needed()) { buf_.reserve(kBlock); }
  ~FileOrderOut() { flush(); }
  FileOrderOut(const FileOrderOut&) = delete;
  FileOrderOut& operator=(const FileOrderOut&) = delete;

  void i4(int32_t v) { put(&v, 4); }
  void r8(double v) { put(&v, 8); }
  // A FORTRAN record marker (the record's byte length).
  void marker(int32_t bytes) { i4(bytes); }
  bool flush() {
    if (!buf_.empty() && std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size()) ok_ = false;
    buf_.clear();
    return ok_;
  }
  // True when every byte so far reached the stream.
  bool ok() { return flush() && std::ferror(f_) == 0; }

 private:
  void put(const void* p, size_t n) {
    if (buf_.size() + n > kBlock) flush();
    unsigned char v[8];
    std::memcpy(v, p, n);
    if (swap_)
      for (size_t i = 0; i < n / 2; ++i) {
        const unsigned char t = v[i];
        v[i] = v[n - 1 - i];
        v[n - 1 - i] = t;
      }
    buf_.insert(buf_.end(), v, v + n);
  }
  static constexpr size_t kBlock = 1 << 20;
  FILE* f_;
  bool swap_;
  std::vector<unsigned char> buf_;
  bool ok_ = true;
};

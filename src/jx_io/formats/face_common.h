// Helpers shared by the Cobalt and CFD++ writers: buffered output of 4-byte
// integers and 8-byte reals in the file byte order set by the name split.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "jx/jx_file.h"

class FileOrderOut {
 public:
  explicit FileOrderOut(FILE* f) : f_(f), swap_(jx_swap_needed()), buf_(new unsigned char[kBlock]) {}
  ~FileOrderOut() { flush(); }
  FileOrderOut(const FileOrderOut&) = delete;
  FileOrderOut& operator=(const FileOrderOut&) = delete;

  void i4(int32_t v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    if (swap_) u = __builtin_bswap32(u);
    put(&u, 4);
  }
  void r8(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    if (swap_) u = __builtin_bswap64(u);
    put(&u, 8);
  }
  // k 4-byte integers in a row (one record of a few values).
  void i4s(const int32_t* v, size_t k) {
    if (len_ + 4 * k > kBlock) flush();
    unsigned char* o = buf_.get() + len_;
    if (swap_) {
      for (size_t i = 0; i < k; ++i) {
        const uint32_t u = __builtin_bswap32(static_cast<uint32_t>(v[i]));
        std::memcpy(o + 4 * i, &u, 4);
      }
    } else {
      std::memcpy(o, v, 4 * k);
    }
    len_ += 4 * k;
  }
  // A FORTRAN record marker (the record's byte length).
  void marker(int32_t bytes) { i4(bytes); }
  bool flush() {
    if (len_ > 0 && std::fwrite(buf_.get(), 1, len_, f_) != len_) ok_ = false;
    len_ = 0;
    return ok_;
  }
  // True when every byte so far reached the stream.
  bool ok() { return flush() && std::ferror(f_) == 0; }

 private:
  void put(const void* p, size_t n) {
    if (len_ + n > kBlock) flush();
    std::memcpy(buf_.get() + len_, p, n);
    len_ += n;
  }
  // Small enough to stay in the cache between filling and writing, and to
  // cost few first-touch page faults (it is not cleared either).
  static constexpr size_t kBlock = 128 << 10;
  FILE* f_;
  bool swap_;
  std::unique_ptr<unsigned char[]> buf_;
  size_t len_ = 0;
  bool ok_ = true;
};

// Helpers shared by the floor programs: whole-file reading and writing with
// plain POSIX calls, and big blocks with or without transparent huge pages.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace floor_bench {

// A block of bytes: malloc'd (huge false) or an anonymous mapping aligned to
// 2 MiB and marked for huge pages (huge true).
inline char* obtain(size_t bytes, bool huge) {
  if (!huge) return static_cast<char*>(std::malloc(bytes ? bytes : 1));
  const size_t H = size_t{2} << 20;
  size_t len = (bytes + H - 1) / H * H + H;
  void* raw = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  uintptr_t base = (reinterpret_cast<uintptr_t>(raw) + H - 1) & ~static_cast<uintptr_t>(H - 1);
  madvise(reinterpret_cast<void*>(base), len - (base - reinterpret_cast<uintptr_t>(raw)), MADV_HUGEPAGE);
  return reinterpret_cast<char*>(base);
}

// Gives back a block of obtain (mapped blocks are left to the exit).
inline void give_back(char* p, bool huge) {
  if (!huge) std::free(p);
}

inline bool read_all(int fd, char* p, size_t n) {
  while (n > 0) {
    ssize_t r = read(fd, p, n > (size_t{1} << 30) ? (size_t{1} << 30) : n);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

inline bool write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t r = write(fd, p, n > (size_t{1} << 30) ? (size_t{1} << 30) : n);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

// Reads a whole file into a new block; size in *n.
inline char* load(const char* name, size_t* n, bool huge, size_t extra = 0) {
  int fd = open(name, O_RDONLY);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0) return nullptr;
  *n = static_cast<size_t>(st.st_size);
  char* p = obtain(*n + extra, huge);
  if (p && !read_all(fd, p, *n)) {
    give_back(p, huge);
    p = nullptr;
  }
  close(fd);
  return p;
}

inline bool save(const char* name, const char* p, size_t n) {
  int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  bool ok = write_all(fd, p, n);
  return close(fd) == 0 && ok;
}

inline int fail(const char* what) {
  std::fprintf(stderr, "floor: %s\n", what);
  return 1;
}

}  // namespace floor_bench

// Allocation wrappers: the only place that calls the platform allocator.
//
// Small blocks come from malloc.  Big blocks (256 KiB and more: the grid
// arrays) are mapped directly: on virtual machines the first touch of every
// 4 KiB page is a costly fault, and a grid of a few hundred MB would
// otherwise spend more time in page faults than in reading and writing its
// data.  Mappings are marked for transparent huge pages (one fault maps
// 2 MiB) and, where that costs little memory, cover whole 2 MiB extents.
// Where the kernel gives no huge pages the whole mapping is populated in
// one call.
//
// Every block carries a small header in front of the caller's bytes that
// records how it was obtained, so that jx_realloc and jx_free treat both
// kinds alike.  The header keeps the caller's data 16-byte aligned (2 MiB
// aligned for big blocks, whose header has a page of its own).  A fresh
// mapping reads as zeros, so callers may skip zero-filling it
// (jx_alloc_zero_filled).
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "jx/jx_alloc.h"

namespace {

int64_t g_fail_after = 0;

// True when the test hook says this request must fail.
bool hook_fails() {
  if (g_fail_after <= 0) return false;
  if (--g_fail_after == 0) return true;
  return false;
}

constexpr uint64_t kSmallMagic = 0x4a58534d414c4c31ULL;  // block from malloc
constexpr uint64_t kBigMagic = 0x4a58424947424c31ULL;    // block mapped directly
constexpr size_t kSmallHeader = 32;
constexpr size_t kHuge = size_t{2} << 20;
// Blocks from this size on are mapped directly.
constexpr uint64_t kBigFrom = uint64_t{256} << 10;
// Work arrays from this size on are mapped directly (jx_malloc_work).
constexpr uint64_t kWorkFrom = uint64_t{64} << 10;
// Smaller ranges are not worth a call to map their pages ahead.
constexpr uint64_t kPrefaultFrom = uint64_t{64} << 10;

// The words just in front of the caller's bytes: whether the block is
// still as the system gave it (big blocks only), the block's length (malloc
// request or mapped length) and its kind.
struct Tag {
  uint64_t fresh;
  uint64_t length;
  uint64_t kind;
};

Tag* tag_of(void* user) { return reinterpret_cast<Tag*>(static_cast<char*>(user) - sizeof(Tag)); }

size_t page_size() {
  static size_t p = 0;
  if (p == 0) {
    long v = ::sysconf(_SC_PAGESIZE);
    p = v > 0 ? static_cast<size_t>(v) : 4096;
  }
  return p;
}

size_t round_up(size_t v, size_t to) { return (v + to - 1) / to * to; }

// True when the kernel hands out transparent huge pages for marked
// mappings (read once; an unreadable setting counts as available).
bool huge_pages_available() {
  static int state = -1;
  if (state < 0) {
    state = 1;
    if (FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r")) {
      char text[128] = {};
      size_t n = std::fread(text, 1, sizeof text - 1, f);
      text[n] = '\0';
      if (std::strstr(text, "[never]")) state = 0;
      std::fclose(f);
    }
  }
  return state == 1;
}

// Maps the pages of a range in one call, without a fault per page.
void populate(char* from, size_t length) {
#ifdef MADV_POPULATE_WRITE
  if (length > 0) ::madvise(from, length, MADV_POPULATE_WRITE);
#else
  (void)from;
  (void)length;
#endif
}

// Asks for cheap first touches of a fresh mapping: its header page, then
// data starting on a 2 MiB boundary (best effort: failures only cost
// speed).  With transparent huge pages the mapping is only marked: nothing
// is mapped before it is touched, so an array that is never used costs
// nothing, and each whole 2 MiB extent of one that is used costs a single
// fault.  Without them the whole mapping is populated in one call.
void prepare_mapping(char* base, size_t length) {
  const size_t hp = page_size();
  if (length <= hp) return;
#ifdef MADV_HUGEPAGE
  if (huge_pages_available()) {
    ::madvise(base, length, MADV_HUGEPAGE);
    return;
  }
#endif
  populate(base + hp, length - hp);
}

// Bytes mapped for the data of a big block.  A partial last 2 MiB extent
// falls back to 4 KiB pages, and on virtual machines every first touch of
// one costs about as much as a whole huge page; so where huge pages are
// given, the data is rounded up to whole extents when that adds at most a
// quarter of the block (the resident memory of a fully used array then
// stays within 1.25 times its bytes).
// Work arrays read and written at random (node maps and marks) are given
// whole extents whatever their size: every access to a 4 KiB page that is
// not in the TLB costs a two-level page walk on virtual machines, and such
// arrays touch all their pages over and over.
size_t data_length(size_t bytes, bool work = false) {
  const size_t pages = round_up(bytes, page_size());
#ifdef MADV_HUGEPAGE
  if (huge_pages_available()) {
    const size_t extents = round_up(bytes, kHuge);
    if (work || (extents - bytes) * 4 <= bytes) return extents;
  }
#endif
  return pages;
}

// A mapping of one header page followed by the caller's bytes, which start
// on a 2 MiB boundary so that all of their whole 2 MiB extents can be backed
// by huge pages.  The header page is a small page of its own: writing the
// tag does not touch (and clear) the first huge page of an array that may
// never be used.
void* map_big(uint64_t bytes, bool work = false) {
  if (bytes > static_cast<uint64_t>(PTRDIFF_MAX) - 2 * kHuge) return nullptr;
  const size_t hp = page_size();
  const size_t length = hp + data_length(static_cast<size_t>(bytes), work);
  const size_t span = length + kHuge;
  void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  uintptr_t user = (start + hp + kHuge - 1) & ~static_cast<uintptr_t>(kHuge - 1);
  uintptr_t base = user - hp;
  size_t head = base - start;
  size_t tail = span - head - length;
  if (head > 0) ::munmap(raw, head);
  if (tail > 0) ::munmap(reinterpret_cast<void*>(base + length), tail);
  prepare_mapping(reinterpret_cast<char*>(base), length);
  char* u = reinterpret_cast<char*>(user);
  *tag_of(u) = {1, length, kBigMagic};
  return u;
}

void* malloc_small(uint64_t bytes) {
  char* raw = static_cast<char*>(std::malloc(static_cast<size_t>(bytes) + kSmallHeader));
  if (!raw) return nullptr;
  char* user = raw + kSmallHeader;
  *tag_of(user) = {0, bytes, kSmallMagic};
  return user;
}

// A block of either kind; work arrays are mapped from a smaller size on.
void* obtain(uint64_t bytes, bool work = false) {
  return bytes >= (work ? kWorkFrom : kBigFrom) ? map_big(bytes, work) : malloc_small(bytes);
}

// Usable bytes of a block.
uint64_t capacity(void* user) {
  const Tag* t = tag_of(user);
  return t->kind == kBigMagic ? t->length - page_size() : t->length;
}

void release(void* user) {
  Tag* t = tag_of(user);
  if (t->kind == kBigMagic) {
    ::munmap(static_cast<char*>(user) - page_size(), static_cast<size_t>(t->length));
  } else {
    t->kind = 0;
    std::free(static_cast<char*>(user) - kSmallHeader);
  }
}

// Resizes in place where the kind allows it: a big block through mremap
// (the kernel moves the pages, nothing is copied), a small one through
// realloc while it stays small.  Null when the block must change kind or
// the platform refused.
void* resize_same_kind(void* user, uint64_t bytes) {
  Tag* t = tag_of(user);
  if (t->kind == kBigMagic) {
    if (bytes < kBigFrom) return nullptr;
    if (bytes > static_cast<uint64_t>(PTRDIFF_MAX) - 2 * kHuge) return nullptr;
    const size_t hp = page_size();
    const size_t length = hp + data_length(static_cast<size_t>(bytes));
    void* base = static_cast<char*>(user) - hp;
    void* moved = ::mremap(base, static_cast<size_t>(t->length), length, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) return nullptr;
    char* u = static_cast<char*>(moved) + hp;
    tag_of(u)->length = length;
    tag_of(u)->fresh = 0;
    return u;
  }
  if (bytes >= kBigFrom) return nullptr;
  char* raw = static_cast<char*>(
      std::realloc(static_cast<char*>(user) - kSmallHeader, static_cast<size_t>(bytes) + kSmallHeader));
  if (!raw) return nullptr;
  char* u = raw + kSmallHeader;
  tag_of(u)->length = bytes;
  return u;
}

}  // namespace

void jx_alloc_fail_after(int64_t n) { g_fail_after = n > 0 ? n : 0; }

namespace {

// jx_malloc and jx_malloc_work: the size checks, the test hook and the error
// count are the same for both.
void* allocate(int* err, int64_t size, bool work) {
  if (size == 0) return nullptr;
  // A negative size comes from a corrupt count: a failed request, not an
  // absent block.
  if (size < 0 || static_cast<uint64_t>(size) > static_cast<uint64_t>(PTRDIFF_MAX) - 2 * kHuge) {
    ++*err;
    return nullptr;
  }
  void* p = hook_fails() ? nullptr : obtain(static_cast<uint64_t>(size), work);
  if (!p) ++*err;
  return p;
}

}  // namespace

void* jx_malloc(int* err, int64_t size) { return allocate(err, size, false); }

void* jx_malloc_work(int* err, int64_t size) { return allocate(err, size, true); }

void* jx_malloc_buffer(int64_t size) {
  if (size <= 0 || static_cast<uint64_t>(size) > static_cast<uint64_t>(PTRDIFF_MAX) - 2 * kHuge)
    return nullptr;
  if (static_cast<uint64_t>(size) < kPrefaultFrom) return malloc_small(static_cast<uint64_t>(size));
  // Small pages, none mapped yet: a buffer that is only partly used (the
  // stream of a small side file) holds only what it used; the caller maps
  // the pages of one that will be filled with jx_alloc_prefault.
  const size_t hp = page_size();
  const size_t length = hp + round_up(static_cast<size_t>(size), hp);
  void* raw = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  char* u = static_cast<char*>(raw) + hp;
  *tag_of(u) = {1, length, kBigMagic};
  return u;
}

void* jx_realloc(int* err, void* old, uint64_t size) {
  if (size == 0) return nullptr;
  // No block can be larger than PTRDIFF_MAX; refuse without asking.
  if (size > static_cast<uint64_t>(PTRDIFF_MAX) - 2 * kHuge) {
    ++*err;
    return old;
  }
  if (!old) return jx_malloc(err, static_cast<int64_t>(size));
  if (hook_fails()) {
    ++*err;
    return old;
  }
  const Tag* t = tag_of(old);
  const bool kind_fits = (t->kind == kBigMagic) == (size >= kBigFrom);
  if (kind_fits) {
    if (void* p = resize_same_kind(old, size)) return p;
    ++*err;
    return old;
  }
  // The block changes kind: a new block, the kept bytes copied over.
  void* p = obtain(size);
  if (!p) {
    ++*err;
    return old;
  }
  uint64_t keep = capacity(old);
  if (keep > size) keep = size;
  std::memcpy(p, old, static_cast<size_t>(keep));
  release(old);
  return p;
}

void jx_alloc_prefault(void* data, int64_t bytes) {
  // Only whole pages inside the range; the rest is touched as usual.
  if (!data || bytes < static_cast<int64_t>(kPrefaultFrom)) return;
  const uintptr_t page = page_size();
  const uintptr_t from = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(data) + static_cast<uint64_t>(bytes)) & ~(page - 1);
  if (to > from) populate(reinterpret_cast<char*>(from), to - from);
}

namespace {

bool bytes_zero(const unsigned char* p, size_t n) {
  uint64_t any = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    any |= w;
    if ((i & 4095) == 4088 && any) return false;
  }
  for (; i < n; ++i) any |= p[i];
  return any == 0;
}

}  // namespace

bool jx_alloc_all_zero(const void* data, int64_t bytes) {
  if (!data || bytes <= 0) return true;
  const unsigned char* p = static_cast<const unsigned char*>(data);
  const size_t n = static_cast<size_t>(bytes);
  const size_t page = page_size();
  // The page table says which pages were ever touched: a page neither
  // present nor swapped out is zero.  /proc/self/pagemap has one 8-byte
  // entry per page (bit 63 present, bit 62 swapped).
  int fd = n >= 64 * page ? ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC) : -1;
  if (fd < 0) return bytes_zero(p, n);
  const uintptr_t first = reinterpret_cast<uintptr_t>(p) / page;
  const uintptr_t last = (reinterpret_cast<uintptr_t>(p) + n - 1) / page;
  bool zero = true;
  uint64_t entries[512];
  for (uintptr_t pg = first; pg <= last && zero;) {
    size_t k = static_cast<size_t>(std::min<uintptr_t>(512, last - pg + 1));
    ssize_t got = ::pread(fd, entries, k * 8, static_cast<off_t>(pg * 8));
    if (got != static_cast<ssize_t>(k * 8)) {
      // No page table to ask: read the rest.
      const unsigned char* from = std::max(p, reinterpret_cast<const unsigned char*>(pg * page));
      zero = bytes_zero(from, static_cast<size_t>(p + n - from));
      break;
    }
    for (size_t j = 0; j < k && zero; ++j, ++pg) {
      if ((entries[j] >> 62) == 0) continue;  // never touched
      const unsigned char* a = std::max(p, reinterpret_cast<const unsigned char*>(pg * page));
      const unsigned char* b = std::min(p + n, reinterpret_cast<const unsigned char*>((pg + 1) * page));
      zero = bytes_zero(a, static_cast<size_t>(b - a));
    }
  }
  ::close(fd);
  return zero;
}

bool jx_alloc_zero_filled(const void* block) {
  if (!block) return false;
  const Tag* t = tag_of(const_cast<void*>(block));
  return t->kind == kBigMagic && t->fresh == 1;
}

void jx_free(void* block) {
  if (block) release(block);
}

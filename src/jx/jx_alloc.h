// Memory allocation.
//
// All memory of the system comes from jx_malloc / jx_realloc and goes back
// through jx_free.  The error convention, used everywhere:
//
//   int err = 0;                       // the caller's counter
//   a.alloc(&err, n1); b.alloc(&err, n2);   // one batch of requests
//   if (err > 0) {                     // tested once after the batch
//     ...release what was obtained...
//     jx_error_message("*** ERROR 100nnn : unable to ... ***");
//     return 100nnn;                   // each allocation site has its number
//   }
//
// The wrappers never print; a failed request only increments the counter.
//
// Containers.  Arrays that carry grid data are JxArray<T>: an owning,
// move-only block of trivially copyable items obtained from jx_malloc, left
// uninitialised, absent (null) until allocated, resized with jx_realloc so
// that a failed resize keeps the old contents.  They take the caller's error
// counter like the wrappers do, so the 100nnn number stays with the site
// that owns it.  Standard containers (std::vector, std::string) are used
// only for small bookkeeping whose size is bounded by the command line or a
// format's fixed structure; where one can grow with the size of a file it is
// filled inside a try block that turns std::bad_alloc into the site's
// 100nnn error, so that no exception ever leaves a routine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

// Returns a block of size bytes, or null.  Size 0 returns null and is no
// error; a failed non-zero request, or a negative size, increments *err.
void* jx_malloc(int* err, int64_t size);

// jx_malloc for a work array that is read and written at random all over
// (node maps, marks): from 64 KiB on it is mapped in whole huge-page
// extents, so that its accesses do not miss the TLB page after page.  It
// may then hold up to 2 MiB more memory than asked for once used.
void* jx_malloc_work(int* err, int64_t size);

// A stream or text buffer of size bytes (null on failure; no error count,
// not subject to the test hook).  From 64 KiB on it is mapped on its own
// in small pages, none of them touched yet: a caller about to fill it maps
// them in one call with jx_alloc_prefault instead of a fault per page.
// Released with jx_free.
void* jx_malloc_buffer(int64_t size);

// Resizes old (may be null) to size bytes keeping its contents.  Size 0
// returns null, leaves old untouched and is no error.  A failed request
// (any size above PTRDIFF_MAX fails) increments *err and returns old
// unchanged.
void* jx_realloc(int* err, void* old, uint64_t size);

// Releases a block; null is ignored.
void jx_free(void* block);

// True when block (from jx_malloc) came from the system already filled
// with zero bytes: a big block, fresh and never resized.  A caller that has
// not written into it yet may skip setting it to zeros, which also leaves
// its pages untouched until they are needed.
bool jx_alloc_zero_filled(const void* block);

// True when the bytes data[0..bytes-1] are all zero bits.  Pages of the
// process that were never touched are known to be zero without reading
// them (reading would map and clear them), so for a big array that no one
// has written the answer costs next to nothing.
bool jx_alloc_all_zero(const void* data, int64_t bytes);

// Maps the pages of data[0..bytes-1] in one call, for a caller about to
// write all of them (cheaper than a fault per page on virtual machines).
// Best effort, contents unchanged; small ranges are left alone.
void jx_alloc_prefault(void* data, int64_t bytes);

// Test hook: when set above 0, the n-th following non-zero request fails
// (1 = the next one).  Lets tests reach every 100nnn path without
// exhausting memory.  0 switches it off.
void jx_alloc_fail_after(int64_t n);

template <class T>
class JxArray {
  static_assert(std::is_trivially_copyable_v<T>, "JxArray holds plain data");

 public:
  JxArray() = default;
  ~JxArray() { release(); }
  JxArray(const JxArray&) = delete;
  JxArray& operator=(const JxArray&) = delete;
  JxArray(JxArray&& o) noexcept : p_(o.p_), n_(o.n_) { o.p_ = nullptr; o.n_ = 0; }
  JxArray& operator=(JxArray&& o) noexcept {
    if (this != &o) {
      release();
      p_ = o.p_; n_ = o.n_;
      o.p_ = nullptr; o.n_ = 0;
    }
    return *this;
  }

  // Present means allocated; an absent array is null with size 0.
  bool present() const { return p_ != nullptr; }
  explicit operator bool() const { return p_ != nullptr; }
  int64_t size() const { return n_; }
  T* data() { return p_; }
  const T* data() const { return p_; }
  T& operator[](int64_t i) { return p_[i]; }
  const T& operator[](int64_t i) const { return p_[i]; }

  // Allocates n items (uninitialised), releasing any earlier block.  n <= 0
  // leaves the array absent without error; failure increments *err.
  void alloc(int* err, int64_t n) { obtain(err, n, jx_malloc); }

  // alloc for a work array accessed at random (see jx_malloc_work).
  void alloc_work(int* err, int64_t n) { obtain(err, n, jx_malloc_work); }

  // Resizes to n items keeping the first min(old, n) items.  n <= 0 releases
  // the array.  Failure increments *err and keeps the old block.
  void resize(int* err, int64_t n) {
    if (n <= 0) { release(); return; }
    if (static_cast<uint64_t>(n) > static_cast<uint64_t>(INT64_MAX) / sizeof(T)) {
      ++*err;
      return;
    }
    int before = *err;
    void* q = jx_realloc(err, p_, static_cast<uint64_t>(n) * sizeof(T));
    if (*err != before) return;
    p_ = static_cast<T*>(q);
    n_ = n;
  }

  // Sets every item to v.
  void fill(const T& v) {
    jx_alloc_prefault(p_, n_ * static_cast<int64_t>(sizeof(T)));
    for (int64_t i = 0; i < n_; ++i) p_[i] = v;
  }

  // fill for an array that nothing has written into since alloc: skipped
  // when v is all zero bytes and the block came zero-filled.
  void fill_new(const T& v) {
    static const T zero{};
    if (p_ && std::memcmp(&v, &zero, sizeof(T)) == 0 && jx_alloc_zero_filled(p_)) return;
    fill(v);
  }

  void release() {
    jx_free(p_);
    p_ = nullptr;
    n_ = 0;
  }

 private:
  void obtain(int* err, int64_t n, void* (*allocator)(int*, int64_t)) {
    release();
    if (n <= 0) return;
    if (static_cast<uint64_t>(n) > static_cast<uint64_t>(INT64_MAX) / sizeof(T)) {
      ++*err;
      return;
    }
    p_ = static_cast<T*>(allocator(err, n * static_cast<int64_t>(sizeof(T))));
    n_ = p_ ? n : 0;
  }

  T* p_ = nullptr;
  int64_t n_ = 0;
};

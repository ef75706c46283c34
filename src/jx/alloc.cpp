// Allocation wrappers: the only place that calls the platform allocator.
#include <cstdint>
#include <cstdlib>

#include "jx/jx_alloc.h"

namespace {
int64_t g_fail_after = 0;

// True when the test hook says this request must fail.
bool hook_fails() {
  if (g_fail_after <= 0) return false;
  if (--g_fail_after == 0) return true;
  return false;
}
}  // namespace

void jx_alloc_fail_after(int64_t n) { g_fail_after = n > 0 ? n : 0; }

void* jx_malloc(int* err, int64_t size) {
  if (size == 0) return nullptr;
  // A negative size comes from a corrupt count: a failed request, not an
  // absent block.
  if (size < 0) {
    ++*err;
    return nullptr;
  }
  void* p = hook_fails() ? nullptr : std::malloc(static_cast<size_t>(size));
  if (!p) ++*err;
  return p;
}

void* jx_realloc(int* err, void* old, uint64_t size) {
  if (size == 0) return nullptr;
  // No block can be larger than PTRDIFF_MAX; refuse without asking.
  if (size > static_cast<uint64_t>(PTRDIFF_MAX)) {
    ++*err;
    return old;
  }
  if (!old) return jx_malloc(err, static_cast<int64_t>(size));
  void* p = hook_fails() ? nullptr : std::realloc(old, static_cast<size_t>(size));
  if (!p) {
    ++*err;
    return old;
  }
  return p;
}

void jx_free(void* block) {
  if (block) std::free(block);
}

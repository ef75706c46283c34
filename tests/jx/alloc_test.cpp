// Allocation wrappers and JxArray: the caller's error counter convention.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "jx/jx_alloc.h"

namespace {

// Switches the failure hook off again whatever a test did.
struct HookGuard {
  ~HookGuard() { jx_alloc_fail_after(0); }
};

TEST(Alloc, ZeroAndNegativeSizes) {
  int err = 0;
  EXPECT_EQ(jx_malloc(&err, 0), nullptr);
  EXPECT_EQ(err, 0);
  // A negative size (a corrupt count) is a failure, not an absent block.
  EXPECT_EQ(jx_malloc(&err, -8), nullptr);
  EXPECT_EQ(err, 1);

  err = 0;
  void* p = jx_malloc(&err, 16);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(jx_realloc(&err, p, 0), nullptr);  // leaves p alone
  EXPECT_EQ(err, 0);
  std::memset(p, 1, 16);
  jx_free(p);
  jx_free(nullptr);
}

TEST(Alloc, BatchCountsEveryFailure) {
  HookGuard g;
  int err = 0;
  jx_alloc_fail_after(2);  // the second and (re-armed) third request fail
  void* a = jx_malloc(&err, 64);
  void* b = jx_malloc(&err, 64);
  jx_alloc_fail_after(1);
  void* c = jx_malloc(&err, 64);
  void* d = jx_malloc(&err, 64);
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(c, nullptr);
  EXPECT_NE(d, nullptr);
  EXPECT_EQ(err, 2);
  jx_free(a);
  jx_free(d);
}

TEST(Alloc, FailedReallocKeepsBlockAndContents) {
  HookGuard g;
  int err = 0;
  auto* p = static_cast<unsigned char*>(jx_malloc(&err, 100));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 100; ++i) p[i] = static_cast<unsigned char>(i);

  // An impossible size and an injected failure both keep the block.
  EXPECT_EQ(jx_realloc(&err, p, UINT64_MAX), p);
  EXPECT_EQ(jx_realloc(&err, p, static_cast<uint64_t>(INT64_MAX) + 1), p);
  jx_alloc_fail_after(1);
  EXPECT_EQ(jx_realloc(&err, p, 200), p);
  EXPECT_EQ(err, 3);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], i);

  // A null block with an impossible size fails without a block.
  EXPECT_EQ(jx_realloc(&err, nullptr, UINT64_MAX), nullptr);
  EXPECT_EQ(err, 4);

  err = 0;
  auto* q = static_cast<unsigned char*>(jx_realloc(&err, p, 1000));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(err, 0);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(q[i], i);
  jx_free(q);
}

TEST(Alloc, ArrayResizeFailureKeepsItems) {
  HookGuard g;
  int err = 0;
  JxArray<int> a;
  EXPECT_FALSE(a.present());
  a.alloc(&err, 0);
  EXPECT_FALSE(a.present());
  EXPECT_EQ(err, 0);

  a.alloc(&err, 11);
  ASSERT_TRUE(a.present());
  for (int i = 0; i <= 10; ++i) a[i] = 3 * i;
  jx_alloc_fail_after(1);
  a.resize(&err, 21);
  EXPECT_EQ(err, 1);
  EXPECT_EQ(a.size(), 11);
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(a[i], 3 * i);

  // A count whose byte size overflows is a failure, not a short block.
  JxArray<double> big;
  big.alloc(&err, INT64_MAX / 4);
  EXPECT_EQ(err, 2);
  EXPECT_FALSE(big.present());
}

// Blocks of 256 KiB and more are mapped directly: resizes within that kind,
// across the border in both directions and failed resizes all keep the
// leading bytes; the failure hook reaches them too.
TEST(Alloc, BigBlocksKeepContentsAcrossResizes) {
  HookGuard g;
  int err = 0;
  const uint64_t MiB = uint64_t{1} << 20;
  auto fill = [](unsigned char* p, uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) p[i] = static_cast<unsigned char>(i * 7 + (i >> 12));
  };
  auto same = [](const unsigned char* p, uint64_t n) {
    for (uint64_t i = 0; i < n; ++i)
      if (p[i] != static_cast<unsigned char>(i * 7 + (i >> 12))) return false;
    return true;
  };
  auto* p = static_cast<unsigned char*>(jx_malloc(&err, static_cast<int64_t>(3 * MiB)));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
  fill(p, 3 * MiB);
  // Grow big to big, shrink big to big, shrink big to small, grow small to big.
  const uint64_t steps[] = {40 * MiB, 5 * MiB + 3, MiB - 5, 100000, 9 * MiB, 300000};
  uint64_t valid = 3 * MiB;
  for (uint64_t size : steps) {
    auto* q = static_cast<unsigned char*>(jx_realloc(&err, p, size));
    ASSERT_NE(q, nullptr) << size;
    ASSERT_EQ(err, 0) << size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 16, 0u);
    valid = std::min(valid, size);
    ASSERT_TRUE(same(q, valid)) << size;
    fill(q, size);
    valid = size;
    p = q;
  }
  jx_alloc_fail_after(1);
  EXPECT_EQ(jx_realloc(&err, p, 64 * MiB), p);
  EXPECT_EQ(err, 1);
  EXPECT_TRUE(same(p, valid));
  jx_alloc_fail_after(1);
  EXPECT_EQ(jx_malloc(&err, static_cast<int64_t>(8 * MiB)), nullptr);
  EXPECT_EQ(err, 2);
  jx_free(p);

  // A big array is usable to its last item.
  JxArray<double> a;
  a.alloc(&err, 1000001);
  ASSERT_TRUE(a.present());
  a.fill(2.5);
  a.resize(&err, 3000001);
  ASSERT_EQ(a.size(), 3000001);
  EXPECT_EQ(a[1000000], 2.5);
  a[3000000] = 1.0;
  EXPECT_EQ(err, 2);

  // Big blocks whose sizes fall on, just off and well off the 2 MiB extents
  // are usable to their last byte and read as zeros until written.
  for (uint64_t size : {uint64_t{256} * 1024 + 1, 2 * MiB - 1, 2 * MiB, 2 * MiB + 1, 5 * MiB / 2, 7 * MiB + 4095}) {
    auto* b = static_cast<unsigned char*>(jx_malloc(&err, static_cast<int64_t>(size)));
    ASSERT_NE(b, nullptr) << size;
    EXPECT_EQ(b[size - 1], 0) << size;
    fill(b, size);
    EXPECT_TRUE(same(b, size)) << size;
    jx_free(b);
  }
  EXPECT_EQ(err, 2);
}

// The zero test of the allocation layer answers for touched and untouched
// pages alike, and the zero-filled mark holds only for fresh big blocks.
TEST(Alloc, ZeroTestsSeeEveryWrite) {
  int err = 0;
  const int64_t size = int64_t{9} << 20;
  auto* p = static_cast<unsigned char*>(jx_malloc(&err, size));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(jx_alloc_zero_filled(p));
  EXPECT_TRUE(jx_alloc_all_zero(p, size));
  // A write anywhere is seen: in the first page, deep in an untouched
  // 2 MiB extent, in the last byte.
  for (int64_t at : {int64_t{0}, int64_t{5} << 20, size - 1}) {
    p[at] = 1;
    EXPECT_FALSE(jx_alloc_all_zero(p, size)) << at;
    EXPECT_TRUE(jx_alloc_all_zero(p + at + 1, size - at - 1)) << at;
    p[at] = 0;
    EXPECT_TRUE(jx_alloc_all_zero(p, size)) << at;
  }
  // Mapping the pages ahead of a write changes nothing: the block stays
  // fresh and zero, and written bytes (also around an unaligned range) stay.
  jx_alloc_prefault(p, size);
  EXPECT_TRUE(jx_alloc_zero_filled(p));
  EXPECT_TRUE(jx_alloc_all_zero(p, size));
  p[100] = 3;
  p[size - 5] = 4;
  jx_alloc_prefault(p + 101, size - 107);
  EXPECT_EQ(p[100], 3);
  EXPECT_EQ(p[size - 5], 4);
  EXPECT_TRUE(jx_alloc_all_zero(p + 101, size - 106));
  p[100] = p[size - 5] = 0;
  // Negative zero is not all zero bits.
  double minus_zero = -0.0;
  std::memcpy(p + 4096 * 3, &minus_zero, sizeof minus_zero);
  EXPECT_FALSE(jx_alloc_all_zero(p, size));
  // A resized block is not fresh any more; a small one never is.
  p = static_cast<unsigned char*>(jx_realloc(&err, p, static_cast<uint64_t>(size) * 2));
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(jx_alloc_zero_filled(p));
  jx_free(p);
  auto* q = static_cast<unsigned char*>(jx_malloc(&err, 100));
  ASSERT_NE(q, nullptr);
  EXPECT_FALSE(jx_alloc_zero_filled(q));
  std::memset(q, 0, 100);
  EXPECT_TRUE(jx_alloc_all_zero(q, 100));
  q[99] = 7;
  EXPECT_FALSE(jx_alloc_all_zero(q, 100));
  jx_free(q);
  EXPECT_EQ(err, 0);
}

}  // namespace

// Allocation wrappers and JxArray: the caller's error counter convention.
#include <gtest/gtest.h>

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

}  // namespace

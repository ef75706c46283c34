// Range scan, renumbering and marking over flat int arrays, checked against
// plain loops on random data of every length around the vector widths.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "jx/jx_scan.h"

namespace {

TEST(Scan, MinMaxMatchesPlainLoopAtEveryLength) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> any(INT_MIN, INT_MAX);
  std::vector<int64_t> lengths;
  for (int64_t n = 1; n <= 80; ++n) lengths.push_back(n);
  for (int64_t n : {255, 256, 257, 1000003}) lengths.push_back(n);
  for (int64_t n : lengths) {
    std::vector<int> a(static_cast<size_t>(n));
    for (int& v : a) v = static_cast<int>(rng() % 1000) + 1;
    // Extremes placed anywhere, including the vector tails.
    for (int trial = 0; trial < 3; ++trial) {
      std::vector<int> b = a;
      b[rng() % b.size()] = trial == 0 ? INT_MIN : any(rng);
      b[rng() % b.size()] = trial == 0 ? INT_MAX : any(rng);
      int lo = 12345, hi = -12345;
      jx_int_min_max(b.data(), n, &lo, &hi);
      auto [mn, mx] = std::minmax_element(b.begin(), b.end());
      ASSERT_EQ(lo, *mn) << n;
      ASSERT_EQ(hi, *mx) << n;
    }
  }
  // Nothing to scan: the outputs stay as they were.
  int lo = 5, hi = 6;
  jx_int_min_max(nullptr, 0, &lo, &hi);
  EXPECT_EQ(lo, 5);
  EXPECT_EQ(hi, 6);
}

// Values outside 1..last are never used as an index and stay as they are.
TEST(Scan, RenumberAndMarkSkipNumbersOutsideTheGrid) {
  const int last = 50;
  std::vector<int> map(last + 1);
  for (int i = 1; i <= last; ++i) map[i] = last + 1 - i;
  std::mt19937 rng(11);
  // Numbers outside the grid often (every block of 8 holds some) and
  // seldom (most blocks are all inside, the blocks without tests).
  for (auto [spread, n] : {std::pair<int, int64_t>{5, 0}, {5, 1}, {5, 3}, {5, 4}, {5, 5}, {5, 17},
                           {5, 1001}, {100, 17}, {100, 1001}, {100, 4099}}) {
    std::vector<int> a(static_cast<size_t>(n));
    for (int& v : a) {
      switch (rng() % spread) {
        case 0: v = 0; break;
        case 1: v = last + 1 + static_cast<int>(rng() % 3); break;
        case 2: v = INT_MIN; break;
        default: v = 1 + static_cast<int>(rng() % last);
      }
    }
    std::vector<int> want = a;
    std::vector<unsigned char> want_used(last + 1, 0);
    for (int& v : want)
      if (v >= 1 && v <= last) {
        want_used[v] = 1;
        v = map[v];
      }
    std::vector<unsigned char> used(last + 1, 0);
    jx_byte_mark(a.data(), n, used.data(), last);
    EXPECT_EQ(used, want_used) << n;
    // The checked form: the same marks and whether every number was
    // inside, also when only the last one is not.
    const bool inside = std::all_of(a.begin(), a.end(), [](int v) { return v >= 1 && v <= last; });
    std::vector<unsigned char> checked(last + 1, 0);
    EXPECT_EQ(jx_byte_mark_within(a.data(), n, checked.data(), last), inside) << n;
    EXPECT_EQ(checked, want_used) << n;
    std::vector<int> in_range(static_cast<size_t>(n) + 1);
    for (size_t i = 0; i + 1 < in_range.size(); ++i) in_range[i] = 1 + static_cast<int>(i % last);
    in_range.back() = last + 1;
    EXPECT_TRUE(jx_byte_mark_within(in_range.data(), n, checked.data(), last)) << n;
    EXPECT_FALSE(jx_byte_mark_within(in_range.data(), n + 1, checked.data(), last)) << n;
    std::vector<int> marks(last + 1, 0);
    jx_int_mark(a.data(), n, marks.data(), last, 9);
    for (int i = 0; i <= last; ++i) EXPECT_EQ(marks[i], want_used[i] ? 9 : 0) << n << " " << i;
    jx_int_renumber(a.data(), n, map.data(), last);
    EXPECT_EQ(a, want) << n;
  }
  EXPECT_TRUE(jx_int_is_identity(std::vector<int>{0, 1, 2, 3}.data(), 3));
  EXPECT_FALSE(jx_int_is_identity(std::vector<int>{0, 1, 3, 2}.data(), 3));
}

// Blocky, random and extreme values, every short length.
TEST(Scan, SortedDistinctValues) {
  std::mt19937 rng(3);
  for (int64_t n = 0; n <= 300; n += (n < 20 ? 1 : 37)) {
    for (int kind = 0; kind < 3; ++kind) {
      std::vector<int> a(static_cast<size_t>(n));
      int v = 0;
      for (size_t i = 0; i < a.size(); ++i) {
        if (kind == 0 && rng() % 8 == 0) v = static_cast<int>(rng() % 5);  // runs
        if (kind == 1) v = static_cast<int>(rng() % 40) - 20;
        if (kind == 2) v = (rng() % 2) ? INT_MIN : INT_MAX;
        a[i] = v;
      }
      std::set<int> want(a.begin(), a.end());
      std::vector<int> out(a.size() + 1, 12345);
      const int64_t k = jx_int_sorted_distinct(a.data(), n, out.data());
      ASSERT_EQ(k, static_cast<int64_t>(want.size())) << n << " " << kind;
      EXPECT_TRUE(std::equal(want.begin(), want.end(), out.begin())) << n << " " << kind;
    }
  }
}

}  // namespace

// Consecutive renumbering of ID values.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "jx/jx_alloc.h"
#include "jx/jx_message.h"
#include "jx/jx_renumber.h"

namespace {

using Map = JxArray<std::array<int, 2>>;

// Each field starts at -1, so an output the call never writes shows up as -1 rather than as a
// plausible count.
struct Result {
  int status = -1, distinct = -1, largest = -1, smallest = -1;
  std::vector<int> dest;
};

// Renumbers a 0-based list of values (handed over 1-based).
Result renumber(const std::vector<int>& values, int order, Map* map) {
  // Both arrays get an extra leading slot 0, so the values sit at 1..n where the function reads
  // them; slot 0 stays 0 and is dropped after the call.
  std::vector<int> src(values.size() + 1, 0), dst(values.size() + 1, 0);
  std::copy(values.begin(), values.end(), src.begin() + 1);
  Result r;
  r.status = jx_renumber_ids(static_cast<int64_t>(values.size()), order, &r.distinct, &r.largest,
                             &r.smallest, src.data(), dst.data(), map);
  r.dest.assign(dst.begin() + 1, dst.end());
  return r;
}

TEST(RenumberIds, AscendingValueAndFirstAppearance) {
  struct Row {
    int order;
    std::vector<int> expected;
  };
  // Orders 1 and 0 number by ascending value (3→1, 7→2, 12→3, giving 2,1,2,3); order -1 numbers by
  // first appearance (7→1, 3→2, 12→3, giving 1,2,1,3).
  const Row rows[] = {{1, {2, 1, 2, 3}}, {0, {2, 1, 2, 3}}, {-1, {1, 2, 1, 3}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.order);
    Map map;
    Result r = renumber({7, 3, 7, 12}, row.order, &map);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.dest, row.expected);
    EXPECT_EQ(r.distinct, 3);
    EXPECT_EQ(r.largest, 12);
    EXPECT_EQ(r.smallest, 3);
    ASSERT_TRUE(map.present());
    // the map lists the values ascending with their new numbers
    EXPECT_EQ(map[1][0], 3);
    EXPECT_EQ(map[2][0], 7);
    EXPECT_EQ(map[3][0], 12);
    // Lookup takes the distinct count and an original value and returns the new number that value
    // got under the row's order.
    EXPECT_EQ(jx_renumber_ids_lookup(map, 3, 3), row.expected[1]);
    EXPECT_EQ(jx_renumber_ids_lookup(map, 3, 7), row.expected[0]);
    EXPECT_EQ(jx_renumber_ids_lookup(map, 3, 12), row.expected[3]);
    // Values absent from the map give 0, whether they lie between, above or below the stored ones.
    EXPECT_EQ(jx_renumber_ids_lookup(map, 3, 8), 0);
    EXPECT_EQ(jx_renumber_ids_lookup(map, 3, 13), 0);
    EXPECT_EQ(jx_renumber_ids_lookup(map, 3, 2), 0);
  }
}

TEST(RenumberIds, DestinationMayBeTheSourceAndIsOptional) {
  std::vector<int> ids = {0, 7, 3, 7, 12};
  int n = 0, hi = 0, lo = 0;
  // Passing the source as destination renumbers in place, and slot 0 stays 0.
  ASSERT_EQ(jx_renumber_ids(4, -1, &n, &hi, &lo, ids.data(), ids.data(), nullptr), 0);
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 1, 3}));

  std::vector<int> same = {0, 5, 5, 5};
  // With a null destination the source is left untouched and only the counts are filled; three
  // equal values give one distinct value.
  ASSERT_EQ(jx_renumber_ids(3, 1, &n, &hi, &lo, same.data(), nullptr, nullptr), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(same, (std::vector<int>{0, 5, 5, 5}));
}

TEST(RenumberIds, ExtremeValuesNeedNoMapOverTheirRange) {
  Map map;
  // The values span the whole int range; ascending order gives INT_MIN→1, 0→2, 2000000000→3 and
  // INT_MAX→4, with both INT_MAX entries sharing 4.
  Result r = renumber({INT_MAX, INT_MIN, 0, INT_MAX, 2000000000}, 1, &map);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.dest, (std::vector<int>{4, 1, 2, 4, 3}));
  EXPECT_EQ(r.distinct, 4);
  EXPECT_EQ(r.largest, INT_MAX);
  EXPECT_EQ(r.smallest, INT_MIN);
  EXPECT_EQ(jx_renumber_ids_lookup(map, r.distinct, INT_MIN), 1);
}

TEST(RenumberIds, NoValues) {
  Map map;
  Result r = renumber({}, 1, &map);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.distinct, 0);
  EXPECT_EQ(r.largest, 0);
  EXPECT_EQ(r.smallest, 0);
  // With no values, no map is built, all counts are 0, and lookup on the absent map returns 0.
  EXPECT_FALSE(map.present());
  EXPECT_EQ(jx_renumber_ids_lookup(map, 0, 1), 0);
}

TEST(RenumberIds, AllocationFailureReports100410AndLeavesDestination) {
  // Silences the library's error printing for the expected failures, and it is turned back on
  // after the loop.
  jx_error_message("TURN_OFF_jx_error_message_OUTPUT");
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    Map map;
    // Arms an allocation failure at count n, covering three failure points; it is reset to 0
    // before the checks so later allocations are unaffected.
    jx_alloc_fail_after(n);
    Result r = renumber({7, 3, 7, 12}, 1, &map);
    jx_alloc_fail_after(0);
    EXPECT_EQ(r.status, 100410);
    // A failed call leaves the destination as the zeros it was given and reports no distinct
    // values.
    EXPECT_EQ(r.dest, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(r.distinct, 0);
  }
  jx_error_message("TURN_ON_jx_error_message_OUTPUT");
}

}  // namespace

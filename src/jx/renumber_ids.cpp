// Consecutive renumbering of ID values.
//
// The distinct values are found by sorting a copy of them (runs of equal
// values collapsed first), so that the work depends on the number of values
// and not on the spread between the smallest and the largest one (IDs such
// as 1 and 2000000000 are legal).
#include <algorithm>

#include "jx/jx_message.h"
#include "jx/jx_renumber.h"
#include "jx/jx_scan.h"

namespace {

// Position (0-based) of value in the sorted distinct values u[0..n-1].
int64_t rank_of(const int* u, int64_t n, int value) {
  return std::lower_bound(u, u + n, value) - u;
}

}  // namespace

int jx_renumber_ids(int64_t Count, int Order, int* Number_of_Distinct, int* Largest,
                    int* Smallest, const int* Source, int* Destination,
                    JxArray<std::array<int, 2>>* Map) {
  // check inputs
  if (Map) Map->release();
  *Number_of_Distinct = 0;
  *Largest = 0;
  *Smallest = 0;
  if (Count <= 0) return 0;

  // get resources: sorted distinct values and their new numbers
  int err = 0;
  JxArray<int> u;
  JxArray<int> number;
  u.alloc(&err, Count);
  number.alloc(&err, Count);
  if (err > 0) {
    jx_error_message("*** ERROR 100410 : unable to allocate space for renumbering data ***");
    return 100410;
  }
  const int64_t n = jx_int_sorted_distinct(Source + 1, Count, u.data());

  // number the values (a run of equal values needs one lookup)
  if (Order == -1) {
    std::fill(number.data(), number.data() + n, 0);
    int next = 0;
    for (int64_t i = 1; i <= Count; ++i) {
      if (i > 1 && Source[i] == Source[i - 1]) continue;
      int& k = number[rank_of(u.data(), n, Source[i])];
      if (k == 0) k = ++next;
    }
  } else {
    for (int64_t r = 0; r < n; ++r) number[r] = static_cast<int>(r + 1);
  }

  // hand over the results
  if (Map) {
    Map->alloc(&err, n + 1);
    if (err > 0) {
      jx_error_message("*** ERROR 100410 : unable to allocate space for renumbering data ***");
      return 100410;
    }
    (*Map)[0] = {0, 0};
    for (int64_t r = 0; r < n; ++r) (*Map)[r + 1] = {u[r], number[r]};
  }
  if (Destination) {
    // Source and Destination may be the same array: the run test looks at
    // the source value kept aside, not at the array.
    int last_value = 0, last_number = 0;
    for (int64_t i = 1; i <= Count; ++i) {
      const int v = Source[i];
      if (i == 1 || v != last_value) {
        last_value = v;
        last_number = number[rank_of(u.data(), n, v)];
      }
      Destination[i] = last_number;
    }
  }
  *Number_of_Distinct = static_cast<int>(n);
  *Smallest = u[0];
  *Largest = u[n - 1];
  return 0;
}

int jx_renumber_ids_lookup(const JxArray<std::array<int, 2>>& Map, int n, int value) {
  if (!Map.present() || n <= 0 || Map.size() < static_cast<int64_t>(n) + 1) return 0;
  const std::array<int, 2>* first = Map.data() + 1;
  const std::array<int, 2>* last = first + n;
  const std::array<int, 2>* p = std::lower_bound(
      first, last, value, [](const std::array<int, 2>& e, int v) { return e[0] < v; });
  return (p != last && (*p)[0] == value) ? (*p)[1] : 0;
}

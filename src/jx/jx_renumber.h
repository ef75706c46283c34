// Consecutive renumbering of ID values (surface IDs, node numbers).
#pragma once

#include <array>
#include <cstdint>

#include "jx/jx_alloc.h"

// Renumbers the values Source[1..Count] consecutively from 1.
//
// Order -1 numbers the distinct values by first appearance; any other order
// numbers them in ascending order of value.  Outputs:
//   *Number_of_Distinct  the number of distinct values (0 when Count <= 0);
//   *Largest, *Smallest  the largest and smallest value (0 when Count <= 0);
//   Destination          when not null, Destination[i] receives the new
//                        number of Source[i] (it may be Source itself);
//   Map                  when not null, entries 1..*Number_of_Distinct hold
//                        {value, new number} in ascending order of value
//                        (look values up with jx_renumber_ids_lookup); the
//                        caller releases it.  Absent when Count <= 0.
// The work is proportional to Count log Count whatever the spread of the
// values.
// Returns 0 or 100410.
int jx_renumber_ids(int64_t Count, int Order, int* Number_of_Distinct, int* Largest,
                    int* Smallest, const int* Source, int* Destination,
                    JxArray<std::array<int, 2>>* Map);

// New number of a value in a map of jx_renumber_ids with n entries, or 0
// when the value does not occur.
int jx_renumber_ids_lookup(const JxArray<std::array<int, 2>>& Map, int n, int value);

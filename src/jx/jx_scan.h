// Fast passes over large flat int arrays (node numbers and IDs of whole
// grids): range scans and renumbering.  Connectivity arrays of k nodes per
// item are contiguous, so &conn[1][0] with count * k items is one flat run.
#pragma once

#include <cstdint>

// Smallest and largest of a[0..n-1]; both are left unchanged when n <= 0.
void jx_int_min_max(const int* a, int64_t n, int* lo, int* hi);

// a[i] = map[a[i]] for every a[i] in 1..last; other values are kept.
void jx_int_renumber(int* a, int64_t n, const int* map, int last);

// map[a[i]] = value for every a[i] in 1..last.
void jx_int_mark(const int* a, int64_t n, int* map, int last, int value);

// used[a[i]] = 1 for every a[i] in 1..last (a byte per node keeps the
// marks in cache).
void jx_byte_mark(const int* a, int64_t n, unsigned char* used, int last);

// The check of a[0..n-1] against 1..last and jx_byte_mark in one pass:
// used[a[i]] = 1 for every a[i] in 1..last.  True when every a[i] lies in
// 1..last.
bool jx_byte_mark_within(const int* a, int64_t n, unsigned char* used, int last);

// True when map[i] == i for i in 1..n.
bool jx_int_is_identity(const int* map, int64_t n);

// The distinct values of a[0..n-1] in ascending order, written to
// out[0..k-1] (out holds at least n ints); returns k.  Runs of equal values
// (IDs come in blocks) are collapsed before sorting, so blocky data costs
// one pass; any data at most n log n.
int64_t jx_int_sorted_distinct(const int* a, int64_t n, int* out);

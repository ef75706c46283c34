// SFUNC / UFUNC function files: scalar, vector, matrix and symmetric-metric
// variables at the nodes of a grid, in ASCII, FORTRAN unformatted (real*8 or
// real*4) or C binary (double or float) layouts.
//
// Value layout (FuncData, src/jx_io/jx_io_grid.h): variable v of a kind with
// k components per node occupies the block starting at v * k * (n + 1);
// within it node j (1..n) holds its k components at j*k .. j*k + k - 1.
// k is 1 (scalar), d (vector), d*d (matrix) and 3*d - 3 (metric).
#pragma once

#include <cstdio>

#include "jx_io/jx_io_grid.h"

// Reads a function file in three passes from the start of the stream.
//  pass 1: fills the five counts of f (nodes, scalars, vectors, and for
//          SFUNC matrices and metrics) and checks that the file can hold
//          them; f.Dimension must be set (2 or 3);
//  pass 2: fills the label arrays that are present (allocated by the caller
//          after pass 1);
//  pass 3: fills the value arrays that are present.
// format is 1..5 (the byte order is already set); full_kinds is 1 for SFUNC,
// 0 for UFUNC.  On passes 2 and 3 the header must repeat the counts of pass
// 1.  Returns 0, or 1 after printing
// "*** ERROR : error reading SFUNC function file ***".
int jx3_read_sfunc_file(FILE* file, int format, int pass, int full_kinds, FuncData& f);

// Writes a function file.  A kind whose value array is absent is written
// with count 0; absent label arrays give the default labels "Func-<i>".
// Returns 0, or 1 after printing "*** ERROR : error writing SFUNC function
// file ***".
int jx3_write_sfunc_file(FILE* file, int format, int full_kinds, const FuncData& f);

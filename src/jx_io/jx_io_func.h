// Read and write dispatch of function files (SFUNC, UFUNC, and SOL/SOLB
// through the MESH slots), in 2D and 3D.
#pragma once

#include <string>

#include "jx_io/jx_io_grid.h"

// Reads a function file of dimension 2 or 3 into f (counts, labels, values;
// f is filled from empty).  msg above 0 prints the report lines.  Returns 0,
// -1 when the name is not a function file of that dimension (no message),
// a name-split error, an allocation error (100607, 100608) or 608.
int jx_io_read_func_file(const std::string& File_Name, int msg, int dimension, FuncData& f);

// Writes f as a function file of dimension 2 or 3.  A UFUNC file carries
// scalars and vectors only: matrices and metrics are dropped and reported
// as 0.  Returns 0, -1 (not a function file of that dimension), a
// name-split error or 614.
int jx_io_write_func_file(const std::string& File_Name, int msg, int dimension,
                          const FuncData& f);

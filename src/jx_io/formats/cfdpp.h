// CFD++ grid file sets (write only): "cellsin.bin", "nodesin.bin" and
// "exbcsin.bin", binary in the file byte order (big-endian: the type takes
// no format suffix).
#pragma once

#include <string>

#include "jx_io/jx_io_call.h"
#include "jx_io/jx_io_grid.h"

// Writes the three files of g into Directory ("" for the current directory,
// else a path ending in "/"); an old file is kept as "<file>.bak" and none is
// replaced unless all three are complete.  Boundary numbers are the surface
// IDs in use numbered 1, 2, ... in ascending order.  Returns 0, or 1 after
// printing its line.
int jx_io_write_cfdpp_grid_files(const std::string& Directory, const GridArrays& g);

// Grid table adapter: the files go to the directory part of the output name.
int jx_io_cfdpp_write_adapter(const GridWriteCall& c, const GridArrays& g);

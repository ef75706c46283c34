// OpenFOAM polyMesh output through the grid table (the writer itself is in
// jx_cpp/jx_cpp_foam.h).
#pragma once

#include "jx_io/jx_io_call.h"
#include "jx_io/jx_io_grid.h"

// Grid table adapter: the five files go to the directory part of the output
// name (the current directory for a plain name); the name itself is not
// written.
int jx_io_foam_write_adapter(const GridWriteCall& c, const GridArrays& g);

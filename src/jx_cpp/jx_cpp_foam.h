// OpenFOAM polyMesh writer: the five ASCII files "points", "faces",
// "owner", "neighbour" and "boundary" of a 3D grid.
//
// Cells are renumbered breadth-first (from old cell 1, tets, pyramids,
// prisms, hexes); internal faces are ordered by owner and then neighbour
// (two faces between the same two cells both kept, by face index); every
// face is turned so that its normal points out of its owner; boundary faces
// form one wall patch per surface ID, in descending ID order, named
// "fixedWalls" when there is one patch and "fixedWalls_<ID>" otherwise.
#pragma once

#include <string>

#include "jx_io/jx_io_grid.h"

// Writes the polyMesh files of g into Directory ("" for the current
// directory, else a path ending in "/").  Each file replaces an old one only
// once all five are complete; an old file is kept as "<file>.bak".  Surface
// IDs must be 1 or more.  Returns 0, or 1 after printing its line.
int jx_cpp_write_foam_grid_files(const std::string& Directory, const GridArrays& g);

// The seven banner lines every polyMesh file starts with (for tests).
const char* jx_cpp_foam_banner();

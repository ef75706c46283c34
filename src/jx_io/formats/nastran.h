// NASTRAN bulk data decks (.bdf, .nas): GRID/GRID*, CTRIA3, CQUAD4, CTETRA,
// CPENTA, CPYRA/CPYRAM and CHEXA cards in small fixed-field, large
// fixed-field and free-field form, plus the "$JX_IO_" comment data that
// this system writes so that a deck of its own reads back with everything.
#pragma once

#include <cstdio>

#include "jx_io/jx_io_call.h"
#include "jx_io/jx_io_grid.h"

// Reads a deck from a stream positioned at its start (the caller reopens it
// between the passes).
//   Pass 1 sets the seven counts (and Number_of_BL_Vol_Tets); pass 2 fills
//   the arrays the caller allocated for them.  Card decks: nodes are the
//   GRID cards used by an element, numbered in GRID-card order; element
//   cards refer to GRID IDs.  Decks with "$JX_IO_" data are read as written
//   (node numbers as they stand, surface flags, spacing and thickness).
//   Bnd_Node_Value: -1 asks for the boundary surface only (volume cards are
//   skipped); a deck with "$JX_IO_" data replaces it by its boundary node
//   count on pass 1.  Pass 2 never stores more items of a kind than pass 1
//   counted.  *File_Number_of_Nodes (may be null) receives the node count
//   the deck itself holds.
// Returns 0, or 1 after printing the error line of the fault.
int jx_io_read_nastran_grid_file(FILE* file, int pass, int& Bnd_Node_Value, GridArrays& g,
                                 int* File_Number_of_Nodes);

// Writes g as a deck: GRID* cards with the base-36 "*C" continuation
// markers, CTRIA3, CQUAD4, CTETRA, CPENTA (pyramids with G6 = G5) and
// CHEXA ("*H" markers), element numbers running over all kinds, and the
// "$JX_IO_" count block and per-node / per-face data.  A value that does
// not fit its 8-column field fails the write before anything is written.
// Returns 0, or 1 after printing
// "*** ERROR : error writing NASTRAN grid file ***".
int jx_io_write_nastran_grid_file(FILE* file, const GridArrays& g);

// Adapters for the 3D grid dispatch table (the dispatch opens the stream).
int jx_io_nastran_read_adapter(const GridReadCall& call, GridArrays& g);
int jx_io_nastran_write_adapter(const GridWriteCall& call, const GridArrays& g);

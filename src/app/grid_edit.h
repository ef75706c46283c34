// Grid edit of the 3D conversion: removal of surfaces by ID, of face kinds
// and of element kinds, and compaction of the nodes.
#pragma once

#include "jx_io/jx_io_grid.h"

// Edits g in place between reading and writing.  It runs for every 3D grid
// conversion: besides the removals asked for, it always drops the nodes
// that no face, element or edge uses and renumbers the rest in their old
// order.
//   Number_of_Rm_Surf_IDs, Rm_Surf_IDs: surface IDs to remove (1-based
//     list, entries 1..count; null when the count is 0); faces with these
//     IDs are removed when Surf_ID is present;
//   Surf_Quad_Flag, Surf_Tria_Flag: 0 removes every quad / tria face;
//   Vol_Hex_Flag, Vol_Pent_5_Flag, Vol_Pent_6_Flag, Vol_Tet_Flag: 0 removes
//     every element of that kind; each kept element keeps its own Vol_ID.
// Arrays keep their allocated size; only counts shrink.
// Number_of_BL_Vol_Tets is kept, but never above the tets that remain.
// Returns 0, or 1 after "*** ERROR 100620 : unable to allocate space for
// temporary map ***" (the grid is then unchanged).
int jx_io_edit_grid(int Number_of_Rm_Surf_IDs, const int* Rm_Surf_IDs, int Surf_Quad_Flag,
                    int Surf_Tria_Flag, int Vol_Hex_Flag, int Vol_Pent_5_Flag,
                    int Vol_Pent_6_Flag, int Vol_Tet_Flag, GridArrays& g);

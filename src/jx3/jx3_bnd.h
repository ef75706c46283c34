// Boundary and ID utilities of 3D grids: keeping only the surface nodes,
// putting the surface nodes first, splitting quads into trias, separating the
// surface by surface ID, and small range helpers.
//
// Common contract:
//  - arrays are 1-based (count + 1 entries, entry 0 unused); per-face arrays
//    hold the trias first, then the quads;
//  - an optional array that is absent (JxArray::present() false) is skipped;
//    a present per-node array must hold Number_of_Nodes + 1 entries and a
//    present per-face array Number_of_Surf_Trias + Number_of_Surf_Quads + 1;
//  - node numbers outside 1..Number_of_Nodes are never used as an index:
//    they are ignored when nodes are marked or counted and are left unchanged
//    when connectivity is renumbered, so a validation of the grid made
//    afterwards still sees them (the read dispatch validates every grid);
//  - MESH edges (Surf_Edge_Connectivity) follow every renumbering of nodes;
//  - every routine returns 0 or the error number of its allocation site,
//    after printing that site's line; on failure the counts are unchanged and
//    arrays grown before the failure keep their new size.
#pragma once

#include "jx/jx_alloc.h"
#include "jx_io/jx_io_grid.h"

// Surface node numbering.
//
// Marks every node (1..Number_of_Nodes) used by a tria or quad and numbers
// the marked nodes 1, 2, ... in ascending old order; B is their number.
//   Mode -1: the unmarked nodes are numbered B + 1, B + 2, ... in ascending
//            old order; Map (Number_of_Nodes + 1 entries) is returned.
//   Mode  0: Map gives each surface node its new number and every other
//            node 0; nothing else changes.
//   Mode  1: (GridArrays form only) if some node up to the largest surface
//            node is not a surface node, the coordinates and the per-node
//            doubles (those present) of the surface nodes are moved to their
//            new numbers and the tria, quad and edge connectivity renumbered;
//            edges with a node that is not a surface node are dropped
//            (Surf_Edge_ID compacted, Number_of_Surf_Edges lowered).  The map
//            is released.  Number_of_Nodes is left to the caller (set it to
//            B); volume elements are not touched (boundary-only reading has
//            dropped them).
// Number_of_Bnd_Nodes receives B in every mode.  Map is released on entry.
// Reads:  counts, Surf_Tria_Connectivity, Surf_Quad_Connectivity.
// Writes (mode 1): Coordinates, BL_Thickness, Initial_Normal_Spacing,
//         Surf_Tria_Connectivity, Surf_Quad_Connectivity,
//         Surf_Edge_Connectivity, Surf_Edge_ID, Number_of_Surf_Edges.
// Returns 0 or 100314.
int jx3_keep_bnd_nodes(int Mode, int& Number_of_Bnd_Nodes, GridArrays& g, JxArray<int>& Map);

// Read-only form for writers (modes -1 and 0; any other mode acts as 0).
// Connectivity pointers are 1-based and may be null when their count is 0.
int jx3_keep_bnd_nodes(int Mode, int& Number_of_Bnd_Nodes, int Number_of_Nodes,
                       int Number_of_Surf_Trias, int Number_of_Surf_Quads,
                       const Int3* Surf_Tria_Connectivity, const Int4* Surf_Quad_Connectivity,
                       JxArray<int>& Map);

// Puts the surface nodes of a volume grid first.
//
// A grid numbered from 0 is first shifted to 1: faces and elements are
// scanned (trias, quads, tets, pyramids, prisms, hexes) until the first one
// whose smallest node number is not above 0; when that number is exactly 0,
// 1 is added to every node number of every face, element and edge (a
// negative number changes nothing).  Then the surface nodes are numbered
// first and the others after them, both in their old order (keep_bnd_nodes
// mode -1); coordinates and the per-node doubles are permuted and all
// connectivity (faces, elements, edges) renumbered.
// Number_of_Bnd_Nodes receives the number of surface nodes.
// Reads/writes: all connectivity, Coordinates, BL_Thickness,
//               Initial_Normal_Spacing.
// Numbered_From_One = 1 tells that the caller has checked every node number
// to lie in 1..Number_of_Nodes: the scan for a grid numbered from 0 is then
// skipped.
// Returns 0, 100314 (node map) or 100315 (scratch array).
int jx3_order_bnd_nodes_first(int& Number_of_Bnd_Nodes, GridArrays& g, int Numbered_From_One = 0);

// Splits every quad into two trias appended after the existing trias
// (quad j gives faces T + 2j - 1 and T + 2j).
//
// Quads whose Surf_Grid_BC_Flag is 7 are moved to the front first.  The
// diagonal is n1-n3 when a corner of the quad is used by no other face, or
// when the geometric test does not clearly prefer n2-n4 (see the routine);
// n1-n3 gives (n1,n2,n3), (n3,n4,n1), n2-n4 gives (n2,n3,n4), (n4,n1,n2).
// The new trias take the quad's Surf_Grid_BC_Flag and Surf_ID and
// Surf_Reconnection_Flag 5.  A quad with a node outside 1..Number_of_Nodes
// is split along n1-n3 without looking at coordinates.
// Reads:  Coordinates, Surf_Quad_Connectivity.
// Writes: Surf_Tria_Connectivity, Surf_Grid_BC_Flag, Surf_ID,
//         Surf_Reconnection_Flag (grown to T + 2Q + 1 entries, those
//         present), Number_of_Surf_Trias (T + 2Q), Number_of_Surf_Quads (0);
//         Surf_Quad_Connectivity is released.
// Returns 0 or 100300.
int jx3_split_quads(GridArrays& g);

// Separates the surface trias by surface ID (quads are expected to be split
// already; they, the elements and the edges keep referring to the node that
// keeps its old number and are only renumbered with it).
//
// With at least 2 trias and more than one ID: the trias are brought into
// blocks of ascending Surf_ID (with Surf_Grid_BC_Flag and
// Surf_Reconnection_Flag); every node shared by surfaces gets one copy per
// surface except the last (highest ID) one, numbered after the last node
// in ascending old order, ID by ID; finally the nodes are grouped in blocks
// of the same ID order (nodes used by no tria come last).  The order inside
// each block is that of a pairwise-swap partition, ID by ID.
// Reads/writes: Surf_Tria_Connectivity, Surf_ID, Surf_Grid_BC_Flag,
//               Surf_Reconnection_Flag, Coordinates, BL_Thickness,
//               Initial_Normal_Spacing (grown as needed), Number_of_Nodes;
//               other connectivity is renumbered with the node grouping.
// Node numbers outside 1..Number_of_Nodes are never used as an index, but
// the copies take the numbers just above the old node count: validate the
// grid first (the read dispatch does) for a meaningful result.
// Returns 0, 100310 (work arrays) or 100357 (growing the node arrays).
int jx3_separate_surf_ids(GridArrays& g);

// Range helpers over entries first..last of a 1-based array.  An empty range
// (last < first) gives 0 for the largest/smallest and fills nothing.
int jx3_max_int(int first, int last, const int* a);
int jx3_min_int(int first, int last, const int* a);
void jx3_fill_int(int first, int last, int value, int* a);
void jx3_fill_double(int first, int last, double value, double* a);

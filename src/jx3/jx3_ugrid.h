// UGRID 3D grid files and the surface boundary data records.
//
// Format codes (the byte order is set beforehand with
// jx_set_file_byte_order, normally by the name split):
//   1 formatted ASCII, 2 FORTRAN unformatted real*8, 3 FORTRAN unformatted
//   real*4, 4 C binary double, 5 C binary float.
// Integers are 32-bit in every binary layout.  Arrays follow the GridArrays
// conventions: count + 1 entries, entry 0 unused, absent = not present.
//
// Every routine returns 0 or 1.  The readers print
// "*** ERROR : error reading UGRID grid file ***" before returning 1; the
// writers return 1 without a message (the dispatch reports the failure),
// except for a grid too large for a FORTRAN record, which prints
// "*** ERROR : grid is too large for a FORTRAN unformatted UGRID file ***".
#pragma once

#include <cstdio>

#include "jx_io/jx_io_grid.h"

// Reads a UGRID grid file in two passes on a stream positioned at the
// start of the file (reopened or rewound by the caller between passes).
//
// Bnd_Node_Value (in and out): -1 asks for boundary-only reading, 0 for the
// whole grid.
//   Pass 1 reads the header and sets the seven counts Number_of_Nodes,
//   Number_of_Surf_Trias, Number_of_Surf_Quads, Number_of_Vol_Tets,
//   Number_of_Vol_Pents_5, Number_of_Vol_Pents_6, Number_of_Vol_Hexs.
//   Negative counts, and counts whose data cannot fit in the rest of the
//   file (regular files only: exact size for binary layouts, at least two
//   bytes per value for ASCII), are read errors.  No array is touched.
//   Without boundary-only reading the boundary-node value becomes 0.  With
//   it, the largest node number used by a surface face becomes the
//   boundary-node value and Number_of_Nodes (a number above the header's
//   node count is a read error); a file without volume elements, or one
//   whose faces use no node above 0, gives the boundary-node value 0 and
//   keeps the header's node count (the whole file is then read in pass 2,
//   so that boundary data following a surface grid stays aligned).
//   Pass 2 reads the header again (setting the seven counts), then, if the
//   boundary-node value is above 0, sets Number_of_Nodes to it (a value
//   above the header's node count is a read error), else sets it to 0.
//   It fills Coordinates, Surf_Tria_Connectivity, Surf_Quad_Connectivity,
//   Surf_ID, and, unless reading boundary only, Vol_Tet_Connectivity,
//   Vol_Pent_5_Connectivity, Vol_Pent_6_Connectivity, Vol_Hex_Connectivity
//   and Vol_ID.  The arrays are allocated by the caller for the pass-1
//   counts; a present array smaller than its count + 1 is a read error.  An
//   absent array (Surf_ID or Vol_ID not requested, or a connectivity array
//   not allocated) is skipped in the file.  The boundary-layer tet count and
//   the volume IDs are read only when Vol_ID is present and there are volume
//   elements; Number_of_BL_Vol_Tets is never set (the file's count is
//   discarded).  Volume IDs missing at the end of the file become 1 (ASCII:
//   each missing one; binary: all of them when either trailing record is
//   short).  The boundary-only path stores Number_of_Nodes coordinates and
//   the faces, and skips the elements.
//
// Reads nothing else of g: Number_of_BL_Vol_Tets, Number_of_Surf_Edges and
// the per-face/per-node boundary data are left unchanged.
int jx3_read_ugrid_grid_file(FILE* stream, int format_code, int pass, int* Bnd_Node_Value,
                             GridArrays& g);

// Writes a whole UGRID file: the seven counts, Coordinates, the tria and
// quad connectivity, Surf_ID (1 for every face when absent), the tet,
// pyramid, prism and hex connectivity, then, when there are volume
// elements, Number_of_BL_Vol_Tets and, when Vol_ID is present, the volume
// IDs.  Reads those fields of g only.  Negative counts, an absent
// connectivity array or Coordinates with a count above 0, or a present
// array smaller than its count + 1, give result 1.
int jx3_write_ugrid_grid_file(FILE* stream, int format_code, const GridArrays& g);

// Reads the optional surface boundary data records that may follow a
// surface grid: Surf_Reconnection_Flag (clamped to 0..7), Surf_Grid_BC_Flag
// (per face, trias then quads, Number_of_Surf_Trias + Number_of_Surf_Quads
// values), Initial_Normal_Spacing and BL_Thickness (per node,
// Number_of_Nodes values).  Each of the four arrays of g that is present is
// first set to its default (flags 0, reals 0.0); then as many sections as
// the file holds are read.  The stream must be positioned right after the
// grid.  The counts are passed explicitly (the FGRID writer passes 0 quads)
// and the counts in g are not used.  Reading stops silently at the end of
// the file, at a malformed ASCII value or at a FORTRAN record whose length
// does not match; what was read stays.  Returns 0, or 1 with the UGRID read
// error line for negative counts or a present array smaller than its count
// + 1 (nothing is then read or changed).
int jx3_read_surf_bnd_data(FILE* stream, int format_code, int Number_of_Nodes,
                           int Number_of_Surf_Quads, int Number_of_Surf_Trias, GridArrays& g);

// Writes the surface boundary data records: nothing when all four arrays
// are absent; otherwise all four sections, an absent array replaced by its
// default (reconnection flag 0, BC flag 1, reals 0.0, written "0.0" in
// ASCII).  Counts as for jx3_read_surf_bnd_data.  Returns 0, or 1 on a
// failed write, negative counts or a present array smaller than its count
// + 1.
int jx3_write_surf_bnd_data(FILE* stream, int format_code, int Number_of_Nodes,
                            int Number_of_Surf_Quads, int Number_of_Surf_Trias,
                            const GridArrays& g);

// FGRID and UFAST grid files: a triangulated boundary surface and an
// optional tetrahedral volume grid in the FAST unstructured layout.
//
// Layout (format codes 1 formatted, 2/3 FORTRAN r8/r4, 4/5 C binary r8/r4;
// integers are 32-bit):
//   header   Number_of_Nodes Number_of_Surf_Trias Number_of_Vol_Tets
//                                           FORTRAN: one 12-byte record
//   body     all x, all y, all z; 3 node numbers per tria; one Surf_ID per
//            tria; 4 node numbers per tet    FORTRAN: one record of
//            3 * rs * N + 16 * (trias + tets) bytes
// An FGRID file of a surface grid (no tets) may be followed by the surface
// boundary data records of UGRID files; a UFAST file never holds them.
// Quads, pyramids, prisms and hexes do not exist in these files.
#pragma once

#include <cstdio>

#include "jx_io/jx_io_call.h"
#include "jx_io/jx_io_grid.h"

// Reads an FGRID or UFAST body from a stream at the start of the file (the
// caller reopens or rewinds it between the passes).
//   Bnd_Node_Value (in and out): -1 asks for boundary-only reading, 0 for
//   the whole grid.
//   Pass 1 sets Number_of_Nodes, Number_of_Surf_Trias and
//   Number_of_Vol_Tets from the header; File_Number_of_Nodes (may be null)
//   receives the header's node count.  Negative counts and counts whose
//   data cannot fit in the rest of the file are read errors; in FORTRAN
//   files the header marker must be 12 and the body marker its length
//   (modulo 2^32), else the read error is followed by the line
//   "wrong format suffix?".  In a boundary-only read of a file with tets,
//   the largest tria node number becomes the boundary-node value and
//   Number_of_Nodes (a value above the header's node count is a read
//   error); a file without tets or without tria nodes above 0 gives the
//   value 0, so the whole file is read in pass 2.
//   Pass 2 reads the header again (it must agree with pass 1) and fills
//   Coordinates (nodes 1..boundary-node value when it is above 0, else all),
//   Surf_Tria_Connectivity, Surf_ID (when present) and, unless reading
//   boundary only or Number_of_Vol_Tets was set to 0 after pass 1,
//   Vol_Tet_Connectivity.  Every value of a formatted file must be a whole
//   number token.  On return the stream stands right after the body.
// Returns 0, or 1 after printing
// "*** ERROR : error reading FGRID or UFAST grid file ***".
int jx_io_read_fgrid_grid_file(FILE* file, int format, int pass, int* Bnd_Node_Value,
                               int* File_Number_of_Nodes, GridArrays& g);

// Writes the FGRID body of g: nodes, trias (Surf_ID 1 when absent) and
// tets; quads and the other elements are left out.  A FORTRAN body record
// longer than 2^31 - 1 bytes is refused before anything is written.
// Returns 0, or 1 after printing "*** ERROR : error writing FGRID grid file ***"
// (a failed write, negative counts, an absent or short array).
int jx_io_write_fgrid_grid_file(FILE* file, int format, const GridArrays& g);

// Dispatch adapters.  FGRID reads and writes the surface boundary data
// records after the body of a grid without tets; a failed FGRID write adds
// "*** ERROR : error writing grid file ***".  UFAST is the same body without
// those records.
int jx_io_fgrid_read_adapter(const GridReadCall& call, GridArrays& g);
int jx_io_fgrid_write_adapter(const GridWriteCall& call, const GridArrays& g);
int jx_io_ufast_read_adapter(const GridReadCall& call, GridArrays& g);
int jx_io_ufast_write_adapter(const GridWriteCall& call, const GridArrays& g);

// VGRID grids: a tetrahedral volume grid with a triangulated boundary in
// three files sharing the case name:
//   case.cogsg  FORTRAN unformatted records (real*8, big endian unless the
//               name says .lr8): record 1 the header (version flag, n_tet,
//               n_node, n_bnd_node, n_bl_node, n_bl_tet, time) and the tet
//               nodes column by column; record 2 all x, all y, all z;
//   case.bc     text: "n_tri n_bnd_node n_ids layer_flag", a title line,
//               then "tria id n1 n2 n3" per tria;
//   case.mapbc  text, written only: a header and one "patch bc" line per
//               distinct surface ID.
#pragma once

#include <cstdio>
#include <string>

#include "jx_io/jx_io_call.h"
#include "jx_io/jx_io_grid.h"

// Line printed for a format suffix other than none, .r8 or .lr8 (the read
// fails with 609, the write with 615 before any file is touched).
constexpr const char* JX_IO_VGRID_FORMAT_ERROR =
    "*** ERROR : VGRID grid files take no format suffix, .r8 or .lr8 ***";

// Reads a VGRID grid from file (the .cogsg stream at its start) and the
// boundary file case_name.bc.
//   pass 1: sets Number_of_Vol_Tets, Number_of_Nodes, Number_of_BL_Vol_Tets
//           (within 0..n_tet) and Number_of_Surf_Trias; *Bnd_Node_Value of
//           -1 becomes the file's n_bnd_node; *File_Number_of_Nodes the
//           file's n_node;
//   pass 2: fills Vol_Tet_Connectivity (unless *Bnd_Node_Value is not 0:
//           boundary-only reading keeps the first n_bnd_node nodes and no
//           tets), Coordinates, Surf_ID and Surf_Tria_Connectivity.
// Record markers must hold their records' lengths, counts must not be
// negative and must fit the files.  Returns 0, or 1 after one of
// "*** ERROR : error reading VGRID grid file ***",
// "*** ERROR : unable to open VGRID bc file ***",
// "*** ERROR : error reading VGRID bc file ***".
int jx_io_read_vgrid_grid_file(FILE* file, const std::string& case_name, int pass,
                               int* Bnd_Node_Value, int* File_Number_of_Nodes, GridArrays& g);

// Writes the tets and trias of g: the .cogsg records into file, then
// case_name.bc and case_name.mapbc (each replaced whole, the old file kept
// as .bak).  Boundary-layer tets beyond the tet count are not counted.
// Returns 0, 1 after the writer's error line, or the ID renumbering's
// error number.
int jx_io_write_vgrid_grid_file(FILE* file, const std::string& case_name, const GridArrays& g);

// Adapters of the grid file-type table.
int jx_io_vgrid_read_adapter(const GridReadCall& call, GridArrays& g);
int jx_io_vgrid_write_adapter(const GridWriteCall& call, const GridArrays& g);

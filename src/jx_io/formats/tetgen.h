// TetGen file sets: three text files sharing a case name.
//
//   case.node  "<nodes> 3 <attributes> <markers 0|1>", then per node
//              "<number> x y z [attributes] [marker]"
//   case.ele   "<tets> 4 <attributes>", then per tet
//              "<number> n1 n2 n3 n4 [attributes]"       (only with tets)
//   case.face  "<trias> <markers 0|1>", then per tria
//              "<number> n1 n2 n3 [marker]"
// Lines are free format; "#" starts a comment that runs to the end of the
// line, and blank lines are skipped.  The node numbers of a set start at
// the number of its first node (0 or 1); the face markers carry the surface
// IDs.
#pragma once

#include <string>

#include "jx_io/jx_io_call.h"
#include "jx_io/jx_io_grid.h"

// Reads the set Case_Name.node, .ele (optional: without it the grid has no
// tets) and .face.
//   Pass 1 sets Number_of_Nodes, Number_of_Vol_Tets and Number_of_Surf_Trias
//   from the headers.  A header with negative counts, a dimension other
//   than 3, nodes per tet other than 4, negative attribute counts or marker
//   flags other than 0 and 1, or counts whose records cannot fit in the
//   file, is a read error.
//   Pass 2 reads the records in file order (whatever their numbers): every
//   record must hold the values its header announces.  Node numbers of the
//   tets and trias are shifted to start at 1 when the first node of the
//   node file is numbered 0.  Surf_ID (when present) receives the face
//   markers, or 1 when the face file has none.
// Returns 0, or 1 after printing one of
//   "*** ERROR : unable to open TETGEN .node grid file ***",
//   "*** ERROR : error reading TETGEN .node grid file ***",
//   "*** ERROR : error reading TETGEN .ele grid file ***",
//   "*** ERROR : unable to open TETGEN .face grid file ***",
//   "*** ERROR : error reading TETGEN .face grid file ***".
int jx_io_read_tetgen_grid_files(const std::string& Case_Name, int pass, GridArrays& g);

// Writes the set Case_Name.node (coordinates "%.15g"), Case_Name.ele (only
// when there are tets) and Case_Name.face (header "<trias> 1", the surface
// ID as each tria's marker; 1 when Surf_ID is absent).  Quads and elements
// other than tets are not written.  An existing .node or .ele file is kept
// as ".bak" first (the dispatch keeps the .face file).  Every record and
// the close of each file are checked.
// Returns 0, or 1 after printing one of
//   "*** ERROR : error opening TETGEN .node grid file ***",
//   "*** ERROR : error writing TETGEN .node grid file ***",
//   "*** ERROR : error opening TETGEN .ele grid file ***",
//   "*** ERROR : error writing TETGEN .ele grid file ***",
//   "*** ERROR : unable to open TETGEN .face grid file ***",
//   "*** ERROR : error writing TETGEN .face grid file ***"
// (files completed before a failure are kept).
int jx_io_write_tetgen_grid_files(const std::string& Case_Name, const GridArrays& g);

// Dispatch adapters (the set is opened by name).
int jx_io_tetgen_read_adapter(const GridReadCall& call, GridArrays& g);
int jx_io_tetgen_write_adapter(const GridWriteCall& call, const GridArrays& g);

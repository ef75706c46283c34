// CGNS grid files through the CGNS library's mid-level interface.
//
// Layout written, and read as is: one base "Base" (cell and physical
// dimension 3) holding one unstructured zone "Zone 1" whose cell count is
// the number of all elements of its sections, boundary faces included;
// coordinates "CoordinateX/Y/Z" in double precision; element sections
// numbered on from 1: one TRI_3 section per surface ID ("Tria-<ID>-<name>"),
// then one QUAD_4 section per surface ID ("Quad-<ID>-<name>"), then "Tets"
// (TETRA_4), "Pyramids" (PYRA_5), "Prisms" (PENTA_6), "Hexs" (HEXA_8).
// Names come from the optional tags file case_name.tags, else "Bndry".
//
// The file holds no surface IDs as numbers: reading gives every TRI_3 and
// QUAD_4 section its ordinal among those sections as surface ID.
//
// Pyramids: this system's pyramid s1..s5 has the base quad s1-s2-s5-s4 and
// the apex s3; a CGNS pyramid c1..c5 has the base c1-c2-c3-c4 and the apex
// c5.
//
//         s3 = c5                      written: c = (s2, s1, s4, s5, s3)
//          /|\                         read:    s = (c2, c1, c5, c3, c4)
//   s4=c3 ----- s5=c4
//     |         |
//   s1=c2 ----- s2=c1
//
// Both entries fit the CGNS slots of the 3D grid dispatch (jx_io_slots.h).
#pragma once

#include <vector>

#include "jx_io/jx_io_grid.h"

// Reads a CGNS grid file, one pass per call (the file is opened and closed
// by each call).
//   file_name:      the data file path;
//   pass:           1 sets the node, face and element counts of g;
//                   2 fills Coordinates, the connectivity arrays and
//                   Surf_ID (if present), 1-based, sized by the caller for
//                   the counts of pass 1; a kind whose count the caller has
//                   set to 0 is not read;
//   bnd_node_value: in/out, -1 asks for the boundary only: pass 1 leaves in
//                   it the highest node number of the TRI_3 and QUAD_4
//                   sections (0 when there are none) and makes it the node
//                   count when above 0; 0 reads the whole grid.
// Returns 0, or 1 after printing its error line.
int cgns_read_grid_file(const char* file_name, int pass, int* bnd_node_value, GridArrays& g);

// Writes g as a CGNS (ADF) file named file_name; the tags file is
// case_name + ".tags" when it exists.  Surf_ID may be absent (every face
// then has ID 1).  g is not changed.
// Returns 0, or 1 after printing its error line.
int cgns_write_grid_file(const char* case_name, const char* file_name, const GridArrays& g);

// The tags file: surface ID names for the section names.
struct CgnsTag {
  int ID;
  char Name[81];
};

// Reads a tags file.  Lines: "#<ID>: <name> [<word>]" or "<ID> <name>
// [<word>]"; a "#" followed by anything but a digit starts a comment.  A
// name is at most 80 visible characters without parentheses or quotes.
// When several lines give one ID the first counts.  Returns 0 with tags
// sorted by ID and *found 1 (a missing file gives no tags and *found 0),
// or 1 after printing "*** ERROR : unable to read tags file ***".
int cgns_read_tags_file(const char* tags_file_name, int* found, std::vector<CgnsTag>& tags);

// Cell face extraction: the unique faces of a 3D grid with the cell (or the
// boundary surface face) on either side.
//
// Every face of every tet, pyramid, prism and hex is listed together with the
// boundary surface trias and quads, brought to a canonical key, sorted and
// paired.  An internal face comes out as a pair of two cell entries, a
// boundary face as a pair of a surface entry (first) and a cell entry.  A
// quad face of one cell lying against two tria faces of neighbouring cells
// (a 2:1 interface) is repaired: the quad is dropped and each tria gains the
// quad's cell as its partner.
//
// Cell numbering: cells are numbered from 1 in one sequence, tets first, then
// pyramids, prisms and hexes.  Face listing per kind (positions in the
// element's connectivity); each face's listed order turns its right-hand
// normal out of a cell of positive volume:
//
//   tet      trias (1,2,4) (2,3,4) (4,3,1) (1,3,2)
//   pyramid  trias (5,2,3) (5,3,4) (4,3,1) (1,3,2)   quad (1,2,5,4)
//   prism    trias (4,5,6) (1,3,2)                   quads (1,2,5,4) (2,3,6,5) (4,6,3,1)
//   hex      quads (1,2,6,5) (2,3,7,6) (3,4,8,7) (5,8,4,1) (5,6,7,8) (4,3,2,1)
//   surface  tria (1,2,3), quad (1,2,3,4) as stored
#pragma once

#include <cstdint>

#include "jx_io/jx_io_grid.h"

// A tria face entry: the three nodes in ascending order, the owner (a cell
// number, or the negated surface ID for a surface face) and the orientation
// flag: 0 when sorting the listed nodes took an even permutation, 1 odd.
struct TriaFaceEntry {
  int n1, n2, n3;
  int owner;
  int flag;
};

// A quad face entry: the four nodes rotated so the smallest comes first
// (earliest position on equal values) and, as (m, b, c, d), kept when b < d
// or else reversed to (m, d, c, b); the owner; the flag (0 kept, 1 reversed).
struct QuadFaceEntry {
  int n1, n2, n3, n4;
  int owner;
  int flag;
};

// Canonical entries of one face as listed (exposed for the writers' checks
// and for tests).
TriaFaceEntry jx_cpp_tria_face_entry(int a, int b, int c, int owner);
QuadFaceEntry jx_cpp_quad_face_entry(int a, int b, int c, int d, int owner);

// Extracts the unique faces of a grid.
//
// In: the counts, Surf_ID (per surface face, trias first; null: every face has
// ID 1) and the connectivity arrays, all 1-based (entry 0 unused); an array
// may be null when its count is 0.  Surface IDs must be 1 or more and node
// numbers 1 or more.
//
// Out, on success (0):
//   Number_of_Tria_Faces, Number_of_Quad_Faces: the unique faces;
//   Tria_Faces, Quad_Faces: 0-based entry arrays sorted by (nodes, owner),
//     ties in listing order; face f is entries 2f and 2f + 1; a boundary face
//     has the surface entry first, an internal face the lower cell first;
//   Number_of_Surf_IDs: the distinct surface IDs in use;
//   Surf_ID_Value, Surf_ID_Face_Count: 1-based, for i = 1..Number_of_Surf_IDs
//     the i-th smallest ID in use and its number of surface trias and quads.
// On failure every output array is released; the face counts are unspecified.
//
// Returns 0 or
//   347     no volume cells ("number of cells for face extraction are zero");
//   348     a surface ID below 1 or a node number below 1;
//   349     a face entry left without its partner: a cell face with no
//           neighbour or surface face, a quad on a 2:1 interface taking up no
//           tria, a surface face on no cell, or a face shared by more than two;
//   100317  allocation failure (also for the ID arrays).
// Each error prints its line.
int jx_cpp_extract_cell_faces(int Number_of_Surf_Quads, int Number_of_Surf_Trias,
                              int Number_of_Vol_Hexs, int Number_of_Vol_Pents_5,
                              int Number_of_Vol_Pents_6, int Number_of_Vol_Tets,
                              const int* Surf_ID, const Int4* Surf_Quad_Connectivity,
                              const Int3* Surf_Tria_Connectivity, const Int8* Vol_Hex_Connectivity,
                              const Int5* Vol_Pent_5_Connectivity,
                              const Int6* Vol_Pent_6_Connectivity,
                              const Int4* Vol_Tet_Connectivity, int* Number_of_Tria_Faces,
                              int* Number_of_Quad_Faces, int* Number_of_Surf_IDs,
                              JxArray<int>& Surf_ID_Value, JxArray<int>& Surf_ID_Face_Count,
                              JxArray<TriaFaceEntry>& Tria_Faces,
                              JxArray<QuadFaceEntry>& Quad_Faces);

// The same for a whole grid record.
int jx_cpp_extract_grid_faces(const GridArrays& g, int* Number_of_Tria_Faces,
                              int* Number_of_Quad_Faces, int* Number_of_Surf_IDs,
                              JxArray<int>& Surf_ID_Value, JxArray<int>& Surf_ID_Face_Count,
                              JxArray<TriaFaceEntry>& Tria_Faces,
                              JxArray<QuadFaceEntry>& Quad_Faces);

// The exterior faces of the cells of a grid without its surface faces: the
// cell faces no other cell shares.  Each comes out in its listed order
// (right-hand normal out of its cell) with its cell's number (numbered as
// above).  A quad face lying against two tria faces of neighbouring cells
// (2:1) is internal, as are those trias.
//
// Out, on success (0), 0-based arrays of the counts given:
//   Tria_Faces / Tria_Cell, Quad_Faces / Quad_Cell, in the key order of
//   the entries (ascending node numbers).
// Returns 0 or 347 (no cells), 348 (a node number below 1), 349 (a face
// shared by more than two cells), 100317; each error prints its line.
int jx_cpp_extract_exterior_faces(int Number_of_Vol_Hexs, int Number_of_Vol_Pents_5,
                                  int Number_of_Vol_Pents_6, int Number_of_Vol_Tets,
                                  const Int8* Vol_Hex_Connectivity,
                                  const Int5* Vol_Pent_5_Connectivity,
                                  const Int6* Vol_Pent_6_Connectivity,
                                  const Int4* Vol_Tet_Connectivity, int* Number_of_Tria_Faces,
                                  int* Number_of_Quad_Faces, JxArray<Int3>& Tria_Faces,
                                  JxArray<int>& Tria_Cell, JxArray<Int4>& Quad_Faces,
                                  JxArray<int>& Quad_Cell);

// Surface ID check of the face-based writers: 0 when every ID is 1 or more
// and, with Consecutive 1, the IDs in use are exactly 1..N.  Null Surf_ID
// (every face ID 1) passes.
int jx_cpp_check_surf_ids(const GridArrays& g, int Consecutive);

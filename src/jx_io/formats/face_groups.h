// Boundary faces grouped by surface ID, shared by the writers that list
// faces per ID (GAMBIT, Fieldview, Ensight): one counting pass over the
// faces, however far apart the ID values lie.
#pragma once

#include <cstdint>
#include <vector>

#include "jx_io/jx_io_grid.h"

// The distinct surface IDs of the trias and quads in ascending order, and
// the faces of each ID in face order, trias before quads.
struct FaceGroups {
  int Number_of_IDs = 0;
  std::vector<int> ID;              // 1..Number_of_IDs
  std::vector<int64_t> Tria_Start;  // 1..Number_of_IDs + 1: into Order
  std::vector<int64_t> Quad_Start;  // 1..Number_of_IDs
  JxArray<int> Order;               // face numbers (trias 1..T, quads T+1..)

  // Faces of group r: trias Order[Tria_Start[r] .. Quad_Start[r] - 1],
  // quads Order[Quad_Start[r] .. Tria_Start[r + 1] - 1].
  int64_t trias(int r) const { return Quad_Start[r] - Tria_Start[r]; }
  int64_t quads(int r) const { return Tria_Start[r + 1] - Quad_Start[r]; }
};

// Groups the faces of g (surface IDs 1 when g has none).  Returns 0, or the
// caller's allocation number after "*** ERROR <number> : unable to allocate
// required memory ***" (100410 from the ID renumbering).
int jx_io_group_faces_by_id(const GridArrays& g, int alloc_error, FaceGroups& groups);

// Boundary faces grouped by surface ID.
#include "jx_io/formats/face_groups.h"

#include "jx/jx_message.h"
#include "jx/jx_renumber.h"

int jx_io_group_faces_by_id(const GridArrays& g, int alloc_error, FaceGroups& groups) {
  const int T = g.Number_of_Surf_Trias;
  const int64_t faces = static_cast<int64_t>(T) + g.Number_of_Surf_Quads;
  groups = FaceGroups();
  if (faces <= 0) return 0;

  // Rank of each face's ID among the distinct IDs.
  int err = 0;
  JxArray<int> rank;
  rank.alloc(&err, faces + 1);
  groups.Order.alloc(&err, faces + 1);
  if (err > 0) {
    jx_error_message_f("*** ERROR %i : unable to allocate required memory ***", alloc_error);
    return alloc_error;
  }
  int distinct = 1, largest = 0, smallest = 0;
  if (g.Surf_ID.present()) {
    int result = jx_renumber_ids(faces, 0, &distinct, &largest, &smallest, g.Surf_ID.data(),
                                 rank.data(), nullptr);
    if (result != 0) return result;
  } else {
    rank.fill(1);
  }

  // Counts per group and kind, then the start of each run.
  std::vector<int64_t> count;
  try {
    groups.ID.assign(distinct + 1, 1);
    groups.Tria_Start.assign(distinct + 2, 0);
    groups.Quad_Start.assign(distinct + 1, 0);
    count.assign(2 * static_cast<size_t>(distinct) + 2, 0);
  } catch (...) {
    groups = FaceGroups();
    jx_error_message_f("*** ERROR %i : unable to allocate required memory ***", alloc_error);
    return alloc_error;
  }
  groups.Number_of_IDs = distinct;
  // Slot 2r - 1: trias of group r; slot 2r: its quads.
  for (int64_t f = 1; f <= faces; ++f) {
    const int r = rank[f];
    if (g.Surf_ID.present()) groups.ID[r] = g.Surf_ID[f];
    ++count[2 * r - (f <= T ? 1 : 0)];
  }
  int64_t at = 1;
  for (int r = 1; r <= distinct; ++r) {
    groups.Tria_Start[r] = at;
    at += count[2 * r - 1];
    groups.Quad_Start[r] = at;
    at += count[2 * r];
  }
  groups.Tria_Start[distinct + 1] = at;
  // Place the faces; count[] becomes the next free place of each run.
  for (int r = 1; r <= distinct; ++r) {
    count[2 * r - 1] = groups.Tria_Start[r];
    count[2 * r] = groups.Quad_Start[r];
  }
  for (int64_t f = 1; f <= faces; ++f)
    groups.Order[count[2 * rank[f] - (f <= T ? 1 : 0)]++] = static_cast<int>(f);
  return 0;
}

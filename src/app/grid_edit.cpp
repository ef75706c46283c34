// Grid edit: removal of surfaces by ID, face kinds and element kinds, then
// node compaction.
#include "app/grid_edit.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "jx/jx_message.h"
#include "jx/jx_scan.h"

namespace {

// Marks the nodes of count items of a connectivity array.  Numbers outside
// 1..Number_of_Nodes are never used as an index (the read dispatch has
// refused them already).
template <class T>
void mark_nodes(const JxArray<T>& conn, int count, int Number_of_Nodes, JxArray<unsigned char>& used) {
  if (count <= 0 || !conn.present()) return;
  jx_byte_mark(conn[1].data(), static_cast<int64_t>(count) * static_cast<int64_t>(conn[1].size()),
               used.data(), Number_of_Nodes);
}

template <class T>
void renumber_nodes(JxArray<T>& conn, int count, int Number_of_Nodes, const JxArray<int>& map) {
  if (count <= 0 || !conn.present()) return;
  jx_int_renumber(conn[1].data(), static_cast<int64_t>(count) * static_cast<int64_t>(conn[1].size()),
                  map.data(), Number_of_Nodes);
}

template <class T>
void move_entry(JxArray<T>& a, int64_t to, int64_t from) {
  if (a.present() && to != from) a[to] = a[from];
}

void move_face_values(GridArrays& g, int64_t to, int64_t from) {
  move_entry(g.Surf_ID, to, from);
  move_entry(g.Surf_Grid_BC_Flag, to, from);
  move_entry(g.Surf_Reconnection_Flag, to, from);
}

// Removes the faces whose surface ID is in the list; kept trias become
// faces 1..T', kept quads T'+1..T'+Q'.
void remove_surf_ids(int Number_of_Rm_Surf_IDs, const int* Rm_Surf_IDs, GridArrays& g,
                     JxArray<int>& keep) {
  std::vector<int> ids(Rm_Surf_IDs + 1, Rm_Surf_IDs + 1 + Number_of_Rm_Surf_IDs);
  std::sort(ids.begin(), ids.end());
  const int T = g.Number_of_Surf_Trias;
  const int Q = g.Number_of_Surf_Quads;
  for (int f = 1; f <= T + Q; ++f)
    keep[f] = std::binary_search(ids.begin(), ids.end(), g.Surf_ID[f]) ? 0 : 1;

  int kept_trias = 0;
  for (int i = 1; i <= T; ++i) {
    if (!keep[i]) continue;
    ++kept_trias;
    if (kept_trias != i) g.Surf_Tria_Connectivity[kept_trias] = g.Surf_Tria_Connectivity[i];
    move_face_values(g, kept_trias, i);
  }
  int kept_quads = 0;
  for (int j = 1; j <= Q; ++j) {
    if (!keep[T + j]) continue;
    ++kept_quads;
    if (kept_quads != j) g.Surf_Quad_Connectivity[kept_quads] = g.Surf_Quad_Connectivity[j];
    move_face_values(g, static_cast<int64_t>(kept_trias) + kept_quads, static_cast<int64_t>(T) + j);
  }
  g.Number_of_Surf_Trias = kept_trias;
  g.Number_of_Surf_Quads = kept_quads;
}

// One element kind: kept (its nodes marked, its volume IDs moved down after
// those kept before it) or dropped (count 0, volume IDs skipped).
template <class T>
void edit_kind(int keep_flag, int& count, const JxArray<T>& conn, GridArrays& g,
               int64_t& read_at, int64_t& write_at, JxArray<unsigned char>& used) {
  const int n = count;
  if (keep_flag == 1) {
    mark_nodes(conn, n, g.Number_of_Nodes, used);
    if (g.Vol_ID.present())
      for (int i = 1; i <= n; ++i) g.Vol_ID[write_at + i] = g.Vol_ID[read_at + i];
    write_at += n;
  } else {
    count = 0;
  }
  read_at += n;
}

}  // namespace

int jx_io_edit_grid(int Number_of_Rm_Surf_IDs, const int* Rm_Surf_IDs, int Surf_Quad_Flag,
                    int Surf_Tria_Flag, int Vol_Hex_Flag, int Vol_Pent_5_Flag,
                    int Vol_Pent_6_Flag, int Vol_Tet_Flag, GridArrays& g) {
  const int64_t faces = static_cast<int64_t>(g.Number_of_Surf_Trias) + g.Number_of_Surf_Quads;
  const int N = g.Number_of_Nodes;
  // Nothing to remove from a grid whose nodes are all in use (as its read
  // found them): nothing changes but the boundary-layer count's bound.
  const bool removes_faces = Number_of_Rm_Surf_IDs > 0 && Rm_Surf_IDs != nullptr && g.Surf_ID.present();
  if (g.Every_Node_Used && !removes_faces && Surf_Quad_Flag == 1 && Surf_Tria_Flag == 1 &&
      Vol_Hex_Flag == 1 && Vol_Pent_5_Flag == 1 && Vol_Pent_6_Flag == 1 && Vol_Tet_Flag == 1) {
    g.Number_of_BL_Vol_Tets = std::clamp(g.Number_of_BL_Vol_Tets, 0, g.Number_of_Vol_Tets);
    return 0;
  }
  g.Every_Node_Used = false;
  int err = 0;
  // map: kept-face marks of the removal, then the new node numbers; used:
  // one byte per node, set for the nodes of every kept face, element and
  // edge.
  JxArray<int> map;
  JxArray<unsigned char> used;
  map.alloc_work(&err, std::max<int64_t>(faces, N) + 1);
  used.alloc_work(&err, static_cast<int64_t>(std::max(N, 0)) + 1);
  if (err > 0) {
    jx_error_message("*** ERROR 100620 : unable to allocate space for temporary map ***");
    return 1;
  }

  if (removes_faces)
    remove_surf_ids(Number_of_Rm_Surf_IDs, Rm_Surf_IDs, g, map);

  // The marks land all over it: its pages are mapped in one go.  A fresh
  // big block is zero already.
  jx_alloc_prefault(used.data(), static_cast<int64_t>(std::max(N, 0)) + 1);
  if (!jx_alloc_zero_filled(used.data()) && N > 0) std::fill(used.data(), used.data() + N + 1, 0);

  // Face kinds.
  const int T = g.Number_of_Surf_Trias;
  if (Surf_Tria_Flag == 1)
    mark_nodes(g.Surf_Tria_Connectivity, T, N, used);
  else
    g.Number_of_Surf_Trias = 0;
  if (Surf_Quad_Flag == 1) {
    mark_nodes(g.Surf_Quad_Connectivity, g.Number_of_Surf_Quads, N, used);
    if (g.Number_of_Surf_Trias == 0 && T > 0)
      for (int j = 1; j <= g.Number_of_Surf_Quads; ++j)
        move_face_values(g, j, static_cast<int64_t>(T) + j);
  } else {
    g.Number_of_Surf_Quads = 0;
  }

  // Element kinds, in the per-element order tets, pyramids, prisms, hexes.
  int64_t read_at = 0, write_at = 0;
  edit_kind(Vol_Tet_Flag, g.Number_of_Vol_Tets, g.Vol_Tet_Connectivity, g, read_at, write_at, used);
  edit_kind(Vol_Pent_5_Flag, g.Number_of_Vol_Pents_5, g.Vol_Pent_5_Connectivity, g, read_at,
            write_at, used);
  edit_kind(Vol_Pent_6_Flag, g.Number_of_Vol_Pents_6, g.Vol_Pent_6_Connectivity, g, read_at,
            write_at, used);
  edit_kind(Vol_Hex_Flag, g.Number_of_Vol_Hexs, g.Vol_Hex_Connectivity, g, read_at, write_at, used);

  // Line edges keep their nodes and follow the renumbering.
  mark_nodes(g.Surf_Edge_Connectivity, g.Number_of_Surf_Edges, N, used);

  // Node compaction in the old order; nothing moves before the first node
  // that no one uses.
  int first_unused = 1;
  while (first_unused <= N && used[first_unused]) ++first_unused;
  int kept = first_unused - 1;
  for (int n = first_unused; n <= N; ++n) {
    if (!used[n]) {
      map[n] = 0;
      continue;
    }
    map[n] = ++kept;
    if (kept == n) continue;
    g.Coordinates[kept] = g.Coordinates[n];
    move_entry(g.Initial_Normal_Spacing, kept, n);
    move_entry(g.BL_Thickness, kept, n);
  }
  g.Number_of_Nodes = kept;

  // Every node kept: the numbers stay as they are.
  if (kept == N) {
    g.Number_of_BL_Vol_Tets = std::clamp(g.Number_of_BL_Vol_Tets, 0, g.Number_of_Vol_Tets);
    return 0;
  }

  for (int n = 1; n < first_unused; ++n) map[n] = n;
  renumber_nodes(g.Surf_Tria_Connectivity, g.Number_of_Surf_Trias, N, map);
  renumber_nodes(g.Surf_Quad_Connectivity, g.Number_of_Surf_Quads, N, map);
  renumber_nodes(g.Vol_Tet_Connectivity, g.Number_of_Vol_Tets, N, map);
  renumber_nodes(g.Vol_Pent_5_Connectivity, g.Number_of_Vol_Pents_5, N, map);
  renumber_nodes(g.Vol_Pent_6_Connectivity, g.Number_of_Vol_Pents_6, N, map);
  renumber_nodes(g.Vol_Hex_Connectivity, g.Number_of_Vol_Hexs, N, map);
  renumber_nodes(g.Surf_Edge_Connectivity, g.Number_of_Surf_Edges, N, map);

  g.Number_of_BL_Vol_Tets = std::clamp(g.Number_of_BL_Vol_Tets, 0, g.Number_of_Vol_Tets);
  return 0;
}

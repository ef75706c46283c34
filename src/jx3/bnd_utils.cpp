// Boundary and ID utilities of 3D grids.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "jx/jx_message.h"
#include "jx/jx_scan.h"
#include "jx3/jx3_bnd.h"

namespace {

inline bool in_range(int n, int last) { return n >= 1 && n <= last; }

// Renumbers the node numbers of count items of k nodes each through map;
// numbers outside 1..last are left as they are.
template <size_t K>
void renumber(int count, JxArray<std::array<int, K>>& conn, const int* map, int last) {
  if (!conn.present() || count <= 0) return;
  jx_int_renumber(conn[1].data(), static_cast<int64_t>(count) * static_cast<int64_t>(K), map, last);
}

template <size_t K>
void add_one(int count, JxArray<std::array<int, K>>& conn) {
  if (!conn.present()) return;
  for (int i = 1; i <= count; ++i)
    for (int& n : conn[i]) ++n;
}

// Largest node number of count items (0 when there are none).
template <size_t K>
int largest_node(int count, const std::array<int, K>* conn) {
  int m = 0;
  if (!conn) return m;
  for (int i = 1; i <= count; ++i)
    for (int n : conn[i]) m = std::max(m, n);
  return m;
}

// Scans items for the 0-based test: true when an item whose smallest node
// number (taken as at most 1) is not above 0 was met; its value goes to *m.
template <size_t K>
bool first_not_positive(int count, const JxArray<std::array<int, K>>& conn, int* m) {
  if (!conn.present() || count <= 0) return false;
  // One fast scan settles the usual case: no number at or below 0.
  int lo = 1, hi = 1;
  jx_int_min_max(conn[1].data(), static_cast<int64_t>(count) * static_cast<int64_t>(K), &lo, &hi);
  if (lo >= 1) return false;
  for (int i = 1; i <= count; ++i) {
    int mn = 1;
    for (int n : conn[i]) mn = std::min(mn, n);
    if (mn <= 0) {
      *m = mn;
      return true;
    }
  }
  return false;
}

// Brings the items 1..n into blocks of ascending key 0, 1, ..., K - 1 the
// way a pairwise-swap partition does it, one key after the other: for each
// key, from the first unsorted position s, the first item of another key
// is swapped with the last item of this key, until the block of this key is
// complete.  Items of key K (or above) take part only as swap partners and
// end after all blocks.
//
// For one key with c items the block is s..s+c-1; the swaps pair the items
// of another key inside the block, taken upward, with the items of this key
// beyond the block, taken downward.  This routine makes exactly those swaps
// without scanning the whole unsorted range for every key, so the work is
// n log n instead of n times the number of keys.
//
// key[1..n]; by_key lists the items of each key: items of key r are
// by_key[first[r] .. first[r + 1] - 1] (any order).  Outputs: item[p] is the
// item at position p, where[i] the position of item i.  scratch holds at
// least n + 1 ints.
void swap_partition(int n, int K, const int* key, const int* first, const int* by_key, int* item,
                    int* where, int* scratch) {
  for (int i = 1; i <= n; ++i) item[i] = where[i] = i;
  int s = 1;
  for (int r = 0; r < K; ++r) {
    int c = first[r + 1] - first[r];
    if (c == 0) continue;
    int e = s + c - 1;
    // positions inside the block held by another key, upward
    int* holes = scratch;
    int nh = 0;
    for (int p = s; p <= e; ++p)
      if (key[item[p]] != r) holes[nh++] = p;
    // positions beyond the block held by this key, downward
    int* tails = scratch + nh;
    int nt = 0;
    for (int k = first[r]; k < first[r + 1]; ++k)
      if (where[by_key[k]] > e) tails[nt++] = where[by_key[k]];
    std::sort(tails, tails + nt, [](int a, int b) { return a > b; });
    for (int k = 0; k < nh && k < nt; ++k) {
      int a = holes[k], b = tails[k];
      std::swap(item[a], item[b]);
      where[item[a]] = a;
      where[item[b]] = b;
    }
    s = e + 1;
  }
}

// Counting sort of items 1..n by key 0..K (K included): fills first[0..K+1]
// and by_key[0..n-1].
void group_by_key(int n, int K, const int* key, int* first, int* by_key) {
  std::fill(first, first + K + 2, 0);
  for (int i = 1; i <= n; ++i) ++first[key[i] + 1];
  for (int r = 0; r <= K; ++r) first[r + 1] += first[r];
  // first[r] is now the start of key r; fill using a running cursor that is
  // restored afterwards
  for (int i = 1; i <= n; ++i) by_key[first[key[i]]++] = i;
  for (int r = K; r >= 1; --r) first[r] = first[r - 1];
  first[0] = 0;
}

// Moves the entries of every array named by move so that position p
// receives the entry that was at item[p] (item is a permutation of 1..n).
// Entry 0 of each array serves as the spare slot of a cycle; item is
// marked by negation while walking and restored.
template <class Move>
void apply_gather(int n, int* item, Move move) {
  for (int p = 1; p <= n; ++p) {
    if (item[p] < 0 || item[p] == p) continue;
    move(0, p);
    int q = p;
    for (;;) {
      int src = item[q];
      item[q] = -src;
      if (src == p) {
        move(q, 0);
        break;
      }
      move(q, src);
      q = src;
    }
  }
  for (int p = 1; p <= n; ++p) item[p] = std::abs(item[p]);
}

// Marks and numbers the surface nodes (modes -1 and 0); returns the largest
// node number used by a face through *largest.
int surface_node_map(int Mode, int& Number_of_Bnd_Nodes, int Number_of_Nodes,
                     int Number_of_Surf_Trias, int Number_of_Surf_Quads, const Int3* tria,
                     const Int4* quad, JxArray<int>& Map, int* largest) {
  Map.release();
  const int N = std::max(Number_of_Nodes, 0);
  const int T = tria ? Number_of_Surf_Trias : 0;
  const int Q = quad ? Number_of_Surf_Quads : 0;
  *largest = std::max(largest_node(T, tria), largest_node(Q, quad));

  int err = 0;
  Map.alloc_work(&err, static_cast<int64_t>(N) + 1);
  if (err > 0) {
    jx_error_message("*** ERROR 100314 : unable to allocate required memory ***");
    return 100314;
  }
  // Every entry is written below: its pages are mapped in one go.
  jx_alloc_prefault(Map.data(), (static_cast<int64_t>(N) + 1) * static_cast<int64_t>(sizeof(int)));
  if (!jx_alloc_zero_filled(Map.data())) std::fill(Map.data(), Map.data() + N + 1, 0);
  for (int i = 1; i <= T; ++i)
    for (int n : tria[i])
      if (in_range(n, N)) Map[n] = 1;
  for (int i = 1; i <= Q; ++i)
    for (int n : quad[i])
      if (in_range(n, N)) Map[n] = 1;

  int B = 0;
  for (int n = 1; n <= N; ++n)
    if (Map[n] == 1) Map[n] = ++B;
  if (Mode == -1) {
    int next = B;
    for (int n = 1; n <= N; ++n)
      if (Map[n] == 0) Map[n] = ++next;
  }
  Number_of_Bnd_Nodes = B;
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Range helpers

int jx3_max_int(int first, int last, const int* a) {
  if (last < first) return 0;
  return *std::max_element(a + first, a + last + 1);
}

int jx3_min_int(int first, int last, const int* a) {
  if (last < first) return 0;
  return *std::min_element(a + first, a + last + 1);
}

void jx3_fill_int(int first, int last, int value, int* a) {
  if (last < first) return;
  std::fill(a + first, a + last + 1, value);
}

void jx3_fill_double(int first, int last, double value, double* a) {
  if (last < first) return;
  std::fill(a + first, a + last + 1, value);
}

// ---------------------------------------------------------------------------
// Surface nodes

int jx3_keep_bnd_nodes(int Mode, int& Number_of_Bnd_Nodes, int Number_of_Nodes,
                       int Number_of_Surf_Trias, int Number_of_Surf_Quads,
                       const Int3* Surf_Tria_Connectivity, const Int4* Surf_Quad_Connectivity,
                       JxArray<int>& Map) {
  int largest = 0;
  return surface_node_map(Mode == -1 ? -1 : 0, Number_of_Bnd_Nodes, Number_of_Nodes,
                          Number_of_Surf_Trias, Number_of_Surf_Quads, Surf_Tria_Connectivity,
                          Surf_Quad_Connectivity, Map, &largest);
}

int jx3_keep_bnd_nodes(int Mode, int& Number_of_Bnd_Nodes, GridArrays& g, JxArray<int>& Map) {
  int largest = 0;
  int B = 0;
  int status = surface_node_map(Mode == -1 ? -1 : 0, B, g.Number_of_Nodes,
                                g.Number_of_Surf_Trias, g.Number_of_Surf_Quads,
                                g.Surf_Tria_Connectivity.data(), g.Surf_Quad_Connectivity.data(),
                                Map, &largest);
  if (status != 0) return status;
  Number_of_Bnd_Nodes = B;
  if (Mode != 1) return 0;

  const int N = std::max(g.Number_of_Nodes, 0);
  if (B < largest) {
    // Surface nodes move down to their new numbers; a new number is never
    // above the old one, so moving in ascending order is safe.
    for (int n = 1; n <= N; ++n) {
      int m = Map[n];
      if (m == 0 || m == n) continue;
      if (g.Coordinates.present()) g.Coordinates[m] = g.Coordinates[n];
      if (g.BL_Thickness.present()) g.BL_Thickness[m] = g.BL_Thickness[n];
      if (g.Initial_Normal_Spacing.present())
        g.Initial_Normal_Spacing[m] = g.Initial_Normal_Spacing[n];
    }
    renumber(g.Number_of_Surf_Trias, g.Surf_Tria_Connectivity, Map.data(), N);
    renumber(g.Number_of_Surf_Quads, g.Surf_Quad_Connectivity, Map.data(), N);
  }

  // Edges follow the surface nodes; an edge that leaves the surface has lost
  // a node and goes.
  if (g.Surf_Edge_Connectivity.present()) {
    int kept = 0;
    for (int e = 1; e <= g.Number_of_Surf_Edges; ++e) {
      Int2 ed = g.Surf_Edge_Connectivity[e];
      if (!in_range(ed[0], N) || !in_range(ed[1], N) || Map[ed[0]] == 0 || Map[ed[1]] == 0)
        continue;
      ++kept;
      g.Surf_Edge_Connectivity[kept] = {Map[ed[0]], Map[ed[1]]};
      if (g.Surf_Edge_ID.present()) g.Surf_Edge_ID[kept] = g.Surf_Edge_ID[e];
    }
    g.Number_of_Surf_Edges = kept;
  }
  Map.release();
  return 0;
}

// ---------------------------------------------------------------------------
// Surface nodes first

int jx3_order_bnd_nodes_first(int& Number_of_Bnd_Nodes, GridArrays& g, int Numbered_From_One) {
  // Grids numbered from 0: the first face or element (in face, then element
  // order) with a node number of 0 or below decides; exactly 0 shifts all.
  int m = 1;
  (void)(Numbered_From_One == 1 ||
         first_not_positive(g.Number_of_Surf_Trias, g.Surf_Tria_Connectivity, &m) ||
         first_not_positive(g.Number_of_Surf_Quads, g.Surf_Quad_Connectivity, &m) ||
         first_not_positive(g.Number_of_Vol_Tets, g.Vol_Tet_Connectivity, &m) ||
         first_not_positive(g.Number_of_Vol_Pents_5, g.Vol_Pent_5_Connectivity, &m) ||
         first_not_positive(g.Number_of_Vol_Pents_6, g.Vol_Pent_6_Connectivity, &m) ||
         first_not_positive(g.Number_of_Vol_Hexs, g.Vol_Hex_Connectivity, &m));

  // Work arrays before anything changes.
  JxArray<int> map;
  int B = 0;
  int err = 0;
  JxArray<double> scratch;
  const int N = std::max(g.Number_of_Nodes, 0);
  scratch.alloc(&err, static_cast<int64_t>(N) + 1);
  if (err > 0) {
    jx_error_message("*** ERROR 100315 : unable to allocate required memory ***");
    return 100315;
  }

  if (m == 0) {
    add_one(g.Number_of_Surf_Trias, g.Surf_Tria_Connectivity);
    add_one(g.Number_of_Surf_Quads, g.Surf_Quad_Connectivity);
    add_one(g.Number_of_Vol_Tets, g.Vol_Tet_Connectivity);
    add_one(g.Number_of_Vol_Pents_5, g.Vol_Pent_5_Connectivity);
    add_one(g.Number_of_Vol_Pents_6, g.Vol_Pent_6_Connectivity);
    add_one(g.Number_of_Vol_Hexs, g.Vol_Hex_Connectivity);
    add_one(g.Number_of_Surf_Edges, g.Surf_Edge_Connectivity);
  }

  int status = jx3_keep_bnd_nodes(-1, B, g, map);
  if (status != 0) return status;
  Number_of_Bnd_Nodes = B;

  if (jx_int_is_identity(map.data(), N)) return 0;

  // Permute the per-node data.  The map is a stable partition: surface
  // node n goes to its rank map[n] <= n among the surface nodes, any other
  // node to map[n] >= n.  So the surface entries are set aside in the
  // scratch array, the others moved up from the last node down (a target
  // never holds an entry still to be moved), and the surface entries put in
  // front: one sequential pass.  When the surface entries do not fit the
  // scratch array, the entries are scattered through it one double at a
  // time instead.
  double* s = scratch.data();
  // The scratch entries used below, mapped in one go.
  jx_alloc_prefault(s, static_cast<int64_t>(sizeof(double)) *
                           std::min<int64_t>(3 * static_cast<int64_t>(B), static_cast<int64_t>(N) + 1));
  if (g.Coordinates.present()) {
    Dbl3* x = g.Coordinates.data();
    if (3 * static_cast<int64_t>(B) <= static_cast<int64_t>(N)) {
      for (int n = 1; n <= N; ++n)
        if (map[n] <= B) std::memcpy(s + 3 * static_cast<int64_t>(map[n] - 1), &x[n], sizeof(Dbl3));
      for (int n = N; n >= 1; --n)
        if (map[n] > B) x[map[n]] = x[n];
      std::memcpy(&x[1], s, static_cast<size_t>(B) * sizeof(Dbl3));
    } else {
      for (int k = 0; k < 3; ++k) {
        for (int n = 1; n <= N; ++n) s[map[n]] = x[n][k];
        for (int n = 1; n <= N; ++n) x[n][k] = s[n];
      }
    }
  }
  for (JxArray<double>* a : {&g.BL_Thickness, &g.Initial_Normal_Spacing}) {
    // An array of zeros (the usual case for volume grids) stays as it is.
    if (!a->present() ||
        jx_alloc_all_zero(a->data() + 1, static_cast<int64_t>(N) * static_cast<int64_t>(sizeof(double))))
      continue;
    double* v = a->data();
    for (int n = 1; n <= N; ++n)
      if (map[n] <= B) s[map[n] - 1] = v[n];
    for (int n = N; n >= 1; --n)
      if (map[n] > B) v[map[n]] = v[n];
    std::memcpy(v + 1, s, static_cast<size_t>(B) * sizeof(double));
  }

  renumber(g.Number_of_Surf_Trias, g.Surf_Tria_Connectivity, map.data(), N);
  renumber(g.Number_of_Surf_Quads, g.Surf_Quad_Connectivity, map.data(), N);
  renumber(g.Number_of_Vol_Tets, g.Vol_Tet_Connectivity, map.data(), N);
  renumber(g.Number_of_Vol_Pents_5, g.Vol_Pent_5_Connectivity, map.data(), N);
  renumber(g.Number_of_Vol_Pents_6, g.Vol_Pent_6_Connectivity, map.data(), N);
  renumber(g.Number_of_Vol_Hexs, g.Vol_Hex_Connectivity, map.data(), N);
  renumber(g.Number_of_Surf_Edges, g.Surf_Edge_Connectivity, map.data(), N);
  return 0;
}

// ---------------------------------------------------------------------------
// Quad splitting

namespace {

struct Vec3 {
  double x, y, z;
};
inline Vec3 sub(const Dbl3& p, const Dbl3& q) { return {p[0] - q[0], p[1] - q[1], p[2] - q[2]}; }
inline double dot(const Vec3& u, const Vec3& v) { return u.x * v.x + u.y * v.y + u.z * v.z; }
inline double cross2(const Vec3& u, const Vec3& v) {
  double cx = u.y * v.z - u.z * v.y;
  double cy = u.z * v.x - u.x * v.z;
  double cz = u.x * v.y - u.y * v.x;
  return cx * cx + cy * cy + cz * cz;
}

// True when the quad p1..p4 is better split along p2-p4.  Each split is
// judged by the worse of the two corners opposite its diagonal, with the
// measure cos|cos| / sin^2 of the corner angle (negative for an obtuse
// corner); a degenerate tria in one split decides for the other.
bool split_along_2_4(const Dbl3& p1, const Dbl3& p2, const Dbl3& p3, const Dbl3& p4) {
  Vec3 a = sub(p2, p1), b = sub(p3, p2), c = sub(p4, p3), d = sub(p4, p1);
  double N = cross2(a, b), R = cross2(d, c);
  double U = cross2(b, c), V = cross2(a, d);
  if (N == 0.0 || R == 0.0) return true;
  if (U == 0.0 || V == 0.0) return false;
  double ab = dot(a, b), dc = dot(d, c), bc = dot(b, c), ad = dot(a, d);
  double X = std::min(-ab * std::fabs(ab) / N, dc * std::fabs(dc) / R);
  double Z = std::min(-bc * std::fabs(bc) / U, ad * std::fabs(ad) / V);
  return X < Z && std::max(std::fabs(X), std::fabs(Z)) > 0.001;
}

}  // namespace

int jx3_split_quads(GridArrays& g) {
  const int T = std::max(g.Number_of_Surf_Trias, 0);
  const int Q = g.Surf_Quad_Connectivity.present() ? g.Number_of_Surf_Quads : 0;
  if (Q <= 0) return 0;
  const int64_t faces = static_cast<int64_t>(T) + 2 * static_cast<int64_t>(Q);
  const int N = std::max(g.Number_of_Nodes, 0);

  // Grow the per-face arrays and get the work arrays.
  // Valence is kept for nodes up to the largest one used by a face; a number
  // beyond the grid cannot be a corner worth measuring, so the array never
  // grows past the node count whatever a face holds.
  int D = std::max(largest_node(T, g.Surf_Tria_Connectivity.data()),
                   largest_node(Q, g.Surf_Quad_Connectivity.data()));
  D = std::min(D, N);
  int err = 0;
  if (faces > INT_MAX - 1) ++err;
  JxArray<int> bc_copy, id_copy, valence;
  if (err == 0) {
    if (g.Surf_Grid_BC_Flag.present()) g.Surf_Grid_BC_Flag.resize(&err, faces + 1);
    if (g.Surf_ID.present()) g.Surf_ID.resize(&err, faces + 1);
    if (g.Surf_Reconnection_Flag.present()) g.Surf_Reconnection_Flag.resize(&err, faces + 1);
    g.Surf_Tria_Connectivity.resize(&err, faces + 1);
    if (g.Surf_Grid_BC_Flag.present()) bc_copy.alloc(&err, static_cast<int64_t>(Q) + 1);
    if (g.Surf_ID.present()) id_copy.alloc(&err, static_cast<int64_t>(Q) + 1);
    valence.alloc(&err, static_cast<int64_t>(D) + 1);
  }
  if (err > 0) {
    jx_error_message("*** ERROR 100300 : unable to allocate required memory ***");
    return 100300;
  }
  // The quads' own values sit where the new trias go: keep them aside.
  for (int j = 1; j <= Q; ++j) {
    if (bc_copy.present()) bc_copy[j] = g.Surf_Grid_BC_Flag[T + j];
    if (id_copy.present()) id_copy[j] = g.Surf_ID[T + j];
  }

  // Quads with BC flag 7 go first, by swaps with the highest such quads.
  if (bc_copy.present()) {
    int upper = 0;
    for (int j = Q; j >= 1 && upper == 0; --j)
      if (bc_copy[j] == 7) upper = j;
    for (int j = 1; j < upper; ++j) {
      if (bc_copy[j] == 7) continue;
      int k = upper;
      while (k > j && bc_copy[k] != 7) --k;
      if (k <= j) break;  // no flag-7 quad above j: nothing left to move
      std::swap(g.Surf_Quad_Connectivity[j], g.Surf_Quad_Connectivity[k]);
      std::swap(bc_copy[j], bc_copy[k]);
      if (id_copy.present()) std::swap(id_copy[j], id_copy[k]);
      if (g.Surf_Reconnection_Flag.present()) {
        g.Surf_Reconnection_Flag[T + j] = 0;
        g.Surf_Reconnection_Flag[T + k] = 0;
      }
      upper = k;
    }
  }

  // Node valence over all faces.
  std::fill(valence.data(), valence.data() + D + 1, 0);
  for (int i = 1; i <= T; ++i)
    for (int n : g.Surf_Tria_Connectivity[i])
      if (in_range(n, D)) ++valence[n];
  for (int j = 1; j <= Q; ++j)
    for (int n : g.Surf_Quad_Connectivity[j])
      if (in_range(n, D)) ++valence[n];

  // Split.
  for (int j = 1; j <= Q; ++j) {
    const Int4 q = g.Surf_Quad_Connectivity[j];
    int vmin = INT_MAX;
    bool inside = g.Coordinates.present();
    for (int n : q) {
      vmin = std::min(vmin, in_range(n, D) ? valence[n] : 0);
      inside = inside && in_range(n, N);
    }
    bool d24 = vmin > 1 && inside &&
               split_along_2_4(g.Coordinates[q[0]], g.Coordinates[q[1]], g.Coordinates[q[2]],
                               g.Coordinates[q[3]]);
    int t1 = T + 2 * j - 1, t2 = T + 2 * j;
    if (d24) {
      g.Surf_Tria_Connectivity[t1] = {q[1], q[2], q[3]};
      g.Surf_Tria_Connectivity[t2] = {q[3], q[0], q[1]};
    } else {
      g.Surf_Tria_Connectivity[t1] = {q[0], q[1], q[2]};
      g.Surf_Tria_Connectivity[t2] = {q[2], q[3], q[0]};
    }
    for (int t : {t1, t2}) {
      if (bc_copy.present()) g.Surf_Grid_BC_Flag[t] = bc_copy[j];
      if (id_copy.present()) g.Surf_ID[t] = id_copy[j];
      if (g.Surf_Reconnection_Flag.present()) g.Surf_Reconnection_Flag[t] = 5;
    }
  }

  g.Number_of_Surf_Trias = static_cast<int>(faces);
  g.Number_of_Surf_Quads = 0;
  g.Surf_Quad_Connectivity.release();
  return 0;
}

// ---------------------------------------------------------------------------
// Separation by surface ID

namespace {

// What separation by surface ID will do, worked out before anything
// changes: the K distinct IDs in ascending order, the rank of each tria's
// ID, the trias grouped by rank, and per rank the nodes it shares with a
// higher rank (each gets a copy numbered after the existing nodes).
struct SeparationPlan {
  int K = 0;                  // distinct IDs
  JxArray<int> ids;           // [0, K): the distinct IDs
  JxArray<int> rank;          // [1, T]: rank of the tria's ID
  JxArray<int> first;         // [0, K]: rank r's trias are by_rank[first[r], first[r+1])
  JxArray<int> by_rank;
  JxArray<int> list;          // the nodes copied for rank r, ascending:
  JxArray<int> list_first;    //   list[list_first[r], list_first[r+1])
  int64_t copies = 0;
};

// Fills the plan for T trias over Old_Nodes nodes.  Returns 0 or 100310.
int plan_separation(const GridArrays& g, int T, int Old_Nodes, SeparationPlan& p) {
  int err = 0;
  JxArray<int> top;
  p.ids.alloc(&err, T);
  p.rank.alloc(&err, static_cast<int64_t>(T) + 1);
  p.by_rank.alloc(&err, T);
  top.alloc(&err, static_cast<int64_t>(Old_Nodes) + 1);
  p.list.alloc(&err, 3 * static_cast<int64_t>(T));
  p.K = err == 0
            ? static_cast<int>(jx_int_sorted_distinct(g.Surf_ID.data() + 1, T, p.ids.data()))
            : 0;
  p.first.alloc(&err, static_cast<int64_t>(p.K) + 2);
  p.list_first.alloc(&err, static_cast<int64_t>(p.K) + 1);
  if (err > 0) {
    jx_error_message("*** ERROR 100310 : unable to allocate required memory ***");
    return 100310;
  }
  const int K = p.K;
  for (int i = 1; i <= T; ++i)
    p.rank[i] = i > 1 && g.Surf_ID[i] == g.Surf_ID[i - 1]
                    ? p.rank[i - 1]
                    : static_cast<int>(std::lower_bound(p.ids.data(), p.ids.data() + K,
                                                        g.Surf_ID[i]) -
                                       p.ids.data());
  group_by_key(T, K, p.rank.data(), p.first.data(), p.by_rank.data());

  // top[n]: the highest rank using node n.
  std::fill(top.data(), top.data() + Old_Nodes + 1, -1);
  for (int i = 1; i <= T; ++i)
    for (int n : g.Surf_Tria_Connectivity[i])
      if (in_range(n, Old_Nodes)) top[n] = std::max(top[n], p.rank[i]);

  // top[] doubles as the "already listed for this rank" stamp: a listed node
  // is stored as -(2 + its top rank) until the rank's list is complete.
  p.copies = 0;
  for (int r = 0; r < K; ++r) {
    p.list_first[r] = static_cast<int>(p.copies);
    for (int k = p.first[r]; k < p.first[r + 1]; ++k)
      for (int n : g.Surf_Tria_Connectivity[p.by_rank[k]])
        if (in_range(n, Old_Nodes) && top[n] > r) {
          p.list[p.copies++] = n;
          top[n] = -(2 + top[n]);
        }
    for (int64_t k = p.list_first[r]; k < p.copies; ++k) top[p.list[k]] = -top[p.list[k]] - 2;
    std::sort(p.list.data() + p.list_first[r], p.list.data() + p.copies);
  }
  p.list_first[K] = static_cast<int>(p.copies);
  return 0;
}

// Room for New_Nodes nodes in the per-node arrays present.  Returns 0 or
// 100357.
int grow_node_arrays(int64_t New_Nodes, GridArrays& g) {
  int err = New_Nodes > INT_MAX - 1 ? 1 : 0;
  if (err == 0) {
    if (g.Coordinates.present() && g.Coordinates.size() < New_Nodes + 1)
      g.Coordinates.resize(&err, New_Nodes + 1);
    if (g.BL_Thickness.present() && g.BL_Thickness.size() < New_Nodes + 1)
      g.BL_Thickness.resize(&err, New_Nodes + 1);
    if (g.Initial_Normal_Spacing.present() && g.Initial_Normal_Spacing.size() < New_Nodes + 1)
      g.Initial_Normal_Spacing.resize(&err, New_Nodes + 1);
  }
  if (err > 0) {
    jx_error_message("*** ERROR 100357 : unable to allocate required memory ***");
    return 100357;
  }
  return 0;
}

// Copies the per-node values of node from to node to.
void copy_node(GridArrays& g, int to, int from) {
  if (g.Coordinates.present()) g.Coordinates[to] = g.Coordinates[from];
  if (g.BL_Thickness.present()) g.BL_Thickness[to] = g.BL_Thickness[from];
  if (g.Initial_Normal_Spacing.present())
    g.Initial_Normal_Spacing[to] = g.Initial_Normal_Spacing[from];
}

}  // namespace

int jx3_separate_surf_ids(GridArrays& g) {
  const int T = g.Surf_Tria_Connectivity.present() ? g.Number_of_Surf_Trias : 0;
  if (T < 2 || !g.Surf_ID.present()) return 0;
  if (jx3_min_int(1, T, g.Surf_ID.data()) == jx3_max_int(1, T, g.Surf_ID.data())) return 0;
  const int Old_Nodes = std::max(g.Number_of_Nodes, 0);

  SeparationPlan p;
  if (int err = plan_separation(g, T, Old_Nodes, p)) return err;
  const int K = p.K;
  if (int err = grow_node_arrays(static_cast<int64_t>(Old_Nodes) + p.copies, g)) return err;
  const int New_Nodes = Old_Nodes + static_cast<int>(p.copies);

  // Work arrays of the two groupings.
  int err = 0;
  const int64_t W = std::max(T, New_Nodes) + int64_t{1};
  JxArray<int> item, where, scratch, tag, node_first, by_tag, map;
  item.alloc(&err, W);
  where.alloc(&err, W);
  scratch.alloc(&err, W);
  tag.alloc(&err, static_cast<int64_t>(New_Nodes) + 1);
  node_first.alloc(&err, static_cast<int64_t>(K) + 2);
  by_tag.alloc(&err, static_cast<int64_t>(New_Nodes) + 1);
  map.alloc(&err, static_cast<int64_t>(Old_Nodes) + 1);
  if (err > 0) {
    jx_error_message("*** ERROR 100310 : unable to allocate required memory ***");
    return 100310;
  }

  // 1. Trias into blocks of ascending ID.
  swap_partition(T, K, p.rank.data(), p.first.data(), p.by_rank.data(), item.data(), where.data(),
                 scratch.data());
  apply_gather(T, item.data(), [&](int to, int from) {
    g.Surf_Tria_Connectivity[to] = g.Surf_Tria_Connectivity[from];
    g.Surf_ID[to] = g.Surf_ID[from];
    if (g.Surf_Grid_BC_Flag.present()) g.Surf_Grid_BC_Flag[to] = g.Surf_Grid_BC_Flag[from];
    if (g.Surf_Reconnection_Flag.present())
      g.Surf_Reconnection_Flag[to] = g.Surf_Reconnection_Flag[from];
    p.rank[to] = p.rank[from];
  });

  // 2. Copies of shared nodes, ID by ID; the trias of rank r now fill
  // positions first[r] + 1 .. first[r + 1].  map[] is the new-number map of
  // the current rank (0: the node keeps its number).
  std::fill(map.data(), map.data() + Old_Nodes + 1, 0);
  int next = Old_Nodes;
  for (int r = 0; r < K; ++r) {
    if (p.list_first[r] == p.list_first[r + 1]) continue;
    for (int k = p.list_first[r]; k < p.list_first[r + 1]; ++k) {
      const int n = p.list[k];
      map[n] = ++next;
      copy_node(g, next, n);
    }
    for (int i = p.first[r] + 1; i <= p.first[r + 1]; ++i)
      for (int& n : g.Surf_Tria_Connectivity[i])
        if (in_range(n, Old_Nodes) && map[n] != 0) n = map[n];
    for (int k = p.list_first[r]; k < p.list_first[r + 1]; ++k) map[p.list[k]] = 0;
  }

  // 3. Nodes into blocks of the same ID order, by the ID of the last tria
  // using them; nodes of no tria carry key K and end up last.
  std::fill(tag.data(), tag.data() + New_Nodes + 1, K);
  for (int i = 1; i <= T; ++i)
    for (int n : g.Surf_Tria_Connectivity[i])
      if (in_range(n, New_Nodes)) tag[n] = p.rank[i];
  group_by_key(New_Nodes, K, tag.data(), node_first.data(), by_tag.data());
  swap_partition(New_Nodes, K, tag.data(), node_first.data(), by_tag.data(), item.data(),
                 where.data(), scratch.data());
  apply_gather(New_Nodes, item.data(), [&](int to, int from) { copy_node(g, to, from); });
  // where[old] is the new number of node old.
  renumber(T, g.Surf_Tria_Connectivity, where.data(), New_Nodes);
  renumber(g.Number_of_Surf_Quads, g.Surf_Quad_Connectivity, where.data(), New_Nodes);
  renumber(g.Number_of_Vol_Tets, g.Vol_Tet_Connectivity, where.data(), New_Nodes);
  renumber(g.Number_of_Vol_Pents_5, g.Vol_Pent_5_Connectivity, where.data(), New_Nodes);
  renumber(g.Number_of_Vol_Pents_6, g.Vol_Pent_6_Connectivity, where.data(), New_Nodes);
  renumber(g.Number_of_Vol_Hexs, g.Vol_Hex_Connectivity, where.data(), New_Nodes);
  renumber(g.Number_of_Surf_Edges, g.Surf_Edge_Connectivity, where.data(), New_Nodes);
  g.Number_of_Nodes = New_Nodes;
  return 0;
}

// Fixed-depth octree point lookup.
#include <algorithm>
#include <cmath>
#include <new>

#include "jx/jx_alloc.h"
#include "jx/jx_message.h"
#include "jx3/jx3_octree.h"

namespace {

// Insertion numbers of the module.
int g_insertion_counter = 0;

// Which half of x, y and z each child covers (0 lo, 1 hi).
constexpr int kChildHalf[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                  {0, 1, 1}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}};

constexpr double kMinMargin = 1e-10;

double mid_of(double lo, double hi) { return (lo + hi) * 0.5; }

bool inside(const OctreeNode* n, const Dbl3& p) {
  return n->xmin <= p[0] && p[0] <= n->xmax && n->ymin <= p[1] && p[1] <= n->ymax &&
         n->zmin <= p[2] && p[2] <= n->zmax;
}

// Outside the box widened by margin on every side.
bool outside_widened(const OctreeNode* n, const Dbl3& p, double margin) {
  return p[0] < n->xmin - margin || p[0] > n->xmax + margin || p[1] < n->ymin - margin ||
         p[1] > n->ymax + margin || p[2] < n->zmin - margin || p[2] > n->zmax + margin;
}

// Within tolerance: the distance d with tolerance >= d.
bool near_enough(const Dbl3& a, const Dbl3& b, double tolerance) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  const double s = dx * dx + dy * dy + dz * dz;
  // The same point again (the usual match) needs no square root.
  return s == 0 ? tolerance >= 0 : tolerance >= std::sqrt(s);
}

int null_entry() {
  jx_error_message("NULL pointlist pointer");
  jx_message("Unable to allocate octree pointlist.");
  return -1;
}

int push_entry(OctreeNode* leaf, int Point_Index, OctreePointEntry* entry) {
  if (entry == nullptr) return null_entry();
  entry->Point_Index = Point_Index;
  entry->Insertion_Number = ++g_insertion_counter;
  entry->Next = leaf->Point_List;
  leaf->Point_List = entry;
  return entry->Insertion_Number;
}

// The leaf boundaries of one axis: the midpoints of the tree's recursion,
// made with the same arithmetic.
void axis_bounds(double lo, double hi, int first, int count, std::vector<double>& b) {
  if (count == 1) return;
  const double mid = mid_of(lo, hi);
  const int half = count / 2;
  b[first + half] = mid;
  axis_bounds(lo, mid, first, half, b);
  axis_bounds(mid, hi, first + half, half, b);
}

void index_leaves(const OctreeNode* n, int i, int j, int k, int size, OctreeLeafIndex& ix,
                  uint32_t& rank) {
  if (n->Child[0] == nullptr) {
    const int64_t cell = (static_cast<int64_t>(i) * ix.Side + j) * ix.Side + k;
    ix.Leaf[cell] = const_cast<OctreeNode*>(n);
    ix.Rank[cell] = rank++;
    return;
  }
  const int half = size / 2;
  for (int c = 0; c < 8; ++c)
    index_leaves(n->Child[c], i + kChildHalf[c][0] * half, j + kChildHalf[c][1] * half,
                 k + kChildHalf[c][2] * half, half, ix, rank);
}

}  // namespace

OctreeNode* jx3_create_octree(double xmin, double xmax, double ymin, double ymax, double zmin,
                              double zmax, int depth, int max_depth) {
  // Get the node.
  if (depth == 0) g_insertion_counter = 0;
  int err = 0;
  auto* node = static_cast<OctreeNode*>(jx_malloc(&err, sizeof(OctreeNode)));
  if (node == nullptr || err > 0) {
    jx_message("Unable to allocate octree");
    return nullptr;
  }
  *node = OctreeNode{xmin, xmax, ymin, ymax, zmin, zmax, nullptr, {}};
  if (depth >= max_depth) return node;

  // Its children, in child order.
  const double xm = mid_of(xmin, xmax), ym = mid_of(ymin, ymax), zm = mid_of(zmin, zmax);
  for (int c = 0; c < 8; ++c) {
    const int* h = kChildHalf[c];
    node->Child[c] = jx3_create_octree(h[0] ? xm : xmin, h[0] ? xmax : xm, h[1] ? ym : ymin,
                                       h[1] ? ymax : ym, h[2] ? zm : zmin, h[2] ? zmax : zm,
                                       depth + 1, max_depth);
    if (node->Child[c] == nullptr) {
      jx_error_message("Unable to allocate octree.");
      jx3_free_octree(node);
      return nullptr;
    }
  }
  return node;
}

int jx3_insert_octree_point(OctreeNode* node, int Point_Index, const Dbl3& point,
                            OctreePointEntry* entry) {
  if (node == nullptr || !inside(node, point)) return 0;
  if (node->Child[0] == nullptr) return push_entry(node, Point_Index, entry);
  for (OctreeNode* child : node->Child) {
    const int result = jx3_insert_octree_point(child, Point_Index, point, entry);
    // A leaf without an entry ends the insertion: every other leaf would
    // refuse it too.
    if (result != 0) return result;
  }
  return 0;
}

int jx3_search_octree(const OctreeNode* node, double tolerance, const Dbl3& point,
                      const Dbl3* coordinates) {
  if (node == nullptr) return 0;
  const double margin = std::max(tolerance, kMinMargin);
  if (outside_widened(node, point, margin)) return 0;
  int result = 0;
  if (node->Child[0] != nullptr) {
    for (const OctreeNode* child : node->Child) {
      result = jx3_search_octree(child, tolerance, point, coordinates);
      if (result > 0) return result;
    }
  }
  if (node->Point_List != nullptr)
    return jx3_search_pointlist(node->Point_List, tolerance, point, coordinates);
  return result;
}

void jx3_free_octree(OctreeNode* node) {
  if (node == nullptr) return;
  for (OctreeNode* child : node->Child) jx3_free_octree(child);
  jx_free(node);
}

OctreePointEntry* jx3_init_pointlist_entry(int Point_Index, OctreePointEntry* entry) {
  if (entry == nullptr) {
    jx_error_message("NULL pointlist pointer");
    return entry;
  }
  entry->Point_Index = Point_Index;
  entry->Next = nullptr;
  entry->Insertion_Number = ++g_insertion_counter;
  return entry;
}

void jx3_free_pointlist(OctreePointEntry* entry) {
  while (entry != nullptr) {
    OctreePointEntry* next = entry->Next;
    jx_free(entry);
    entry = next;
  }
}

int jx3_search_pointlist(const OctreePointEntry* entry, double tolerance, const Dbl3& point,
                         const Dbl3* coordinates) {
  for (; entry != nullptr; entry = entry->Next)
    if (near_enough(point, coordinates[entry->Point_Index], tolerance))
      return entry->Insertion_Number;
  return -1;
}

// ---- direct leaf lookup ------------------------------------------------

int jx3_octree_leaf_index(const OctreeNode* root, int max_depth, OctreeLeafIndex& ix) {
  if (root == nullptr || max_depth < 0 || max_depth > 10) return 1;
  try {
    ix.Side = 1 << max_depth;
    const double lo[3] = {root->xmin, root->ymin, root->zmin};
    const double hi[3] = {root->xmax, root->ymax, root->zmax};
    for (int a = 0; a < 3; ++a) {
      ix.Bound[a].assign(static_cast<size_t>(ix.Side) + 1, 0.0);
      ix.Bound[a][0] = lo[a];
      ix.Bound[a][ix.Side] = hi[a];
      axis_bounds(lo[a], hi[a], 0, ix.Side, ix.Bound[a]);
      const double span = hi[a] - lo[a];
      ix.Scale[a] = span > 0 ? ix.Side / span : 0.0;
    }
    const size_t cells = static_cast<size_t>(ix.Side) * ix.Side * ix.Side;
    ix.Leaf.assign(cells, nullptr);
    ix.Rank.assign(cells, 0);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  uint32_t rank = 0;
  index_leaves(root, 0, 0, 0, ix.Side, ix, rank);
  return 0;
}

namespace {

// The cell of side cells from lo (scale = side / extent, 0 when flat) that
// p falls in when the cells are even: a first guess, moved to the exact
// cell by the boundary comparisons.
int even_cell(double p, double lo, double scale, int side) {
  if (!(scale > 0)) return 0;
  const double x = (p - lo) * scale;
  return !(x > 0) ? 0 : !(x < side - 1) ? side - 1 : static_cast<int>(x);
}

// The cells of one axis whose widened interval holds p: first..last, a
// contiguous range since the widened boundaries grow with the cell.  False
// when there is none.
bool axis_cells(const std::vector<double>& b, int side, double scale, double p, double margin,
                int& first, int& last) {
  if (!(p >= b[0] - margin && p <= b[side] + margin)) return false;
  // Start from the cell the coordinate falls in when the cells are even,
  // then move to the first cell whose widened upper end reaches p.
  int i = even_cell(p, b[0], scale, side);
  while (i > 0 && !(p > b[i] + margin)) --i;
  while (i < side && p > b[i + 1] + margin) ++i;
  if (i == side || p < b[i] - margin) return false;
  int j = i;
  while (j + 1 < side && !(p < b[j + 1] - margin)) ++j;
  first = i;
  last = j;
  return true;
}

}  // namespace

namespace {

// The answer of the first candidate leaf in child order whose search(cell)
// finds a point (> 0), else 0.  The candidates are the leaves whose box
// widened by max(tolerance, 1e-10) holds the point; has_points(cell) tells
// the ones worth searching.
template <class HasPoints, class Search>
int search_candidate_cells(const OctreeLeafIndex& ix, double tolerance, const Dbl3& point,
                           HasPoints has_points, Search search) {
  const double margin = std::max(tolerance, kMinMargin);
  int first[3], last[3];
  for (int a = 0; a < 3; ++a)
    if (!axis_cells(ix.Bound[a], ix.Side, ix.Scale[a], point[a], margin, first[a], last[a])) return 0;
  const int64_t side = ix.Side;
  // The usual case: one leaf.
  if (first[0] == last[0] && first[1] == last[1] && first[2] == last[2]) {
    const int r = search((first[0] * side + first[1]) * side + first[2]);
    return r > 0 ? r : 0;
  }
  // Several: the leaves with points, searched in child order.
  const int64_t count = int64_t{last[0] - first[0] + 1} * (last[1] - first[1] + 1) * (last[2] - first[2] + 1);
  std::pair<uint32_t, int64_t> few[27];
  std::vector<std::pair<uint32_t, int64_t>> many;
  std::pair<uint32_t, int64_t>* cells = few;
  if (count > 27) {
    try {
      many.resize(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
      return 0;
    }
    cells = many.data();
  }
  int n = 0;
  for (int i = first[0]; i <= last[0]; ++i)
    for (int j = first[1]; j <= last[1]; ++j)
      for (int k = first[2]; k <= last[2]; ++k) {
        const int64_t cell = (i * side + j) * side + k;
        if (has_points(cell)) cells[n++] = {ix.Rank[cell], cell};
      }
  std::sort(cells, cells + n);
  for (int m = 0; m < n; ++m) {
    const int r = search(cells[m].second);
    if (r > 0) return r;
  }
  return 0;
}

}  // namespace

int jx3_search_octree_leaves(const OctreeLeafIndex& ix, double tolerance, const Dbl3& point,
                             const Dbl3* coordinates) {
  return search_candidate_cells(
      ix, tolerance, point, [&](int64_t cell) { return ix.Leaf[cell]->Point_List != nullptr; },
      [&](int64_t cell) {
        return jx3_search_pointlist(ix.Leaf[cell]->Point_List, tolerance, point, coordinates);
      });
}

int64_t jx3_octree_insert_cell(const OctreeLeafIndex& ix, const Dbl3& point) {
  int cell[3];
  for (int a = 0; a < 3; ++a) {
    const std::vector<double>& b = ix.Bound[a];
    const double p = point[a];
    if (!(b[0] <= p && p <= b[ix.Side])) return -1;
    // The descent takes the lo half whenever p <= mid: the first cell
    // whose upper boundary is not below p.
    int i = even_cell(p, b[0], ix.Scale[a], ix.Side);
    while (i > 0 && !(p > b[i])) --i;
    while (i + 1 < ix.Side && p > b[i + 1]) ++i;
    cell[a] = i;
  }
  const int64_t side = ix.Side;
  return (cell[0] * side + cell[1]) * side + cell[2];
}

OctreeNode* jx3_octree_insert_leaf(const OctreeLeafIndex& ix, const Dbl3& point) {
  const int64_t cell = jx3_octree_insert_cell(ix, point);
  return cell < 0 ? nullptr : ix.Leaf[cell];
}

// ---- packed leaf points -------------------------------------------------

OctreePackedLeaves::~OctreePackedLeaves() {
  for (OctreePackedBlock* c : Chunks) jx_free(c);
}

int jx3_packed_leaves_init(const OctreeLeafIndex& ix, OctreePackedLeaves& packed) {
  for (OctreePackedBlock* c : packed.Chunks) jx_free(c);
  packed.Chunks.clear();
  packed.Used = 0;
  try {
    packed.Newest.assign(ix.Leaf.size(), 0);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}

int jx3_packed_leaves_add(OctreePackedLeaves& packed, int64_t cell, const Dbl3& point, int number) {
  uint32_t& newest = packed.Newest[static_cast<size_t>(cell)];
  if (newest == 0 || packed.block(newest).Count == kOctreeBlockPoints) {
    // A new block; block 0 stays unused so that 0 can mean none.
    constexpr uint32_t chunk = 1u << OctreePackedLeaves::kChunkShift;
    if (packed.Used == UINT32_MAX) return 1;
    const uint32_t b = packed.Used + 1;
    if ((b >> OctreePackedLeaves::kChunkShift) == packed.Chunks.size()) {
      int err = 0;
      void* mem = jx_malloc(&err, static_cast<int64_t>(chunk) * static_cast<int64_t>(sizeof(OctreePackedBlock)));
      if (mem == nullptr || err > 0) return 1;
      try {
        packed.Chunks.push_back(static_cast<OctreePackedBlock*>(mem));
      } catch (const std::bad_alloc&) {
        jx_free(mem);
        return 1;
      }
    }
    packed.Used = b;
    OctreePackedBlock& k = packed.block(b);
    k.Previous = newest;
    k.Count = 0;
    for (int a = 0; a < 3; ++a) k.Lo[a] = k.Hi[a] = point[a];
    newest = b;
  }
  OctreePackedBlock& k = packed.block(newest);
  for (int a = 0; a < 3; ++a) {
    k.Lo[a] = std::min(k.Lo[a], point[a]);
    k.Hi[a] = std::max(k.Hi[a], point[a]);
  }
  k.X[k.Count] = point[0];
  k.Y[k.Count] = point[1];
  k.Z[k.Count] = point[2];
  k.Number[k.Count] = number;
  ++k.Count;
  return 0;
}

int jx3_search_octree_packed(const OctreeLeafIndex& ix, const OctreePackedLeaves& packed,
                             double tolerance, const Dbl3& point) {
  // A coordinate difference beyond this makes the distance larger than the
  // tolerance however it rounds (the square of anything above 1e-150 is a
  // normal number), so only points within it need the exact test.
  const double reject = std::max(2.0 * tolerance, 1e-150);
  const double px = point[0], py = point[1], pz = point[2];
  return search_candidate_cells(
      ix, tolerance, point, [&](int64_t cell) { return packed.Newest[static_cast<size_t>(cell)] != 0; },
      [&](int64_t cell) {
        for (uint32_t b = packed.Newest[static_cast<size_t>(cell)]; b != 0;) {
          const OctreePackedBlock& k = packed.block(b);
          // Every point of the block would fail the coordinate test below:
          // for q >= Lo, q - p >= Lo - p (rounded alike), and the same
          // above Hi.
          if (k.Lo[0] - px > reject || px - k.Hi[0] > reject || k.Lo[1] - py > reject ||
              py - k.Hi[1] > reject || k.Lo[2] - pz > reject || pz - k.Hi[2] > reject) {
            b = k.Previous;
            continue;
          }
          for (int m = k.Count; m-- > 0;) {
            if (std::fabs(px - k.X[m]) > reject || std::fabs(py - k.Y[m]) > reject ||
                std::fabs(pz - k.Z[m]) > reject)
              continue;
            if (near_enough(point, Dbl3{k.X[m], k.Y[m], k.Z[m]}, tolerance)) return k.Number[m];
          }
          b = k.Previous;
        }
        return -1;
      });
}

int jx3_insert_octree_leaf(OctreeNode* leaf, int Point_Index, OctreePointEntry* entry) {
  return push_entry(leaf, Point_Index, entry);
}

// ---- point entry pool ---------------------------------------------------

void jx3_pointpool_init(OctreePointPool& pool, int64_t chunk) {
  jx3_pointpool_free(pool);
  pool.Chunk = std::max<int64_t>(chunk, 1);
}

OctreePointEntry* jx3_pointpool_next(OctreePointPool& pool) {
  const int64_t chunk = std::max<int64_t>(pool.Chunk, 1);
  const int64_t slot = pool.Used % chunk;
  if (slot == 0 && pool.Used / chunk == static_cast<int64_t>(pool.Chunks.size())) {
    int err = 0;
    void* block = jx_malloc(&err, chunk * static_cast<int64_t>(sizeof(OctreePointEntry)));
    if (block == nullptr || err > 0) return nullptr;
    try {
      pool.Chunks.push_back(static_cast<OctreePointEntry*>(block));
    } catch (const std::bad_alloc&) {
      jx_free(block);
      return nullptr;
    }
  }
  OctreePointEntry* e = pool.Chunks[static_cast<size_t>(pool.Used / chunk)] + slot;
  ++pool.Used;
  return e;
}

void jx3_pointpool_free(OctreePointPool& pool) {
  for (OctreePointEntry* c : pool.Chunks) jx_free(c);
  pool.Chunks.clear();
  pool.Used = 0;
}

// Fixed-depth octree point lookup, used to merge the coincident vertices of
// independent surface facets into shared nodes.
//
// The tree is complete down to the depth chosen at creation; points live
// only in the leaves, in singly linked lists of entries that the caller
// owns.  Entries hold a point index into the caller's 1-based coordinate
// array: coordinates are never copied into the tree.
//
// Boxes are closed.  A node's children split each axis at
// mid = (min + max) * 0.5 into lo = [min, mid] and hi = [mid, max]; the
// children come in this order (x y z):
//
//   child:  0    1    2    3    4    5    6    7
//           lll  hll  lhl  llh  lhh  hlh  hhl  hhh
//
// so a point on a mid-plane goes to the first child in that order whose
// box holds it (the lo side).
//
// Insertion numbers: one counter for the module, reset when a tree is
// created at depth 0 and incremented by every insertion (and by
// jx3_init_pointlist_entry).  A caller that passes point index k for the
// k-th insertion of a fresh tree gets k back, and uses it as a node number.
#pragma once

#include <cstdint>
#include <vector>

#include "jx_io/jx_io_grid.h"

// A point list entry (owned by the caller, usually taken from a pool whose
// entries never move while the tree is in use).
struct OctreePointEntry {
  int Insertion_Number;
  int Point_Index;
  OctreePointEntry* Next;
};

// A node of the tree: its closed box, its point list (leaves only) and
// its eight children (all null in a leaf).
struct OctreeNode {
  double xmin, xmax, ymin, ymax, zmin, zmax;
  OctreePointEntry* Point_List;
  OctreeNode* Child[8];
};

// Creates the tree over the box, complete down to max_depth (a node whose
// depth is at least max_depth is a leaf).  Users call it with depth 0,
// which resets the insertion counter.  Returns the root, or null after
// "Unable to allocate octree" (standard output, a node) or
// "Unable to allocate octree." (error output, a child); what was created is
// released.
OctreeNode* jx3_create_octree(double xmin, double xmax, double ymin, double ymax, double zmin,
                              double zmax, int depth, int max_depth);

// Inserts entry (its point index set to Point_Index) into the leaf that
// holds point.  Returns the insertion number (> 0), 0 when the point lies
// outside the node's box, or -1 when a leaf is reached with a null entry
// (after "NULL pointlist pointer" and "Unable to allocate octree pointlist.").
int jx3_insert_octree_point(OctreeNode* node, int Point_Index, const Dbl3& point,
                            OctreePointEntry* entry);

// Looks for an inserted point within distance tolerance of point
// (coordinates: the caller's 1-based array indexed by point index).  The
// leaves are searched in child order, each with its box widened by
// max(tolerance, 1e-10) on every side; in the first leaf that holds a near
// enough point, the most recently inserted such point is the answer.
// Returns its insertion number (> 0), else 0 or -1 (both mean none).
int jx3_search_octree(const OctreeNode* node, double tolerance, const Dbl3& point,
                      const Dbl3* coordinates);

// Releases the node and all its descendants (not the point entries).
void jx3_free_octree(OctreeNode* node);

// Sets the entry's point index, clears its next pointer and gives it the
// next insertion number.  A null entry prints "NULL pointlist pointer" and
// is returned as it is.
OctreePointEntry* jx3_init_pointlist_entry(int Point_Index, OctreePointEntry* entry);

// Releases a chain of entries obtained one by one from jx_malloc.
void jx3_free_pointlist(OctreePointEntry* entry);

// Walks one chain from its head and returns the insertion number of the
// first entry within tolerance, or -1.
int jx3_search_pointlist(const OctreePointEntry* entry, double tolerance, const Dbl3& point,
                         const Dbl3* coordinates);

// ---- direct leaf lookup ------------------------------------------------
//
// The answer of jx3_search_octree is defined by the leaves alone (inner
// nodes hold no points, and a leaf's widened box lies inside those of its
// ancestors).  This index of a complete tree computes the leaves whose
// widened box holds the query point from the leaf boundaries of each axis
// (the same midpoints the tree is built from) and searches them in child
// order, giving the same answer as jx3_search_octree without testing boxes
// level by level.
struct OctreeLeafIndex {
  int Side = 0;                          // leaves per axis, 2^depth
  std::vector<double> Bound[3];          // Side + 1 leaf boundaries per axis
  double Scale[3] = {0, 0, 0};           // Side / extent per axis (0 when flat): a first guess of the cell
  std::vector<OctreeNode*> Leaf;         // cell (i, j, k) at (i * Side + j) * Side + k
  std::vector<uint32_t> Rank;            // position of the cell's leaf in child order
};

// Builds the index of a tree made by jx3_create_octree with this depth.
// Returns 0, or 1 when the memory for it cannot be had.
int jx3_octree_leaf_index(const OctreeNode* root, int max_depth, OctreeLeafIndex& index);

// jx3_search_octree through the index: the same result whenever that one
// finds a point (> 0); otherwise 0.
int jx3_search_octree_leaves(const OctreeLeafIndex& index, double tolerance, const Dbl3& point,
                             const Dbl3* coordinates);

// The leaf that jx3_insert_octree_point would choose for point, or null
// when the point lies outside the root box; the same as a cell of the
// index, or -1.
OctreeNode* jx3_octree_insert_leaf(const OctreeLeafIndex& index, const Dbl3& point);
int64_t jx3_octree_insert_cell(const OctreeLeafIndex& index, const Dbl3& point);

// Pushes entry into a leaf as jx3_insert_octree_point does there.  Returns
// the insertion number, or -1 for a null entry (with the same lines).
int jx3_insert_octree_leaf(OctreeNode* leaf, int Point_Index, OctreePointEntry* entry);

// ---- packed leaf points -------------------------------------------------
//
// The points of every leaf copied one after the other, oldest first, with
// their numbers.  Filled instead of the point lists (the same leaf for every
// point, the same numbers), a search scans contiguous memory newest first
// and gives the answer the point lists give, without following links.
//
// A leaf's points sit in fixed-size blocks chained from its newest block;
// the blocks come from chunks that never move, handed out in order, so the
// points of the whole tree take about their own size (no per-leaf growth by
// copying).
constexpr int kOctreeBlockPoints = 16;
struct OctreePackedBlock {
  uint32_t Previous;  // the leaf's block before this one (0: none)
  int Count;          // points used, 1..kOctreeBlockPoints
  double Lo[3], Hi[3];  // the box of its points: a search far from it skips them all
  // Each coordinate apart, so that a scan that rejects on x reads only x.
  double X[kOctreeBlockPoints], Y[kOctreeBlockPoints], Z[kOctreeBlockPoints];
  int Number[kOctreeBlockPoints];
};
struct OctreePackedLeaves {
  std::vector<uint32_t> Newest;             // per cell of the index: its newest block (0: none)
  std::vector<OctreePackedBlock*> Chunks;   // blocks 1, 2, ... in chunks of 2^kChunkShift
  uint32_t Used = 0;                        // blocks handed out
  static constexpr int kChunkShift = 12;
  OctreePackedLeaves() = default;
  OctreePackedLeaves(const OctreePackedLeaves&) = delete;
  OctreePackedLeaves& operator=(const OctreePackedLeaves&) = delete;
  ~OctreePackedLeaves();
  OctreePackedBlock& block(uint32_t b) const {
    return Chunks[b >> kChunkShift][b & ((1u << kChunkShift) - 1)];
  }
};

// Empty lists for every cell of the index; 0, or 1 without the memory.
int jx3_packed_leaves_init(const OctreeLeafIndex& index, OctreePackedLeaves& packed);
// Appends a point to a cell (from jx3_octree_insert_cell); 0, or 1 without
// the memory.
int jx3_packed_leaves_add(OctreePackedLeaves& packed, int64_t cell, const Dbl3& point, int number);
// jx3_search_octree_leaves over the packed points: the number of the point
// that search finds, or 0.
int jx3_search_octree_packed(const OctreeLeafIndex& index, const OctreePackedLeaves& packed,
                             double tolerance, const Dbl3& point);

// ---- point entry pool ---------------------------------------------------
//
// Entries handed out in creation order from chunks that never move once
// obtained, so the links of a tree stay valid while the pool grows.
struct OctreePointPool {
  int64_t Chunk = 0;                     // entries per chunk
  int64_t Used = 0;                      // entries handed out
  std::vector<OctreePointEntry*> Chunks;
};

// Sets the chunk size (at least 1); no memory is taken yet.
void jx3_pointpool_init(OctreePointPool& pool, int64_t chunk);
// The next entry, or null when a new chunk cannot be had.
OctreePointEntry* jx3_pointpool_next(OctreePointPool& pool);
// Releases every chunk.
void jx3_pointpool_free(OctreePointPool& pool);

// Octree point lookup: which point a search returns (child order, newest in
// a leaf, widened boxes, outside points), numbering, the depth-0 tree, the
// pool that grows while the tree links into it, allocation failures, and
// the direct leaf lookup against the tree's own search.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "jx/jx_alloc.h"
#include "jx3/jx3_octree.h"

namespace {

// A tree and the points inserted into it, numbered 1, 2, ... as inserted.
struct Tree {
  OctreeNode* root = nullptr;
  OctreeLeafIndex index;
  OctreePointPool pool;
  std::vector<Dbl3> xyz{Dbl3{}};  // 1-based
  Tree(double lo, double hi, int depth) {
    root = jx3_create_octree(lo, hi, lo, hi, lo, hi, 0, depth);
    jx3_pointpool_init(pool, 2);
    if (root) jx3_octree_leaf_index(root, depth, index);
  }
  ~Tree() {
    jx3_free_octree(root);
    jx3_pointpool_free(pool);
  }
  int insert(const Dbl3& p) {
    xyz.push_back(p);
    return jx3_insert_octree_point(root, static_cast<int>(xyz.size() - 1), p,
                                   jx3_pointpool_next(pool));
  }
  int search(const Dbl3& p, double t) const { return jx3_search_octree(root, t, p, xyz.data()); }
  int search_leaves(const Dbl3& p, double t) const {
    return jx3_search_octree_leaves(index, t, p, xyz.data());
  }
};

struct SearchCase {
  const char* name;
  std::vector<Dbl3> inserted;  // into [0,1]^3, depth 2
  Dbl3 query;
  double tolerance;
  int expected;  // insertion number, or 0 for none
};

std::vector<SearchCase> search_cases() {
  const double tiny = 1e-12;
  return {
      // A point on the x mid-plane sits in a lo-x leaf; queries from either
      // side reach it through the widened boxes.
      {"mid_plane_from_lo_side", {{0.5, 0.1, 0.1}}, {0.5 - tiny, 0.1, 0.1}, 1e-11, 1},
      {"mid_plane_from_hi_side", {{0.5, 0.1, 0.1}}, {0.5 + tiny, 0.1, 0.1}, 1e-11, 1},
      {"zero_tolerance_identical", {{0.3, 0.7, 0.2}}, {0.3, 0.7, 0.2}, 0.0, 1},
      {"zero_tolerance_not_identical", {{0.3, 0.7, 0.2}}, {0.3, 0.7, 0.2 + tiny}, 0.0, 0},
      {"distance_equal_to_tolerance", {{0.25, 0.25, 0.25}}, {0.25, 0.25, 0.375}, 0.125, 1},
      {"just_beyond_tolerance", {{0.25, 0.25, 0.25}}, {0.25, 0.25, 0.375}, 0.1249999, 0},
      // Points outside the root box are never inserted, so never found.
      {"outside_root_box", {{1.5, 0.1, 0.1}}, {1.5, 0.1, 0.1}, 0.1, 0},
      // Both within tolerance: the leaf first in child order wins, even
      // when the other point is nearer and newer.
      {"first_leaf_in_child_order", {{0.485, 0.1, 0.1}, {0.505, 0.1, 0.1}}, {0.5, 0.1, 0.1}, 0.02, 1},
      {"first_leaf_even_if_inserted_later", {{0.505, 0.1, 0.1}, {0.485, 0.1, 0.1}}, {0.5, 0.1, 0.1}, 0.02, 2},
      // Child 3 is lo-lo-hi and comes before child 6, hi-hi-lo (plain bit
      // order would put hi-hi-lo first).
      {"llh_child_before_hhl_child", {{0.55, 0.55, 0.45}, {0.45, 0.45, 0.55}}, {0.5, 0.5, 0.5}, 0.1, 2},
      {"lhl_child_before_llh_child", {{0.45, 0.45, 0.55}, {0.45, 0.55, 0.45}}, {0.5, 0.5, 0.5}, 0.1, 2},
      // In one leaf the newest near point wins, not the nearest.
      {"newest_in_leaf", {{0.1, 0.1, 0.1}, {0.11, 0.1, 0.1}, {0.2, 0.2, 0.2}}, {0.1, 0.1, 0.1}, 0.05, 2},
      // A leaf with points none of which is near gives way to the next leaf.
      {"next_leaf_after_a_miss", {{0.26, 0.1, 0.1}, {0.01, 0.1, 0.1}}, {0.2499, 0.1, 0.1}, 0.02, 1},
      // A tolerance spanning several leaves still finds in child order.
      {"wide_tolerance_many_leaves", {{0.9, 0.9, 0.9}, {0.1, 0.1, 0.9}}, {0.5, 0.5, 0.5}, 0.8, 2},
  };
}

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class OctreeSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(OctreeSearch, ReturnsTheDefinedPoint) {
  const SearchCase& c = GetParam();
  Tree t(0.0, 1.0, 2);
  ASSERT_NE(t.root, nullptr);
  for (const Dbl3& p : c.inserted) {
    const bool in = p[0] >= 0 && p[0] <= 1 && p[1] >= 0 && p[1] <= 1 && p[2] >= 0 && p[2] <= 1;
    const int number = t.insert(p);
    EXPECT_EQ(number, in ? static_cast<int>(t.xyz.size() - 1) : 0);
  }
  const int found = t.search(c.query, c.tolerance);
  EXPECT_EQ(found > 0 ? found : 0, c.expected);
  EXPECT_EQ(t.search_leaves(c.query, c.tolerance), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, OctreeSearch, testing::ValuesIn(search_cases()),
                         [](const testing::TestParamInfo<SearchCase>& i) { return i.param.name; });

// The mid-plane point is stored in the lo child on every axis it touches.
TEST(OctreeInsert, BoundaryPointGoesToTheFirstChildInOrder) {
  Tree t(0.0, 1.0, 1);
  ASSERT_EQ(t.insert({0.5, 0.5, 0.75}), 1);  // x and y on mid-planes, z hi
  ASSERT_EQ(t.insert({0.75, 0.5, 0.5}), 2);  // y and z on mid-planes, x hi
  ASSERT_EQ(t.insert({0.5, 0.5, 0.5}), 3);   // the centre
  auto numbers = [](const OctreeNode* leaf) {
    std::vector<int> v;
    for (const OctreePointEntry* e = leaf->Point_List; e; e = e->Next) v.push_back(e->Insertion_Number);
    return v;
  };
  EXPECT_EQ(numbers(t.root->Child[3]), std::vector<int>{1});  // lo lo hi
  EXPECT_EQ(numbers(t.root->Child[1]), std::vector<int>{2});  // hi lo lo
  EXPECT_EQ(numbers(t.root->Child[0]), std::vector<int>{3});
  for (int c : {2, 4, 5, 6, 7}) EXPECT_EQ(t.root->Child[c]->Point_List, nullptr) << c;
  EXPECT_EQ(jx3_octree_insert_leaf(t.index, {0.5, 0.5, 0.75}), t.root->Child[3]);
  EXPECT_EQ(jx3_octree_insert_leaf(t.index, {1.5, 0.5, 0.75}), nullptr);
}

TEST(OctreeInsert, DepthZeroRootIsTheOnlyLeaf) {
  Tree t(-1.0, 1.0, 0);
  for (int c = 0; c < 8; ++c) EXPECT_EQ(t.root->Child[c], nullptr);
  EXPECT_EQ(t.insert({-1.0, -1.0, -1.0}), 1);
  EXPECT_EQ(t.insert({1.0, 1.0, 1.0}), 2);
  EXPECT_EQ(t.insert({0.0, 0.5, -0.5}), 3);
  std::vector<int> chain;
  for (const OctreePointEntry* e = t.root->Point_List; e; e = e->Next) chain.push_back(e->Point_Index);
  EXPECT_EQ(chain, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(t.search({0.0, 0.5, -0.5}, 0.0), 3);
  EXPECT_EQ(t.search({0.0, 0.0, 0.0}, 10.0), 3);  // newest first
  EXPECT_EQ(t.search_leaves({0.0, 0.0, 0.0}, 10.0), 3);
}

// Numbering restarts only with a new tree made at depth 0; a point list
// entry made by hand takes a number too.
TEST(OctreeInsert, NumberingRestartsWithANewTree) {
  Tree a(0.0, 1.0, 1);
  EXPECT_EQ(a.insert({0.1, 0.1, 0.1}), 1);
  EXPECT_EQ(a.insert({0.9, 0.1, 0.1}), 2);
  OctreePointEntry loose{};
  EXPECT_EQ(jx3_init_pointlist_entry(7, &loose), &loose);
  EXPECT_EQ(loose.Insertion_Number, 3);
  EXPECT_EQ(loose.Point_Index, 7);
  EXPECT_EQ(loose.Next, nullptr);
  OctreeNode* sub = jx3_create_octree(0, 1, 0, 1, 0, 1, 1, 2);  // not a new tree
  EXPECT_EQ(a.insert({0.2, 0.2, 0.2}), 4);
  jx3_free_octree(sub);
  Tree b(0.0, 1.0, 1);
  EXPECT_EQ(b.insert({0.5, 0.5, 0.5}), 1);
}

TEST(OctreeInsert, NullEntryIsRefusedWithItsLines) {
  OctreeNode* root = jx3_create_octree(0, 1, 0, 1, 0, 1, 0, 1);
  ASSERT_NE(root, nullptr);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_EQ(jx3_insert_octree_point(root, 1, {0.5, 0.5, 0.5}, nullptr), -1);
  EXPECT_EQ(jx3_init_pointlist_entry(1, nullptr), nullptr);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "NULL pointlist pointer\nNULL pointlist pointer\n");
  EXPECT_EQ(out, "Unable to allocate octree pointlist.\n");
  EXPECT_EQ(jx3_insert_octree_point(root, 1, {2.0, 0.5, 0.5}, nullptr), 0);
  jx3_free_octree(root);
}

// Creation failures at the root and deeper release what was made (the leak
// checker of the sanitizer build sees the rest).
TEST(OctreeCreate, AllocationFailures) {
  struct Case {
    int fail_at;
    const char* out;
    const char* err;
  } cases[] = {
      {1, "Unable to allocate octree\n", ""},
      {2, "Unable to allocate octree\n", "Unable to allocate octree.\n"},
      {12, "Unable to allocate octree\n", "Unable to allocate octree.\nUnable to allocate octree.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fail_at);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    jx_alloc_fail_after(c.fail_at);
    OctreeNode* root = jx3_create_octree(0, 1, 0, 1, 0, 1, 0, 2);
    jx_alloc_fail_after(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
    EXPECT_EQ(root, nullptr);
    jx3_free_octree(root);
  }
}

// The pool hands out entries from chunks of 2 while the tree links into
// earlier chunks: every point stays findable (a pool that moved its block
// would leave the tree pointing into freed memory).
TEST(OctreePool, GrowsPastItsFirstChunkWithoutMovingEntries) {
  Tree t(0.0, 10.0, 2);
  for (int i = 0; i < 60; ++i)
    ASSERT_EQ(t.insert({0.15 * i, 10.0 - 0.1 * i, std::fmod(0.37 * i, 10.0)}), i + 1);
  EXPECT_EQ(t.pool.Chunks.size(), 30u);
  for (int i = 1; i <= 60; ++i) {
    EXPECT_EQ(t.search(t.xyz[i], 1e-9), i);
    EXPECT_EQ(t.search_leaves(t.xyz[i], 1e-9), i);
  }
  jx_alloc_fail_after(1);
  EXPECT_EQ(jx3_pointpool_next(t.pool), nullptr);
  jx_alloc_fail_after(0);
}

// The direct leaf lookup and the packed leaf points answer as the tree does
// on clustered points, points on leaf boundaries and tolerances from zero
// to several leaves, in a box away from the origin and in a box so small
// that squared distances underflow.
TEST(OctreeLeafIndex, AgreesWithTheTreeSearch) {
  struct Box {
    double lo, hi;
    std::vector<double> tolerances;
  };
  const Box boxes[] = {{3.0, 3.0 + 1.0 / 3.0, {0.0, 1e-12, 1e-4, 0.02, 0.1, 1.0}},
                       {-1e-149, 1e-149, {0.0, 1e-300, 1e-160, 1e-151, 1e-150}}};
  for (const Box& box : boxes)
    for (int depth : {0, 1, 3}) {
      SCOPED_TRACE(testing::Message() << box.lo << " depth " << depth);
      Tree t(box.lo, box.hi, depth);
      OctreePackedLeaves packed;
      ASSERT_EQ(jx3_packed_leaves_init(t.index, packed), 0);
      const double pad = (box.hi - box.lo) * 0.03;
      const double tol0 = (box.hi - box.lo) * 3e-3;
      std::mt19937 rng(12345 + depth);
      std::uniform_real_distribution<double> u(box.lo - pad, box.hi + pad);
      // Points whose squared distances underflow to zero: near enough even
      // for a tolerance of zero.
      std::vector<Dbl3> cand = {{0, 0, 0}, {1e-170, 0, 0}, {0, -1e-200, 0}, {3e-162, 0, 1e-165}};
      const OctreeLeafIndex& ix = t.index;
      for (int i = 0; i < 400; ++i) {
        Dbl3 p{u(rng), u(rng), u(rng)};
        // Snap some coordinates onto leaf boundaries.
        for (int a = 0; a < 3; ++a)
          if (rng() % 4 == 0) p[a] = ix.Bound[a][rng() % (ix.Side + 1)];
        cand.push_back(p);
      }
      for (size_t i = 0; i < cand.size(); ++i) {
        const Dbl3& p = cand[i];
        const int tree_answer = t.search(p, tol0);
        const int leaf_answer = t.search_leaves(p, tol0);
        ASSERT_EQ(leaf_answer, tree_answer > 0 ? tree_answer : 0) << i;
        ASSERT_EQ(jx3_search_octree_packed(ix, packed, tol0, p), leaf_answer) << i;
        if (leaf_answer > 0) continue;
        OctreeNode* leaf = jx3_octree_insert_leaf(ix, p);
        const int64_t cell = jx3_octree_insert_cell(ix, p);
        const int n = t.insert(p);
        if (leaf == nullptr) {
          EXPECT_EQ(n, 0);
          EXPECT_EQ(cell, -1);
        } else {
          ASSERT_GT(n, 0);
          EXPECT_EQ(leaf->Point_List->Insertion_Number, n) << "stored in another leaf";
          ASSERT_EQ(ix.Leaf[cell], leaf);
          ASSERT_EQ(jx3_packed_leaves_add(packed, cell, p, n), 0);
        }
      }
      for (double tol : box.tolerances)
        for (size_t i = 0; i < cand.size(); ++i) {
          Dbl3 q = cand[i];
          q[i % 3] += tol * 0.7;
          const int tree_answer = t.search(q, tol);
          ASSERT_EQ(t.search_leaves(q, tol), tree_answer > 0 ? tree_answer : 0) << tol << " " << i;
          ASSERT_EQ(jx3_search_octree_packed(ix, packed, tol, q), tree_answer > 0 ? tree_answer : 0)
              << tol << " " << i;
        }
    }
}

}  // namespace

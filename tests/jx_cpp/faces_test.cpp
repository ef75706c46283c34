// Cell face extraction: a table of small grids (conforming, 2:1, open,
// malformed) with the counts each must give, the pairing invariants checked
// on every good grid, and the canonical entry forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "jx_cpp/jx_cpp_faces.h"
#include "support/cell_grid_fixture.h"

namespace {

using jxt::CellGrid;

// Results of one extraction call plus whatever it printed to stderr. The counts start at -1 so
// that a count the call never wrote shows up in a failure message. Both entry arrays hold two
// entries per face: entries 2f and 2f+1 are the two sides of face f.
struct Extracted {
  int result = -1;
  int n_tria = -1, n_quad = -1, n_ids = -1;
  JxArray<int> id_value, id_count;
  JxArray<TriaFaceEntry> tria;
  JxArray<QuadFaceEntry> quad;
  std::string err;
};

// Converts the fixture grid to the arrays the extractor reads, and captures stderr around the call
// so that error lines land in x.err instead of the test log. x can be reused, as the IDs test
// does: every field the call writes is simply overwritten.
void extract(const CellGrid& c, Extracted& x) {
  GridArrays g;
  jxt::to_grid_arrays(c, g);
  testing::internal::CaptureStderr();
  x.result = jx_cpp_extract_grid_faces(g, &x.n_tria, &x.n_quad, &x.n_ids, x.id_value, x.id_count,
                                       x.tria, x.quad);
  x.err = testing::internal::GetCapturedStderr();
}

// One table row. grid is a factory, so each test builds a fresh grid. The three counts are checked
// only when result is 0.
struct Case {
  std::string name;
  std::function<CellGrid()> grid;
  int result;
  int tria_faces, quad_faces, ids_in_use;
};

// Leaves only the surface faces and no volume cells; the table expects code 347 for this.
CellGrid without_tets(CellGrid g) {
  g.tets.clear();
  return g;
}
// Replaces the surface IDs, one per surface face, with the tria faces first and then the quads
// (the order the drop helpers below rely on).
CellGrid with_ids(CellGrid g, std::vector<int> ids) {
  g.ids = ids;
  return g;
}
// The first ID belongs to the first tria, so both are erased together to keep the IDs aligned with
// their faces.
CellGrid drop_first_tria(CellGrid g) {
  g.trias.erase(g.trias.begin());
  g.ids.erase(g.ids.begin());
  return g;
}
// Quad IDs start right after all the tria IDs, so the first quad's ID sits at index trias.size().
CellGrid drop_first_quad(CellGrid g) {
  g.quads.erase(g.quads.begin());
  g.ids.erase(g.ids.begin() + static_cast<long>(g.trias.size()));
  return g;
}
// The hex's bottom quad 1-2-3-4 has only one tet face, 1-2-3, lying on it. The table still expects
// 5 quad faces (one_hex gives 6), so the bottom quad is not counted as a face of its own.
CellGrid hex_on_one_tet() {
  CellGrid g;
  jxt::cube(g);
  const int apex = g.node(0.5, 0.5, -1);
  jxt::add_tet(g, {1, 2, 3, apex});
  jxt::add_hex(g, {1, 2, 3, 4, 5, 6, 7, 8});
  jxt::close_surface(g, 1);
  return g;
}
// Three tets each with a face inside the hex's bottom quad (overlapping
// cells, as a corrupt file can give): more trias than a quad normally takes.
CellGrid hex_on_three_tets() {
  CellGrid g;
  jxt::cube(g);
  const int a = g.node(0.5, 0.5, -1), b = g.node(0.2, 0.2, -0.5);
  jxt::add_tet(g, {1, 2, 3, a});
  jxt::add_tet(g, {1, 3, 4, a});
  jxt::add_tet(g, {1, 2, 4, b});
  jxt::add_hex(g, {1, 2, 3, 4, 5, 6, 7, 8});
  jxt::close_surface(g, 1);
  return g;
}
// The base quad of a pyramid on the trias of three tets (as above): the
// quad takes up more trias than a 2:1 face has, so the tria array must
// grow beyond the room kept for two trias per cell quad.
CellGrid pyramid_on_three_tets() {
  CellGrid g;
  jxt::cube(g);
  const int a = g.node(0.5, 0.5, -1), b = g.node(0.2, 0.2, -0.5);
  const int apex = g.node(0.5, 0.5, 0.5);
  jxt::add_tet(g, {1, 2, 3, a});
  jxt::add_tet(g, {1, 3, 4, a});
  jxt::add_tet(g, {1, 2, 4, b});
  jxt::add_pyr(g, {1, 2, apex, 4, 3});
  jxt::close_surface(g, 1);
  return g;
}
// A pyramid whose base quad lies on the top trias of two prisms: the
// quad's cell is numbered below the trias' cells.
CellGrid pyramid_on_two_prisms() {
  CellGrid g;
  jxt::cube(g);
  const int apex = g.node(0.5, 0.5, 2);
  jxt::add_pri(g, {1, 2, 3, 5, 6, 7});
  jxt::add_pri(g, {1, 3, 4, 5, 7, 8});
  jxt::add_pyr(g, {5, 6, apex, 8, 7});
  jxt::close_surface(g, 1);
  return g;
}
// Adds a surface tria 1-2-n whose new node n belongs to no cell. Its ID is inserted at index
// trias.size()-1, after the old tria IDs and before any quad ID. The table expects code 349.
CellGrid stray_surface_tria() {
  CellGrid g = jxt::one_tet();
  const int n = g.node(2, 2, 2);
  g.trias.push_back({1, 2, n});
  g.ids.insert(g.ids.begin() + static_cast<long>(g.trias.size()) - 1, 1);
  return g;
}
// The third tet is built on nodes 2-3-4, the face the two tets already share (see the shared-face
// test below), so three cells meet on one face: code 349.
CellGrid three_tets_on_one_face() {
  CellGrid g = jxt::two_tets();
  const int n = g.node(-0.5, -0.5, -0.5);
  jxt::add_tet(g, {2, 3, 4, n});
  jxt::close_surface(g, 1);
  return g;
}

// Columns: name, grid factory, expected return code, tria faces, quad faces, distinct IDs in use.
// Worked counts: two_tets gives 6 surface trias plus 1 shared face = 7. one_hex gives 6 quads. IDs
// {5,1,5,1} give 2 distinct IDs. The error codes seen here are 347 for no cells, 348 for a surface
// ID of 0 or below, and 349 for faces that fail to pair.
const Case kCases[] = {
    {"surface_only", [] { return without_tets(jxt::one_tet()); }, 347, 0, 0, 0},
    {"one_tet", jxt::one_tet, 0, 4, 0, 4},
    {"one_tet_one_id", [] { return with_ids(jxt::one_tet(), {1, 1, 1, 1}); }, 0, 4, 0, 1},
    {"ids_1_and_5", [] { return with_ids(jxt::one_tet(), {5, 1, 5, 1}); }, 0, 4, 0, 2},
    {"two_tets", jxt::two_tets, 0, 7, 0, 1},
    {"one_hex", jxt::one_hex, 0, 0, 6, 6},
    {"mixed_cells", jxt::mixed_cells, 0, 9, 8, 3},
    {"hex_after_two_tets", jxt::hex_on_two_tets, 0, 7, 5, 1},
    {"hex_after_one_tet", hex_on_one_tet, 0, 4, 5, 1},
    {"three_trias_under_a_quad", hex_on_three_tets, 0, 11, 5, 1},
    {"three_trias_under_a_pyramid", pyramid_on_three_tets, 0, 15, 0, 1},
    {"quad_cell_numbered_first", pyramid_on_two_prisms, 0, 8, 5, 1},
    {"surface_tria_missing", [] { return drop_first_tria(jxt::one_tet()); }, 349, 0, 0, 0},
    {"surface_quad_missing", [] { return drop_first_quad(jxt::one_hex()); }, 349, 0, 0, 0},
    {"surface_quad_missing_at_2_to_1", [] { return drop_first_quad(jxt::hex_on_two_tets()); },
     349, 0, 0, 0},
    {"surface_tria_on_no_cell", stray_surface_tria, 349, 0, 0, 0},
    {"face_of_three_cells", three_tets_on_one_face, 349, 0, 0, 0},
    {"surface_id_0", [] { return with_ids(jxt::one_tet(), {1, 0, 1, 1}); }, 348, 0, 0, 0},
    {"surface_id_negative", [] { return with_ids(jxt::one_tet(), {1, 1, -2, 1}); }, 348, 0, 0, 0},
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ExtractionTable : public testing::TestWithParam<Case> {};

TEST_P(ExtractionTable, CountsAndPairs) {
  const Case& c = GetParam();
  Extracted x;
  extract(c.grid(), x);
  // Streams the captured stderr, so a wrong code shows the extractor's own message.
  ASSERT_EQ(x.result, c.result) << x.err;
  if (c.result != 0) {
    // A failure prints its line and hands no array over.
    EXPECT_NE(x.err.find("*** ERROR " + std::to_string(c.result) + " : "), std::string::npos);
    // present() false on all four arrays means a failed call hands no array back.
    EXPECT_FALSE(x.tria.present() || x.quad.present() || x.id_value.present() ||
                 x.id_count.present());
    return;
  }
  // A successful call must print nothing at all.
  EXPECT_EQ(x.err, "");
  EXPECT_EQ(x.n_tria, c.tria_faces);
  EXPECT_EQ(x.n_quad, c.quad_faces);
  EXPECT_EQ(x.n_ids, c.ids_in_use);
  // Pairs: equal nodes, a surface entry first or the lower cell first.
  auto check = [](const auto& e, int64_t faces, auto nodes_equal, auto less) {
    for (int64_t f = 0; f < faces; ++f) {
      const auto& a = e[2 * f];
      const auto& b = e[2 * f + 1];
      EXPECT_TRUE(nodes_equal(a, b)) << "face " << f;
      EXPECT_GT(b.owner, 0) << "face " << f;
      EXPECT_LT(a.owner, b.owner) << "face " << f;
      if (f > 0) {
        EXPECT_TRUE(less(e[2 * f - 1], a)) << "face " << f;
      }
    }
  };
  // Tria keys are compared node by node; the canonical form stores them ascending (see the entry
  // table below).
  check(x.tria, x.n_tria,
        [](const TriaFaceEntry& a, const TriaFaceEntry& b) {
          return a.n1 == b.n1 && a.n2 == b.n2 && a.n3 == b.n3;
        },
        [](const TriaFaceEntry& a, const TriaFaceEntry& b) {
          return std::tie(a.n1, a.n2, a.n3) < std::tie(b.n1, b.n2, b.n3);
        });
  check(x.quad, x.n_quad,
        [](const QuadFaceEntry& a, const QuadFaceEntry& b) {
          return a.n1 == b.n1 && a.n2 == b.n2 && a.n3 == b.n3 && a.n4 == b.n4;
        },
        [](const QuadFaceEntry& a, const QuadFaceEntry& b) {
          return std::tie(a.n1, a.n2, a.n3, a.n4) < std::tie(b.n1, b.n2, b.n3, b.n4);
        });
}

// Uses the case names as test names, so a failure names its grid.
INSTANTIATE_TEST_SUITE_P(Grids, ExtractionTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return i.param.name; });

// IDs 4,3,2,1 must come back as owners -4..-1 on the first side of each face. They are sorted
// before comparing because faces are ordered by their nodes, not by listing order.
TEST(Extraction, OneTetPairsEachSurfaceTriaWithTheCell) {
  Extracted x;
  extract(with_ids(jxt::one_tet(), {4, 3, 2, 1}), x);
  ASSERT_EQ(x.result, 0);
  std::vector<int> owners;
  for (int f = 0; f < 4; ++f) {
    owners.push_back(x.tria[2 * f].owner);
    EXPECT_EQ(x.tria[2 * f + 1].owner, 1);
  }
  std::sort(owners.begin(), owners.end());
  EXPECT_EQ(owners, (std::vector<int>{-4, -3, -2, -1}));
}

// The shared face is the only one whose first owner is positive, since surface entries carry
// negative owners.
TEST(Extraction, SharedFaceOfTwoTetsIsOnePairOfCells1And2) {
  Extracted x;
  extract(jxt::two_tets(), x);
  ASSERT_EQ(x.result, 0);
  int shared = 0;
  for (int f = 0; f < x.n_tria; ++f) {
    if (x.tria[2 * f].owner < 0) continue;
    ++shared;
    EXPECT_EQ(x.tria[2 * f].owner, 1);
    EXPECT_EQ(x.tria[2 * f + 1].owner, 2);
    EXPECT_EQ(std::vector<int>({x.tria[2 * f].n1, x.tria[2 * f].n2, x.tria[2 * f].n3}),
              (std::vector<int>{2, 3, 4}));
    // Both cells list the face outward: opposite directions.
    EXPECT_NE(x.tria[2 * f].flag, x.tria[2 * f + 1].flag);
  }
  EXPECT_EQ(shared, 1);
}

// Under the hex's bottom quad lie tet faces 1-2-3 and 1-3-4. Each must pair its tet with the hex
// (cell 3), and the quad 1-2-3-4 itself must not be listed.
TEST(Extraction, TwoToOneQuadGivesItsCellToEachTria) {
  Extracted x;
  extract(jxt::hex_on_two_tets(), x);
  ASSERT_EQ(x.result, 0);
  std::vector<std::array<int, 5>> interface;
  for (int f = 0; f < x.n_tria; ++f) {
    const TriaFaceEntry& a = x.tria[2 * f];
    const TriaFaceEntry& b = x.tria[2 * f + 1];
    // Keeps only faces whose partner is the hex cell, recording nodes and both owners.
    if (b.owner == 3) interface.push_back({a.n1, a.n2, a.n3, a.owner, b.owner});
  }
  // Cells: tets 1 and 2, then the hex 3.
  EXPECT_EQ(interface, (std::vector<std::array<int, 5>>{{1, 2, 3, 1, 3}, {1, 3, 4, 2, 3}}));
  for (int f = 0; f < x.n_quad; ++f)
    EXPECT_FALSE(x.quad[2 * f].n1 == 1 && x.quad[2 * f].n2 == 2 && x.quad[2 * f].n3 == 3 &&
                 x.quad[2 * f].n4 == 4);
}

// The distinct IDs are read from index 1 upward, in ascending order. For {5,1,5,5}: ID 1 on 1
// face, ID 5 on 3 faces.
TEST(Extraction, IdsInUseListTheDistinctIdsWithTheirFaces) {
  Extracted x;
  extract(with_ids(jxt::one_tet(), {5, 1, 5, 5}), x);
  ASSERT_EQ(x.result, 0);
  ASSERT_EQ(x.n_ids, 2);
  EXPECT_EQ(x.id_value[1], 1);
  EXPECT_EQ(x.id_count[1], 1);
  EXPECT_EQ(x.id_value[2], 5);
  EXPECT_EQ(x.id_count[2], 3);
  // Far-apart IDs cost no table over their range.
  extract(with_ids(jxt::one_tet(), {2000000000, 1, 1, 7}), x);
  ASSERT_EQ(x.result, 0);
  ASSERT_EQ(x.n_ids, 3);
  EXPECT_EQ(x.id_value[3], 2000000000);
}

// 2:1 interfaces in bulk: a checkerboard of hexes and cubes of six tets,
// every face between two cubes a hex quad against two trias, nodes
// numbered in a scrambled order (so that a quad's smallest node is in
// either, both or neither of its trias).  The entries must be those of a
// plain model: all entries stably sorted on (nodes, owner), each tria
// under a quad given the quad's cell as partner, the quads dropped.
struct CheckerCase {
  std::string name;
  int n;             // cubes along each side
  unsigned scramble;  // 0: natural numbering
};
void PrintTo(const CheckerCase& c, std::ostream* os) { *os << c.name; }

// Node numbers start as 1..m³ in grid order. A nonzero scramble runs a Fisher-Yates shuffle driven
// by a linear congruential step, so the same seed always gives the same numbering. g.nodes is
// indexed by number-1, so node at(i,j,k) always sits at (i,j,k).
CellGrid checker(int n, unsigned scramble) {
  const int m = n + 1;
  std::vector<int> number(static_cast<size_t>(m * m * m));
  for (size_t k = 0; k < number.size(); ++k) number[k] = static_cast<int>(k) + 1;
  unsigned r = scramble;
  for (size_t k = number.size(); scramble != 0 && k > 1; --k) {
    r = r * 1103515245u + 12345u;
    std::swap(number[k - 1], number[(r >> 8) % k]);
  }
  CellGrid g;
  g.nodes.resize(number.size());
  // The flat index is (k*m+j)*m+i. With m=3, point (1,0,0) maps to index 1 and (0,1,0) to index 3.
  auto at = [&](int i, int j, int k) { return number[static_cast<size_t>((k * m + j) * m + i)]; };
  for (int k = 0; k < m; ++k)
    for (int j = 0; j < m; ++j)
      for (int i = 0; i < m; ++i) g.nodes[static_cast<size_t>(at(i, j, k) - 1)] = {double(i), double(j), double(k)};
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        // Cubes side by side differ by 1 in one coordinate, so their parities differ. Every
        // interior face therefore lies between a hex and a cube of tets.
        if ((i + j + k) % 2 == 0) {
          jxt::add_hex(g, {at(i, j, k), at(i + 1, j, k), at(i + 1, j + 1, k), at(i, j + 1, k),
                           at(i, j, k + 1), at(i + 1, j, k + 1), at(i + 1, j + 1, k + 1),
                           at(i, j + 1, k + 1)});
          continue;
        }
        // Six tets around the diagonal, one per order of the three axes.
        const int axes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        for (const auto& a : axes) {
          int p[3] = {i, j, k};
          Int4 t;
          t[0] = at(p[0], p[1], p[2]);
          for (int s = 0; s < 3; ++s) {
            ++p[a[s]];
            t[static_cast<size_t>(s) + 1] = at(p[0], p[1], p[2]);
          }
          jxt::add_tet(g, t);
        }
      }
  // The surface IDs cycle through 1, 2 and 3, so more than one ID is in use.
  jxt::close_surface(g, [](int k) { return k % 3 + 1; });
  return g;
}

class CheckerTable : public testing::TestWithParam<CheckerCase> {};

TEST_P(CheckerTable, EntriesOfThePlainModel) {
  const CellGrid g = checker(GetParam().n, GetParam().scramble);
  // The model: entries in listing order (surface faces, then cells).
  std::vector<TriaFaceEntry> tm;
  std::vector<QuadFaceEntry> qm;
  // Surface entries carry the negated ID as owner, as the extractor gives them.
  for (size_t f = 0; f < g.trias.size(); ++f)
    tm.push_back(jx_cpp_tria_face_entry(g.trias[f][0], g.trias[f][1], g.trias[f][2], -g.ids[f]));
  for (size_t f = 0; f < g.quads.size(); ++f)
    qm.push_back(jx_cpp_quad_face_entry(g.quads[f][0], g.quads[f][1], g.quads[f][2],
                                        g.quads[f][3], -g.ids[g.trias.size() + f]));
  // Cells are numbered with tets first and then hexes. The checker grid has no other cell type.
  int cell = 0;
  for (const Int4& e : g.tets) {
    ++cell;
    CellGrid one;
    one.nodes = g.nodes;
    one.tets = {e};
    for (const auto& f : jxt::cell_faces(one)) tm.push_back(jx_cpp_tria_face_entry(f[0], f[1], f[2], cell));
  }
  for (const Int8& e : g.hexs) {
    ++cell;
    CellGrid one;
    one.hexs = {e};
    for (const auto& f : jxt::cell_faces(one))
      qm.push_back(jx_cpp_quad_face_entry(f[0], f[1], f[2], f[3], cell));
  }
  auto tkey = [](const TriaFaceEntry& e) { return std::tie(e.n1, e.n2, e.n3); };
  auto qkey = [](const QuadFaceEntry& e) { return std::tie(e.n1, e.n2, e.n3, e.n4); };
  auto tless = [&](const TriaFaceEntry& a, const TriaFaceEntry& b) {
    return std::tie(a.n1, a.n2, a.n3, a.owner) < std::tie(b.n1, b.n2, b.n3, b.owner);
  };
  auto qless = [&](const QuadFaceEntry& a, const QuadFaceEntry& b) {
    return std::tie(a.n1, a.n2, a.n3, a.n4, a.owner) < std::tie(b.n1, b.n2, b.n3, b.n4, b.owner);
  };
  // The stable sort on (nodes, owner) puts a face's surface entry (negative owner) ahead of its
  // cell entry.
  std::stable_sort(tm.begin(), tm.end(), tless);
  std::stable_sort(qm.begin(), qm.end(), qless);
  // Counts the entries that share e's node key.
  auto uses = [](const auto& v, const auto& e, auto key) {
    return std::count_if(v.begin(), v.end(), [&](const auto& x) { return key(x) == key(e); });
  };
  std::vector<QuadFaceEntry> lone_quads, kept_quads;
  // A boundary or hex-to-hex quad appears twice. A quad seen once faces two trias, so the model
  // drops it; kept_quads stays in sorted order.
  for (const QuadFaceEntry& q : qm) (uses(qm, q, qkey) == 1 ? lone_quads : kept_quads).push_back(q);
  int interfaces = 0;
  // Walks a copy because tm grows inside the loop. A tria key seen once has no partner of its own,
  // so its partner is the lone quad holding all three of its nodes. The added entry takes the
  // quad's cell and the tria's own flag.
  for (const TriaFaceEntry t : std::vector<TriaFaceEntry>(tm)) {
    if (uses(tm, t, tkey) != 1) continue;
    const std::set<int> tn{t.n1, t.n2, t.n3};
    for (const QuadFaceEntry& q : lone_quads) {
      const std::set<int> qn{q.n1, q.n2, q.n3, q.n4};
      if (std::includes(qn.begin(), qn.end(), tn.begin(), tn.end())) {
        tm.push_back(TriaFaceEntry{t.n1, t.n2, t.n3, q.owner, t.flag});
        ++interfaces;
        break;
      }
    }
  }
  // Re-sorting puts each added entry right after its tria, since tets are numbered below hexes.
  std::stable_sort(tm.begin(), tm.end(), tless);
  // Guards against a grid with no 2:1 faces, which would leave the interface rule untested.
  ASSERT_GT(interfaces, 0);

  Extracted x;
  extract(g, x);
  ASSERT_EQ(x.result, 0) << x.err;
  // tm holds two entries per face, hence the factor of 2.
  ASSERT_EQ(2 * static_cast<size_t>(x.n_tria), tm.size());
  ASSERT_EQ(2 * static_cast<size_t>(x.n_quad), kept_quads.size());
  // Compares entries one by one, flag included, so the order and orientation must match the model
  // exactly.
  for (size_t i = 0; i < tm.size(); ++i) {
    const TriaFaceEntry& a = x.tria[static_cast<int64_t>(i)];
    const TriaFaceEntry& b = tm[i];
    ASSERT_EQ(std::tie(a.n1, a.n2, a.n3, a.owner, a.flag), std::tie(b.n1, b.n2, b.n3, b.owner, b.flag))
        << "tria entry " << i;
  }
  for (size_t i = 0; i < kept_quads.size(); ++i) {
    const QuadFaceEntry& a = x.quad[static_cast<int64_t>(i)];
    const QuadFaceEntry& b = kept_quads[i];
    ASSERT_EQ(std::tie(a.n1, a.n2, a.n3, a.n4, a.owner, a.flag),
              std::tie(b.n1, b.n2, b.n3, b.n4, b.owner, b.flag))
        << "quad entry " << i;
  }
}

// Different seeds change which quad nodes fall on each tria. n=2 is the smallest grid with
// hex-against-tets faces.
const CheckerCase kCheckerCases[] = {
    {"two_cubes_a_side", 2, 0},
    {"three_cubes_a_side", 3, 0},
    {"three_cubes_scrambled", 3, 1},
    {"three_cubes_scrambled_otherwise", 3, 77},
    {"four_cubes_scrambled", 4, 5},
};
INSTANTIATE_TEST_SUITE_P(Grids, CheckerTable, testing::ValuesIn(kCheckerCases),
                         [](const auto& info) { return info.param.name; });

// listed is the order given to the entry builder, key the expected stored node order, and flag the
// expected direction bit.
struct EntryCase {
  std::string name;
  std::vector<int> listed;
  std::vector<int> key;
  int flag;
};

// A tria's key is its nodes ascending, with flag 1 for an odd permutation. A quad is rotated to
// its smallest node and read towards the smaller neighbour, with flag 1 if that reverses it.
// Worked example: 7,9,5,3 rotates to 3,7,9,5; 5 is below 7, so reading the other way gives 3,5,9,7
// with flag 1.
const EntryCase kEntryCases[] = {
    {"tria_sorted", {1, 2, 3}, {1, 2, 3}, 0},
    {"tria_cyclic_shift_is_even", {3, 1, 2}, {1, 2, 3}, 0},
    {"tria_one_swap_is_odd", {2, 1, 3}, {1, 2, 3}, 1},
    {"tria_reversed_is_odd", {3, 2, 1}, {1, 2, 3}, 1},
    {"quad_kept", {3, 5, 9, 7}, {3, 5, 9, 7}, 0},
    {"quad_other_way_round", {7, 9, 5, 3}, {3, 5, 9, 7}, 1},
    {"quad_rotated_then_reversed", {5, 3, 7, 9}, {3, 5, 9, 7}, 1},
    {"quad_rotated_kept", {9, 7, 3, 5}, {3, 5, 9, 7}, 0},
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class EntryTable : public testing::TestWithParam<EntryCase> {};

TEST_P(EntryTable, CanonicalKeyAndFlag) {
  const EntryCase& c = GetParam();
  const auto& n = c.listed;
  if (n.size() == 3) {
    TriaFaceEntry e = jx_cpp_tria_face_entry(n[0], n[1], n[2], 7);
    EXPECT_EQ(std::vector<int>({e.n1, e.n2, e.n3}), c.key);
    EXPECT_EQ(e.flag, c.flag);
    EXPECT_EQ(e.owner, 7);
  } else {
    QuadFaceEntry e = jx_cpp_quad_face_entry(n[0], n[1], n[2], n[3], 7);
    EXPECT_EQ(std::vector<int>({e.n1, e.n2, e.n3, e.n4}), c.key);
    EXPECT_EQ(e.flag, c.flag);
  }
}

INSTANTIATE_TEST_SUITE_P(Entries, EntryTable, testing::ValuesIn(kEntryCases),
                         [](const testing::TestParamInfo<EntryCase>& i) { return i.param.name; });

}  // namespace

// Exterior faces of the cells alone: the closed surface the fixture makes
// (outward, 2:1 interfaces inside), each face in an orientation out of its
// cell and with that cell's number.
namespace {

// A face as its nodes rotated to start at the smallest (orientation kept).
std::vector<int> rotated(std::vector<int> f) {
  // Rotation alone never reverses a face, so the set comparison below still checks orientation.
  std::rotate(f.begin(), std::min_element(f.begin(), f.end()), f.end());
  return f;
}

struct ExteriorCase {
  std::string name;
  std::function<CellGrid()> grid;
};
void PrintTo(const ExteriorCase& c, std::ostream* os) { *os << c.name; }

class ExteriorTable : public testing::TestWithParam<ExteriorCase> {};

TEST_P(ExteriorTable, TheOutwardSurfaceOfTheCells) {
  CellGrid c = GetParam().grid();
  // The fixture writes the expected outward surface into c.trias and c.quads.
  jxt::close_surface(c, [](int) { return 1; }, true);
  std::set<std::vector<int>> expected;
  for (const Int3& t : c.trias) expected.insert(rotated({t[0], t[1], t[2]}));
  for (const Int4& q : c.quads) expected.insert(rotated({q[0], q[1], q[2], q[3]}));

  GridArrays g;
  jxt::to_grid_arrays(c, g);
  int nt = -1, nq = -1;
  JxArray<Int3> tf;
  JxArray<Int4> qf;
  JxArray<int> tc, qc;
  // Hex, 5-node, 6-node and tet counts and connectivity are passed in that order.
  ASSERT_EQ(jx_cpp_extract_exterior_faces(g.Number_of_Vol_Hexs, g.Number_of_Vol_Pents_5,
                                          g.Number_of_Vol_Pents_6, g.Number_of_Vol_Tets,
                                          g.Vol_Hex_Connectivity.data(),
                                          g.Vol_Pent_5_Connectivity.data(),
                                          g.Vol_Pent_6_Connectivity.data(),
                                          g.Vol_Tet_Connectivity.data(), &nt, &nq, tf, tc, qf, qc),
            0);
  std::set<std::vector<int>> got;
  // Each face lies on its cell: all its nodes are nodes of the cell.
  auto cell_nodes = [&](int cell) {
    std::vector<int> n;
    auto add = [&](const auto& v, int& k) {
      for (const auto& e : v) {
        if (++k == cell) n.assign(e.begin(), e.end());
      }
    };
    int k = 0;
    add(c.tets, k);
    add(c.pyrs, k);
    add(c.pris, k);
    add(c.hexs, k);
    return n;
  };
  auto on_cell = [&](const std::vector<int>& f, int cell) {
    const std::vector<int> n = cell_nodes(cell);
    for (int v : f)
      if (std::find(n.begin(), n.end(), v) == n.end()) return false;
    return true;
  };
  for (int i = 0; i < nt; ++i) {
    got.insert(rotated({tf[i][0], tf[i][1], tf[i][2]}));
    EXPECT_TRUE(on_cell({tf[i][0], tf[i][1], tf[i][2]}, tc[i])) << i;
  }
  for (int i = 0; i < nq; ++i) {
    got.insert(rotated({qf[i][0], qf[i][1], qf[i][2], qf[i][3]}));
    EXPECT_TRUE(on_cell({qf[i][0], qf[i][1], qf[i][2], qf[i][3]}, qc[i])) << i;
  }
  // A count equal to the set size means no face was returned twice.
  EXPECT_EQ(static_cast<size_t>(nt + nq), got.size());
  EXPECT_EQ(got, expected);
}

const ExteriorCase kExteriorCases[] = {
    {"one_tet", jxt::one_tet},           {"two_tets", jxt::two_tets},
    {"one_hex", jxt::one_hex},           {"mixed_cells", jxt::mixed_cells},
    {"hex_after_two_tets", jxt::hex_on_two_tets}, {"tet_and_prism", jxt::tet_and_prism},
};
INSTANTIATE_TEST_SUITE_P(Grids, ExteriorTable, testing::ValuesIn(kExteriorCases),
                         [](const auto& info) { return info.param.name; });

// Three tets on one face must give 349. No cells at all, with null arrays, must give 347. The
// captured stderr is discarded.
TEST(Exterior, FaceOfThreeCellsAndNoCellsRefused) {
  GridArrays g;
  jxt::to_grid_arrays(three_tets_on_one_face(), g);
  int nt = 0, nq = 0;
  JxArray<Int3> tf;
  JxArray<Int4> qf;
  JxArray<int> tc, qc;
  testing::internal::CaptureStderr();
  EXPECT_EQ(jx_cpp_extract_exterior_faces(0, 0, 0, g.Number_of_Vol_Tets, nullptr, nullptr, nullptr,
                                          g.Vol_Tet_Connectivity.data(), &nt, &nq, tf, tc, qf, qc),
            349);
  EXPECT_EQ(jx_cpp_extract_exterior_faces(0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, &nt, &nq,
                                          tf, tc, qf, qc),
            347);
  testing::internal::GetCapturedStderr();
}

}  // namespace

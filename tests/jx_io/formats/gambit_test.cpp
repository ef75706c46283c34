// GAMBIT boundary face search: every local face of every element kind, the
// sweeps over faces that share nodes, the last match, and faces without an
// element.
#include "jx_io/formats/gambit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

template <class T, size_t K>
void fill(JxArray<std::array<T, K>>& a, const std::vector<std::array<T, K>>& items) {
  int err = 0;
  a.alloc(&err, static_cast<int64_t>(items.size()) + 1);
  ASSERT_EQ(err, 0);
  for (size_t i = 0; i < items.size(); ++i) a[static_cast<int64_t>(i) + 1] = items[i];
}

// A grid of the given elements and boundary faces (node numbers up to 12;
// coordinates do not matter to the search).
struct Elements {
  std::vector<Int4> tets;
  std::vector<Int5> pyramids;
  std::vector<Int6> prisms;
  std::vector<Int8> hexes;
};

GridArrays make_grid(const Elements& e, const std::vector<Int3>& trias,
                     const std::vector<Int4>& quads) {
  GridArrays g;
  g.Number_of_Nodes = 12;
  g.Number_of_Surf_Trias = static_cast<int>(trias.size());
  g.Number_of_Surf_Quads = static_cast<int>(quads.size());
  g.Number_of_Vol_Tets = static_cast<int>(e.tets.size());
  g.Number_of_Vol_Pents_5 = static_cast<int>(e.pyramids.size());
  g.Number_of_Vol_Pents_6 = static_cast<int>(e.prisms.size());
  g.Number_of_Vol_Hexs = static_cast<int>(e.hexes.size());
  fill(g.Surf_Tria_Connectivity, trias);
  fill(g.Surf_Quad_Connectivity, quads);
  fill(g.Vol_Tet_Connectivity, e.tets);
  fill(g.Vol_Pent_5_Connectivity, e.pyramids);
  fill(g.Vol_Pent_6_Connectivity, e.prisms);
  fill(g.Vol_Hex_Connectivity, e.hexes);
  return g;
}

// One element alone with one of its faces as the only boundary face.  The
// face is given in another rotation and direction than the element's own
// node list, since only the node set decides.
struct LocalFaceCase {
  const char* name;
  Elements element;
  std::vector<int> face;  // 3 or 4 nodes
  int face_number;
};

const Int4 kTet = {1, 2, 3, 4};
const Int5 kPyramid = {1, 2, 3, 4, 5};   // base 1-2-5-4, apex 3
const Int6 kPrism = {1, 2, 3, 4, 5, 6};
const Int8 kHex = {1, 2, 3, 4, 5, 6, 7, 8};

const LocalFaceCase kLocalFaces[] = {
    {"tet_123", {{kTet}, {}, {}, {}}, {3, 2, 1}, 1},
    {"tet_124", {{kTet}, {}, {}, {}}, {4, 1, 2}, 2},
    {"tet_234", {{kTet}, {}, {}, {}}, {2, 4, 3}, 3},
    {"tet_134", {{kTet}, {}, {}, {}}, {4, 3, 1}, 4},
    {"pyramid_base", {{}, {kPyramid}, {}, {}}, {4, 5, 2, 1}, 1},
    {"pyramid_123", {{}, {kPyramid}, {}, {}}, {2, 3, 1}, 2},
    {"pyramid_235", {{}, {kPyramid}, {}, {}}, {5, 3, 2}, 3},
    {"pyramid_345", {{}, {kPyramid}, {}, {}}, {3, 5, 4}, 4},
    {"pyramid_134", {{}, {kPyramid}, {}, {}}, {1, 4, 3}, 5},
    {"prism_1254", {{}, {}, {kPrism}, {}}, {5, 4, 1, 2}, 1},
    {"prism_2365", {{}, {}, {kPrism}, {}}, {2, 5, 6, 3}, 2},
    {"prism_1364", {{}, {}, {kPrism}, {}}, {6, 3, 1, 4}, 3},
    {"prism_123", {{}, {}, {kPrism}, {}}, {1, 3, 2}, 4},
    {"prism_456", {{}, {}, {kPrism}, {}}, {6, 5, 4}, 5},
    {"hex_1265", {{}, {}, {}, {kHex}}, {5, 6, 2, 1}, 1},
    {"hex_2376", {{}, {}, {}, {kHex}}, {7, 3, 2, 6}, 2},
    {"hex_3487", {{}, {}, {}, {kHex}}, {3, 7, 8, 4}, 3},
    {"hex_1485", {{}, {}, {}, {kHex}}, {5, 1, 4, 8}, 4},
    {"hex_1234", {{}, {}, {}, {kHex}}, {4, 3, 2, 1}, 5},
    {"hex_5678", {{}, {}, {}, {kHex}}, {8, 7, 6, 5}, 6},
};

class GambitLocalFace : public ::testing::TestWithParam<LocalFaceCase> {};

TEST_P(GambitLocalFace, FindsTheElementAndItsFaceNumber) {
  const LocalFaceCase& c = GetParam();
  std::vector<Int3> trias;
  std::vector<Int4> quads;
  if (c.face.size() == 3)
    trias.push_back({c.face[0], c.face[1], c.face[2]});
  else
    quads.push_back({c.face[0], c.face[1], c.face[2], c.face[3]});
  GridArrays g = make_grid(c.element, trias, quads);
  JxArray<int> face, element;
  ASSERT_EQ(jx3_find_gambit_boundary_faces(g, face, element), 0);
  EXPECT_EQ(element[1], 1);
  EXPECT_EQ(face[1], c.face_number);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, GambitLocalFace, ::testing::ValuesIn(kLocalFaces),
                         [](const auto& info) { return std::string(info.param.name); });

// Element numbers run over tets, pyramids, prisms, hexes; faces that share
// nodes are matched over several sweeps, each face to its own element.
TEST(GambitFaceSearch, FanOfFacesAroundOneNodeOverSeveralSweeps) {
  // Six tets around the axis 1-2, each with a boundary face (1, a, b) on
  // the ring 3..8 (all faces share node 1, so each sweep takes one).
  Elements e;
  std::vector<Int3> trias;
  for (int k = 0; k < 6; ++k) {
    const int a = 3 + k, b = 3 + (k + 1) % 6;
    e.tets.push_back({1, a, b, 2});
    trias.push_back({b, 1, a});
  }
  // A prism and a hex after them, with a quad each.
  e.prisms.push_back({9, 10, 11, 3, 4, 5});
  e.hexes.push_back({9, 10, 11, 12, 3, 4, 5, 6});
  std::vector<Int4> quads = {{11, 5, 3, 9}, {12, 9, 3, 6}};
  GridArrays g = make_grid(e, trias, quads);
  JxArray<int> face, element;
  ASSERT_EQ(jx3_find_gambit_boundary_faces(g, face, element), 0);
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(element[k], k) << "tria " << k;
    EXPECT_EQ(face[k], 1) << "tria " << k;  // (1, 2, 3) of the tet
  }
  EXPECT_EQ(element[7], 7);  // prism (1, 3, 6, 4)
  EXPECT_EQ(face[7], 3);
  EXPECT_EQ(element[8], 8);  // hex (1, 4, 8, 5)
  EXPECT_EQ(face[8], 4);
}

TEST(GambitFaceSearch, AFaceOfSeveralElementsGoesToTheLastOne) {
  // Tria (1, 2, 3) is face 1 of both tets, and face 4 of the prism.
  Elements two_tets;
  two_tets.tets = {{1, 2, 3, 4}, {1, 3, 2, 5}};
  Elements with_prism = two_tets;
  with_prism.prisms = {{1, 2, 3, 6, 7, 8}};
  struct Case {
    const char* name;
    const Elements& e;
    int element, face;
  };
  const Case cases[] = {{"two_tets", two_tets, 2, 1}, {"tets_and_prism", with_prism, 3, 4}};
  for (const Case& c : cases) {
    GridArrays g = make_grid(c.e, {{2, 1, 3}}, {});
    JxArray<int> face, element;
    ASSERT_EQ(jx3_find_gambit_boundary_faces(g, face, element), 0) << c.name;
    EXPECT_EQ(element[1], c.element) << c.name;
    EXPECT_EQ(face[1], c.face) << c.name;
  }
}

TEST(GambitFaceSearch, AFaceWithoutElementFailsAndReleasesTheResults) {
  struct Case {
    const char* name;
    Elements e;
    std::vector<Int3> trias;
    std::vector<Int4> quads;
  };
  const Case cases[] = {
      {"surface_only", {}, {{1, 2, 3}}, {}},
      {"tria_not_a_face", {{{1, 2, 3, 4}}, {}, {}, {}}, {{1, 2, 5}}, {}},
      {"quad_of_a_tet_grid", {{{1, 2, 3, 4}}, {}, {}, {}}, {{1, 2, 3}}, {{1, 2, 3, 4}}},
      {"quad_on_hex_diagonal", {{}, {}, {}, {kHex}}, {}, {{1, 2, 7, 8}}},
  };
  for (const Case& c : cases) {
    GridArrays g = make_grid(c.e, c.trias, c.quads);
    JxArray<int> face, element;
    EXPECT_EQ(jx3_find_gambit_boundary_faces(g, face, element), -1) << c.name;
    EXPECT_FALSE(face.present()) << c.name;
    EXPECT_FALSE(element.present()) << c.name;
  }
}

TEST(GambitFaceSearch, AllocationFailureIsReported) {
  GridArrays g = make_grid({{kTet}, {}, {}, {}}, {{1, 2, 3}}, {});
  JxArray<int> face, element;
  jx_alloc_fail_after(1);
  EXPECT_EQ(jx3_find_gambit_boundary_faces(g, face, element), 100316);
  jx_alloc_fail_after(0);
  EXPECT_FALSE(face.present());
  EXPECT_FALSE(element.present());
}

}  // namespace

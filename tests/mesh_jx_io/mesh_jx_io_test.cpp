// The MESH/SOL entry points called directly: element orientation after
// reading, the version chosen from the size estimate, and solution fields.
#include "mesh_jx_io/mesh_jx_io.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>
#include <vector>

#include "mesh_jx_io/gmf.h"
#include "support/test_support.h"

namespace {

using Vec = std::array<double, 3>;

Vec sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// One element of each kind in the GMF convention: the first face turns
// counter-clockwise seen from the rest of the element.
struct Element {
  const char* name;
  int code;
  std::vector<Vec> nodes;
  // Faces of the system's face table, as 1-based positions.
  std::vector<std::vector<int>> faces;
};

const Element kElements[] = {
    {"Tetrahedron", GMF_TETRAHEDRA,
     {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
     {{1, 2, 4}, {2, 3, 4}, {4, 3, 1}, {1, 3, 2}}},
    {"Pyramid", GMF_PYRAMIDS,
     {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1}},
     {{5, 2, 3}, {5, 3, 4}, {4, 3, 1}, {1, 3, 2}, {1, 2, 5, 4}}},
    {"Prism", GMF_PRISMS,
     {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}},
     {{4, 5, 6}, {1, 3, 2}, {1, 2, 5, 4}, {2, 3, 6, 5}, {4, 6, 3, 1}}},
    {"Hexahedron", GMF_HEXAHEDRA,
     {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
     {{1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {5, 8, 4, 1}, {5, 6, 7, 8}, {4, 3, 2, 1}}},
};

std::string element_name(const testing::TestParamInfo<Element>& i) { return i.param.name; }

// Writes a binary file holding the element alone (nodes 1..n in order).
void write_element(const std::string& path, const Element& e) {
  GmfFile* f = nullptr;
  ASSERT_EQ(gmf_open_write(path.c_str(), 1, 2, 3, &f), GMF_OK);
  ASSERT_EQ(gmf_set_kwd(f, GMF_VERTICES, static_cast<int64_t>(e.nodes.size())), GMF_OK);
  for (const Vec& v : e.nodes) {
    const int ref = 0;
    ASSERT_EQ(gmf_set_line(f, GMF_VERTICES, v.data(), &ref), GMF_OK);
  }
  ASSERT_EQ(gmf_set_kwd(f, e.code, 1), GMF_OK);
  std::vector<int> line;
  for (size_t i = 1; i <= e.nodes.size(); ++i) line.push_back(static_cast<int>(i));
  line.push_back(5);
  ASSERT_EQ(gmf_set_line(f, e.code, nullptr, line.data()), GMF_OK);
  ASSERT_EQ(gmf_close(f), GMF_OK);
}

// Reads a 3D grid file through the entry point: pass 1, allocation, pass 2.
int read_grid(const std::string& path, int bnd, GridArrays& g) {
  int value = bnd;
  if (int r = mesh_jx_io_read_grid(path.c_str(), 1, &value, g)) return r;
  if (int r = jx_io_malloc_grid_arrays(0, 0, 0, 1, 0, 1, g)) return r;
  return mesh_jx_io_read_grid(path.c_str(), 2, &value, g);
}

class Orientation : public testing::TestWithParam<Element> {};

// Every face of the face table points away from the element once the file
// is read into the system's node order.
TEST_P(Orientation, FacesPointOutward) {
  const Element& e = GetParam();
  jxt::TempDir dir;
  const std::string path = dir.file("e.meshb");
  write_element(path, e);
  GridArrays g;
  ASSERT_EQ(read_grid(path, 0, g), 0);
  const int* conn = nullptr;
  switch (e.code) {
    case GMF_TETRAHEDRA: conn = g.Vol_Tet_Connectivity[1].data(); break;
    case GMF_PYRAMIDS: conn = g.Vol_Pent_5_Connectivity[1].data(); break;
    case GMF_PRISMS: conn = g.Vol_Pent_6_Connectivity[1].data(); break;
    default: conn = g.Vol_Hex_Connectivity[1].data(); break;
  }
  const size_t n = e.nodes.size();
  auto at = [&](int position) {
    const Dbl3& c = g.Coordinates[conn[position - 1]];
    return Vec{c[0], c[1], c[2]};
  };
  Vec centre{0, 0, 0};
  for (size_t i = 1; i <= n; ++i)
    for (int k = 0; k < 3; ++k) centre[k] += at(static_cast<int>(i))[k] / static_cast<double>(n);
  for (const std::vector<int>& face : e.faces) {
    Vec normal = face.size() == 3 ? cross(sub(at(face[1]), at(face[0])), sub(at(face[2]), at(face[0])))
                                  : cross(sub(at(face[2]), at(face[0])), sub(at(face[3]), at(face[1])));
    Vec mid{0, 0, 0};
    for (int p : face)
      for (int k = 0; k < 3; ++k) mid[k] += at(p)[k] / static_cast<double>(face.size());
    EXPECT_GT(dot(normal, sub(mid, centre)), 0.0) << "face starting at position " << face[0];
  }
  EXPECT_EQ(g.Vol_ID[1], 5);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Orientation, testing::ValuesIn(kElements), element_name);

// The version follows the 64-bit size estimate; counts alone decide.
TEST(MeshVersion, ChosenFromTheEstimate) {
  struct Case {
    const char* name;
    GridArrays g;
    int version;
  };
  std::vector<Case> cases(4);
  cases[0] = {"SmallGrid", {}, 2};
  cases[0].g.Number_of_Nodes = 1000;
  cases[0].g.Number_of_Vol_Tets = 6000;
  // 20 bytes per tet: 104,689,000 tets are just below 1.95 GiB.
  cases[1] = {"JustBelow", {}, 2};
  cases[1].g.Number_of_Vol_Tets = 104689000;
  cases[2] = {"JustAbove", {}, 3};
  cases[2].g.Number_of_Vol_Tets = 104690000;
  // Sums that wrap in 32 bits.
  cases[3] = {"WrapsIn32Bits", {}, 3};
  cases[3].g.Number_of_Nodes = 50000000;
  cases[3].g.Number_of_Vol_Tets = 300000000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gmf_pick_version(mesh_jx_io_grid_size_estimate(c.g)), c.version);
  }
  Grid2DArrays g2;
  g2.Number_of_Nodes = INT_MAX;
  EXPECT_EQ(gmf_pick_version(mesh_jx_io_2d_grid_size_estimate(g2)), 3);
  FuncData f;
  f.Number_of_Nodes = 40000000;
  f.Number_of_Metrics = 1;
  EXPECT_EQ(gmf_pick_version(mesh_jx_io_sol_size_estimate(f)), 2);
  f.Number_of_Scalars = 1;
  EXPECT_EQ(gmf_pick_version(mesh_jx_io_sol_size_estimate(f)), 3);
}

}  // namespace

// The CGNS reader: files built through the library, read by the module
// (both passes, as the dispatch drives them) and by the real jx_convert.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cgns/cgns.h"
#include "cgns/cgns_fixture.h"
#include "support/test_support.h"

namespace {

// Both passes as the dispatch runs them: pass 1, arrays for its counts
// (element counts zeroed for the boundary only), pass 2.
int read_both_passes(const std::string& path, int bnd_only, GridArrays& g, int* bnd = nullptr) {
  int value = bnd_only ? -1 : 0;
  if (cgns_read_grid_file(path.c_str(), 1, &value, g) != 0) return 1;
  if (bnd_only)
    g.Number_of_Vol_Tets = g.Number_of_Vol_Pents_5 = g.Number_of_Vol_Pents_6 =
        g.Number_of_Vol_Hexs = 0;
  if (jx_io_malloc_grid_arrays(0, 0, 0, 1, 0, 0, g) != 0) return 1;
  if (bnd) *bnd = value;
  return cgns_read_grid_file(path.c_str(), 2, &value, g);
}

struct ReadCase {
  std::string name;
  cgt::FileRecipe file;
  int bnd_only;
  cgt::PlainGrid expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

std::vector<ReadCase> read_cases() {
  std::vector<ReadCase> c;
  // The writer's layout of trias and quads of IDs 2 and 5: the IDs become
  // the section ordinals 1, 2 (trias) and 3, 4 (quads); pyramids come back
  // in this system's order.
  cgt::PlainGrid two;
  two.xyz = cgt::nodes(12);
  two.trias = {{2, 3, 4}, {4, 5, 6}, {1, 2, 3}, {3, 4, 5}};
  two.quads = {{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 5, 6, 2}};
  two.ids = {1, 1, 2, 2, 3, 4, 4};
  two.tets = {{1, 2, 3, 4}};
  two.pyramids = {{1, 2, 3, 4, 5}};
  two.prisms = {{1, 2, 3, 4, 5, 6}};
  two.hexes = {{1, 2, 3, 4, 5, 6, 7, 8}};
  c.push_back({"ids_become_section_ordinals", cgt::two_id_file(), 0, two});

  cgt::FileRecipe h = cgt::two_id_file();
  h.file_type = CG_FILE_HDF5;
  c.push_back({"hdf5_file", h, 0, two});

  // Sections of one kind spread over the file, boundary sections between
  // volume sections: ordinals count TRI_3 and QUAD_4 sections only.
  cgt::FileRecipe spread;
  {
    cgsize_t next = 1;
    auto& s = spread.zones[0].sections;
    s.push_back(cgt::section("P1", CGNS_ENUMV(PYRA_5), 5, {2, 1, 4, 5, 3}, &next));
    s.push_back(cgt::section("Q", CGNS_ENUMV(QUAD_4), 4, {9, 10, 11, 12}, &next));
    s.push_back(cgt::section("T1", CGNS_ENUMV(TETRA_4), 4, {1, 2, 3, 4}, &next));
    s.push_back(cgt::section("A", CGNS_ENUMV(TRI_3), 3, {1, 2, 3}, &next));
    s.push_back(cgt::section("P2", CGNS_ENUMV(PYRA_5), 5, {7, 6, 9, 10, 8}, &next));
    s.push_back(cgt::section("B", CGNS_ENUMV(TRI_3), 3, {4, 5, 6, 6, 7, 8}, &next));
  }
  cgt::PlainGrid sp;
  sp.xyz = cgt::nodes(12);
  sp.trias = {{1, 2, 3}, {4, 5, 6}, {6, 7, 8}};
  sp.quads = {{9, 10, 11, 12}};
  sp.ids = {2, 3, 3, 1};
  sp.tets = {{1, 2, 3, 4}};
  sp.pyramids = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}};
  c.push_back({"kinds_spread_over_sections", spread, 0, sp});

  // Boundary only: nodes up to the highest boundary node, no cells.
  cgt::FileRecipe bnd = spread;
  bnd.zones[0].sections.erase(bnd.zones[0].sections.begin() + 1);  // drop the quad
  cgt::PlainGrid b;
  b.xyz = cgt::nodes(8);
  b.trias = sp.trias;
  b.ids = {1, 2, 2};
  c.push_back({"boundary_only_limits_nodes", bnd, 1, b});

  // Boundary only on a file without boundary sections: nothing to read, and
  // the volume sections stay unread.
  cgt::FileRecipe vol;
  {
    cgsize_t next = 1;
    vol.zones[0].sections.push_back(
        cgt::section("Tets", CGNS_ENUMV(TETRA_4), 4, {1, 2, 3, 4, 2, 3, 4, 5}, &next));
  }
  cgt::PlainGrid v;
  v.xyz = cgt::nodes(12);
  c.push_back({"boundary_only_without_boundary_sections", vol, 1, v});
  return c;
}

class CgnsRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CgnsRead, GridAsExpected) {
  const ReadCase& c = GetParam();
  jxt::TempDir d;
  cgt::make_file(d.file("in.cgns"), c.file);
  GridArrays g;
  ASSERT_EQ(read_both_passes(d.file("in.cgns"), c.bnd_only, g), 0);
  EXPECT_TRUE(cgt::from_grid(g) == c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CgnsRead, ::testing::ValuesIn(read_cases()),
                         [](const auto& info) { return info.param.name; });

// A pyramid keeps its node order through a write and a read, and comes back
// with its base quad 1-2-5-4 and apex 3 where they were.
TEST(CgnsPyramid, WriteReadKeepsOrder) {
  jxt::TempDir d;
  cgt::PlainGrid p;
  p.xyz = cgt::nodes(10);
  p.pyramids = {{1, 2, 3, 4, 5}, {10, 6, 9, 7, 8}};
  GridArrays g;
  cgt::to_grid(p, g);
  ASSERT_EQ(cgns_write_grid_file(d.file("p").c_str(), d.file("p.cgns").c_str(), g), 0);
  GridArrays back;
  ASSERT_EQ(read_both_passes(d.file("p.cgns"), 0, back), 0);
  EXPECT_EQ(cgt::from_grid(back).pyramids, p.pyramids);
}

// The first pass keeps its file open for the second; a file replaced in
// between is opened again: the grid now there is not the one pass 1 sized
// the arrays for, and pass 2 refuses it.
TEST(CgnsRead, FileReplacedBetweenPassesIsOpenedAgain) {
  jxt::TempDir d;
  const std::string path = d.file("g.cgns");
  GridArrays first, second;
  cgt::to_grid(cgt::two_id_grid(), first);
  cgt::PlainGrid p;
  p.xyz = cgt::nodes(10);
  p.pyramids = {{1, 2, 3, 4, 5}, {10, 6, 9, 7, 8}};
  cgt::to_grid(p, second);
  ASSERT_EQ(cgns_write_grid_file(d.file("g").c_str(), path.c_str(), first), 0);
  GridArrays g;
  int value = 0;
  ASSERT_EQ(cgns_read_grid_file(path.c_str(), 1, &value, g), 0);
  ASSERT_EQ(jx_io_malloc_grid_arrays(0, 0, 0, 1, 0, 0, g), 0);
  ASSERT_EQ(cgns_write_grid_file(d.file("g").c_str(), path.c_str(), second), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(cgns_read_grid_file(path.c_str(), 2, &value, g), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "*** ERROR : error reading CGNS grid file ***\n");
}

}  // namespace

// Standard CGNS files of other tools, made through the library in ADF and
// HDF5: the grid read, with its IDs, pyramid order, merged nodes and volume
// IDs, and the lines saying what was adapted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cgns/cgns.h"
#include "cgns/cgns_fixture.h"
#include "support/test_support.h"

namespace {

struct StandardCase {
  std::string name;
  cgt::FileRecipe file;
  cgt::PlainGrid expected;
  std::vector<int> vol_ids;
  std::vector<std::string> lines;
};

void PrintTo(const StandardCase& c, std::ostream* os) { *os << c.name; }

const std::string kStandard = "JX_IO    : CGNS file read in the standard layout";
const std::string kCountRule = "JX_IO    : CGNS zone cell count of its cells only";

cgt::SectionSpec sec(const std::string& name, CGNS_ENUMT(ElementType_t) type, int npe,
                     std::vector<cgsize_t> conn, cgsize_t* next) {
  return cgt::section(name, type, npe, std::move(conn), next);
}

// One zone of 12 nodes: a tria and a tet.
cgt::ZoneRecipe small_zone(const std::string& name) {
  cgt::ZoneRecipe z;
  z.name = name;
  cgsize_t next = 1;
  z.sections.push_back(sec("Tria", CGNS_ENUMV(TRI_3), 3, {1, 2, 3}, &next));
  z.sections.push_back(sec("Tets", CGNS_ENUMV(TETRA_4), 4, {1, 2, 3, 4}, &next));
  return z;
}

std::vector<StandardCase> cases() {
  std::vector<StandardCase> c;
  const std::vector<Dbl3> n12 = cgt::nodes(12);
  {
    StandardCase k{"zone_count_of_cells_only", {}, {}, {1, 1}, {kStandard, kCountRule}};
    cgsize_t next = 1;
    auto& s = k.file.zones[0].sections;
    s.push_back(sec("Wall", CGNS_ENUMV(TRI_3), 3, {1, 2, 3}, &next));
    s.push_back(sec("Tets", CGNS_ENUMV(TETRA_4), 4, {1, 2, 3, 4, 5, 6, 7, 8}, &next));
    k.file.zones[0].cells = 2;
    k.expected.xyz = n12;
    k.expected.trias = {{1, 2, 3}};
    k.expected.ids = {1};
    k.expected.tets = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    c.push_back(k);
  }
  {
    StandardCase k{"bar_2_skipped_tria_groups",
                   {},
                   {},
                   {1},
                   {kStandard, kCountRule, "JX_IO    : CGNS BAR_2/NODE skipped=         3"}};
    cgsize_t next = 1;
    auto& s = k.file.zones[0].sections;
    s.push_back(sec("Edges", CGNS_ENUMV(BAR_2), 2, {1, 2, 2, 3}, &next));
    s.push_back(sec("Tri Group 1", CGNS_ENUMV(TRI_3), 3, {1, 2, 3}, &next));
    s.push_back(sec("Points", CGNS_ENUMV(NODE), 1, {7}, &next));
    s.push_back(sec("Tri Group 2", CGNS_ENUMV(TRI_3), 3, {2, 3, 4, 3, 4, 5}, &next));
    s.push_back(sec("Tets", CGNS_ENUMV(TETRA_4), 4, {1, 2, 3, 4}, &next));
    k.file.zones[0].cells = 1;
    k.expected.xyz = n12;
    k.expected.trias = {{1, 2, 3}, {2, 3, 4}, {3, 4, 5}};
    k.expected.ids = {1, 2, 2};
    k.expected.tets = {{1, 2, 3, 4}};
    c.push_back(k);
  }
  {
    StandardCase k{"mixed_section_split",
                   {},
                   {},
                   {1, 1},
                   {kStandard, "JX_IO    : CGNS BAR_2/NODE skipped=         1",
                    "JX_IO    : CGNS MIXED sections split by element type"}};
    auto& s = k.file.zones[0].sections;
    s.push_back(cgt::SectionSpec{"Mixed", CGNS_ENUMV(MIXED), 1, 5,
                                 {CGNS_ENUMV(TRI_3), 1, 2, 3, CGNS_ENUMV(QUAD_4), 1, 2, 3, 4,
                                  CGNS_ENUMV(PYRA_5), 2, 1, 4, 5, 3, CGNS_ENUMV(BAR_2), 1, 2,
                                  CGNS_ENUMV(TETRA_4), 1, 2, 3, 4},
                                 false,
                                 {0, 4, 9, 15, 18, 23}});
    cgsize_t next = 6;
    s.push_back(sec("Tria", CGNS_ENUMV(TRI_3), 3, {4, 5, 6}, &next));
    k.expected.xyz = n12;
    k.expected.trias = {{1, 2, 3}, {4, 5, 6}};
    k.expected.quads = {{1, 2, 3, 4}};
    k.expected.ids = {1, 2, 1};
    k.expected.pyramids = {{1, 2, 3, 4, 5}};
    k.expected.tets = {{1, 2, 3, 4}};
    c.push_back(k);
  }
  {
    StandardCase k{"parent_data_ignored",
                   {},
                   {},
                   {1},
                   {kStandard, "JX_IO    : CGNS parent data ignored"}};
    k.file.zones[0] = small_zone("Zone 1");
    k.file.zones[0].sections[0].parent = true;
    k.expected.xyz = n12;
    k.expected.trias = {{1, 2, 3}};
    k.expected.ids = {1};
    k.expected.tets = {{1, 2, 3, 4}};
    c.push_back(k);
  }
  {
    StandardCase k{"surface_cell_dimension_2",
                   {},
                   {},
                   {},
                   {kStandard, "JX_IO    : CGNS surface zones (cell dimension 2)"}};
    k.file.cell_dim = 2;
    cgsize_t next = 1;
    auto& s = k.file.zones[0].sections;
    s.push_back(sec("Trias", CGNS_ENUMV(TRI_3), 3, {1, 2, 3, 2, 3, 4}, &next));
    s.push_back(sec("Quads", CGNS_ENUMV(QUAD_4), 4, {5, 6, 7, 8}, &next));
    k.expected.xyz = n12;
    k.expected.trias = {{1, 2, 3}, {2, 3, 4}};
    k.expected.quads = {{5, 6, 7, 8}};
    k.expected.ids = {1, 1, 2};
    c.push_back(k);
  }
  {
    StandardCase k{"two_zones_kept_apart",
                   {},
                   {},
                   {1, 2},
                   {kStandard, "JX_IO    : CGNS zones merged     =         2",
                    "JX_IO    : CGNS zones without 1-to-1 connectivity: interface nodes kept "
                    "apart"}};
    k.file.zones = {small_zone("Left"), small_zone("Right")};
    k.expected.xyz = n12;
    k.expected.xyz.insert(k.expected.xyz.end(), n12.begin(), n12.end());
    k.expected.trias = {{1, 2, 3}, {13, 14, 15}};
    k.expected.ids = {1, 2};
    k.expected.tets = {{1, 2, 3, 4}, {13, 14, 15, 16}};
    c.push_back(k);
  }
  {
    StandardCase k{"two_zones_merged_at_interface",
                   {},
                   {},
                   {1, 2},
                   {kStandard, "JX_IO    : CGNS zones merged     =         2",
                    "JX_IO    : CGNS interface nodes  =         3"}};
    k.file.zones = {small_zone("Left"), small_zone("Right")};
    k.file.interface_points = {4, 5, 6};
    k.file.interface_donors = {1, 2, 3};
    // Right's nodes 1, 2, 3 are Left's 4, 5, 6 (Left's coordinates kept);
    // its nodes 4..12 follow as 13..21.
    k.expected.xyz = n12;
    k.expected.xyz.insert(k.expected.xyz.end(), n12.begin() + 3, n12.end());
    k.expected.trias = {{1, 2, 3}, {4, 5, 6}};
    k.expected.ids = {1, 2};
    k.expected.tets = {{1, 2, 3, 4}, {4, 5, 6, 13}};
    c.push_back(k);
  }
  // Each case in both file formats.
  std::vector<StandardCase> both;
  for (StandardCase k : c) {
    k.file.file_type = CG_FILE_ADF;
    both.push_back(k);
    k.name += "_hdf5";
    k.file.file_type = CG_FILE_HDF5;
    both.push_back(k);
  }
  return both;
}

class CgnsStandard : public ::testing::TestWithParam<StandardCase> {};

TEST_P(CgnsStandard, GridLinesAndVolumeIds) {
  const StandardCase& c = GetParam();
  jxt::TempDir d;
  const std::string path = d.file("in.cgns");
  cgt::make_file(path, c.file);
  GridArrays g;
  int bnd = 0;
  testing::internal::CaptureStdout();
  ASSERT_EQ(cgns_read_grid_file(path.c_str(), 1, &bnd, g), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(jxt::lines(out), c.lines);
  const int cells = g.Number_of_Vol_Tets + g.Number_of_Vol_Pents_5 + g.Number_of_Vol_Pents_6 +
                    g.Number_of_Vol_Hexs;
  ASSERT_EQ(jx_io_malloc_grid_arrays(0, 0, 0, 1, 0, cells > 0 ? 1 : 0, g), 0);
  testing::internal::CaptureStdout();
  ASSERT_EQ(cgns_read_grid_file(path.c_str(), 2, &bnd, g), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(cgt::from_grid(g) == c.expected);
  std::vector<int> vol;
  for (int i = 1; i <= cells; ++i) vol.push_back(g.Vol_ID[i]);
  EXPECT_EQ(vol, c.vol_ids);
}

INSTANTIATE_TEST_SUITE_P(Cases, CgnsStandard, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

// A file of the writer's own layout reads as before: no standard line.
TEST(CgnsStandardLayout, OwnLayoutSaysNothing) {
  jxt::TempDir d;
  cgt::make_file(d.file("in.cgns"), cgt::two_id_file());
  GridArrays g;
  int bnd = 0;
  testing::internal::CaptureStdout();
  ASSERT_EQ(cgns_read_grid_file(d.file("in.cgns").c_str(), 1, &bnd, g), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace

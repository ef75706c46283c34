// Standard CGNS files of other tools, made through the library in ADF and
// HDF5: the grid read, with its IDs, pyramid order, merged nodes and volume
// IDs, and the lines saying what was adapted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cgns/cgns.h"
#include "cgns/cgns_fixture.h"
#include "cgns/cgns_standard_cases.h"
#include "support/test_support.h"

namespace {

using cgt::StandardCase;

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

INSTANTIATE_TEST_SUITE_P(Cases, CgnsStandard, ::testing::ValuesIn(cgt::standard_cases()),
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

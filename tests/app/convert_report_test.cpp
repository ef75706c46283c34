// The conversion report lines, pinned by golden files (CPU times masked),
// and the silent read and write with the message switch off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/convert_ugrid_text.h"
#include "jx_io/jx_io_dispatch.h"
#include "support/test_support.h"

namespace {

struct ReportCase {
  const char* input;   // copied into the run directory
  std::vector<std::string> args;
  const char* golden;  // in tests/data/report
};

class ConvertReport : public testing::TestWithParam<ReportCase> {};

TEST_P(ConvertReport, MatchesGolden) {
  const ReportCase& c = GetParam();
  jxt::TempDir d;
  std::string input = c.input;
  std::string source = input == "mixed_block.ugrid" ? jxt::example_grid()
                                                    : jxt::data_path("report/" + input);
  jxt::write_file(d.file(input), jxt::read_file(source));
  jxt::RunResult r = jxt::run_jx(c.args, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(jxt::mask_cpu_time(r.out), jxt::read_file(jxt::data_path(std::string("report/") + c.golden)));
}

INSTANTIATE_TEST_SUITE_P(
    Golden, ConvertReport,
    testing::Values(
        // Interior faces, element lines and the volume ID range.
        ReportCase{"mixed_block.ugrid", {"mixed_block.ugrid", "mixed_block.lb8.ugrid", "-vol_id"},
                   "volume_vol_id.txt"},
        // Boundary only: no elements are counted.
        ReportCase{"mixed_block.ugrid", {"mixed_block.ugrid", "bnd.ugrid", "-b"}, "bnd_only.txt"},
        // Quad splitting prints the face lines again.
        ReportCase{"surface.ugrid", {"surface.ugrid", "split.b8.ugrid", "-no_quad"},
                   "surface_no_quad.txt"},
        // -br: boundary compaction prints the node line again, then the
        // quads are split before the separation.
        ReportCase{"surface.ugrid", {"surface.ugrid", "sep.ugrid", "-br", "-idr"},
                   "surface_br_idr.txt"},
        // A surface writer: element lines 0, Total Elements the element
        // total, Nodes the nodes written.
        ReportCase{"mixed_block.ugrid", {"mixed_block.ugrid", "vol.surf"}, "volume_to_surf.txt"}),
    [](const testing::TestParamInfo<ReportCase>& i) { return jxt::case_name(i.param.golden); });

// With the message switch off nothing at all is printed, not even a CPU
// time.
TEST(ConvertReport, MessageSwitchOffPrintsNothing) {
  jxt::TempDir d;
  std::string in = d.file("in.ugrid");
  jxt::write_file(in, jxt::read_file(jxt::example_grid()));
  GridArrays g;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // Quiet, every optional array, no converter flag.
  int r = jx_io_read_grid_file(in, /*Message_Flag=*/0, /*BL_Thickness_Flag=*/1,
                               /*Initial_Normal_Spacing_Flag=*/1, /*Surf_Grid_BC_Flag_Flag=*/1,
                               /*Surf_ID_Flag=*/1, /*Surf_Reconnection_Flag_Flag=*/1,
                               /*Vol_ID_Flag=*/1, /*Bnd_Only_Flag=*/0, /*No_Quad_Flag=*/0,
                               /*Renumber_ID_Flag=*/0, /*Separate_by_ID_Flag=*/0, g);
  int w = r == 0 ? jx_io_write_grid_file(d.file("out.b4.ugrid"), 0, g) : r;
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(r, 0);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
  EXPECT_EQ(g.Number_of_Vol_Tets, 742);
  EXPECT_TRUE(jxt::file_exists(d.file("out.b4.ugrid")));
}

// A name that is not a 3D grid type is no error for the dispatch: -1, silent.
TEST(ConvertReport, OtherKindsAreNotGridFiles) {
  GridArrays g;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(jx_io_read_grid_file("a.snode", 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, g), -1);
  EXPECT_EQ(jx_io_write_grid_file("a.ufunc", 1, g), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace

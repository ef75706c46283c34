// Help output of the converter: the usage line and the parameter listings
// of jx_convert with no arguments, -h, -help, -h_all and -help_all, and the
// full listings (levels 3 and 4, with the "do not change" group) called
// directly over the converter's definitions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"
#include "jx/jx_param.h"
#include "support/test_support.h"

namespace {

std::string golden(const char* name) { return jxt::read_file(jxt::data_path(name)); }

// The listing alone, printed in this process from a registry with the
// program parameters and the converter's definitions.
std::string listing(int level) {
  jx_param_clear_def_routines();
  jx_param_add_def_routine(jx_convert_def_params);
  char prog[] = "jx_convert";
  char* argv[] = {prog, nullptr};
  ParamStruct* p = nullptr;
  EXPECT_EQ(jx_param_setup(argv, 1, 0, 0, &p), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(jx_param_help_list(level, p), 0);
  std::string out = testing::internal::GetCapturedStdout();
  jx_param_free(p);
  jx_param_clear_def_routines();
  return out;
}

TEST(ConverterHelp, LevelsThroughTheProgram) {
  struct Row {
    std::vector<std::string> args;
    const char* golden;
  };
  const Row rows[] = {
      {{}, "help/overview.txt"},              // no arguments: level -1
      {{"-h"}, "help/summary.txt"},           // level 1
      {{"-help"}, "help/documentation.txt"},  // level 2
      {{"-h_all"}, "help/summary.txt"},       // 3 is shown as 1
      {{"-help_all"}, "help/documentation.txt"},
      // Settings go after the two names: a word before them that does not
      // begin with "-" is taken as a file name.
      {{"a.ugrid", "b.ugrid", "Help_Flag=4"}, "help/documentation.txt"},
      {{"a.ugrid", "b.ugrid", "Help_Flag=9"}, "help/documentation.txt"},  // 4, shown as 2
      {{"a.ugrid", "b.ugrid", "-mmsg", "2", "-h"}, "help/summary.txt"},
  };
  jxt::TempDir dir;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.golden + std::string(" ") + (r.args.empty() ? "" : r.args.back()));
    jxt::RunResult run = jxt::run_jx(r.args, dir.path());
    EXPECT_EQ(run.status, 255);  // help only: result -1
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, golden(r.golden));
  }
}

TEST(ConverterHelp, HelpWithFileNamesConvertsNothing) {
  jxt::TempDir dir;
  jxt::write_file(dir.file("in.ugrid"), "1 1 0 0 0 0 0\n0 0 0\n1 1 1\n1\n");
  for (const char* option : {"-h", "-help"}) {
    jxt::RunResult run = jxt::run_jx({"in.ugrid", "out.ugrid", option}, dir.path());
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, golden(option[2] ? "help/documentation.txt" : "help/summary.txt"));
    EXPECT_FALSE(jxt::file_exists(dir.file("out.ugrid")));
  }
}

TEST(ConverterHelp, BadArgumentsPrintNoHelp) {
  jxt::TempDir dir;
  jxt::RunResult run = jxt::run_jx({"a.ugrid", "b.ugrid", "-h", "Bogus_Name=1"}, dir.path());
  EXPECT_EQ(run.status, 434 & 0xFF);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "JX PARAM : Bogus_Name                  = UNKNOWN PARAMETER NAME\n"
            "*** ERROR 434: error in input parameters ***\n");
}

TEST(ConverterHelp, FullLevelsListTheDoNotChangeGroup) {
  EXPECT_EQ(listing(3), golden("help/list_level3.txt"));
  EXPECT_EQ(listing(4), golden("help/list_level4.txt"));
  // Levels 1 and 2 of the listing are the program's output without the
  // usage line and the program description.
  std::string summary = golden("help/summary.txt");
  EXPECT_EQ(" \njx_convert [input_file] [output_file] [param_options]\n \n" + listing(1), summary);
  EXPECT_EQ(" \njx_convert [input_file] [output_file] [param_options]\n \n"
            "Convert standard JX_IO file types. \n" +
                listing(2),
            golden("help/documentation.txt"));
}

TEST(ConverterHelp, LevelZeroPrintsNothing) {
  jx_param_add_def_routine(jx_convert_def_params);
  char prog[] = "/some/dir/jx_convert";
  char* argv[] = {prog, nullptr};
  testing::internal::CaptureStdout();
  EXPECT_EQ(jx_param_help(0, argv, 1, "[input_file] [output_file]", "x"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // The usage line names the program without its directory.
  testing::internal::CaptureStdout();
  EXPECT_EQ(jx_param_help(-1, argv, 1, "[input_file] [output_file]", "x"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout().substr(0, 58),
            " \njx_convert [input_file] [output_file] [param_options]\n \n");
  jx_param_clear_def_routines();
}

}  // namespace

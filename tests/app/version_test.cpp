// Version options of the program entry, run end to end, and the mapping of
// run results to exit statuses.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "app/app.h"
#include "support/test_support.h"

namespace {

// Both spellings print the single jx_io version line and exit with 0.
TEST(Version, VerPrintsTheJxIoVersionOnly) {
  for (const char* opt : {"-ver", "--ver"}) {
    auto r = jxt::run_jx({opt});
    EXPECT_EQ(r.status, 0) << opt;
    EXPECT_EQ(r.out, "5.35.2\n") << opt;
    EXPECT_EQ(r.err, "") << opt;
  }
}

TEST(Version, BuildPrintsTheBuildNumberOnly) {
  for (const char* opt : {"-build", "--build"}) {
    // The extra "ignored" argument shows that words after the option are not acted on.
    auto r = jxt::run_jx({opt, "ignored"});
    EXPECT_EQ(r.status, 0) << opt;
    EXPECT_EQ(r.out, "28.225.45\n") << opt;
    EXPECT_EQ(r.err, "") << opt;
  }
}

std::string pad80(const std::string& s) {
  std::string out = s;
  // resize pads with spaces to exactly 80 columns; a longer string would be cut to 80.
  out.resize(80, ' ');
  return out;
}

TEST(Version, VersionListsSevenModulesAndTheBuildNumber) {
  struct Module {
    const char* name;
    const char* number;
    const char* date;
  };
  const Module modules[] = {
      {"jx_io", "5.35.2", "07/08/25 @ 01:37AM"},   {"jx_cpp", "1.4.4", "11/20/22 @ 07:14PM"},
      {"jx3", "5.0.2", "09/08/25 @ 02:20PM"},      {"jx2", "3.52.10", "04/22/24 @ 01:31AM"},
      {"jx", "4.52.21", "10/02/25 @ 12:39AM"},     {"cgns", "3.2.3", "02/20/16 @ 12:22AM"},
      {"mesh_jx_io", "7.80.3", "09/08/25 @ 02:21PM"},
  };
  // The date and time vary with each build, so only their shape is checked. The 30-column label
  // plus 18 characters of date and time, plus 32 spaces, makes the 80 columns the other lines
  // have.
  const std::regex compile_date(R"(Lib Info     : Compile Date   (0[1-9]|1[0-2])/[0-3][0-9]/[0-9]{2} @ (0[1-9]|1[0-2]):[0-5][0-9](AM|PM) {32})");

  for (const char* opt : {"-version", "--version"}) {
    SCOPED_TRACE(opt);
    auto r = jxt::run_jx({opt});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::vector<std::string> l = jxt::lines(r.out);
    // Each of the seven modules has six lines (blank, name, version, date, OS, compile date), and
    // two build lines follow: 7 * 6 + 2 = 44, which puts the build lines at 42 and 43.
    ASSERT_EQ(l.size(), 7u * 6u + 2u);
    for (size_t m = 0; m < 7; ++m) {
      SCOPED_TRACE(modules[m].name);
      // b points at a module's first line; for module 2 (jx3) that is l[12], and its block covers
      // l[12] to l[17].
      const std::string* b = &l[m * 6];
      EXPECT_EQ(b[0], " ");
      EXPECT_EQ(b[1], std::string("Lib Info     : Library Name   ") + modules[m].name);
      EXPECT_EQ(b[2], pad80(std::string("Lib Info     : Version Number ") + modules[m].number));
      EXPECT_EQ(b[3], pad80(std::string("Lib Info     : Version Date   ") + modules[m].date));
      EXPECT_EQ(b[4], pad80("Lib Info     : Compile OS     Linux"));
      EXPECT_TRUE(std::regex_match(b[5], compile_date)) << b[5];
    }
    EXPECT_EQ(l[42], " ");
    EXPECT_EQ(l[43], "Executable   : Build Number   28.225.45");
  }
}

TEST(Version, OptionsCountOnlyAsFirstArgument) {
  // Passed on to the driver like any other argument: no listing.
  for (const char* opt : {"-version", "-ver", "-build"}) {
    // These options are recognised only as the first argument; here they follow "x", so none of
    // the version text may appear.
    auto r = jxt::run_jx({"x", opt});
    EXPECT_EQ(r.out.find("Lib Info"), std::string::npos) << opt;
    EXPECT_EQ(r.out.find("28.225.45"), std::string::npos) << opt;
    EXPECT_EQ(r.out.find("5.35.2\n"), std::string::npos) << opt;
  }
}

TEST(ExitStatus, LowEightBitsButNeverZeroForAnError) {
  // The low eight bits of the result are used, but a non-zero result whose low byte is 0 becomes
  // 1. So 609 gives 97, -1 gives 255, and 256, -256 and 100608 (393 * 256) all give 1.
  const std::vector<std::pair<int, int>> cases = {
      {0, 0},        {1, 1},       {-1, 255},    {609, 97},    {416, 160},
      {419, 163},    {100608, 1},  {256, 1},     {512, 1},     {100411, 59},
      {255, 255},    {-256, 1},    {433, 177},   {100607, 255},
  };
  for (const auto& [result, status] : cases) EXPECT_EQ(jx_exit_status(result), status) << result;
}

}  // namespace

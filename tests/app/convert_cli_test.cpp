// End-to-end tests of the 3D conversion driver: name checks, case-name
// substitution, kind checks, TMP refusal, compression suffixes, backups,
// output errors and exit statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/convert_ugrid_text.h"
#include "support/test_support.h"

namespace {

using jxt::RunResult;
using jxt::TempDir;

// A small surface grid: one quad split into two trias (IDs 1, 2) plus a quad.
const char* kSurfGrid =
    "6 2 1 0 0 0 0\n"
    "0 0 0\n1 0 0\n1 1 0\n0 1 0\n2 0 0\n2 1 0\n"
    "1 2 3\n1 3 4\n"
    "2 5 6 3\n"
    "1\n2\n3\n";

// The shell and the test runner see only the low 8 bits of an exit code, so each expected status
// is the error number reduced that way; for example 602 gives 90, 609 gives 97 and 615 gives 103.
int exit_of(int error) { return error & 0xFF; }

// With only the input name given, the run must end with status 90 and one stderr line, the 602
// message.
TEST(ConvertCli, BothNamesAreRequired) {
  TempDir d;
  jxt::write_file(d.file("a.ugrid"), kSurfGrid);
  RunResult r = jxt::run_jx({"a.ugrid"}, d.path());
  EXPECT_EQ(r.status, exit_of(602));
  EXPECT_EQ(r.err, "*** ERROR 602 : both input and output file names must be specified ***\n");
}

// Kind checks and unknown suffixes fail before any file is opened: the
// input does not exist and nothing appears in the directory.
struct KindCase {
  // The two names are passed as the only arguments. The error number's low byte is the expected
  // exit status, and first_line is the whole first stderr line without its newline.
  const char* input;
  const char* output;
  int error;
  const char* first_line;
};

// Each instance creates its own empty TempDir, so no input file ever exists in these cases.
class ConvertKinds : public testing::TestWithParam<KindCase> {};

TEST_P(ConvertKinds, FailsBeforeOpeningAnyFile) {
  const KindCase& c = GetParam();
  TempDir d;
  // The directory is empty, so reaching the open would print "unable to open". Its absence shows
  // the name and kind checks ran first.
  RunResult r = jxt::run_jx({c.input, c.output}, d.path());
  EXPECT_EQ(r.status, exit_of(c.error));
  // This is an ASSERT, so an empty stderr stops the test before the [0] index below.
  ASSERT_FALSE(jxt::lines(r.err).empty());
  EXPECT_EQ(jxt::lines(r.err)[0], c.first_line);
  EXPECT_EQ(r.err.find("unable to open"), std::string::npos);
  // No output, backup or scratch file may have been created.
  EXPECT_TRUE(jxt::dir_entries(d.path()).empty());
  // A missing INPUT GRID report on stdout shows the grid read never started.
  EXPECT_EQ(r.out.find("INPUT GRID"), std::string::npos);
}

// Each test name is the sanitized "input_to_output" text plus the row index, so rows that reduce
// to the same case name still get distinct names.
INSTANTIATE_TEST_SUITE_P(
    Table, ConvertKinds,
    testing::Values(
        KindCase{"a.ugrid", "a.snode", 603,
                 "*** ERROR 603 : if input is a grid file then output must be also ***"},
        KindCase{"a.surf", "a.ufunc", 603,
                 "*** ERROR 603 : if input is a grid file then output must be also ***"},
        KindCase{"a.snode", "a.ugrid", 604,
                 "*** ERROR 604 : if input is a node file then output must be also ***"},
        KindCase{"a.split", "a.ufunc", 605,
                 "*** ERROR 605 : if input is a function file then output must be also ***"},
        KindCase{"a.ufunc", "a.ugrid", 605,
                 "*** ERROR 605 : if input is a function file then output must be also ***"},
        KindCase{"a.tags", "a.ugrid", 624,
                 "*** ERROR 624 : file is not a grid, node or function data type ***"},
        KindCase{"a.ugrid", "a.xyz", 611, "*** ERROR 611 : file has an unknown file type ***"},
        KindCase{"a.ugrid", "a.bedge", 611, "*** ERROR 611 : file has an unknown file type ***"},
        KindCase{"a.ugrid", "@.xyz", 611, "*** ERROR 611 : file has an unknown file type ***"},
        KindCase{"a.b8l.ugrid", "b.ugrid", 433,
                 "*** ERROR 433 : .b8l file format not valid in 32-bit int mode ***"},
        KindCase{"a.ugrid", "b.lb8l.ugrid", 433,
                 "*** ERROR 433 : .lb8l file format not valid in 32-bit int mode ***"},
        // TMP mode: the split's own errors first, then the refusal.
        KindCase{"a.ugrid", "b.tmp.lb8.ugrid", 636,
                 "*** ERROR 636 : Binary TMP file mode. files must use C binary double file "
                 "format ***"},
        KindCase{"a.ugrid", "b.tmp.b8.ugrid", 617,
                 "*** ERROR 617 : TMP file mode is not available for command-line conversion "
                 "***"},
        KindCase{"a.tmp.b8.ugrid", "b.ugrid", 617,
                 "*** ERROR 617 : TMP file mode is not available for command-line conversion "
                 "***"}),
    [](const testing::TestParamInfo<KindCase>& i) { return jxt::case_name(std::string(i.param.input) + "_to_" + i.param.output) + "_" + std::to_string(i.index); });

// Besides the 617 line, the refusal prints a second line naming the output file that asked for TMP
// mode.
TEST(ConvertCli, TmpRefusalNamesTheFile) {
  TempDir d;
  jxt::write_file(d.file("a.ugrid"), kSurfGrid);
  RunResult r = jxt::run_jx({"a.ugrid", "b.tmp.b8.ugrid"}, d.path());
  EXPECT_EQ(jxt::lines(r.err),
            (std::vector<std::string>{
                "*** ERROR 617 : TMP file mode is not available for command-line conversion ***",
                "*** b.tmp.b8.ugrid ***"}));
  // Only the input is left in the directory, so the refusal came before any write or backup.
  EXPECT_EQ(jxt::dir_entries(d.path()), std::vector<std::string>{"a.ugrid"});
}

// "@" takes the input's case name, directory part included, and keeps the
// output's own format, type and compression suffixes.
TEST(ConvertCli, AtCaseNameTakesTheInputsCaseName) {
  TempDir d;
  std::filesystem::create_directory(d.file("sub"));
  jxt::write_file(d.file("sub/case.ugrid"), kSurfGrid);
  // The case name of "sub/case.ugrid" is "sub/case". Substituting it for "@" in "@.lb8.ugrid"
  // gives "sub/case.lb8.ugrid".
  RunResult r = jxt::run_jx({"sub/case.ugrid", "@.lb8.ugrid"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(jxt::file_exists(d.file("sub/case.lb8.ugrid")));
  EXPECT_FALSE(jxt::file_exists(d.file("@.lb8.ugrid")));
  // The report prints the name after substitution, not the "@" form.
  EXPECT_NE(r.out.find("JX_IO    : Grid File Name    = sub/case.lb8.ugrid\n"), std::string::npos);

  // The input's compression suffix is not carried over; the output's is.
  jxt::write_file(d.file("sub/gz.ugrid.gz"), jxt::system_compress("/bin/gzip", d.file("sub/case.ugrid")));
  // The case name of "sub/gz.ugrid.gz" is "sub/gz", with both ".ugrid" and ".gz" stripped. The
  // output's own ".b8.ugrid.bz2" is then added, giving "sub/gz.b8.ugrid.bz2".
  r = jxt::run_jx({"sub/gz.ugrid.gz", "@.b8.ugrid.bz2"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(jxt::file_exists(d.file("sub/gz.b8.ugrid.bz2")));
  EXPECT_FALSE(jxt::file_exists(d.file("sub/gz.b8.ugrid")));
  EXPECT_NE(r.out.find("JX_IO    : Grid File Name    = sub/gz.b8.ugrid.bz2\n"), std::string::npos);

  // A directory part in the output name is not the "@" case name.
  r = jxt::run_jx({"sub/case.ugrid", "sub/@.ugrid"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(jxt::file_exists(d.file("sub/@.ugrid")));
}

TEST(ConvertCli, DamagedCompressedInputIsRefused) {
  TempDir d;
  jxt::write_file(d.file("a.ugrid"), kSurfGrid);
  // These bytes are not gzip data. A valid a.ugrid sits beside them, so any fallback to the
  // uncompressed name would make the run succeed.
  jxt::write_file(d.file("a.ugrid.gz"), "compressed bytes");
  RunResult r = jxt::run_jx({"a.ugrid.gz", "b.ugrid"}, d.path());
  EXPECT_EQ(r.status, exit_of(609));
  std::vector<std::string> err = jxt::lines(r.err);
  ASSERT_EQ(err.size(), 2u) << r.err;
  EXPECT_EQ(err[0], "*** ERROR 609 : error reading grid file ***");
  // rfind(prefix, 0) == 0 is a starts-with test. The reason in the parentheses is left unchecked.
  EXPECT_EQ(err[1].rfind("*** a.ugrid.gz: compressed data is damaged (", 0), 0u) << err[1];
  EXPECT_FALSE(jxt::file_exists(d.file("b.ugrid")));

  // Neither file: the ordinary open error.
  r = jxt::run_jx({"c.ugrid.gz", "b.ugrid"}, d.path());
  EXPECT_EQ(r.status, exit_of(609));
  EXPECT_EQ(jxt::lines(r.err),
            std::vector<std::string>{"*** ERROR 609 : unable to open grid file ***"});
}

TEST(ConvertCli, CompressedNamesAreReadAndWrittenAndReportTheDataFile) {
  TempDir d;
  jxt::write_file(d.file("plain.ugrid"), kSurfGrid);
  jxt::write_file(d.file("a.ugrid.gz"), jxt::system_compress("/bin/gzip", d.file("plain.ugrid")));
  // The uncompressed name holds text that is not a grid. The conversion can only succeed if the
  // ".gz" file is the one read.
  jxt::write_file(d.file("a.ugrid"), "not read\n");
  jxt::write_file(d.file("b.ugrid.gz"), "old output\n");
  RunResult r = jxt::run_jx({"a.ugrid.gz", "b.ugrid.gz"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> out = jxt::lines(r.out);
  auto has = [&](const std::string& line) {
    return std::find(out.begin(), out.end(), line) != out.end();
  };
  // The report gives both the name as typed and the data file name, which is the same name without
  // its compression suffix.
  EXPECT_TRUE(has("JX_IO    : Grid File Name    = a.ugrid.gz"));
  EXPECT_TRUE(has("JX_IO    : Data File Name    = a.ugrid"));
  EXPECT_TRUE(has("JX_IO    : Grid File Name    = b.ugrid.gz"));
  EXPECT_TRUE(has("JX_IO    : Data File Name    = b.ugrid"));
  // The file replaced is the one named; that is the one backed up.
  EXPECT_EQ(jxt::read_file(d.file("b.ugrid.gz.bak")), "old output\n");
  // The data file name is only reported; no uncompressed b.ugrid is written.
  EXPECT_FALSE(jxt::file_exists(d.file("b.ugrid")));
  jxt::UgridText u = jxt::parse_ugrid(jxt::system_decompress(d.file("b.ugrid.gz")));
  EXPECT_TRUE(u.ok);
  // The decompressed output parses as a grid with kSurfGrid's 2 trias.
  EXPECT_EQ(u.trias, 2);
}

TEST(ConvertCli, ExistingOutputIsBackedUpAndInputIsKept) {
  TempDir d;
  jxt::write_file(d.file("a.ugrid"), kSurfGrid);
  RunResult r = jxt::run_jx({"a.ugrid", "b.lb8.ugrid"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  std::string first = jxt::read_file(d.file("b.lb8.ugrid"));
  // The first run replaces nothing, so no backup exists yet.
  EXPECT_FALSE(jxt::file_exists(d.file("b.lb8.ugrid.bak")));
  r = jxt::run_jx({"a.ugrid", "b.lb8.ugrid"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  // The second run moves the first run's bytes to ".bak" before writing.
  EXPECT_EQ(jxt::read_file(d.file("b.lb8.ugrid.bak")), first);
  EXPECT_EQ(jxt::read_file(d.file("a.ugrid")), kSurfGrid);
  // No scratch file of the backup is left behind.
  for (const std::string& n : jxt::dir_entries(d.path()))
    EXPECT_EQ(n.find(".bak."), std::string::npos) << n;
}

// Write and close errors are errors: a full device and a missing directory.
TEST(ConvertCli, OutputErrorsFailWith615) {
  TempDir d;
  jxt::write_file(d.file("a.ugrid"), jxt::read_file(jxt::example_grid()));
  // Opening /dev/full through a symlink succeeds, but every write fails with "No space left on
  // device". This checks the text layout and the lb8 binary layout.
  ASSERT_EQ(::symlink("/dev/full", d.file("full.ugrid").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/full", d.file("full.lb8.ugrid").c_str()), 0);
  for (const char* out : {"full.ugrid", "full.lb8.ugrid"}) {
    RunResult r = jxt::run_jx({"a.ugrid", out}, d.path());
    EXPECT_EQ(r.status, exit_of(615)) << out;
    EXPECT_EQ(jxt::lines(r.err),
              std::vector<std::string>({"*** ERROR 615 : error writing output grid file ***",
                                        "*** " + std::string(out) + ": No space left on device ***"}))
        << out;
    // The OUTPUT GRID header has been printed, but the "Int. Faces" report line never appears.
    EXPECT_NE(r.out.find("JX_IO    : OUTPUT GRID"), std::string::npos);
    EXPECT_EQ(r.out.find("Int. Faces"), std::string::npos);
    // The failed write leaves no backup of the symlinked output name.
    EXPECT_FALSE(jxt::file_exists(d.file(std::string(out) + ".bak")));
  }
  // The directory is missing, so the open itself fails and the message is the open error rather
  // than the write error.
  RunResult r = jxt::run_jx({"a.ugrid", "no_such_dir/b.ugrid"}, d.path());
  EXPECT_EQ(r.status, exit_of(615));
  EXPECT_EQ(jxt::lines(r.err),
            std::vector<std::string>({"*** ERROR 615 : unable to open output grid file ***",
                                      "*** no_such_dir/b.ugrid: No such file or directory ***"}));
}

TEST(ConvertCli, UnbuiltTypesAreUnknownGridTypes) {
  TempDir d;
  jxt::write_file(d.file("a.ugrid"), kSurfGrid);
  jxt::write_file(d.file("a.fluent.cas"), "x");
  // An output-only type read as input.
  RunResult r = jxt::run_jx({"a.fluent.cas", "b.ugrid"}, d.path());
  // The ".fluent.cas" name is refused as an input type with 609, and only that one line is
  // printed.
  EXPECT_EQ(r.status, exit_of(609));
  EXPECT_EQ(jxt::lines(r.err),
            std::vector<std::string>{"*** ERROR 609 : unknown input grid file type ***"});
}

TEST(ConvertCli, MissingInputFails) {
  TempDir d;
  RunResult r = jxt::run_jx({"none.ugrid", "b.ugrid"}, d.path());
  EXPECT_EQ(r.status, exit_of(609));
  EXPECT_EQ(jxt::lines(r.err),
            std::vector<std::string>{"*** ERROR 609 : unable to open grid file ***"});
  // A missing input leaves the directory empty: no output and no backup.
  EXPECT_TRUE(jxt::dir_entries(d.path()).empty());
}

}  // namespace

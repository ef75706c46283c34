// SPLIT data files end to end: a chain of conversions through every layout
// with the binary bytes built independently, compression and 4-byte-real
// suffixes, the report lines, and malformed files.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/convert_ugrid_text.h"
#include "support/test_support.h"

namespace {

// The integers of an ASCII SPLIT file in file order (count first).
std::vector<int32_t> ints_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<int32_t> v;
  for (long x; in >> x;) v.push_back(static_cast<int32_t>(x));
  return v;
}

std::string binary(const std::vector<int32_t>& v, bool big) {
  std::string out;
  for (int32_t x : v) {
    const uint32_t u = static_cast<uint32_t>(x);
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>(u >> (big ? 24 - 8 * k : 8 * k)));
  }
  return out;
}

std::string report(const char* direction, const std::string& name, int count) {
  char c[32];
  std::snprintf(c, sizeof c, "%10i", count);
  return std::string(" \nJX3      : ") + direction + " SPLIT DATA\n \nJX3      : Split File Name   = " +
         name + "\nJX3      : Hex-Split-Faces   =" + c + "\n";
}

}  // namespace

// ASCII -> .b8 -> .lb8 -> .r8 -> .lr8 -> .b4 -> .lr4 -> ASCII: every binary
// file holds exactly the count and the entries as 4-byte integers in its
// byte order, and the chain ends with the original text.
TEST(ConvertSplit, ChainThroughEveryLayout) {
  jxt::TempDir d;
  const std::string src = jxt::read_file(jxt::data_path("split/block.split"));
  const std::vector<int32_t> values = ints_of(src);
  ASSERT_EQ(values.size(), 1u + 11u * values[0]);
  jxt::write_file(d.file("s0.split"), src);
  struct Step {
    const char* format;
    int order;  // 0 ASCII, 1 big endian, 2 little endian
  } steps[] = {{".b8", 1}, {".lb8", 2}, {".r8", 1}, {".lr8", 2}, {".b4", 1}, {".lr4", 2}, {"", 0}};
  std::string previous = "s0.split";
  int k = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.format);
    const std::string next = "s" + std::to_string(++k) + s.format + ".split";
    jxt::RunResult r = jxt::run_jx({previous, next}, d.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, report("INPUT", previous, 7) + report("OUTPUT", next, 7));
    const std::string bytes = jxt::read_file(d.file(next));
    if (s.order == 0)
      EXPECT_EQ(bytes, src);
    else
      EXPECT_EQ(bytes, binary(values, s.order == 1));
    previous = next;
  }
}

// The display name is the file name without its directory.
TEST(ConvertSplit, DisplayNameWithoutDirectory) {
  jxt::TempDir d;
  jxt::write_file(d.file("block.split"), jxt::read_file(jxt::data_path("split/block.split")));
  jxt::RunResult r = jxt::run_jx({d.file("block.split"), d.file("copy.lb8.split")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, report("INPUT", "block.split", 7) + report("OUTPUT", "copy.lb8.split", 7));
}

// A compressed output name is written compressed and read back.
TEST(ConvertSplit, CompressedOutputName) {
  jxt::TempDir d;
  const std::string src = jxt::read_file(jxt::data_path("split/block.split"));
  jxt::write_file(d.file("a.split"), src);
  jxt::RunResult r = jxt::run_jx({"a.split", "b.split.gz"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(jxt::system_decompress(d.file("b.split.gz")), src);
  EXPECT_FALSE(jxt::file_exists(d.file("b.split")));
  EXPECT_EQ(r.out, report("INPUT", "a.split", 7) +
                       " \nJX3      : OUTPUT SPLIT DATA\n \nJX3      : Split File Name   = b.split.gz\n"
                       "JX_IO    : Data File Name    = b.split\n"
                       "JX3      : Hex-Split-Faces   =         7\n");
  // And back, through the compressed name of the input.
  r = jxt::run_jx({"b.split.gz", "c.split"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(jxt::read_file(d.file("c.split")), src);
}

// Zero entries read fine and write a file of count 0, which replaces an
// older output of the name (kept as its backup).
TEST(ConvertSplit, ZeroEntries) {
  jxt::TempDir d;
  jxt::write_file(d.file("z.split"), "0\n");
  const std::string older = binary({1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, true);
  jxt::write_file(d.file("o.b8.split"), older);
  jxt::RunResult r = jxt::run_jx({"z.split", "o.b8.split"}, d.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, report("INPUT", "z.split", 0) + report("OUTPUT", "o.b8.split", 0));
  EXPECT_EQ(jxt::read_file(d.file("o.b8.split")), binary({0}, true));
  EXPECT_EQ(jxt::read_file(d.file("o.b8.split.bak")), older);
  // And back to ASCII.
  r = jxt::run_jx({"o.b8.split", "z2.split"}, d.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(jxt::read_file(d.file("z2.split")), "0\n");
}

TEST(ConvertSplit, Failures) {
  const std::string e = "1 2 3 4 5 6 7 8 9 10 11\n";
  struct Case {
    const char* what;
    const char* input;
    std::string bytes;
    const char* output;
    int status;
    const char* err;
  } cases[] = {
      {"count larger than the entries", "a.split", "3\n" + e + e, "b.split", 367,
       "*** ERROR 367 : error reading SPLIT data file ***\n"},
      {"truncated entry", "a.split", "2\n" + e + "1 2 3", "b.split", 367,
       "*** ERROR 367 : error reading SPLIT data file ***\n"},
      {"garbage token", "a.split", "1\n1 2 3 4 5 6 7 8 9 1O 11\n", "b.split", 367,
       "*** ERROR 367 : error reading SPLIT data file ***\n"},
      {"negative count", "a.split", "-1\n", "b.split", 367,
       "*** ERROR 367 : error reading SPLIT data file ***\n"},
      {"huge binary count", "a.b8.split", binary({1 << 30}, true), "b.split", 367,
       "*** ERROR 367 : error reading SPLIT data file ***\n"},
      {"truncated binary file", "a.lb8.split", binary({2, 1, 2, 3}, false), "b.split", 367,
       "*** ERROR 367 : error reading SPLIT data file ***\n"},
      {"missing input", "none.split", "", "b.split", 366,
       "*** ERROR 366 : error opening SPLIT data file ***\n"},
      {"SPLIT to function", "a.split", "1\n" + e, "b.ufunc", 605,
       "*** ERROR 605 : if input is a function file then output must be also ***\n"},
      {"64-bit integer format", "a.b8l.split", "", "b.split", 433,
       "*** ERROR 433 : .b8l file format not valid in 32-bit int mode ***\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    jxt::TempDir d;
    if (std::string(c.input) != "none.split") jxt::write_file(d.file(c.input), c.bytes);
    jxt::RunResult r = jxt::run_jx({c.input, c.output}, d.path());
    EXPECT_EQ(r.status, jx_exit_status(c.status));
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(jxt::file_exists(d.file(c.output)));
  }
}

// An output that cannot be opened.
TEST(ConvertSplit, OutputCannotBeOpened) {
  jxt::TempDir d;
  jxt::write_file(d.file("a.split"), jxt::read_file(jxt::data_path("split/block.split")));
  jxt::RunResult r = jxt::run_jx({"a.split", "no/such/dir/b.split"}, d.path());
  EXPECT_EQ(r.status, jx_exit_status(346));
  EXPECT_EQ(r.err,
            "*** ERROR 346 : error opening SPLIT data file ***\n"
            "*** no/such/dir/b.split: No such file or directory ***\n");
}

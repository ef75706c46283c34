// SPLIT data files: round trips through every layout with the binary bytes
// built independently, the report lines, name handling, and malformed files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "jx/jx.h"
#include "jx3/jx3_split.h"
#include "support/test_support.h"

namespace {

// Every malformed read must give exactly this single line on stderr.
const char kReadError[] = "*** ERROR 367 : error reading SPLIT data file ***\n";

// n entries whose values differ everywhere and include negative and large
// numbers, so that a swapped or misplaced byte shows.
SplitData make_entries(int n) {
  SplitData s;
  int err = 0;
  // Arrays have n+1 slots so entries are numbered 1..n; slot 0 is not used.
  s.Number_of_Split_Faces = n;
  s.Split_Int_1.alloc(&err, n + 1);
  s.Split_Int_2.alloc(&err, n + 1);
  s.Split_Int_9.alloc(&err, n + 1);
  for (int i = 1; i <= n; ++i) {
    s.Split_Int_1[i] = 1000 * i + 1;
    // Values cycle through -1 to -7.
    s.Split_Int_2[i] = -(i % 7) - 1;
    for (int k = 0; k < 9; ++k) {
      // The product wraps in 32 bits, and the XOR changes the top byte for each k, so some values
      // turn negative after the cast. For example, i=1, k=0 gives 16777259, that is 0x0100002B.
      const uint32_t v = (static_cast<uint32_t>(i) * 16777259u + k * 65599u) ^ (uint32_t(k) << 24);
      s.Split_Int_9[i][k] = static_cast<int>(v);
    }
  }
  // err is checked once, after all three allocations.
  EXPECT_EQ(err, 0);
  return s;
}

// The eleven integers of entry i in file order.
std::vector<int32_t> entry(const SplitData& s, int i) {
  // File order within an entry: Split_Int_1, Split_Int_2, then the nine of Split_Int_9, eleven in
  // all.
  std::vector<int32_t> e = {s.Split_Int_1[i], s.Split_Int_2[i]};
  for (int v : s.Split_Int_9[i]) e.push_back(v);
  return e;
}

// 4-byte integers written byte by byte in the named order.
void put32(std::string& out, int32_t v, bool big) {
  // Builds the bytes with shifts, so the result does not depend on the host's byte order. For
  // example, 1 gives 00 00 00 01 when big and 01 00 00 00 when little.
  const uint32_t u = static_cast<uint32_t>(v);
  for (int k = 0; k < 4; ++k) {
    const int shift = big ? 24 - 8 * k : 8 * k;
    out.push_back(static_cast<char>((u >> shift) & 0xFF));
  }
}

// No record markers: a 4-byte count, then 44 bytes per entry, so 4+44n bytes in all.
std::string expected_binary(const SplitData& s, bool big) {
  std::string out;
  put32(out, s.Number_of_Split_Faces, big);
  for (int i = 1; i <= s.Number_of_Split_Faces; ++i)
    for (int32_t v : entry(s, i)) put32(out, v, big);
  return out;
}

// A count line, then one line per entry with single blanks between the numbers.
std::string expected_ascii(const SplitData& s) {
  std::string out = std::to_string(s.Number_of_Split_Faces) + "\n";
  for (int i = 1; i <= s.Number_of_Split_Faces; ++i) {
    std::vector<int32_t> e = entry(s, i);
    for (size_t k = 0; k < e.size(); ++k) out += (k ? " " : "") + std::to_string(e[k]);
    out += "\n";
  }
  return out;
}

struct Outcome {
  // Stays -1 only if the call never stores its result.
  int result = -1;
  std::string out, err;
};

Outcome read_split(const std::string& name, SplitData& s, int message_flag = 0) {
  Outcome r;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  r.result = jx3_read_split_data_file(name, message_flag, s);
  r.err = testing::internal::GetCapturedStderr();
  r.out = testing::internal::GetCapturedStdout();
  return r;
}

Outcome write_split(const std::string& name, const SplitData& s, int message_flag = 0) {
  Outcome r;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  r.result = jx3_write_split_data_file(name, message_flag, s);
  r.err = testing::internal::GetCapturedStderr();
  r.out = testing::internal::GetCapturedStdout();
  return r;
}

void expect_same(const SplitData& a, const SplitData& b) {
  ASSERT_EQ(a.Number_of_Split_Faces, b.Number_of_Split_Faces);
  for (int i = 1; i <= a.Number_of_Split_Faces; ++i) ASSERT_EQ(entry(a, i), entry(b, i)) << i;
}

struct LayoutCase {
  const char* format;  // format suffix
  // Every binary suffix maps to one of the two integer byte orders, whatever its real size.
  int layout;          // 0 ASCII, 1 big endian, 2 little endian
};

class SplitFileLayout : public testing::TestWithParam<LayoutCase> {};

// Each layout writes exactly the expected bytes and reads them back.  The
// 4-byte-real suffixes name the same integer stream as their 8-byte
// counterparts; FORTRAN suffixes carry no record lengths.  5000 entries
// cross the block size of the binary reader and writer.
TEST_P(SplitFileLayout, RoundTripAndExactBytes) {
  const LayoutCase c = GetParam();
  // 5000 entries make a file of 220004 bytes in the binary layouts.
  for (int n : {1, 5000}) {
    jxt::TempDir dir;
    // The suffix before ".split" alone selects the layout.
    const std::string name = dir.file(std::string("case") + c.format + ".split");
    SplitData s = make_entries(n);
    Outcome w = write_split(name, s);
    ASSERT_EQ(w.result, 0) << w.err;
    const std::string bytes = jxt::read_file(name);
    if (c.layout == 0)
      EXPECT_EQ(bytes, expected_ascii(s));
    else
      EXPECT_EQ(bytes, expected_binary(s, c.layout == 1));
    SplitData t;
    Outcome r = read_split(name, t);
    ASSERT_EQ(r.result, 0) << r.err;
    expect_same(s, t);
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, SplitFileLayout,
                         testing::Values(LayoutCase{"", 0}, LayoutCase{".b8", 1},
                                         LayoutCase{".lb8", 2}, LayoutCase{".r8", 1},
                                         LayoutCase{".lr8", 2}, LayoutCase{".b4", 1},
                                         LayoutCase{".lb4", 2}, LayoutCase{".r4", 1},
                                         LayoutCase{".lr4", 2}),
    [](const testing::TestParamInfo<LayoutCase>& i) { return jxt::case_name(*i.param.format ? i.param.format + 1 : "ascii"); });

// A file written elsewhere, byte by byte, reads as its entries.
TEST(SplitFileRead, IndependentBigEndianFile) {
  jxt::TempDir dir;
  SplitData s = make_entries(3);
  // A ".r8" name reads the plain big-endian integer stream, with no record markers.
  jxt::write_file(dir.file("x.r8.split"), expected_binary(s, true));
  SplitData t;
  Outcome r = read_split(dir.file("x.r8.split"), t);
  ASSERT_EQ(r.result, 0) << r.err;
  expect_same(s, t);
}

TEST(SplitFileRead, ReportLines) {
  jxt::TempDir dir;
  jxt::write_file(dir.file("c.split"), "2\n1 2 3 4 5 6 7 8 9 10 11\n-1 -2 -3 -4 -5 -6 -7 -8 -9 -10 -11\n");
  SplitData t;
  Outcome r = read_split(dir.file("c.split"), t, 1);
  ASSERT_EQ(r.result, 0) << r.err;
  // The count is right-aligned in a field of nine characters.
  EXPECT_EQ(r.out,
            " \nJX3      : INPUT SPLIT DATA\n \nJX3      : Split File Name   = c.split\n"
            "JX3      : Hex-Split-Faces   =         2\n");
  // The last integer of the second entry.
  EXPECT_EQ(t.Split_Int_9[2][8], -11);
  // Without the switch nothing is printed.
  r = read_split(dir.file("c.split"), t, 0);
  EXPECT_EQ(r.out, "");
}

TEST(SplitFileWrite, ReportLinesAndLongNames) {
  jxt::TempDir dir;
  // The report shows only the first 50 characters of the 70-character base name, without the
  // directory.
  const std::string base = std::string(60, 'a') + ".lb8.split";
  Outcome w = write_split(dir.file(base), make_entries(4), 1);
  ASSERT_EQ(w.result, 0) << w.err;
  EXPECT_EQ(w.out, " \nJX3      : OUTPUT SPLIT DATA\n \nJX3      : Split File Name   = " +
                       std::string(50, 'a') + "\nJX3      : Hex-Split-Faces   =         4\n");
}

TEST(SplitFileRead, ZeroEntries) {
  jxt::TempDir dir;
  for (const char* name : {"z.split", "z.b8.split"}) {
    jxt::write_file(dir.file(name), std::string(name) == "z.split" ? "0\n" : std::string(4, '\0'));
    // Starts with two entries, so the test shows that a zero count clears them.
    SplitData t = make_entries(2);
    Outcome r = read_split(dir.file(name), t);
    EXPECT_EQ(r.result, 0) << r.err;
    EXPECT_EQ(t.Number_of_Split_Faces, 0);
    // A zero count leaves no arrays allocated.
    EXPECT_FALSE(t.Split_Int_1.present());
  }
}

TEST(SplitFileWrite, ZeroEntriesWriteTheCountOnly) {
  jxt::TempDir dir;
  SplitData s;
  // The existing file is replaced by one holding only the count.
  jxt::write_file(dir.file("z.split"), "1\n1 2 3 4 5 6 7 8 9 10 11\n");
  Outcome w = write_split(dir.file("z.split"), s);
  EXPECT_EQ(w.result, 0);
  EXPECT_EQ(jxt::read_file(dir.file("z.split")), "0\n");
  w = write_split(dir.file("z.lb8.split"), s);
  EXPECT_EQ(w.result, 0);
  // The binary zero count is four zero bytes.
  EXPECT_EQ(jxt::read_file(dir.file("z.lb8.split")), std::string(4, '\0'));
}

// A compressed name is written compressed and read back; the report names
// the data file inside it.
TEST(SplitFileNames, CompressionSuffix) {
  jxt::TempDir dir;
  SplitData s = make_entries(2);
  Outcome w = write_split(dir.file("b.split.gz"), s, 1);
  ASSERT_EQ(w.result, 0) << w.err;
  // Only the compressed file is left.
  EXPECT_FALSE(jxt::file_exists(dir.file("b.split")));
  EXPECT_EQ(jxt::system_decompress(dir.file("b.split.gz")), expected_ascii(s));
  EXPECT_NE(w.out.find("JX3      : Split File Name   = b.split.gz\n"
                       "JX_IO    : Data File Name    = " + dir.file("b.split") + "\n"),
            std::string::npos)
      << w.out;
  SplitData t;
  Outcome r = read_split(dir.file("b.split.gz"), t);
  ASSERT_EQ(r.result, 0) << r.err;
  expect_same(s, t);
}

TEST(SplitFileNames, OtherTypesAreLeftAlone) {
  jxt::TempDir dir;
  SplitData s = make_entries(1);
  // Returns 0 yet writes nothing for a name without a split suffix.
  EXPECT_EQ(write_split(dir.file("a.ugrid"), s).result, 0);
  EXPECT_FALSE(jxt::file_exists(dir.file("a.ugrid")));
  SplitData t;
  EXPECT_EQ(read_split(dir.file("a.ugrid"), t).result, 0);
  // Reading such a name also returns 0 and gives no entries.
  EXPECT_EQ(t.Number_of_Split_Faces, 0);
}

TEST(SplitFileNames, SixtyFourBitIntegerFormats) {
  jxt::TempDir dir;
  SplitData t;
  // The name is refused with 433 before any open, since the file does not exist and 366 is not
  // reported.
  Outcome r = read_split(dir.file("a.b8l.split"), t);
  EXPECT_EQ(r.result, 433);
  EXPECT_EQ(write_split(dir.file("a.lb8l.split"), make_entries(1)).result, 433);
}

TEST(SplitFileWrite, BackupOfExistingFile) {
  jxt::TempDir dir;
  jxt::write_file(dir.file("a.split"), "old");
  ASSERT_EQ(write_split(dir.file("a.split"), make_entries(1)).result, 0);
  // The earlier content moves to ".bak" before the new file is written.
  EXPECT_EQ(jxt::read_file(dir.file("a.split.bak")), "old");
}

TEST(SplitFileWrite, OpenAndWriteFailures) {
  jxt::TempDir dir;
  Outcome w = write_split(dir.file("missing/a.split"), make_entries(1));
  // The open error also gives the system's reason on a second line.
  EXPECT_EQ(w.result, 346);
  EXPECT_EQ(w.err, "*** ERROR 346 : error opening SPLIT data file ***\n*** " +
                       dir.file("missing/a.split") + ": No such file or directory ***\n");

  // A full disk: every layout reports it.
  if (!jxt::file_exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const char* name : {"full.split", "full.b8.split"}) {
    // A symlink keeps a ".split" name while the writes go to /dev/full.
    ASSERT_EQ(symlink("/dev/full", dir.file(name).c_str()), 0);
    w = write_split(dir.file(name), make_entries(100));
    EXPECT_EQ(w.result, 347) << name;
    EXPECT_EQ(w.err, "*** ERROR 347 : error writing SPLIT data file ***\n*** " + dir.file(name) +
                         ": No space left on device ***\n");
  }
}

TEST(SplitFileRead, MissingFile) {
  jxt::TempDir dir;
  SplitData t;
  Outcome r = read_split(dir.file("none.split"), t);
  EXPECT_EQ(r.result, 366);
  EXPECT_EQ(r.err, "*** ERROR 366 : error opening SPLIT data file ***\n");
}

// Malformed files fail with 367 and never allocate for a count the file
// cannot hold.
TEST(SplitFileRead, MalformedFiles) {
  const std::string e = "1 2 3 4 5 6 7 8 9 10 11\n";
  std::string big_count;
  // Claims 2e9 entries in a four-byte file.
  put32(big_count, 2000000000, true);
  std::string negative;
  put32(negative, -1, false);
  std::string short_entry;
  // Count 1, then only 10 of the 11 integers.
  put32(short_entry, 1, true);
  for (int k = 0; k < 10; ++k) put32(short_entry, k, true);
  struct Case {
    const char* what;
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty ASCII file", "a.split", ""},
      {"garbage count", "a.split", "x\n" + e},
      {"count larger than the entries", "a.split", "3\n" + e + e},
      {"entry cut short", "a.split", "2\n" + e + "1 2 3 4 5\n"},
      {"garbage in an entry", "a.split", "2\n" + e + "1 2 3 4 5 6 x 8 9 10 11\n"},
      {"real number in an entry", "a.split", "1\n1 2 3 4 5 6 7.5 8 9 10 11\n"},
      {"negative ASCII count", "a.split", "-4\n" + e},
      {"huge ASCII count", "a.split", "2000000000\n" + e},
      {"empty binary file", "a.b8.split", ""},
      {"binary count cut short", "a.b8.split", std::string(2, '\0')},
      {"huge binary count", "a.b8.split", big_count},
      {"negative binary count", "a.lb8.split", negative},
      {"binary entry cut short", "a.b8.split", short_entry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    jxt::TempDir dir;
    jxt::write_file(dir.file(c.name), c.bytes);
    SplitData t;
    // Turns off any injected allocation failure, so only the file content decides the result.
    jx_alloc_fail_after(0);
    Outcome r = read_split(dir.file(c.name), t);
    EXPECT_EQ(r.result, 367);
    EXPECT_EQ(r.err, kReadError);
    // A size of at most 3 allows arrays for a count of 2, since n+1 = 3, but not for the claimed 3
    // or more.
    EXPECT_LE(t.Split_Int_1.size(), 3);
  }
}

TEST(SplitFileRead, AllocationFailure) {
  jxt::TempDir dir;
  jxt::write_file(dir.file("a.split"), "1\n1 2 3 4 5 6 7 8 9 10 11\n");
  SplitData t;
  // With the second allocation made to fail, the read returns the memory error 100344 instead of a
  // read error.
  jx_alloc_fail_after(2);
  Outcome r = read_split(dir.file("a.split"), t);
  jx_alloc_fail_after(0);
  EXPECT_EQ(r.result, 100344);
  EXPECT_EQ(r.err, "*** ERROR 100344 : unable to allocate required memory ***\n");
}

}  // namespace

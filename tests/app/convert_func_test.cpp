// Function file conversions through the real binary.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <string>

#include "support/test_support.h"

namespace {

// A 3D SFUNC field of 2 nodes with one variable of each kind.
const char* kField3D =
    "2 1 1 1 1\n"
    "rho\nvel\ngrad\nmetric\n"
    " 0.1\n -2.5\n"
    " 1 2 3\n 4 5 6\n"
    " 1 2 3 4 5 6 7 8 9\n 9 8 7 6 5 4 3 2 1\n"
    " 1 0 0 1 0 1\n 2 0 0 2 0 2\n";

// Drops every line that mentions CPU Time so the rest of the log can be compared exactly. Each
// kept line gets a newline, even a last line that had none.
std::string strip_cpu(const std::string& out) {
  std::string r;
  for (const std::string& l : jxt::lines(out))
    if (l.find("CPU Time") == std::string::npos) r += l + "\n";
  return r;
}

TEST(ConvertFunc, SfuncToUfuncDropsMatricesAndMetrics) {
  jxt::TempDir dir;
  jxt::write_file(dir.file("a.sfunc"), kField3D);
  jxt::RunResult r = jxt::run_jx({"a.sfunc", "b.ufunc"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(strip_cpu(r.out),
            " \n"
            "JX_IO    : INPUT FUNCTION FIELD\n"
            " \n"
            "JX_IO    : Reading data\n"
            " \n"
            "JX_IO    : Function File Name= a.sfunc\n"
            "JX_IO    : Nodes             =         2\n"
            "JX_IO    : Scalar Variables  =         1\n"
            "JX_IO    : Vector Variables  =         1\n"
            "JX_IO    : Matrix Variables  =         1\n"
            "JX_IO    : Metric Variables  =         1\n"
            "JX_IO    : Scalar Label 0    = rho\n"
            "JX_IO    : Vector Label 0    = vel\n"
            "JX_IO    : Matrix Label 0    = grad\n"
            "JX_IO    : Metric Label 0    = metric\n"
            " \n"
            " \n"
            "JX_IO    : OUTPUT FUNCTION FIELD\n"
            " \n"
            "JX_IO    : Writing Data\n"
            " \n"
            "JX_IO    : Function File Name= b.ufunc\n"
            "JX_IO    : Scalar Variables  =         1\n"
            "JX_IO    : Vector Variables  =         1\n"
            "JX_IO    : Matrix Variables  =         0\n"
            "JX_IO    : Metric Variables  =         0\n"
            "JX_IO    : Scalar Label 0    = rho\n"
            "JX_IO    : Vector Label 0    = vel\n"
            " \n");
  // The header 2 1 1 is nodes, scalars and vectors; only the scalar and vector values are carried
  // over.
  EXPECT_EQ(jxt::read_file(dir.file("b.ufunc")),
            "2 1 1\nrho\nvel\n 0.1\n -2.5\n 1 2 3\n 4 5 6\n");
}

TEST(ConvertFunc, RoundTripThroughEveryBinaryLayout) {
  jxt::TempDir dir;
  jxt::write_file(dir.file("a.sfunc"), kField3D);
  // Each layout is written from the ASCII file and then read back to ASCII.
  for (const char* fmt : {".b8", ".lb8", ".r8", ".lr8", ".b4", ".lb4", ".r4", ".lr4"}) {
    SCOPED_TRACE(fmt);
    std::string mid = std::string("m") + fmt + ".sfunc";
    ASSERT_EQ(jxt::run_jx({"a.sfunc", mid}, dir.path()).status, 0);
    jxt::RunResult r = jxt::run_jx({mid, "back.sfunc"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    // The values are exact in single precision too (small integers and
    // halves), except 0.1, which comes back as its float.
    std::string back = jxt::read_file(dir.file("back.sfunc"));
    std::string want = kField3D;
    // Layouts ending in 4 store 4-byte reals. Of the field's values, only 0.1 changes, printed
    // with 15 significant digits of its float.
    if (fmt[std::string(fmt).size() - 1] == '4')
      want.replace(want.find(" 0.1\n"), 5, " 0.100000001490116\n");
    EXPECT_EQ(back, want);
  }
}

TEST(ConvertFunc, ErrorsAndExitStatuses) {
  jxt::TempDir dir;
  jxt::write_file(dir.file("a.sfunc"), kField3D);
  // bad.sfunc has a word where the second value belongs. short.sfunc declares 5 nodes but holds
  // one value.
  jxt::write_file(dir.file("bad.sfunc"), "2 1 0 0 0\nrho\n 0.1\n x\n");
  jxt::write_file(dir.file("short.sfunc"), "5 1 0 0 0\nrho\n 0.1\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // Statuses are the error number masked to a byte: 608 gives 96, 605 gives 93 and 614 gives 102.
  const Case cases[] = {
      {{"bad.sfunc", "b.sfunc"}, 608 & 255,
       "*** ERROR : error reading SFUNC function file ***\n"},
      {{"short.sfunc", "b.sfunc"}, 608 & 255,
       "*** ERROR : error reading SFUNC function file ***\n"},
      {{"missing.sfunc", "b.sfunc"}, 608 & 255, "*** ERROR 608 : unable to open function file ***\n"},
      {{"a.sfunc", "b.ugrid"}, 605 & 255,
       "*** ERROR 605 : if input is a function file then output must be also ***\n"},
      {{"a.sfunc", "/nonexistent_dir/b.sfunc"}, 614 & 255,
       "*** ERROR 614 : unable to open output function file ***\n"
       "*** /nonexistent_dir/b.sfunc: No such file or directory ***\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    jxt::RunResult r = jxt::run_jx(c.args, dir.path());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
  }
  // Every case above names b.sfunc or a file in a missing directory. None may leave b.sfunc
  // behind, not even the case refused for its output kind.
  EXPECT_FALSE(jxt::file_exists(dir.file("b.sfunc")));
}

TEST(ConvertFunc, FullDiskFails) {
  jxt::TempDir dir;
  jxt::write_file(dir.file("a.sfunc"), kField3D);
  // An output that takes the open but fails every write, like a full disk.
  ASSERT_EQ(symlink("/dev/full", dir.file("full.sfunc").c_str()), 0);
  jxt::RunResult r = jxt::run_jx({"a.sfunc", "full.sfunc"}, dir.path());
  // A failed write is reported with the same status as a failed open.
  EXPECT_EQ(r.status, 614 & 255);
  EXPECT_NE(r.err.find("*** ERROR"), std::string::npos) << r.err;
}

// Binary labels that are not one printable word: each reads, converts to
// ASCII and reads back; the terminal shows control bytes as "?", the file
// keeps the label as cut at its first white-space byte, and a label left
// empty is written as the default word Func-<number>.
TEST(ConvertFunc, BinaryLabelsThatAreNotOneWord) {
  struct Case {
    const char* name;
    std::string label;  // the 21 bytes hold this, then zero bytes
    std::string shown;  // on the terminal after reading
    std::string ascii;  // label line of the ASCII file
  } cases[] = {
      {"empty", "", "", "Func-0"},
      {"leading blank", " lead", "", "Func-0"},
      {"tab", "ab\tcd", "ab", "ab"},
      {"newline", "ab\ncd", "ab", "ab"},
      {"escape bytes", "a\x1b[31mb", "a?[31mb", "a\x1b[31mb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    jxt::TempDir dir;
    std::string bytes;
    // Appends the integer in host byte order, which matches the lb8 layout only on a little-endian
    // host.
    auto i4 = [&bytes](int32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    // Header: 1 node, 1 scalar and no vector, matrix or metric variables.
    for (int v : {1, 1, 0, 0, 0}) i4(v);
    std::string label = c.label;
    // Each binary label is a 21-byte field padded with zero bytes.
    label.resize(21, '\0');
    bytes += label;
    const double value = 2.5;
    bytes.append(reinterpret_cast<const char*>(&value), 8);
    jxt::write_file(dir.file("a.lb8.sfunc"), bytes);

    jxt::RunResult r = jxt::run_jx({"a.lb8.sfunc", "b.sfunc"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("JX_IO    : Scalar Label 0    = " + c.shown + "\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(jxt::read_file(dir.file("b.sfunc")), "1 1 0 0 0\n" + c.ascii + "\n 2.5\n");

    // The ASCII file goes to binary and back to ASCII; the second ASCII file must equal the first,
    // so the label's cut form is stable.
    r = jxt::run_jx({"b.sfunc", "c.lb8.sfunc"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    r = jxt::run_jx({"c.lb8.sfunc", "d.sfunc"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(jxt::read_file(dir.file("d.sfunc")), jxt::read_file(dir.file("b.sfunc")));
  }
}

// A field of 0 nodes: FORTRAN files hold an empty record per variable.
TEST(ConvertFunc, ZeroNodesInFortranFiles) {
  jxt::TempDir dir;
  const std::string text = "0 1 1 0 0\ns\nv\n";
  jxt::write_file(dir.file("a.sfunc"), text);
  jxt::RunResult r = jxt::run_jx({"a.sfunc", "b.lr8.sfunc"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  std::string want;
  auto i4 = [&want](int32_t v) { want.append(reinterpret_cast<const char*>(&v), 4); };
  // A FORTRAN record is framed by its byte length before and after. Five 4-byte counts give 20.
  i4(20);
  for (int v : {0, 1, 1, 0, 0}) i4(v);
  i4(20);
  for (const char* l : {"s", "v"}) {
    std::string label = l;
    label.resize(21, '\0');
    i4(21);
    want += label;
    i4(21);
  }
  // Each of the two variables has a record of length 0, written as a leading 0 and a trailing 0.
  for (int v : {0, 0, 0, 0}) i4(v);  // two empty value records
  EXPECT_EQ(jxt::read_file(dir.file("b.lr8.sfunc")), want);
  r = jxt::run_jx({"b.lr8.sfunc", "c.sfunc"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  // Reading the empty records back must give the original text exactly.
  EXPECT_EQ(jxt::read_file(dir.file("c.sfunc")), text);
}

}  // namespace

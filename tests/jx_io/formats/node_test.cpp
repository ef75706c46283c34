// SNODE and MNODE 3D node data files and their dispatch: line skipping, the
// spacing and metric checks, exact written text, report lines and errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <string>

#include "jx/jx.h"
#include "jx_io/jx_io_node.h"
#include "jx_io/formats/node.h"
#include "support/test_support.h"

namespace {

// Expected, whole, for each malformed SNODE read: a short line, a bad token, and a pass 2 that
// finds more nodes than pass 1 counted.
const char kSnodeReadError[] = "*** ERROR : error reading 3D SNODE source node data file ***\n";
const char kMnodeReadError[] =
    "*** ERROR : error reading 3D MNODE metric source node data file ***\n";

// Result starts at -1, so a helper that never stores a result cannot pass a check for 0; out is
// filled only by capture.
struct Outcome {
  int result = -1;
  std::string out, err;
};

// Reads text as the dispatch does (two passes, arrays allocated in between).
Outcome read_text(const std::string& text, int kind, NodeData3D& n) {
  // Each call writes its text into its own temporary directory, so cases cannot see one another's
  // files.
  jxt::TempDir dir;
  const std::string path = dir.file("a.node");
  jxt::write_file(path, text);
  Outcome r;
  // Stderr is captured across both passes, so a message from either pass ends up in err.
  testing::internal::CaptureStderr();
  // Pass 1 counts the nodes and pass 2 stores them in arrays sized from that count. The loop stops
  // at the first nonzero result, so a file refused in pass 1 never reaches pass 2.
  for (int pass = 1; pass <= 2; ++pass) {
    FILE* f = std::fopen(path.c_str(), "rb");
    r.result = jx_io_read_node_file(f, kind, pass, n);
    std::fclose(f);
    if (r.result != 0) break;
    // The first flag asks for spacing storage for both kinds, since an MNODE read also fills
    // Spacing with the derived value. The second flag adds metric storage only for MNODE.
    if (pass == 1 && jx_io_malloc_node_arrays(1, kind == JX_IO_NODE_MNODE, n) != 0) break;
  }
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

// The file is read back only after fclose, so buffered output has reached the disk. It is opened
// with "wb" each time, so text holds only this write.
Outcome write_text(int kind, const NodeData3D& n, std::string& text) {
  jxt::TempDir dir;
  const std::string path = dir.file("b.node");
  Outcome w;
  testing::internal::CaptureStderr();
  FILE* f = std::fopen(path.c_str(), "wb");
  w.result = jx_io_write_node_file(f, kind, n);
  std::fclose(f);
  w.err = testing::internal::GetCapturedStderr();
  text = jxt::read_file(path);
  return w;
}

// The dispatch functions print report lines to stdout and errors to stderr, so both streams are
// captured around f, and f's return becomes result.
template <class F>
Outcome capture(F f) {
  Outcome o;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  o.result = f();
  o.err = testing::internal::GetCapturedStderr();
  o.out = testing::internal::GetCapturedStdout();
  return o;
}

// Report lines with the CPU time value blanked.
std::string mask_cpu(const std::string& out) {
  // Matches the label, its padding, a number and a unit word. For example "CPU Time          =
  // 0.01 seconds" becomes "CPU Time=*", so expected text must use that short form.
  return std::regex_replace(out, std::regex("CPU Time          = *[0-9.]+ +\\w+"), "CPU Time=*");
}

}  // namespace

// Comment lines, empty and blank lines (also with a carriage return) carry
// no node, wherever they are.
TEST(NodeFileRead, SkipsCommentsAndBlankLines) {
  NodeData3D n;
  // Traced: "# header", an empty line, node 1, a blank line, "# middle\r", node 2 with a fifth
  // token that is ignored, "\r", "\t", then node 3 with no final newline, which is still read.
  // That gives three nodes.
  Outcome r = read_text("# header\n\n0.1 0.2 0.3 0.5\n   \n# middle\r\n1 2 3 -2 extra\r\n\r\n\t\n4e0 5 6 1e-3", 1, n);
  ASSERT_EQ(r.result, 0) << r.err;
  ASSERT_EQ(n.Number_of_Nodes, 3);
  EXPECT_EQ(n.Coordinates[1], (Dbl3{0.1, 0.2, 0.3}));
  EXPECT_EQ(n.Spacing[1], 0.5);
  EXPECT_EQ(n.Spacing[2], -2.0);  // negative spacings pass by their size
  EXPECT_EQ(n.Coordinates[3], (Dbl3{4, 5, 6}));
  EXPECT_EQ(n.Spacing[3], 1e-3);
}

TEST(NodeFileRead, MetricGivesSpacing) {
  NodeData3D n;
  // Each MNODE line holds three coordinates and then six metric entries.
  Outcome r = read_text("0 0 0 4 0 0 4 0 4\n1 1 1 1 0.5 0.25 2 0.125 3\n", 2, n);
  ASSERT_EQ(r.result, 0) << r.err;
  ASSERT_EQ(n.Number_of_Nodes, 2);
  EXPECT_EQ(n.Metric[1], (Dbl6{4, 0, 0, 4, 0, 4}));
  EXPECT_DOUBLE_EQ(n.Spacing[1], 0.5);  // determinant 64
  EXPECT_EQ(n.Metric[2], (Dbl6{1, 0.5, 0.25, 2, 0.125, 3}));
  // The entries are taken as the upper triangle a11 a12 a13 a22 a23 a33 of a symmetric matrix, and
  // this is the cofactor expansion along the first row. The spacing is det^(-1/6), as 64^(-1/6) =
  // 0.5 above.
  const double det = 1 * (2 * 3 - 0.125 * 0.125) - 0.5 * (0.5 * 3 - 0.25 * 0.125) +
                     0.25 * (0.5 * 0.125 - 0.25 * 2);
  EXPECT_DOUBLE_EQ(n.Spacing[2], std::pow(det, -1.0 / 6.0));
}

// Files that are refused, each with its line.
TEST(NodeFileRead, Refused) {
  // Each case expects result 1 from the reader and exactly its one error line on stderr. In the
  // singular case the second metric has all six entries equal to 1, so its determinant is 0. In
  // the negative case the diagonal -1 gives a determinant of -1.
  struct Case {
    const char* what;
    int kind;
    const char* text;
    const char* err;
  } cases[] = {
      {"SNODE without nodes", 1, "# a\n\n# b\n  \n",
       "*** ERROR : no nodes in 3D SNODE source node data file ***\n"},
      {"MNODE without nodes", 2, "",
       "*** ERROR : no nodes in 3D MNODE metric node data file ***\n"},
      {"zero spacing", 1, "0 0 0 1\n1 0 0 0\n",
       "*** ERROR : zero or near zero spacing function read ***\n"},
      {"near zero spacing", 1, "0 0 0 1\n1 0 0 1e-16\n",
       "*** ERROR : zero or near zero spacing function read ***\n"},
      {"singular metric", 2, "0 0 0 4 0 0 4 0 4\n1 0 0 1 1 1 1 1 1\n",
       "*** ERROR : zero, near zero, or negative metric determinant calculated ***\n"},
      {"negative metric", 2, "0 0 0 -1 0 0 -1 0 -1\n",
       "*** ERROR : zero, near zero, or negative metric determinant calculated ***\n"},
      {"three numbers in the middle", 1, "0 0 0 1\n1 0 0\n2 0 0 1\n", kSnodeReadError},
      // A short last line is an error too: its node would stay unset.
      {"three numbers on the last line", 1, "0 0 0 1\n1 0 0\n", kSnodeReadError},
      {"garbage token", 1, "0 0 0 1\n1 0 0 1.0e\n", kSnodeReadError},
      {"number glued to text", 1, "0 0 0 1\n1 0x 0 1\n", kSnodeReadError},
      {"metric cut short", 2, "0 0 0 4 0 0 4 0 4\n0 0 0 4 0 0 4 0\n", kMnodeReadError},
      {"garbage metric", 2, "0 0 0 4 0 0 4 zero 4\n", kMnodeReadError},
  };
  // SCOPED_TRACE puts the case name on any failure inside the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NodeData3D n;
    Outcome r = read_text(c.text, c.kind, n);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.err, c.err);
  }
}

// Pass 2 must not store more nodes than pass 1 counted.
TEST(NodeFileRead, FileGrownBetweenPasses) {
  jxt::TempDir dir;
  const std::string path = dir.file("a.snode");
  jxt::write_file(path, "0 0 0 1\n");
  NodeData3D n;
  FILE* f = std::fopen(path.c_str(), "rb");
  // Pass 1 counts one node.
  ASSERT_EQ(jx_io_read_node_file(f, 1, 1, n), 0);
  std::fclose(f);
  // Arrays for one node with spacing but no metric.
  ASSERT_EQ(jx_io_malloc_node_arrays(1, 0, n), 0);
  // The file now holds three nodes. Pass 2 must refuse it rather than store nodes 2 and 3 past
  // arrays sized for one.
  jxt::write_file(path, "0 0 0 1\n1 0 0 1\n2 0 0 1\n");
  testing::internal::CaptureStderr();
  f = std::fopen(path.c_str(), "rb");
  EXPECT_EQ(jx_io_read_node_file(f, 1, 2, n), 1);
  std::fclose(f);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), kSnodeReadError);
}

TEST(NodeFileWrite, ExactText) {
  NodeData3D n;
  n.Number_of_Nodes = 2;
  // Spacing and metric are both allocated, so the same data can be written as either kind.
  ASSERT_EQ(jx_io_malloc_node_arrays(1, 1, n), 0);
  n.Coordinates[1] = {0.1, 1.0 / 3.0, -2e-9};
  n.Coordinates[2] = {1e20, 0, 7};
  n.Spacing[1] = 2.0 / 3.0;
  n.Spacing[2] = 5;
  n.Metric[1] = {1, 0.1, 0.2, 2, 0.3, 3};
  n.Metric[2] = {4, 0, 0, 4, 0, 1.0 / 7.0};
  std::string text;
  Outcome w = write_text(1, n, text);
  ASSERT_EQ(w.result, 0) << w.err;
  // Values are written in %.15g form: 1/3 becomes 0.333333333333333, 2/3 becomes
  // 0.666666666666667, -2e-9 becomes -2e-09 and 1e20 becomes 1e+20. SNODE writes coordinates and
  // spacing only.
  EXPECT_EQ(text, "0.1 0.333333333333333 -2e-09 0.666666666666667\n1e+20 0 7 5\n");
  w = write_text(2, n, text);
  ASSERT_EQ(w.result, 0) << w.err;
  // MNODE writes coordinates and the six metric entries, without spacing; 1/7 becomes
  // 0.142857142857143.
  EXPECT_EQ(text,
            "0.1 0.333333333333333 -2e-09 1 0.1 0.2 2 0.3 3\n"
            "1e+20 0 7 4 0 0 4 0 0.142857142857143\n");
}

TEST(NodeFileWrite, MissingDataAndEmpty) {
  NodeData3D n;
  n.Number_of_Nodes = 1;
  // Only coordinates are allocated, so both kinds lack their data and are refused.
  ASSERT_EQ(jx_io_malloc_node_arrays(0, 0, n), 0);
  n.Coordinates[1] = {0, 0, 0};
  std::string text;
  Outcome w = write_text(1, n, text);
  EXPECT_EQ(w.result, 1);
  EXPECT_EQ(w.err,
            "*** ERROR : SNODE source node data file must have input spacing function data ***\n");
  w = write_text(2, n, text);
  EXPECT_EQ(w.result, 1);
  EXPECT_EQ(w.err, "*** ERROR : MNODE metric source node data file must have input metric data ***\n");

  // A default NodeData3D has no nodes, so it writes an empty file with result 0 and is not refused
  // for missing spacing.
  NodeData3D empty;
  w = write_text(1, empty, text);
  EXPECT_EQ(w.result, 0);
  EXPECT_EQ(text, "");
}

// The dispatch: report lines, MNODE to SNODE with the derived spacing.
TEST(NodeDispatch, MnodeToSnodeWithReport) {
  jxt::TempDir dir;
  const std::string in = dir.file("m.mnode"), out = dir.file("s.snode");
  // Derived spacings: diagonal 4 gives det 64 and 64^(-1/6) = 0.5; diagonal 64 gives det 262144
  // and 262144^(-1/6) = 0.125.
  jxt::write_file(in, "# metric\n0 0 0 4 0 0 4 0 4\n1 2 3 64 0 0 64 0 64\n");
  NodeData3D n;
  Outcome r = capture([&] { return jx_io_read_node_data_file(in, 1, n); });
  ASSERT_EQ(r.result, 0) << r.err;
  // The node count is right-aligned in a field of ten.
  EXPECT_EQ(mask_cpu(r.out),
            " \nJX_IO    : INPUT NODE DATA\n \nJX_IO    : Reading Data\n \n"
            "JX_IO    : NodeData File Name= " + in + "\n"
            "JX_IO    : Nodes             =         2\n \nJX_IO    : CPU Time=*\n");
  Outcome w = capture([&] { return jx_io_write_node_data_file(out, 1, n); });
  ASSERT_EQ(w.result, 0) << w.err;
  EXPECT_EQ(mask_cpu(w.out),
            " \nJX_IO    : OUTPUT NODE DATA\n \nJX_IO    : Writing Data\n \n"
            "JX_IO    : NodeData File Name= " + out + "\n"
            "JX_IO    : Nodes             =         2\n \nJX_IO    : CPU Time=*\n");
  // The SNODE output keeps each coordinate and writes the spacing derived from the metric.
  EXPECT_EQ(jxt::read_file(out), "0 0 0 0.5\n1 2 3 0.125\n");
}

TEST(NodeDispatch, Errors) {
  jxt::TempDir dir;
  NodeData3D n;
  // Not a node data name: -1 and no message.
  Outcome r = capture([&] { return jx_io_read_node_data_file(dir.file("a.ugrid"), 1, n); });
  // -1 marks a name that is not node data, with nothing printed on either stream.
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.out + r.err, "");
  r = capture([&] { return jx_io_write_node_data_file(dir.file("a.ugrid"), 1, n); });
  EXPECT_EQ(r.result, -1);

  r = capture([&] { return jx_io_read_node_data_file(dir.file("none.snode"), 0, n); });
  // An open failure returns 610 and puts the code in the message.
  EXPECT_EQ(r.result, 610);
  EXPECT_EQ(r.err, "*** ERROR 610 : unable to open node data file ***\n");

  jxt::write_file(dir.file("bad.snode"), "0 0 0 1\n1 1\n");
  r = capture([&] { return jx_io_read_node_data_file(dir.file("bad.snode"), 0, n); });
  // A format read failure also returns 610, but carries the reader's own message, which has no
  // code.
  EXPECT_EQ(r.result, 610);
  EXPECT_EQ(r.err, kSnodeReadError);

  // An SNODE input has no metric to write.
  jxt::write_file(dir.file("s.snode"), "0 0 0 1\n");
  NodeData3D s;
  ASSERT_EQ(capture([&] { return jx_io_read_node_data_file(dir.file("s.snode"), 0, s); }).result, 0);
  // Refused without touching an existing output or its backup.
  jxt::write_file(dir.file("m.mnode"), "older output");
  r = capture([&] { return jx_io_write_node_data_file(dir.file("m.mnode"), 0, s); });
  // The MNODE output is refused with 616 before anything is written. The older file keeps its text
  // and no m.mnode.bak backup appears.
  EXPECT_EQ(r.result, 616);
  EXPECT_EQ(r.err,
            "*** ERROR : MNODE metric source node data file must have input metric data ***\n");
  EXPECT_EQ(jxt::read_file(dir.file("m.mnode")), "older output");
  EXPECT_FALSE(jxt::file_exists(dir.file("m.mnode.bak")));

  r = capture([&] { return jx_io_write_node_data_file(dir.file("no/dir.snode"), 0, s); });
  // A missing directory gives 616, and the message adds the path and the system's error text.
  EXPECT_EQ(r.result, 616);
  EXPECT_EQ(r.err, "*** ERROR 616 : unable to open output node data file ***\n*** " +
                       dir.file("no/dir.snode") + ": No such file or directory ***\n");

  // A full disk.
  if (jxt::file_exists("/dev/full")) {
    // Every write to /dev/full fails with a full-disk error. The .snode link name makes the
    // dispatch pick SNODE, and the failure shows as a write error with 616.
    ASSERT_EQ(symlink("/dev/full", dir.file("full.snode").c_str()), 0);
    r = capture([&] { return jx_io_write_node_data_file(dir.file("full.snode"), 0, s); });
    EXPECT_EQ(r.result, 616);
    EXPECT_EQ(r.err, "*** ERROR : error writing SNODE source node data file ***\n");
  }
}

// SNODE2D and MNODE2D files: the round-off limit, line skipping, the spacing
// and determinant checks, the derived spacing, the written text and the
// failures of the 2D node dispatch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "jx/jx.h"
#include "jx_io/jx_io_2d.h"
#include "jx_io/formats/node.h"
#include "jx_io/formats/snode_2d.h"
#include "support/test_support.h"

namespace {

// Result and captured stderr of one 2D dispatch read.
struct NodeRead {
  int result = 0;
  std::string err;
};

NodeRead read_nodes(const std::string& name, NodeData2D& n) {
  testing::internal::CaptureStderr();
  NodeRead r;
  // The dispatch picks SNODE2D or MNODE2D from the file name suffix.
  r.result = jx_io_read_2d_node_data_file(name, 0, n);
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

TEST(RoundOffLimit, IsTheLastValueThatStillDiffersFromOne) {
  // Starts at 0, so a call that stores nothing fails the check.
  double limit = 0;
  jx_round_off_limit(&limit);
  // 0.01 times fourteen factors of 0.1, rounded in double at each step, left to right. The %.16g
  // check below shows the result is not exactly 1e-16.
  EXPECT_EQ(limit, 0.01 * 0.1 * 0.1 * 0.1 * 0.1 * 0.1 * 0.1 * 0.1 * 0.1 * 0.1 * 0.1 * 0.1 *
                       0.1 * 0.1 * 0.1);
  EXPECT_EQ(jx_format("%.16g", limit), "1.000000000000001e-16");
}

TEST(SNode2D, CommentsAndEmptyLinesAreSkippedAnywhere) {
  jxt::TempDir dir;
  std::string in = dir.file("a.snode2d");
  // Holds a header comment, an empty line, a line of spaces, extra words after a spacing, a
  // trailing carriage return, a "#x" comment and a last node with no newline, which gives three
  // nodes.
  jxt::write_file(in, "# header\n0 0 0.5\n\n   \n1 0 0.25 extra words\r\n#x\n0.1 1e-3 0.125");
  NodeData2D n;
  NodeRead r = read_nodes(in, n);
  ASSERT_EQ(r.result, 0) << r.err;
  ASSERT_EQ(n.Number_of_Nodes, 3);
  EXPECT_FALSE(n.Metric.present());
  EXPECT_EQ(n.Coordinates[3], (Dbl2{0.1, 1e-3}));
  EXPECT_EQ(n.Spacing[2], 0.25);

  std::string out = dir.file("b.snode2d");
  // The write prints report lines, which are captured and discarded.
  testing::internal::CaptureStdout();
  ASSERT_EQ(jx_io_write_2d_node_data_file(out, 0, n), 0);
  testing::internal::GetCapturedStdout();
  // Extra words are not kept, and 1e-3 is written back as 0.001.
  EXPECT_EQ(jxt::read_file(out), "0 0 0.5\n1 0 0.25\n0.1 0.001 0.125\n");
}

TEST(MNode2D, DerivedSpacingIsTheDeterminantToTheMinusQuarter) {
  jxt::TempDir dir;
  std::string in = dir.file("a.mnode2d");
  // (4, 0, 4): determinant 16, spacing 0.5.  (2, 1, 3): determinant 5.
  jxt::write_file(in, "0 0 4 0 4\n1 2 2 1 3\n");
  NodeData2D n;
  NodeRead r = read_nodes(in, n);
  ASSERT_EQ(r.result, 0) << r.err;
  ASSERT_TRUE(n.Metric.present());
  // 16^(-1/4) is exactly 0.5, so exact equality holds.
  EXPECT_EQ(n.Spacing[1], 0.5);
  EXPECT_DOUBLE_EQ(n.Spacing[2], std::pow(5.0, -0.25));
  EXPECT_EQ(n.Metric[2], (Dbl3{2, 1, 3}));

  std::string as_m = dir.file("b.mnode2d"), as_s = dir.file("c.snode2d");
  // The same data is written as MNODE2D and as SNODE2D, chosen by the output suffix. The SNODE2D
  // file gets the derived spacing in %.15g form.
  ASSERT_EQ(jx_io_write_2d_node_data_file(as_m, 0, n), 0);
  ASSERT_EQ(jx_io_write_2d_node_data_file(as_s, 0, n), 0);
  EXPECT_EQ(jxt::read_file(as_m), "0 0 4 0 4\n1 2 2 1 3\n");
  EXPECT_EQ(jxt::read_file(as_s), jx_format("0 0 0.5\n1 2 %.15g\n", std::pow(5.0, -0.25)));
}

TEST(Node2D, BadFilesAreRefused) {
  const char* no_s = "*** ERROR : no nodes in 2D SNODE source node data file ***\n";
  const char* no_m = "*** ERROR : no nodes in 2D MNODE metric node data file ***\n";
  const char* read_s = "*** ERROR : error reading 2D SNODE source node data file ***\n";
  const char* read_m = "*** ERROR : error reading 2D MNODE metric source node data file ***\n";
  // Unlike the 3D reader, the 2D reader refuses negative spacings. It also refuses NaN and 1e-16.
  const char* spacing = "*** ERROR : zero or negative spacing function read ***\n";
  // In the cases below, metric (1, 1, 1) gives determinant 1 - 1 = 0, and (1, 2, 1) gives 1 - 4 =
  // -3.
  const char* det =
      "*** ERROR : zero, near zero, or negative metric determinant calculated ***\n";
  struct Case {
    const char* suffix;
    const char* text;
    const char* err;
  } cases[] = {
      {".snode2d", "# only\n\n#comments\n", no_s},
      {".snode2d", "", no_s},
      {".mnode2d", "\n", no_m},
      {".snode2d", "0 0 1\n1 1\n2 2 1\n", read_s},  // two numbers in the middle
      {".snode2d", "0 0 1\n1 1 1\n2 2\n", read_s},  // ... and on the last line
      {".snode2d", "0 0 1\n1 1 a\n", read_s},
      {".mnode2d", "0 0 1 0 1\n1 1 1 0\n", read_m},
      {".snode2d", "0 0 1\n1 1 0\n", spacing},
      {".snode2d", "0 0 1\n1 1 -2\n", spacing},
      {".snode2d", "0 0 1\n1 1 1e-16\n", spacing},
      {".snode2d", "0 0 1\n1 1 nan\n", spacing},
      {".mnode2d", "0 0 1 1 1\n", det},
      {".mnode2d", "0 0 1 0 1\n1 1 1 2 1\n", det},
  };
  for (const Case& c : cases) {
    jxt::TempDir dir;
    std::string in = dir.file(std::string("a") + c.suffix);
    jxt::write_file(in, c.text);
    NodeData2D n;
    NodeRead r = read_nodes(in, n);
    // Every refusal through the 2D dispatch returns 607, whatever its message.
    EXPECT_EQ(r.result, 607) << c.text;
    EXPECT_EQ(r.err, c.err) << c.text;
  }
}

TEST(Node2D, AcceptsEqualPositiveSpacings) {
  jxt::TempDir dir;
  std::string in = dir.file("a.snode2d");
  jxt::write_file(in, "0 0 2\n1 0 2\n0 1 2\n");
  NodeData2D n;
  EXPECT_EQ(read_nodes(in, n).result, 0);
}

// An SNODE2D input has no metric: the MNODE2D output is refused before an
// existing file of that name is replaced.
TEST(Node2D, SNodeCannotBecomeMNode) {
  jxt::TempDir dir;
  std::string in = dir.file("a.snode2d"), out = dir.file("b.mnode2d");
  jxt::write_file(in, "0 0 2\n");
  jxt::write_file(out, "old\n");
  NodeData2D n;
  ASSERT_EQ(read_nodes(in, n).result, 0);
  testing::internal::CaptureStderr();
  // The 2D write refusal returns 613, and the existing file keeps "old\n".
  EXPECT_EQ(jx_io_write_2d_node_data_file(out, 0, n), 613);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "*** ERROR : 2D MNODE metric source node data file must have input metric data ***\n");
  EXPECT_EQ(jxt::read_file(out), "old\n");
}

TEST(Node2D, MissingFileAndTmpMode) {
  jxt::TempDir dir;
  NodeData2D n;
  NodeRead r = read_nodes(dir.file("none.snode2d"), n);
  EXPECT_EQ(r.result, 607);
  // A missing input returns 607, and the code appears in the message.
  EXPECT_EQ(r.err, "*** ERROR 607 : unable to open node data file ***\n");
  // Node data types have no TMP mode: the name split refuses it.
  r = read_nodes(dir.file("a.tmp.snode2d"), n);
  // 635 comes from splitting the name before any file is opened.
  EXPECT_EQ(r.result, 635);
}

}  // namespace

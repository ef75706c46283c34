// SNODE and MNODE node data files end to end: round trips, MNODE to SNODE,
// the report lines, and the failures with their exit statuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/convert_ugrid_text.h"
#include "support/test_support.h"

namespace {

// The node lines of a fixture: comment and blank lines dropped.
std::string node_lines(const std::string& text) {
  // Drops empty lines, lines starting with '#', and lines made only of spaces, tabs or CR, so "
  // \r" goes. A line with spaces before '#' is kept. The result is what the writer is expected to
  // reproduce byte for byte.
  std::string out;
  for (const std::string& l : jxt::lines(text))
    if (!l.empty() && l[0] != '#' && l.find_first_not_of(" \t\r") != std::string::npos)
      out += l + "\n";
  return out;
}

// Each kept line becomes a row of doubles. Reading stops at the first token that does not parse.
std::vector<std::vector<double>> numbers(const std::string& text) {
  std::vector<std::vector<double>> rows;
  for (const std::string& l : jxt::lines(node_lines(text))) {
    std::istringstream in(l);
    std::vector<double> row;
    for (double v; in >> v;) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

// Builds one expected stdout block. The count is right-aligned in 10 characters, so 24 gives "
// 24". "<cpu>" matches what mask_cpu_time puts in place of the time.
std::string report(const char* direction, const char* action, const std::string& name,
                   int nodes) {
  char count[32];
  std::snprintf(count, sizeof count, "%10i", nodes);
  return std::string(" \nJX_IO    : ") + direction + " NODE DATA\n \nJX_IO    : " + action +
         " Data\n \nJX_IO    : NodeData File Name= " + name + "\nJX_IO    : Nodes             =" +
         count + "\n \nJX_IO    : CPU Time          = <cpu>\n";
}

}  // namespace

// The run's working directory is d, so the report shows bare names. The second pass checks that
// the writer's own output reads back unchanged.
TEST(ConvertNode, SnodeRoundTrip) {
  jxt::TempDir d;
  const std::string src = jxt::read_file(jxt::data_path("node/wing_sources.snode"));
  jxt::write_file(d.file("w.snode"), src);
  jxt::RunResult r = jxt::run_jx({"w.snode", "a.snode"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(jxt::mask_cpu_time(r.out), report("INPUT", "Reading", "w.snode", 24) +
                                           report("OUTPUT", "Writing", "a.snode", 24));
  EXPECT_EQ(jxt::read_file(d.file("a.snode")), node_lines(src));

  r = jxt::run_jx({"a.snode", "b.snode"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(jxt::read_file(d.file("b.snode")), node_lines(src));
}

// An MNODE row holds x, y, z and six entries of a symmetric 3x3 metric: m3 m4 m5 / m4 m6 m7 / m5
// m7 m8. The SNODE spacing is checked against det^(-1/6).
TEST(ConvertNode, MnodeRoundTripAndDerivedSpacing) {
  jxt::TempDir d;
  const std::string src = jxt::read_file(jxt::data_path("node/wing_metric.mnode"));
  jxt::write_file(d.file("m.mnode"), src);
  jxt::RunResult r = jxt::run_jx({"m.mnode", "a.mnode"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(jxt::read_file(d.file("a.mnode")), node_lines(src));

  r = jxt::run_jx({"a.mnode", "s.snode"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  auto metric = numbers(src);
  auto snode = numbers(jxt::read_file(d.file("s.snode")));
  ASSERT_EQ(snode.size(), metric.size());
  for (size_t i = 0; i < metric.size(); ++i) {
    const auto& m = metric[i];
    ASSERT_EQ(m.size(), 9u);
    ASSERT_EQ(snode[i].size(), 4u);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(snode[i][k], m[k]);
    // The metrics are diagonal in a rotated frame: the determinant is the
    // product of 1/h^2 over the three directions.
    const double det = m[3] * (m[6] * m[8] - m[7] * m[7]) - m[4] * (m[4] * m[8] - m[5] * m[7]) +
                       m[5] * (m[4] * m[7] - m[5] * m[6]);
    // det^(-1/6) = (h1*h2*h3)^(1/3). The tolerance is relative, 1e-13 of the spacing.
    EXPECT_NEAR(snode[i][3], std::pow(det, -1.0 / 6.0), 1e-13 * snode[i][3]) << i;
  }
  // The first node: h = 0.01, 0.02, 0.002, so the spacing is their
  // geometric mean.
  EXPECT_NEAR(snode[0][3], std::cbrt(0.01 * 0.02 * 0.002), 1e-15);
}

// A compressed output name is written compressed; the report names the data
// file inside it.
TEST(ConvertNode, CompressionSuffix) {
  // Only the .gz file may exist afterwards. The report gives both the compressed name and the
  // inner data file name.
  jxt::TempDir d;
  jxt::write_file(d.file("w.snode"), "0 0 0 1\n1 0 0 2\n");
  jxt::RunResult r = jxt::run_jx({"w.snode", "o.snode.gz"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(jxt::system_decompress(d.file("o.snode.gz")), "0 0 0 1\n1 0 0 2\n");
  EXPECT_FALSE(jxt::file_exists(d.file("o.snode")));
  EXPECT_NE(r.out.find("JX_IO    : NodeData File Name= o.snode.gz\n"
                       "JX_IO    : Data File Name    = o.snode\n"),
            std::string::npos)
      << r.out;
}

// An output type that needs data the input lacks is refused before the
// existing output or its backup is touched.
TEST(ConvertNode, MissingDataRefusedBeforeTheOutputIsTouched) {
  // The existing b.mnode keeps its bytes, and no b.mnode.bak is created.
  jxt::TempDir d;
  jxt::write_file(d.file("a.snode"), "0 0 0 1\n");
  const std::string old = "0 0 0 1 0 0 1 0 1\n";
  jxt::write_file(d.file("b.mnode"), old);
  jxt::RunResult r = jxt::run_jx({"a.snode", "b.mnode"}, d.path());
  EXPECT_EQ(r.status, jx_exit_status(616));
  EXPECT_EQ(jxt::read_file(d.file("b.mnode")), old);
  EXPECT_FALSE(jxt::file_exists(d.file("b.mnode.bak")));
}

// Each case runs in its own directory. The expected status goes through jx_exit_status to become
// the process exit status.
TEST(ConvertNode, Failures) {
  struct Case {
    const char* what;
    const char* input;
    const char* text;
    const char* output;
    int status;
    const char* err;  // null: not pinned
  } cases[] = {
      {"SNODE has no metric", "a.snode", "0 0 0 1\n", "b.mnode", 616,
       "*** ERROR : MNODE metric source node data file must have input metric data ***\n"},
      {"comment lines only", "a.snode", "# none\n\n", "b.snode", 610,
       "*** ERROR : no nodes in 3D SNODE source node data file ***\n"},
      {"truncated last line", "a.snode", "0 0 0 1\n1 0 0", "b.snode", 610,
       "*** ERROR : error reading 3D SNODE source node data file ***\n"},
      {"garbage token", "a.mnode", "0 0 0 1 0 0 1 0 1\n0 0 0 1 0 0 l 0 1\n", "b.mnode", 610,
       "*** ERROR : error reading 3D MNODE metric source node data file ***\n"},
      {"zero spacing", "a.snode", "0 0 0 1\n1 1 1 0\n", "b.snode", 610,
       "*** ERROR : zero or near zero spacing function read ***\n"},
      {"singular metric", "a.mnode", "0 0 0 1 1 1 1 1 1\n", "b.mnode", 610,
       "*** ERROR : zero, near zero, or negative metric determinant calculated ***\n"},
      {"missing input", "none.snode", nullptr, "b.snode", 610,
       "*** ERROR 610 : unable to open node data file ***\n"},
      {"node to grid", "a.snode", "0 0 0 1\n", "b.ugrid", 604,
       "*** ERROR 604 : if input is a node file then output must be also ***\n"},
      {"grid to node", "a.ugrid", "", "b.snode", 603,
       "*** ERROR 603 : if input is a grid file then output must be also ***\n"},
      {"TMP mode", "a.tmp.snode", "0 0 0 1\n", "b.snode", 635, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    jxt::TempDir d;
    // A null text leaves the input missing. The empty a.ugrid still gives 603, the refusal of a
    // grid input with a node output.
    if (c.text) jxt::write_file(d.file(c.input), c.text);
    jxt::RunResult r = jxt::run_jx({c.input, c.output}, d.path());
    EXPECT_EQ(r.status, jx_exit_status(c.status));
    if (c.err) {
      EXPECT_EQ(r.err, c.err);
    }
    // Every case but the 616 one must leave no output file. The 616 case's output handling is
    // checked in MissingDataRefusedBeforeTheOutputIsTouched.
    if (c.status != 616) {
      EXPECT_FALSE(jxt::file_exists(d.file(c.output)));
    }
  }
}

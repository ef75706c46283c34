// 2D mode end to end: the real jx_convert binary on 2D grid, 2D node data
// and 2D function files, with the report lines and the written files
// compared to golden files (tests/data/report2d), the driver's name and kind
// checks, malformed inputs, and round trips of a gmsh grid through every 2D
// UGRID layout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "jx_io/jx_io_2d.h"
#include "support/test_support.h"

namespace {

// Report lines with the CPU time masked (its value varies from run to run).
std::string masked(const std::string& out) {
  static const std::regex cpu("(CPU Time          =)[^\n]*");
  return std::regex_replace(out, cpu, "$1#");
}

std::string golden(const std::string& name) { return jxt::read_file(jxt::data_path("report2d/" + name)); }

struct GoldenRun {
  const char* label;
  std::vector<std::string> args;        // after "-2"
  std::vector<const char*> inputs;      // fixtures copied in
  int status;                           // exit status
  const char* out_golden;               // standard output
  std::string err;                      // standard error
  const char* output;                   // file written ("" none)
  const char* output_golden;            // its expected bytes ("" none)
};

class Convert2DGolden : public testing::TestWithParam<GoldenRun> {};

TEST_P(Convert2DGolden, ReportAndFileMatch) {
  const GoldenRun& g = GetParam();
  jxt::TempDir dir;
  for (const char* n : g.inputs) jxt::write_file(dir.file(n), golden(n));
  std::vector<std::string> args = {"-2"};
  args.insert(args.end(), g.args.begin(), g.args.end());
  jxt::RunResult r = jxt::run_jx(args, dir.path());
  EXPECT_EQ(r.status, g.status);
  EXPECT_EQ(masked(r.out), golden(g.out_golden));
  EXPECT_EQ(r.err, g.err);
  if (*g.output) {
    if (*g.output_golden)
      EXPECT_EQ(jxt::read_file(dir.file(g.output)), golden(g.output_golden));
    else
      EXPECT_FALSE(jxt::file_exists(dir.file(g.output)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Convert2DGolden,
    testing::Values(
        // One loop of two segments (3 and 2 nodes): 5 nodes, 5 edges closing
        // the loop, IDs 1 1 1 2 2, the segment values as flags; the missing
        // per-node arrays are written as 0.
        GoldenRun{"bedge", {"loop.bedge", "loop.ugrid"}, {"loop.bedge"}, 0,
                  "bedge_to_ugrid.out", "", "loop.ugrid", "loop.expected.ugrid"},
        // -b on a BEDGE file: read whole, no second Nodes line.
        GoldenRun{"bedge_bnd_only", {"-b", "loop.bedge", "loop.ugrid"}, {"loop.bedge"}, 0,
                  "bedge_to_ugrid.out", "", "loop.ugrid", "loop.expected.ugrid"},
        // 100 nodes whose edges use nodes 1 to 40: 40 nodes kept, no faces;
        // the grid without faces is written with its flags (-1) and
        // per-node values (0).
        GoldenRun{"bnd_only_40_of_100", {"-b", "hundred.ugrid", "hundred_bnd.ugrid"},
                  {"hundred.ugrid"}, 0, "hundred_bnd.out", "", "hundred_bnd.ugrid",
                  "hundred_bnd.expected.ugrid"},
        // The unit square is split along n2-n4.
        GoldenRun{"unit_square_split", {"-no_quad", "square.ugrid", "square_split.ugrid"},
                  {"square.ugrid"}, 0, "square_split.out", "", "square_split.ugrid",
                  "square_split.expected.ugrid"},
        // 3D data in a 2D file.
        GoldenRun{"prism_count", {"prism.ugrid", "p.ugrid"}, {"prism.ugrid"}, 606 & 255,
                  "prism.out", "*** ERROR : 2D UGRID grid file contains 3D data ***\n",
                  "p.ugrid", ""},
        // No 2D FGRID writer: 612 before the output file is created.
        GoldenRun{"fgrid_output", {"square.ugrid", "out.fgrid"}, {"square.ugrid"}, 612 & 255,
                  "fgrid_output.out", "*** ERROR 612 : unknown output grid file type ***\n",
                  "out.fgrid", ""},
        // MNODE2D to SNODE2D: the spacing derived from the metric, (4, 0, 4)
        // giving 0.5.
        GoldenRun{"mnode_to_snode", {"metric.mnode2d", "m.snode2d"}, {"metric.mnode2d"}, 0,
                  "metric_to_snode.out", "", "m.snode2d", "metric.expected.snode2d"}),
    [](const testing::TestParamInfo<GoldenRun>& i) { return i.param.label; });

// The driver's checks, in their order: names, "@", kinds, TMP mode, 433.
struct DriverCase {
  std::vector<std::string> args;
  int status;
  std::string err;
};

TEST(Convert2DDriver, NameAndKindChecks) {
  const DriverCase cases[] = {
      {{"-2", "a.ugrid"}, 602 & 255,
       "*** ERROR 602 : both input and output file names must be specified ***\n"},
      {{"-2", "a.bedge", "b.snode2d"}, 626 & 255,
       "*** ERROR 626 : if input is a grid file then output must be also ***\n"},
      {{"-2", "a.snode2d", "b.ugrid"}, 627 & 255,
       "*** ERROR 627 : if input is a node file then output must be also ***\n"},
      {{"-2", "a.sfunc", "b.mnode2d"}, 628 & 255,
       "*** ERROR 628 : if input is a function file then output must be also ***\n"},
      {{"-2", "a.xy", "b.xy"}, 629 & 255,
       "*** ERROR 629 : file is not a 2d grid, node or function data type ***\n"},
      // 3D-only suffixes are unknown in 2D mode.
      {{"-2", "a.surf", "b.ugrid"}, 611 & 255,
       "*** ERROR 611 : file has an unknown file type ***\n*** a.surf ***\n"},
      {{"-2", "a.ugrid", "b.surf"}, 611 & 255,
       "*** ERROR 611 : file has an unknown file type ***\n*** b.surf ***\n"},
      {{"-2", "a.b8l.ugrid", "b.ugrid"}, 433 & 255,
       "*** ERROR 433 : .b8l file format not valid in 32-bit int mode ***\n"},
      {{"-2", "a.ugrid", "b.lb8l.ugrid"}, 433 & 255,
       "*** ERROR 433 : .lb8l file format not valid in 32-bit int mode ***\n"},
      {{"-2", "a.tmp.b8.ufunc", "b.ufunc"}, 617 & 255,
       "*** ERROR 617 : TMP file mode is not available for command-line conversion ***\n"
       "*** a.tmp.b8.ufunc ***\n"},
      {{"-2", "a.tmp.snode2d", "b.snode2d"}, 635 & 255,
       "*** ERROR 635 : SNODE 2D source node data file. must use standard mode ***\n"},
      {{"-2", "a.b8.bedge", "b.ugrid"}, 634 & 255,
       "*** ERROR 634 : BEDGE 2D B-Edge Grid File. files must use a fixed file format ***\n"},
      {{"-2", "none.ugrid", "b.ugrid"}, 606 & 255, "*** ERROR 606 : unable to open grid file ***\n"},
      {{"-2", "none.snode2d", "b.snode2d"}, 607 & 255,
       "*** ERROR 607 : unable to open node data file ***\n"},
      // The mode set back to 3 by a named parameter: -1, nothing printed.
      {{"-2", "a.ugrid", "b.ugrid", "Mode_Flag=3"}, 255, ""},
  };
  for (const DriverCase& c : cases) {
    jxt::TempDir dir;
    jxt::RunResult r = jxt::run_jx(c.args, dir.path());
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    EXPECT_EQ(r.status, c.status) << line;
    EXPECT_EQ(r.err, c.err) << line;
  }
}

TEST(Convert2DDriver, CaseNameAtSignTakesTheInputCaseName) {
  jxt::TempDir dir;
  jxt::write_file(dir.file("sq.ugrid"), golden("square.ugrid"));
  jxt::RunResult r = jxt::run_jx({"-2d", "sq.ugrid", "@.lb8.ugrid"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("JX_IO    : Grid File Name    = sq.lb8.ugrid\n"), std::string::npos);
  EXPECT_TRUE(jxt::file_exists(dir.file("sq.lb8.ugrid")));
}

// A damaged compressed input is refused; a compressed output name is
// written compressed, and the file replaced is the one named.
TEST(Convert2DDriver, CompressedNamesAreReadAndWritten) {
  jxt::TempDir dir;
  jxt::write_file(dir.file("sq.ugrid.gz"), "not really compressed");
  jxt::RunResult r = jxt::run_jx({"-2", "sq.ugrid.gz", "out.ugrid"}, dir.path());
  EXPECT_EQ(r.status, 606 & 255);
  std::vector<std::string> err = jxt::lines(r.err);
  ASSERT_EQ(err.size(), 2u) << r.err;
  EXPECT_EQ(err[0], "*** ERROR 606 : error reading grid file ***");
  EXPECT_EQ(err[1].rfind("*** sq.ugrid.gz: compressed data is damaged (", 0), 0u) << err[1];

  jxt::write_file(dir.file("sq.ugrid"), golden("square.ugrid"));
  jxt::write_file(dir.file("out.ugrid.gz"), "old\n");
  r = jxt::run_jx({"-2", "sq.ugrid", "out.ugrid.gz"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("JX_IO    : Data File Name    = out.ugrid\n"), std::string::npos);
  EXPECT_EQ(jxt::lines(jxt::system_decompress(dir.file("out.ugrid.gz")))[0], "4 0 1 0 0 0 0");
  EXPECT_EQ(jxt::read_file(dir.file("out.ugrid.gz.bak")), "old\n");
  EXPECT_FALSE(jxt::file_exists(dir.file("out.ugrid")));
}

// A full disk is a failed write, not a success.
TEST(Convert2DDriver, WriteErrorsFailTheRun) {
  jxt::TempDir dir;
  jxt::write_file(dir.file("sq.ugrid"), golden("square.ugrid"));
  jxt::write_file(dir.file("m.mnode2d"), golden("metric.mnode2d"));
  ASSERT_EQ(symlink("/dev/full", dir.file("full.ugrid").c_str()), 0);
  ASSERT_EQ(symlink("/dev/full", dir.file("full.snode2d").c_str()), 0);
  jxt::RunResult r = jxt::run_jx({"-2", "sq.ugrid", "full.ugrid"}, dir.path());
  EXPECT_EQ(r.status, 612 & 255);
  EXPECT_EQ(r.err,
            "*** ERROR : error writing 2D UGRID grid file ***\n"
            "*** ERROR 612 : error writing output grid file ***\n"
            "*** full.ugrid: No space left on device ***\n");
  r = jxt::run_jx({"-2", "m.mnode2d", "full.snode2d"}, dir.path());
  EXPECT_EQ(r.status, 613 & 255);
  EXPECT_EQ(r.err,
            "*** ERROR : error writing 2D SNODE source node data file ***\n"
            "*** ERROR 613 : error writing output 2D node data file ***\n"
            "*** full.snode2d: No space left on device ***\n");
}

// Malformed inputs end with the family number and never crash.
TEST(Convert2DDriver, MalformedInputsFailCleanly) {
  struct Bad {
    const char* name;
    std::string bytes;
    int status;
    std::string err;
  } cases[] = {
      {"n.ugrid", "3 1 0 0 0 0 0\n0 0 0\n1 0 0\n0 1 0\n1 2 7\n1\n0\n", 606 & 255,
       "*** ERROR 606 : grid file contains a node number outside 1 to Number_of_Nodes ***\n"},
      {"e.ugrid", "3 0 0 0 0 0 0\n0 0 0\n1 0 0\n0 1 0\n1\n1 4 1\n", 606 & 255,
       "*** ERROR 606 : grid file contains a node number outside 1 to Number_of_Nodes ***\n"},
      {"h.b8.ugrid", std::string("\0\0\0\x7f\0\0\0\0", 8), 606 & 255,
       "*** ERROR : error reading 2D UGRID grid file ***\n"},
      {"s.bedge", "1\n1\n-5\n2\n", 606 & 255, "*** ERROR : error reading 2D BEDGE grid file ***\n"},
      {"b.bedge", "1\n1\n999999999\n1\n0 0\n", 606 & 255,
       "*** ERROR : error reading 2D BEDGE grid file ***\n"},
  };
  for (const Bad& c : cases) {
    jxt::TempDir dir;
    jxt::write_file(dir.file(c.name), c.bytes);
    jxt::RunResult r = jxt::run_jx({"-2", c.name, "out.ugrid"}, dir.path());
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_FALSE(jxt::file_exists(dir.file("out.ugrid"))) << c.name;
  }
}

// 2D function files go through the function dispatch with dimension 2:
// vectors have 2 components, matrices 4, and a UFUNC output drops the
// matrices.
TEST(Convert2DDriver, FunctionFilesUseDimensionTwo) {
  jxt::TempDir dir;
  jxt::write_file(dir.file("f.sfunc"),
                  "2 1 1 1 0\npressure\nvelocity\nstress\n 1.5\n 2.5\n 1 2\n 3 4\n"
                  " 1 2 3 4\n 5 6 7 8\n");
  jxt::RunResult r = jxt::run_jx({"-2", "f.sfunc", "g.ufunc"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("JX_IO    : Matrix Variables  =         0\n"), std::string::npos);
  EXPECT_EQ(jxt::read_file(dir.file("g.ufunc")),
            "2 1 1\npressure\nvelocity\n 1.5\n 2.5\n 1 2\n 3 4\n");
}

// The gmsh plate (quads and trias, boundary edges with IDs 1 2 3 4 7)
// through every 2D UGRID layout.  Eight-byte layouts reproduce the text
// exactly; four-byte layouts agree with each other byte for byte and keep
// every value to float precision.
TEST(Convert2DPlate, RoundTripsThroughEveryLayout) {
  jxt::TempDir dir;
  const std::string plate = jxt::read_file(jxt::data_path("ugrid2d/plate.ugrid"));
  jxt::write_file(dir.file("plate.ugrid"), plate);
  auto convert = [&](const std::string& in, const std::string& out) {
    jxt::RunResult r = jxt::run_jx({"-2", in, out}, dir.path());
    EXPECT_EQ(r.status, 0) << in << " -> " << out << "\n" << r.err;
  };
  for (const char* f : {".r8", ".lr8", ".b8", ".lb8"}) {
    std::string bin = std::string("p") + f + ".ugrid";
    convert("plate.ugrid", bin);
    std::string back = std::string("back_") + (f + 1) + ".ugrid";
    convert(bin, back);
    EXPECT_TRUE(jxt::read_file(dir.file(back)) == plate) << f;
  }
  convert("plate.ugrid", "p.r4.ugrid");
  convert("p.r4.ugrid", "p.lr4.ugrid");
  convert("p.lr4.ugrid", "p.lb4.ugrid");
  convert("p.lb4.ugrid", "p.b4.ugrid");
  convert("p.b4.ugrid", "q.r4.ugrid");
  EXPECT_TRUE(jxt::read_file(dir.file("q.r4.ugrid")) == jxt::read_file(dir.file("p.r4.ugrid")));

  Grid2DArrays a, b;
  testing::internal::CaptureStdout();
  ASSERT_EQ(jx_io_read_2d_grid_file(dir.file("plate.ugrid"), 0, 1, 1, 1, 1, 0, 0, a), 0);
  ASSERT_EQ(jx_io_read_2d_grid_file(dir.file("p.lb4.ugrid"), 0, 1, 1, 1, 1, 0, 0, b), 0);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(a.Number_of_Nodes, 89);
  ASSERT_EQ(a.Number_of_Quads, 25);
  ASSERT_EQ(a.Number_of_Trias, 87);
  ASSERT_EQ(a.Number_of_Bnd_Edges, 41);
  ASSERT_EQ(b.Number_of_Nodes, a.Number_of_Nodes);
  for (int i = 1; i <= a.Number_of_Nodes; ++i)
    for (size_t c = 0; c < 2; ++c)
      EXPECT_EQ(b.Coordinates_2D[i][c], static_cast<double>(static_cast<float>(a.Coordinates_2D[i][c])));
  for (int i = 1; i <= a.Number_of_Quads; ++i) EXPECT_EQ(b.Quad_Connectivity[i], a.Quad_Connectivity[i]);
  for (int i = 1; i <= a.Number_of_Trias; ++i) EXPECT_EQ(b.Tria_Connectivity[i], a.Tria_Connectivity[i]);
  for (int i = 1; i <= a.Number_of_Bnd_Edges; ++i) {
    EXPECT_EQ(b.Bnd_Edge_Connectivity[i], a.Bnd_Edge_Connectivity[i]);
    EXPECT_EQ(b.Bnd_Edge_ID[i], a.Bnd_Edge_ID[i]);
  }
}

// Boundary only, then quads split: the plate's boundary loops keep 41
// nodes; splitting the plate's quads gives 87 + 50 trias, each covering
// half of its quad.
TEST(Convert2DPlate, BoundaryOnlyAndQuadSplit) {
  jxt::TempDir dir;
  jxt::write_file(dir.file("plate.ugrid"), jxt::read_file(jxt::data_path("ugrid2d/plate.ugrid")));
  jxt::RunResult r = jxt::run_jx({"-2", "-b", "plate.ugrid", "bnd.ugrid"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(jxt::lines(jxt::read_file(dir.file("bnd.ugrid")))[0], "41 0 0 0 0 0 0");

  r = jxt::run_jx({"-2", "-nq", "plate.ugrid", "tri.ugrid"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("JX_IO    : Tria Faces        =       137\n"), std::string::npos);

  Grid2DArrays q, t;
  testing::internal::CaptureStdout();
  ASSERT_EQ(jx_io_read_2d_grid_file(dir.file("plate.ugrid"), 0, 0, 0, 0, 0, 0, 0, q), 0);
  ASSERT_EQ(jx_io_read_2d_grid_file(dir.file("tri.ugrid"), 0, 0, 0, 0, 0, 0, 0, t), 0);
  testing::internal::GetCapturedStdout();
  auto area = [](const Grid2DArrays& g, const int* n, int k) {
    double s = 0;
    for (int j = 0; j < k; ++j) {
      const Dbl2& p = g.Coordinates_2D[n[j]];
      const Dbl2& r2 = g.Coordinates_2D[n[(j + 1) % k]];
      s += p[0] * r2[1] - r2[0] * p[1];
    }
    return 0.5 * s;
  };
  for (int j = 1; j <= q.Number_of_Quads; ++j) {
    double quad = area(q, q.Quad_Connectivity[j].data(), 4);
    double halves = area(t, t.Tria_Connectivity[87 + 2 * j - 1].data(), 3) +
                    area(t, t.Tria_Connectivity[87 + 2 * j].data(), 3);
    EXPECT_NEAR(halves, quad, 1e-12) << j;
  }
}

}  // namespace

// MESH, MESHB, SOL and SOLB conversions through the real binary.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "mesh_fixtures.h"
#include "mesh_jx_io/gmf.h"
#include "support/test_support.h"

namespace {

using meshfx::Fixture;

// ---- round trips ------------------------------------------------------------

struct RoundTrip {
  Fixture fixture;
  int version;
  int binary;
};

// Every grid and solution fixture is paired with versions 1 to 4 in text and binary form, which
// gives eight cases for each fixture.
std::vector<RoundTrip> round_trips() {
  std::vector<RoundTrip> cases;
  std::vector<Fixture> all = meshfx::grid_fixtures();
  for (const Fixture& f : meshfx::sol_fixtures()) all.push_back(f);
  for (const Fixture& f : all)
    for (int version = 1; version <= 4; ++version)
      for (int binary = 0; binary <= 1; ++binary) cases.push_back({f, version, binary});
  return cases;
}

// This produces names such as <fixture>Version3Binary. Fixture names must therefore be unique and
// usable in a test name.
std::string round_trip_name(const testing::TestParamInfo<RoundTrip>& i) {
  return std::string(i.param.fixture.name) + "Version" + std::to_string(i.param.version) +
         (i.param.binary ? "Binary" : "Text");
}

// A fixture counts as a solution file when its first block holds vertex values, so each fixture
// needs at least one block.
bool is_sol(const Fixture& f) { return f.blocks[0].code == GMF_SOL_AT_VERTICES; }

std::vector<std::string> args(const Fixture& f, const std::string& in, const std::string& out) {
  std::vector<std::string> a;
  // For a 2D fixture the -2 option comes before the input and output names.
  if (f.dimension == 2) a.push_back("-2");
  a.push_back(in);
  a.push_back(out);
  return a;
}

class MeshRoundTrip : public testing::TestWithParam<RoundTrip> {};

// A file of any version and form converts to the text this system writes,
// and so does the binary file written from it.
TEST_P(MeshRoundTrip, ConvertsToTheWrittenText) {
  const RoundTrip& c = GetParam();
  const Fixture& f = c.fixture;
  const std::string ext = is_sol(f) ? ".sol" : ".mesh";
  jxt::TempDir dir;
  // A trailing b on the extension marks the binary form, giving names such as in.meshb or in.solb.
  const std::string in = "in" + ext + (c.binary ? "b" : "");
  ASSERT_TRUE(meshfx::write_fixture(dir.file(in), f, c.version, c.binary));

  // The tool runs inside the temporary directory, so these bare names resolve there.
  jxt::RunResult r = jxt::run_jx(args(f, in, "out" + ext), dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  // A successful conversion writes nothing to standard error.
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(jxt::read_file(dir.file("out" + ext)), f.written);

  // Next the input goes to binary and that binary goes back to text. The result must match the
  // same text, so a binary file written by the tool reads back unchanged.
  r = jxt::run_jx(args(f, in, "mid" + ext + "b"), dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  r = jxt::run_jx(args(f, "mid" + ext + "b", "back" + ext), dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(jxt::read_file(dir.file("back" + ext)), f.written);
}

INSTANTIATE_TEST_SUITE_P(All, MeshRoundTrip, testing::ValuesIn(round_trips()), round_trip_name);

// ---- edges follow the node renumbering -----------------------------------------

// A volume grid whose surface nodes are not numbered first, with edges on
// surface nodes: node 1 is interior.
const char kInteriorFirst[] =
    "MeshVersionFormatted 2\nDimension 3\n"
    "Vertices 5\n0.25 0.25 0.25 0\n0 0 0 0\n1 0 0 0\n0 1 0 0\n0 0 1 0\n"
    "Edges 3\n2 3 11\n3 4 12\n4 5 13\n"
    "Triangles 4\n2 3 5 1\n3 4 5 1\n5 4 2 1\n2 4 3 1\n"
    "Tetrahedra 4\n1 2 3 5 1\n1 3 4 5 1\n1 5 4 2 1\n1 2 4 3 1\n"
    "End\n";

// Edges of a written file as pairs of coordinate texts with their reference.
std::multimap<std::string, int> edges_by_position(const std::string& path, int binary) {
  // Keys are coordinate texts, not node numbers, so two files can be compared even after their
  // nodes are renumbered. The multimap keeps repeated edges.
  std::multimap<std::string, int> out;
  GmfFile* f = nullptr;
  int version = 0, dim = 0;
  // If the file cannot be opened, the map comes back empty and nothing is closed.
  if (gmf_open_read(path.c_str(), binary, &version, &dim, &f) != GMF_OK) return out;
  const int64_t nv = gmf_stat(f, GMF_VERTICES), ne = gmf_stat(f, GMF_EDGES);
  // The extra entry keeps each buffer non-empty, so data() points to storage even when a count is
  // zero.
  std::vector<double> xyz(static_cast<size_t>(3 * nv) + 1);
  std::vector<int> refs(static_cast<size_t>(nv) + 1), edges(static_cast<size_t>(3 * ne) + 1);
  if (gmf_goto(f, GMF_VERTICES) == GMF_OK &&
      gmf_get_block(f, GMF_VERTICES, nv, xyz.data(), refs.data()) == GMF_OK &&
      (ne == 0 || (gmf_goto(f, GMF_EDGES) == GMF_OK &&
                   gmf_get_block(f, GMF_EDGES, ne, nullptr, edges.data()) == GMF_OK))) {
    auto at = [&](int n) {
      // A node number outside 1..nv becomes "?", so a bad number still compares without reading
      // outside xyz.
      if (n < 1 || n > nv) return std::string("?");
      // std::to_string prints six decimals, so 0.25 becomes "0.250000"; positions compare as text.
      return std::to_string(xyz[3 * (n - 1)]) + "," + std::to_string(xyz[3 * (n - 1) + 1]) + "," +
             std::to_string(xyz[3 * (n - 1) + 2]);
    };
    for (int64_t e = 0; e < ne; ++e)
      out.emplace(at(edges[3 * e]) + " " + at(edges[3 * e + 1]), edges[3 * e + 2]);
  }
  gmf_close(f);
  return out;
}

TEST(MeshEdges, FollowTheSurfaceNodesFirstOrder) {
  // Each pass converts once plainly and once with -b, so both write paths must carry the edges
  // over.
  for (const char* option : {"", "-b"}) {
    SCOPED_TRACE(option);
    jxt::TempDir dir;
    jxt::write_file(dir.file("in.mesh"), kInteriorFirst);
    // The text grid is first turned into binary, so the converted input is a binary file.
    ASSERT_EQ(jxt::run_jx({"in.mesh", "in.meshb"}, dir.path()).status, 0);
    std::vector<std::string> a = {"in.meshb", "out.meshb"};
    if (*option) a.push_back(option);
    jxt::RunResult r = jxt::run_jx(a, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    // The reference comes from the text input. All three edges join surface nodes 2 to 5, so none
    // is dropped when node 1 is moved back.
    const auto want = edges_by_position(dir.file("in.mesh"), 0);
    ASSERT_EQ(want.size(), 3u);
    EXPECT_EQ(edges_by_position(dir.file("out.meshb"), 1), want);
  }
}

// ---- the boundary-only read -------------------------------------------------------

struct BoundaryCase {
  const char* name;
  const char* input;
  const char* written;
};

// In each case the highest node used by a face marks the last node kept. Edges that reach past it
// and all volume cells are dropped, and with no faces no vertices are kept at all.
const BoundaryCase kBoundaryCases[] = {
    // Nodes up to the highest face node, no cells.
    {"KeepsFaceNodes",
     "MeshVersionFormatted 2\nDimension 3\n"
     "Vertices 5\n0 0 0 0\n1 0 0 0\n0 1 0 0\n0 0 1 0\n0.25 0.25 0.25 0\n"
     "Triangles 4\n1 2 4 1\n2 3 4 2\n4 3 1 3\n1 3 2 4\n"
     "Tetrahedra 4\n1 2 5 4 1\n2 3 5 4 1\n3 1 5 4 1\n1 3 2 5 1\n",
     "MeshVersionFormatted 2\n\nDimension 3\n\n"
     "Vertices\n4\n0 0 0 0 \n1 0 0 0 \n0 1 0 0 \n0 0 1 0 \n\n"
     "Triangles\n4\n1 2 4 1 \n2 3 4 2 \n4 3 1 3 \n1 3 2 4 \n\nEnd\n"},
    // An edge on a node above the highest face node goes with that node.
    {"DropsEdgesBeyondTheFaces",
     "MeshVersionFormatted 2\nDimension 3\n"
     "Vertices 5\n0 0 0 0\n1 0 0 0\n0 1 0 0\n0 0 1 0\n0.25 0.25 0.25 0\n"
     "Edges 2\n4 5 7\n1 2 8\n"
     "Triangles 4\n1 2 4 1\n2 3 4 2\n4 3 1 3\n1 3 2 4\n"
     "Tetrahedra 4\n1 2 5 4 1\n2 3 5 4 1\n3 1 5 4 1\n1 3 2 5 1\n",
     "MeshVersionFormatted 2\n\nDimension 3\n\n"
     "Vertices\n4\n0 0 0 0 \n1 0 0 0 \n0 1 0 0 \n0 0 1 0 \n\n"
     "Edges\n1\n1 2 8 \n\n"
     "Triangles\n4\n1 2 4 1 \n2 3 4 2 \n4 3 1 3 \n1 3 2 4 \n\nEnd\n"},
    // No faces: no boundary, and no cells read into arrays made for none.
    {"NoFaces",
     "MeshVersionFormatted 2\nDimension 3\n"
     "Vertices 4\n0 0 0 0\n1 0 0 0\n0 1 0 0\n0 0 1 0\n"
     "Edges 1\n1 2 3\nTetrahedra 1\n1 2 3 4 1\n",
     "MeshVersionFormatted 2\n\nDimension 3\n\nVertices\n0\n\nEnd\n"},
};

std::string boundary_name(const testing::TestParamInfo<BoundaryCase>& i) { return i.param.name; }

class MeshBoundaryOnly : public testing::TestWithParam<BoundaryCase> {};

TEST_P(MeshBoundaryOnly, WritesTheBoundary) {
  const BoundaryCase& c = GetParam();
  // The boundary read is checked on the text input as written and on the same grid converted to
  // binary.
  for (const char* form : {"mesh", "meshb"}) {
    SCOPED_TRACE(form);
    jxt::TempDir dir;
    // t.mesh is the source for the binary conversion; the text form is written under its own input
    // name below.
    jxt::write_file(dir.file("t.mesh"), c.input);
    const std::string in = std::string("in.") + form;
    // The text input as it is, or converted whole to binary first.
    if (std::strcmp(form, "mesh") == 0)
      jxt::write_file(dir.file(in), c.input);
    else
      ASSERT_EQ(jxt::run_jx({"t.mesh", in}, dir.path()).status, 0);
    // The -b comes after the file names here.
    jxt::RunResult r = jxt::run_jx({in, "out.mesh", "-b"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(jxt::read_file(dir.file("out.mesh")), c.written);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshBoundaryOnly, testing::ValuesIn(kBoundaryCases),
                         boundary_name);

// In 2D the boundary is the edges: their nodes stay, the faces go.
TEST(MeshBoundaryOnly2D, KeepsEdgesAndTheirNodes) {
  jxt::TempDir dir;
  jxt::write_file(dir.file("in.mesh"),
                  "MeshVersionFormatted 2\nDimension 2\nVertices 5\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n"
                  "0.5 0.5 1\nEdges 4\n1 2 7\n2 3 7\n3 4 8\n4 1 8\n"
                  "Triangles 4\n1 2 5 1\n2 3 5 1\n3 4 5 1\n4 1 5 1\n");
  jxt::RunResult r = jxt::run_jx({"-2", "in.mesh", "out.mesh", "-b"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(jxt::read_file(dir.file("out.mesh")),
            "MeshVersionFormatted 2\n\nDimension 2\n\nVertices\n4\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n\n"
            "Edges\n4\n1 2 7\n2 3 7\n3 4 8\n4 1 8\n\nEnd\n");
}

// ---- solution fields ---------------------------------------------------------------

// The 3D metric's third and fourth values trade places between the file
// and the system's m11 m12 m13 m22 m23 m33.
TEST(SolFields, MetricOrderAndLabels) {
  jxt::TempDir dir;
  jxt::write_file(dir.file("m.sol"),
                  "MeshVersionFormatted 2\nDimension 3\nSolAtVertices 1 1 3\n1 2 3 4 5 6\nEnd\n");
  jxt::RunResult r = jxt::run_jx({"m.sol", "m.sfunc"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("JX_IO    : Metric Label 0    = SymMetric_1\n"), std::string::npos) << r.out;
  const std::string sfunc = jxt::read_file(dir.file("m.sfunc"));
  EXPECT_EQ(sfunc, "1 0 0 0 1\nSymMetric_1\n 1 2 4 3 5 6\n");
  r = jxt::run_jx({"m.sfunc", "back.sol"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(jxt::read_file(dir.file("back.sol")),
            "MeshVersionFormatted 2\n\nDimension 3\n\nSolAtVertices\n1\n1 3 \n1 2 3 4 5 6 \n\nEnd\n");
}

// Five fields of types 4 1 3 2 1 take 4, 1, 3, 2 and 1 values in 2D, which is 11 values. They are
// written back grouped by kind as scalar, scalar, vector, matrix, metric, which gives the header 5
// 1 1 2 4 3. The 2D metric keeps its order.
TEST(SolFields, LabelsOfEveryKind) {
  jxt::TempDir dir;
  jxt::write_file(dir.file("a.sol"),
                  "MeshVersionFormatted 2\nDimension 2\nSolAtVertices 1 5 4 1 3 2 1\n"
                  "1 2 3 4 5 6 7 8 9 10 11\nEnd\n");
  jxt::RunResult r = jxt::run_jx({"-2", "a.sol", "b.sol"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* line :
       {"JX_IO    : Scalar Variables  =         2", "JX_IO    : Scalar Label 0    = Scalar_1",
        "JX_IO    : Scalar Label 1    = Scalar_2", "JX_IO    : Vector Label 0    = Vector_1",
        "JX_IO    : Matrix Label 0    = Metric_1", "JX_IO    : Metric Label 0    = SymMetric_1"})
    EXPECT_NE(r.out.find(std::string(line) + "\n"), std::string::npos) << line;
  // Scalars (5, 11), the vector (9 10), the matrix (1..4), the metric (6 7 8).
  EXPECT_EQ(jxt::read_file(dir.file("b.sol")),
            "MeshVersionFormatted 2\n\nDimension 2\n\nSolAtVertices\n1\n5 1 1 2 4 3 \n"
            "5 11 9 10 1 2 3 4 6 7 8 \n\nEnd\n");
}

// Values print with 17 significant digits and come back exactly.
TEST(SolFields, RealsReadBackExactly) {
  jxt::TempDir dir;
  jxt::write_file(dir.file("a.sol"),
                  "MeshVersionFormatted 2\nDimension 3\nSolAtVertices 2 1 1\n"
                  "0.1\n3.141592653589793\nEnd\n");
  // The values pass through the binary form before they come back as text.
  ASSERT_EQ(jxt::run_jx({"a.sol", "b.solb"}, dir.path()).status, 0);
  ASSERT_EQ(jxt::run_jx({"b.solb", "c.sol"}, dir.path()).status, 0);
  // At 17 significant digits 0.1 prints as 0.10000000000000001 and still reads back as the same
  // double.
  EXPECT_EQ(jxt::read_file(dir.file("c.sol")),
            "MeshVersionFormatted 2\n\nDimension 3\n\nSolAtVertices\n2\n1 1 \n"
            "0.10000000000000001 \n3.1415926535897931 \n\nEnd\n");
}

// The first sfunc has nodes but no fields, and the second has a field named rho but no nodes. Each
// must fail with its line and leave no output file.
TEST(SolFields, NothingToWriteIsRefused) {
  struct {
    const char* sfunc;
    const char* line;
  } cases[] = {
      {"2 0 0 0 0\n", "*** ERROR : no function fields specified for SOL file ***\n"},
      {"0 1 0 0 0\nrho\n", "*** ERROR : no vertices/nodes specified for SOL file ***\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sfunc);
    jxt::TempDir dir;
    jxt::write_file(dir.file("a.sfunc"), c.sfunc);
    jxt::RunResult r = jxt::run_jx({"a.sfunc", "b.solb"}, dir.path());
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.err, c.line);
    EXPECT_FALSE(jxt::file_exists(dir.file("b.solb")));
  }
}

// ---- refused files -----------------------------------------------------------------

struct RefusedCase {
  const char* name;
  const char* file;     // name of the input
  std::string bytes;    // its contents
  const char* option;   // "-2" or ""
  const char* lines;    // standard error, exactly
};

// The file is binary, version 2 and 3D, with five vertices, one triangle and one edge. Its bytes
// are returned before the temporary directory goes away, and the byte offsets in refused_cases
// depend on this exact layout.
std::string v2_pyramid_file() {
  GmfFile* f = nullptr;
  jxt::TempDir dir;
  const std::string p = dir.file("p.meshb");
  gmf_open_write(p.c_str(), 1, 2, 3, &f);
  gmf_set_kwd(f, GMF_VERTICES, 5);
  for (int i = 0; i < 5; ++i) {
    // Integer division gives the z values: nodes 0 to 2 get 0 and nodes 3 and 4 get 1.
    const double x[3] = {double(i), double(i % 2), double(i / 3)};
    const int ref = 0;
    gmf_set_line(f, GMF_VERTICES, x, &ref);
  }
  gmf_set_kwd(f, GMF_TRIANGLES, 1);
  const int t[4] = {1, 2, 3, 1};
  gmf_set_line(f, GMF_TRIANGLES, nullptr, t);
  gmf_set_kwd(f, GMF_EDGES, 1);
  const int e[3] = {1, 2, 1};
  gmf_set_line(f, GMF_EDGES, nullptr, e);
  gmf_close(f);
  return jxt::read_file(p);
}

// Four bytes at offset are replaced with v in host byte order. Since b is a copy, the fixture is
// untouched; offset + 4 must lie within b.
std::string with_int(std::string b, size_t offset, int32_t v) {
  std::memcpy(&b[offset], &v, 4);
  return b;
}

constexpr char kOpenLine[] = "*** ERROR : error opening MESH grid file ***\n";
constexpr char kReadLine[] = "*** ERROR : error reading MESH grid file ***\n";
constexpr char kRange[] =
    "*** ERROR 609 : grid file contains a node number outside 1 to Number_of_Nodes ***\n";

std::vector<RefusedCase> refused_cases() {
  // Vertices at 20 (count at 28, 5 lines of 28 bytes from 32), Triangles at
  // 172 (lines from 184), Edges at 200 (lines from 212), End at 224.
  const std::string b = v2_pyramid_file();
  const char* sol_head = "MeshVersionFormatted 2\nDimension 3\n";
  return {
      {"CodeWordThree", "g.meshb", with_int(b, 0, 3), "", kOpenLine},
      {"VersionFive", "g.meshb", with_int(b, 4, 5), "", kOpenLine},
      {"DimensionNotFirst", "g.meshb", with_int(b, 8, 4), "", kOpenLine},
      {"DimensionFour", "g.meshb", with_int(b, 16, 4), "", kOpenLine},
      {"PositionPastTheEnd", "g.meshb", with_int(b, 24, 1 << 30), "", kReadLine},
      {"PositionBackwards", "g.meshb", with_int(b, 176, 40), "", kReadLine},
      {"CountPastTheFile", "g.meshb", with_int(b, 28, 200000000), "", kReadLine},
      {"CutBlock", "g.meshb", b.substr(0, 190), "", kReadLine},
      {"TriangleNodeOutOfRange", "g.meshb", with_int(b, 188, 6), "", kRange},
      {"EdgeNodeOutOfRange", "g.meshb", with_int(b, 212, 9), "", kRange},
      {"EdgeNodeZero", "g.meshb", with_int(b, 212, 0), "", kRange},
      {"TextNoDimension", "g.mesh", "MeshVersionFormatted 2\nVertices 1\n0 0 0 0\n", "",
       kOpenLine},
      {"TextCutExponent", "g.mesh",
       "MeshVersionFormatted 2\nDimension 3\nVertices 1\n1.0e 0 0 0\n", "", kReadLine},
      {"TextLetterInData", "g.mesh", "MeshVersionFormatted 2\nDimension 3\nVertices 1\nx 0 0 0\n",
       "", kReadLine},
      {"TextCommentInBlock", "g.mesh",
       "MeshVersionFormatted 2\nDimension 3\nVertices 2\n0 0 0 0\n# no\n1 1 1 0\n", "", kReadLine},
      {"TwoDimensionalIn3D", "g.mesh", "MeshVersionFormatted 2\nDimension 2\nVertices 1 0 0 1\n",
       "", "*** ERROR : MESH grid file dimension is not set for 3D ***\n"},
      {"ThreeDimensionalIn2D", "g.mesh", "MeshVersionFormatted 2\nDimension 3\nVertices 1 0 0 0 0\n",
       "-2", "*** ERROR : MESH grid file dimension is not set for 2D ***\n"},
      {"SolTypeSeven", "s.sol", std::string(sol_head) + "SolAtVertices 1 1 7\n1\n", "",
       "*** ERROR : SOL file contains an unsupported field type ***\n"},
      {"SolNoLines", "s.sol", std::string(sol_head) + "SolAtVertices 0 1 1\n", "",
       "*** ERROR : no vertices/nodes in SOL file ***\n"},
      {"SolNoFields", "s.sol", std::string(sol_head) + "SolAtVertices 2 0\n", "",
       "*** ERROR : SOL file contains no function data fields ***\n"},
      {"SolOtherDimension", "s.sol", std::string(sol_head) + "SolAtVertices 1 1 1\n1\n", "-2",
       "*** ERROR : SOL file dimension is not set for 3D ***\n"},
      {"SolCutLine", "s.sol", std::string(sol_head) + "SolAtVertices 2 1 2\n1 2 3\n4 5\n", "",
       "*** ERROR : error reading SOL file ***\n"},
  };
}

std::string refused_name(const testing::TestParamInfo<RefusedCase>& i) { return i.param.name; }

class MeshRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(MeshRefused, ErrorLineAndStatus) {
  const RefusedCase& c = GetParam();
  jxt::TempDir dir;
  jxt::write_file(dir.file(c.file), c.bytes);
  // A .sol in the input name picks a SOL output name as well. Each case must exit non-zero, print
  // exactly its lines and leave no output file behind.
  const bool sol = std::strstr(c.file, ".sol") != nullptr;
  std::vector<std::string> a;
  if (*c.option) a.push_back(c.option);
  a.push_back(c.file);
  a.push_back(sol ? "out.sol" : "out.mesh");
  jxt::RunResult r = jxt::run_jx(a, dir.path());
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.err, c.lines);
  EXPECT_FALSE(jxt::file_exists(dir.file(sol ? "out.sol" : "out.mesh")));
}

INSTANTIATE_TEST_SUITE_P(Files, MeshRefused, testing::ValuesIn(refused_cases()), refused_name);

}  // namespace

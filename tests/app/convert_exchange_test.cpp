// FGRID/UFAST, Cart3D TRI, NSU3D, TetGen sets and POLY end to end: the real
// jx_convert on small files, outputs compared byte for byte with files built
// here independently of the writers, report lines pinned.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "app/convert_ugrid_text.h"
#include "jx/jx_message.h"
#include "support/grid2d_fixture.h"
#include "support/test_support.h"

namespace {

using jxt::UgridText;

std::string g15(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.15g", v);
  return b;
}

double r15(double v) { return std::stod(g15(v)); }

// The n lines that follow the first line equal to `first` in text.
std::vector<std::string> lines_after(const std::string& text, const std::string& first, size_t n) {
  std::vector<std::string> all = jxt::lines(text), got;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] != first) continue;
    for (size_t k = i + 1; k < all.size() && got.size() < n; ++k) got.push_back(all[k]);
    break;
  }
  return got;
}

std::string count_line(const char* label, int v) {
  char b[80];
  std::snprintf(b, sizeof b, "JX_IO    : %s=%10i", label, v);
  return b;
}

// A volume grid of tets whose trias use nodes 1..bnd (the surface nodes
// numbered first), with surface IDs 1..3.  Needs 4 * tets >= nodes.
UgridText tet_grid(int nodes, int bnd, int tets) {
  UgridText u;
  u.nodes = nodes;
  for (int i = 1; i <= nodes; ++i) u.xyz.push_back({r15(0.1 * i), r15(1.0 / i), r15(i / 7.0)});
  for (int i = 1; i + 2 <= bnd; ++i) {
    u.tria.push_back({i, i + 1, i + 2});
    u.surf_id.push_back(1 + i % 3);
  }
  u.trias = static_cast<int>(u.tria.size());
  // Consecutive runs of four nodes, so that every node is used when
  // 4 * tets >= nodes.
  for (int i = 0; i < tets; ++i) {
    std::vector<int> t;
    for (int k = 0; k < 4; ++k) t.push_back(1 + (4 * i + k) % nodes);
    u.tet.push_back(t);
  }
  u.tets = tets;
  u.bl = 0;
  u.vol_id.assign(static_cast<size_t>(tets), 1);
  return u;
}

// ---------------------------------------------------------------- FGRID --

TEST(ConvertFgrid, TextLayoutWritesEachComponentInLinesOfFive) {
  jxt::TempDir d;
  UgridText u = tet_grid(12, 5, 3);
  jxt::write_file(d.file("in.ugrid"), jxt::print_ugrid(u));
  jxt::RunResult r = jxt::run_jx({"in.ugrid", "out.fgrid"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;

  std::string want = "12 3 3\n";
  for (size_t c = 0; c < 3; ++c)
    for (int i = 1; i <= 12; ++i)
      want += g15(u.xyz[static_cast<size_t>(i - 1)][c]) + (i % 5 == 0 || i == 12 ? "\n" : " ");
  for (const auto& t : u.tria) want += jx_format("%i %i %i\n", t[0], t[1], t[2]);
  for (int id : u.surf_id) want += jx_format("%i\n", id);
  for (const auto& t : u.tet) want += jx_format("%i %i %i %i\n", t[0], t[1], t[2], t[3]);
  EXPECT_EQ(jxt::read_file(d.file("out.fgrid")), want);
}

// The FORTRAN r4 layout: a 12-byte header record, then one record of the
// coordinates as floats by component, trias, IDs and tets.
TEST(ConvertFgrid, FortranR4Layout) {
  jxt::TempDir d;
  UgridText u = tet_grid(7, 5, 3);
  jxt::write_file(d.file("in.ugrid"), jxt::print_ugrid(u));
  for (bool big : {true, false}) {
    const std::string name = big ? "out.r4.fgrid" : "out.lr4.fgrid";
    jxt::RunResult r = jxt::run_jx({"in.ugrid", name}, d.path());
    ASSERT_EQ(r.status, 0) << r.err;
    g2d::Bytes b(big);
    const int body = 12 * u.nodes + 16 * (u.trias + u.tets);
    b.ints({12, u.nodes, u.trias, u.tets, 12, body});
    for (size_t c = 0; c < 3; ++c)
      for (const auto& p : u.xyz) b.f32(static_cast<float>(p[c]));
    for (const auto& t : u.tria) b.ints({t[0], t[1], t[2]});
    for (int id : u.surf_id) b.i32(id);
    for (const auto& t : u.tet) b.ints({t[0], t[1], t[2], t[3]});
    b.i32(body);
    EXPECT_EQ(jxt::read_file(d.file(name)), b.str()) << name;
  }
}

// -b on a volume FGRID file whose trias use nodes 1..300 of 1000: the
// surface alone, read without its tets.
TEST(ConvertFgrid, BoundaryOnlyKeepsTheSurfaceNodes) {
  jxt::TempDir d;
  UgridText u = tet_grid(1000, 300, 2500);
  jxt::write_file(d.file("in.ugrid"), jxt::print_ugrid(u));
  ASSERT_EQ(jxt::run_jx({"in.ugrid", "vol.b8.fgrid"}, d.path()).status, 0);

  jxt::RunResult r = jxt::run_jx({"vol.b8.fgrid", "bnd.ugrid", "-b"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines_after(r.out, "JX_IO    : Grid File Name    = vol.b8.fgrid", 8),
            (std::vector<std::string>{
                count_line("Quad Surface Faces", 0), count_line("Tria Surface Faces", 298),
                count_line("Nodes             ", 300), count_line("Total Elements    ", 0),
                count_line("Hex Elements      ", 0), count_line("Pent_5 Elements   ", 0),
                count_line("Pent_6 Elements   ", 0), count_line("Tet Elements      ", 0)}));
  UgridText got = jxt::parse_ugrid(jxt::read_file(d.file("bnd.ugrid")));
  ASSERT_TRUE(got.ok);
  EXPECT_EQ(got.nodes, 300);
  EXPECT_EQ(got.elements(), 0);
  EXPECT_EQ(got.tria, u.tria);
  EXPECT_EQ(got.surf_id, u.surf_id);
  const std::vector<std::array<double, 3>> first_300(u.xyz.begin(), u.xyz.begin() + 300);
  EXPECT_EQ(got.xyz, first_300);
}

// The same bytes read as FGRID carry their boundary data; read as UFAST
// they do not (the dispatch defaults stay).
TEST(ConvertFgrid, UfastIgnoresTheBoundaryDataRecords) {
  jxt::TempDir d;
  std::string body = "4 2 0\n0 1 0 0.5\n0 0 1 0.25\n0 0 0 1\n1 2 3\n2 4 3\n7\n8\n";
  std::string bnd = "3\n5\n-2\n9\n0.001 0.002 0.003 0.004\n0.1 0.2 0.3 0.4\n";
  jxt::write_file(d.file("s.fgrid"), body + bnd);
  jxt::write_file(d.file("s.ufast"), body + bnd);
  for (const char* in : {"s.fgrid", "s.ufast"}) {
    jxt::RunResult r = jxt::run_jx({in, "out.ugrid"}, d.path());
    ASSERT_EQ(r.status, 0) << r.err;
    UgridText got = jxt::parse_ugrid(jxt::read_file(d.file("out.ugrid")));
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.surf_id, (std::vector<int>{7, 8}));
    const bool fgrid = std::string(in) == "s.fgrid";
    using VI = std::vector<int>;
    using VD = std::vector<double>;
    EXPECT_EQ(got.reconnection, (fgrid ? VI{3, 5} : VI{0, 0})) << in;
    EXPECT_EQ(got.bc_flag, (fgrid ? VI{-2, 9} : VI{1, 1})) << in;
    EXPECT_EQ(got.spacing, (fgrid ? VD{0.001, 0.002, 0.003, 0.004} : VD{0, 0, 0, 0})) << in;
  }
}

// ---------------------------------------------------------------- Cart3D --

TEST(ConvertCart3d, MissingIdsReadAsOne) {
  jxt::TempDir d;
  jxt::write_file(d.file("s.tri"), "4 2\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n1 2 3\n1 3 4\n");
  jxt::RunResult r = jxt::run_jx({"s.tri", "out.ugrid"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  UgridText got = jxt::parse_ugrid(jxt::read_file(d.file("out.ugrid")));
  ASSERT_TRUE(got.ok);
  EXPECT_EQ(got.tria, (std::vector<std::vector<int>>{{1, 2, 3}, {1, 3, 4}}));
  EXPECT_EQ(got.surf_id, (std::vector<int>{1, 1}));
}

// A volume grid's boundary: the interior nodes are left out.
TEST(ConvertCart3d, VolumeGridKeepsItsBoundaryNodes) {
  jxt::TempDir d;
  UgridText u = tet_grid(1000, 400, 1500);
  jxt::write_file(d.file("in.ugrid"), jxt::print_ugrid(u));
  jxt::RunResult r = jxt::run_jx({"in.ugrid", "out.tri"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  std::string want = "400 398\n";
  for (int i = 0; i < 400; ++i) {
    const auto& p = u.xyz[static_cast<size_t>(i)];
    want += g15(p[0]) + " " + g15(p[1]) + " " + g15(p[2]) + "\n";
  }
  for (const auto& t : u.tria) want += jx_format("%i %i %i\n", t[0], t[1], t[2]);
  for (int id : u.surf_id) want += jx_format("%i\n", id);
  EXPECT_EQ(jxt::read_file(d.file("out.tri")), want);
  EXPECT_EQ(lines_after(r.out, "JX_IO    : Grid File Name    = out.tri", 11),
            (std::vector<std::string>{
                count_line("Quad Surface Faces", 0), count_line("Tria Surface Faces", 398),
                count_line("Quad Int. Faces   ", 0), count_line("Tria Int. Faces   ", 0),
                count_line("Nodes             ", 400), count_line("Total Elements    ", 1500),
                count_line("Hex Elements      ", 0), count_line("Pent_5 Elements   ", 0),
                count_line("Pent_6 Elements   ", 0), count_line("Tet Elements      ", 0), " "}));
}

// Quad (1 2 3 4) and tria (4 5 6): the tria's nodes are written as 1 2 3.
TEST(ConvertCart3d, TriasReferToTheWrittenNodes) {
  jxt::TempDir d;
  jxt::write_file(d.file("in.ugrid"),
                  "6 1 1 0 0 0 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0.5 2 0\n-1 2 0.1\n"
                  "4 5 6\n1 2 3 4\n8\n9\n");
  jxt::RunResult r = jxt::run_jx({"in.ugrid", "out.tri"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(jxt::read_file(d.file("out.tri")), "3 1\n0 1 0\n0.5 2 0\n-1 2 0.1\n1 2 3\n8\n");
}

// FORTRAN r8: header record of 8 bytes, coordinates 24 n, trias 12 T, IDs
// 4 T.
TEST(ConvertCart3d, FortranR8Layout) {
  jxt::TempDir d;
  jxt::write_file(d.file("in.ugrid"),
                  "5 2 0 0 0 0 0\n0.1 0.2 0.3\n1 0 0\n0 1 0\n0 0 1\n0.25 0.25 0.25\n"
                  "1 2 3\n2 4 3\n4\n6\n");
  for (bool big : {true, false}) {
    const std::string name = big ? "out.r8.tri" : "out.lr8.tri";
    jxt::RunResult r = jxt::run_jx({"in.ugrid", name}, d.path());
    ASSERT_EQ(r.status, 0) << r.err;
    g2d::Bytes b(big);
    b.ints({8, 4, 2, 8, 96});
    for (double v : {0.1, 0.2, 0.3, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0}) b.f64(v);
    b.ints({96, 24, 1, 2, 3, 2, 4, 3, 24, 8, 4, 6, 8});
    EXPECT_EQ(jxt::read_file(d.file(name)), b.str()) << name;
  }
}

// ----------------------------------------------------------------- NSU3D --

// Records of a grid as the layout lists them, for the byte and text checks.
struct Record {
  bool real;
  std::vector<double> v;
};

// One each of tet, pyramid, prism, hex; trias with IDs 3 7, a quad with ID
// 9; nodes = 19, the surface nodes 1..8 first.
UgridText nsu3d_grid() {
  UgridText u;
  u.nodes = 19;
  for (int i = 1; i <= 19; ++i) u.xyz.push_back({r15(i / 3.0), r15(0.1 * i), r15(-i / 9.0)});
  u.tria = {{1, 2, 3}, {3, 4, 5}};
  u.quad = {{5, 6, 7, 8}};
  u.trias = 2;
  u.quads = 1;
  u.surf_id = {3, 7, 9};
  u.tet = {{1, 2, 9, 10}};
  u.pyr = {{2, 3, 10, 11, 12}};
  u.prism = {{4, 5, 6, 13, 14, 15}};
  u.hex = {{5, 6, 7, 8, 16, 17, 18, 19}};
  u.tets = u.pyrs = u.prisms = u.hexes = 1;
  u.vol_id = {1, 1, 1, 1};
  return u;
}

std::vector<Record> nsu3d_records(const UgridText& u, const std::vector<int>& ids) {
  std::vector<Record> r;
  auto col = [&r](const std::vector<std::vector<int>>& e, std::vector<int> order) {
    if (e.empty()) return;
    for (int p : order) {
      Record rec{false, {}};
      for (const auto& x : e) rec.v.push_back(x[static_cast<size_t>(p - 1)]);
      r.push_back(rec);
    }
  };
  col(u.tet, {1, 2, 3, 4});
  col(u.pyr, {2, 1, 4, 5, 3});
  col(u.prism, {5, 4, 6, 2, 1, 3});
  col(u.hex, {1, 2, 3, 4, 5, 6, 7, 8});
  for (size_t c = 0; c < 3; ++c) {
    Record rec{true, {}};
    for (const auto& p : u.xyz) rec.v.push_back(p[c]);
    r.push_back(rec);
  }
  auto zeros = [&r](size_t n, bool real) { r.push_back({real, std::vector<double>(n, 0.0)}); };
  col(u.tria, {1, 2, 3});
  zeros(u.tria.size(), false);
  col(u.quad, {1, 2, 3, 4});
  zeros(u.quad.size(), false);
  r.push_back({false, std::vector<double>(ids.begin(), ids.begin() + u.trias)});
  for (int k = 0; k < 6; ++k) zeros(u.tria.size(), true);
  r.push_back({false, std::vector<double>(ids.begin() + u.trias, ids.end())});
  for (int k = 0; k < 8; ++k) zeros(u.quad.size(), true);
  return r;
}

// The binary file of u built here: reals of rs bytes, FORTRAN markers when
// ftn; ids are the written (consecutive) surface IDs.
std::string nsu3d_binary(const UgridText& u, const std::vector<int>& ids, bool big, bool ftn,
                         int rs) {
  g2d::Bytes b(big);
  auto mark = [&b, ftn](int bytes) {
    if (ftn) b.i32(bytes);
  };
  int n_patch = 0;
  for (int id : ids) n_patch = std::max(n_patch, id);
  const int sizes[2] = {4, 7};
  const std::vector<int> headers[2] = {
      {u.tets, u.pyrs, u.prisms, u.hexes},
      {u.nodes, u.trias, u.quads, n_patch, 1, 1, 0}};
  for (int h = 0; h < 2; ++h) {
    mark(4 * sizes[h]);
    for (int v : headers[h]) b.i32(v);
    mark(4 * sizes[h]);
  }
  for (const Record& rec : nsu3d_records(u, ids)) {
    if (rec.v.empty()) continue;  // the records of a kind with count 0 are absent
    const int bytes = static_cast<int>(rec.v.size()) * (rec.real ? rs : 4);
    mark(bytes);
    for (double v : rec.v) rec.real ? b.real(v, rs) : b.i32(static_cast<int>(v));
    mark(bytes);
  }
  mark(4 * n_patch);
  for (int i = 0; i < n_patch; ++i) b.i32(1);
  mark(4 * n_patch);
  mark(8);
  b.ints({1, 1});
  mark(8);
  return b.str();
}

TEST(ConvertNsu3d, FortranR8LayoutWithConsecutiveIds) {
  jxt::TempDir d;
  UgridText u = nsu3d_grid();
  jxt::write_file(d.file("in.ugrid"), jxt::print_ugrid(u));
  for (bool big : {true, false}) {
    const std::string name = big ? "out.r8.mcell" : "out.lr8.mcell";
    jxt::RunResult r = jxt::run_jx({"in.ugrid", name}, d.path());
    ASSERT_EQ(r.status, 0) << r.err;
    g2d::Bytes b(big);
    b.ints({16, 1, 1, 1, 1, 16, 28, 19, 2, 1, 3, 1, 1, 0, 28});
    for (const Record& rec : nsu3d_records(u, {1, 2, 3})) {
      const int bytes = static_cast<int>(rec.v.size()) * (rec.real ? 8 : 4);
      b.i32(bytes);
      for (double v : rec.v) rec.real ? b.f64(v) : b.i32(static_cast<int>(v));
      b.i32(bytes);
    }
    b.ints({12, 1, 1, 1, 12, 8, 1, 1, 8});
    EXPECT_EQ(jxt::read_file(d.file(name)), b.str()) << name;
    EXPECT_EQ(nsu3d_binary(u, {1, 2, 3}, big, true, 8), b.str());
  }
}

// Records of tens of thousands of values (more than one block of rows of
// the writer and the reader): written to a file (records moved together,
// each piece put in its place) and through gzip (a stream that cannot be
// positioned: record by record), both the bytes built here; read back and
// written again, the same bytes; read boundary only, the surface nodes.
struct LongRecordCase {
  const char* format;
  bool big, ftn;
  int rs;
};

class Nsu3dLongRecords : public testing::TestWithParam<LongRecordCase> {};

TEST_P(Nsu3dLongRecords, SameBytesThroughAFileAndAStream) {
  const LongRecordCase& c = GetParam();
  jxt::TempDir d;
  UgridText u = tet_grid(40000, 60, 70000);
  if (c.rs == 4)
    for (auto& p : u.xyz)
      for (double& v : p) v = static_cast<float>(v);
  jxt::write_file(d.file("in.ugrid"), jxt::print_ugrid(u));
  const std::string want = nsu3d_binary(u, u.surf_id, c.big, c.ftn, c.rs);
  const std::string out = std::string("out") + c.format + ".mcell";

  ASSERT_EQ(jxt::run_jx({"in.ugrid", out}, d.path()).status, 0);
  ASSERT_EQ(jxt::run_jx({"in.ugrid", out + ".gz"}, d.path()).status, 0);
  EXPECT_TRUE(jxt::read_file(d.file(out)) == want) << out;
  EXPECT_TRUE(jxt::system_decompress(d.file(out + ".gz")) == want) << out << ".gz";

  const std::string again = std::string("again") + c.format + ".mcell";
  jxt::RunResult r = jxt::run_jx({out, again}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(jxt::read_file(d.file(again)) == want) << again;

  r = jxt::run_jx({out, "bnd.ugrid", "-b"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  UgridText got = jxt::parse_ugrid(jxt::read_file(d.file("bnd.ugrid")));
  ASSERT_TRUE(got.ok);
  EXPECT_EQ(got.nodes, 60);
  EXPECT_EQ(got.tria, u.tria);
  ASSERT_EQ(got.xyz.size(), 60u);
  // 4-byte reals printed with 15 digits read back to the same floats.
  for (size_t i = 0; i < 60; ++i)
    for (size_t k = 0; k < 3; ++k)
      ASSERT_EQ(c.rs == 4 ? static_cast<float>(got.xyz[i][k]) : got.xyz[i][k], u.xyz[i][k])
          << "node " << i + 1;
}

const LongRecordCase kLongRecordCases[] = {
    {".r8", true, true, 8},
    {".lb4", false, false, 4},
};

INSTANTIATE_TEST_SUITE_P(Layouts, Nsu3dLongRecords, testing::ValuesIn(kLongRecordCases),
                         [](const testing::TestParamInfo<LongRecordCase>& i) {
                           return std::string(i.param.format + 1);
                         });

TEST(ConvertNsu3d, TextLayout) {
  jxt::TempDir d;
  UgridText u = nsu3d_grid();
  jxt::write_file(d.file("in.ugrid"), jxt::print_ugrid(u));
  jxt::RunResult r = jxt::run_jx({"in.ugrid", "out.mcell"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  // Values separated by blanks, a line break after every 20th value of a
  // record and one more after a record of 19, 39, ... values; the patch
  // record one "1 " line per patch.
  std::string want = "1 1 1 1\n19 2 1 3 1 1 0\n";
  for (const Record& rec : nsu3d_records(u, {1, 2, 3})) {
    const size_t n = rec.v.size();
    for (size_t i = 0; i < n; ++i) {
      want += (rec.real ? g15(rec.v[i]) : jx_format("%i", static_cast<int>(rec.v[i]))) + " ";
      if ((i + 1) % 20 == 0) want += "\n";
    }
    if ((n + 1) % 20 == 0) want += "\n";
  }
  want += "1 \n1 \n1 \n1 1\n";
  EXPECT_EQ(jxt::read_file(d.file("out.mcell")), want);
}

TEST(ConvertNsu3d, TextLayoutIsNotRead) {
  jxt::TempDir d;
  UgridText u = nsu3d_grid();
  jxt::write_file(d.file("in.ugrid"), jxt::print_ugrid(u));
  ASSERT_EQ(jxt::run_jx({"in.ugrid", "g.mcell"}, d.path()).status, 0);
  jxt::RunResult r = jxt::run_jx({"g.mcell", "out.ugrid"}, d.path());
  EXPECT_EQ(r.status, 609 & 0xFF);
  EXPECT_EQ(r.err, "*** ERROR : NSU3D format not supported ***\n");
  EXPECT_FALSE(jxt::file_exists(d.file("out.ugrid")));
}

// ---------------------------------------------------------- TetGen, POLY --

TEST(ConvertPoly, SurfaceNodesRenumberedWithIdsAsMarkers) {
  jxt::TempDir d;
  // Node 3 is used by no face; quad (1 2 4 5) and tria (5 6 7).
  jxt::write_file(d.file("in.ugrid"),
                  "7 1 1 0 0 0 0\n0 0 0\n1 0 0\n9 9 9\n1 1 0\n0 1 0\n0.5 2 0\n0.1 0.2 0.3\n"
                  "5 6 7\n1 2 4 5\n4\n9\n");
  jxt::RunResult r = jxt::run_jx({"in.ugrid", "out.poly"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(jxt::read_file(d.file("out.poly")),
            "#POLY FILE GENERATED BY JX_IO\n\n#Node List\n6 3 0 0\n"
            "1 0 0 0 0\n2 1 0 0 0\n3 1 1 0 0\n4 0 1 0 0\n5 0.5 2 0 0\n6 0.1 0.2 0.3 0\n"
            "\n#Face List\n2 1\n1 0 4\n3 4 5 6\n1 0 9\n4 1 2 3 4\n"
            "\n#Hole List\n0\n\n#Region List\n0\n");
  EXPECT_EQ(lines_after(r.out, "JX_IO    : Grid File Name    = out.poly", 5)[4],
            count_line("Nodes             ", 6));
}

TEST(ConvertTetgen, SetWithoutElementFileIsASurface) {
  jxt::TempDir d;
  jxt::write_file(d.file("s.node"), "# a surface\n4 3 0 0\n1 0 0 0\n2 1 0 0\n\n3 0 1 0\n4 0 0 1\n");
  jxt::write_file(d.file("s.face"), "2 1\n1 1 2 3 5\n2 1 3 4 6 # last\n");
  jxt::RunResult r = jxt::run_jx({"s.face", "out.ugrid"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  UgridText got = jxt::parse_ugrid(jxt::read_file(d.file("out.ugrid")));
  ASSERT_TRUE(got.ok);
  EXPECT_EQ(got.elements(), 0);
  EXPECT_EQ(got.tria, (std::vector<std::vector<int>>{{1, 2, 3}, {1, 3, 4}}));
  EXPECT_EQ(got.surf_id, (std::vector<int>{5, 6}));
}

// A set numbered from 0 with attributes and markers in every file.
TEST(ConvertTetgen, ZeroBasedSetWithAttributesAndMarkers) {
  jxt::TempDir d;
  jxt::write_file(d.file("v.node"),
                  "5 3 1 1\n0 0 0 0 7.5 1\n1 1 0 0 7.5 1\n2 0 1 0 7.5 1\n3 0 0 1 7.5 1\n"
                  "4 0.2 0.2 0.2 7.5 0\n");
  jxt::write_file(d.file("v.ele"), "2 4 1\n0 0 1 2 4 3.0\n1 0 2 3 4 3.0\n");
  jxt::write_file(d.file("v.face"), "2 1\n0 0 1 2 4\n1 0 2 3 8\n");
  jxt::RunResult r = jxt::run_jx({"v.face", "out.ugrid"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  UgridText got = jxt::parse_ugrid(jxt::read_file(d.file("out.ugrid")));
  ASSERT_TRUE(got.ok);
  EXPECT_EQ(got.nodes, 5);
  EXPECT_EQ(got.tria, (std::vector<std::vector<int>>{{1, 2, 3}, {1, 3, 4}}));
  EXPECT_EQ(got.tet, (std::vector<std::vector<int>>{{1, 2, 3, 5}, {1, 3, 4, 5}}));
  EXPECT_EQ(got.surf_id, (std::vector<int>{4, 8}));
}

// The example grid (quads and every element kind): the set holds trias and
// tets only, and the report says so.
TEST(ConvertTetgen, WritesTheSetAndReportsWhatItHolds) {
  jxt::TempDir d;
  jxt::RunResult r = jxt::run_jx({jxt::example_grid(), "ex.face"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines_after(r.out, "JX_IO    : Grid File Name    = ex.face", 10),
            (std::vector<std::string>{
                count_line("Quad Surface Faces", 0), count_line("Tria Surface Faces", 334),
                count_line("Quad Int. Faces   ", 0), count_line("Tria Int. Faces   ", 1317),
                count_line("Nodes             ", 389), count_line("Total Elements    ", 938),
                count_line("Hex Elements      ", 0), count_line("Pent_5 Elements   ", 0),
                count_line("Pent_6 Elements   ", 0), count_line("Tet Elements      ", 742)}));
  ASSERT_EQ(jxt::run_jx({jxt::example_grid(), "ex.ugrid"}, d.path()).status, 0);
  UgridText ex = jxt::parse_ugrid(jxt::read_file(d.file("ex.ugrid")));
  std::vector<std::string> node = jxt::lines(jxt::read_file(d.file("ex.node")));
  ASSERT_EQ(node.size(), 390u);
  EXPECT_EQ(node[0], "389 3 0 0");
  EXPECT_EQ(node[2], "2 " + g15(ex.xyz[1][0]) + " " + g15(ex.xyz[1][1]) + " " + g15(ex.xyz[1][2]));
  std::vector<std::string> face = jxt::lines(jxt::read_file(d.file("ex.face")));
  ASSERT_EQ(face.size(), 335u);
  EXPECT_EQ(face[0], "334 1");
  const auto& t = ex.tria[333];
  EXPECT_EQ(face[334], jx_format("334 %i %i %i %i", t[0], t[1], t[2], ex.surf_id[333]));
  EXPECT_EQ(jxt::lines(jxt::read_file(d.file("ex.ele")))[0], "742 4 0");

  // Writing again keeps the old files of the set.
  ASSERT_EQ(jxt::run_jx({jxt::example_grid(), "ex.face"}, d.path()).status, 0);
  for (const char* f : {"ex.node.bak", "ex.ele.bak", "ex.face.bak"})
    EXPECT_TRUE(jxt::file_exists(d.file(f))) << f;
}

// The real tetgen meshes our POLY and rebuilds a mesh from our set; we read
// its sets numbered from 1 and from 0; meshio reads our sets and we read its
// (tests/app/tetgen_interop.py does the comparing).
TEST(ConvertTetgen, InteroperatesWithTetgenAndMeshio) {
  jxt::TempDir d;
  jxt::RunResult r = jxt::run("/usr/bin/python3",
                              {jxt::source_path("tests/app/tetgen_interop.py"), JX_CONVERT_BIN,
                               jxt::example_grid(), d.path()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("tetgen interoperability: POLY meshed"), std::string::npos)
      << r.out << r.err;
}

}  // namespace

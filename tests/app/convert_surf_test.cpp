// SURF surface grids end to end: the example grid's boundary with its
// boundary-layer data and flags through UGRID -> SURF -> UGRID and
// SURF -> SURF, a volume grid written as SURF, the report lines, and
// malformed files.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/convert_ugrid_text.h"
#include "support/test_support.h"

namespace {

const char kReadError[] = "*** ERROR : error reading SURF surface grid file ***\n";

std::string g15(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.15g", v);
  return b;
}

std::string i10(int v) {
  char b[32];
  std::snprintf(b, sizeof b, "%10i", v);
  return b;
}

// A value as a text file holds it.
double r15(double v) { return std::stod(g15(v)); }

// The example grid's boundary, as a surface UGRID file followed by its
// boundary data: several surface IDs, reconnection flags 0..7, BC flags of
// either sign, spacing and thickness varying from node to node.
jxt::UgridText example_surface(const jxt::TempDir& d) {
  jxt::write_file(d.file("example.ugrid"), jxt::read_file(jxt::example_grid()));
  jxt::RunResult r = jxt::run_jx({"example.ugrid", "bnd.ugrid", "-b"}, d.path());
  EXPECT_EQ(r.status, 0) << r.err;
  jxt::UgridText u = jxt::parse_ugrid(jxt::read_file(d.file("bnd.ugrid")));
  EXPECT_TRUE(u.ok);
  EXPECT_EQ(u.elements(), 0);
  const int faces = u.trias + u.quads;
  u.reconnection.clear();
  u.bc_flag.clear();
  u.spacing.clear();
  u.thickness.clear();
  for (int f = 0; f < faces; ++f) {
    u.reconnection.push_back(f % 8);
    u.bc_flag.push_back(f % 5 - 2 + (f % 11 == 0 ? 1000 : 0));
  }
  for (int i = 0; i < u.nodes; ++i) {
    u.spacing.push_back(r15(1e-4 * (1.0 + u.xyz[i][0] / 3.0)));
    u.thickness.push_back(r15(0.05 + u.xyz[i][2] / 7.0));
  }
  return u;
}

// The SURF text of a surface grid whose nodes are all used by faces,
// printed independently of the writer.
std::string surf_text(const jxt::UgridText& u) {
  std::string s = std::to_string(u.trias) + " " + std::to_string(u.quads) + " " +
                  std::to_string(u.nodes) + "\n";
  for (int i = 0; i < u.nodes; ++i)
    s += g15(u.xyz[i][0]) + " " + g15(u.xyz[i][1]) + " " + g15(u.xyz[i][2]) + " " +
         g15(u.spacing[i]) + " " + g15(u.thickness[i]) + "\n";
  auto faces = [&](const std::vector<std::vector<int>>& c, int first) {
    for (size_t k = 0; k < c.size(); ++k) {
      for (int n : c[k]) s += std::to_string(n) + " ";
      const size_t f = first + k;
      s += std::to_string(u.surf_id[f]) + " " + std::to_string(u.reconnection[f]) + " " +
           std::to_string(u.bc_flag[f]) + "\n";
    }
  };
  faces(u.tria, 0);
  faces(u.quad, u.trias);
  return s;
}

std::set<int> surface_nodes(const jxt::UgridText& u) {
  std::set<int> used;
  for (const auto& f : u.tria) used.insert(f.begin(), f.end());
  for (const auto& f : u.quad) used.insert(f.begin(), f.end());
  return used;
}

}  // namespace

TEST(ConvertSurf, ExampleBoundaryRoundTrip) {
  jxt::TempDir d;
  jxt::UgridText u = example_surface(d);
  ASSERT_EQ(static_cast<int>(surface_nodes(u).size()), u.nodes);
  ASSERT_GE(std::set<int>(u.surf_id.begin(), u.surf_id.end()).size(), 3u);
  jxt::write_file(d.file("surface.ugrid"), jxt::print_ugrid(u));

  // UGRID -> SURF: every value in its place.
  jxt::RunResult r = jxt::run_jx({"surface.ugrid", "a.surf"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string surf = jxt::read_file(d.file("a.surf"));
  EXPECT_EQ(surf, surf_text(u));

  // SURF -> SURF: the same bytes.
  r = jxt::run_jx({"a.surf", "b.surf"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(jxt::read_file(d.file("b.surf")), surf);

  // SURF -> UGRID: the same grid and boundary data.
  r = jxt::run_jx({"b.surf", "back.ugrid"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  jxt::UgridText v = jxt::parse_ugrid(jxt::read_file(d.file("back.ugrid")));
  ASSERT_TRUE(v.ok);
  EXPECT_EQ(v.extra_tokens, 0);
  EXPECT_EQ(v.nodes, u.nodes);
  EXPECT_EQ(v.xyz, u.xyz);
  EXPECT_EQ(v.tria, u.tria);
  EXPECT_EQ(v.quad, u.quad);
  EXPECT_EQ(v.surf_id, u.surf_id);
  EXPECT_EQ(v.reconnection, u.reconnection);
  EXPECT_EQ(v.bc_flag, u.bc_flag);
  EXPECT_EQ(v.spacing, u.spacing);
  EXPECT_EQ(v.thickness, u.thickness);
}

// A volume grid keeps only its surface nodes, in grid order; the report
// counts them and shows the elements as not written.
TEST(ConvertSurf, VolumeGridKeepsSurfaceNodes) {
  jxt::TempDir d;
  jxt::write_file(d.file("example.ugrid"), jxt::read_file(jxt::example_grid()));
  jxt::UgridText u = jxt::parse_ugrid(jxt::read_file(d.file("example.ugrid")));
  ASSERT_TRUE(u.ok);
  const std::set<int> used = surface_nodes(u);
  ASSERT_LT(static_cast<int>(used.size()), u.nodes);

  jxt::RunResult r = jxt::run_jx({"example.ugrid", "v.surf"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string report = jxt::mask_cpu_time(r.out);
  const size_t at = report.find(" \nJX_IO    : OUTPUT GRID");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(report.substr(at),
            " \nJX_IO    : OUTPUT GRID\n \nJX_IO    : Writing Data\n \n"
            "JX_IO    : Grid File Name    = v.surf\n"
            "JX_IO    : Quad Surface Faces=" + i10(u.quads) + "\n"
            "JX_IO    : Tria Surface Faces=" + i10(u.trias) + "\n"
            "JX_IO    : Quad Int. Faces   =         0\n"
            "JX_IO    : Tria Int. Faces   =         0\n"
            "JX_IO    : Nodes             =" + i10(static_cast<int>(used.size())) + "\n"
            "JX_IO    : Total Elements    =" + i10(u.elements()) + "\n"
            "JX_IO    : Hex Elements      =         0\n"
            "JX_IO    : Pent_5 Elements   =         0\n"
            "JX_IO    : Pent_6 Elements   =         0\n"
            "JX_IO    : Tet Elements      =         0\n \n"
            "JX_IO    : CPU Time          = <cpu>\n");

  // The written nodes are the surface nodes in grid order, the faces
  // renumbered to them.
  std::vector<std::string> l = jxt::lines(jxt::read_file(d.file("v.surf")));
  ASSERT_EQ(l.size(), 1 + used.size() + u.trias + u.quads);
  EXPECT_EQ(l[0], std::to_string(u.trias) + " " + std::to_string(u.quads) + " " +
                      std::to_string(used.size()));
  std::vector<int> number(u.nodes + 1, 0);
  int k = 0;
  for (int n : used) {
    number[n] = ++k;
    const auto& x = u.xyz[n - 1];
    EXPECT_EQ(l[k], g15(x[0]) + " " + g15(x[1]) + " " + g15(x[2]) + " 0 0") << n;
  }
  const auto& q = u.quad.back();
  EXPECT_EQ(l.back(), std::to_string(number[q[0]]) + " " + std::to_string(number[q[1]]) + " " +
                          std::to_string(number[q[2]]) + " " + std::to_string(number[q[3]]) + " " +
                          std::to_string(u.surf_id.back()) + " 0 1");
}

// The input report of a SURF file, and node lines of three numbers.
TEST(ConvertSurf, ReadReportAndShortNodeLines) {
  jxt::TempDir d;
  jxt::write_file(d.file("s.surf"),
                  "1 1 5\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0.5 0.5 1\n"
                  "1 2 5 3 -3 99\n1 2 3 4 2 12 -1\n");
  jxt::RunResult r = jxt::run_jx({"s.surf", "t.surf"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string report = jxt::mask_cpu_time(r.out);
  EXPECT_EQ(report.substr(0, report.find(" \nJX_IO    : OUTPUT GRID")),
            " \nJX_IO    : INPUT GRID\n \nJX_IO    : Reading Data\n \n"
            "JX_IO    : Grid File Name    = s.surf\n"
            "JX_IO    : Quad Surface Faces=         1\n"
            "JX_IO    : Tria Surface Faces=         1\n"
            "JX_IO    : Nodes             =         5\n"
            "JX_IO    : Total Elements    =         0\n"
            "JX_IO    : Hex Elements      =         0\n"
            "JX_IO    : Pent_5 Elements   =         0\n"
            "JX_IO    : Pent_6 Elements   =         0\n"
            "JX_IO    : Tet Elements      =         0\n \n"
            "JX_IO    : CPU Time          = <cpu>\n");
  EXPECT_EQ(jxt::read_file(d.file("t.surf")),
            "1 1 5\n0 0 0 0 0\n1 0 0 0 0\n1 1 0 0 0\n0 1 0 0 0\n0.5 0.5 1 0 0\n"
            "1 2 5 3 0 99\n1 2 3 4 2 7 -1\n");
}

// Malformed files end with the SURF read error and the grid read failure,
// and write nothing.
TEST(ConvertSurf, MalformedFilesFail) {
  const std::string nodes = "0 0 0 0 0\n1 0 0 0 0\n0 1 0 0 0\n";
  struct Case {
    const char* what;
    std::string text;
    std::string err;
  } cases[] = {
      {"truncated", "2 0 3\n" + nodes + "1 2 3 1 0 -1\n1 2", kReadError},
      {"bad counts", "2 0 -3\n" + nodes, kReadError},
      {"counts larger than the file", "900000000 0 900000000\n" + nodes, kReadError},
      {"garbage token", "1 0 3\n0 0 0 0 0\n1 0 0 0 O\n0 1 0 0 0\n1 2 3 1 0 -1\n", kReadError},
      {"first node line too short", "1 0 3\n0 0\n1 0 0\n0 1 0\n1 2 3 1 0 -1\n", kReadError},
      {"node number outside the grid", "1 0 3\n" + nodes + "1 2 4 1 0 -1\n",
       "*** ERROR 609 : grid file contains a node number outside 1 to Number_of_Nodes ***\n"},
      {"node number zero", "1 0 3\n" + nodes + "0 1 2 1 0 -1\n",
       "*** ERROR 609 : grid file contains a node number outside 1 to Number_of_Nodes ***\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    jxt::TempDir d;
    jxt::write_file(d.file("bad.surf"), c.text);
    jxt::RunResult r = jxt::run_jx({"bad.surf", "out.ugrid"}, d.path());
    EXPECT_EQ(r.status, jx_exit_status(609));
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(jxt::file_exists(d.file("out.ugrid")));
  }
}

// SURF has one fixed format.
TEST(ConvertSurf, FormatSuffixRefused) {
  jxt::TempDir d;
  jxt::write_file(d.file("a.surf"), "1 0 3\n0 0 0\n1 0 0\n0 1 0\n1 2 3 1 0 -1\n");
  jxt::RunResult r = jxt::run_jx({"a.surf", "b.b8.surf"}, d.path());
  EXPECT_EQ(r.status, jx_exit_status(634));
  EXPECT_FALSE(jxt::file_exists(d.file("b.b8.surf")));
}

// Other CGNS tools on our files and our reader on theirs: cgnscheck, VTK's
// CGNS reader, adf2hdf, 64-bit integer nodes, tetgen_to_cgns.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cgns/cgns.h"
#include "cgns/cgns_fixture.h"
#include "cgns/cgns_standard_cases.h"
#include "support/test_support.h"

namespace {

struct GridCase {
  std::string name;
  std::string ugrid;  // source-tree path of the input grid
};

void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

std::vector<GridCase> grids() {
  return {{"mixed_volume", "examples/mixed_block.ugrid"},
          {"mixed_volume_small", "tests/data/ugrid/mixed.ugrid"},
          {"surface", "tests/data/ugrid/surface.ugrid"}};
}

// The count lines of a conversion report ("Nodes", "Tria Surface Faces",
// ...) of its last block (the written grid).
std::map<std::string, long> report_counts(const std::string& out) {
  std::map<std::string, long> m;
  for (const std::string& l : jxt::lines(out)) {
    if (l.rfind("JX_IO    : ", 0) != 0) continue;
    const size_t eq = l.find('=');
    if (eq == std::string::npos || l.find("Grid File Name") != std::string::npos) continue;
    std::string key = l.substr(11, eq - 11);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    std::istringstream in(l.substr(eq + 1));
    long v = 0;
    if (in >> v) m[key] = v;
  }
  return m;
}

// Converts the grid to out.cgns in d; returns the report counts.
std::map<std::string, long> to_cgns(const jxt::TempDir& d, const GridCase& c) {
  const jxt::RunResult r = jxt::run_jx({jxt::source_path(c.ugrid), "out.cgns"}, d.path());
  EXPECT_EQ(r.status, 0) << r.err;
  return report_counts(r.out);
}

class CgnsPeers : public ::testing::TestWithParam<GridCase> {};

// cgnscheck reports only what the layout implies: the zone's cell count
// includes the faces, surface grids have no 3D cells, coordinates carry no
// data class.  It exits 0 even on errors: its output is what counts.
TEST_P(CgnsPeers, CgnscheckFindsOnlyTheLayoutsOwnRemarks) {
  jxt::TempDir d;
  to_cgns(d, GetParam());
  const jxt::RunResult r = jxt::run("/usr/bin/cgnscheck", {"out.cgns"}, d.path());
  ASSERT_NE(r.out.find("checking complete"), std::string::npos) << r.out << r.err;
  for (const std::string& l : jxt::lines(r.out + r.err)) {
    if (l.find("ERROR") == std::string::npos && l.find("WARNING") == std::string::npos) continue;
    EXPECT_TRUE(l == "ERROR:number 3D elements < specified in zone dimensions" ||
                l == "ERROR:no 3D elements exist and CellDim is 3" ||
                l == "WARNING:dataclass not given")
        << l;
  }
}

// VTK's reader finds the same points and cells of each kind.
TEST_P(CgnsPeers, VtkReaderSeesTheSameGrid) {
  jxt::TempDir d;
  std::map<std::string, long> n = to_cgns(d, GetParam());
  const jxt::RunResult r = jxt::run(
      "/usr/bin/python3", {jxt::source_path("tests/cgns/vtk_cgns_counts.py"), "out.cgns"},
      d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  std::string expected = "points " + std::to_string(n["Nodes"]) + "\n";
  const std::pair<const char*, const char*> kinds[] = {
      {"tria", "Tria Surface Faces"}, {"quad", "Quad Surface Faces"},
      {"tet", "Tet Elements"},        {"hex", "Hex Elements"},
      {"prism", "Pent_6 Elements"},   {"pyramid", "Pent_5 Elements"}};
  // VTK cell type order: tria 5, quad 9, tet 10, hex 12, wedge 13, pyramid 14.
  for (const auto& [vtk_name, line] : kinds)
    if (n[line] > 0) expected += std::string(vtk_name) + " " + std::to_string(n[line]) + "\n";
  EXPECT_EQ(r.out, expected);
}

// Converting the grid to UGRID from our ADF file and from copies made by
// other tools gives the same bytes and the same report.
std::string report_without_names(const std::string& out) {
  std::string s;
  for (const std::string& l : jxt::lines(out))
    if (l.find("Grid File Name") == std::string::npos && l.find("CPU Time") == std::string::npos)
      s += l + "\n";
  return s;
}

void expect_same_read(const jxt::TempDir& d, const std::string& copy) {
  const jxt::RunResult a = jxt::run_jx({"out.cgns", "a.ugrid"}, d.path());
  const jxt::RunResult b = jxt::run_jx({copy, "b.ugrid"}, d.path());
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(report_without_names(a.out), report_without_names(b.out));
  EXPECT_TRUE(jxt::read_file(d.file("a.ugrid")) == jxt::read_file(d.file("b.ugrid")));
}

TEST_P(CgnsPeers, Adf2hdfCopyReadsTheSame) {
  jxt::TempDir d;
  to_cgns(d, GetParam());
  const jxt::RunResult r = jxt::run("/usr/bin/adf2hdf", {"out.cgns", "copy.cgns"}, d.path());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_EQ(cgt::dump_layout(d.file("copy.cgns")).substr(0, 5), "HDF5\n");
  expect_same_read(d, "copy.cgns");
}

// 64-bit library builds store zone sizes, ranges and connectivity as I8.
TEST_P(CgnsPeers, I8IntegersReadTheSame) {
  jxt::TempDir d;
  to_cgns(d, GetParam());
  const std::string copy = d.file("copy.cgns");
  jxt::write_file(copy, jxt::read_file(d.file("out.cgns")));
  std::vector<std::string> sections;
  {
    int fn = -1;
    ASSERT_EQ(cg_open(copy.c_str(), CG_MODE_READ, &fn), CG_OK);
    int ns = 0;
    cg_nsections(fn, 1, 1, &ns);
    for (int S = 1; S <= ns; ++S) {
      char name[33];
      CGNS_ENUMT(ElementType_t) t;
      cgsize_t a = 0, b = 0;
      int nb = 0, pf = 0;
      cg_section_read(fn, 1, 1, S, name, &t, &a, &b, &nb, &pf);
      sections.push_back(name);
    }
    cg_close(fn);
  }
  std::vector<std::pair<std::string, std::vector<long long>>> nodes;
  {
    int fn = -1;
    ASSERT_EQ(cg_open(copy.c_str(), CG_MODE_READ, &fn), CG_OK);
    nodes.push_back({"/Base/Zone 1", cgt::node_ints(fn, "/Base/Zone 1")});
    for (const std::string& s : sections) {
      for (const char* leaf : {"/ElementRange", "/ElementConnectivity"}) {
        const std::string p = "/Base/Zone 1/" + s + leaf;
        nodes.push_back({p, cgt::node_ints(fn, p)});
      }
    }
    cg_close(fn);
  }
  for (const auto& [path, values] : nodes) {
    std::vector<cgsize_t> dims;
    if (path == "/Base/Zone 1") dims = {1, 3};
    cgt::set_node_data(copy, path, values, "I8", dims);
  }
  {
    int fn = -1;
    ASSERT_EQ(cg_open(copy.c_str(), CG_MODE_READ, &fn), CG_OK);
    int cgio = 0;
    cg_get_cgio(fn, &cgio);
    double root = 0, id = 0;
    cgio_get_root_id(cgio, &root);
    cgio_get_node_id(cgio, root, ("/Base/Zone 1/" + sections[0] + "/ElementConnectivity").c_str(),
                     &id);
    char type[CGIO_MAX_DATATYPE_LENGTH + 1] = {};
    cgio_get_data_type(cgio, id, type);
    EXPECT_STREQ(type, "I8");
    cg_close(fn);
  }
  expect_same_read(d, "copy.cgns");
}

INSTANTIATE_TEST_SUITE_P(Grids, CgnsPeers, ::testing::ValuesIn(grids()),
                         [](const auto& info) { return info.param.name; });

// tetgen meshes a box; tetgen_to_cgns writes HDF5 with a BAR_2 section,
// one TRI_3 section per facet marker and a zone count of the tets only: read
// in the standard layout, the same from its ADF copy, with VTK's totals.
TEST(CgnsOtherTools, TetgenToCgnsFileReads) {
  jxt::TempDir d;
  jxt::write_file(d.file("box.poly"),
                  "8 3 0 0\n1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n5 0 0 1\n6 1 0 1\n7 1 1 1\n"
                  "8 0 1 1\n6 1\n1 0 1\n4 1 2 3 4\n1 0 2\n4 5 6 7 8\n1 0 3\n4 1 2 6 5\n1 0 4\n"
                  "4 2 3 7 6\n1 0 5\n4 3 4 8 7\n1 0 6\n4 4 1 5 8\n0\n0\n");
  ASSERT_EQ(jxt::run("/usr/bin/tetgen", {"-pq1.5a0.1Q", "box.poly"}, d.path()).status, 0);
  ASSERT_EQ(jxt::run("/usr/bin/tetgen_to_cgns", {"box.1", "box.cgns"}, d.path()).status, 0);
  ASSERT_EQ(jxt::run("/usr/bin/hdf2adf", {"box.cgns", "box_adf.cgns"}, d.path()).status, 0);
  const jxt::RunResult h = jxt::run_jx({"box.cgns", "h.ugrid"}, d.path());
  const jxt::RunResult a = jxt::run_jx({"box_adf.cgns", "a.ugrid"}, d.path());
  ASSERT_EQ(h.status, 0) << h.err;
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_TRUE(jxt::read_file(d.file("h.ugrid")) == jxt::read_file(d.file("a.ugrid")));
  const std::vector<std::string> out = jxt::lines(h.out);
  EXPECT_NE(std::find(out.begin(), out.end(), "JX_IO    : CGNS file read in the standard layout"),
            out.end());
  std::map<std::string, long> n = report_counts(h.out);
  const jxt::RunResult v = jxt::run(
      "/usr/bin/python3", {jxt::source_path("tests/cgns/vtk_cgns_counts.py"), "box.cgns"},
      d.path());
  ASSERT_EQ(v.status, 0) << v.err;
  // VTK 9.1's reader agrees on the points; of this file's cells it shows the
  // BAR_2 edges and only some of the trias, so its cells are no reference.
  EXPECT_NE(v.out.find("points " + std::to_string(n["Nodes"]) + "\n"), std::string::npos) << v.out;
  EXPECT_EQ(n["Tria Surface Faces"], 96);
  EXPECT_EQ(n["Tet Elements"], 68);
}

// VTK's reader on each standard file of the reader's table: the same
// points (it keeps zones apart, so merged nodes count twice there) and the
// same cells of each kind (faces made from BC point lists are ours only).
// Of a file with BAR_2 sections VTK 9.1 shows only the edges: there the
// points are compared and its want of cells is stated.
class CgnsStandardVtk : public ::testing::TestWithParam<cgt::StandardCase> {};

TEST_P(CgnsStandardVtk, SameTotals) {
  const cgt::StandardCase& c = GetParam();
  jxt::TempDir d;
  cgt::make_file(d.file("in.cgns"), c.file);
  GridArrays g;
  int bnd = 0;
  testing::internal::CaptureStdout();
  ASSERT_EQ(cgns_read_grid_file(d.file("in.cgns").c_str(), 1, &bnd, g), 0);
  testing::internal::GetCapturedStdout();
  const jxt::RunResult v = jxt::run(
      "/usr/bin/python3", {jxt::source_path("tests/cgns/vtk_cgns_counts.py"), "in.cgns"},
      d.path());
  ASSERT_EQ(v.status, 0) << v.err;
  std::map<std::string, long> vtk;
  for (const std::string& l : jxt::lines(v.out)) {
    std::istringstream in(l);
    std::string name;
    long n = 0;
    if (in >> name >> n) vtk[name] = n;
  }
  EXPECT_EQ(vtk["points"], g.Number_of_Nodes + c.merged) << v.out;
  const std::pair<const char*, long> ours[] = {
      {"tria", c.bc_faces ? 0 : g.Number_of_Surf_Trias},
      {"quad", c.bc_faces ? 0 : g.Number_of_Surf_Quads},
      {"tet", g.Number_of_Vol_Tets},
      {"pyramid", g.Number_of_Vol_Pents_5},
      {"prism", g.Number_of_Vol_Pents_6},
      {"hex", g.Number_of_Vol_Hexs}};
  for (const auto& [name, n] : ours) {
    if (c.vtk_edges_only)
      EXPECT_EQ(vtk[name], 0) << name << "\n" << v.out;
    else
      EXPECT_EQ(vtk[name], n) << name << "\n" << v.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CgnsStandardVtk, ::testing::ValuesIn(cgt::standard_cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace

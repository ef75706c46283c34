// Ensight Gold files end to end: VTK's EnSight reader on what we write
// (tests/app/ensight_interop.py), the case file, the 63-character cut of
// the geometry description, variable names made safe for file names, and
// function files whose node map is missing or does not fit them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

struct PeerCase {
  const char* name;
  const char* grid;
  const char* summary;
};

const PeerCase kPeers[] = {
    {"four_kinds", "gambit/four_kinds.ugrid", "4 parts"},
    {"mixed", "ugrid/mixed.ugrid", "6 parts"},
    {"surface_only", "fieldview/surface.ugrid", "2 parts"},
};

class EnsightPeer : public ::testing::TestWithParam<PeerCase> {};

TEST_P(EnsightPeer, VtkReadsPartsCellsCoordinatesAndValues) {
  const PeerCase& c = GetParam();
  jxt::TempDir d;
  jxt::RunResult r = jxt::run("/usr/bin/python3", {jxt::source_path("tests/app/ensight_interop.py"),
                                                   JX_CONVERT_BIN, jxt::data_path(c.grid), d.path()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(std::string("VTK EnSight reader: ") + c.summary), std::string::npos)
      << r.out << r.err;
}

INSTANTIATE_TEST_SUITE_P(Grids, EnsightPeer, ::testing::ValuesIn(kPeers),
                         [](const auto& info) { return std::string(info.param.name); });

const char kSquare[] = "4 2 0 0 0 0 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n1 2 3\n1 3 4\n1\n2\n";

// A field of n nodes with a scalar and a vector named as given.
std::string field(int n, const std::string& scalar, const std::string& vector) {
  std::string s = std::to_string(n) + " 1 1 0 0\n" + scalar + "\n" + vector + "\n";
  for (int i = 1; i <= n; ++i) s += std::to_string(i) + "\n";
  for (int i = 1; i <= n; ++i) s += std::to_string(i) + " 0 0\n";
  return s;
}

TEST(EnsightFiles, CaseFileNamesFilesWithoutTheirDirectory) {
  jxt::TempDir d;
  jxt::write_file(d.file("sq.ugrid"), kSquare);
  jxt::write_file(d.file("f.sfunc"), field(4, "p/../x", ".hidden$"));
  ASSERT_EQ(::mkdir(d.file("out").c_str(), 0777), 0);
  ASSERT_EQ(jxt::run_jx({"sq.ugrid", "out/wing.egrid"}, d.path()).status, 0);
  EXPECT_EQ(jxt::read_file(d.file("out/wing.case")),
            "FORMAT\ntype: ensight gold\nGEOMETRY\nmodel: wing.egrid\n");
  jxt::RunResult r = jxt::run_jx({"f.sfunc", "out/wing.efunc"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(jxt::read_file(d.file("out/wing.case")),
            "FORMAT\ntype: ensight gold\nGEOMETRY\nmodel: wing.egrid\nVARIABLE\n"
            "scalar per node: p_.._x wing.p_.._x.efunc\n"
            "vector per node: _hidden_ wing._hidden_.efunc\n");
  EXPECT_TRUE(jxt::file_exists(d.file("out/wing.p_.._x.efunc")));
  EXPECT_TRUE(jxt::file_exists(d.file("out/wing._hidden_.efunc")));
  EXPECT_FALSE(jxt::file_exists(d.file("out/wing.efunc")));
  // The scalar file: its description record, then part 1 with the values
  // at the part's nodes (1 2 3).
  const std::string s = jxt::read_file(d.file("out/wing.p_.._x.efunc"));
  ASSERT_GE(s.size(), 80u);
  EXPECT_EQ(s.substr(0, 80), "scalar per node data p_.._x:" + std::string(52, '\0'));
  EXPECT_EQ(s.substr(80, 4), "part");
}

TEST(EnsightFiles, GeometryDescriptionKeepsSixtyThreeCharactersOfTheCaseName) {
  jxt::TempDir d;
  jxt::write_file(d.file("sq.ugrid"), kSquare);
  const std::string name(70, 'c');
  ASSERT_EQ(jxt::run_jx({"sq.ugrid", name + ".egrid"}, d.path()).status, 0);
  const std::string g = jxt::read_file(d.file(name + ".egrid"));
  ASSERT_GE(g.size(), 240u);
  EXPECT_EQ(g.substr(160, 80), "Geometry File = " + std::string(63, 'c') + '\0');
}

struct MapCase {
  const char* name;
  int field_nodes;
  std::string (*change)(const std::string&);  // of the node map; null: remove it
  const char* err;
};

const char kMapRead[] = "*** ERROR : error reading node map data file ***\n";

const MapCase kMaps[] = {
    {"missing", 4, nullptr,
     "*** ERROR : error opening node map data file - try again after re-creating Ensight grid "
     "file ***\n"},
    {"truncated", 4, [](const std::string& s) { return s.substr(0, s.size() - 3); }, kMapRead},
    {"of_a_larger_grid", 3, [](const std::string& s) { return s; }, kMapRead},
    {"trailing_bytes", 4, [](const std::string& s) { return s + "xxxx"; }, kMapRead},
};

class EnsightNodeMap : public ::testing::TestWithParam<MapCase> {};

TEST_P(EnsightNodeMap, FunctionsFailWithTheNodeMapLine) {
  const MapCase& c = GetParam();
  jxt::TempDir d;
  jxt::write_file(d.file("sq.ugrid"), kSquare);
  jxt::write_file(d.file("f.sfunc"), field(c.field_nodes, "p", "v"));
  ASSERT_EQ(jxt::run_jx({"sq.ugrid", "w.egrid"}, d.path()).status, 0);
  const std::string map = d.file("w.ensight.nmap");
  if (c.change)
    jxt::write_file(map, c.change(jxt::read_file(map)));
  else
    std::remove(map.c_str());
  jxt::RunResult r = jxt::run_jx({"f.sfunc", "w.efunc"}, d.path());
  EXPECT_EQ(r.status, 614 & 0xFF);
  EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Maps, EnsightNodeMap, ::testing::ValuesIn(kMaps),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

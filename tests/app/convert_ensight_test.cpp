// Ensight Gold files end to end: the geometry, node map, variable and case
// files byte for byte (records built here from the grid); VTK's EnSight
// reader on what we write (tests/app/ensight_interop.py); the report lines
// of a function write; the 63-character cut of the geometry description,
// variable names made safe for file names, and function files whose node
// map is missing or does not fit them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include <string>
#include <vector>

#include "app/convert_ugrid_text.h"
#include "support/test_support.h"

namespace {

// name becomes the test name and grid is a path under data_path. summary is the text expected
// after "VTK EnSight reader: " in the script's stdout.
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
  // The script gets the converter binary, the grid and the temp dir. It passes only if it exits 0
  // and prints the summary line.
  jxt::RunResult r = jxt::run("/usr/bin/python3", {jxt::source_path("tests/app/ensight_interop.py"),
                                                   JX_CONVERT_BIN, jxt::data_path(c.grid), d.path()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(std::string("VTK EnSight reader: ") + c.summary), std::string::npos)
      << r.out << r.err;
}

INSTANTIATE_TEST_SUITE_P(Grids, EnsightPeer, ::testing::ValuesIn(kPeers),
                         [](const auto& info) { return std::string(info.param.name); });

// Big-endian records: 80-byte texts padded with NULs, 4-byte ints and floats.
class Records {
 public:
  // Precondition: t has at most 80 bytes. For example, "part" becomes 4 bytes followed by 76 NULs.
  Records& text(const std::string& t) {
    s_ += t;
    s_.append(80 - t.size(), '\0');
    return *this;
  }
  // A negative value keeps its two's-complement bits, so -1 is written as FF FF FF FF.
  Records& i(int32_t v) { return word(static_cast<uint32_t>(v)); }
  // The double is narrowed to an IEEE single and its bits are copied with memcpy; for example, 1.0
  // becomes 3F 80 00 00.
  Records& f(double v) {
    const float x = static_cast<float>(v);
    uint32_t u;
    std::memcpy(&u, &x, 4);
    return word(u);
  }
  // s_ holds the record bytes built so far and is read directly by the builders below.
  std::string s_;

 private:
  // The byte for shift 24 goes first, then 16, 8 and 0, which is most significant first.
  Records& word(uint32_t u) {
    for (int k = 3; k >= 0; --k) s_.push_back(static_cast<char>(u >> (8 * k)));
    return *this;
  }
};

// One prism: trias 1 3 2 and 4 5 6 with ID 4, quads with IDs 9, 4, 9, so
// three surface parts (ID 4 trias, ID 4 quads, ID 9 quads) and the volume.
const char kPrism[] =
    "6 2 3 0 0 1 0\n"
    "0 0 0\n1 0 0\n0 1 0\n0 0 1\n1 0 1\n0 1 1\n"
    "1 3 2\n4 5 6\n1 2 5 4\n2 3 6 5\n3 1 4 6\n"
    "4\n4\n9\n4\n9\n"
    "1 2 3 4 5 6\n";
// Row 0 is a placeholder, so a grid node number indexes its coordinates directly.
const double kPrismXyz[7][3] = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0},
                                {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};

struct Part {
  const char* name;
  const char* kind;  // element record
  // per is the number of nodes in each element of the part. id is the surface ID, with 0 for the
  // volume part.
  int per, id;
  std::vector<int> nodes;  // grid numbers, in local order
  std::vector<int> conn;   // local numbers
};

// Local numbers follow the part's node list. For the ID 4 quad 2 3 6 5 on nodes {2,3,5,6}, the
// local numbers are 1 2 4 3.
const Part kParts[] = {
    {"Surface ID 4 Tria Faces", "tria3", 3, 4, {1, 2, 3, 4, 5, 6}, {1, 3, 2, 4, 5, 6}},
    {"Surface ID 4 Quad Faces", "quad4", 4, 4, {2, 3, 5, 6}, {1, 2, 4, 3}},
    {"Surface ID 9 Quad Faces", "quad4", 4, 9, {1, 2, 3, 4, 5, 6}, {1, 2, 5, 4, 3, 1, 4, 6}},
    {"Entire Mesh", "penta6", 6, 0, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
};

// Function values: p = node number, v = (n, 10 + n, 20 + n).
std::string prism_field() {
  // The header gives 6 nodes, 1 scalar, 1 vector, 0 matrix and 0 metric variables, matching the
  // report lines checked below.
  std::string s = "6 1 1 0 0\np\nv\n";
  for (int n = 1; n <= 6; ++n) s += std::to_string(n) + "\n";
  for (int n = 1; n <= 6; ++n)
    s += std::to_string(n) + " " + std::to_string(10 + n) + " " + std::to_string(20 + n) + "\n";
  return s;
}

std::string prism_geometry() {
  Records r;
  // The case name "w" comes from "w.egrid".
  r.text("C Binary").text("Ensight Unstructured Data").text("Geometry File = w");
  r.text("node id given").text("element id assign");
  int number = 0;
  for (const Part& p : kParts) {
    // Node ids are the local numbers 1..n, followed by every x, then every y, then every z.
    r.text("part").i(++number).text(p.name).text("coordinates").i(static_cast<int>(p.nodes.size()));
    for (size_t j = 1; j <= p.nodes.size(); ++j) r.i(static_cast<int>(j));
    for (int c = 0; c < 3; ++c)
      for (int n : p.nodes) r.f(kPrismXyz[n][c]);
    // The element count is conn.size() / per; for example, the ID 9 quads give 8 / 4 = 2.
    r.text(p.kind).i(static_cast<int>(p.conn.size()) / p.per);
    for (int n : p.conn) r.i(n);
  }
  return r.s_;
}

std::string prism_node_map() {
  Records r;
  // After the two leading words, only the three surface parts are listed, each as per, id, node
  // count and grid node numbers. The volume part is absent.
  r.i(3).i(1);
  for (int k = 0; k < 3; ++k) {
    r.i(kParts[k].per).i(kParts[k].id).i(static_cast<int>(kParts[k].nodes.size()));
    for (int n : kParts[k].nodes) r.i(n);
  }
  return r.s_;
}

// A variable file: per part the values at its nodes, a vector by component.
std::string prism_variable(bool vector) {
  Records r;
  r.text(vector ? "vector per node data v:" : "scalar per node data p:");
  int number = 0;
  for (const Part& p : kParts) {
    r.text("part").i(++number).text("coordinates");
    for (int c = 0; c < (vector ? 3 : 1); ++c)
      for (int n : p.nodes) r.f(10 * c + n);
  }
  return r.s_;
}

const char kCaseHead[] = "FORMAT\ntype: ensight gold\nGEOMETRY\nmodel: w.egrid\n";

TEST(EnsightFiles, ThreeSurfacePartsAndTheVolumeByteForByte) {
  jxt::TempDir d;
  jxt::write_file(d.file("p.ugrid"), kPrism);
  jxt::write_file(d.file("f.sfunc"), prism_field());
  ASSERT_EQ(jxt::run_jx({"p.ugrid", "w.egrid"}, d.path()).status, 0);
  EXPECT_EQ(jxt::read_file(d.file("w.egrid")), prism_geometry());
  // A grid write also produces the node map and a case file holding only the geometry.
  EXPECT_EQ(jxt::read_file(d.file("w.ensight.nmap")), prism_node_map());
  EXPECT_EQ(jxt::read_file(d.file("w.case")), kCaseHead);

  // A file of the nominal function name is neither written nor backed up.
  jxt::write_file(d.file("w.efunc"), "keep\n");
  // A function write makes one file per variable, named after the case and the variable. It
  // rewrites w.case and backs up its old text.
  jxt::RunResult r = jxt::run_jx({"f.sfunc", "w.efunc"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(jxt::read_file(d.file("w.p.efunc")), prism_variable(false));
  EXPECT_EQ(jxt::read_file(d.file("w.v.efunc")), prism_variable(true));
  EXPECT_EQ(jxt::read_file(d.file("w.case")),
            std::string(kCaseHead) +
                "VARIABLE\nscalar per node: p w.p.efunc\nvector per node: v w.v.efunc\n");
  EXPECT_EQ(jxt::read_file(d.file("w.case.bak")), kCaseHead);
  EXPECT_EQ(jxt::read_file(d.file("w.efunc")), "keep\n");
  EXPECT_FALSE(jxt::file_exists(d.file("w.efunc.bak")));
  // mask_cpu_time replaces each CPU time with <cpu> so the report can be compared exactly.
  EXPECT_EQ(jxt::mask_cpu_time(r.out),
            " \nJX_IO    : INPUT FUNCTION FIELD\n \nJX_IO    : Reading data\n \n"
            "JX_IO    : Function File Name= f.sfunc\n"
            "JX_IO    : Nodes             =         6\n"
            "JX_IO    : Scalar Variables  =         1\n"
            "JX_IO    : Vector Variables  =         1\n"
            "JX_IO    : Matrix Variables  =         0\n"
            "JX_IO    : Metric Variables  =         0\n"
            "JX_IO    : Scalar Label 0    = p\n"
            "JX_IO    : Vector Label 0    = v\n"
            " \nJX_IO    : CPU Time          = <cpu>\n"
            " \nJX_IO    : OUTPUT FUNCTION FIELD\n \nJX_IO    : Writing Data\n \n"
            "JX_IO    : Function File Name= w.efunc\n"
            "JX_IO    : Scalar Variables  =         1\n"
            "JX_IO    : Vector Variables  =         1\n"
            "JX_IO    : Matrix Variables  =         0\n"
            "JX_IO    : Metric Variables  =         0\n"
            "JX_IO    : Scalar Label 0    = p\n"
            "JX_IO    : Vector Label 0    = v\n"
            " \nJX_IO    : CPU Time          = <cpu>\n");
  EXPECT_EQ(r.err, "");
}

// This is a 4-node square of two trias with surface IDs 1 and 2.
const char kSquare[] = "4 2 0 0 0 0 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n1 2 3\n1 3 4\n1\n2\n";

// A field of n nodes with a scalar and a vector named as given.
std::string field(int n, const std::string& scalar, const std::string& vector) {
  // The header declares one scalar and one vector. Node i gets the scalar i and the vector (i, 0,
  // 0).
  std::string s = std::to_string(n) + " 1 1 0 0\n" + scalar + "\n" + vector + "\n";
  for (int i = 1; i <= n; ++i) s += std::to_string(i) + "\n";
  for (int i = 1; i <= n; ++i) s += std::to_string(i) + " 0 0\n";
  return s;
}

TEST(EnsightFiles, CaseFileNamesFilesWithoutTheirDirectory) {
  jxt::TempDir d;
  jxt::write_file(d.file("sq.ugrid"), kSquare);
  // In the expected names, '/', a leading '.' and '$' each become '_' while inner dots stay:
  // "p/../x" becomes "p_.._x" and ".hidden$" becomes "_hidden_".
  jxt::write_file(d.file("f.sfunc"), field(4, "p/../x", ".hidden$"));
  ASSERT_EQ(::mkdir(d.file("out").c_str(), 0777), 0);
  ASSERT_EQ(jxt::run_jx({"sq.ugrid", "out/wing.egrid"}, d.path()).status, 0);
  // The case file names the geometry file without the "out/" directory, so the name resolves from
  // the case file's own folder.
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
  // The description is 28 characters, "scalar per node data p_.._x:", plus 52 NULs, making one
  // 80-byte record.
  EXPECT_EQ(s.substr(0, 80), "scalar per node data p_.._x:" + std::string(52, '\0'));
  // The next record starts at byte 80.
  EXPECT_EQ(s.substr(80, 4), "part");
}

TEST(EnsightFiles, GeometryDescriptionKeepsSixtyThreeCharactersOfTheCaseName) {
  jxt::TempDir d;
  jxt::write_file(d.file("sq.ugrid"), kSquare);
  const std::string name(70, 'c');
  ASSERT_EQ(jxt::run_jx({"sq.ugrid", name + ".egrid"}, d.path()).status, 0);
  const std::string g = jxt::read_file(d.file(name + ".egrid"));
  ASSERT_GE(g.size(), 240u);
  // The description is the third record, at offset 160. "Geometry File = " is 16 characters,
  // followed by 63 of the 70 'c's and a NUL, for 80 bytes in all.
  EXPECT_EQ(g.substr(160, 80), "Geometry File = " + std::string(63, 'c') + '\0');
}

struct MapCase {
  const char* name;
  int field_nodes;
  // field_nodes is the node count of the function file read back. err is the whole expected
  // stderr.
  std::string (*change)(const std::string&);  // of the node map; null: remove it
  const char* err;
};

const char kMapRead[] = "*** ERROR : error reading node map data file ***\n";

// "truncated" drops the map's last 3 bytes. "of_a_larger_grid" keeps the map of the 4-node square
// but reads a 3-node field. "trailing_bytes" appends 4 bytes.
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
  // The exit status is 614 & 0xFF = 102, and the message depends on whether the map is missing or
  // does not fit.
  EXPECT_EQ(r.status, 614 & 0xFF);
  EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Maps, EnsightNodeMap, ::testing::ValuesIn(kMaps),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

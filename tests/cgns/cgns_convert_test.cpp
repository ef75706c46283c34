// jx_convert on CGNS files: refused and malformed files end with their
// error line and a non-zero status and leave no output; good files convert
// with the same grid and report as their UGRID equivalents.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "cgns/cgns_fixture.h"
#include "support/test_support.h"

namespace {

// Every refused file is expected to end with the same status, 609 & 0xFF = 97, including refusals
// whose error line carries no number.
const int kStatus609 = 609 & 0xFF;

struct RefusedCase {
  std::string name;
  std::vector<std::string> options;
  // Makes in.cgns in the directory.
  std::function<void(const std::string& path)> make;
  std::string line;  // the last line of standard error
};

// GoogleTest uses this to print a parameter in failure output, so only the case name appears
// instead of the function object.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

const std::string kOpen = "*** ERROR : unable to open CGNS grid file ***";
const std::string kRead = "*** ERROR : error reading CGNS grid file ***";
const std::string kUnknown = "*** ERROR : unknown element type found in CGNS grid file ***";
const char* const kOutside = "*** ERROR : CGNS grid file contains a node number outside its zone ***";

// Builds one TRI_3 section holding one triangle and one TETRA_4 section holding two tetrahedra
// (eight node numbers). The same next counter is passed to both section calls. cells, when given,
// is written into the zone.
cgt::FileRecipe tets_only(cgsize_t cells = -1) {
  cgt::FileRecipe f;
  cgsize_t next = 1;
  f.zones[0].sections.push_back(
      cgt::section("Tria", CGNS_ENUMV(TRI_3), 3, {1, 2, 3}, &next));
  f.zones[0].sections.push_back(
      cgt::section("Tets", CGNS_ENUMV(TETRA_4), 4, {1, 2, 3, 4, 5, 6, 7, 8}, &next));
  f.zones[0].cells = cells;
  return f;
}

std::string cut(const std::string& bytes, double part) {
  // Keeps the leading fraction of the bytes, rounded down; with part 0.5, a 1001-byte file keeps
  // 500 bytes.
  return bytes.substr(0, static_cast<size_t>(static_cast<double>(bytes.size()) * part));
}

std::vector<RefusedCase> refused_cases() {
  std::vector<RefusedCase> c;
  // Text, empty and half-cut files, in both the ADF and HDF5 formats, all fail at open.
  c.push_back({"text_file", {}, [](const std::string& p) { jxt::write_file(p, "not a grid\n"); },
               kOpen});
  c.push_back({"empty_file", {}, [](const std::string& p) { jxt::write_file(p, ""); }, kOpen});
  c.push_back({"adf_cut_short", {},
               [](const std::string& p) {
                 cgt::make_file(p, cgt::two_id_file());
                 jxt::write_file(p, cut(jxt::read_file(p), 0.5));
               },
               kOpen});
  c.push_back({"hdf5_cut_short", {},
               [](const std::string& p) {
                 cgt::FileRecipe f = cgt::two_id_file();
                 f.file_type = CG_FILE_HDF5;
                 cgt::make_file(p, f);
                 jxt::write_file(p, cut(jxt::read_file(p), 0.5));
               },
               kOpen});
  c.push_back({"two_bases", {},
               [](const std::string& p) {
                 cgt::FileRecipe f = cgt::two_id_file();
                 f.nbases = 2;
                 cgt::make_file(p, f);
               },
               "*** ERROR : only one base allowed in CGNS grid file ***"});
  c.push_back({"dimensions_2d_physical", {},
               [](const std::string& p) {
                 cgt::FileRecipe f = cgt::two_id_file();
                 f.cell_dim = 2;
                 f.phys_dim = 2;
                 cgt::make_file(p, f);
               },
               "*** ERROR : only 3D cell and physical dimensions are allowed in CGNS file ***"});
  // The first zone is valid, so this refusal shows that zones after the first are checked as well.
  c.push_back({"second_zone_structured", {},
               [](const std::string& p) {
                 cgt::FileRecipe f = cgt::two_id_file();
                 f.zones.push_back(cgt::ZoneRecipe{});
                 f.zones[1].name = "Zone 2";
                 f.zones[1].structured = true;
                 cgt::make_file(p, f);
               },
               "*** ERROR : only an unstructured zone type is allowed in CGNS grid file ***"});
  c.push_back({"structured_zone", {},
               [](const std::string& p) {
                 cgt::FileRecipe f;
                 f.zones[0].structured = true;
                 cgt::make_file(p, f);
               },
               "*** ERROR : only an unstructured zone type is allowed in CGNS grid file ***"});
  c.push_back({"no_sections", {},
               [](const std::string& p) { cgt::make_file(p, cgt::FileRecipe{}); },
               "*** ERROR : no element sections are specified in CGNS grid file ***"});
  c.push_back({"zone_count_of_neither_rule", {},
               [](const std::string& p) { cgt::make_file(p, tets_only(5)); },
               "*** ERROR : number of elements and faces in zone not equal to number in CGNS "
               "grid file ***"});
  c.push_back({"mixed_section_with_quadratic_element", {},
               [](const std::string& p) {
                 cgt::FileRecipe f;
                 // In a MIXED section each element is its type code followed by its nodes, so the
                 // offsets are 0, 1 + 6 = 7 and 7 + 1 + 4 = 12. The TRI_6 entry is what gets
                 // refused.
                 f.zones[0].sections.push_back(cgt::SectionSpec{
                     "Mixed", CGNS_ENUMV(MIXED), 1, 2,
                     {CGNS_ENUMV(TRI_6), 1, 2, 3, 4, 5, 6, CGNS_ENUMV(TETRA_4), 1, 2, 3, 4}, false,
                     {0, 7, 12}});
                 cgt::make_file(p, f);
               },
               kUnknown});
  c.push_back({"mixed_section_cut_short", {},
               [](const std::string& p) {
                 cgt::FileRecipe f;
                 f.zones[0].sections.push_back(cgt::SectionSpec{
                     "Mixed", CGNS_ENUMV(MIXED), 1, 2,
                     {CGNS_ENUMV(TRI_3), 1, 2, 3, CGNS_ENUMV(TETRA_4), 1, 2, 3, 4}, false,
                     {0, 4, 9}});
                 // The range is widened to 1..3 after writing, so the section claims three
                 // elements while its connectivity holds only two; that is a read error.
                 f.zones[0].cells = 3;
                 cgt::make_file(p, f);
                 cgt::set_node_data(p, "/Base/Zone 1/Mixed/ElementRange", {1, 3}, "I4");
               },
               kRead});
  for (long long code : {99LL, -5LL, 0LL}) {
    // A MIXED element type code no element type has.
    c.push_back({"mixed_section_type_code_" + jxt::case_name(std::to_string(code)), {},
                 [code](const std::string& p) {
                   cgt::FileRecipe f;
                   f.zones[0].sections.push_back(cgt::SectionSpec{
                       "Mixed", CGNS_ENUMV(MIXED), 1, 2,
                       {CGNS_ENUMV(TRI_3), 1, 2, 3, CGNS_ENUMV(TETRA_4), 1, 2, 3, 4}, false,
                       {0, 4, 9}});
                   cgt::make_file(p, f);
                   // Overwrites the TETRA_4 code (the fifth entry) with a code no element type
                   // has; 99, -5 and 0 are each tried.
                   cgt::set_node_data(p, "/Base/Zone 1/Mixed/ElementConnectivity",
                                      {CGNS_ENUMV(TRI_3), 1, 2, 3, code, 1, 2, 3, 4}, "I4");
                 },
                 kUnknown});
  }
  // Boundary from BC point lists (no face sections): lists naming nodes
  // outside the zone, and a list longer than the zone has nodes.
  struct BcRow {
    const char* name;
    cgt::BcSpec bc;
    const char* line;
  };
  for (const BcRow& row :
       {BcRow{"bc_point_list_node_outside_zone", {"Wall", {1, 2, 13}}, kOutside},
        BcRow{"bc_point_list_node_zero", {"Wall", {0, 1, 2}}, kOutside},
        BcRow{"bc_point_range_outside_zone", {"Wall", {5, 20}, true}, kOutside},
        BcRow{"bc_point_range_inverted", {"Wall", {5, 2}, true}, kOutside},
        BcRow{"bc_point_list_longer_than_zone",
              {"Wall", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1}}, kRead.c_str()}}) {
    // The row lives only during this loop, while the lambda runs later in the test body; copying
    // bc lets the lambda capture it by value.
    const cgt::BcSpec bc = row.bc;
    c.push_back({row.name, {},
                 [bc](const std::string& p) {
                   cgt::FileRecipe f;
                   cgsize_t next = 1;
                   f.zones[0].sections.push_back(
                       cgt::section("Tets", CGNS_ENUMV(TETRA_4), 4, {1, 2, 3, 4}, &next));
                   f.zones[0].bcs.push_back(bc);
                   cgt::make_file(p, f);
                 },
                 row.line});
  }
  c.push_back({"second_zone_node_outside_zone", {},
               [](const std::string& p) {
                 cgt::FileRecipe f = tets_only();
                 f.zones.push_back(tets_only().zones[0]);
                 f.zones[1].name = "Zone 2";
                 // Index 2 of the tetra connectivity is the third node of the first tetrahedron in
                 // the second zone.
                 f.zones[1].sections[1].conn[2] = 13;
                 cgt::make_file(p, f);
               },
               "*** ERROR : CGNS grid file contains a node number outside its zone ***"});
  c.push_back({"quadratic_section", {},
               [](const std::string& p) {
                 cgt::FileRecipe f;
                 cgsize_t next = 1;
                 f.zones[0].sections.push_back(
                     cgt::section("Tri6", CGNS_ENUMV(TRI_6), 6, {1, 2, 3, 4, 5, 6}, &next));
                 cgt::make_file(p, f);
               },
               kUnknown});
  c.push_back({"inverted_section_range", {},
               [](const std::string& p) {
                 cgt::make_file(p, tets_only());
                 // The range runs backwards (3 to 2) and is refused as a read error.
                 cgt::set_node_data(p, "/Base/Zone 1/Tets/ElementRange", {3, 2}, "I4");
               },
               kRead});
  c.push_back({"huge_section_range", {},
               [](const std::string& p) {
                 cgt::make_file(p, tets_only(2000000000));
                 // The range claims about two billion elements on a file holding two; it ends in a
                 // read error.
                 cgt::set_node_data(p, "/Base/Zone 1/Tets/ElementRange", {2, 2000000000}, "I4");
               },
               kRead});
  c.push_back({"section_node_above_vertex_count", {},
               [](const std::string& p) {
                 cgt::FileRecipe f = tets_only();
                 // Node 13 here is the second node of the second tetrahedron. The refusal uses the
                 // numbered 609 message rather than kOutside.
                 f.zones[0].sections[1].conn[5] = 13;
                 cgt::make_file(p, f);
               },
               "*** ERROR 609 : grid file contains a node number outside 1 to Number_of_Nodes "
               "***"});
  // With -b, only boundary faces are read; the triangle's node 13 gives the boundary node count
  // message.
  c.push_back({"boundary_node_above_vertex_count", {"-b"},
               [](const std::string& p) {
                 cgt::FileRecipe f = tets_only();
                 f.zones[0].sections[0].conn[1] = 13;
                 cgt::make_file(p, f);
               },
               "*** ERROR 609 : grid file boundary node count is above its node count ***"});
  return c;
}

class CgnsRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(CgnsRefused, ErrorLineAndNoOutput) {
  const RefusedCase& c = GetParam();
  jxt::TempDir d;
  c.make(d.file("in.cgns"));
  std::vector<std::string> args = {"in.cgns", "out.ugrid"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  // Runs in the scratch directory, so in.cgns and out.ugrid resolve there.
  const jxt::RunResult r = jxt::run_jx(args, d.path());
  EXPECT_EQ(r.status, kStatus609) << r.err;
  const std::vector<std::string> err = jxt::lines(r.err);
  ASSERT_FALSE(err.empty());
  EXPECT_EQ(err.back(), c.line) << r.err;
  // A refused input must leave no output file behind.
  EXPECT_FALSE(jxt::file_exists(d.file("out.ugrid")));
}

// The generator uses each case's name as its test name, so names must stay valid identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, CgnsRefused, ::testing::ValuesIn(refused_cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace

// The written file goes through the safe-output path: an old file is kept
// as the backup with its permission bits passed on, a failed write leaves
// it as it was, and nothing else is left in the directory.
namespace {

std::vector<std::string> entries(const std::string& dir) {
  // -A also lists hidden entries (but not . and ..), so a leftover temporary file would show up in
  // the comparison.
  const jxt::RunResult r = jxt::run("/bin/ls", {"-A", dir});
  return jxt::lines(r.out);
}

mode_t mode_of(const std::string& path) {
  struct stat st {};
  // The mask keeps the permission bits together with the setuid, setgid and sticky bits; 0 means
  // stat failed.
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(CgnsOutput, OverwriteKeepsBackupAndPermissions) {
  jxt::TempDir d;
  const std::string in = jxt::source_path("tests/data/ugrid/mixed.ugrid");
  jxt::write_file(d.file("out.cgns"), "old bytes\n");
  ASSERT_EQ(::chmod(d.file("out.cgns").c_str(), 0640), 0);
  const jxt::RunResult r = jxt::run_jx({in, "out.cgns"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  // The old contents end up in the .bak file, while the new file takes the old file's 0640 mode.
  EXPECT_EQ(jxt::read_file(d.file("out.cgns.bak")), "old bytes\n");
  EXPECT_EQ(mode_of(d.file("out.cgns")), 0640u);
  EXPECT_NE(cgt::dump_layout(d.file("out.cgns")), "cannot open");
  // Exactly two entries may remain: no temporary files.
  EXPECT_EQ(entries(d.path()), std::vector<std::string>({"out.cgns", "out.cgns.bak"}));
}

TEST(CgnsOutput, FailedWriteLeavesTheOldFile) {
  jxt::TempDir d;
  const std::string in = jxt::source_path("tests/data/ugrid/mixed.ugrid");
  jxt::write_file(d.file("out.cgns"), "old bytes\n");
  // An unreadable line in a tags file beside the output makes the run fail after the grid has been
  // read.
  jxt::write_file(d.file("out.tags"), "1 bad(name\n");
  const jxt::RunResult r = jxt::run_jx({in, "out.cgns"}, d.path());
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("*** ERROR : unable to read tags file ***\n"), std::string::npos) << r.err;
  EXPECT_EQ(jxt::read_file(d.file("out.cgns")), "old bytes\n");
  // A backup may or may not have been made, but nothing beyond these three names may be left.
  for (const std::string& e : entries(d.path()))
    EXPECT_TRUE(e == "out.cgns" || e == "out.cgns.bak" || e == "out.tags") << e;
}

// The library seeks in its file and replaces what the name held: a FIFO is
// refused before the library sees it, and stays a FIFO.
TEST(CgnsOutput, FifoRefusedAndKept) {
  jxt::TempDir d;
  ASSERT_EQ(::mkfifo(d.file("out.cgns").c_str(), 0600), 0);
  // timeout ends a run after 10 seconds with status 124, so a hang on the FIFO shows up as that
  // status rather than a stuck test.
  const jxt::RunResult r =
      jxt::run("/usr/bin/timeout",
               {"10", JX_CONVERT_BIN, jxt::source_path("tests/data/ugrid/mixed.ugrid"), "out.cgns"},
               d.path());
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.status, 124) << "hung on the FIFO";
  EXPECT_NE(r.err.find("*** ERROR : unable to open CGNS grid file ***"), std::string::npos)
      << r.err;
  struct stat st {};
  // lstat looks at the name itself, so a FIFO replaced by a link or a file would be caught.
  ASSERT_EQ(::lstat(d.file("out.cgns").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace

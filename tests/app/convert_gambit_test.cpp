// GAMBIT neutral files end to end: the file of a grid with every element
// kind byte for byte, the grids that cannot or need not carry boundary sets,
// and the files read by VTK's GAMBIT reader and by OpenFOAM's gambitToFoam.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "app/convert_ugrid_text.h"
#include "support/test_support.h"

namespace {

// A GAMBIT file with its fifth line, the date and time of writing, checked
// for its form and masked.
std::string mask_date(const std::string& text) {
  static const std::regex date("[0-9]{2} [A-Z][a-z]{2} [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}");
  size_t at = 0;
  for (int k = 0; k < 4 && at != std::string::npos; ++k) at = text.find('\n', at) + 1;
  const size_t end = text.find('\n', at);
  if (at == 0 || end == std::string::npos) return text;
  const std::string line = text.substr(at, end - at);
  EXPECT_TRUE(std::regex_match(line, date)) << line;
  return text.substr(0, at) + "<date> <time>" + text.substr(end);
}

// One tet, pyramid, prism and hex; pyramid trias with ID 3, prism and tet
// trias and every quad with ID 7, trias of the two IDs interleaved.
TEST(ConvertGambit, GridOfEveryKindMatchesItsGoldenFile) {
  jxt::TempDir d;
  jxt::write_file(d.file("grid.ugrid"), jxt::read_file(jxt::data_path("gambit/four_kinds.ugrid")));
  jxt::RunResult r = jxt::run_jx({"grid.ugrid", "grid.gambit"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string text = jxt::read_file(d.file("grid.gambit"));
  EXPECT_EQ(mask_date(text),
            jxt::read_file(jxt::data_path("gambit/four_kinds.gambit")));
}

// Grids whose boundary needs no sets or cannot be matched.
struct EdgeCase {
  const char* name;
  const char* ugrid;
  int status;             // exit status
  const char* err;        // standard error
  const char* counts;     // the count line (status 0)
  const char* tail;       // the end of the file from the elements on
};

const EdgeCase kEdgeCases[] = {
    {"volume_without_boundary_faces",
     "4 0 0 1 0 0 0\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n1 2 3 4\n", 0, "",
     "         4         1         1         0         3         3\n",
     "      ELEMENTS/CELLS 1.2.1\n"
     "       1  6  4        1       2       3       4\n"
     "ENDOFSECTION\n"
     "       ELEMENT GROUP 1.2.1\n"
     "GROUP:          1 ELEMENTS:          1 MATERIAL:          2 NFLAGS:          1\n"
     "                            tets\n"
     "       0\n"
     "       1\n"
     "ENDOFSECTION\n"},
    {"surface_only", "3 1 0 0 0 0 0\n0 0 0\n1 0 0\n0 1 0\n1 2 3\n4\n", 615 & 0xFF,
     "*** ERROR : unable to find GAMBIT boundary faces ***\n"
     "*** ERROR 615 : error writing output grid file ***\n",
     nullptr, nullptr},
    {"tria_of_no_element", "5 1 0 1 0 0 0\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n1 1 1\n1 2 5\n4\n1 2 3 4\n",
     615 & 0xFF,
     "*** ERROR : unable to find GAMBIT boundary faces ***\n"
     "*** ERROR 615 : error writing output grid file ***\n",
     nullptr, nullptr},
};

class GambitEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(GambitEdge, WritesOrRefuses) {
  const EdgeCase& c = GetParam();
  jxt::TempDir d;
  jxt::write_file(d.file("grid.ugrid"), c.ugrid);
  jxt::RunResult r = jxt::run_jx({"grid.ugrid", "grid.gambit"}, d.path());
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_EQ(r.err, c.err);
  if (c.counts == nullptr) return;
  const std::string text = jxt::read_file(d.file("grid.gambit"));
  EXPECT_NE(text.find(c.counts), std::string::npos) << text;
  const std::string tail(c.tail);
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

INSTANTIATE_TEST_SUITE_P(Grids, GambitEdge, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Independent readers: VTK and OpenFOAM (tests/app/gambit_interop.py does
// the comparing) on the mixed fixture and on the four-kind grid.
struct PeerCase {
  const char* name;
  const char* mode;
  const char* grid;
  const char* summary;
};

const PeerCase kPeers[] = {
    {"vtk_mixed", "vtk", "ugrid/mixed.ugrid", "VTK GAMBIT reader: 313 cells, 176 points"},
    {"vtk_four_kinds", "vtk", "gambit/four_kinds.ugrid", "VTK GAMBIT reader: 4 cells, 12 points"},
    {"foam_mixed", "foam", "ugrid/mixed.ugrid", "Mesh OK, 5 patches equal to their sets"},
    {"foam_four_kinds", "foam", "gambit/four_kinds.ugrid", "Mesh OK, 3 patches equal to their sets"},
};

class GambitPeer : public ::testing::TestWithParam<PeerCase> {};

TEST_P(GambitPeer, ReadsOurFile) {
  const PeerCase& c = GetParam();
  jxt::TempDir d;
  jxt::RunResult r = jxt::run("/usr/bin/python3",
                              {jxt::source_path("tests/app/gambit_interop.py"), c.mode,
                               JX_CONVERT_BIN, jxt::data_path(c.grid), d.path()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(c.summary), std::string::npos) << r.out << r.err;
}

INSTANTIATE_TEST_SUITE_P(Tools, GambitPeer, ::testing::ValuesIn(kPeers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

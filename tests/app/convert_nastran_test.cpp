// NASTRAN decks through the real jx_convert: round trips of UGRID grids,
// boundary-only reading, and malformed decks (error line, exit status, no
// output file).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/convert_ugrid_text.h"
#include "jx_io/jx_io_dispatch.h"
#include "support/test_support.h"

namespace {

// Reads a grid file through the library's dispatcher and records a nonzero return as a failure
// naming the file; the arrays are returned either way, so the count ASSERTs in the caller stop the
// test before any loop indexes them.
GridArrays read_grid(const std::string& name) {
  GridArrays g;
  EXPECT_EQ(jx_io_read_grid_file(name, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, g), 0) << name;
  return g;
}

// Formats with "%.8e", which is one digit before the point and eight after, so 0.1 becomes
// "1.00000000e-01". Two values match when they round to the same nine significant digits.
std::string e8(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.8e", v);
  return b;
}

// Both arrays must be present or both absent, and a missing pair passes. Present arrays are
// compared element by element at indices 1 through count, the indexing these grid arrays use here.
template <class T>
void expect_same(const JxArray<T>& a, const JxArray<T>& b, int count, const char* what) {
  ASSERT_EQ(a.present(), b.present()) << what;
  if (!a.present()) return;
  for (int i = 1; i <= count; ++i) EXPECT_EQ(a[i], b[i]) << what << " " << i;
}

// UGRID -> NASTRAN -> UGRID keeps everything the deck carries; coordinates
// to the nine digits of "%16.8e".
class NastranRoundTrip : public testing::TestWithParam<std::string> {};

// Each grid is written once as .bdf and once as .nas and read back to UGRID. The read back must
// print nothing on stderr.
TEST_P(NastranRoundTrip, KeepsTheGrid) {
  jxt::TempDir d;
  const std::string in = jxt::source_path(GetParam());
  for (const char* suffix : {".bdf", ".nas"}) {
    const std::string deck = d.file(std::string("g") + suffix);
    const std::string back = d.file("back.ugrid");
    // -vol_id is given on both conversions so that Vol_ID is carried through the deck and can be
    // compared below.
    jxt::RunResult r = jxt::run_jx({"-vol_id", in, deck});
    ASSERT_EQ(r.status, 0) << r.err;
    r = jxt::run_jx({"-vol_id", deck, back});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    GridArrays a = read_grid(in), b = read_grid(back);
    // These are ASSERTs rather than EXPECTs because the loops below index b with a's counts.
    ASSERT_EQ(a.Number_of_Nodes, b.Number_of_Nodes);
    ASSERT_EQ(a.Number_of_Surf_Trias, b.Number_of_Surf_Trias);
    ASSERT_EQ(a.Number_of_Surf_Quads, b.Number_of_Surf_Quads);
    ASSERT_EQ(a.Number_of_Vol_Tets, b.Number_of_Vol_Tets);
    ASSERT_EQ(a.Number_of_Vol_Pents_5, b.Number_of_Vol_Pents_5);
    ASSERT_EQ(a.Number_of_Vol_Pents_6, b.Number_of_Vol_Pents_6);
    ASSERT_EQ(a.Number_of_Vol_Hexs, b.Number_of_Vol_Hexs);
    // The face arrays (ID, BC flag, reconnection flag) hold one entry per face, and Vol_ID holds
    // one per element of any kind.
    const int faces = a.Number_of_Surf_Trias + a.Number_of_Surf_Quads;
    const int elements = a.Number_of_Vol_Tets + a.Number_of_Vol_Pents_5 +
                         a.Number_of_Vol_Pents_6 + a.Number_of_Vol_Hexs;
    // Coordinates are compared as e8 strings, so only the nine digits the deck keeps have to
    // survive the trip.
    for (int i = 1; i <= a.Number_of_Nodes; ++i)
      for (int k = 0; k < 3; ++k)
        ASSERT_EQ(e8(a.Coordinates[i][k]), e8(b.Coordinates[i][k])) << i;
    expect_same(a.Surf_Tria_Connectivity, b.Surf_Tria_Connectivity, a.Number_of_Surf_Trias, "tria");
    expect_same(a.Surf_Quad_Connectivity, b.Surf_Quad_Connectivity, a.Number_of_Surf_Quads, "quad");
    expect_same(a.Vol_Tet_Connectivity, b.Vol_Tet_Connectivity, a.Number_of_Vol_Tets, "tet");
    expect_same(a.Vol_Pent_5_Connectivity, b.Vol_Pent_5_Connectivity, a.Number_of_Vol_Pents_5,
                "pyramid");
    expect_same(a.Vol_Pent_6_Connectivity, b.Vol_Pent_6_Connectivity, a.Number_of_Vol_Pents_6,
                "prism");
    expect_same(a.Vol_Hex_Connectivity, b.Vol_Hex_Connectivity, a.Number_of_Vol_Hexs, "hex");
    expect_same(a.Surf_ID, b.Surf_ID, faces, "surface ID");
    expect_same(a.Surf_Grid_BC_Flag, b.Surf_Grid_BC_Flag, faces, "BC flag");
    expect_same(a.Surf_Reconnection_Flag, b.Surf_Reconnection_Flag, faces, "reconnection flag");
    expect_same(a.Vol_ID, b.Vol_ID, elements, "volume ID");
    // Spacing and thickness hold one value per node.
    expect_same(a.Initial_Normal_Spacing, b.Initial_Normal_Spacing, a.Number_of_Nodes, "spacing");
    expect_same(a.BL_Thickness, b.BL_Thickness, a.Number_of_Nodes, "thickness");
  }
}

// The name generator is needed because gtest test names accept only letters, digits and
// underscores, and the file paths contain '/' and '.'.
INSTANTIATE_TEST_SUITE_P(Grids, NastranRoundTrip,
                         testing::Values("examples/mixed_block.ugrid",
                                         "tests/data/ugrid/surface_bnd.ugrid"),
                         [](const testing::TestParamInfo<std::string>& i) {
                           return i.param.find("mixed") != std::string::npos ? "mixed_block"
                                                                              : "surface_bnd";
                         });

// The writer's bytes for a small mixed grid equal the deck that
// tests/data/nastran/make_golden.py makes from the printf formats (the
// committed files are what the script makes).
TEST(ConvertNastran, WriterMatchesTheGoldenDeck) {
  // The script writes small_mixed.bdf and small_mixed.ugrid into d. The test first checks that the
  // committed files equal the script's output, then that the converter writes exactly the golden
  // bytes.
  jxt::TempDir d;
  jxt::RunResult r = jxt::run("/usr/bin/python3",
                              {jxt::data_path("nastran/make_golden.py"), d.path()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string golden = jxt::read_file(jxt::data_path("nastran/small_mixed.bdf"));
  // EXPECT_TRUE on == reports only that the comparison failed, without printing both files.
  EXPECT_TRUE(jxt::read_file(d.file("small_mixed.bdf")) == golden);
  EXPECT_TRUE(jxt::read_file(d.file("small_mixed.ugrid")) ==
              jxt::read_file(jxt::data_path("nastran/small_mixed.ugrid")));
  // Both suffixes must produce the same golden bytes.
  for (const char* out : {"w.bdf", "w.nas"}) {
    r = jxt::run_jx({"-vol_id", jxt::data_path("nastran/small_mixed.ugrid"), d.file(out)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(jxt::read_file(d.file(out)), golden) << out;
  }
  // And it reads back to the same deck.
  r = jxt::run_jx({"-vol_id", d.file("w.bdf"), d.file("again.nas")});
  // A deck read and written again as .nas gives byte-identical output.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(jxt::read_file(d.file("again.nas")), golden);
}

// Our own deck read for its boundary surface only gives the grid's surface.
TEST(ConvertNastran, BoundaryOnlyOfOwnDeckEqualsBoundaryOnlyOfTheGrid) {
  jxt::TempDir d;
  const std::string in = jxt::example_grid();
  ASSERT_EQ(jxt::run_jx({in, d.file("g.bdf")}).status, 0);
  // Without -vol_id, and with -b, the deck's volume cards are not kept in the output.
  jxt::RunResult r = jxt::run_jx({"-b", d.file("g.bdf"), d.file("from_deck.ugrid")});
  ASSERT_EQ(r.status, 0) << r.err;
  // The same grid with the deck's coordinates: the deck read whole.
  ASSERT_EQ(jxt::run_jx({d.file("g.bdf"), d.file("whole.ugrid")}).status, 0);
  // Both sides have passed through the same deck, so coordinate rounding is identical and only the
  // -b extraction is compared.
  r = jxt::run_jx({"-b", d.file("whole.ugrid"), d.file("from_grid.ugrid")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(jxt::read_file(d.file("from_deck.ugrid")) == jxt::read_file(d.file("from_grid.ugrid")));
}

// A card deck (no "$JX_IO_" data) read with -b, whatever order its GRID
// cards are in, keeps exactly the face nodes; with CRLF line ends too.
TEST(ConvertNastran, BoundaryOnlyCardDeck) {
  // GRID ids arrive as 7, 3, 1, 2 and are renumbered 1 to 4 in that order. CTRIA3 (1,2,3)
  // therefore becomes "3 4 2" and (1,3,7) becomes "3 2 1". The property field 4 becomes both
  // surface IDs, and the tet is dropped.
  const std::string deck =
      "BEGIN BULK\nGRID,7,,0.,0.,1.\nGRID,3,,0.,1.,0.\nGRID,1,,0.,0.,0.\nGRID,2,,1.,0.,0.\n"
      "CTETRA,1,1,1,2,3,7\nCTRIA3,2,4,1,2,3\nCTRIA3,3,4,1,3,7\nENDDATA\n";
  std::string crlf;
  // Replaces each '\n' with "\r\n".
  for (char c : deck) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // Nodes in GRID-card order; the surface boundary data follows the grid.
  const std::string expected =
      "4 2 0 0 0 0 0\n0 0 1\n0 1 0\n0 0 0\n1 0 0\n3 4 2\n3 2 1\n4\n4\n"
      "0\n0\n1\n1\n0\n0\n0\n0\n0\n0\n0\n0\n";
  // The LF and CRLF forms of the deck must give byte-identical output.
  for (const std::string& text : {deck, crlf}) {
    jxt::TempDir d;
    jxt::write_file(d.file("c.nas"), text);
    jxt::RunResult r = jxt::run_jx({"-b", d.file("c.nas"), d.file("s.ugrid")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(jxt::read_file(d.file("s.ugrid")), expected);
  }
  // Tets only: an empty surface.
  jxt::TempDir d;
  // The deck has no BEGIN BULK or ENDDATA. With only a tet and no faces, -b writes a header of
  // seven zero counts and nothing else.
  jxt::write_file(d.file("t.bdf"), "GRID,1,,0.,0.,0.\nGRID,2,,1.,0.,0.\nGRID,3,,0.,1.,0.\n"
                                   "GRID,4,,0.,0.,1.\nCTETRA,1,1,1,2,3,4\n");
  jxt::RunResult r = jxt::run_jx({"-b", d.file("t.bdf"), d.file("t.ugrid")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(jxt::read_file(d.file("t.ugrid")), "0 0 0 0 0 0 0\n");
}

// The name becomes the test name. The lines must be the first lines of stderr, in this order.
struct BadDeck {
  std::string name;
  std::string deck;
  std::vector<std::string> lines;  // error lines, in order
};

// gtest finds this overload by argument-dependent lookup and prints a failing case by its name
// instead of its bytes.
void PrintTo(const BadDeck& c, std::ostream* os) { *os << c.name; }

// Builds the "$JX_IO_ Data" comment pairs that declare an extended deck's counts. Only the
// boundary node, node and tria counts vary; every other count is 0. The result ends with the
// "$CORD" and "$GRID" section markers.
std::string jx_counts(int bnd, int nodes, int trias) {
  return "$JX_IO_ Data\n$Number_of_BL_Vol_Tets 0\n$JX_IO_ Data\n$Number_of_Bnd_Nodes " +
         std::to_string(bnd) + "\n$JX_IO_ Data\n$Number_of_Nodes " + std::to_string(nodes) +
         "\n$JX_IO_ Data\n$Number_of_Surf_Quads 0\n$JX_IO_ Data\n$Number_of_Surf_Trias " +
         std::to_string(trias) +
         "\n$JX_IO_ Data\n$Number_of_Vol_Hexs 0\n$JX_IO_ Data\n$Number_of_Vol_Pents_5 0\n"
         "$JX_IO_ Data\n$Number_of_Vol_Pents_6 0\n$JX_IO_ Data\n$Number_of_Vol_Tets 0\n"
         "$\n$CORD   Data\n$GRID   Data\n";
}

// Writes n large-field GRID* cards with continuations. Node j sits at (j, 0, 0), and each
// coordinate takes a 16-character "%16.8e" field. The "*C%06i" tag links each card to its
// continuation line, so j = 1 gives "*C000001" on both lines.
std::string grids(int n) {
  std::string s;
  char b[200];
  for (int j = 1; j <= n; ++j) {
    std::snprintf(b, sizeof b, "GRID*   %-16i%-16i%16.8e%16.8e*C%06i\n*C%06i%16.8e\n", j, 0,
                  1.0 * j, 0.0, j, j, 0.0);
    s += b;
  }
  return s;
}

// The cases are: a CTETRA with only three node fields; a CTRIA3 that uses node 2, which has no
// GRID card; an extended deck that declares 5 nodes but uses node 99; and 1000000 boundary nodes
// declared against 10 nodes.
std::vector<BadDeck> bad_decks() {
  return {
      {"tetra_with_three_nodes", "GRID,1,,0.,0.,0.\nCTETRA,1,1,1,1,1\n",
       {"*** ERROR : NASTRAN grid file contains card that is missing data ***"}},
      {"element_node_without_grid", "GRID,1,,0.,0.,0.\nGRID,3,,0.,0.,0.\nCTRIA3,1,1,1,2,3\n",
       {"*** ERROR : NASTRAN grid file contains TRIA3 with node index that does not exist ***"}},
      {"extended_node_above_grid",
       jx_counts(5, 5, 1) + grids(5) + "$CTRIA3 Data\nCTRIA3  1       1       1       2       99      \n"
       "$JX_IO_ Data\n$Initial_Normal_Spacing Data\n$ 0\n$ 0\n$ 0\n$ 0\n$ 0\n"
       "$JX_IO_ Data\n$BL_Thickness Data\n$ 0\n$ 0\n$ 0\n$ 0\n$ 0\n"
       "$JX_IO_ Data\n$Surf_Grid_BC_Flag Data\n$ 1\n"
       "$JX_IO_ Data\n$Surf_Reconnection_Flag Data\n$ 0\nENDDATA\n",
       {"*** ERROR 609 : grid file contains a node number outside 1 to Number_of_Nodes ***"}},
      {"extended_boundary_nodes_above_nodes", jx_counts(1000000, 10, 0) + "ENDDATA\n",
       {"*** ERROR : error reading JX_IO NASTRAN grid file ***"}},
  };
}

class ConvertNastranBad : public testing::TestWithParam<BadDeck> {};

// Only the leading stderr lines are pinned, so further lines may follow. A failed conversion must
// leave no output file.
TEST_P(ConvertNastranBad, FailsWithItsLinesAndNoOutput) {
  const BadDeck& c = GetParam();
  jxt::TempDir d;
  jxt::write_file(d.file("bad.bdf"), c.deck);
  jxt::RunResult r = jxt::run_jx({d.file("bad.bdf"), d.file("out.ugrid")});
  EXPECT_NE(r.status, 0);
  std::vector<std::string> errs = jxt::lines(r.err);
  // This ASSERT keeps errs[i] in range for the loop below.
  ASSERT_GE(errs.size(), c.lines.size()) << r.err;
  for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(errs[i], c.lines[i]) << r.err;
  EXPECT_FALSE(jxt::file_exists(d.file("out.ugrid")));
}

INSTANTIATE_TEST_SUITE_P(Decks, ConvertNastranBad, testing::ValuesIn(bad_decks()),
                         [](const testing::TestParamInfo<BadDeck>& i) { return i.param.name; });

}  // namespace

// Interoperability with real peers: gmsh's three field formats and meshio's
// deck read here; meshio and gmsh read ours (tests/app/nastran_interop.py
// does the comparing).
namespace {

// The script receives the converter binary, a gmsh geometry, the example grid and a scratch
// directory. The test passes on exit status 0 together with the script's summary line on stdout.
TEST(ConvertNastranPeers, GmshAndMeshioDecksBothWays) {
  jxt::TempDir d;
  jxt::RunResult r = jxt::run("/usr/bin/python3",
                              {jxt::source_path("tests/app/nastran_interop.py"), JX_CONVERT_BIN,
                               jxt::source_path("examples/mixed_block.geo"),
                               jxt::example_grid(), d.path()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("nastran interoperability: gmsh (3 field formats) and meshio decks read; "
                       "meshio and gmsh read ours"),
            std::string::npos)
      << r.out << r.err;
}

}  // namespace

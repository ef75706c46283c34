// The CGNS writer's layout, checked through the library's own calls: file
// type, base, zone sizes, coordinates, section names, types, ranges and
// connectivity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cgns/cgns.h"
#include "cgns/cgns_fixture.h"
#include "support/test_support.h"

namespace {

// Every layout below begins with this head, including the quads-only surface grids, which still
// show both base numbers as 3.
const char* const kHead =
    "ADF\n"
    "base Base 3 3\n";
const char* const kCoords =
    "coord CoordinateX RealDouble\n"
    "coord CoordinateY RealDouble\n"
    "coord CoordinateZ RealDouble\n";
// One cell of each kind follows the seven face elements, so their numbers run from 8 to 11. The
// pyramid is written in the order that the standard-file reader maps back to 1 2 3 4 5.
const char* const kVolume =
    "section 5 Tets TETRA_4 8-8 0 0: 1 2 3 4\n"
    "section 6 Pyramids PYRA_5 9-9 0 0: 2 1 4 5 3\n"
    "section 7 Prisms PENTA_6 10-10 0 0: 1 2 3 4 5 6\n"
    "section 8 Hexs HEXA_8 11-11 0 0: 1 2 3 4 5 6 7 8\n";

struct LayoutCase {
  std::string name;
  cgt::PlainGrid grid;
  // Passed to to_grid; when false the grid has no Surf_ID array.
  bool with_ids;
  std::string tags;  // contents of case.tags; empty: no tags file
  // The text that cgt::dump_layout must give for the written file.
  std::string expected;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// The zone's second number counts every element written: 4 trias, 3 quads and 4 cells make 11.
// Sections run trias then quads, each by rising ID, with grid order kept inside a section. Grid
// trias 2 and 4 (2 3 4 and 4 5 6) carry ID 2, and quad 1 2 3 4 is the only ID-2 quad.
std::string std_layout(const std::string& tria2, const std::string& tria5,
                       const std::string& quad2, const std::string& quad5) {
  return std::string(kHead) + "zone Zone 1 U 12 11 0\n" + kCoords + "section 1 " + tria2 +
         " TRI_3 1-2 0 0: 2 3 4 4 5 6\n" + "section 2 " + tria5 +
         " TRI_3 3-4 0 0: 1 2 3 3 4 5\n" + "section 3 " + quad2 +
         " QUAD_4 5-5 0 0: 1 2 3 4\n" + "section 4 " + quad5 +
         " QUAD_4 6-7 0 0: 5 6 7 8 1 5 6 2\n" + kVolume;
}

std::vector<LayoutCase> layout_cases() {
  std::vector<LayoutCase> c;
  const cgt::PlainGrid two = cgt::two_id_grid();
  // With no tags file every name part is Bndry.
  c.push_back({"ids_2_and_5_without_tags", two, true, "",
               std_layout("Tria-2-Bndry", "Tria-5-Bndry", "Quad-2-Bndry", "Quad-5-Bndry")});
  // Lines that start with # and have no ID are skipped; "#5: inlet" names ID 5, with the space
  // after the colon dropped.
  c.push_back({"tags_name_id_5_comment_skipped", two, true, "# x\n#5: inlet\n#\n",
               std_layout("Tria-2-Bndry", "Tria-5-inlet", "Quad-2-Bndry", "Quad-5-inlet")});
  // A third field is accepted and not used; the later "2 other" loses to the first line for ID 2.
  c.push_back({"tags_three_fields_first_line_wins", two, true,
               "2 wall viscous\n#5:farfield\n2 other\n",
               std_layout("Tria-2-wall", "Tria-5-farfield", "Quad-2-wall", "Quad-5-farfield")});
  const std::string long_name(80, 'n');
  // The whole section name stops at 32 characters, so "Tria-5-" (7 characters) keeps 25 of the
  // name. The CR before the newline is not part of the name.
  c.push_back({"tags_long_name_cut_at_32", two, true, "5 " + long_name + "\r\n",
               std_layout("Tria-2-Bndry", "Tria-5-" + std::string(25, 'n'), "Quad-2-Bndry",
                          "Quad-5-" + std::string(25, 'n'))});

  // 600 leading spaces are read past and the ID and name after them still count.
  c.push_back({"tags_line_longer_than_511_read_whole", two, true,
               std::string(600, ' ') + "5 inlet\n",
               std_layout("Tria-2-Bndry", "Tria-5-inlet", "Quad-2-Bndry", "Quad-5-inlet")});

  // Without Surf_ID every face has ID 1: one section per kind.
  c.push_back({"no_surface_id_array", two, false, "",
               std::string(kHead) + "zone Zone 1 U 12 11 0\n" + kCoords +
                   "section 1 Tria-1-Bndry TRI_3 1-4 0 0: 1 2 3 2 3 4 3 4 5 4 5 6\n"
                   "section 2 Quad-1-Bndry QUAD_4 5-7 0 0: 1 2 3 4 5 6 7 8 1 5 6 2\n" +
                   "section 3 Tets TETRA_4 8-8 0 0: 1 2 3 4\n"
                   "section 4 Pyramids PYRA_5 9-9 0 0: 2 1 4 5 3\n"
                   "section 5 Prisms PENTA_6 10-10 0 0: 1 2 3 4 5 6\n"
                   "section 6 Hexs HEXA_8 11-11 0 0: 1 2 3 4 5 6 7 8\n"});

  // No faces: base, zone, coordinates and the volume sections only.
  cgt::PlainGrid vol = two;
  // Leaves tets, pyramids and hexes: three sections numbered from 1, and 3 elements in the zone
  // line.
  vol.trias.clear();
  vol.quads.clear();
  vol.ids.clear();
  vol.prisms.clear();
  c.push_back({"volume_only", vol, true, "",
               std::string(kHead) + "zone Zone 1 U 12 3 0\n" + kCoords +
                   "section 1 Tets TETRA_4 1-1 0 0: 1 2 3 4\n"
                   "section 2 Pyramids PYRA_5 2-2 0 0: 2 1 4 5 3\n"
                   "section 3 Hexs HEXA_8 3-3 0 0: 1 2 3 4 5 6 7 8\n"});

  // Surface only, quads only: no tria sections, no volume sections.
  cgt::PlainGrid quads = two;
  quads.trias.clear();
  // Negative IDs sort first and keep their minus sign in the name, which gives the double dash;
  // the two ID-7 quads share one section.
  quads.ids = {7, -3, 7};
  quads.tets.clear();
  quads.pyramids.clear();
  quads.prisms.clear();
  quads.hexes.clear();
  c.push_back({"quads_only_negative_id", quads, true, "",
               std::string(kHead) + "zone Zone 1 U 12 3 0\n" + kCoords +
                   "section 1 Quad--3-Bndry QUAD_4 1-1 0 0: 5 6 7 8\n"
                   "section 2 Quad-7-Bndry QUAD_4 2-3 0 0: 1 2 3 4 1 5 6 2\n"});

  // IDs far apart: found by sorting, not by walking the range between.
  cgt::PlainGrid spread = quads;
  // The lowest int prints whole in the name; a walk from it to the highest would take about 2^32
  // steps.
  spread.ids = {2147483647, -2147483647 - 1, 2147483647};
  c.push_back({"ids_at_the_int_limits", spread, true, "",
               std::string(kHead) + "zone Zone 1 U 12 3 0\n" + kCoords +
                   "section 1 Quad--2147483648-Bndry QUAD_4 1-1 0 0: 5 6 7 8\n"
                   "section 2 Quad-2147483647-Bndry QUAD_4 2-3 0 0: 1 2 3 4 1 5 6 2\n"});
  return c;
}

class CgnsWriteLayout : public ::testing::TestWithParam<LayoutCase> {};

// The writer gets the case path and the file name; the tags file is looked up as the case path
// plus .tags. A snapshot of the arrays is taken before writing so that any change the write makes
// to them can be seen.
TEST_P(CgnsWriteLayout, LibraryReadsTheLayout) {
  const LayoutCase& c = GetParam();
  jxt::TempDir d;
  if (!c.tags.empty()) jxt::write_file(d.file("case.tags"), c.tags);
  GridArrays g;
  cgt::to_grid(c.grid, g, c.with_ids);
  const cgt::PlainGrid before = cgt::from_grid(g);
  ASSERT_EQ(cgns_write_grid_file(d.file("case").c_str(), d.file("case.cgns").c_str(), g), 0);
  EXPECT_EQ(cgt::dump_layout(d.file("case.cgns")), c.expected);
  // Coordinates must come back exactly equal, not merely close.
  EXPECT_EQ(cgt::read_coordinates(d.file("case.cgns")), c.grid.xyz);
  // The caller's arrays (pyramids included) are unchanged.
  EXPECT_TRUE(cgt::from_grid(g) == before);
}

INSTANTIATE_TEST_SUITE_P(Cases, CgnsWriteLayout, ::testing::ValuesIn(layout_cases()),
                         [](const auto& info) { return info.param.name; });

// Refusals of the writer: each prints its line, returns 1 and leaves no
// output file.
struct WriteFailCase {
  std::string name;
  // Any other value, the empty string included, is written as the tags file.
  std::string tags;   // "-": no tags file
  bool no_elements;   // clear every face and element
  std::string line;
};

void PrintTo(const WriteFailCase& c, std::ostream* os) { *os << c.name; }

class CgnsWriteRefused : public ::testing::TestWithParam<WriteFailCase> {};

TEST_P(CgnsWriteRefused, LineAndNoFile) {
  const WriteFailCase& c = GetParam();
  jxt::TempDir d;
  if (c.tags != "-") jxt::write_file(d.file("case.tags"), c.tags);
  cgt::PlainGrid p = cgt::two_id_grid();
  // Leaves four nodes with every face and element list empty.
  if (c.no_elements) p = cgt::PlainGrid{cgt::nodes(4), {}, {}, {}, {}, {}, {}, {}};
  GridArrays g;
  cgt::to_grid(p, g);
  // The refusal goes to stderr as exactly one line.
  testing::internal::CaptureStderr();
  const int r = cgns_write_grid_file(d.file("case").c_str(), d.file("case.cgns").c_str(), g);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(r, 1);
  EXPECT_EQ(err, c.line + "\n");
  EXPECT_FALSE(jxt::file_exists(d.file("case.cgns")));
}

// One message covers every fault in a tags file, so these cases tell the causes apart only by
// which input is refused.
const std::string kTagsError = "*** ERROR : unable to read tags file ***";

// Compared with the accepted cases: a 200-character name is refused where an 80-character one is
// cut; a blank line is refused where comment lines are skipped; four fields are refused where
// three are accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, CgnsWriteRefused,
    ::testing::Values(
        WriteFailCase{"tag_name_of_200_characters", "5 " + std::string(200, 'a') + "\n", false,
                      kTagsError},
        WriteFailCase{"tag_name_with_parenthesis", "#5: in(let\n", false, kTagsError},
        WriteFailCase{"tag_name_with_quote", "5 \"inlet\"\n", false, kTagsError},
        WriteFailCase{"tag_name_missing", "#5:\n", false, kTagsError},
        WriteFailCase{"tag_id_not_a_number", "five inlet\n", false, kTagsError},
        WriteFailCase{"tag_line_of_four_fields", "5 inlet wall extra\n", false, kTagsError},
        WriteFailCase{"tag_blank_line", "5 inlet\n\n", false, kTagsError},
        WriteFailCase{"no_elements_at_all", "-", true,
                      "*** ERROR : error writing CGNS grid file ***"}),
    [](const auto& info) { return info.param.name; });

}  // namespace

// NASTRAN decks: the three card forms and their continuations, the card
// rules (shorthand reals, CP, pyramids, GRID order and IDs), the "$JX_IO_"
// data path, malformed decks, and the writer's field limits.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "jx/jx.h"
#include "jx_io/formats/nastran.h"
#include "jx_io/jx_io_grid.h"
#include "support/test_support.h"

namespace {

// Outcome of one run of the reader. result is its return code from the last pass that ran, err is
// everything it printed to stderr, bnd goes in as the boundary-only request and file_nodes is
// filled only by pass 1.
struct Read {
  int result = 0;
  std::string err;
  // Set to -1 to ask for boundary-only reading, else 0. The reader writes back into it: the
  // boundary-only test expects 3 here afterwards, the deck's Bnd_Nodes count.
  int bnd = 0;
  // Stays -1 unless pass 1 stores the file's node count. Pass 2 gets nullptr instead.
  int file_nodes = -1;
};

// Both passes of the reader on a deck, with the arrays allocated between
// them as the read dispatch does (volume counts zeroed for boundary-only
// reading).
Read read_deck(const std::string& text, GridArrays& g, bool bnd_only = false) {
  // The deck goes to a real file because the reader takes a FILE*, not a string.
  jxt::TempDir dir;
  const std::string name = dir.file("d.bdf");
  jxt::write_file(name, text);
  Read r;
  r.bnd = bnd_only ? -1 : 0;
  // Stderr is captured for both passes so a test can compare the exact error line, or demand none
  // at all.
  testing::internal::CaptureStderr();
  // A failing pass stops the loop, so pass 2 runs only after pass 1 returned 0, and r.result keeps
  // the first failure.
  for (int pass = 1; pass <= 2 && r.result == 0; ++pass) {
    // The file is reopened for each pass, so pass 2 starts reading from the top again.
    FILE* f = std::fopen(name.c_str(), "rb");
    r.result = jx_io_read_nastran_grid_file(f, pass, r.bnd, g, pass == 1 ? &r.file_nodes : nullptr);
    std::fclose(f);
    // Zeroed after both passes. After pass 1 this makes the allocation below see no elements.
    // After pass 2 it keeps render() from printing volume cells the reader may have counted.
    if (bnd_only)
      g.Number_of_Vol_Tets = g.Number_of_Vol_Pents_5 = g.Number_of_Vol_Pents_6 =
          g.Number_of_Vol_Hexs = 0;
    if (pass == 1 && r.result == 0) {
      // The element total decides only the sixth allocation flag: 1 when any volume element was
      // counted, else 0.
      const int elements = g.Number_of_Vol_Tets + g.Number_of_Vol_Pents_5 +
                           g.Number_of_Vol_Pents_6 + g.Number_of_Vol_Hexs;
      EXPECT_EQ(jx_io_malloc_grid_arrays(1, 1, 1, 1, 1, elements > 0 ? 1 : 0, g), 0);
      // Sentinel values that pass 2 must overwrite. A face ID the reader leaves alone would render
      // as "id -99" and fail the comparison.
      g.Surf_ID.fill(-99);
      g.Surf_Grid_BC_Flag.fill(1);
      g.Surf_Reconnection_Flag.fill(0);
      g.Vol_ID.fill(-99);
      g.Initial_Normal_Spacing.fill(0.0);
      g.BL_Thickness.fill(0.0);
    }
  }
  // One capture spans both passes, so the message of whichever pass failed ends up here.
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

// The grid as readable text: counts, coordinates, then every face and
// element with its ID.
std::string render(const GridArrays& g) {
  // Arrays are indexed from 1, as the loops show. Coordinates print with "%.17g", so the text pins
  // the exact double: "-3.25-1" shows as -0.32500000000000001.
  std::ostringstream s;
  s << "nodes " << g.Number_of_Nodes << "\n";
  for (int i = 1; i <= g.Number_of_Nodes; ++i) {
    char b[100];
    std::snprintf(b, sizeof b, "%.17g %.17g %.17g", g.Coordinates[i][0], g.Coordinates[i][1],
                  g.Coordinates[i][2]);
    s << b << "\n";
  }
  // Prints one line per row of a connectivity array. IDs share one array per family, so a kind's
  // ID is ids[id0 + i]. With 2 trias, quad 1 takes Surf_ID[3].
  auto items = [&](const char* name, const auto& a, int count, const int* ids, int id0) {
    for (int i = 1; i <= count; ++i) {
      s << name;
      for (int n : a[i]) s << " " << n;
      if (ids) s << " id " << ids[id0 + i];
      s << "\n";
    }
  };
  // Without an ID array the lines carry no "id" part at all.
  const int* sid = g.Surf_ID.present() ? g.Surf_ID.data() : nullptr;
  const int* vid = g.Vol_ID.present() ? g.Vol_ID.data() : nullptr;
  items("tria", g.Surf_Tria_Connectivity, g.Number_of_Surf_Trias, sid, 0);
  items("quad", g.Surf_Quad_Connectivity, g.Number_of_Surf_Quads, sid, g.Number_of_Surf_Trias);
  items("tet", g.Vol_Tet_Connectivity, g.Number_of_Vol_Tets, vid, 0);
  // Volume IDs are laid out tets, then pyramids, then prisms, then hexes, so each offset sums the
  // counts of the kinds before it.
  items("pyramid", g.Vol_Pent_5_Connectivity, g.Number_of_Vol_Pents_5, vid, g.Number_of_Vol_Tets);
  items("prism", g.Vol_Pent_6_Connectivity, g.Number_of_Vol_Pents_6, vid,
        g.Number_of_Vol_Tets + g.Number_of_Vol_Pents_5);
  items("hex", g.Vol_Hex_Connectivity, g.Number_of_Vol_Hexs, vid,
        g.Number_of_Vol_Tets + g.Number_of_Vol_Pents_5 + g.Number_of_Vol_Pents_6);
  return s.str();
}

// --------------------------------------------------------------- card decks --

struct DeckCase {
  // Used as the gtest parameter name, so it must be unique and use only letters, digits and
  // underscores.
  std::string name;
  std::string deck;
  std::string expected;  // render() of the grid read
  // True reads with bnd = -1 and zeroes the volume counts, as read_deck does.
  bool bnd_only = false;
};

// gtest prints this instead of a byte dump when a parameterised case fails.
void PrintTo(const DeckCase& c, std::ostream* os) { *os << c.name; }

// A small fixed-field line: every field in 8 columns, trailing blanks cut.
std::string fixed(std::initializer_list<std::string> fields) {
  std::string s;
  for (const std::string& f : fields) s += f + std::string(f.size() < 8 ? 8 - f.size() : 0, ' ');
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s + "\n";
}

// Three GRID cards and one tria over them, in small fixed field.
const std::string kTriaNodes = fixed({"GRID", "1", "", "0.", "0.", "0."}) +
                               fixed({"GRID", "2", "", "1.", "0.", "0."}) +
                               fixed({"GRID", "3", "", "0.", "1.", "0."});
// A large-field GRID* line (16-column values, marker in columns 73-80) and
// its continuation line.
std::string large(const char* id, const char* cp, const char* x1, const char* x2,
                  const char* marker) {
  // "GRID*   " fills columns 1-8 and four right-justified 16-column fields fill 9-72, so the
  // marker starts at column 73. An empty marker leaves only trailing blanks, which are cut.
  char b[200];
  std::snprintf(b, sizeof b, "GRID*   %16s%16s%16s%16s%s", id, cp, x1, x2, marker);
  std::string s = b;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s + "\n";
}
// Marker left-justified in 8 columns, then the third coordinate right-justified in 16.
std::string cont(const char* marker, const char* x3) {
  char b[100];
  std::snprintf(b, sizeof b, "%-8s%16s\n", marker, x3);
  return b;
}

// The render of kTriaNodes plus a CTRIA3 with PID 7, which many decks below read to.
const std::string kOneTria = "nodes 3\n0 0 0\n1 0 0\n0 1 0\ntria 1 2 3 id 7\n";

std::vector<DeckCase> deck_cases() {
  std::vector<DeckCase> c;
  const std::string tria = fixed({"CTRIA3", "1", "7", "1", "2", "3"});
  // Shorthand reals have an exponent sign without "E": "1.5-3" is 0.0015, "2.+4" is 20000 and
  // "-3.25-1" is -0.325.
  const std::string shorthand_expected =
      "nodes 3\n0.0015 20000 -0.32500000000000001\n1 0 0\n0 1 0\ntria 1 2 3 id 7\n";
  c.push_back({"small_field_shorthand",
               fixed({"GRID", "1", "", "1.5-3", "2.+4", "-3.25-1"}) +
                   fixed({"GRID", "2", "", "1.", "0.", "0."}) +
                   fixed({"GRID", "3", "", "0.", "1.", "0."}) + tria,
               shorthand_expected});
  // GRID 2 has an explicit CP of 0 and GRID 1 and 3 a blank one; all three read alike.
  c.push_back({"free_field_shorthand",
               "GRID,1,,1.5-3,2.+4,-3.25-1\nGRID,2,0,1.,0.,0.\nGRID,3,,0.,1.,0.\n"
               "CTRIA3,1,7,1,2,3\n",
               shorthand_expected});
  // "1.0D-3" reads as 0.001 and "2.5d+1" as 25, in either case of D. The blank second coordinate
  // reads as 0.
  c.push_back({"d_exponent_and_blank_reals",
               "GRID,1,,1.0D-3,,2.5d+1\nGRID,2,0,1.,0.,0.\nGRID,3,,0.,1.,0.\nCTRIA3,1,7,1,2,3\n",
               "nodes 3\n0.001 0 25\n1 0 0\n0 1 0\ntria 1 2 3 id 7\n"});
  // The 24-digit mantissa with exponent -3 must give the nearest double to 1.2345...e20.
  // "1.23456789012-3" shows as 0.0012345678901200001, the nearest double to 0.00123456789012.
  c.push_back({"long_shorthand_mantissa_exact",
               "GRID,1,,123456789012345678901234.-3,1.23456789012-3,0.\nGRID,2,0,1.,0.,0.\n"
               "GRID,3,,0.,1.,0.\nCTRIA3,1,7,1,2,3\n",
               "nodes 3\n1.2345678901234568e+20 0.0012345678901200001 0\n1 0 0\n0 1 0\n"
               "tria 1 2 3 id 7\n"});
  // A CP of "0" is accepted like a blank one. The malformed case with CP 5 is rejected.
  c.push_back({"cp_zero_accepted",
               fixed({"GRID", "1", "0", "0.", "0.", "0."}) +
                   fixed({"GRID", "2", "", "1.", "0.", "0."}) +
                   fixed({"GRID", "3", "0", "0.", "1.", "0."}) + tria,
               kOneTria});
  // Large field: the marker "*C000001" against "+C000001" (the first two
  // characters are not compared), and meshio's form without markers.
  c.push_back({"large_field_plus_continuation",
               large("1", "0", "0.00000000E+00", "0.00000000E+00", "*C000001") +
                   cont("+C000001", "0.00000000E+00") +
                   large("2", "", "1.00000000E+00", "0.00000000E+00", "*C000002") +
                   cont("*C000002", "0.00000000E+00") +
                   large("3", "", "0.00000000E+00", "1.00000000E+00", "*C000003") +
                   cont("*C000003", "0.00000000E+00") + tria,
               kOneTria});
  // Continuation lines here start with a bare "*" and the first lines carry no marker at all.
  c.push_back({"large_field_without_markers",
               "GRID*                  1                            0.0             0.0\n"
               "*                    0.0\n"
               "GRID*                  2                            1.0             0.0\n"
               "*                    0.0\n"
               "GRID*                  3                            0.0             1.0\n"
               "*                    0.0\n" + tria,
               kOneTria});
  // The second GRID* has no marker; its continuation is a free line whose first field is empty.
  c.push_back({"free_large_field_with_markers",
               "GRID*,1,,0.,0.,+G1\n*G2,0.\nGRID*,2,,1.,0.\n,0.\nGRID*,3,0,0.,1.,+GR3\n*GR3,0.\n" +
                   tria,
               kOneTria});
  // Each line of a card has its own form: fixed first lines with free
  // continuations and the reverse, markers compared from their third
  // character on.
  c.push_back({"mixed_form_continuations",
               large("1", "0", "0.00000000E+00", "0.00000000E+00", "*C000001") +
                   "*C000001,0.00000000E+00\n" + "GRID*,2,,1.,0.,+C000002\n" +
                   cont("*C000002", "0.00000000E+00") + large("3", "", "0.", "1.", "") +
                   ",0.\n" + tria,
               kOneTria});
  // Card 1 is fixed form with a free continuation and card 2 the reverse. The PIDs 3 and 4 become
  // the hex IDs.
  c.push_back({"hexa_mixed_form_continuations",
               "GRID,1,,0.,0.,0.\nGRID,2,,1.,0.,0.\nGRID,3,,1.,1.,0.\nGRID,4,,0.,1.,0.\n"
               "GRID,5,,0.,0.,1.\nGRID,6,,1.,0.,1.\nGRID,7,,1.,1.,1.\nGRID,8,,0.,1.,1.\n"
               "CHEXA   1       3       1       2       3       4       5       6       +E1\n"
               "+E1,7,8\n"
               "CHEXA,2,4,8,7,6,5,4,3,+E2\n+E2     2       1\n",
               "nodes 8\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n"
               "hex 1 2 3 4 5 6 7 8 id 3\nhex 8 7 6 5 4 3 2 1 id 4\n"});
  // Card names match in any case, in fixed, free and large form.
  c.push_back({"lower_and_mixed_case_card_names",
               "grid,1,,0.,0.,0.\nGrid    2               1.      0.      0.\n"
               "grid*                  3                            0.0             1.0\n"
               "*                    0.0\nctria3,1,7,1,2,3\n",
               kOneTria});
  // Text after "$" is dropped, so "$ origin" does not spoil the fixed-field line. BEGIN BULK,
  // PSHELL, MAT1, CBAR and ENDDATA are skipped without any stderr output.
  c.push_back({"trailing_comment_and_unknown_cards",
               "$ header comment\nBEGIN BULK\nPSHELL         1       1     0.1\n"
               "GRID    1               0.      0.      0.      $ origin\n"
               "GRID,2,,1.,0.,0. $ free with comment\n"
               "MAT1,1,2.1e11,,0.3\nCBAR,9,1,1,2,0.,0.,1.\n" +
                   fixed({"GRID", "3", "", "0.", "1.", "0."}) + tria + "ENDDATA\n",
               kOneTria});
  // Each line ends in CR LF, and the deck must read the same as with LF only.
  c.push_back({"crlf_lines",
               "GRID    1               0.      0.      0.\r\n"
               "GRID*                  2                  1.00000000E+00  0.00000000E+00*C000002\r\n"
               "*C000002  0.00000000E+00\r\n"
               "GRID    3               0.      1.      0.\r\n"
               "CTRIA3  1       7       1       2       3\r\n",
               kOneTria});
  // One 600-character line starts with "$" and also holds the GRID 9 text, so that text is part of
  // the comment. The only nodes are the three tria nodes and nothing is printed.
  c.push_back({"long_comment_tail_is_not_a_card",
               "$" + std::string(599, 'x') + fixed({"GRID", "9", "", "5.", "5.", "5."}) +
                   kTriaNodes + tria,
               kOneTria});
  // Leading zeros are decimal: "010" is 10 and "08" is 8. A blank PID gives face ID 0.
  c.push_back({"decimal_integers_and_blank_pid",
               "GRID,010,,0.,0.,0.\nGRID,08,,1.,0.,0.\nGRID,9,,0.,1.,0.\nCTRIA3,1,,010,08,9\n",
               "nodes 3\n0 0 0\n1 0 0\n0 1 0\ntria 1 2 3 id 0\n"});
  // Nodes are the GRID cards used by an element, in card order.
  c.push_back({"unused_grid_dropped_card_order",
               "GRID,30,,3.,0.,0.\nGRID,5,,5.,0.,0.\nGRID,10,,1.,0.,0.\nGRID,20,,2.,0.,0.\n"
               "CQUAD4,1,4,10,20,30,10\nCTRIA3,2,3,30,20,10\n",
               "nodes 3\n3 0 0\n1 0 0\n2 0 0\ntria 1 3 2 id 3\nquad 2 3 1 2 id 4\n"});
  // IDs up to INT_MAX read into three nodes in card order: 2147483647 becomes node 1, 1 becomes 2
  // and 1000000 becomes 3.
  c.push_back({"sparse_ids_without_id_sized_table",
               "GRID,2147483647,,0.,0.,0.\nGRID,1,,1.,0.,0.\nGRID,1000000,,0.,1.,0.\n"
               "CTRIA3,1,7,2147483647,1,1000000\n",
               kOneTria});
  // CPENTA: G6 blank, 0 or G5 is a pyramid, else a prism; CPYRA/CPYRAM
  // pyramids are read in the base-first order of those cards.
  const std::string six =
      "GRID,1,,0.,0.,0.\nGRID,2,,1.,0.,0.\nGRID,3,,1.,1.,0.\nGRID,4,,0.,1.,0.\n"
      "GRID,5,,.5,.5,1.\nGRID,6,,.5,.5,2.\n";
  const std::string six_nodes = "nodes 6\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0.5 0.5 1\n0.5 0.5 2\n";
  // CPENTA rows with G6 blank (trailing comma), "0" and equal to G5 read as pyramids. Only G6 = 6
  // reads as a prism. The IDs 2 to 5 follow card order.
  c.push_back({"penta_g6_blank_zero_g5_and_prism",
               six + "CPENTA,1,2,1,2,3,4,5,\nCPENTA,2,3,1,2,3,4,5,0\nCPENTA,3,4,1,2,3,4,5,5\n"
                     "CPENTA,4,5,1,2,3,4,5,6\n",
               six_nodes + "pyramid 1 2 3 4 5 id 2\npyramid 1 2 3 4 5 id 3\n"
                           "pyramid 1 2 3 4 5 id 4\nprism 1 2 3 4 5 6 id 5\n"});
  // Base 1,2,3,4 with apex 5 is stored as 2 1 5 3 4, and the CPYRAM with apex 6 as 2 1 6 3 4. The
  // tet renders first only because render() lists tets before pyramids.
  c.push_back({"cpyra_and_cpyram",
               six + "CPYRA,1,8,1,2,3,4,5\n" + fixed({"CPYRAM", "2", "9", "1", "2", "3", "4", "6"}) +
                     "CTETRA,3,1,1,2,3,6\n",
               six_nodes + "tet 1 2 3 6 id 1\npyramid 2 1 5 3 4 id 8\npyramid 2 1 6 3 4 id 9\n"});
  // The third hex's continuation starts with a blank 8-column field instead of a marker.
  c.push_back({"hexa_small_and_free_continuations",
               "GRID,1,,0.,0.,0.\nGRID,2,,1.,0.,0.\nGRID,3,,1.,1.,0.\nGRID,4,,0.,1.,0.\n"
               "GRID,5,,0.,0.,1.\nGRID,6,,1.,0.,1.\nGRID,7,,1.,1.,1.\nGRID,8,,0.,1.,1.\n"
               "CHEXA   1       3       1       2       3       4       5       6       +E1\n"
               "+E1     7       8\n"
               "CHEXA,2,4,8,7,6,5,4,3,+E2\n+E2,2,1\n"
               "CHEXA   3       5       1       2       3       4       5       6\n"
               "        7       8\n",
               "nodes 8\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n"
               "hex 1 2 3 4 5 6 7 8 id 3\nhex 8 7 6 5 4 3 2 1 id 4\nhex 1 2 3 4 5 6 7 8 id 5\n"});
  // Continuation lines chain: quadratic cards over three lines read their
  // corner nodes (the mid-side GRID cards are unused and dropped), in fixed
  // form with "+" and blank first fields and in free form; a card's fields
  // may reach 20 over three lines.
  std::string ten;  // GRID 1..20, node k at (k, 0, 0)
  // Twenty GRID cards, node k at x = k. Only IDs used by element corners survive, which the
  // expected 8 nodes show.
  for (int k = 1; k <= 20; ++k)
    ten += "GRID," + std::to_string(k) + ",," + std::to_string(k) + ".,0.,0.\n";
  // CPENTA lists 15 nodes and keeps 6; CTETRA lists 10 and keeps 4. The CTRIA3 places 9 in its
  // 20th field, after blank fields across three lines; GRID 9 is still dropped, so that field is
  // not read as a node.
  c.push_back({"three_line_cards",
               ten +
                   "CPENTA,2,5,1,2,3,4,5,6,+P1\n+P1,7,8,9,10,11,12,13,14,+P2\n+P2,15\n"
                   "CHEXA   3       6       1       2       3       4       5       6       +H1\n"
                   "+H1     7       8\n"
                   "CTETRA  4       7       1       2       3       4       16      17      +T1\n"
                   "+T1     18      19\n"
                   "        20\n"
                   "CTRIA3,5,8,1,2,3,,,,+A\n+A,,,,,,,,,+B\n+B,,,9\n",
               "nodes 8\n1 0 0\n2 0 0\n3 0 0\n4 0 0\n5 0 0\n6 0 0\n7 0 0\n8 0 0\n"
               "tria 1 2 3 id 8\ntet 1 2 3 4 id 7\nprism 1 2 3 4 5 6 id 5\n"
               "hex 1 2 3 4 5 6 7 8 id 6\n"});
  // A long deck of cards with continuation lines: the line buffer moves in
  // the middle of cards.
  {
    // 40000 hexes alternate free cards with "+X" markers and fixed cards with blank continuation
    // fields. Cards straddle wherever the reader's line buffer moves.
    std::string deck, expected;
    const int hexes = 40000;
    for (int k = 1; k <= 8; ++k)
      deck += "GRID," + std::to_string(k) + ",," + std::to_string(k) + ".,0.,0.\n";
    expected = "nodes 8\n1 0 0\n2 0 0\n3 0 0\n4 0 0\n5 0 0\n6 0 0\n7 0 0\n8 0 0\n";
    for (int h = 1; h <= hexes; ++h) {
      int n[8];
      // The corners rotate with h: h = 1 gives 2 3 4 5 6 7 8 1 and h = 8 gives 1 2 3 4 5 6 7 8.
      // PID h makes hex h's ID h.
      for (int k = 0; k < 8; ++k) n[k] = (h + k) % 8 + 1;
      char b[200];
      if (h % 2)
        std::snprintf(b, sizeof b, "CHEXA,%d,%d,%d,%d,%d,%d,%d,%d,+X%d\n+X%d,%d,%d\n", h, h, n[0],
                      n[1], n[2], n[3], n[4], n[5], h, h, n[6], n[7]);
      else
        std::snprintf(b, sizeof b, "CHEXA   %-8d%-8d%-8d%-8d%-8d%-8d%-8d%-8d\n        %-8d%-8d\n", h,
                      h, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
      deck += b;
      std::snprintf(b, sizeof b, "hex %d %d %d %d %d %d %d %d id %d\n", n[0], n[1], n[2], n[3],
                    n[4], n[5], n[6], n[7], h);
      expected += b;
    }
    c.push_back({"long_deck_of_continued_cards", deck, expected});
  }
  // Boundary surface only: volume cards are skipped, every GRID card is
  // read (IDs in any order), the face nodes kept.
  c.push_back({"bnd_only_ids_out_of_order",
               "GRID,40,,4.,4.,4.\nGRID,3,,0.,1.,0.\nGRID,1,,0.,0.,0.\nGRID,2,,1.,0.,0.\n"
               "CTETRA,1,1,1,2,3,40\nCTRIA3,2,7,1,2,3\n",
               "nodes 3\n0 1 0\n0 0 0\n1 0 0\ntria 2 3 1 id 7\n", true});
  // With only volume cards, no face uses any GRID card, so the grid is empty and still read
  // without error.
  c.push_back({"bnd_only_tets_only_is_empty",
               "GRID,1,,0.,0.,0.\nGRID,2,,1.,0.,0.\nGRID,3,,0.,1.,0.\nGRID,4,,0.,0.,1.\n"
               "CTETRA,1,1,1,2,3,4\n",
               "nodes 0\n", true});
  return c;
}

class NastranDeck : public testing::TestWithParam<DeckCase> {};

// Each valid deck must read through both passes, print nothing, and render to exactly the expected
// text.
TEST_P(NastranDeck, ReadsAsExpected) {
  const DeckCase& c = GetParam();
  GridArrays g;
  Read r = read_deck(c.deck, g, c.bnd_only);
  ASSERT_EQ(r.result, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(render(g), c.expected);
}

// The generator names each case by its name field, so names must be unique valid identifiers.
INSTANTIATE_TEST_SUITE_P(Cards, NastranDeck, testing::ValuesIn(deck_cases()),
                         [](const testing::TestParamInfo<DeckCase>& i) { return i.param.name; });

// ---------------------------------------------------------- malformed decks --

struct BadCase {
  std::string name;
  std::string deck;
  // The whole stderr output must equal this single line.
  std::string line;  // the error line printed
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

// Every message is framed as "*** ERROR : text ***" with a newline.
std::string err_line(const std::string& text) { return "*** ERROR : " + text + " ***\n"; }

// A deck as this system writes it, with counts and records to edit.
std::string jx_deck(const std::string& counts, const std::string& body) {
  return "$\nBEGIN BULK\n" + counts + "$\n$CORD   Data\n$GRID   Data\n" + body + "ENDDATA\n";
}
// Nine count records, each behind a "$JX_IO_ Data" line, in a fixed label order that matches the
// argument order.
std::string jx_counts(int bl, int bnd, int nodes, int quads, int trias, int hexs, int pyr,
                      int pri, int tets) {
  std::string s;
  const char* labels[] = {"BL_Vol_Tets", "Bnd_Nodes",  "Nodes",        "Surf_Quads", "Surf_Trias",
                          "Vol_Hexs",    "Vol_Pents_5", "Vol_Pents_6", "Vol_Tets"};
  const int v[] = {bl, bnd, nodes, quads, trias, hexs, pyr, pri, tets};
  for (int k = 0; k < 9; ++k)
    s += std::string("$JX_IO_ Data\n$Number_of_") + labels[k] + " " + std::to_string(v[k]) + "\n";
  return s;
}
// GRID* with a left-justified ID, CP 0 and x as all three coordinates, marker "*C" plus j in six
// decimal digits. For the j below 10 used here, these are also the base-36 markers the writer
// emits.
std::string jx_grid(int j, const char* x) {
  char b[200];
  std::snprintf(b, sizeof b, "GRID*   %-16i%-16i%16s%16s*C%06i\n*C%06i%16s\n", j, 0, x, x, j, j,
                x);
  return b;
}

std::vector<BadCase> bad_cases() {
  const std::string missing = err_line("NASTRAN grid file contains card that is missing data");
  std::vector<BadCase> c = {
      {"large_field_without_continuation",
       large("1", "", "1.00000000E+00", "0.00000000E+00", "*C000001"),
       err_line("NASTRAN grid file contains card without continuation line")},
      {"short_continuation",
       large("1", "", "1.00000000E+00", "0.00000000E+00", "*C000001") + "*C0001\n",
       err_line("NASTRAN grid file contains continuation card that is missing data")},
      {"wrong_continuation_marker",
       large("1", "", "1.00000000E+00", "0.00000000E+00", "*C000001") +
           cont("*C000002", "0.00000000E+00"),
       err_line("NASTRAN grid file contains card with wrong continuation line after it")},
      {"continuation_without_comma_is_short_fixed_line", "GRID*,1,,0.,0.\n0.\n",
       err_line("NASTRAN grid file contains continuation card that is missing data")},
      {"hexa_free_continuation_one_node",
       "CHEXA,2,4,8,7,6,5,4,3,+E2\n+E2,2\n", missing},
      {"mixed_form_wrong_continuation_marker",
       large("1", "", "1.00000000E+00", "0.00000000E+00", "*C000001") + "*C000002,0.\n",
       err_line("NASTRAN grid file contains card with wrong continuation line after it")},
      {"free_wrong_continuation_marker", "GRID*,1,,0.,0.,+GR1\n+GR2,0.\n",
       err_line("NASTRAN grid file contains card with wrong continuation line after it")},
      {"tetra_with_three_nodes", kTriaNodes + "CTETRA,1,1,1,2,3\n", missing},
      {"small_field_line_too_short", kTriaNodes + fixed({"CTRIA3", "1", "7", "1", "2"}), missing},
      {"node_field_not_an_integer", kTriaNodes + "CTRIA3,1,7,1,x,3\n", missing},
      {"node_field_blank", kTriaNodes + "CTRIA3,1,7,1,,3\n", missing},
      {"node_field_real", kTriaNodes + "CTRIA3,1,7,1,2.0,3\n", missing},
      {"pid_not_an_integer", kTriaNodes + "CTRIA3,1,P,1,2,3\n", missing},
      {"grid_id_blank", "GRID,,,0.,0.,0.\n", missing},
      {"coordinate_with_trailing_text", "GRID,1,,1.5x,0.,0.\nCTRIA3,1,7,1,1,1\n", missing},
      {"twenty_one_fields", kTriaNodes + "CTRIA3,1,7,1,2,3" + std::string(15, ',') + "\n",
       err_line("NASTRAN grid file contains card with too many fields")},
      {"twenty_one_fields_over_three_lines",
       kTriaNodes + "CTRIA3,1,7,1,2,3,,,,+A\n+A,,,,,,,,,+B\n+B,,,,9\n",
       err_line("NASTRAN grid file contains card with too many fields")},
      {"hexa_twenty_nodes",
       kTriaNodes + "CHEXA   1       1       1       2       3       1       2       3       +\n"
                    "+       1       2       1       2       3       1       2       3\n"
                    "+       1       2       1       2       3       1\n",
       err_line("NASTRAN grid file contains card with too many fields")},
      {"third_line_wrong_marker",
       kTriaNodes + "CTETRA,1,1,1,2,3,1,,,+TE1\n+TE1,,,,,,,,,+TE2\n+TE3,4\n",
       err_line("NASTRAN grid file contains card with wrong continuation line after it")},
      {"twenty_five_commas", kTriaNodes + "CTRIA3,1,7,1,2,3" + std::string(20, ',') + "\n",
       err_line("NASTRAN grid file contains card with too many fields")},
      {"repeated_grid_id", kTriaNodes + "GRID,2,,5.,5.,5.\nCTRIA3,1,7,1,2,3\n",
       err_line("NASTRAN grid file contains duplicate GRID index")},
      {"repeated_sparse_grid_id",
       "GRID,1,,0.,0.,0.\nGRID,900000,,1.,0.,0.\nGRID,900000,,0.,1.,0.\nCTRIA3,1,7,1,1,1\n",
       err_line("NASTRAN grid file contains duplicate GRID index")},
      {"negative_grid_id", "GRID,-4,,0.,0.,0.\n",
       err_line("NASTRAN grid file contains node with negative index")},
      {"coordinate_transformation", fixed({"GRID", "1", "5", "0.", "0.", "0."}),
       err_line("NASTRAN grid file card with coordinate transformation is not supported")},
  };
  // One element kind for the bad-node cases. card is the prefix before the node fields, nodes the
  // corner count, label the name used in the error. CPYRA reports as PENTA.
  struct Kind {
    const char* name;
    const char* card;  // without its node fields
    int nodes;
    const char* label;
  } kinds[] = {{"tria", "CTRIA3,1,1", 3, "TRIA3"}, {"quad", "CQUAD4,1,1", 4, "QUAD4"},
               {"tet", "CTETRA,1,1", 4, "TETRA"},  {"prism", "CPENTA,1,1", 6, "PENTA"},
               {"pyra", "CPYRA,1,1", 5, "PENTA"},  {"hex", "CHEXA,1,1", 8, "HEXA"}};
  // GRID IDs 1, 2, 3 and 9 (no 4..8).
  const std::string grids = kTriaNodes + "GRID,9,,5.,5.,5.\n";
  for (const Kind& k : kinds) {
    for (int variant = 0; variant < 3; ++variant) {
      // Node 2 of each card gets -2, 10 (above the largest ID 9) or 5 (no GRID card). Variant 0 of
      // the tria gives "CTRIA3,1,1,2,-2,1".
      const int bad[] = {-2, 10, 5};
      const char* what[] = {"negative node index", "node index greater than in GRID",
                            "node index that does not exist"};
      const char* suffix[] = {"_node_negative", "_node_above_largest_id", "_node_without_grid"};
      std::string card = k.card;
      for (int n = 1; n <= k.nodes; ++n) {
        card += ",";
        // The first free line of a CHEXA already holds the name, ID, PID and six corners, so
        // corners 7 and 8 go onto a "+H" continuation.
        if (k.nodes == 8 && n == 7) card += "+H\n+H,";
        // Every other corner is (n % 3) + 1, which cycles through the GRID IDs 2, 3 and 1.
        card += std::to_string(n == 2 ? bad[variant] : (n % 3) + 1);
      }
      c.push_back({std::string(k.name) + suffix[variant], grids + card + "\n",
                   err_line(std::string("NASTRAN grid file contains ") + k.label + " with " +
                            what[variant])});
    }
  }
  // "$JX_IO_" data.
  const std::string ext = err_line("error reading JX_IO NASTRAN grid file");
  // Boundary node count 1000000 exceeds the node count 10.
  c.push_back({"extended_boundary_nodes_above_nodes",
               jx_deck(jx_counts(0, 1000000, 10, 0, 0, 0, 0, 0, 0), ""), ext});
  // 200000000 trias are declared, but the body holds none.
  c.push_back({"extended_counts_beyond_file",
               jx_deck(jx_counts(0, 3, 3, 0, 200000000, 0, 0, 0, 0), ""), ext});
  c.push_back({"extended_negative_count", jx_deck(jx_counts(0, 0, -3, 0, 0, 0, 0, 0, 0), ""), ext});
  c.push_back({"extended_count_not_a_number",
               "$JX_IO_ Data\n$Number_of_BL_Vol_Tets x\n", ext});
  // Three nodes are declared but only two GRID records follow.
  c.push_back({"extended_truncated_nodes",
               jx_deck(jx_counts(0, 3, 3, 0, 1, 0, 0, 0, 0), jx_grid(1, "1.0") + jx_grid(2, "1.0")),
               ext});
  // Two trias are declared and one record follows. This failure prints a different message from
  // the other "$JX_IO_" cases.
  c.push_back({"extended_truncated_trias",
               jx_deck(jx_counts(0, 3, 3, 0, 2, 0, 0, 0, 0),
                       jx_grid(1, "1.0") + jx_grid(2, "1.0") + jx_grid(3, "1.0") +
                           "$CTRIA3 Data\nCTRIA3  1       1       1       2       3       \n"),
               err_line("error reading of JX_IO NASTRAN grid file")});
  c.push_back({"extended_bad_tet",
               jx_deck(jx_counts(0, 0, 3, 0, 0, 0, 0, 0, 1),
                       jx_grid(1, "1.0") + jx_grid(2, "1.0") + jx_grid(3, "1.0") +
                           "$CTETRA Data\nCTETRA  1       1       1       2       z       4\n"),
               ext});
  // Counts and records match, but the per-face flag sections that the boundary-only test supplies
  // are absent.
  c.push_back({"extended_missing_flags",
               jx_deck(jx_counts(0, 3, 3, 0, 1, 0, 0, 0, 0),
                       jx_grid(1, "1.0") + jx_grid(2, "1.0") + jx_grid(3, "1.0") +
                           "$CTRIA3 Data\nCTRIA3  1       1       1       2       3       \n"),
               ext});
  return c;
}

class NastranBadDeck : public testing::TestWithParam<BadCase> {};

// Each malformed deck must return 1 from whichever pass fails and print exactly its one line.
TEST_P(NastranBadDeck, FailsWithItsLine) {
  const BadCase& c = GetParam();
  GridArrays g;
  Read r = read_deck(c.deck, g);
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.err, c.line);
}

INSTANTIATE_TEST_SUITE_P(Malformed, NastranBadDeck, testing::ValuesIn(bad_cases()),
                         [](const testing::TestParamInfo<BadCase>& i) { return i.param.name; });

// ------------------------------------------------------ "$JX_IO_" data path --

// A small grid with every per-face and per-node array set, written and
// read back: the same counts, connectivity, IDs, flags, spacing and
// thickness, coordinates to the nine digits of the written fields.
void make_surface(GridArrays& g) {
  int err = 0;
  g.Number_of_Nodes = 5;
  g.Number_of_Surf_Trias = 2;
  g.Number_of_Surf_Quads = 1;
  g.Number_of_BL_Vol_Tets = 0;
  // The surface arrays are allocated without any volume array, so the written deck holds faces
  // only.
  ASSERT_EQ(jx_io_malloc_grid_arrays(1, 1, 1, 1, 1, 0, g), 0);
  (void)err;
  // x[0] is unused because arrays start at 1. The values reach 1/3, 1e10, -5e-300 and -1e100 to
  // test the E-format fields.
  const Dbl3 x[6] = {{0, 0, 0}, {0.1, 0, 0}, {1.0 / 3, -2e-7, 0}, {1e10, 1, -5e-300},
                     {-1e100, 3, 4}, {2.5, 2.5, 2.5}};
  for (int i = 1; i <= 5; ++i) {
    g.Coordinates[i] = x[i];
    g.Initial_Normal_Spacing[i] = 1e-4 * i;
    g.BL_Thickness[i] = 0.125 * i;
  }
  g.Surf_Tria_Connectivity[1] = {1, 2, 3};
  g.Surf_Tria_Connectivity[2] = {3, 2, 4};
  g.Surf_Quad_Connectivity[1] = {1, 3, 4, 5};
  // ids[0] is unused. 9999999 and -42 test wide and negative IDs.
  const int ids[4] = {0, 3, 9999999, -42};
  for (int f = 1; f <= 3; ++f) {
    g.Surf_ID[f] = ids[f];
    g.Surf_Grid_BC_Flag[f] = 10 + f;
    g.Surf_Reconnection_Flag[f] = f;
  }
}

// On failure this returns the captured stderr, otherwise the file text; the caller tells them
// apart by result.
std::string write_deck(const GridArrays& g, int& result) {
  jxt::TempDir dir;
  const std::string name = dir.file("w.bdf");
  FILE* f = std::fopen(name.c_str(), "wb");
  testing::internal::CaptureStderr();
  result = jx_io_write_nastran_grid_file(f, g);
  std::string err = testing::internal::GetCapturedStderr();
  std::fclose(f);
  if (result != 0) return err;
  return jxt::read_file(name);
}

// The "%.8e" form has the nine significant digits that the written coordinate fields carry, as in
// "-1.50000000e-100".
std::string e8(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.8e", v);
  return b;
}

// Round trip through "%.15g" to get the exact value the reader should get back.
double g15(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.15g", v);
  return std::strtod(b, nullptr);
}

TEST(NastranJxData, SurfaceGridReadsBackWithAllItsData) {
  GridArrays g;
  make_surface(g);
  int result = 0;
  std::string deck = write_deck(g, result);
  ASSERT_EQ(result, 0) << deck;
  GridArrays h;
  Read r = read_deck(deck, h);
  ASSERT_EQ(r.result, 0) << r.err;
  // Pass 1 reports 5, the node count of the written grid.
  EXPECT_EQ(r.file_nodes, 5);
  ASSERT_EQ(h.Number_of_Nodes, 5);
  ASSERT_EQ(h.Number_of_Surf_Trias, 2);
  ASSERT_EQ(h.Number_of_Surf_Quads, 1);
  for (int i = 1; i <= 5; ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(e8(h.Coordinates[i][k]), e8(g.Coordinates[i][k])) << i << " " << k;
  // Written with "%.15g".
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(h.Initial_Normal_Spacing[i], g15(g.Initial_Normal_Spacing[i]));
    EXPECT_EQ(h.BL_Thickness[i], g15(g.BL_Thickness[i]));
  }
  EXPECT_EQ(h.Surf_Tria_Connectivity[2], g.Surf_Tria_Connectivity[2]);
  EXPECT_EQ(h.Surf_Quad_Connectivity[1], g.Surf_Quad_Connectivity[1]);
  for (int f = 1; f <= 3; ++f) {
    EXPECT_EQ(h.Surf_ID[f], g.Surf_ID[f]);
    EXPECT_EQ(h.Surf_Grid_BC_Flag[f], g.Surf_Grid_BC_Flag[f]);
    EXPECT_EQ(h.Surf_Reconnection_Flag[f], g.Surf_Reconnection_Flag[f]);
  }
}

// The tet is skipped, so node 4 is dropped, while the face's flag records ("$ 5", "$ 2") still
// reach face 1.
TEST(NastranJxData, BoundaryOnlyKeepsTheFirstBoundaryNodes) {
  // Nodes 1..3 carry the tria, node 4 only the tet.
  const std::string deck = jx_deck(
      jx_counts(0, 3, 4, 0, 1, 0, 0, 0, 1),
      jx_grid(1, "1.0") + jx_grid(2, "2.0") + jx_grid(3, "3.0") + jx_grid(4, "4.0") +
          "$CTRIA3 Data\nCTRIA3  1       6       1       2       3       \n"
          "$CTETRA Data\nCTETRA  2       0       1       2       3       4       \n"
          "$JX_IO_ Data\n$Surf_Grid_BC_Flag Data\n$ 5\n"
          "$JX_IO_ Data\n$Surf_Reconnection_Flag Data\n$ 2\n");
  GridArrays g;
  Read r = read_deck(deck, g, true);
  ASSERT_EQ(r.result, 0) << r.err;
  // bnd comes back as 3, the Bnd_Nodes count of the deck.
  EXPECT_EQ(r.bnd, 3);
  EXPECT_EQ(r.file_nodes, 4);
  EXPECT_EQ(render(g), "nodes 3\n1 1 1\n2 2 2\n3 3 3\ntria 1 2 3 id 6\n");
  EXPECT_EQ(g.Surf_Grid_BC_Flag[1], 5);
  EXPECT_EQ(g.Surf_Reconnection_Flag[1], 2);
}

TEST(NastranJxData, ThreeDigitExponentsAndEightDigitNumbersStayInTheirColumns) {
  GridArrays g;
  make_surface(g);
  // Three-digit exponents make each value exactly 16 characters, "-1.50000000e-100", filling its
  // field with no blank in front.
  g.Coordinates[2] = {-1.5e-100, -2.5e+200, -3.5e-300};
  // -9999999 and 99999999 are both 8 characters, the widest an 8-column field can hold.
  g.Surf_ID[1] = -9999999;
  g.Surf_ID[3] = 99999999;
  int result = 0;
  std::string deck = write_deck(g, result);
  ASSERT_EQ(result, 0) << deck;
  // GRID 2 with its ID and CP padded to 16, the two coordinates fused, then marker *C000002 and
  // the third coordinate on the continuation.
  const std::string two = "GRID*   2" + std::string(15, ' ') + "0" + std::string(15, ' ') +
                          "-1.50000000e-100-2.50000000e+200*C000002\n*C000002-3.50000000e-300\n";
  EXPECT_NE(deck.find(two), std::string::npos);
  GridArrays h;
  Read r = read_deck(deck, h);
  ASSERT_EQ(r.result, 0) << r.err;
  EXPECT_EQ(h.Coordinates[2], g.Coordinates[2]);
  EXPECT_EQ(h.Surf_ID[1], -9999999);
  EXPECT_EQ(h.Surf_ID[3], 99999999);
}

// ------------------------------------------------------------------ writer --

TEST(NastranWriter, ValuesWiderThanTheirFieldsFailTheWrite) {
  // Each case edits a fresh make_surface grid to put one face ID out of its 8-column range.
  struct Case {
    const char* name;
    void (*edit)(GridArrays&);
  } cases[] = {
      {"surface_id_nine_digits", [](GridArrays& g) { g.Surf_ID[2] = 123456789; }},
      {"surface_id_below_field", [](GridArrays& g) { g.Surf_ID[1] = -10000000; }},
  };
  for (const Case& c : cases) {
    GridArrays g;
    make_surface(g);
    c.edit(g);
    int result = 0;
    std::string err = write_deck(g, result);
    EXPECT_EQ(result, 1) << c.name;
    EXPECT_EQ(err, err_line("error writing NASTRAN grid file")) << c.name;
  }
}

// Each GRID's third coordinate is its number, so the expected lines locate nodes 35, 36 and 46657.
// Their markers 00000Z, 000010 and 001001 show base 36.
TEST(NastranWriter, MarkersAreBase36OfTheNodeAndHexNumbers) {
  GridArrays g;
  int err = 0;
  g.Number_of_Nodes = 46657;  // 36^3 + 1: marker 001001
  g.Number_of_Vol_Hexs = 1;
  g.Coordinates.alloc(&err, g.Number_of_Nodes + 1);
  g.Vol_Hex_Connectivity.alloc(&err, 2);
  ASSERT_EQ(err, 0);
  for (int i = 1; i <= g.Number_of_Nodes; ++i) g.Coordinates[i] = {-1.0, 0.5, 1.0 * i};
  // The hex's seventh and eighth corners, 36 and 46657, land on the "*H000001" continuation.
  g.Vol_Hex_Connectivity[1] = {1, 2, 3, 4, 5, 6, 36, 46657};
  int result = 0;
  std::string deck = write_deck(g, result);
  ASSERT_EQ(result, 0) << deck;
  for (const char* line :
       {"GRID*   1               0                -1.00000000e+00  5.00000000e-01*C000001\n",
        "*C00000Z  3.50000000e+01\n", "*C000010  3.60000000e+01\n", "*C001001  4.66570000e+04\n",
        "CHEXA   1       0       1       2       3       4       5       6       *H000001\n"
        "*H00000136      46657   \n"})
    EXPECT_NE(deck.find(line), std::string::npos) << line;
  // Only coordinates and hexes are allocated here, and the deck then has no per-node or per-face
  // sections.
  EXPECT_EQ(deck.find("$Initial_Normal_Spacing"), std::string::npos);
  EXPECT_EQ(deck.find("$Surf_Grid_BC_Flag"), std::string::npos);
}

}  // namespace

// Malformed FGRID, UFAST, Cart3D TRI, NSU3D and TetGen inputs: each ends
// with its error lines and a non-zero exit status, never with a crash, a
// sanitizer report or an output file.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/grid2d_fixture.h"
#include "support/test_support.h"

namespace {

// Each reader's generic read-error line; several cases below expect one of these alone as the
// whole of standard error.
const char kFgrid[] = "*** ERROR : error reading FGRID or UFAST grid file ***\n";
const char kCart3d[] = "*** ERROR : error reading CART3D grid file ***\n";
const char kNsu3d[] = "*** ERROR : error reading NSU3D grid file ***\n";
// Follows the read-error line only where the bytes were written in a different layout than the
// suffix names: r8 read as r4, big-endian read as little-endian, r4 read as r8, or C binary read
// as FORTRAN.
const char kHint[] = "wrong format suffix?\n";
// Expected when a node number falls outside 1 to Number_of_Nodes without -b.
const char kOutside[] =
    "*** ERROR 609 : grid file contains a node number outside 1 to Number_of_Nodes ***\n";
const char kAbove[] = "*** ERROR 609 : grid file boundary node count is above its node count ***\n";

struct Case {
  std::string name;                          // readable case name
  std::map<std::string, std::string> files;  // written into the run directory
  std::string input;                         // the name given to jx_convert
  // Appended after the input and "out.ugrid" on the command line, e.g. "-b".
  std::vector<std::string> options;
  // Compared with EXPECT_EQ, so any extra line or missing newline fails the case.
  std::string err;                           // standard error, exactly
};

// googletest prints a parameter through PrintTo in failure messages, so a failing case shows its
// name instead of a dump of its file bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// ---- FGRID ----

// 4 nodes, 2 trias, 1 tet as text, with one token replaced.
std::string fgrid_text(const std::string& tri2 = "2 4 3", const std::string& x2 = "1",
                       const std::string& head = "4 2 1") {
  // Header counts nodes, trias and tets; then one line per coordinate component over the four
  // nodes, two trias, their IDs 7 and 8, and the tet. With the defaults, node 2 has x = 1 and the
  // second tria is 2 4 3.
  return head + "\n0 " + x2 + " 0 0.5\n0 0 1 0.25\n0 0 0 1\n1 2 3\n" + tri2 + "\n7\n8\n1 2 3 4\n";
}

// The same grid in a binary layout (signed format code).
std::string fgrid_binary(int format, int nodes = 4, int tria_node = 4) {
  // FORTRAN record markers for |format| up to 3. The sign picks big-endian when positive. With the
  // suffixes used below, 2 goes with r8, 4 with b8 and -5 with lb4.
  const bool ftn = std::abs(format) <= 3;
  const int rs = (std::abs(format) == 3 || std::abs(format) == 5) ? 4 : 8;
  g2d::Bytes b(format > 0);
  // 12 reals of rs bytes plus 12 four-byte ints (6 tria nodes, 2 IDs, 4 tet nodes). For rs = 8
  // that is 96 + 48 = 144.
  const int body = 3 * rs * 4 + 16 * 3;
  if (ftn) b.i32(12);
  // The node count can be overridden without changing the data, so a large count claims far more
  // bytes than follow.
  b.ints({nodes, 2, 1});
  if (ftn) b.ints({12, body});
  for (double v : {0.0, 1.0, 0.0, 0.5, 0.0, 0.0, 1.0, 0.25, 0.0, 0.0, 0.0, 1.0}) b.real(v, rs);
  // tria_node replaces node 4 of the second tria; 5 exceeds the 4 nodes.
  b.ints({1, 2, 3, 2, tria_node, 3, 7, 8, 1, 2, 3, 4});
  if (ftn) b.i32(body);
  return b.str();
}

// ---- Cart3D ----

std::string tri_binary(int format, int nodes = 4, int tria_node = 4) {
  const bool ftn = std::abs(format) <= 3;
  const int rs = (std::abs(format) == 3 || std::abs(format) == 5) ? 4 : 8;
  g2d::Bytes b(format > 0);
  // Marker 8 wraps the two header ints; the later records carry 12 * rs coordinate bytes, 24 bytes
  // of tria nodes and 8 bytes of IDs.
  if (ftn) b.i32(8);
  b.ints({nodes, 2});
  if (ftn) b.ints({8, 12 * rs});
  // Values cycle 0, 0.25, 0.5, 0.75, 1.
  for (int i = 0; i < 12; ++i) b.real(i % 5 * 0.25, rs);
  if (ftn) b.ints({12 * rs, 24});
  b.ints({1, 2, 3, 1, 3, tria_node});
  if (ftn) b.ints({24, 8});
  b.ints({1, 2});
  if (ftn) b.i32(8);
  return b.str();
}

// ---- NSU3D ----

// One tet (1 2 3 4) and two trias over 4 nodes, FORTRAN r8 big-endian (or
// C binary b8 when ftn is false).
std::string mcell(bool ftn, int nodes = 4, int tria_node = 4) {
  // Always big-endian; only the markers differ between the FORTRAN and the C binary layout.
  g2d::Bytes b(true);
  auto rec = [&](std::vector<int> v) {
    if (ftn) b.i32(4 * static_cast<int>(v.size()));
    for (int x : v) b.i32(x);
    if (ftn) b.i32(4 * static_cast<int>(v.size()));
  };
  auto rrec = [&](std::vector<double> v) {
    if (ftn) b.i32(8 * static_cast<int>(v.size()));
    for (double x : v) b.f64(x);
    if (ftn) b.i32(8 * static_cast<int>(v.size()));
  };
  // Element counts tet, pyramid, prism, hex: one tet.
  rec({1, 0, 0, 0});
  // Nodes, trias, quads, one patch, then three fixed values, as nsu3d_binary writes them.
  rec({nodes, 2, 0, 1, 1, 1, 0});
  // One record per tet node position across all tets; with one tet each holds a single node.
  for (int k = 1; k <= 4; ++k) rec({k});
  rrec({0, 1, 0, 0});
  rrec({0, 0, 1, 0});
  rrec({0, 0, 0, 1});
  // Tria columns by position: trias (1 2 3) and (1 3 tria_node).
  rec({1, 1});
  rec({2, 3});
  rec({3, tria_node});
  // There are no quads, so no quad records follow the tria IDs.
  rec({0, 0});
  rec({1, 1});
  // Six real records per tria count.
  for (int k = 0; k < 6; ++k) rrec({0, 0});
  rec({1});
  rec({1, 1});
  return b.str();
}

// ---- TetGen ----

const char kNode[] = "4 3 0 0\n1 0 0 0\n2 1 0 0\n3 0 1 0\n4 0 0 1\n";
const char kFace[] = "2 0\n1 1 2 3\n2 1 3 4\n";

std::vector<Case> cases() {
  std::vector<Case> c;
  // FGRID and UFAST.
  std::string full = fgrid_text();
  // Drops the last 8 characters, "1 2 3 4\n", the whole tet line.
  c.push_back({"fgrid_truncated_body", {{"g.fgrid", full.substr(0, full.size() - 8)}}, "g.fgrid", {}, kFgrid});
  c.push_back({"fgrid_negative_count", {{"g.fgrid", fgrid_text("2 4 3", "1", "4 -2 1")}}, "g.fgrid", {}, kFgrid});
  // An exponent with no digits as the x of node 2.
  c.push_back({"fgrid_garbage_token", {{"g.fgrid", fgrid_text("2 4 3", "1.0e")}}, "g.fgrid", {}, kFgrid});
  c.push_back({"fgrid_node_out_of_range", {{"g.fgrid", fgrid_text("2 9 3")}}, "g.fgrid", {}, kOutside});
  // The same file as the case above, yet read with -b it gives the generic read error instead of
  // the out-of-range one.
  c.push_back({"fgrid_boundary_only_node_above", {{"g.fgrid", fgrid_text("2 9 3")}}, "g.fgrid", {"-b"}, kFgrid});
  c.push_back({"ufast_negative_node", {{"g.ufast", fgrid_text("2 -1 3")}}, "g.ufast", {}, kOutside});
  c.push_back({"fgrid_oversized_count", {{"g.b8.fgrid", fgrid_binary(4, 2000000000)}}, "g.b8.fgrid", {}, kFgrid});
  c.push_back({"fgrid_binary_node_out_of_range", {{"g.lb4.fgrid", fgrid_binary(-5, 4, 5)}}, "g.lb4.fgrid", {}, kOutside});
  const std::string r8 = fgrid_binary(2);
  // The last 20 bytes are the closing marker and the four tet ints.
  c.push_back({"fgrid_truncated_binary", {{"g.r8.fgrid", r8.substr(0, r8.size() - 20)}}, "g.r8.fgrid", {}, kFgrid});
  c.push_back({"fgrid_r8_read_as_r4", {{"g.r4.fgrid", r8}}, "g.r4.fgrid", {}, std::string(kFgrid) + kHint});
  c.push_back({"fgrid_big_read_as_little", {{"g.lr8.fgrid", r8}}, "g.lr8.fgrid", {}, std::string(kFgrid) + kHint});

  // Cart3D.
  c.push_back({"tri_negative_count", {{"s.tri", "-4 2\n"}}, "s.tri", {}, kCart3d});
  // The third node has two values and the file ends there.
  c.push_back({"tri_truncated_coordinates", {{"s.tri", "4 2\n0 0 0\n1 0 0\n0 1\n"}}, "s.tri", {}, kCart3d});
  c.push_back({"tri_garbage_in_trias", {{"s.tri", "4 2\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n1 2 x\n1 3 4\n"}}, "s.tri", {}, kCart3d});
  c.push_back({"tri_node_out_of_range", {{"s.tri", "4 2\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n1 2 3\n1 3 5\n"}}, "s.tri", {}, kOutside});
  c.push_back({"tri_oversized_count", {{"s.b8.tri", tri_binary(4, 1500000000)}}, "s.b8.tri", {}, kCart3d});
  // Node 0 lies below the range 1 to 4.
  c.push_back({"tri_binary_node_zero", {{"s.lb8.tri", tri_binary(-4, 4, 0)}}, "s.lb8.tri", {}, kOutside});
  c.push_back({"tri_r4_read_as_r8", {{"s.r8.tri", tri_binary(3)}}, "s.r8.tri", {}, std::string(kCart3d) + kHint});

  // NSU3D.
  const std::string m = mcell(true);
  // Without an r8, b8 or similar suffix the NSU3D reader refuses the file, even though the bytes
  // are a valid r8 file.
  c.push_back({"mcell_without_format_suffix", {{"g.mcell", m}}, "g.mcell", {},
               "*** ERROR : NSU3D format not supported ***\n"});
  c.push_back({"mcell_truncated", {{"g.r8.mcell", m.substr(0, m.size() - 60)}}, "g.r8.mcell", {}, kNsu3d});
  c.push_back({"mcell_negative_count", {{"g.b8.mcell", mcell(false, -4)}}, "g.b8.mcell", {}, kNsu3d});
  // 1 << 30 is 1073741824 nodes in a file of a few hundred bytes.
  c.push_back({"mcell_oversized_count", {{"g.b8.mcell", mcell(false, 1 << 30)}}, "g.b8.mcell", {}, kNsu3d});
  c.push_back({"mcell_node_out_of_range", {{"g.b8.mcell", mcell(false, 4, 7)}}, "g.b8.mcell", {}, kOutside});
  // As with FGRID, -b turns the out-of-range node into the generic read error.
  c.push_back({"mcell_boundary_only_node_above", {{"g.b8.mcell", mcell(false, 4, 7)}}, "g.b8.mcell", {"-b"}, kNsu3d});
  c.push_back({"mcell_r8_read_as_r4", {{"g.r4.mcell", m}}, "g.r4.mcell", {}, std::string(kNsu3d) + kHint});
  // C binary bytes have no markers, so read as r8 the first values are taken as markers.
  c.push_back({"mcell_markers_of_c_binary", {{"g.r8.mcell", mcell(false)}}, "g.r8.mcell", {}, std::string(kNsu3d) + kHint});

  // TetGen sets.
  const char kEleRead[] = "*** ERROR : error reading TETGEN .ele grid file ***\n";
  const char kNodeRead[] = "*** ERROR : error reading TETGEN .node grid file ***\n";
  const char kFaceRead[] = "*** ERROR : error reading TETGEN .face grid file ***\n";
  // Only v.face is named; the .node and .ele of the same base are found from it. The .ele header
  // declares 10 nodes per tet.
  c.push_back({"tetgen_ten_node_tets", {{"v.node", kNode}, {"v.face", kFace}, {"v.ele", "1 10 0\n1 1 2 3 4 1 2 3 4 1 2\n"}},
               "v.face", {}, kEleRead});
  c.push_back({"tetgen_missing_node_file", {{"v.face", kFace}}, "v.face", {},
               "*** ERROR : unable to open TETGEN .node grid file ***\n"});
  c.push_back({"tetgen_missing_face_file", {{"v.node", kNode}}, "v.face", {},
               "*** ERROR : unable to open TETGEN .face grid file ***\n"});
  c.push_back({"tetgen_garbage_coordinate", {{"v.node", "4 3 0 0\n1 0 0 0\n2 1 0 0\n3 0 1x 0\n4 0 0 1\n"}, {"v.face", kFace}},
               "v.face", {}, kNodeRead});
  // Header "2 1" announces a marker column; the first record has it, so the second record leaves
  // the file one value short.
  c.push_back({"tetgen_short_face_record", {{"v.node", kNode}, {"v.face", "2 1\n1 1 2 3 5\n2 1 3 4\n"}}, "v.face", {}, kFaceRead});
  c.push_back({"tetgen_negative_count", {{"v.node", "-4 3 0 0\n"}, {"v.face", kFace}}, "v.face", {}, kNodeRead});
  c.push_back({"tetgen_oversized_count", {{"v.node", kNode}, {"v.face", "900000000 0\n1 1 2 3\n"}}, "v.face", {}, kFaceRead});
  c.push_back({"tetgen_node_out_of_range", {{"v.node", kNode}, {"v.face", "2 0\n1 1 2 3\n2 1 3 5\n"}}, "v.face", {}, kOutside});
  // Counts and numbers at the int limit: checked without overflow.
  c.push_back({"tetgen_huge_attribute_count", {{"v.node", "2147483647 3 2147483647 0\n1 0 0 0\n"}, {"v.face", kFace}},
               "v.face", {}, kNodeRead});
  // No nodes means no attributes are read, so the .node file passes; faces then name nodes 1 to 4
  // of 0, giving the out-of-range line.
  c.push_back({"tetgen_no_nodes_huge_attribute_count", {{"v.node", "0 3 2147483647 1\n"}, {"v.face", kFace}},
               "v.face", {}, kOutside});
  // Nodes are numbered from 0; shifting the face node 2147483647 by one would leave the int range,
  // and the expected line is the .face read error.
  c.push_back({"tetgen_from_zero_largest_number",
               {{"v.node", "4 3 0 0\n0 0 0 0\n1 1 0 0\n2 0 1 0\n3 0 0 1\n"}, {"v.face", "2 0\n1 0 1 2\n2 0 2 2147483647\n"}},
               "v.face", {}, kFaceRead});
  c.push_back({"tetgen_from_zero_largest_number_in_tet",
               {{"v.node", "4 3 0 0\n0 0 0 0\n1 1 0 0\n2 0 1 0\n3 0 0 1\n"}, {"v.face", "2 0\n1 0 1 2\n2 0 2 3\n"},
                {"v.ele", "1 4 0\n1 0 1 2 2147483647\n"}},
               "v.face", {}, kEleRead});
  c.push_back({"tetgen_truncated_elements", {{"v.node", kNode}, {"v.face", kFace}, {"v.ele", "2 4 0\n1 1 2 3 4\n"}},
               "v.face", {}, kEleRead});
  (void)kAbove;
  return c;
}

class ExchangeMalformed : public testing::TestWithParam<Case> {};

TEST_P(ExchangeMalformed, EndsWithItsErrorLines) {
  const Case& c = GetParam();
  jxt::TempDir d;
  // Each case gets a fresh directory, so no file of another case can satisfy a lookup.
  for (const auto& [name, bytes] : c.files) jxt::write_file(d.file(name), bytes);
  std::vector<std::string> args = {c.input, "out.ugrid"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  // Runs in the temporary directory so the relative names resolve there.
  jxt::RunResult r = jxt::run_jx(args, d.path());
  EXPECT_EQ(r.err, c.err);
  // An exit status keeps only the low byte: 609 & 0xFF is 97.
  EXPECT_EQ(r.status, 609 & 0xFF);
  // A failed read must leave no partial output behind.
  EXPECT_FALSE(jxt::file_exists(d.file("out.ugrid")));
}

// googletest uses the returned names as test names, so each Case name must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Inputs, ExchangeMalformed, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& i) { return i.param.name; });

}  // namespace

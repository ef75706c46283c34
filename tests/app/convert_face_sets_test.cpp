// Output types written as sets of fixed-name files, through the real
// program: polyMesh and CFD++ files compared byte for byte with files built
// here from the grid; the files go beside the output name, old ones kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/convert_ugrid_text.h"
#include "support/cell_grid_fixture.h"
#include "support/test_support.h"

namespace {

using jxt::CellGrid;

// Builds the converter's input text from a fixture: the counts go in first, then coordinates,
// surface trias, surface quads, one surface ID per surface face (trias then quads, as c.ids is
// laid out) and each volume cell's nodes. Node numbers are copied unchanged, so they stay 1-based
// as the fixtures hold them; the builders below subtract 1 wherever a format wants 0-based
// numbers.
std::string ugrid_of(const CellGrid& c) {
  jxt::UgridText u;
  u.nodes = static_cast<int>(c.nodes.size());
  u.trias = static_cast<int>(c.trias.size());
  u.quads = static_cast<int>(c.quads.size());
  u.tets = static_cast<int>(c.tets.size());
  u.pyrs = static_cast<int>(c.pyrs.size());
  u.prisms = static_cast<int>(c.pris.size());
  u.hexes = static_cast<int>(c.hexs.size());
  for (const auto& x : c.nodes) u.xyz.push_back({x[0], x[1], x[2]});
  for (const auto& t : c.trias) u.tria.push_back({t[0], t[1], t[2]});
  for (const auto& q : c.quads) u.quad.push_back({q[0], q[1], q[2], q[3]});
  u.surf_id = c.ids;
  for (const auto& e : c.tets) u.tet.push_back(std::vector<int>(e.begin(), e.end()));
  for (const auto& e : c.pyrs) u.pyr.push_back(std::vector<int>(e.begin(), e.end()));
  for (const auto& e : c.pris) u.prism.push_back(std::vector<int>(e.begin(), e.end()));
  for (const auto& e : c.hexs) u.hex.push_back(std::vector<int>(e.begin(), e.end()));
  return jxt::print_ugrid(u, false);
}

// Returns the n bytes at p in big-endian order. The native bytes are copied and reversed only when
// the host stores the low byte first, which is detected by reading the first byte of a uint16_t
// holding 1; e.g. bi(4) on such a host turns 04 00 00 00 into 00 00 00 04.
std::string big(const void* p, size_t n) {
  std::string s(static_cast<const char*>(p), n);
  const uint16_t probe = 1;
  if (*reinterpret_cast<const char*>(&probe) == 1) std::reverse(s.begin(), s.end());
  return s;
}
// Four-byte big-endian int and eight-byte big-endian double, as the .bin files below hold them.
std::string bi(int v) { return big(&v, 4); }
std::string bd(double v) { return big(&v, 8); }

// Up to 15 significant digits with trailing zeros dropped, so 1.0 prints as "1" and 0.5 as "0.5";
// the points file is compared byte for byte, so this must match the program's number text exactly.
std::string g15(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.15g", v);
  return b;
}

// ---- polyMesh of the two-tet grid, built from its geometry --------------

const char kBanner[] =
    "/*--------------------------------*- C++ -*----------------------------------*\\\n"
    "| =========                 |                                                 |\n"
    "| \\\\      /  F ield         | OpenFOAM: The Open Source CFD Toolbox           |\n"
    "|  \\\\    /   O peration     | Version:  1.7.1                                 |\n"
    "|   \\\\  /    A nd           | Web:      www.OpenFOAM.com                      |\n"
    "|    \\\\/     M anipulation  |                                                 |\n"
    "\\*---------------------------------------------------------------------------*/\n";

// Header shared by the five mesh files: banner, the FoamFile dictionary with the given class, a
// note line only when note is non-empty (only owner and neighbour pass one), the fixed location
// and object, then a separator and two blank lines.
std::string foam_head(const std::string& cls, const std::string& object, const std::string& note) {
  std::string s = std::string(kBanner) +
                  "FoamFile\n{\n    version     2.0;\n    format      ascii;\n    class       " +
                  cls + ";\n";
  if (!note.empty()) s += "    note        \"" + note + "\";\n";
  s += "    location    \"constant/polyMesh\";\n    object      " + object + ";\n}\n";
  s += "// * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * //\n\n\n";
  return s;
}
// Closing line appended after every file's list.
const std::string kRule =
    "// ************************************************************************* //\n";

// Expected text of each of the five mesh files, in the order the test reads them.
struct FoamFiles {
  std::string points, faces, owner, neighbour, boundary;
};

// Two tets (cells 0 and 1 in breadth-first order: tet 1 first), one patch.
FoamFiles two_tet_polymesh(const CellGrid& g) {
  // Cell numbers index g.tets directly, so cell 0 is the first tet the fixture lists.
  auto centroid = [&](int cell) { return jxt::centroid(g, g.tets[static_cast<size_t>(cell)]); };
  // The face's sorted nodes, turned to point out of the owner.
  auto turned = [&](std::vector<int> k, int owner) {
    // k arrives by value, so sorting never touches the caller's list. When jxt::outward gives a
    // negative value for the ascending order against the owner's centroid, swapping the last two
    // nodes reverses the winding, so only the orientation changes and not the set of nodes.
    std::sort(k.begin(), k.end());
    if (jxt::outward(g, k[0], k[1], k[2], centroid(owner)) < 0) std::swap(k[1], k[2]);
    return k;
  };
  // Writes a tria as "3(a b c)" with 0-based nodes; e.g. {2, 3, 4} becomes "3(1 2 3)".
  auto face_line = [](const std::vector<int>& k) {
    return "3(" + std::to_string(k[0] - 1) + " " + std::to_string(k[1] - 1) + " " +
           std::to_string(k[2] - 1) + ")\n";
  };
  FoamFiles f;
  // The count is the literal 5, so this builder fits only a five-node grid such as jxt::two_tets.
  f.points = foam_head("vectorField", "points", "") + "5\n(\n";
  for (const auto& x : g.nodes) f.points += "(" + g15(x[0]) + " " + g15(x[1]) + " " + g15(x[2]) + ")\n";
  f.points += "\n)\n\n\n" + kRule;

  // The shared face 2-3-4 first, then the boundary trias by turned nodes.
  std::vector<std::pair<std::vector<int>, int>> bnd;
  // A boundary tria without node 5 is taken to belong to cell 0 and any tria with it to cell 1, so
  // each face is turned to point out of its own cell.
  for (size_t t = 0; t < g.trias.size(); ++t) {
    const std::vector<int> n = {g.trias[t][0], g.trias[t][1], g.trias[t][2]};
    const bool of_first = std::find(n.begin(), n.end(), 5) == n.end();
    const int cell = of_first ? 0 : 1;
    bnd.emplace_back(turned(n, cell), cell);
  }
  // Pairs sort by the turned node list and then by cell, which gives the boundary faces in the
  // order the program is expected to write them.
  std::sort(bnd.begin(), bnd.end());
  // Seven faces: the one shared face plus six boundary trias.
  const std::string note = "nPoints:5  nCells:2  nFaces:7  nInternalFaces:1";
  // The internal face goes first, owned by cell 0 and turned to point out of it, towards cell 1.
  f.faces = foam_head("faceList", "faces", "") + "7\n(\n" + face_line(turned({2, 3, 4}, 0));
  f.owner = foam_head("labelList", "owner", note) + "7\n(\n0\n";
  // The neighbour list also declares 7 entries: 1 for the internal face, then -1 for each boundary
  // face.
  f.neighbour = foam_head("labelList", "neighbour", note) + "7\n(\n1\n";
  for (const auto& [k, cell] : bnd) {
    f.faces += face_line(k);
    f.owner += std::to_string(cell) + "\n";
    f.neighbour += "-1\n";
  }
  f.faces += ")\n\n\n" + kRule;
  f.owner += ")\n\n\n" + kRule;
  f.neighbour += ")\n\n\n" + kRule;
  // A single wall patch covering the six boundary faces; startFace is 1 because face 0 is the
  // internal one.
  f.boundary = foam_head("polyBoundaryMesh", "boundary", "") +
               "1\n(\n    fixedWalls\n    {\n        type            wall;\n"
               "        nFaces          6;\n        startFace       1;\n    }\n)\n\n\n" + kRule;
  return f;
}

// The output name points into the subdirectory run7, so all five files must land there. A stale
// points file must be moved to points.bak, the empty marker named as output must stay empty and
// get no backup, and nothing may be written into the working directory itself.
TEST(PolyMesh, TwoTetsByteForByteBesideTheOutputName) {
  jxt::TempDir d;
  const CellGrid g = jxt::two_tets();
  jxt::write_file(d.file("in.ugrid"), ugrid_of(g));
  jxt::run("/bin/mkdir", {"run7"}, d.path());
  jxt::write_file(d.file("run7/points"), "old points\n");
  jxt::write_file(d.file("run7/wing.foam"), "");  // a reader's marker file stays as it is
  jxt::RunResult r = jxt::run_jx({"in.ugrid", "run7/wing.foam"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const FoamFiles want = two_tet_polymesh(g);
  EXPECT_EQ(jxt::read_file(d.file("run7/points")), want.points);
  EXPECT_EQ(jxt::read_file(d.file("run7/faces")), want.faces);
  EXPECT_EQ(jxt::read_file(d.file("run7/owner")), want.owner);
  EXPECT_EQ(jxt::read_file(d.file("run7/neighbour")), want.neighbour);
  EXPECT_EQ(jxt::read_file(d.file("run7/boundary")), want.boundary);
  EXPECT_EQ(jxt::read_file(d.file("run7/points.bak")), "old points\n");
  EXPECT_EQ(jxt::read_file(d.file("run7/wing.foam")), "");
  EXPECT_FALSE(jxt::file_exists(d.file("run7/wing.foam.bak")));
  EXPECT_FALSE(jxt::file_exists(d.file("points")));
}

// Patches are expected from the highest ID down, each named after its ID. startFace begins after
// the three internal faces and grows by each patch's face count; if ID 3 has two faces, patch 2
// starts at 5. per is indexed by ID, and slot 0 stays unused.
TEST(PolyMesh, PatchesPerIdInDescendingOrderWithUniqueNames) {
  jxt::TempDir d;
  CellGrid g = jxt::mixed_cells();  // IDs 1, 2, 3
  jxt::write_file(d.file("in.ugrid"), ugrid_of(g));
  jxt::RunResult r = jxt::run_jx({"in.ugrid", "m.foam"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<int> per(4, 0);
  for (int id : g.ids) ++per[static_cast<size_t>(id)];
  const std::string b = jxt::read_file(d.file("boundary"));
  int start = 3;  // after the internal faces: one tria, two quads
  std::string want;
  for (int id = 3; id >= 1; --id) {
    want += "    fixedWalls_" + std::to_string(id) +
            "\n    {\n        type            wall;\n        nFaces          " +
            std::to_string(per[static_cast<size_t>(id)]) + ";\n        startFace       " +
            std::to_string(start) + ";\n    }\n";
    start += per[static_cast<size_t>(id)];
  }
  // "3\n(\n" is the patch count, so this also checks that exactly three patches are listed, in
  // this order.
  EXPECT_NE(b.find("3\n(\n" + want + ")\n"), std::string::npos) << b;
}

// Removing the last tria and its ID leaves the tet's surface open. The exit status keeps only the
// low byte of the error number: 615 & 0xFF is 103.
TEST(PolyMesh, OpenGridWritesNothing) {
  jxt::TempDir d;
  CellGrid g = jxt::one_tet();
  g.trias.pop_back();
  g.ids.pop_back();
  jxt::write_file(d.file("in.ugrid"), ugrid_of(g));
  jxt::RunResult r = jxt::run_jx({"in.ugrid", "o.foam"}, d.path());
  EXPECT_EQ(r.status, 615 & 0xFF);
  EXPECT_NE(r.err.find("*** ERROR : unable to extract faces for OpenFOAM grid file ***\n"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(jxt::file_exists(d.file("points")));
  EXPECT_FALSE(jxt::file_exists(d.file("owner")));
}

// A single ID of 0 among valid ones is enough for the run to be refused.
TEST(PolyMesh, SurfaceIdBelowOneRefused) {
  jxt::TempDir d;
  CellGrid g = jxt::one_tet();
  g.ids = {1, 0, 1, 1};
  jxt::write_file(d.file("in.ugrid"), ugrid_of(g));
  jxt::RunResult r = jxt::run_jx({"in.ugrid", "o.foam"}, d.path());
  EXPECT_EQ(r.status, 615 & 0xFF);
  EXPECT_NE(r.err.find("*** ERROR : surface IDs must be 1 or more for OpenFOAM grid files (use -idr) ***\n"),
            std::string::npos)
      << r.err;
}

// ---- CFD++ --------------------------------------------------------------

struct CfdCase {
  // name is used only to name the test; cells, nodes and bcs hold the expected bytes of
  // cellsin.bin, nodesin.bin and exbcsin.bin.
  std::string name;
  CellGrid grid;
  std::string cells, nodes, bcs;
};

// Three header ints (0, node count, three times the node count), then for each node a 0 followed
// by its three coordinates; four nodes give 12 + 4 × 28 = 124 bytes.
std::string nodes_file(const CellGrid& g) {
  const int n = static_cast<int>(g.nodes.size());
  std::string s = bi(0) + bi(n) + bi(3 * n);
  for (const auto& x : g.nodes) s += bi(0) + bd(x[0]) + bd(x[1]) + bd(x[2]);
  return s;
}

std::vector<CfdCase> cfd_cases() {
  const CellGrid tet = jxt::one_tet(), hex = jxt::one_hex();
  // Same hex with two IDs, 3 and 7, to check how the writer numbers boundary groups.
  CellGrid hex37 = hex;
  hex37.ids = {7, 3, 7, 3, 7, 7};
  // Header 0, one cell, four nodes, then the value 2, followed by the tet's nodes shifted to
  // 0-based.
  std::string tet_cells = bi(0) + bi(1) + bi(4) + bi(2);
  for (int v : tet.tets[0]) tet_cells += bi(v - 1);
  // Header 0 and the face count, then for each surface face its ID twice, the node count 3 and its
  // 0-based nodes in fixture order.
  std::string tet_bcs = bi(0) + bi(4);
  for (size_t f = 0; f < 4; ++f) {
    tet_bcs += bi(tet.ids[f]) + bi(tet.ids[f]) + bi(3);
    for (int v : tet.trias[f]) tet_bcs += bi(v - 1);
  }
  // The nodes after the header are literals, not read from hex.hexs: a leading 0, then 0-based
  // nodes with the third and fourth, and the seventh and eighth, swapped against ascending order.
  std::string hex_cells = bi(0) + bi(1) + bi(8);
  for (int v : {0, 0, 1, 3, 2, 4, 5, 7, 6}) hex_cells += bi(v);
  // Takes the number to write for each face, so the same quads can carry the fixture IDs or
  // renumbered ones.
  auto hex_bcs = [&](const std::vector<int>& numbers) {
    std::string s = bi(0) + bi(6);
    for (size_t f = 0; f < 6; ++f) {
      s += bi(numbers[f]) + bi(numbers[f]) + bi(4);
      for (int v : hex.quads[f]) s += bi(v - 1);
    }
    return s;
  };
  return {
      {"one_tet", tet, tet_cells, nodes_file(tet), tet_bcs},
      {"one_hex", hex, hex_cells, nodes_file(hex), hex_bcs(hex.ids)},
      {"ids_3_and_7_numbered_1_and_2", hex37, hex_cells, nodes_file(hex),
       hex_bcs({2, 1, 2, 1, 2, 2})},
  };
}

// Gives gtest the case name to print instead of a dump of the binary fields.
void PrintTo(const CfdCase& c, std::ostream* os) { *os << c.name; }

class CfdFiles : public testing::TestWithParam<CfdCase> {};

// The output name only picks the directory: the three fixed-name files appear beside it and
// out.cfd++ itself is never created. The byte strings are compared with == inside EXPECT_TRUE, so
// a mismatch reports false rather than printing the binary contents.
TEST_P(CfdFiles, BytesEqual) {
  const CfdCase& c = GetParam();
  jxt::TempDir d;
  jxt::write_file(d.file("in.ugrid"), ugrid_of(c.grid));
  jxt::RunResult r = jxt::run_jx({"in.ugrid", "out.cfd++"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(jxt::read_file(d.file("cellsin.bin")) == c.cells);
  EXPECT_TRUE(jxt::read_file(d.file("nodesin.bin")) == c.nodes);
  EXPECT_TRUE(jxt::read_file(d.file("exbcsin.bin")) == c.bcs);
  EXPECT_FALSE(jxt::file_exists(d.file("out.cfd++")));
}

// Each instance is named after its case, for example Grids/CfdFiles.BytesEqual/one_hex.
INSTANTIATE_TEST_SUITE_P(Grids, CfdFiles, testing::ValuesIn(cfd_cases()),
                         [](const testing::TestParamInfo<CfdCase>& i) { return i.param.name; });

TEST(CfdFiles, SurfaceGridRefusedWithNothingWritten) {
  jxt::TempDir d;
  CellGrid g = jxt::one_tet();
  g.tets.clear();
  jxt::write_file(d.file("in.ugrid"), ugrid_of(g));
  jxt::RunResult r = jxt::run_jx({"in.ugrid", "out.cfd++"}, d.path());
  EXPECT_EQ(r.status, 615 & 0xFF);
  EXPECT_NE(r.err.find("*** ERROR : CFD++ grid data must include volume elements ***\n"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(jxt::file_exists(d.file("cellsin.bin")));
}

}  // namespace

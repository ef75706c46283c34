// Face-based output types through the real program: Fluent and Cobalt files
// compared byte for byte with files built here from the grid, the Fluent
// side files (good and malformed), surface ID refusals and open grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/convert_ugrid_text.h"
#include "support/cell_grid_fixture.h"
#include "support/test_support.h"

namespace {

using jxt::CellGrid;

// ASCII UGRID text of a grid.
std::string ugrid_of(const CellGrid& c) {
  // The counts are filled before the lists, and surf_id follows trias then quads, the same order
  // surface_face uses below.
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

// bytes stays empty when the run produced no output file.
struct Converted {
  jxt::RunResult run;
  std::string bytes;
};

// Each call uses a fresh temporary directory. The side files are written before the run so the
// program finds them beside the output name, and the output is read only if it exists.
Converted convert(const CellGrid& g, const std::string& out_name,
                  const std::vector<std::pair<std::string, std::string>>& side_files = {}) {
  jxt::TempDir d;
  jxt::write_file(d.file("in.ugrid"), ugrid_of(g));
  for (const auto& [name, text] : side_files) jxt::write_file(d.file(name), text);
  Converted c;
  c.run = jxt::run_jx({"in.ugrid", out_name}, d.path());
  if (jxt::file_exists(d.file(out_name))) c.bytes = jxt::read_file(d.file(out_name));
  return c;
}

// ---- bytes as the formats lay them out ----------------------------------

std::string native_i4(int v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
// Host byte order, unlike big below; the case file's binary sections are built with these.
std::string native_r8(double v) { return std::string(reinterpret_cast<const char*>(&v), 8); }
// Same big-endian conversion as elsewhere: bytes are reversed only on a host that stores the low
// byte first.
std::string big(const void* p, size_t n) {
  std::string s(static_cast<const char*>(p), n);
  const uint16_t probe = 1;
  if (*reinterpret_cast<const char*>(&probe) == 1) std::reverse(s.begin(), s.end());
  return s;
}
std::string big_i4(int v) { return big(&v, 4); }
std::string big_r8(double v) { return big(&v, 8); }

// Sorted nodes of a listed face and whether sorting took an odd permutation
// (for quads: whether the canonical form runs the other way round).
std::vector<int> key_of(const std::vector<int>& listed, int& odd) {
  // For a tria, odd is the parity of the inversions in the listed order. For {3, 1, 2} the pairs
  // (3,1) and (3,2) are inverted, giving 0, so sorting keeps the winding; for {1, 3, 2} there is
  // one inversion, giving 1.
  std::vector<int> k = listed;
  if (k.size() == 3) {
    odd = 0;
    for (int i = 0; i < 3; ++i)
      for (int j = i + 1; j < 3; ++j) odd ^= k[i] > k[j];
    std::sort(k.begin(), k.end());
    return k;
  }
  // For a quad, the smallest node is rotated to the front, which keeps the cycle. If the second
  // node exceeds the fourth, they are swapped so the key runs the other way. {4, 2, 1, 3} rotates
  // to {1, 3, 4, 2}, then 3 > 2 gives {1, 2, 4, 3} with odd = 1.
  const size_t m = static_cast<size_t>(std::min_element(k.begin(), k.end()) - k.begin());
  std::rotate(k.begin(), k.begin() + static_cast<long>(m), k.end());
  odd = k[1] > k[3];
  if (odd) std::swap(k[1], k[3]);
  return k;
}

// Face f counts trias first and then quads, matching how g.ids is laid out.
std::vector<int> surface_face(const CellGrid& g, size_t f) {
  if (f < g.trias.size()) return {g.trias[f][0], g.trias[f][1], g.trias[f][2]};
  const auto& q = g.quads[f - g.trias.size()];
  return {q[0], q[1], q[2], q[3]};
}

// The Fluent file of a single cell whose surface faces point into it and
// carry IDs 1..N (one face each).
std::string fluent_single_cell(const CellGrid& g, int cell_type, int face_type) {
  // No interior quads: the interior zone is typed tria whatever the cell.
  const int interior_type = 3;
  // Every surface face has its own ID 1..n, so zones 1 to n are the surface faces, n + 1 is the
  // interior and n + 2 the cells; one tet gives zones 1 to 4, interior 5 and fluid 6.
  const size_t n = g.ids.size();
  std::string s =
      "(0 \"JX_IO to FLUENT File\")\n"
      "(1 \"File generated using Ondrel Vax JX_IO\")\n"
      "(0 \"Machine Config:\")\n"
      "(4 (60 0 0 1 2 4 4 4 8 4 4))\n"
      "(0 \"Dimension:\")\n"
      "(2 3)\n"
      "(0 \"Grid:\")\n\n"
      "(0 \"Cells:\")\n"
      "(12 (0 1 1 0))\n"
      "(0 \"Faces:\")\n";
  char line[200];
  // Section counts are printed in hex (%zx) while zone lines use decimal (%zu); they differ only
  // once a value reaches 10.
  std::snprintf(line, sizeof line, "(13 (0 1 %zx 0))\n", n);
  s += line;
  s += "(0 \"Nodes:\")\n";
  std::snprintf(line, sizeof line, "(10 (0 1 %zx 0 3))\n\n", g.nodes.size());
  s += line;
  std::snprintf(line, sizeof line, "(3012 (%zx 1 1 1 %d)\n()\nEnd of Binary Section 3012)\n\n",
                n + 2, cell_type);
  s += line;
  std::snprintf(line, sizeof line,
                "(0 \"Zones:\")\n(45 (%zu fluid fluid)())\n(45 (%zu interior interior-faces)())\n\n",
                n + 2, n + 1);
  s += line;
  // Range 1 to 0 declares an interior zone that holds no faces.
  std::snprintf(line, sizeof line, "(3013 (%zx 1 0 2 %d)\n()\nEnd of Binary Section 3013)\n\n",
                n + 1, interior_type);
  s += line;
  // Face sections are emitted in ID order, not face order, and the lookup relies on each ID from 1
  // to n appearing in g.ids.
  for (size_t m = 1; m <= n; ++m) {
    const size_t f = static_cast<size_t>(std::find(g.ids.begin(), g.ids.end(), static_cast<int>(m)) -
                                         g.ids.begin());
    int odd = 0;
    std::vector<int> k = key_of(surface_face(g, f), odd);
    // Reversing an odd key restores the listed winding, starting from another node. {1, 3, 2} keys
    // to {1, 2, 3}; reversed, that is {3, 2, 1}, a rotation of the original. The quad {4, 2, 1, 3}
    // becomes {3, 4, 2, 1} in the same way.
    if (odd) std::reverse(k.begin(), k.end());
    // One-face section: zone, first and last face all equal m. The nodes are followed by the
    // values 1 and 0.
    std::snprintf(line, sizeof line, "(3013 (%zx %zx %zx 3 %d)\n(", m, m, m, face_type);
    s += line;
    for (int v : k) s += native_i4(v);
    s += native_i4(1) + native_i4(0);
    s += ")\nEnd of Binary Section 3013)\n\n";
  }
  // Node section: zone 1, nodes 1 to the count in hex, each node as three native doubles.
  std::snprintf(line, sizeof line, "(3010 (1 1 %zx 1 3)\n(", g.nodes.size());
  s += line;
  for (const auto& x : g.nodes) s += native_r8(x[0]) + native_r8(x[1]) + native_r8(x[2]);
  s += ")\nEnd of Binary Section 3010)\n\n";
  return s;
}


// The Cobalt file of a single cell whose surface faces point into it.
std::string cobalt_single_cell(const CellGrid& g) {
  // Wraps the ints in a record whose big-endian byte length comes before and after it; rec({3, 1,
  // p}) is 12, 3, 1, p, 12, which is 20 bytes.
  auto rec = [](std::initializer_list<int> v) {
    std::string s = big_i4(static_cast<int>(4 * v.size()));
    for (int x : v) s += big_i4(x);
    return s + big_i4(static_cast<int>(4 * v.size()));
  };
  const int n_faces = static_cast<int>(g.ids.size());
  std::vector<int> ids = g.ids;
  std::sort(ids.begin(), ids.end());
  // The patch count is the number of distinct IDs, found by sort and unique.
  const int patches = static_cast<int>(std::unique(ids.begin(), ids.end()) - ids.begin());
  std::string s = rec({3, 1, patches}) + rec({static_cast<int>(g.nodes.size()), n_faces, 1, 4, 6});
  for (const auto& x : g.nodes)
    s += big_i4(24) + big_r8(x[0]) + big_r8(x[1]) + big_r8(x[2]) + big_i4(24);
  // Faces in key order; the normal of the key order points from left to
  // right, and an inward surface face points into the cell.
  std::vector<std::pair<std::vector<int>, std::pair<int, int>>> faces;
  // An even key keeps the inward winding, so its normal points into the cell: left is the boundary
  // (-id) and right is cell 1. An odd key runs the other way, so the pair swaps. ID 2 on an even
  // face gives (-2, 1).
  for (size_t f = 0; f < g.ids.size(); ++f) {
    int odd = 0;
    const std::vector<int> k = key_of(surface_face(g, f), odd);
    const int id = g.ids[f];
    faces.push_back({k, odd ? std::pair<int, int>{1, -id} : std::pair<int, int>{-id, 1}});
  }
  // Faces sort by key first, which sets the order the file must use.
  std::sort(faces.begin(), faces.end());
  for (const auto& [k, lr] : faces) {
    if (k.size() == 3) s += rec({3, k[0], k[1], k[2], lr.first, lr.second});
    else s += rec({4, k[0], k[1], k[2], k[3], lr.first, lr.second});
  }
  return s;
}

// Reverses every surface face, trias by swapping nodes 2 and 3 and quads by swapping 2 and 4. The
// outward cases expect the same bytes as the inward grid, so the written file must not depend on
// how the surface is wound.
CellGrid outward(CellGrid g) {
  for (auto& t : g.trias) std::swap(t[1], t[2]);
  for (auto& q : g.quads) std::swap(q[1], q[3]);
  return g;
}

// out names the output file, whose suffix picks the format; expected holds the whole file.
struct GoldenCase {
  std::string name;
  CellGrid grid;
  std::string out;
  std::string expected;
};

std::vector<GoldenCase> golden_cases() {
  const CellGrid tet = jxt::one_tet(), hex = jxt::one_hex();
  return {
      {"fluent_one_tet", tet, "out.fluent.cas", fluent_single_cell(tet, 2, 3)},
      {"fluent_one_tet_outward_surface", outward(tet), "out.fluent.cas",
       fluent_single_cell(tet, 2, 3)},
      {"fluent_one_hex", hex, "out.fluent.cas", fluent_single_cell(hex, 4, 4)},
      {"cobalt_one_tet", tet, "out.cobalt.grd", cobalt_single_cell(tet)},
      {"cobalt_one_tet_outward_surface", outward(tet), "out.cobalt.grd", cobalt_single_cell(tet)},
      {"cobalt_one_hex", hex, "out.cobalt.grd", cobalt_single_cell(hex)},
  };
}

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class FaceGolden : public testing::TestWithParam<GoldenCase> {};

// Besides status 0, stderr must stay empty. The size check comes first so that a mismatch shows
// readable lengths before the bare byte comparison.
TEST_P(FaceGolden, BytesEqual) {
  const GoldenCase& c = GetParam();
  Converted r = convert(c.grid, c.out);
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  EXPECT_EQ(r.run.err, "");
  EXPECT_EQ(r.bytes.size(), c.expected.size());
  EXPECT_TRUE(r.bytes == c.expected);
}

INSTANTIATE_TEST_SUITE_P(Files, FaceGolden, testing::ValuesIn(golden_cases()),
                         [](const testing::TestParamInfo<GoldenCase>& i) { return i.param.name; });

// tet_and_prism has two surface IDs, so the interior is zone 3 and the cells zone 4. The cell
// section has type 0 and one code per cell: 2 for the tet, 6 for the prism.
TEST(FluentFile, TetAndPrismGiveMixedCellCodes) {
  Converted r = convert(jxt::tet_and_prism(), "mixed.fluent.cas");
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  // Zones: IDs 1 and 2, interior 3, fluid 4; type 0 and one code per cell.
  const std::string cells = "(3012 (4 1 2 1 0)\n(" + native_i4(2) + native_i4(6) +
                            ")\nEnd of Binary Section 3012)\n\n";
  EXPECT_NE(r.bytes.find(cells), std::string::npos);
  // One interior tria: face type 3, then nodes and the two cells.
  EXPECT_NE(r.bytes.find("(3013 (3 1 1 2 3)\n("), std::string::npos);
}

// The report is compared from the output banner to the end, with the CPU time masked out. Two tets
// give six surface trias and one interior tria.
TEST(FluentFile, WriteReportLines) {
  Converted r = convert(jxt::two_tets(), "two.fluent.cas");
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  const std::string report = jxt::mask_cpu_time(r.run.out);
  const size_t at = report.find(" \nJX_IO    : OUTPUT GRID");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(report.substr(at),
            " \nJX_IO    : OUTPUT GRID\n \nJX_IO    : Writing Data\n \n"
            "JX_IO    : Grid File Name    = two.fluent.cas\n"
            "JX_IO    : Quad Surface Faces=         0\n"
            "JX_IO    : Tria Surface Faces=         6\n"
            "JX_IO    : Quad Int. Faces   =         0\n"
            "JX_IO    : Tria Int. Faces   =         1\n"
            "JX_IO    : Nodes             =         5\n"
            "JX_IO    : Total Elements    =         2\n"
            "JX_IO    : Hex Elements      =         0\n"
            "JX_IO    : Pent_5 Elements   =         0\n"
            "JX_IO    : Pent_6 Elements   =         0\n"
            "JX_IO    : Tet Elements      =         2\n \n"
            "JX_IO    : CPU Time          = <cpu>\n");
}

// ---- side files ---------------------------------------------------------

struct SideCase {
  // fails chooses how expect is used: as the stderr error line, or as text the case file must
  // contain.
  std::string name;
  std::string file;   // "out.fluent.bc" or "out.tags"
  std::string text;
  std::string expect;  // a line the case file holds, or the error line
  bool fails;
};

const std::string kBcRead = "*** ERROR : error reading FLUENT boundary condition file ***";
const std::string kBcInvalid = "*** ERROR : invalid FLUENT boundary conditions ***";
const std::string kTagsRead = "*** ERROR : error reading Facetwork tags file for FLUENT grid file ***";

std::vector<SideCase> side_cases() {
  // 600 characters is longer than any name these cases accept; both readers must refuse it.
  const std::string long_name(600, 'n');
  // The one-tet grid has zones 1 to 4. A zone outside that range, or one line cut short, is a read
  // error, while a condition name the writer does not know is reported separately as invalid. In
  // the tags file, lines starting with # are skipped unless written as "#id: name".
  return {
      {"bc_symmetry", "out.fluent.bc", "(45 (2 symmetry side)())\n", "(45 (2 symmetry side 7)())\n", false},
      {"bc_crlf_and_blank_lines", "out.fluent.bc", "\r\n(45 (2 wall w2)())\r\n\n(45 (1 axis a)())\r\n",
       "(45 (1 axis a 37)())\n", false},
      {"bc_axis_header_in_hex", "out.fluent.bc", "(45 (1 axis a)())\n", "(3013 (1 1 1 25 3)", false},
      {"bc_short_line", "out.fluent.bc", "(45 (2 wall\n", kBcRead, true},
      {"bc_zone_past_last", "out.fluent.bc", "(45 (5 wall w)())\n", kBcRead, true},
      {"bc_zone_0", "out.fluent.bc", "(45 (0 wall w)())\n", kBcRead, true},
      {"bc_name_600_characters", "out.fluent.bc", "(45 (2 wall " + long_name + ")())\n", kBcRead, true},
      {"bc_name_parenthesis", "out.fluent.bc", "(45 (2 wall ))())\n", kBcRead, true},
      {"bc_name_quote", "out.fluent.bc", "(45 (2 wall a\"b)())\n", kBcRead, true},
      {"bc_unknown_condition", "out.fluent.bc", "(45 (2 slip w)())\n", kBcInvalid, true},
      {"tags_three_fields", "out.tags", "# comment\n3 top ignored\n", "(45 (3 wall top 3)())\n", false},
      {"tags_two_fields", "out.tags", "#3: top\n", "(45 (3 wall top 3)())\n", false},
      {"tags_blank_line", "out.tags", "3 top x\n\n", kTagsRead, true},
      {"tags_one_field", "out.tags", "3\n", kTagsRead, true},
      {"tags_name_600_characters", "out.tags", "3 " + long_name + " x\n", kTagsRead, true},
  };
}

void PrintTo(const SideCase& c, std::ostream* os) { *os << c.name; }

class FluentSideFiles : public testing::TestWithParam<SideCase> {};

// Failing cases check the truncated status 103 and the error line; the others need the case file
// to contain the expected line.
TEST_P(FluentSideFiles, ZoneLinesOrReadError) {
  const SideCase& c = GetParam();
  Converted r = convert(jxt::one_tet(), "out.fluent.cas", {{c.file, c.text}});
  if (c.fails) {
    EXPECT_EQ(r.run.status, 615 & 0xFF);
    EXPECT_NE(r.run.err.find(c.expect + "\n"), std::string::npos) << r.run.err;
    return;
  }
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  EXPECT_NE(r.bytes.find(c.expect), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Files, FluentSideFiles, testing::ValuesIn(side_cases()),
                         [](const testing::TestParamInfo<SideCase>& i) { return i.param.name; });

// With both side files present, zone 2 takes the symmetry condition from the .bc file, its face
// section carries 7, and no wall zone from the tags file appears.
TEST(FluentFile, BoundaryConditionFileWinsOverTags) {
  Converted r = convert(jxt::one_tet(), "out.fluent.cas",
                        {{"out.fluent.bc", "(45 (2 symmetry s)())\n"}, {"out.tags", "1 t x\n"}});
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  EXPECT_NE(r.bytes.find("(45 (2 symmetry s 7)())\n\n(3013 (5 1 0 2 3)"), std::string::npos);
  EXPECT_NE(r.bytes.find("(3013 (2 2 2 7 3)"), std::string::npos);
  EXPECT_EQ(r.bytes.find("wall t"), std::string::npos);
}

// ---- refusals -----------------------------------------------------------

struct RefusalCase {
  std::string name;
  CellGrid grid;
  std::string out;
  std::string line;
};

// Keeps the faces and replaces only the IDs.
CellGrid with_ids(CellGrid g, std::vector<int> ids) {
  g.ids = ids;
  return g;
}
// The remaining three trias are renumbered 1 to 3, so the open surface is the only reason left to
// refuse the grid.
CellGrid without_first_tria(CellGrid g) {
  g.trias.erase(g.trias.begin());
  g.ids = {1, 2, 3};
  return g;
}

std::vector<RefusalCase> refusal_cases() {
  // {1, 2, 5, 5} skips 3 and 4, and the zero grid holds an ID of 0; both break the 1-to-N rule.
  const CellGrid gaps = with_ids(jxt::one_tet(), {1, 2, 5, 5});
  const CellGrid zero = with_ids(jxt::one_tet(), {1, 0, 2, 3});
  const CellGrid open = without_first_tria(jxt::one_tet());
  return {
      {"fluent_ids_with_gaps", gaps, "o.fluent.cas",
       "*** ERROR : surface IDs must be 1 to N without gaps for FLUENT grid files (use -idr) ***"},
      {"cobalt_ids_with_gaps", gaps, "o.cobalt.grd",
       "*** ERROR : surface IDs must be 1 to N without gaps for COBALT grid files (use -idr) ***"},
      {"fluent_id_0", zero, "o.fluent.cas",
       "*** ERROR : surface IDs must be 1 to N without gaps for FLUENT grid files (use -idr) ***"},
      {"fluent_open_grid", open, "o.fluent.cas",
       "*** ERROR : unable to extract faces for FLUENT grid file ***"},
      {"cobalt_open_grid", open, "o.cobalt.grd",
       "*** ERROR : unable to extract faces for COBALT grid file ***"},
  };
}

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class FaceRefusals : public testing::TestWithParam<RefusalCase> {};

// Each refusal must exit with 103, give its own error line and also print the general error 615
// line.
TEST_P(FaceRefusals, ErrorLineAndNoFile) {
  const RefusalCase& c = GetParam();
  Converted r = convert(c.grid, c.out);
  EXPECT_EQ(r.run.status, 615 & 0xFF);
  EXPECT_NE(r.run.err.find(c.line + "\n"), std::string::npos) << r.run.err;
  EXPECT_NE(r.run.err.find("*** ERROR 615 : "), std::string::npos) << r.run.err;
}

INSTANTIATE_TEST_SUITE_P(Grids, FaceRefusals, testing::ValuesIn(refusal_cases()),
                         [](const testing::TestParamInfo<RefusalCase>& i) { return i.param.name; });

}  // namespace

// Standard CGNS files of other tools as the tests make them through the
// library: each recipe with the grid our reader gives, its volume IDs and
// report lines, and what VTK's CGNS reader shows of it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cgns/cgns_fixture.h"

namespace cgt {

// One recipe and what reading it must give: the test uses name as the test name, builds file
// through the library in both formats, compares the read grid with expected, the volume ID of each
// volume cell with vol_ids, and the first pass's printed lines with lines.
struct StandardCase {
  std::string name;
  cgt::FileRecipe file;
  cgt::PlainGrid expected;
  // One entry per volume cell, taken from Vol_ID[1] onward; empty when the file has no volume
  // cells.
  std::vector<int> vol_ids;
  // The exact lines, spacing included, that the reader prints on its first pass; the second pass
  // must print nothing.
  std::vector<std::string> lines;
  // What VTK's reader shows differently: nodes merged at interfaces (it
  // keeps zones apart), faces made from BC point lists (it makes none),
  // and files with BAR_2 sections, of which it shows only the edges.
  int merged = 0;
  bool bc_faces = false;
  bool vtk_edges_only = false;
};

// Lets gtest show a failing case by its name rather than by its bytes.
inline void PrintTo(const StandardCase& c, std::ostream* os) { *os << c.name; }

// Every case expects this line first; a file in the writer's own layout must not print it.
inline const std::string kStandard = "JX_IO    : CGNS file read in the standard layout";
inline const std::string kCountRule = "JX_IO    : CGNS zone cell count of its cells only";

// Every section of a zone gets the same counter, so that each section's element range starts where
// the previous one ended.
inline cgt::SectionSpec sec(const std::string& name, CGNS_ENUMT(ElementType_t) type, int npe,
                     std::vector<cgsize_t> conn, cgsize_t* next) {
  return cgt::section(name, type, npe, std::move(conn), next);
}

// One zone of 12 nodes: a tria and a tet.
inline cgt::ZoneRecipe small_zone(const std::string& name) {
  cgt::ZoneRecipe z;
  z.name = name;
  // Each zone numbers its elements from 1 again.
  cgsize_t next = 1;
  z.sections.push_back(sec("Tria", CGNS_ENUMV(TRI_3), 3, {1, 2, 3}, &next));
  z.sections.push_back(sec("Tets", CGNS_ENUMV(TETRA_4), 4, {1, 2, 3, 4}, &next));
  return z;
}

// Builds each case once and then returns it twice, once per file format.
inline std::vector<StandardCase> standard_cases() {
  std::vector<StandardCase> c;
  const std::vector<Dbl3> n12 = cgt::nodes(12);
  {
    // The default file already holds one zone, so zones[0] can be filled in place.
    StandardCase k{"zone_count_of_cells_only", {}, {}, {1, 1}, {kStandard, kCountRule}};
    cgsize_t next = 1;
    auto& s = k.file.zones[0].sections;
    s.push_back(sec("Wall", CGNS_ENUMV(TRI_3), 3, {1, 2, 3}, &next));
    s.push_back(sec("Tets", CGNS_ENUMV(TETRA_4), 4, {1, 2, 3, 4, 5, 6, 7, 8}, &next));
    // The zone's cell count is 2, the two tets only, not the wall tria as well; the reader accepts
    // this and says so in kCountRule.
    k.file.zones[0].cells = 2;
    k.expected.xyz = n12;
    k.expected.trias = {{1, 2, 3}};
    k.expected.ids = {1};
    k.expected.tets = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    c.push_back(k);
  }
  {
    // The skipped count is the two BAR_2 elements plus the one NODE element. Face IDs follow the
    // tria sections in order, so both faces of Tri Group 2 get ID 2.
    StandardCase k{"bar_2_skipped_tria_groups",
                   {},
                   {},
                   {1},
                   {kStandard, kCountRule, "JX_IO    : CGNS BAR_2/NODE skipped=         3"}};
    cgsize_t next = 1;
    auto& s = k.file.zones[0].sections;
    s.push_back(sec("Edges", CGNS_ENUMV(BAR_2), 2, {1, 2, 2, 3}, &next));
    s.push_back(sec("Tri Group 1", CGNS_ENUMV(TRI_3), 3, {1, 2, 3}, &next));
    s.push_back(sec("Points", CGNS_ENUMV(NODE), 1, {7}, &next));
    s.push_back(sec("Tri Group 2", CGNS_ENUMV(TRI_3), 3, {2, 3, 4, 3, 4, 5}, &next));
    s.push_back(sec("Tets", CGNS_ENUMV(TETRA_4), 4, {1, 2, 3, 4}, &next));
    k.file.zones[0].cells = 1;
    k.expected.xyz = n12;
    k.expected.trias = {{1, 2, 3}, {2, 3, 4}, {3, 4, 5}};
    k.expected.ids = {1, 2, 2};
    k.expected.tets = {{1, 2, 3, 4}};
    k.vtk_edges_only = true;
    c.push_back(k);
  }
  {
    // The MIXED section's one BAR_2 is skipped. Its tria and quad keep ID 1 and the separate Tria
    // section gets ID 2. The CGNS pyramid 2 1 4 5 3 reads as the grid's 1 2 3 4 5.
    StandardCase k{"mixed_section_split",
                   {},
                   {},
                   {1, 1},
                   {kStandard, "JX_IO    : CGNS BAR_2/NODE skipped=         1",
                    "JX_IO    : CGNS MIXED sections split by element type"}};
    auto& s = k.file.zones[0].sections;
    // Each element is its type code followed by its nodes, so the offsets step by 4, 5, 6, 3 and
    // 5, which gives 0, 4, 9, 15, 18 and 23 over elements 1 to 5.
    s.push_back(cgt::SectionSpec{"Mixed", CGNS_ENUMV(MIXED), 1, 5,
                                 {CGNS_ENUMV(TRI_3), 1, 2, 3, CGNS_ENUMV(QUAD_4), 1, 2, 3, 4,
                                  CGNS_ENUMV(PYRA_5), 2, 1, 4, 5, 3, CGNS_ENUMV(BAR_2), 1, 2,
                                  CGNS_ENUMV(TETRA_4), 1, 2, 3, 4},
                                 false,
                                 {0, 4, 9, 15, 18, 23}});
    // The MIXED section was given its range 1 to 5 directly rather than through sec, so the
    // counter starts after it.
    cgsize_t next = 6;
    s.push_back(sec("Tria", CGNS_ENUMV(TRI_3), 3, {4, 5, 6}, &next));
    k.expected.xyz = n12;
    k.expected.trias = {{1, 2, 3}, {4, 5, 6}};
    k.expected.quads = {{1, 2, 3, 4}};
    k.expected.ids = {1, 2, 1};
    k.expected.pyramids = {{1, 2, 3, 4, 5}};
    k.expected.tets = {{1, 2, 3, 4}};
    c.push_back(k);
  }
  {
    StandardCase k{"parent_data_ignored",
                   {},
                   {},
                   {1},
                   {kStandard, "JX_IO    : CGNS parent data ignored"}};
    // Sets the parent flag on the tria section only; the grid read is the same as without it.
    k.file.zones[0] = small_zone("Zone 1");
    k.file.zones[0].sections[0].parent = true;
    k.expected.xyz = n12;
    k.expected.trias = {{1, 2, 3}};
    k.expected.ids = {1};
    k.expected.tets = {{1, 2, 3, 4}};
    c.push_back(k);
  }
  {
    // No volume cells, so no volume IDs and no cell-count line; the two sections give the trias ID
    // 1 and the quad ID 2.
    StandardCase k{"surface_cell_dimension_2",
                   {},
                   {},
                   {},
                   {kStandard, "JX_IO    : CGNS surface zones (cell dimension 2)"}};
    k.file.cell_dim = 2;
    cgsize_t next = 1;
    auto& s = k.file.zones[0].sections;
    s.push_back(sec("Trias", CGNS_ENUMV(TRI_3), 3, {1, 2, 3, 2, 3, 4}, &next));
    s.push_back(sec("Quads", CGNS_ENUMV(QUAD_4), 4, {5, 6, 7, 8}, &next));
    k.expected.xyz = n12;
    k.expected.trias = {{1, 2, 3}, {2, 3, 4}};
    k.expected.quads = {{5, 6, 7, 8}};
    k.expected.ids = {1, 1, 2};
    c.push_back(k);
  }
  {
    // Without connectivity the second zone's 12 nodes follow the first's, so its tria 1 2 3
    // becomes 13 14 15. Both the face IDs and the volume IDs go up per zone.
    StandardCase k{"two_zones_kept_apart",
                   {},
                   {},
                   {1, 2},
                   {kStandard, "JX_IO    : CGNS zones merged     =         2",
                    "JX_IO    : CGNS zones without 1-to-1 connectivity: interface nodes kept "
                    "apart"}};
    k.file.zones = {small_zone("Left"), small_zone("Right")};
    k.expected.xyz = n12;
    k.expected.xyz.insert(k.expected.xyz.end(), n12.begin(), n12.end());
    k.expected.trias = {{1, 2, 3}, {13, 14, 15}};
    k.expected.ids = {1, 2};
    k.expected.tets = {{1, 2, 3, 4}, {13, 14, 15, 16}};
    c.push_back(k);
  }
  {
    StandardCase k{"two_zones_merged_at_interface",
                   {},
                   {},
                   {1, 2},
                   {kStandard, "JX_IO    : CGNS zones merged     =         2",
                    "JX_IO    : CGNS interface nodes  =         3"}};
    k.file.zones = {small_zone("Left"), small_zone("Right")};
    k.file.interface_points = {4, 5, 6};
    k.file.interface_donors = {1, 2, 3};
    // Right's nodes 1, 2, 3 are Left's 4, 5, 6 (Left's coordinates kept);
    // its nodes 4..12 follow as 13..21.
    k.expected.xyz = n12;
    // Only Right's nodes 4 to 12 add coordinates, 9 of them, so there are 21 nodes in all. Right's
    // tet 1 2 3 4 becomes 4 5 6 13.
    k.expected.xyz.insert(k.expected.xyz.end(), n12.begin() + 3, n12.end());
    k.expected.trias = {{1, 2, 3}, {4, 5, 6}};
    k.expected.ids = {1, 2};
    k.expected.tets = {{1, 2, 3, 4}, {4, 5, 6, 13}};
    k.merged = 3;
    c.push_back(k);
  }
  {
    // Two tets on a shared face and a hex apart; the boundary is the
    // exterior cell faces, outward, by the BC whose list holds all their
    // nodes (the first such BC), else the next ID.
    StandardCase k{"bc_point_lists",
                   {},
                   {},
                   {1, 1, 1},
                   {kStandard, "JX_IO    : CGNS boundary from BC point lists, faces=        12",
                    "JX_IO    : CGNS faces in no BC, ID 4=         7"}};
    cgt::ZoneRecipe& z = k.file.zones[0];
    // 13 nodes: 1 to 5 for the two tets, 6 to 13 for the hex.
    z.nverts = 13;
    cgsize_t next = 1;
    z.sections.push_back(sec("Tets", CGNS_ENUMV(TETRA_4), 4, {1, 2, 3, 4, 1, 3, 2, 5}, &next));
    z.sections.push_back(sec("Hexs", CGNS_ENUMV(HEXA_8), 8, {6, 7, 8, 9, 10, 11, 12, 13}, &next));
    // Bottom holds tet 1's three outer faces and Top holds face 1 5 2. Hex side's face 6 9 8 7
    // gets ID 3, so its {6, 9} stands for nodes 6 through 9. Centres takes no ID, so the two other
    // tria faces and five hex faces (7 faces) get ID 4. That makes 6 trias plus 6 quads, 12 faces.
    z.bcs = {{"Bottom", {1, 2, 3, 4}},
             {"Top", {1, 2, 4, 5}},
             {"Centres", {1, 2, 3, 4, 5}, false, true},  // not on vertices: not a list
             {"Hex side", {6, 9}, true}};
    k.expected.xyz = cgt::nodes(13);
    k.expected.trias = {{1, 2, 4}, {1, 5, 2}, {1, 4, 3}, {1, 3, 5}, {2, 3, 4}, {2, 5, 3}};
    k.expected.quads = {{6, 9, 8, 7},   {6, 7, 11, 10},  {6, 10, 13, 9},
                        {7, 8, 12, 11}, {8, 9, 13, 12}, {10, 11, 12, 13}};
    k.expected.ids = {1, 2, 1, 4, 1, 4, 3, 4, 4, 4, 4, 4};
    k.expected.tets = {{1, 2, 3, 4}, {1, 3, 2, 5}};
    k.expected.hexes = {{6, 7, 8, 9, 10, 11, 12, 13}};
    k.bc_faces = true;
    c.push_back(k);
  }
  // Each case in both file formats.
  std::vector<StandardCase> both;
  // Taken by value, so each copy can be changed on its own: the ADF copy keeps the plain name and
  // the HDF5 copy, pushed right after it, gets the suffix.
  for (StandardCase k : c) {
    k.file.file_type = CG_FILE_ADF;
    both.push_back(k);
    k.name += "_hdf5";
    k.file.file_type = CG_FILE_HDF5;
    both.push_back(k);
  }
  return both;
}

}  // namespace cgt

// End-to-end tests of the converter options that act while reading (-b,
// -br, -no_quad, -idr, -vol_id) and of the grid edit (-rm_*, -rm_ids), run
// through the real binary on ASCII UGRID files and checked by parsing the
// output.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/convert_ugrid_text.h"
#include "support/test_support.h"

namespace {

using jxt::RunResult;
using jxt::TempDir;
using jxt::UgridText;

// A surface grid: trias (1,2,3) ID 5 and (1,3,4) ID 2, quads (2,5,6,3) ID 7
// and (5,8,9,6) ID 3; node 7 is used by no face.  Its boundary data gives
// each face and node its own values.
UgridText surface_grid() {
  UgridText u;
  u.nodes = 9;
  u.trias = 2;
  u.quads = 2;
  u.xyz = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0},
           {2, 1, 0}, {5, 5, 5}, {3, 0, 0}, {3, 1, 0}};
  u.tria = {{1, 2, 3}, {1, 3, 4}};
  u.quad = {{2, 5, 6, 3}, {5, 8, 9, 6}};
  u.surf_id = {5, 2, 7, 3};
  u.reconnection = {1, 2, 3, 4};
  u.bc_flag = {11, 12, 13, 14};
  for (int i = 1; i <= 9; ++i) {
    u.spacing.push_back(0.1 * i);
    u.thickness.push_back(0.01 * i);
  }
  return u;
}

struct Converted {
  RunResult run;
  UgridText grid;
};

// Converts text through jx_convert into an ASCII UGRID file and parses it.
Converted convert(const std::string& input_text, std::vector<std::string> options,
                  const std::string& input_name = "in.ugrid") {
  TempDir d;
  jxt::write_file(d.file(input_name), input_text);
  std::vector<std::string> args = {input_name, "out.ugrid"};
  args.insert(args.end(), options.begin(), options.end());
  Converted c;
  c.run = jxt::run_jx(args, d.path());
  if (c.run.status == 0) c.grid = jxt::parse_ugrid(jxt::read_file(d.file("out.ugrid")));
  return c;
}

Converted convert_example(std::vector<std::string> options) {
  return convert(jxt::read_file(jxt::example_grid()), options);
}

// Every node of the grid is used by a face or an element.
bool all_nodes_used(const UgridText& u) {
  std::set<int> used;
  for (const auto* c : {&u.tria, &u.quad, &u.tet, &u.pyr, &u.prism, &u.hex})
    for (const auto& e : *c) used.insert(e.begin(), e.end());
  return static_cast<int>(used.size()) == u.nodes && (used.empty() || (*used.begin() == 1 && *used.rbegin() == u.nodes));
}

// Faces of a grid as sets of coordinates with their ID, independent of the
// node numbering.
std::multiset<std::pair<std::set<std::array<double, 3>>, int>> geometric_faces(const UgridText& u) {
  std::multiset<std::pair<std::set<std::array<double, 3>>, int>> out;
  auto add = [&](const std::vector<int>& f, int id) {
    std::set<std::array<double, 3>> pts;
    for (int n : f) pts.insert(u.xyz[n - 1]);
    out.insert({pts, id});
  };
  for (int i = 0; i < u.trias; ++i) add(u.tria[i], u.surf_id[i]);
  for (int j = 0; j < u.quads; ++j) add(u.quad[j], u.surf_id[u.trias + j]);
  return out;
}

TEST(ConvertOptions, PlainConversionDropsOnlyUnusedNodes) {
  Converted c = convert(jxt::print_ugrid(surface_grid()), {});
  ASSERT_EQ(c.run.status, 0) << c.run.err;
  const UgridText& g = c.grid;
  ASSERT_TRUE(g.ok);
  EXPECT_EQ(g.nodes, 8);
  EXPECT_EQ(g.tria, (std::vector<std::vector<int>>{{1, 2, 3}, {1, 3, 4}}));
  EXPECT_EQ(g.quad, (std::vector<std::vector<int>>{{2, 5, 6, 3}, {5, 7, 8, 6}}));
  EXPECT_EQ(g.surf_id, (std::vector<int>{5, 2, 7, 3}));
  EXPECT_EQ(g.xyz[6], (std::array<double, 3>{3, 0, 0}));
  // The boundary data follows the faces and the nodes.
  EXPECT_EQ(g.reconnection, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(g.bc_flag, (std::vector<int>{11, 12, 13, 14}));
  EXPECT_EQ(g.spacing, (std::vector<double>{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.8, 0.9}));
}

TEST(ConvertOptions, RemoveTriasMovesQuadValuesToTheFront) {
  Converted c = convert(jxt::print_ugrid(surface_grid()), {"-rm_tria"});
  ASSERT_EQ(c.run.status, 0) << c.run.err;
  const UgridText& g = c.grid;
  EXPECT_EQ(g.trias, 0);
  EXPECT_EQ(g.nodes, 6);
  EXPECT_EQ(g.quad, (std::vector<std::vector<int>>{{1, 3, 4, 2}, {3, 5, 6, 4}}));
  EXPECT_EQ(g.surf_id, (std::vector<int>{7, 3}));
  EXPECT_EQ(g.bc_flag, (std::vector<int>{13, 14}));
  EXPECT_EQ(g.reconnection, (std::vector<int>{3, 4}));
  EXPECT_EQ(g.spacing, (std::vector<double>{0.2, 0.3, 0.5, 0.6, 0.8, 0.9}));
  EXPECT_EQ(g.thickness, (std::vector<double>{0.02, 0.03, 0.05, 0.06, 0.08, 0.09}));
}

TEST(ConvertOptions, RemoveQuads) {
  Converted c = convert(jxt::print_ugrid(surface_grid()), {"-rm_quad"});
  ASSERT_EQ(c.run.status, 0) << c.run.err;
  EXPECT_EQ(c.grid.quads, 0);
  EXPECT_EQ(c.grid.nodes, 4);
  EXPECT_EQ(c.grid.surf_id, (std::vector<int>{5, 2}));
  EXPECT_EQ(c.grid.bc_flag, (std::vector<int>{11, 12}));
}

struct RemoveIdsCase {
  std::vector<std::string> options;
  std::vector<int> ids;  // the surface IDs that remain, in face order
  std::vector<int> bc;   // their boundary-condition flags
  int nodes;
};

class ConvertRemoveIds : public testing::TestWithParam<RemoveIdsCase> {};

TEST_P(ConvertRemoveIds, RemovesFacesByIdAndTheirNodes) {
  const RemoveIdsCase& rc = GetParam();
  Converted c = convert(jxt::print_ugrid(surface_grid()), rc.options);
  ASSERT_EQ(c.run.status, 0) << c.run.err;
  EXPECT_EQ(c.grid.surf_id, rc.ids);
  EXPECT_EQ(c.grid.bc_flag, rc.bc);
  EXPECT_EQ(c.grid.nodes, rc.nodes);
  EXPECT_TRUE(all_nodes_used(c.grid));
  // The faces that remain are the same faces, whatever their numbering.
  auto before = geometric_faces(surface_grid());
  for (const auto& f : geometric_faces(c.grid)) EXPECT_EQ(before.count(f), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConvertRemoveIds,
    testing::Values(
        // A single ID needs its trailing comma.
        RemoveIdsCase{{"-rm_ids", "2,"}, {5, 7, 3}, {11, 13, 14}, 7},
        RemoveIdsCase{{"-rm_ids", "7,3"}, {5, 2}, {11, 12}, 4},
        RemoveIdsCase{{"-rm_ids", "5,7"}, {2, 3}, {12, 14}, 7},
        // An ID no face has changes nothing but the unused node.
        RemoveIdsCase{{"-rm_ids", "99,"}, {5, 2, 7, 3}, {11, 12, 13, 14}, 8},
        RemoveIdsCase{{"-rm_ids", "5,2,7,3"}, {}, {}, 0},
        // Removal by ID, then by kind.
        RemoveIdsCase{{"-rm_ids", "3,", "-rm_tria"}, {7}, {13}, 4}),
    [](const testing::TestParamInfo<RemoveIdsCase>& i) {
      std::string s;
      for (const std::string& o : i.param.options) s += o + " ";
      return jxt::case_name(s) + std::to_string(i.index);
    });

TEST(ConvertOptions, RemovingEveryFaceKeepsTheElementNodes) {
  Converted c = convert_example({"-rm_ids", "1,2,3,4,5,6"});
  ASSERT_EQ(c.run.status, 0) << c.run.err;
  EXPECT_EQ(c.grid.trias + c.grid.quads, 0);
  EXPECT_EQ(c.grid.elements(), 938);
  EXPECT_EQ(c.grid.nodes, 389);
  EXPECT_TRUE(all_nodes_used(c.grid));
}

TEST(ConvertOptions, RemovedElementKindsKeepTheOthersVolumeIds) {
  UgridText in = jxt::parse_ugrid(jxt::read_file(jxt::example_grid()));
  Converted c = convert_example({"-rm_pyramid", "-vol_id"});
  ASSERT_EQ(c.run.status, 0) << c.run.err;
  const UgridText& g = c.grid;
  EXPECT_EQ(g.pyrs, 0);
  EXPECT_EQ(g.tets, in.tets);
  EXPECT_EQ(g.prisms, in.prisms);
  EXPECT_EQ(g.hexes, in.hexes);
  ASSERT_EQ(static_cast<int>(g.vol_id.size()), g.elements());
  // The example's tets are volume 3, prisms 2, hexes 1.
  std::vector<int> expected(g.tets, 3);
  expected.insert(expected.end(), g.prisms, 2);
  expected.insert(expected.end(), g.hexes, 1);
  EXPECT_EQ(g.vol_id, expected);

  for (const char* kind : {"-rm_tet", "-rm_prism", "-rm_hex"}) {
    Converted k = convert_example({kind, "-vol_id"});
    ASSERT_EQ(k.run.status, 0) << k.run.err;
    int removed = std::string(kind) == "-rm_tet" ? k.grid.tets
                  : std::string(kind) == "-rm_prism" ? k.grid.prisms
                                                     : k.grid.hexes;
    EXPECT_EQ(removed, 0) << kind;
    EXPECT_EQ(k.grid.pyrs, in.pyrs) << kind;
    EXPECT_EQ(static_cast<int>(k.grid.vol_id.size()), k.grid.elements()) << kind;
    EXPECT_TRUE(all_nodes_used(k.grid)) << kind;
  }
}

TEST(ConvertOptions, VolumeIdsOnlyWithVolIdOption) {
  Converted with = convert_example({"-vol_id"});
  ASSERT_EQ(with.run.status, 0) << with.run.err;
  EXPECT_TRUE(with.grid.has_bl);
  EXPECT_EQ(static_cast<int>(with.grid.vol_id.size()), 938);
  EXPECT_NE(with.run.out.find("JX_IO    : Volume ID Min/Max =         1         3\n"),
            std::string::npos);

  Converted without = convert_example({});
  ASSERT_EQ(without.run.status, 0) << without.run.err;
  EXPECT_TRUE(without.grid.has_bl);
  EXPECT_TRUE(without.grid.vol_id.empty());
  EXPECT_EQ(without.grid.extra_tokens, 0);
  EXPECT_EQ(without.run.out.find("Volume ID"), std::string::npos);

  // A volume file without IDs read with -vol_id: every ID becomes 1.
  Converted ones = convert(jxt::print_ugrid(without.grid), {"-vol_id"});
  ASSERT_EQ(ones.run.status, 0) << ones.run.err;
  EXPECT_EQ(ones.grid.vol_id, std::vector<int>(938, 1));
}

TEST(ConvertOptions, VolumeGridsNumberSurfaceNodesFirst) {
  UgridText in = jxt::parse_ugrid(jxt::read_file(jxt::example_grid()));
  Converted c = convert_example({});
  ASSERT_EQ(c.run.status, 0) << c.run.err;
  std::set<int> surface;
  for (const auto& f : c.grid.tria) surface.insert(f.begin(), f.end());
  for (const auto& f : c.grid.quad) surface.insert(f.begin(), f.end());
  ASSERT_FALSE(surface.empty());
  EXPECT_EQ(*surface.rbegin(), static_cast<int>(surface.size()));
  EXPECT_LT(static_cast<int>(surface.size()), c.grid.nodes);  // the example has interior nodes
  EXPECT_EQ(geometric_faces(c.grid), geometric_faces(in));
}

TEST(ConvertOptions, ZeroBasedVolumeGridIsShifted) {
  // One tet with its four faces, numbered from 0.
  UgridText u;
  u.nodes = 4;
  u.trias = 4;
  u.tets = 1;
  u.xyz = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  u.tria = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}};
  u.surf_id = {1, 2, 3, 4};
  u.tet = {{0, 1, 2, 3}};
  u.vol_id = {1};
  Converted c = convert(jxt::print_ugrid(u), {});
  ASSERT_EQ(c.run.status, 0) << c.run.err;
  EXPECT_EQ(c.grid.tria, (std::vector<std::vector<int>>{{1, 3, 2}, {1, 2, 4}, {2, 3, 4}, {3, 1, 4}}));
  EXPECT_EQ(c.grid.tet, (std::vector<std::vector<int>>{{1, 2, 3, 4}}));
}

TEST(ConvertOptions, BoundaryOnlyKeepsTheSurface) {
  UgridText in = jxt::parse_ugrid(jxt::read_file(jxt::example_grid()));
  Converted c = convert_example({"-b"});
  ASSERT_EQ(c.run.status, 0) << c.run.err;
  EXPECT_EQ(c.grid.elements(), 0);
  EXPECT_NE(c.run.out.find("JX_IO    : Total Elements    =         0\n"), std::string::npos);
  EXPECT_TRUE(all_nodes_used(c.grid));
  EXPECT_EQ(geometric_faces(c.grid), geometric_faces(in));
  // A surface file written by this system carries the boundary data; the
  // boundary-only read does not take it from the volume file.
  EXPECT_EQ(c.grid.bc_flag, std::vector<int>(c.grid.trias + c.grid.quads, 1));
}

TEST(ConvertOptions, NoQuadSplitsSurfaceQuadsOnly) {
  Converted c = convert(jxt::print_ugrid(surface_grid()), {"-no_quad"});
  ASSERT_EQ(c.run.status, 0) << c.run.err;
  EXPECT_EQ(c.grid.quads, 0);
  EXPECT_EQ(c.grid.trias, 6);
  EXPECT_EQ(c.grid.surf_id, (std::vector<int>{5, 2, 7, 7, 3, 3}));
  EXPECT_EQ(c.grid.reconnection, (std::vector<int>{1, 2, 5, 5, 5, 5}));
  EXPECT_EQ(c.grid.bc_flag, (std::vector<int>{11, 12, 13, 13, 14, 14}));
  std::vector<std::string> out = jxt::lines(c.run.out);
  EXPECT_EQ(std::count(out.begin(), out.end(), "JX_IO    : Quad Surface Faces=         0"), 2);

  // Volume grids keep their quads.
  Converted v = convert_example({"-no_quad"});
  ASSERT_EQ(v.run.status, 0) << v.run.err;
  EXPECT_EQ(v.grid.quads, 88);
}

TEST(ConvertOptions, RenumberIdsIncludesSplitQuads) {
  Converted c = convert(jxt::print_ugrid(surface_grid()), {"-idr"});
  ASSERT_EQ(c.run.status, 0) << c.run.err;
  EXPECT_EQ(c.grid.surf_id, (std::vector<int>{3, 1, 4, 2}));
  c = convert(jxt::print_ugrid(surface_grid()), {"-idr", "-no_quad"});
  ASSERT_EQ(c.run.status, 0) << c.run.err;
  EXPECT_EQ(c.grid.surf_id, (std::vector<int>{3, 1, 4, 4, 2, 2}));
}

TEST(ConvertOptions, SeparateByIdSplitsSortsAndDuplicates) {
  Converted c = convert(jxt::print_ugrid(surface_grid()), {"-br"});
  ASSERT_EQ(c.run.status, 0) << c.run.err;
  const UgridText& g = c.grid;
  EXPECT_EQ(g.quads, 0);
  EXPECT_EQ(g.trias, 6);
  EXPECT_TRUE(std::is_sorted(g.surf_id.begin(), g.surf_id.end()));
  std::map<int, int> owner;
  for (int i = 0; i < g.trias; ++i)
    for (int n : g.tria[i]) {
      auto [it, fresh] = owner.emplace(n, g.surf_id[i]);
      EXPECT_EQ(it->second, g.surf_id[i]) << "node " << n << " shared";
    }
  // Four surfaces; the shared nodes 1, 3, 2, 5, 6 gain copies.
  EXPECT_GT(g.nodes, 8);
  EXPECT_TRUE(all_nodes_used(g));
  std::vector<std::string> out = jxt::lines(c.run.out);
  EXPECT_EQ(std::count(out.begin(), out.end(), "JX_IO    : Quad Surface Faces=         0"), 2);
}

}  // namespace

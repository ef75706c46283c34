// Small GMF grids and solutions shared by the MESH/SOL tests: each as data
// (written in any version and form through the GMF layer) and as the exact
// text this system writes for it after a conversion.
#pragma once

#include <string>
#include <vector>

#include "mesh_jx_io/gmf.h"

namespace meshfx {

struct Block {
  int code;
  std::vector<int> ints;       // the lines' integers, packed
  std::vector<double> reals;   // the lines' reals, packed (Vertices, solutions)
  std::vector<int> types;      // solution field types
  int64_t count;
};

struct Fixture {
  const char* name;
  int dimension;
  std::vector<Block> blocks;
  const char* written;  // the .mesh / .sol text a conversion writes
};

// Writes f in the given version and form; false on any layer error.
inline bool write_fixture(const std::string& path, const Fixture& f, int version, int binary) {
  GmfFile* g = nullptr;
  if (gmf_open_write(path.c_str(), binary, version, f.dimension, &g) != GMF_OK) return false;
  bool ok = true;
  for (const Block& b : f.blocks) {
    ok = ok && gmf_set_kwd(g, b.code, b.count, static_cast<int>(b.types.size()),
                           b.types.empty() ? nullptr : b.types.data()) == GMF_OK;
    const int nr = gmf_line_reals(g, b.code), ni = gmf_line_ints(g, b.code);
    for (int64_t l = 0; ok && l < b.count; ++l)
      ok = gmf_set_line(g, b.code, nr ? b.reals.data() + l * nr : nullptr,
                        ni ? b.ints.data() + l * ni : nullptr) == GMF_OK;
  }
  return gmf_close(g) == GMF_OK && ok;
}

// Coordinates exact in single precision, so version 1 files hold them too.
inline std::vector<Fixture> grid_fixtures() {
  return {
      {"Tet",
       3,
       {{GMF_VERTICES, {0, 0, 0, 0}, {0, 0, 0, 1.5, 0, 0, 0, 1.5, 0, 0, 0, -0.25}, {}, 4},
        {GMF_EDGES, {1, 2, 9}, {}, {}, 1},
        {GMF_TRIANGLES, {1, 2, 4, 1, 2, 3, 4, 2, 4, 3, 1, 3, 1, 3, 2, 3}, {}, {}, 4},
        {GMF_TETRAHEDRA, {1, 2, 3, 4, 7}, {}, {}, 1}},
       "MeshVersionFormatted 2\n\nDimension 3\n\n"
       "Vertices\n4\n0 0 0 0 \n1.5 0 0 0 \n0 1.5 0 0 \n0 0 -0.25 0 \n\n"
       "Edges\n1\n1 2 9 \n\n"
       "Triangles\n4\n1 2 4 1 \n2 3 4 2 \n4 3 1 3 \n1 3 2 3 \n\n"
       "Tetrahedra\n1\n1 2 3 4 1 \n\nEnd\n"},
      // Every node lies on a face, numbered in the order the faces first
      // use them, so that no node moves.
      {"Mixed",
       3,
       {{GMF_VERTICES,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1,
          1, 0, 1, 1, 1, 1, 0, 1, 1, 0.5, 0.5, 2, 2, 0.5, 0.5},
         {},
         10},
        {GMF_TRIANGLES, {1, 2, 3, 11, 2, 3, 9, 12}, {}, {}, 2},
        {GMF_QUADRILATERALS, {1, 4, 6, 5, 21, 5, 6, 7, 8, 22, 7, 8, 9, 10, 23}, {}, {}, 3},
        {GMF_TETRAHEDRA, {1, 2, 3, 9, 5}, {}, {}, 1},
        {GMF_PYRAMIDS, {5, 6, 7, 8, 9, 6}, {}, {}, 1},
        {GMF_PRISMS, {1, 2, 3, 5, 6, 7, 7}, {}, {}, 1},
        {GMF_HEXAHEDRA, {1, 2, 3, 4, 5, 6, 7, 8, 8}, {}, {}, 1}},
       "MeshVersionFormatted 2\n\nDimension 3\n\n"
       "Vertices\n10\n0 0 0 0 \n1 0 0 0 \n1 1 0 0 \n0 1 0 0 \n0 0 1 0 \n"
       "1 0 1 0 \n1 1 1 0 \n0 1 1 0 \n0.5 0.5 2 0 \n2 0.5 0.5 0 \n\n"
       "Triangles\n2\n1 2 3 11 \n2 3 9 12 \n\n"
       "Quadrilaterals\n3\n1 4 6 5 21 \n5 6 7 8 22 \n7 8 9 10 23 \n\n"
       "Tetrahedra\n1\n1 2 3 9 1 \n\n"
       "Pyramids\n1\n5 6 7 8 9 2 \n\n"
       "Prisms\n1\n1 2 3 5 6 7 3 \n\n"
       "Hexahedra\n1\n1 2 3 4 5 6 7 8 4 \n\nEnd\n"},
      {"Surface",
       3,
       {{GMF_VERTICES, {0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0.5, 0}, {}, 5},
        {GMF_EDGES, {1, 2, 4, 2, 5, 6}, {}, {}, 2},
        {GMF_TRIANGLES, {2, 5, 3, 2}, {}, {}, 1},
        {GMF_QUADRILATERALS, {1, 2, 3, 4, 1}, {}, {}, 1}},
       "MeshVersionFormatted 2\n\nDimension 3\n\n"
       "Vertices\n5\n0 0 0 0 \n1 0 0 0 \n1 1 0 0 \n0 1 0 0 \n2 0.5 0 0 \n\n"
       "Edges\n2\n1 2 4 \n2 5 6 \n\n"
       "Triangles\n1\n2 5 3 2 \n\n"
       "Quadrilaterals\n1\n1 2 3 4 1 \n\nEnd\n"},
      {"Planar",
       2,
       {{GMF_VERTICES, {0, 0, 0, 0, 0}, {0, 0, 1, 0, 1, 1, 0, 1, 2, 0.5}, {}, 5},
        {GMF_EDGES, {1, 2, 3, 2, 5, 3, 5, 3, 4, 3, 4, 5, 4, 1, 6}, {}, {}, 5},
        {GMF_TRIANGLES, {2, 5, 3, 8}, {}, {}, 1},
        {GMF_QUADRILATERALS, {1, 2, 3, 4, 9}, {}, {}, 1}},
       "MeshVersionFormatted 2\n\nDimension 2\n\n"
       "Vertices\n5\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n2 0.5 1\n\n"
       "Edges\n5\n1 2 3\n2 5 3\n5 3 4\n3 4 5\n4 1 6\n\n"
       "Triangles\n1\n2 5 3 1\n\n"
       "Quadrilaterals\n1\n1 2 3 4 2\n\nEnd\n"},
  };
}

// Solutions with a field of each type; written back scalars, vectors,
// matrices (type 4), then metrics (type 3).
inline std::vector<Fixture> sol_fixtures() {
  return {
      {"Solution3D",
       3,
       {{GMF_SOL_AT_VERTICES,
         {},
         {0.5, 1, 2, 3, 11, 12, 13, 14, 15, 16, 21, 22, 23, 24, 25, 26, 27, 28, 29,
          -0.5, -1, -2, -3, -11, -12, -13, -14, -15, -16, -21, -22, -23, -24, -25, -26, -27, -28,
          -29},
         {1, 2, 3, 4},
         2}},
       "MeshVersionFormatted 2\n\nDimension 3\n\nSolAtVertices\n2\n4 1 2 4 3 \n"
       "0.5 1 2 3 21 22 23 24 25 26 27 28 29 11 12 13 14 15 16 \n"
       "-0.5 -1 -2 -3 -21 -22 -23 -24 -25 -26 -27 -28 -29 -11 -12 -13 -14 -15 -16 \n\nEnd\n"},
      {"Solution2D",
       2,
       {{GMF_SOL_AT_VERTICES,
         {},
         {0.25, 1, 2, 11, 12, 13, 21, 22, 23, 24, 0.75, -1, -2, -11, -12, -13, -21, -22, -23, -24},
         {1, 2, 3, 4},
         2}},
       "MeshVersionFormatted 2\n\nDimension 2\n\nSolAtVertices\n2\n4 1 2 4 3 \n"
       "0.25 1 2 21 22 23 24 11 12 13 \n"
       "0.75 -1 -2 -21 -22 -23 -24 -11 -12 -13 \n\nEnd\n"},
  };
}

}  // namespace meshfx

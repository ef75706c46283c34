// Small volume grids built in code for the face extraction and the
// face-based writers: cells are put right-handed automatically and the
// boundary surface is made from the faces that have no partner.
#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "jx_io/jx_io_grid.h"

namespace jxt {

struct CellGrid {
  std::vector<Dbl3> nodes;
  std::vector<Int4> tets;
  std::vector<Int5> pyrs;
  std::vector<Int6> pris;
  std::vector<Int8> hexs;
  std::vector<Int3> trias;
  std::vector<Int4> quads;
  std::vector<int> ids;  // trias first, then quads
  std::vector<int> bc;   // optional, same layout

  int node(double x, double y, double z) {
    nodes.push_back({x, y, z});
    return static_cast<int>(nodes.size());
  }
};

inline Dbl3 sub(const Dbl3& a, const Dbl3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline double triple(const Dbl3& a, const Dbl3& b, const Dbl3& c) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
         a[2] * (b[0] * c[1] - b[1] * c[0]);
}

// Positive when the face (a, b, c)'s right-hand normal points away from m.
inline double outward(const CellGrid& g, int a, int b, int c, const Dbl3& m) {
  const Dbl3& pa = g.nodes[a - 1];
  return triple(sub(g.nodes[b - 1], pa), sub(g.nodes[c - 1], pa), sub(pa, m));
}

template <size_t N>
Dbl3 centroid(const CellGrid& g, const std::array<int, N>& e) {
  Dbl3 m{0, 0, 0};
  for (int n : e)
    for (int k = 0; k < 3; ++k) m[k] += g.nodes[n - 1][k] / N;
  return m;
}

// Cells given in any handedness are stored right-handed (their listed faces
// then point out).
inline void add_tet(CellGrid& g, Int4 e) {
  if (outward(g, e[0], e[2], e[1], centroid(g, e)) < 0) std::swap(e[1], e[2]);
  g.tets.push_back(e);
}
inline void add_pyr(CellGrid& g, Int5 e) {  // base 1-2-5-4, apex 3
  if (outward(g, e[0], e[1], e[4], centroid(g, e)) < 0) std::swap(e[1], e[3]);
  g.pyrs.push_back(e);
}
inline void add_pri(CellGrid& g, Int6 e) {  // trias 1-2-3, 4-5-6
  if (outward(g, e[0], e[2], e[1], centroid(g, e)) < 0) {
    std::swap(e[1], e[2]);
    std::swap(e[4], e[5]);
  }
  g.pris.push_back(e);
}
inline void add_hex(CellGrid& g, Int8 e) {  // bottom 1-2-3-4, top 5-6-7-8
  if (outward(g, e[3], e[2], e[1], centroid(g, e)) < 0) {
    std::swap(e[1], e[3]);
    std::swap(e[5], e[7]);
  }
  g.hexs.push_back(e);
}

// Every cell face with its outward listed nodes (3 or 4 of them).
inline std::vector<std::vector<int>> cell_faces(const CellGrid& g) {
  std::vector<std::vector<int>> f;
  for (const auto& e : g.tets)
    for (auto s : {Int3{0, 1, 3}, Int3{1, 2, 3}, Int3{3, 2, 0}, Int3{0, 2, 1}})
      f.push_back({e[s[0]], e[s[1]], e[s[2]]});
  for (const auto& e : g.pyrs) {
    for (auto s : {Int3{4, 1, 2}, Int3{4, 2, 3}, Int3{3, 2, 0}, Int3{0, 2, 1}})
      f.push_back({e[s[0]], e[s[1]], e[s[2]]});
    f.push_back({e[0], e[1], e[4], e[3]});
  }
  for (const auto& e : g.pris) {
    for (auto s : {Int3{3, 4, 5}, Int3{0, 2, 1}}) f.push_back({e[s[0]], e[s[1]], e[s[2]]});
    for (auto s : {Int4{0, 1, 4, 3}, Int4{1, 2, 5, 4}, Int4{3, 5, 2, 0}})
      f.push_back({e[s[0]], e[s[1]], e[s[2]], e[s[3]]});
  }
  for (const auto& e : g.hexs)
    for (auto s : {Int4{0, 1, 5, 4}, Int4{1, 2, 6, 5}, Int4{2, 3, 7, 6}, Int4{4, 7, 3, 0},
                   Int4{4, 5, 6, 7}, Int4{3, 2, 1, 0}})
      f.push_back({e[s[0]], e[s[1]], e[s[2]], e[s[3]]});
  return f;
}

// Adds a surface face for every cell face without a partner (a tria lying
// inside a lone quad of a 2:1 interface has one).  id(k) gives the ID of the
// k-th such face (0-based, cell face order); the faces point into the
// volume, or out of it with outward_normals.
template <class IdFn>
void close_surface(CellGrid& g, IdFn id, bool outward_normals = false) {
  auto faces = cell_faces(g);
  std::map<std::vector<int>, int> uses;
  for (const auto& f : faces) {
    auto k = f;
    std::sort(k.begin(), k.end());
    ++uses[k];
  }
  auto lone = [&](const std::vector<int>& f) {
    auto k = f;
    std::sort(k.begin(), k.end());
    return uses[k] == 1;
  };
  // Lone trias and quads that meet as a 2:1 interface.
  std::set<std::vector<int>> paired;
  for (const auto& q : faces) {
    if (q.size() != 4 || !lone(q)) continue;
    std::set<int> qn(q.begin(), q.end());
    for (const auto& t : faces) {
      if (t.size() != 3 || !lone(t)) continue;
      if (qn.count(t[0]) && qn.count(t[1]) && qn.count(t[2])) {
        paired.insert(q);
        paired.insert(t);
      }
    }
  }
  std::vector<std::pair<std::vector<int>, int>> tri, qua;
  int k = 0;
  for (auto f : faces) {
    if (!lone(f) || paired.count(f)) continue;
    if (!outward_normals) std::reverse(f.begin(), f.end());
    (f.size() == 3 ? tri : qua).emplace_back(f, id(k++));
  }
  g.trias.clear();
  g.quads.clear();
  g.ids.clear();
  for (auto& [f, i] : tri) {
    g.trias.push_back({f[0], f[1], f[2]});
    g.ids.push_back(i);
  }
  for (auto& [f, i] : qua) {
    g.quads.push_back({f[0], f[1], f[2], f[3]});
    g.ids.push_back(i);
  }
}

inline void close_surface(CellGrid& g, int id = 1) {
  close_surface(g, [id](int) { return id; });
}

// The grid record of a CellGrid (1-based arrays).
inline void to_grid_arrays(const CellGrid& c, GridArrays& g) {
  int err = 0;
  auto copy = [&err](auto& dst, const auto& src) {
    if (src.empty()) return;
    dst.alloc(&err, static_cast<int64_t>(src.size()) + 1);
    for (size_t i = 0; i < src.size(); ++i) dst[static_cast<int64_t>(i) + 1] = src[i];
  };
  g = GridArrays();
  g.Number_of_Nodes = static_cast<int>(c.nodes.size());
  g.Number_of_Surf_Trias = static_cast<int>(c.trias.size());
  g.Number_of_Surf_Quads = static_cast<int>(c.quads.size());
  g.Number_of_Vol_Tets = static_cast<int>(c.tets.size());
  g.Number_of_Vol_Pents_5 = static_cast<int>(c.pyrs.size());
  g.Number_of_Vol_Pents_6 = static_cast<int>(c.pris.size());
  g.Number_of_Vol_Hexs = static_cast<int>(c.hexs.size());
  copy(g.Coordinates, c.nodes);
  copy(g.Surf_Tria_Connectivity, c.trias);
  copy(g.Surf_Quad_Connectivity, c.quads);
  copy(g.Surf_ID, c.ids);
  copy(g.Surf_Grid_BC_Flag, c.bc);
  copy(g.Vol_Tet_Connectivity, c.tets);
  copy(g.Vol_Pent_5_Connectivity, c.pyrs);
  copy(g.Vol_Pent_6_Connectivity, c.pris);
  copy(g.Vol_Hex_Connectivity, c.hexs);
}

// ---- the grids ----------------------------------------------------------

// One tet, surface IDs 1..4 in face order.
inline CellGrid one_tet() {
  CellGrid g;
  g.node(0, 0, 0);
  g.node(1, 0, 0);
  g.node(0, 1, 0);
  g.node(0, 0, 1);
  add_tet(g, {1, 2, 3, 4});
  close_surface(g, [](int k) { return k + 1; });
  return g;
}

// Two tets sharing the face 2-3-4; surface ID 1.
inline CellGrid two_tets() {
  CellGrid g;
  g.node(0, 0, 0);
  g.node(1, 0, 0);
  g.node(0, 1, 0);
  g.node(0, 0, 1);
  g.node(0.9, 0.8, 0.7);
  add_tet(g, {1, 2, 3, 4});
  add_tet(g, {2, 3, 4, 5});
  close_surface(g, 1);
  return g;
}

// The unit cube as a hex (nodes 1..8), for grids built around it.
inline void cube(CellGrid& g) {
  g.node(0, 0, 0);
  g.node(1, 0, 0);
  g.node(1, 1, 0);
  g.node(0, 1, 0);
  g.node(0, 0, 1);
  g.node(1, 0, 1);
  g.node(1, 1, 1);
  g.node(0, 1, 1);
}

inline CellGrid one_hex() {
  CellGrid g;
  cube(g);
  add_hex(g, {1, 2, 3, 4, 5, 6, 7, 8});
  close_surface(g, [](int k) { return k + 1; });
  return g;
}

// Two tets below a hex whose bottom quad lies against both (2:1), the hex
// numbered after the tets.
inline CellGrid hex_on_two_tets() {
  CellGrid g;
  cube(g);
  const int apex = g.node(0.5, 0.5, -1);
  add_tet(g, {1, 2, 3, apex});
  add_tet(g, {1, 3, 4, apex});
  add_hex(g, {1, 2, 3, 4, 5, 6, 7, 8});
  close_surface(g, 1);
  return g;
}

// A hex with a prism on top, a pyramid on one side and a tet on the
// pyramid: every cell kind, conforming, surface IDs 1..3 by kind of face.
inline CellGrid mixed_cells() {
  CellGrid g;
  cube(g);
  const int r1 = g.node(0.5, 0, 1.5), r2 = g.node(0.5, 1, 1.5);
  const int p = g.node(1.5, 0.5, 0.5), q = g.node(1.6, 1.4, 0.6);
  add_tet(g, {3, 7, p, q});
  add_pyr(g, {2, 3, p, 6, 7});  // base 2-3-7-6, apex p
  add_pri(g, {5, 6, r1, 8, 7, r2});
  add_hex(g, {1, 2, 3, 4, 5, 6, 7, 8});
  close_surface(g, [](int k) { return k % 3 + 1; });
  return g;
}

// A tet and a prism sharing a tria (cell section of mixed kinds).
inline CellGrid tet_and_prism() {
  CellGrid g;
  g.node(0, 0, 0);
  g.node(1, 0, 0);
  g.node(0, 1, 0);
  g.node(0, 0, 1);
  g.node(1, 0, 1);
  g.node(0, 1, 1);
  g.node(0.3, 0.3, -1);
  add_tet(g, {1, 2, 3, 7});
  add_pri(g, {1, 2, 3, 4, 5, 6});
  close_surface(g, [](int k) { return k < 2 ? 1 : 2; });
  return g;
}

}  // namespace jxt

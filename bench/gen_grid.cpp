// Generator of large valid UGRID grids for the benchmarks, written directly
// in any UGRID layout by its own record writer (independent of jx_convert).
//
//   gen_grid <n> <tet|mixed|checker|checkerpyr|surf> <file>
//
// The grid fills the unit cube with n x n x n cells.
//  tet:   every cube is split into 6 tets around its main diagonal, so that
//         neighbouring cubes share their face diagonals; the six box sides
//         are triangulated the same way and carry surface IDs 1..6.
//         n = 100 gives 1,030,301 nodes, 6,000,000 tets, 120,000 trias.
//  mixed: layers of hexes (bottom third), one transition layer (a pyramid
//         on the hex face below and tets to a cell centre node elsewhere),
//         prisms (middle third) and tets (top); sides are quads where the
//         cells have quad faces and trias elsewhere.
//  checker: cubes alternate like a checkerboard between a hex (i + j + k
//         even) and the 6 tets of the tet grid, so that every face between
//         two cubes is a quad against two trias (a 2:1 interface); sides are
//         quads on hex cubes and trias elsewhere.  n = 60 gives 108,000
//         hexes, 648,000 tets and 637,200 2:1 faces.
//  checkerpyr: the same checkerboard, but the other cubes are split into 6
//         pyramids (apex at a node added at the cube centre, one quad base
//         per cube face), so that the grid is conforming: the conforming
//         twin of checker, with as many cells and faces.  Sides are quads.
//         n = 60 gives 108,000 hexes, 648,000 pyramids, no 2:1 face.
//  surf:  only the triangulated sides of the box (surface IDs 1..6), nodes
//         numbered in order of first use; n = 300 gives 540,002 nodes and
//         1,080,000 trias.
// Volume IDs: tet grids 1 (lower half) and 2 (upper half); mixed grids 1
// hexes, 2 transition layer, 3 prisms, 4 tets.
// The layout follows from the file name: [.b8|.lb8|.b4|.lb4|.r8|.lr8|.r4|.lr4].ugrid,
// plain .ugrid for ASCII.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int n_cells = 0;
bool checker = false;     // the checker kinds (see above)
bool pyr_cubes = false;   // checkerpyr: the cubes between the hexes are pyramids
int64_t node_id(int i, int j, int k) {
  return 1 + i + static_cast<int64_t>(n_cells + 1) * (j + static_cast<int64_t>(n_cells + 1) * k);
}

struct Grid {
  std::vector<double> xyz;
  std::vector<int> trias, quads, ids_t, ids_q, tets, pyrs, pris, hexs;
  // Volume IDs per element kind (the file lists tets, pyramids, prisms, hexes).
  std::vector<int> vid_tet, vid_pyr, vid_pri, vid_hex;
};

// The 6 tets of cube (i,j,k) around its diagonal from corner 000 to 111,
// each positively oriented.
void cube_tets(Grid& g, int i, int j, int k, int vid) {
  static const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  static const int parity[6] = {0, 1, 1, 0, 0, 1};
  for (int p = 0; p < 6; ++p) {
    int c[3] = {i, j, k};
    int v[4];
    v[0] = static_cast<int>(node_id(c[0], c[1], c[2]));
    for (int s = 0; s < 3; ++s) {
      c[perms[p][s]]++;
      v[s + 1] = static_cast<int>(node_id(c[0], c[1], c[2]));
    }
    if (parity[p]) std::swap(v[2], v[3]);
    g.tets.insert(g.tets.end(), v, v + 4);
    g.vid_tet.push_back(vid);
  }
}

// Square face with corners a (min), b, c (max), d in cyclic order: two trias
// sharing the diagonal a-c, or one quad.
void side_face(Grid& g, int id, bool quad, int a, int b, int c, int d) {
  if (quad) {
    g.quads.insert(g.quads.end(), {a, b, c, d});
    g.ids_q.push_back(id);
  } else {
    g.trias.insert(g.trias.end(), {a, b, c});
    g.trias.insert(g.trias.end(), {a, c, d});
    g.ids_t.push_back(id);
    g.ids_t.push_back(id);
  }
}

void build(Grid& g, int n, bool mixed) {
  int hex_top = mixed ? n / 3 : 0;          // layers below are hexes
  int trans = mixed ? n / 3 : -1;           // transition layer
  int pri_top = mixed ? (2 * n) / 3 : 0;    // layers trans+1 .. pri_top-1 are prisms
  int64_t nodes = static_cast<int64_t>(n + 1) * (n + 1) * (n + 1);
  g.xyz.reserve(static_cast<size_t>(3 * (nodes + (mixed ? n * n : 0))));
  for (int k = 0; k <= n; ++k)
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        g.xyz.push_back(static_cast<double>(i) / n);
        g.xyz.push_back(static_cast<double>(j) / n);
        g.xyz.push_back(static_cast<double>(k) / n);
      }
  auto kind = [&](int k) {
    if (!mixed) return 3;
    if (k < hex_top) return 0;
    if (k == trans) return 1;
    if (k < pri_top) return 2;
    return 3;
  };
  int64_t next_node = nodes + 1;
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        int v000 = static_cast<int>(node_id(i, j, k)), v100 = static_cast<int>(node_id(i + 1, j, k));
        int v010 = static_cast<int>(node_id(i, j + 1, k)), v110 = static_cast<int>(node_id(i + 1, j + 1, k));
        int v001 = static_cast<int>(node_id(i, j, k + 1)), v101 = static_cast<int>(node_id(i + 1, j, k + 1));
        int v011 = static_cast<int>(node_id(i, j + 1, k + 1)), v111 = static_cast<int>(node_id(i + 1, j + 1, k + 1));
        switch (checker ? ((i + j + k) % 2 == 0 ? 0 : (pyr_cubes ? 4 : 3)) : kind(k)) {
          case 0:
            g.hexs.insert(g.hexs.end(), {v000, v100, v110, v010, v001, v101, v111, v011});
            g.vid_hex.push_back(1);
            break;
          case 1: {
            int c = static_cast<int>(next_node++);
            g.xyz.push_back((i + 0.5) / n);
            g.xyz.push_back((j + 0.5) / n);
            g.xyz.push_back((k + 0.5) / n);
            // Pyramid on the bottom face: base 1-2-5-4, apex 3.
            g.pyrs.insert(g.pyrs.end(), {v000, v100, c, v010, v110});
            g.vid_pyr.push_back(2);
            // Other faces: two tets each, split along the face's min-max diagonal.
            const int faces[5][4] = {{v001, v101, v111, v011},   // top
                                     {v000, v010, v011, v001},   // x min
                                     {v100, v110, v111, v101},   // x max
                                     {v000, v100, v101, v001},   // y min
                                     {v010, v110, v111, v011}};  // y max
            for (const auto& f : faces) {
              g.tets.insert(g.tets.end(), {f[0], f[1], f[2], c});
              g.tets.insert(g.tets.end(), {f[0], f[2], f[3], c});
              g.vid_tet.insert(g.vid_tet.end(), {2, 2});
            }
            break;
          }
          case 2:
            g.pris.insert(g.pris.end(), {v000, v100, v110, v001, v101, v111});
            g.pris.insert(g.pris.end(), {v000, v110, v010, v001, v111, v011});
            g.vid_pri.insert(g.vid_pri.end(), {3, 3});
            break;
          case 4: {
            int c = static_cast<int>(next_node++);
            g.xyz.push_back((i + 0.5) / n);
            g.xyz.push_back((j + 0.5) / n);
            g.xyz.push_back((k + 0.5) / n);
            // Each cube face in the order whose right-hand normal points into
            // the cube, towards the apex: base 1-2-5-4, apex 3.
            const int faces[6][4] = {{v000, v100, v110, v010},   // z min
                                     {v001, v011, v111, v101},   // z max
                                     {v000, v010, v011, v001},   // x min
                                     {v100, v101, v111, v110},   // x max
                                     {v000, v001, v101, v100},   // y min
                                     {v010, v110, v111, v011}};  // y max
            for (const auto& f : faces) {
              g.pyrs.insert(g.pyrs.end(), {f[0], f[1], c, f[3], f[2]});
              g.vid_pyr.push_back(1 + (2 * k) / n);
            }
            break;
          }
          default:
            // Tet grids: the lower and upper halves are two volumes.
            cube_tets(g, i, j, k, mixed ? 4 : 1 + (2 * k) / n);
        }
      }
  // Box sides: 1 x=0, 2 x=1, 3 y=0, 4 y=1, 5 z=0, 6 z=1.
  // A side face is a quad on a hex cube (checker) or a hex/prism layer.
  auto quad_at = [&](int i, int j, int k) {
    return checker ? pyr_cubes || (i + j + k) % 2 == 0 : kind(k) == 0 || kind(k) == 2;
  };
  for (int k = 0; k < n; ++k) {
    for (int t = 0; t < n; ++t) {
      int a, b, c, d;
      a = static_cast<int>(node_id(0, t, k)); b = static_cast<int>(node_id(0, t, k + 1));
      c = static_cast<int>(node_id(0, t + 1, k + 1)); d = static_cast<int>(node_id(0, t + 1, k));
      side_face(g, 1, quad_at(0, t, k), a, b, c, d);
      a = static_cast<int>(node_id(n, t, k)); b = static_cast<int>(node_id(n, t + 1, k));
      c = static_cast<int>(node_id(n, t + 1, k + 1)); d = static_cast<int>(node_id(n, t, k + 1));
      side_face(g, 2, quad_at(n - 1, t, k), a, b, c, d);
      a = static_cast<int>(node_id(t, 0, k)); b = static_cast<int>(node_id(t + 1, 0, k));
      c = static_cast<int>(node_id(t + 1, 0, k + 1)); d = static_cast<int>(node_id(t, 0, k + 1));
      side_face(g, 3, quad_at(t, 0, k), a, b, c, d);
      a = static_cast<int>(node_id(t, n, k)); b = static_cast<int>(node_id(t, n, k + 1));
      c = static_cast<int>(node_id(t + 1, n, k + 1)); d = static_cast<int>(node_id(t + 1, n, k));
      side_face(g, 4, quad_at(t, n - 1, k), a, b, c, d);
    }
  }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      side_face(g, 5, checker ? quad_at(i, j, 0) : mixed, static_cast<int>(node_id(i, j, 0)), static_cast<int>(node_id(i, j + 1, 0)),
                static_cast<int>(node_id(i + 1, j + 1, 0)), static_cast<int>(node_id(i + 1, j, 0)));
      side_face(g, 6, checker && quad_at(i, j, n - 1), static_cast<int>(node_id(i, j, n)), static_cast<int>(node_id(i + 1, j, n)),
                static_cast<int>(node_id(i + 1, j + 1, n)), static_cast<int>(node_id(i, j + 1, n)));
    }
}

// The six box sides alone, as in build() for tet grids, on the surface
// nodes only.
void build_surf(Grid& g, int n) {
  std::vector<int> number(static_cast<size_t>(node_id(n, n, n)) + 1, 0);
  int used = 0;
  auto id = [&](int i, int j, int k) {
    int& m = number[static_cast<size_t>(node_id(i, j, k))];
    if (m == 0) {
      m = ++used;
      g.xyz.insert(g.xyz.end(), {static_cast<double>(i) / n, static_cast<double>(j) / n,
                                 static_cast<double>(k) / n});
    }
    return m;
  };
  for (int k = 0; k < n; ++k)
    for (int t = 0; t < n; ++t) {
      side_face(g, 1, false, id(0, t, k), id(0, t, k + 1), id(0, t + 1, k + 1), id(0, t + 1, k));
      side_face(g, 2, false, id(n, t, k), id(n, t + 1, k), id(n, t + 1, k + 1), id(n, t, k + 1));
      side_face(g, 3, false, id(t, 0, k), id(t + 1, 0, k), id(t + 1, 0, k + 1), id(t, 0, k + 1));
      side_face(g, 4, false, id(t, n, k), id(t, n, k + 1), id(t + 1, n, k + 1), id(t + 1, n, k));
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      side_face(g, 5, false, id(i, j, 0), id(i, j + 1, 0), id(i + 1, j + 1, 0), id(i + 1, j, 0));
      side_face(g, 6, false, id(i, j, n), id(i + 1, j, n), id(i + 1, j + 1, n), id(i, j + 1, n));
    }
}

// ------------------------------------------------------------ record writer

FILE* out = nullptr;
bool big = false;
int real_size = 8;
bool fortran = false;

template <class T>
void put(const T* p, size_t n) {
  if (n == 0) return;  // empty sections: nothing to write (and no null buffer to fwrite)
  if (!big) {
    std::fwrite(p, sizeof(T), n, out);
    return;
  }
  std::vector<T> tmp(p, p + n);
  for (T& v : tmp) {
    unsigned char* b = reinterpret_cast<unsigned char*>(&v);
    std::reverse(b, b + sizeof(T));
  }
  std::fwrite(tmp.data(), sizeof(T), n, out);
}
void marker(int64_t len) {
  int32_t m = static_cast<int32_t>(len);
  if (fortran) put(&m, 1);
}
void reals(const std::vector<double>& v) {
  if (real_size == 8) {
    put(v.data(), v.size());
  } else {
    std::vector<float> f(v.begin(), v.end());
    put(f.data(), f.size());
  }
}

void write_ascii(const Grid& g) {
  std::fprintf(out, "%zu %zu %zu %zu %zu %zu %zu\n", g.xyz.size() / 3, g.trias.size() / 3,
               g.quads.size() / 4, g.tets.size() / 4, g.pyrs.size() / 5, g.pris.size() / 6,
               g.hexs.size() / 8);
  for (size_t i = 0; i < g.xyz.size(); i += 3)
    std::fprintf(out, "%.15g %.15g %.15g\n", g.xyz[i], g.xyz[i + 1], g.xyz[i + 2]);
  auto ints = [](const std::vector<int>& v, int per) {
    for (size_t i = 0; i < v.size(); i += per) {
      for (int c = 0; c < per; ++c) std::fprintf(out, c ? " %i" : "%i", v[i + c]);
      std::fputc('\n', out);
    }
  };
  ints(g.trias, 3);
  ints(g.quads, 4);
  ints(g.ids_t, 1);
  ints(g.ids_q, 1);
  ints(g.tets, 4);
  ints(g.pyrs, 5);
  ints(g.pris, 6);
  ints(g.hexs, 8);
  std::fprintf(out, "0\n");
  ints(g.vid_tet, 1);
  ints(g.vid_pyr, 1);
  ints(g.vid_pri, 1);
  ints(g.vid_hex, 1);
}

void write_binary(const Grid& g) {
  int32_t h[7] = {static_cast<int32_t>(g.xyz.size() / 3), static_cast<int32_t>(g.trias.size() / 3),
                  static_cast<int32_t>(g.quads.size() / 4), static_cast<int32_t>(g.tets.size() / 4),
                  static_cast<int32_t>(g.pyrs.size() / 5), static_cast<int32_t>(g.pris.size() / 6),
                  static_cast<int32_t>(g.hexs.size() / 8)};
  marker(28);
  put(h, 7);
  marker(28);
  int64_t len = static_cast<int64_t>(g.xyz.size()) * real_size +
                4 * static_cast<int64_t>(g.trias.size() + g.quads.size() + g.ids_t.size() +
                                         g.ids_q.size() + g.tets.size() + g.pyrs.size() +
                                         g.pris.size() + g.hexs.size());
  marker(len);
  reals(g.xyz);
  for (const auto* v : {&g.trias, &g.quads, &g.ids_t, &g.ids_q, &g.tets, &g.pyrs, &g.pris, &g.hexs})
    put(v->data(), v->size());
  marker(len);
  int32_t bl = 0;
  marker(4);
  put(&bl, 1);
  marker(4);
  int64_t ids = static_cast<int64_t>(g.vid_tet.size() + g.vid_pyr.size() + g.vid_pri.size() +
                                     g.vid_hex.size());
  marker(4 * ids);
  for (const auto* v : {&g.vid_tet, &g.vid_pyr, &g.vid_pri, &g.vid_hex}) put(v->data(), v->size());
  marker(4 * ids);
}

bool ends_with(const std::string& s, const std::string& t) {
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: gen_grid <n> <tet|mixed|checker|checkerpyr|surf> <file>\n");
    return 2;
  }
  n_cells = std::atoi(argv[1]);
  bool mixed = std::strcmp(argv[2], "mixed") == 0;
  bool surf = std::strcmp(argv[2], "surf") == 0;
  pyr_cubes = std::strcmp(argv[2], "checkerpyr") == 0;
  checker = pyr_cubes || std::strcmp(argv[2], "checker") == 0;
  std::string name = argv[3];
  if (n_cells < 1 || (!mixed && !surf && !checker && std::strcmp(argv[2], "tet") != 0) ||
      !ends_with(name, ".ugrid")) {
    std::fprintf(stderr, "gen_grid: bad arguments\n");
    return 2;
  }
  Grid g;
  if (surf)
    build_surf(g, n_cells);
  else
    build(g, n_cells, mixed);

  std::string stem = name.substr(0, name.size() - 6);
  std::string fmt;
  size_t dot = stem.rfind('.');
  if (dot != std::string::npos) fmt = stem.substr(dot);
  int code = 1;
  if (fmt == ".b8") code = 4;
  else if (fmt == ".lb8") code = -4;
  else if (fmt == ".b4") code = 5;
  else if (fmt == ".lb4") code = -5;
  else if (fmt == ".r8") code = 2;
  else if (fmt == ".lr8") code = -2;
  else if (fmt == ".r4") code = 3;
  else if (fmt == ".lr4") code = -3;
  out = std::fopen(name.c_str(), "wb");
  if (!out) {
    std::perror(name.c_str());
    return 1;
  }
  static char buf[1 << 20];
  std::setvbuf(out, buf, _IOFBF, sizeof buf);
  if (code == 1) {
    write_ascii(g);
  } else {
    int a = std::abs(code);
    big = code > 0;
    real_size = (a == 3 || a == 5) ? 4 : 8;
    fortran = a == 2 || a == 3;
    write_binary(g);
  }
  if (std::fclose(out) != 0) return 1;
  std::printf("%s: %zu nodes, %zu trias, %zu quads, %zu tets, %zu pyramids, %zu prisms, %zu hexes\n",
              name.c_str(), g.xyz.size() / 3, g.trias.size() / 3, g.quads.size() / 4,
              g.tets.size() / 4, g.pyrs.size() / 5, g.pris.size() / 6, g.hexs.size() / 8);
  return 0;
}

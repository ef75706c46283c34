// OpenFOAM polyMesh writer (see jx_cpp_foam.h).
//
// Memory: the extraction's entry arrays are compacted in place into one
// record per face (nodes, A, B) and shrunk; the cell-to-face lists, the
// new cell numbers and the face order are plain int arrays.  Cell centroids
// are computed when a face is oriented, not stored.
#include "jx_cpp/jx_cpp_foam.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <tuple>
#include <vector>

#include "jx/jx_message.h"
#include "jx/jx_text.h"
#include "jx_cpp/jx_cpp_faces.h"
#include "jx_cpp/jx_cpp_output.h"

namespace {

const char kWriteError[] = "*** ERROR : error writing OpenFOAM cellShape grid file ***";
const char kMallocError[] = "*** ERROR : unable to malloc OpenFOAM work arrays ***";

// Seven lines of 79 characters.
const char kBanner[] =
    "/*--------------------------------*- C++ -*----------------------------------*\\\n"
    "| =========                 |                                                 |\n"
    "| \\\\      /  F ield         | OpenFOAM: The Open Source CFD Toolbox           |\n"
    "|  \\\\    /   O peration     | Version:  1.7.1                                 |\n"
    "|   \\\\  /    A nd           | Web:      www.OpenFOAM.com                      |\n"
    "|    \\\\/     M anipulation  |                                                 |\n"
    "\\*---------------------------------------------------------------------------*/\n";

const char kSeparator[] =
    "// * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * //\n\n\n";
const char kClosingRule[] =
    "// ************************************************************************* //\n";

// Cell numbering of the extraction: tets, pyramids, prisms, hexes.
struct Cells {
  const GridArrays& g;
  int64_t first_pyr, first_pri, first_hex, total;
  explicit Cells(const GridArrays& grid)
      : g(grid),
        first_pyr(int64_t{grid.Number_of_Vol_Tets} + 1),
        first_pri(first_pyr + grid.Number_of_Vol_Pents_5),
        first_hex(first_pri + grid.Number_of_Vol_Pents_6),
        total(first_hex - 1 + grid.Number_of_Vol_Hexs) {}

  void prefetch(int64_t cell) const {
    if (cell < first_pyr) __builtin_prefetch(g.Vol_Tet_Connectivity[cell].data());
    else if (cell < first_pri) __builtin_prefetch(g.Vol_Pent_5_Connectivity[cell - first_pyr + 1].data());
    else if (cell < first_hex) __builtin_prefetch(g.Vol_Pent_6_Connectivity[cell - first_pri + 1].data());
    else __builtin_prefetch(g.Vol_Hex_Connectivity[cell - first_hex + 1].data());
  }

  Dbl3 centroid(int64_t cell) const {
    const int* n;
    int k;
    if (cell < first_pyr) {
      n = g.Vol_Tet_Connectivity[cell].data();
      k = 4;
    } else if (cell < first_pri) {
      n = g.Vol_Pent_5_Connectivity[cell - first_pyr + 1].data();
      k = 5;
    } else if (cell < first_hex) {
      n = g.Vol_Pent_6_Connectivity[cell - first_pri + 1].data();
      k = 6;
    } else {
      n = g.Vol_Hex_Connectivity[cell - first_hex + 1].data();
      k = 8;
    }
    Dbl3 m{0, 0, 0};
    for (int i = 0; i < k; ++i)
      for (int d = 0; d < 3; ++d) m[d] += g.Coordinates[n[i]][d];
    for (int d = 0; d < 3; ++d) m[d] /= k;
    return m;
  }
};

// ((p(b) - m) x (p(c) - m)) . (p(a) - m)
double orientation(const GridArrays& g, int a, int b, int c, const Dbl3& m) {
  const Dbl3& pa = g.Coordinates[a];
  const Dbl3& pb = g.Coordinates[b];
  const Dbl3& pc = g.Coordinates[c];
  const double u[3] = {pb[0] - m[0], pb[1] - m[1], pb[2] - m[2]};
  const double v[3] = {pc[0] - m[0], pc[1] - m[1], pc[2] - m[2]};
  const double w[3] = {pa[0] - m[0], pa[1] - m[1], pa[2] - m[2]};
  return (u[1] * v[2] - u[2] * v[1]) * w[0] + (u[2] * v[0] - u[0] * v[2]) * w[1] +
         (u[0] * v[1] - u[1] * v[0]) * w[2];
}

void put_header(JxTextWriter& w, const char* cls, const char* object, const char* note) {
  w.put_text(kBanner);
  w.put_text("FoamFile\n{\n    version     2.0;\n    format      ascii;\n    class       ");
  w.put_text(cls);
  w.put_text(";\n");
  if (note != nullptr) {
    w.put_text("    note        \"");
    w.put_text(note);
    w.put_text("\";\n");
  }
  w.put_text("    location    \"constant/polyMesh\";\n    object      ");
  w.put_text(object);
  w.put_text(";\n}\n");
  w.put_text(kSeparator);
}

void put_count(JxTextWriter& w, int64_t count) {
  w.put_int(count);
  w.put_text("\n(\n");
}

// The faces as one record each: tria faces in the tria entry array, quad
// faces in the quad entry array, owner field A and flag field B.
struct Faces {
  JxArray<TriaFaceEntry> tria;
  JxArray<QuadFaceEntry> quad;
  int64_t n_tria = 0, n_quad = 0;
  int64_t total() const { return n_tria + n_quad; }
  int& a(int64_t f) { return f < n_tria ? tria[f].owner : quad[f - n_tria].owner; }
  int& b(int64_t f) { return f < n_tria ? tria[f].flag : quad[f - n_tria].flag; }
};

template <class E>
bool pairs_match(const JxArray<E>& e, int64_t faces) {
  for (int64_t f = 0; f < faces; ++f) {
    const E& x = e[2 * f];
    const E& y = e[2 * f + 1];
    if (std::memcmp(&x, &y, sizeof(int) * (sizeof(E) / sizeof(int) - 2)) != 0) return false;
    if (x.owner < 0 && y.owner < 0) return false;
  }
  return true;
}

// One record per face pair: A the negated ID or the lower cell, B the cell
// or the higher cell.
template <class E>
void compact(JxArray<E>& e, int64_t faces) {
  for (int64_t f = 0; f < faces; ++f) {
    E x = e[2 * f];
    const int o1 = x.owner, o2 = e[2 * f + 1].owner;
    x.owner = o1 < 0 ? o1 : (o2 < 0 ? o2 : std::min(o1, o2));
    x.flag = o1 < 0 ? o2 : (o2 < 0 ? o1 : std::max(o1, o2));
    e[f] = x;
  }
}

int write_all(const std::string& dir, const GridArrays& g, Faces& fc, int n_ids,
              const JxArray<int>& id_value) {
  int err = 0;
  const Cells cells(g);
  const int64_t n_cells = cells.total;
  const int64_t n_faces = fc.total();

  // Cell-to-face lists (faces in face index order), each face with the cell
  // on its other side (0 for none): the walks below then never go back to
  // the face records, which are read at random otherwise.
  struct Ref {
    int face, cell;
  };
  JxArray<int64_t> start;
  JxArray<Ref> list;
  start.alloc(&err, n_cells + 2);
  int64_t refs = 0;
  for (int64_t f = 0; f < n_faces; ++f) refs += (fc.a(f) > 0) + 1;
  list.alloc(&err, refs);
  if (err > 0) {
    jx_error_message(kMallocError);
    return 1;
  }
  std::fill(start.data(), start.data() + n_cells + 2, int64_t{0});
  for (int64_t f = 0; f < n_faces; ++f) {
    if (fc.a(f) > 0) ++start[fc.a(f) + 1];
    ++start[fc.b(f) + 1];
  }
  for (int64_t c = 1; c <= n_cells + 1; ++c) start[c] += start[c - 1];
  for (int64_t f = 0; f < n_faces; ++f) {
    const int a = fc.a(f), b = fc.b(f);
    if (a > 0) {
      list[start[a]++] = Ref{static_cast<int>(f), b};
      list[start[b]++] = Ref{static_cast<int>(f), a};
    } else {
      list[start[b]++] = Ref{static_cast<int>(f), 0};
    }
  }
  // start[c] now ends the list of cell c; it begins at start[c - 1].

  // Breadth-first numbering.  A cell gets its number when first queued: with
  // a first-in-first-out queue that is the order of first removal too.
  JxArray<int> new_of, old_of;
  new_of.alloc(&err, n_cells + 1);
  old_of.alloc(&err, n_cells + 1);
  if (err > 0) {
    jx_error_message(kMallocError);
    return 1;
  }
  std::fill(new_of.data(), new_of.data() + n_cells + 1, -1);
  int64_t next = 0, head = 0;
  for (int64_t k = 1; k <= n_cells; ++k) {
    if (new_of[k] >= 0) continue;
    new_of[k] = static_cast<int>(next);
    old_of[next++] = static_cast<int>(k);
    while (head < next) {
      // Cells in the queue lie all over the lists: ask for those ahead.
      if (head + 16 < next) __builtin_prefetch(&start[old_of[head + 16] - 1]);
      if (head + 8 < next) __builtin_prefetch(&list[start[old_of[head + 8] - 1]]);
      const int64_t c = old_of[head++];
      for (int64_t i = start[c - 1]; i < start[c]; ++i) {
        const int64_t n = list[i].cell;
        if (n > 0 && n != c && new_of[n] < 0) {
          new_of[n] = static_cast<int>(next);
          old_of[next++] = static_cast<int>(n);
        }
      }
    }
  }

  // Internal faces by owner (lower new number), then neighbour; faces
  // between the same two cells by face index.
  JxArray<int> order;
  const int64_t n_internal = (refs - n_faces);
  order.alloc(&err, n_faces);
  if (err > 0) {
    jx_error_message(kMallocError);
    return 1;
  }
  int64_t w = 0;
  {
    std::pair<int, int> local[64];
    std::vector<std::pair<int, int>> big;
    for (int64_t nc = 0; nc < n_cells; ++nc) {
      if (nc + 16 < n_cells) __builtin_prefetch(&start[old_of[nc + 16] - 1]);
      if (nc + 8 < n_cells) __builtin_prefetch(&list[start[old_of[nc + 8] - 1]]);
      if (nc + 4 < n_cells) {
        const int64_t d = old_of[nc + 4];
        for (int64_t i = start[d - 1]; i < start[d]; ++i) __builtin_prefetch(&new_of[list[i].cell]);
      }
      const int64_t c = old_of[nc];
      int k = 0;
      bool use_big = start[c] - start[c - 1] > 64;
      if (use_big) big.clear();
      for (int64_t i = start[c - 1]; i < start[c]; ++i) {
        const int64_t n = list[i].cell;
        if (n <= 0 || new_of[n] <= nc) continue;
        std::pair<int, int> p{new_of[n], list[i].face};
        if (use_big) big.push_back(p);
        else local[k++] = p;
      }
      std::pair<int, int>* b = use_big ? big.data() : local;
      const int64_t cnt = use_big ? static_cast<int64_t>(big.size()) : k;
      std::sort(b, b + cnt);
      for (int64_t j = 0; j < cnt; ++j) order[w++] = b[j].second;
    }
  }
  if (w != n_internal) {
    // Only faces of a cell with itself (degenerate cells) are left out.
    jx_error_message("*** ERROR : unable to match faces in OpenFOAM grid data ***");
    return 1;
  }
  list.release();
  start.release();

  // New cell numbers (1-based); A the owner, B the neighbour; orient
  // against the owner's centroid.
  int64_t n_bnd_tria = 0, n_bnd_quad = 0;
  constexpr int64_t kAhead = 16;
  for (int64_t f = 0; f < n_faces; ++f) {
    // The cells of the faces ahead, read at random, asked for early.
    if (f + kAhead < n_faces) {
      const int a = fc.a(f + kAhead), b = fc.b(f + kAhead);
      __builtin_prefetch(&new_of[b]);
      cells.prefetch(b);
      if (a > 0) {
        __builtin_prefetch(&new_of[a]);
        cells.prefetch(a);
      }
    }
    int& a = fc.a(f);
    int& b = fc.b(f);
    int64_t owner_old = b;
    b = new_of[b] + 1;
    if (a > 0) {
      const int na = new_of[a] + 1;
      if (na < b) owner_old = a;
      a = na;
      if (a > b) std::swap(a, b);
    } else {
      (f < fc.n_tria ? n_bnd_tria : n_bnd_quad) += 1;
    }
    const Dbl3 m = cells.centroid(owner_old);
    if (f < fc.n_tria) {
      TriaFaceEntry& t = fc.tria[f];
      if (orientation(g, t.n1, t.n2, t.n3, m) < 0) std::swap(t.n2, t.n3);
    } else {
      QuadFaceEntry& q = fc.quad[f - fc.n_tria];
      if (orientation(g, q.n1, q.n2, q.n3, m) < 0) std::swap(q.n1, q.n3);
    }
  }
  new_of.release();
  old_of.release();

  // Boundary faces grouped by descending surface ID, trias before quads of
  // the same ID, each group sorted by its nodes.
  {
    int64_t bt = n_internal, bq = n_internal + n_bnd_tria;
    for (int64_t f = 0; f < n_faces; ++f) {
      if (fc.a(f) > 0) continue;
      order[f < fc.n_tria ? bt++ : bq++] = static_cast<int>(f);
    }
    int* tb = order.data() + n_internal;
    int* qb = tb + n_bnd_tria;
    std::sort(tb, qb, [&](int x, int y) {
      const TriaFaceEntry& p = fc.tria[x];
      const TriaFaceEntry& q = fc.tria[y];
      return std::tie(p.owner, p.n1, p.n2, p.n3) < std::tie(q.owner, q.n1, q.n2, q.n3);
    });
    std::sort(qb, qb + n_bnd_quad, [&](int x, int y) {
      const QuadFaceEntry& p = fc.quad[x - fc.n_tria];
      const QuadFaceEntry& q = fc.quad[y - fc.n_tria];
      return std::tie(p.owner, p.n1, p.n2, p.n3, p.n4) < std::tie(q.owner, q.n1, q.n2, q.n3, q.n4);
    });
    // Merge by negated ID, trias first on equal IDs.
    std::vector<int> merged;
    try {
      merged.reserve(static_cast<size_t>(n_bnd_tria + n_bnd_quad));
    } catch (const std::bad_alloc&) {
      jx_error_message(kMallocError);
      return 1;
    }
    int64_t i = 0, j = 0;
    while (i < n_bnd_tria || j < n_bnd_quad) {
      if (j >= n_bnd_quad || (i < n_bnd_tria && fc.a(tb[i]) <= fc.a(qb[j]))) merged.push_back(tb[i++]);
      else merged.push_back(qb[j++]);
    }
    std::copy(merged.begin(), merged.end(), tb);
  }

  // Write the five files; none replaces its old file unless all are good.
  JxOutputSet set;
  FILE* fp = set.open(dir + "points", "*** ERROR : unable to open OpenFOAM points file ***", kWriteError);
  if (fp == nullptr) return 1;
  bool ok = true;
  {
    JxTextWriter tw(fp);
    put_header(tw, "vectorField", "points", nullptr);
    put_count(tw, g.Number_of_Nodes);
    for (int64_t n = 1; n <= g.Number_of_Nodes; ++n) {
      tw.put_char('(');
      tw.put_g15(g.Coordinates[n][0]);
      tw.put_char(' ');
      tw.put_g15(g.Coordinates[n][1]);
      tw.put_char(' ');
      tw.put_g15(g.Coordinates[n][2]);
      tw.put_text(")\n");
    }
    tw.put_text("\n)\n\n\n");
    tw.put_text(kClosingRule);
    ok = tw.finish() && ok;
  }

  // Faces, owners and neighbours in one walk over the face order, the face
  // records a few dozen ahead asked for early (they are read at random).
  FILE* ff = set.open(dir + "faces", "*** ERROR : unable to open OpenFOAM faces file ***", kWriteError);
  if (ff == nullptr) return 1;
  const std::string note =
      jx_format("nPoints:%d  nCells:%lld  nFaces:%lld  nInternalFaces:%lld", g.Number_of_Nodes,
                static_cast<long long>(n_cells), static_cast<long long>(n_faces),
                static_cast<long long>(n_internal));
  FILE* fo = set.open(dir + "owner", "*** ERROR : unable to open OpenFOAM owner file ***", kWriteError);
  if (fo == nullptr) return 1;
  FILE* fn = set.open(dir + "neighbour", "*** ERROR : unable to open OpenFOAM neighbor file ***", kWriteError);
  if (fn == nullptr) return 1;
  {
    JxTextWriter tw(ff), to(fo), tn(fn);
    put_header(tw, "faceList", "faces", nullptr);
    put_header(to, "labelList", "owner", note.c_str());
    put_header(tn, "labelList", "neighbour", note.c_str());
    put_count(tw, n_faces);
    put_count(to, n_faces);
    put_count(tn, n_faces);
    constexpr int64_t kFacesAhead = 32;
    for (int64_t k = 0; k < n_faces; ++k) {
      if (k + kFacesAhead < n_faces) {
        const int64_t p = order[k + kFacesAhead];
        if (p < fc.n_tria) __builtin_prefetch(&fc.tria[p]);
        else __builtin_prefetch(&fc.quad[p - fc.n_tria]);
      }
      const int64_t f = order[k];
      int a, b;
      if (f < fc.n_tria) {
        const TriaFaceEntry& t = fc.tria[f];
        const int v[3] = {t.n1 - 1, t.n2 - 1, t.n3 - 1};
        tw.put_text("3(");
        tw.put_ints(v, 3);
        a = t.owner;
        b = t.flag;
      } else {
        const QuadFaceEntry& q = fc.quad[f - fc.n_tria];
        const int v[4] = {q.n1 - 1, q.n2 - 1, q.n3 - 1, q.n4 - 1};
        tw.put_text("4(");
        tw.put_ints(v, 4);
        a = q.owner;
        b = q.flag;
      }
      tw.put_text(")\n");
      if (a > 0) {
        to.put_int(a - 1);
        tn.put_int(b - 1);
      } else {
        to.put_int(b - 1);
        tn.put_text("-1");
      }
      to.put_char('\n');
      tn.put_char('\n');
    }
    tw.put_text(")\n\n\n");
    to.put_text(")\n\n\n");
    tn.put_text(")\n\n\n");
    tw.put_text(kClosingRule);
    to.put_text(kClosingRule);
    tn.put_text(kClosingRule);
    ok = tw.finish() && ok;
    ok = to.finish() && ok;
    ok = tn.finish() && ok;
  }

  FILE* fb = set.open(dir + "boundary", "*** ERROR : unable to open OpenFOAM boundary file ***", kWriteError);
  if (fb == nullptr) return 1;
  {
    JxTextWriter tw(fb);
    put_header(tw, "polyBoundaryMesh", "boundary", nullptr);
    // Patches: runs of equal ID in the boundary order.
    std::vector<std::pair<int, int64_t>> patches;  // (ID, faces)
    for (int64_t k = n_internal; k < n_faces; ++k) {
      const int id = -fc.a(order[k]);
      if (patches.empty() || patches.back().first != id) patches.emplace_back(id, 0);
      ++patches.back().second;
    }
    put_count(tw, static_cast<int64_t>(patches.size()));
    int64_t first = n_internal;
    for (const auto& [id, n] : patches) {
      tw.put_text("    fixedWalls");
      if (patches.size() > 1) {
        tw.put_char('_');
        tw.put_int(id);
      }
      tw.put_text("\n    {\n        type            wall;\n        nFaces          ");
      tw.put_int(n);
      tw.put_text(";\n        startFace       ");
      tw.put_int(first);
      tw.put_text(";\n    }\n");
      first += n;
    }
    tw.put_text(")\n\n\n");
    tw.put_text(kClosingRule);
    ok = tw.finish() && ok;
  }
  (void)n_ids;
  (void)id_value;
  if (!ok) {
    set.abort();
    jx_error_message(kWriteError);
    return 1;
  }
  return set.commit();
}

}  // namespace

const char* jx_cpp_foam_banner() { return kBanner; }

int jx_cpp_write_foam_grid_files(const std::string& Directory, const GridArrays& g) {
  // Surface IDs become negated cell numbers in the pairing.
  if (jx_cpp_check_surf_ids(g, 0) != 0) {
    jx_error_message("*** ERROR : surface IDs must be 1 or more for OpenFOAM grid files (use -idr) ***");
    return 1;
  }

  // Unique faces, each pair checked.
  Faces fc;
  int n_tria = 0, n_quad = 0, n_ids = 0;
  JxArray<int> id_value, id_count;
  if (jx_cpp_extract_grid_faces(g, &n_tria, &n_quad, &n_ids, id_value, id_count, fc.tria,
                                fc.quad) != 0) {
    jx_error_message("*** ERROR : unable to extract faces for OpenFOAM grid file ***");
    return 1;
  }
  if (!pairs_match(fc.tria, n_tria) || !pairs_match(fc.quad, n_quad)) {
    jx_error_message("*** ERROR : unable to match faces in OpenFOAM grid data ***");
    return 1;
  }
  if (int64_t{n_tria} + n_quad > INT_MAX) {
    jx_error_message(kMallocError);
    return 1;
  }

  // One record per face; the second half of each array is given back.
  compact(fc.tria, n_tria);
  compact(fc.quad, n_quad);
  int err = 0;
  fc.tria.resize(&err, n_tria);
  fc.quad.resize(&err, n_quad);
  fc.n_tria = n_tria;
  fc.n_quad = n_quad;
  try {
    return write_all(Directory, g, fc, n_ids, id_value);
  } catch (const std::bad_alloc&) {
    jx_error_message(kMallocError);
    return 1;
  }
}

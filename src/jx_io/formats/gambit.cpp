// GAMBIT neutral files: the boundary face search and the writer.
#include "jx_io/formats/gambit.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "jx/jx_message.h"
#include "jx_io/formats/face_groups.h"
#include "jx/jx_text.h"
#include "jx_io/jx_io_version.h"

namespace {

// ---------------------------------------------------------------- faces --

// Local faces of the elements in GAMBIT's face numbering, as 0-based
// positions in our element node lists.  Our node orders:
//
//   tet      1-2-3 base, 4 apex
//   pyramid  base cycle 1-2-5-4, apex 3
//   prism    trias (1,2,3) and (4,5,6), 1-4, 2-5, 3-6 lateral edges
//   hex      bottom 1-2-3-4, top 5-6-7-8
struct TriaFace {
  int n[3];
  int face;
};
struct QuadFace {
  int n[4];
  int face;
};

constexpr TriaFace kTetTrias[] = {
    {{0, 1, 2}, 1}, {{0, 1, 3}, 2}, {{1, 2, 3}, 3}, {{0, 2, 3}, 4}};
constexpr TriaFace kPyramidTrias[] = {
    {{0, 1, 2}, 2}, {{1, 2, 4}, 3}, {{2, 3, 4}, 4}, {{0, 2, 3}, 5}};
constexpr QuadFace kPyramidQuads[] = {{{0, 1, 4, 3}, 1}};
constexpr TriaFace kPrismTrias[] = {{{0, 1, 2}, 4}, {{3, 4, 5}, 5}};
constexpr QuadFace kPrismQuads[] = {
    {{0, 1, 4, 3}, 1}, {{1, 2, 5, 4}, 2}, {{0, 2, 5, 3}, 3}};
constexpr QuadFace kHexQuads[] = {{{0, 1, 5, 4}, 1}, {{1, 2, 6, 5}, 2}, {{2, 3, 7, 6}, 3},
                                  {{0, 3, 7, 4}, 4}, {{0, 1, 2, 3}, 5}, {{4, 5, 6, 7}, 6}};

// One kind of boundary face (trias or quads) and the sweeps that match it.
//   K          nodes per face (3 or 4)
//   faces      connectivity of the faces, 1..count
//   first      index of face 1 in the result arrays, less one
struct SweepState {
  int F = 0;                // largest boundary node
  JxArray<int> label;       // 1..F
  JxArray<unsigned char> used;  // 1..F
  JxArray<int> pending;     // faces not yet taken, in list order
};

// Matches the faces of one kind.  elements(f) runs f(element number, node
// list) for every element that may own such a face; match(element, labels)
// tests its faces.
template <int K, class Conn, class ForElements>
void sweep_faces(SweepState& s, int count, const Conn& faces, int first, JxArray<int>& Element,
                 JxArray<int>& Face, ForElements&& for_elements) {
  if (count <= 0) return;
  int64_t left = count;
  for (int i = 0; i < count; ++i) s.pending[i] = i + 1;
  const int F = s.F;
  while (left > 0) {
    // 1-2: take node-disjoint faces, in list order.
    std::fill(s.used.data() + 1, s.used.data() + F + 1, 0);
    int64_t taken = 0, kept = 0;
    // Taken faces move to the front of the pending list; the rest keep their
    // order behind them.
    JxArray<int>& p = s.pending;
    for (int64_t i = 0; i < left; ++i) {
      const int f = p[i];
      const auto& c = faces[f];
      bool free = true;
      for (int j = 0; j < K; ++j) free = free && s.used[c[j]] == 0;
      if (!free) {
        p[left + kept++] = f;  // scratch half: see allocation (2 x count)
        continue;
      }
      for (int j = 0; j < K; ++j) s.used[c[j]] = 1;
      p[taken++] = f;
    }
    // 3: label the nodes: a free node n gets count + n, a node of a taken
    // face gets that face's index.
    for (int n = 1; n <= F; ++n) s.label[n] = count + n;
    for (int64_t i = 0; i < taken; ++i) {
      const int f = p[i];
      for (int j = 0; j < K; ++j) s.label[faces[f][j]] = f;
    }
    // 4: one pass over the elements touching a boundary node.
    const int* label = s.label.data();
    auto lab = [label, F, count](int n) { return n <= F ? label[n] : n + count; };
    for_elements([&](int element, const int* nodes, const auto& table) {
      for (const auto& t : table) {
        const int l0 = lab(nodes[t.n[0]]);
        if (l0 > count) continue;
        bool same = true;
        for (int j = 1; j < K; ++j) same = same && lab(nodes[t.n[j]]) == l0;
        if (!same) continue;
        Element[first + l0] = element;
        Face[first + l0] = t.face;
      }
    });
    // The faces not taken become the pending list of the next sweep.
    for (int64_t i = 0; i < kept; ++i) p[i] = p[left + i];
    left = kept;
  }
}

// The elements of a kind with at least one node at or below F, the only
// ones that can own a boundary face: their numbers in list[0..n-1], found
// once for all sweeps.  n is -1 when there was no room for the list; every
// element is then tested in every sweep.
struct Candidates {
  JxArray<int> list;
  int64_t n = -1;
};

template <class Conn>
void find_candidates(const Conn& conn, int count, int F, Candidates& c) {
  auto touches = [&](int e) {
    const auto& x = conn[e];
    return *std::min_element(x.begin(), x.end()) <= F;
  };
  int64_t k = 0;
  for (int e = 1; e <= count; ++e) k += touches(e);
  int err = 0;
  c.list.alloc(&err, k);
  if (err > 0) return;
  c.n = 0;
  for (int e = 1; e <= count; ++e)
    if (touches(e)) c.list[c.n++] = e;
}

// Runs visit(element number, nodes, face table) for every element of a kind
// with at least one node at or below F.
template <class Conn, class Table, class Visit>
void visit_kind(const Conn& conn, const Candidates& cand, int count, int first_number, int F,
                const Table& table, Visit& visit) {
  if (cand.n >= 0) {
    for (int64_t i = 0; i < cand.n; ++i) {
      const int e = cand.list[i];
      visit(first_number + e, conn[e].data(), table);
    }
    return;
  }
  for (int e = 1; e <= count; ++e) {
    const auto& c = conn[e];
    if (*std::min_element(c.begin(), c.end()) > F) continue;
    visit(first_number + e, c.data(), table);
  }
}

}  // namespace

int jx3_find_gambit_boundary_faces(const GridArrays& g, JxArray<int>& Face_Number,
                                   JxArray<int>& Element_Number) {
  const int T = g.Number_of_Surf_Trias;
  const int Q = g.Number_of_Surf_Quads;
  const int64_t faces = static_cast<int64_t>(T) + Q;
  Face_Number.release();
  Element_Number.release();
  if (faces <= 0) return 0;

  // Boundary nodes: 1..F.
  SweepState s;
  for (int i = 1; i <= T; ++i)
    for (int n : g.Surf_Tria_Connectivity[i]) s.F = std::max(s.F, n);
  for (int i = 1; i <= Q; ++i)
    for (int n : g.Surf_Quad_Connectivity[i]) s.F = std::max(s.F, n);

  // Work storage and results.
  int err = 0;
  s.label.alloc_work(&err, static_cast<int64_t>(s.F) + 1);
  s.used.alloc_work(&err, static_cast<int64_t>(s.F) + 1);
  s.pending.alloc(&err, 2 * static_cast<int64_t>(std::max(T, Q)));
  Element_Number.alloc(&err, faces + 1);
  Face_Number.alloc(&err, faces + 1);
  if (err > 0) {
    Face_Number.release();
    Element_Number.release();
    jx_error_message("*** ERROR 100316 : unable to allocate required memory ***");
    return 100316;
  }
  Element_Number.fill(0);
  Face_Number.fill(0);

  const int nt = g.Number_of_Vol_Tets;
  const int np = g.Number_of_Vol_Pents_5;
  const int nq = g.Number_of_Vol_Pents_6;
  const int nh = g.Number_of_Vol_Hexs;
  const int F = s.F;

  // The elements that touch a boundary node, per kind.
  Candidates ct, cp, cq, ch;
  if (T > 0) find_candidates(g.Vol_Tet_Connectivity, nt, F, ct);
  find_candidates(g.Vol_Pent_5_Connectivity, np, F, cp);
  find_candidates(g.Vol_Pent_6_Connectivity, nq, F, cq);
  if (Q > 0) find_candidates(g.Vol_Hex_Connectivity, nh, F, ch);

  // Trias: faces of tets, pyramids and prisms.
  sweep_faces<3>(s, T, g.Surf_Tria_Connectivity, 0, Element_Number, Face_Number,
                 [&](auto visit) {
                   visit_kind(g.Vol_Tet_Connectivity, ct, nt, 0, F, kTetTrias, visit);
                   visit_kind(g.Vol_Pent_5_Connectivity, cp, np, nt, F, kPyramidTrias, visit);
                   visit_kind(g.Vol_Pent_6_Connectivity, cq, nq, nt + np, F, kPrismTrias, visit);
                 });
  // Quads: faces of pyramids, prisms and hexes.
  sweep_faces<4>(s, Q, g.Surf_Quad_Connectivity, T, Element_Number, Face_Number,
                 [&](auto visit) {
                   visit_kind(g.Vol_Pent_5_Connectivity, cp, np, nt, F, kPyramidQuads, visit);
                   visit_kind(g.Vol_Pent_6_Connectivity, cq, nq, nt + np, F, kPrismQuads, visit);
                   visit_kind(g.Vol_Hex_Connectivity, ch, nh, nt + np + nq, F, kHexQuads, visit);
                 });

  // Every face must have found its element.
  for (int64_t f = 1; f <= faces; ++f) {
    if (Element_Number[f] <= 0) {
      Face_Number.release();
      Element_Number.release();
      return -1;
    }
  }
  return 0;
}

namespace {

constexpr const char* kWriteError = "*** ERROR : error writing GAMBIT grid file ***";

int write_fail() {
  jx_error_message(kWriteError);
  return 1;
}

// GAMBIT element types, node counts, group names and the node order
// written, as 0-based positions in our node lists:
//
//   pyramid: ours has base 1-2-5-4 and apex 3; GAMBIT's has base 1-2-4-3
//            (in its own numbering) and apex 5, so its nodes are
//            ours 1 2 4 5 3.  (The mirror image 2 1 5 4 3 has the same
//            faces but turns every pyramid inside out: mesh checkers that
//            read GAMBIT files then find its faces wrongly oriented.)
//   hex:     ours runs round each quad (1-2-3-4); GAMBIT's runs in
//            lines (1-2, 3-4 across), so its nodes are ours 1 2 4 3 5 6 8 7.
struct KindOut {
  int type;
  const char* name;
  int nodes;
  int order[8];
};
constexpr KindOut kTet = {6, "tets", 4, {0, 1, 2, 3}};
constexpr KindOut kPyramid = {7, "pyramids", 5, {0, 1, 3, 4, 2}};
constexpr KindOut kPrism = {5, "prisms", 6, {0, 1, 2, 3, 4, 5}};
constexpr KindOut kHex = {4, "hexes", 8, {0, 1, 3, 2, 4, 5, 7, 6}};

template <class Conn>
void put_elements(JxTextWriter& out, const KindOut& k, const Conn& conn, int count, int first) {
  // "  <type>  <nodes> " between the element number and its nodes.
  const std::string middle = jx_format("  %i  %i ", k.type, k.nodes);
  for (int e = 1; e <= count; ++e) {
    out.put_int_w(first + e, 8);
    out.put_text(middle);
    const int* c = conn[e].data();
    for (int j = 0; j < k.nodes; ++j) {
      // The eighth hex node goes on a continuation line.
      if (j == 7) out.put_text("\n               ");
      out.put_int_w(c[k.order[j]], 8);
    }
    out.put_char('\n');
  }
}

// An element group: all elements of one kind, material 2, one flag (0).
void put_group(JxTextWriter& out, int group, const KindOut& k, int count, int first) {
  out.put_text("       ELEMENT GROUP 1.2.1\n");
  out.put_text("GROUP:");
  out.put_int_w(group, 11);
  out.put_text(" ELEMENTS:");
  out.put_int_w(count, 11);
  out.put_text(" MATERIAL:");
  out.put_int_w(2, 11);
  out.put_text(" NFLAGS:");
  out.put_int_w(1, 11);
  out.put_char('\n');
  const std::string name(k.name);
  out.put_text(std::string(32 - name.size(), ' '));
  out.put_text(name);
  out.put_char('\n');
  out.put_int_w(0, 8);
  out.put_char('\n');
  for (int e = 1; e <= count; ++e) {
    out.put_int_w(first + e, 8);
    if (e % 10 == 0 || e == count) out.put_char('\n');
  }
  out.put_text("ENDOFSECTION\n");
}

}  // namespace

int jx_io_write_gambit_grid_file(FILE* file, const GridArrays& g) {
  const int nt = g.Number_of_Vol_Tets;
  const int np = g.Number_of_Vol_Pents_5;
  const int nq = g.Number_of_Vol_Pents_6;
  const int nh = g.Number_of_Vol_Hexs;
  const int64_t elements = static_cast<int64_t>(nt) + np + nq + nh;

  // Boundary condition sets: one per surface ID and face kind, IDs in
  // ascending order.
  FaceGroups groups;
  if (int result = jx_io_group_faces_by_id(g, 100316, groups)) return result;
  int sets = 0;
  for (int r = 1; r <= groups.Number_of_IDs; ++r)
    sets += (groups.trias(r) > 0) + (groups.quads(r) > 0);
  const int groups_of_elements = (nt > 0) + (np > 0) + (nq > 0) + (nh > 0);

  JxTextWriter out(file);

  // Control section.
  char date[12], time_text[9];
  jx_date_time(date, time_text);
  out.put_text("        CONTROL INFO 1.2.1\n");
  out.put_text("** GAMBIT NEUTRAL FILE\n");
  out.put_text(jx_format("JX_IO : %s %s\n", JX_IO_VERSION_NUMBER, JX_IO_VERSION_DATE));
  out.put_text("PROGRAM:                           JX_IO     VERSION:   1.00\n");
  out.put_text(jx_format("%s %s\n", date, time_text));
  out.put_text("     NUMNP     NELEM     NGRPS    NBSETS     NDCFD     NDFVL\n");
  out.put_text(jx_format(" %9i %9lli %9i %9i         3         3\n", g.Number_of_Nodes,
                     static_cast<long long>(elements), groups_of_elements, sets));
  out.put_text("ENDOFSECTION\n");

  // Nodal coordinates.
  out.put_text("   NODAL COORDINATES 1.2.1\n");
  for (int n = 1; n <= g.Number_of_Nodes; ++n) {
    const Dbl3& x = g.Coordinates[n];
    out.put_int_w(n, 10);
    out.put_e(x[0], 12, 20);
    out.put_e(x[1], 12, 20);
    out.put_e(x[2], 12, 20);
    out.put_char('\n');
  }
  out.put_text("ENDOFSECTION\n");

  // Elements, then one group per kind present.
  out.put_text("      ELEMENTS/CELLS 1.2.1\n");
  put_elements(out, kTet, g.Vol_Tet_Connectivity, nt, 0);
  put_elements(out, kPyramid, g.Vol_Pent_5_Connectivity, np, nt);
  put_elements(out, kPrism, g.Vol_Pent_6_Connectivity, nq, nt + np);
  put_elements(out, kHex, g.Vol_Hex_Connectivity, nh, nt + np + nq);
  out.put_text("ENDOFSECTION\n");
  int group = 0;
  if (nt > 0) put_group(out, ++group, kTet, nt, 0);
  if (np > 0) put_group(out, ++group, kPyramid, np, nt);
  if (nq > 0) put_group(out, ++group, kPrism, nq, nt + np);
  if (nh > 0) put_group(out, ++group, kHex, nh, nt + np + nq);
  if (!out.finish()) return write_fail();

  // Boundary faces and their elements.
  JxArray<int> face_number, element_number;
  int result = jx3_find_gambit_boundary_faces(g, face_number, element_number);
  if (result > 0) return result;
  if (result < 0) {
    jx_error_message("*** ERROR : unable to find GAMBIT boundary faces ***");
    return 1;
  }

  // Element type of an element number.
  auto element_type = [&](int e) {
    if (e <= nt) return 6;
    if (e <= nt + np) return 7;
    if (e <= nt + np + nq) return 5;
    return 4;
  };
  for (int r = 1; r <= groups.Number_of_IDs; ++r) {
    for (int kind = 0; kind < 2; ++kind) {
      const int64_t first = kind == 0 ? groups.Tria_Start[r] : groups.Quad_Start[r];
      const int64_t count = kind == 0 ? groups.trias(r) : groups.quads(r);
      if (count == 0) continue;
      out.put_text(" BOUNDARY CONDITIONS 1.2.1\n");
      out.put_text(jx_format("BOUNDARY SURFACE %9i %s         1%10lli         0         0\n",
                         groups.ID[r], kind == 0 ? "TRIAS" : "QUADS",
                         static_cast<long long>(count)));
      for (int64_t i = first; i < first + count; ++i) {
        const int f = groups.Order[i];
        out.put_int_w(element_number[f], 10);
        out.put_int_w(element_type(element_number[f]), 5);
        out.put_int_w(face_number[f], 5);
        out.put_char('\n');
      }
      out.put_text("ENDOFSECTION\n");
    }
  }
  if (!out.finish()) return write_fail();
  return 0;
}

int jx_io_gambit_write_adapter(const GridWriteCall& call, const GridArrays& g) {
  return jx_io_write_gambit_grid_file(call.Stream, g);
}

// Cell face extraction (see jx_cpp_faces.h).
//
// The entries are sorted by their smallest node with one counting pass (the
// entries are generated twice: once to count each node's bucket, once to
// drop each entry into place, in listing order), then each bucket, which
// holds a few dozen entries, is sorted on its other fields with a stable
// sort.  The result is the order of a stable sort on (nodes, owner) at a
// fraction of a full comparison sort's cost, with one entry array in memory.
#include "jx_cpp/jx_cpp_faces.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <vector>

#include "jx/jx_message.h"

namespace {

constexpr int kNoCells = 347;
constexpr int kExtractError = 348;
constexpr int kMismatch = 349;
constexpr int kNoMemory = 100317;

int fail_no_memory() {
  jx_error_message("*** ERROR 100317 : unable to allocate required array space for face extraction ***");
  return kNoMemory;
}
int fail_mismatch() {
  jx_error_message("*** ERROR 349 : extracted cell faces are mismatched ***");
  return kMismatch;
}
int fail_extract() {
  jx_error_message("*** ERROR 348 : error extracting cell faces ***");
  return kExtractError;
}

// Face listings, as positions in the element's connectivity (0-based here).
constexpr int kTetTrias[4][3] = {{0, 1, 3}, {1, 2, 3}, {3, 2, 0}, {0, 2, 1}};
constexpr int kPyrTrias[4][3] = {{4, 1, 2}, {4, 2, 3}, {3, 2, 0}, {0, 2, 1}};
constexpr int kPyrQuads[1][4] = {{0, 1, 4, 3}};
constexpr int kPriTrias[2][3] = {{3, 4, 5}, {0, 2, 1}};
constexpr int kPriQuads[3][4] = {{0, 1, 4, 3}, {1, 2, 5, 4}, {3, 5, 2, 0}};
constexpr int kHexQuads[6][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6},
                                 {4, 7, 3, 0}, {4, 5, 6, 7}, {3, 2, 1, 0}};

struct Input {
  int n_surf_trias, n_surf_quads, n_tets, n_pyrs, n_pris, n_hexs;
  const int* surf_id;
  const Int3* surf_trias;
  const Int4* surf_quads;
  const Int4* tets;
  const Int5* pyrs;
  const Int6* pris;
  const Int8* hexs;
  int id(int64_t face) const { return surf_id ? surf_id[face] : 1; }
};

// Calls f(a, b, c, owner) for every tria entry in listing order.
template <class F>
void visit_trias(const Input& in, F&& f) {
  for (int i = 1; i <= in.n_surf_trias; ++i) {
    const Int3& t = in.surf_trias[i];
    f(t[0], t[1], t[2], -in.id(i));
  }
  int cell = 0;
  for (int i = 1; i <= in.n_tets; ++i) {
    const Int4& e = in.tets[i];
    ++cell;
    for (const auto& s : kTetTrias) f(e[s[0]], e[s[1]], e[s[2]], cell);
  }
  for (int i = 1; i <= in.n_pyrs; ++i) {
    const Int5& e = in.pyrs[i];
    ++cell;
    for (const auto& s : kPyrTrias) f(e[s[0]], e[s[1]], e[s[2]], cell);
  }
  for (int i = 1; i <= in.n_pris; ++i) {
    const Int6& e = in.pris[i];
    ++cell;
    for (const auto& s : kPriTrias) f(e[s[0]], e[s[1]], e[s[2]], cell);
  }
}

// Calls f(a, b, c, d, owner) for every quad entry in listing order.
template <class F>
void visit_quads(const Input& in, F&& f) {
  for (int i = 1; i <= in.n_surf_quads; ++i) {
    const Int4& q = in.surf_quads[i];
    f(q[0], q[1], q[2], q[3], -in.id(int64_t{in.n_surf_trias} + i));
  }
  int cell = in.n_tets;
  for (int i = 1; i <= in.n_pyrs; ++i) {
    const Int5& e = in.pyrs[i];
    ++cell;
    for (const auto& s : kPyrQuads) f(e[s[0]], e[s[1]], e[s[2]], e[s[3]], cell);
  }
  for (int i = 1; i <= in.n_pris; ++i) {
    const Int6& e = in.pris[i];
    ++cell;
    for (const auto& s : kPriQuads) f(e[s[0]], e[s[1]], e[s[2]], e[s[3]], cell);
  }
  for (int i = 1; i <= in.n_hexs; ++i) {
    const Int8& e = in.hexs[i];
    ++cell;
    for (const auto& s : kHexQuads) f(e[s[0]], e[s[1]], e[s[2]], e[s[3]], cell);
  }
}

bool tria_less(const TriaFaceEntry& a, const TriaFaceEntry& b) {
  if (a.n1 != b.n1) return a.n1 < b.n1;
  if (a.n2 != b.n2) return a.n2 < b.n2;
  if (a.n3 != b.n3) return a.n3 < b.n3;
  return a.owner < b.owner;
}
bool quad_less(const QuadFaceEntry& a, const QuadFaceEntry& b) {
  if (a.n1 != b.n1) return a.n1 < b.n1;
  if (a.n2 != b.n2) return a.n2 < b.n2;
  if (a.n3 != b.n3) return a.n3 < b.n3;
  if (a.n4 != b.n4) return a.n4 < b.n4;
  return a.owner < b.owner;
}
bool same_nodes(const TriaFaceEntry& a, const TriaFaceEntry& b) {
  return a.n1 == b.n1 && a.n2 == b.n2 && a.n3 == b.n3;
}
bool same_nodes(const QuadFaceEntry& a, const QuadFaceEntry& b) {
  return a.n1 == b.n1 && a.n2 == b.n2 && a.n3 == b.n3 && a.n4 == b.n4;
}

// Stable sort of one bucket: insertion sort for the usual few entries.
template <class E, class Less>
void sort_bucket(E* first, E* last, Less less) {
  if (last - first > 48) {
    std::stable_sort(first, last, less);
    return;
  }
  for (E* i = first + 1; i < last; ++i) {
    E v = *i;
    E* j = i;
    while (j > first && less(v, *(j - 1))) {
      *j = *(j - 1);
      --j;
    }
    *j = v;
  }
}

// Fills entries (count of them) sorted by (nodes, owner), ties in listing
// order.  visit calls its functor with raw nodes and owner, make builds the
// canonical entry, smallest gives the smallest node.  The array is made
// reserve entries longer (room to grow in place; its pages are not touched
// until used).  start is the caller's work array of max_node + 2 counts.
template <class E, class Visit, class Make, class Smallest, class Less>
int fill_sorted(int64_t count, int64_t reserve, int max_node, Visit visit, Make make,
                Smallest smallest, Less less, JxArray<int64_t>& start, JxArray<E>& entries) {
  int err = 0;
  entries.alloc(&err, count + reserve);
  if (err > 0) return fail_no_memory();
  if (count == 0) return 0;
  std::fill(start.data(), start.data() + max_node + 2, int64_t{0});
  visit([&](auto... args) { ++start[smallest(args...) + 1]; });
  for (int64_t v = 1; v <= int64_t{max_node} + 1; ++v) start[v] += start[v - 1];
  visit([&](auto... args) {
    E e = make(args...);
    entries[start[e.n1]++] = e;
  });
  // start[v] now ends bucket v (and starts bucket v + 1).
  int64_t first = 0;
  for (int v = 0; v <= max_node; ++v) {
    const int64_t last = start[v];
    if (last - first > 1) sort_bucket(entries.data() + first, entries.data() + last, less);
    first = last;
  }
  return 0;
}

// Pairs up sorted entries and calls f(i) for each entry i without a partner
// (ascending).
template <class E, class F>
void lone_entries(const JxArray<E>& e, int64_t count, F&& f) {
  int64_t i = 0;
  while (i < count) {
    if (i + 1 < count && same_nodes(e[i], e[i + 1])) {
      i += 2;
    } else {
      f(i);
      ++i;
    }
  }
}

// A lone cell tria: the position of its entry and the lone quad taking it
// up (kNoQuad until one does).  Positions and quads fit 32 bits: there are
// at most 2 x INT_MAX entries of each kind.
constexpr uint32_t kNoQuad = UINT32_MAX;
struct LoneTria {
  uint32_t at;
  uint32_t quad;
};
void set_lone(LoneTria& l, int64_t i) { l = LoneTria{static_cast<uint32_t>(i), kNoQuad}; }
void set_lone(uint32_t& l, int64_t i) { l = static_cast<uint32_t>(i); }

// Positions of the cell entries without a partner, in a list of their exact
// count (counted first: growing a list page by page is slow); lone_surface is set
// when a surface entry has none.  False when out of memory.  The counting
// walk also notes the positions in scratch (room for scratch_cap of them,
// may be none); when they all fit, they are copied from there instead of
// being found again by a second walk.
template <class E, class L>
bool lone_cell_entries(const JxArray<E>& e, int64_t count, JxArray<L>& list, int64_t* n,
                       bool* lone_surface, L* scratch = nullptr, int64_t scratch_cap = 0) {
  int64_t k = 0;
  lone_entries(e, count, [&](int64_t i) {
    if (e[i].owner > 0) {
      if (k < scratch_cap) set_lone(scratch[k], i);
      ++k;
    } else {
      *lone_surface = true;
    }
  });
  int err = 0;
  list.alloc_work(&err, k);  // whole huge-page extents: no small-page tail
  if (err > 0) return false;
  *n = k;
  if (k == 0) return true;
  if (k <= scratch_cap) {
    std::copy(scratch, scratch + k, list.data());
    return true;
  }
  k = 0;
  lone_entries(e, count, [&](int64_t i) {
    if (e[i].owner > 0) set_lone(list[k++], i);
  });
  return true;
}

// Every face is exactly one pair: entries 2f and 2f + 1 with equal nodes,
// not two surface faces, and no third entry with the same nodes.
template <class E>
bool pairs_sound(const JxArray<E>& e, int64_t count) {
  if (count % 2 != 0) return false;
  for (int64_t i = 0; i < count; i += 2) {
    if (!same_nodes(e[i], e[i + 1])) return false;
    if (e[i].owner < 0 && e[i + 1].owner < 0) return false;
    if (i + 2 < count && same_nodes(e[i + 1], e[i + 2])) return false;
  }
  return true;
}

TriaFaceEntry make_tria(int a, int b, int c, int owner) {
  int s = 0;
  if (b < a) { std::swap(a, b); ++s; }
  if (c < a) { std::swap(a, c); ++s; }
  if (c < b) { std::swap(b, c); ++s; }
  return TriaFaceEntry{a, b, c, owner, s & 1};
}

QuadFaceEntry make_quad(int a, int b, int c, int d, int owner) {
  const int n[4] = {a, b, c, d};
  int m = 0;
  for (int k = 1; k < 4; ++k)
    if (n[k] < n[m]) m = k;
  const int nb = n[(m + 1) & 3], nc = n[(m + 2) & 3], nd = n[(m + 3) & 3];
  if (nb < nd) return QuadFaceEntry{n[m], nb, nc, nd, owner, 0};
  return QuadFaceEntry{n[m], nd, nc, nb, owner, 1};
}

// The three-node subsets of a quad, each sorted.
void quad_subsets(const QuadFaceEntry& q, TriaFaceEntry out[4]) {
  const int n[4] = {q.n1, q.n2, q.n3, q.n4};
  for (int skip = 0; skip < 4; ++skip) {
    int v[3], k = 0;
    for (int j = 0; j < 4; ++j)
      if (j != skip) v[k++] = n[j];
    out[skip] = make_tria(v[0], v[1], v[2], 0);
  }
}

// A quad's three-node subset that leaves out the quad's smallest node, and
// the position of the quad in the lone quad list.
struct RestKey {
  int n1, n2, n3;
  uint32_t quad;
};

bool key_less(const TriaFaceEntry& e, const RestKey& k) {
  if (e.n1 != k.n1) return e.n1 < k.n1;
  if (e.n2 != k.n2) return e.n2 < k.n2;
  return e.n3 < k.n3;
}
bool key_equal(const TriaFaceEntry& e, const RestKey& k) {
  return e.n1 == k.n1 && e.n2 == k.n2 && e.n3 == k.n3;
}

// Sorts n keys by (nodes, quad) into out: a counting pass on the first
// node (start: the work array of max_node + 2 counts), then each bucket (a
// few keys) by insertion.
void sort_rest_keys(const RestKey* keys, RestKey* out, int64_t n, int max_node,
                    JxArray<int64_t>& start) {
  if (n == 0) return;
  std::fill(start.data(), start.data() + max_node + 2, int64_t{0});
  for (int64_t i = 0; i < n; ++i) ++start[keys[i].n1 + 1];
  for (int64_t v = 1; v <= int64_t{max_node} + 1; ++v) start[v] += start[v - 1];
  for (int64_t i = 0; i < n; ++i) out[start[keys[i].n1]++] = keys[i];
  auto less = [](const RestKey& a, const RestKey& b) {
    if (a.n2 != b.n2) return a.n2 < b.n2;
    if (a.n3 != b.n3) return a.n3 < b.n3;
    return a.quad < b.quad;
  };
  int64_t first = 0;
  for (int64_t v = 0; v <= max_node; ++v) {
    const int64_t last = start[v];
    if (last - first > 1) sort_bucket(out + first, out + last, less);
    first = last;
  }
}

// Finds the lone quad taking up each lone tria (see repair_non_conforming);
// keys and sorted are scratch for the nq keys of the subsets without the
// quad's first node.  Kept out of line: the caller may hand it scratch in
// the room after the tria entries, which it fills with entries afterwards.
[[gnu::noinline]] void find_takers(const JxArray<TriaFaceEntry>& tria,
                                   const JxArray<QuadFaceEntry>& quad,
                                   JxArray<LoneTria>& lone_trias, int64_t nt,
                                   const JxArray<uint32_t>& lone_quads, int64_t nq, int max_node,
                                   JxArray<int64_t>& start, RestKey* keys, RestKey* sorted) {
  auto take = [&](int64_t u, uint32_t k) {
    if (k < lone_trias[u].quad) lone_trias[u].quad = k;
  };
  int64_t n_rest = 0;
  int64_t t = 0;
  for (int64_t k = 0; k < nq; ++k) {
    const QuadFaceEntry& q = quad[lone_quads[k]];
    TriaFaceEntry sub[4];
    quad_subsets(q, sub);
    while (t < nt && tria[lone_trias[t].at].n1 < q.n1) ++t;
    for (const TriaFaceEntry& s : sub) {
      // Only the subset without the first position can miss its value.
      if (s.n1 != q.n1) {
        keys[n_rest++] = RestKey{s.n1, s.n2, s.n3, static_cast<uint32_t>(k)};
        continue;
      }
      for (int64_t u = t; u < nt; ++u) {
        const TriaFaceEntry& e = tria[lone_trias[u].at];
        if (e.n1 != q.n1) break;
        if (same_nodes(e, s)) take(u, static_cast<uint32_t>(k));
      }
    }
  }
  sort_rest_keys(keys, sorted, n_rest, max_node, start);
  t = 0;
  for (int64_t i = 0; i < n_rest && t < nt; ++i) {
    const RestKey& r = sorted[i];
    while (t < nt && key_less(tria[lone_trias[t].at], r)) ++t;
    if (t < nt && key_equal(tria[lone_trias[t].at], r)) take(t, r.quad);
  }
}

// The 2:1 repair: each lone cell quad takes up the lone cell trias whose
// nodes it holds (a tria under several quads goes to the first of them in
// key order); they gain its cell as their partner.  Returns 0, 349 or
// 100317.
//
// Both lists are in key order, so the lookups are merges, not searches: the
// subsets that hold the quad's smallest node (its first) begin with it and
// meet the lone trias of that first node in one walk over both lists; the
// subset that leaves it out is collected, sorted and merged afterwards.
//
// The tria array grows in place: the partners are added in one backward
// pass into the room after its entries (reserved when it was made, else
// obtained by resizing it), so that no second copy of the array is made.
int repair_non_conforming(int64_t& n_tria, int64_t& n_quad, JxArray<TriaFaceEntry>& tria,
                          JxArray<QuadFaceEntry>& quad, JxArray<LoneTria>& lone_trias, int64_t nt,
                          const JxArray<uint32_t>& lone_quads, int64_t nq, int max_node,
                          JxArray<int64_t>& start) {
  int err = 0;
  // Scratch space: the room after the tria entries that the partners fill
  // at the end (its pages are touched then anyway), where it is enough.
  const int64_t room_bytes =
      std::min(tria.size() - n_tria, nt) * static_cast<int64_t>(sizeof(TriaFaceEntry));
  char* const room = room_bytes > 0 ? reinterpret_cast<char*>(tria.data() + n_tria) : nullptr;
  {
    // The keys and their sorted copy.
    JxArray<RestKey> own_keys, own_sorted;
    RestKey* keys = nullptr;
    RestKey* sorted = nullptr;
    if (room_bytes >= 2 * nq * static_cast<int64_t>(sizeof(RestKey))) {
      keys = reinterpret_cast<RestKey*>(room);
      sorted = keys + nq;
    } else {
      own_keys.alloc(&err, nq);
      own_sorted.alloc(&err, nq);
      if (err > 0) return fail_no_memory();
      keys = own_keys.data();
      sorted = own_sorted.data();
    }
    find_takers(tria, quad, lone_trias, nt, lone_quads, nq, max_node, start, keys, sorted);
  }

  // Every lone tria is taken up, and every quad takes up one at least (a
  // quad with nothing to take up is an open cell face).
  {
    JxArray<char> own_takes;
    char* takes = room;
    if (room_bytes < nq) {
      own_takes.alloc(&err, nq);
      if (err > 0) return fail_no_memory();
      takes = own_takes.data();
    }
    std::fill(takes, takes + nq, char{0});
    for (int64_t u = 0; u < nt; ++u) {
      if (lone_trias[u].quad == kNoQuad) return fail_mismatch();
      takes[lone_trias[u].quad] = 1;
    }
    for (int64_t k = 0; k < nq; ++k)
      if (!takes[k]) return fail_mismatch();
  }

  // Each lone tria gains its partner next to it: the order of a stable sort
  // on (nodes, owner), the original entry first on equal owners.  Walking
  // down from the last lone tria, the entries after it move up by the
  // number of lone trias up to it.
  if (tria.size() < n_tria + nt) {
    tria.resize(&err, n_tria + nt);
    if (err > 0) return fail_no_memory();
  }
  {
    int64_t end = n_tria;  // entries [at + 1, end) still to move
    for (int64_t u = nt - 1; u >= 0; --u) {
      const int64_t p = lone_trias[u].at;
      for (int64_t i = end - 1; i > p; --i) tria[i + u + 1] = tria[i];
      const TriaFaceEntry e = tria[p];
      const TriaFaceEntry a{e.n1, e.n2, e.n3, quad[lone_quads[lone_trias[u].quad]].owner, e.flag};
      const bool added_first = a.owner < e.owner;
      tria[p + u] = added_first ? a : e;
      tria[p + u + 1] = added_first ? e : a;
      end = p;
    }
  }
  n_tria += nt;

  // Drop the quads, keeping the order of the others.
  int64_t w = 0;
  int64_t next = 0;
  for (int64_t i = 0; i < n_quad; ++i) {
    if (next < nq && lone_quads[next] == i) {
      ++next;
      continue;
    }
    quad[w++] = quad[i];
  }
  n_quad = w;
  return 0;
}

// Distinct surface IDs in ascending order with their face counts.
int count_surf_ids(const Input& in, int* n_ids, JxArray<int>& value, JxArray<int>& count) {
  const int64_t faces = int64_t{in.n_surf_trias} + in.n_surf_quads;
  int err = 0;
  if (faces == 0) {
    *n_ids = 0;
    value.release();
    count.release();
    return 0;
  }
  int lo = in.id(1), hi = lo;
  for (int64_t f = 2; f <= faces; ++f) {
    lo = std::min(lo, in.id(f));
    hi = std::max(hi, in.id(f));
  }
  const int64_t range = int64_t{hi} - lo + 1;
  std::vector<std::pair<int, int>> runs;  // (ID, faces)
  try {
    if (range <= faces + 1024) {
      // A table over the range when it is no wider than the faces.
      std::vector<int> per(static_cast<size_t>(range), 0);
      for (int64_t f = 1; f <= faces; ++f) ++per[static_cast<size_t>(in.id(f) - int64_t{lo})];
      for (int64_t k = 0; k < range; ++k)
        if (per[static_cast<size_t>(k)] > 0)
          runs.emplace_back(static_cast<int>(lo + k), per[static_cast<size_t>(k)]);
    } else {
      std::vector<int> ids(static_cast<size_t>(faces));
      for (int64_t f = 1; f <= faces; ++f) ids[static_cast<size_t>(f - 1)] = in.id(f);
      std::sort(ids.begin(), ids.end());
      for (size_t i = 0; i < ids.size();) {
        size_t j = i;
        while (j < ids.size() && ids[j] == ids[i]) ++j;
        runs.emplace_back(ids[i], static_cast<int>(j - i));
        i = j;
      }
    }
  } catch (const std::bad_alloc&) {
    return fail_no_memory();
  }
  const int64_t n = static_cast<int64_t>(runs.size());
  value.alloc(&err, n + 1);
  count.alloc(&err, n + 1);
  if (err > 0) return fail_no_memory();
  value[0] = count[0] = 0;
  for (int64_t k = 0; k < n; ++k) {
    value[k + 1] = runs[static_cast<size_t>(k)].first;
    count[k + 1] = runs[static_cast<size_t>(k)].second;
  }
  *n_ids = static_cast<int>(n);
  return 0;
}

// Checks IDs and node numbers; sets the largest node number.
bool input_sound(const Input& in, int* max_node) {
  int64_t faces = int64_t{in.n_surf_trias} + in.n_surf_quads;
  if (in.surf_id)
    for (int64_t f = 1; f <= faces; ++f)
      if (in.surf_id[f] < 1) return false;
  int lo = INT_MAX, hi = 0;
  auto scan = [&](const int* p, int64_t n) {
    for (int64_t k = 0; k < n; ++k) {
      lo = std::min(lo, p[k]);
      hi = std::max(hi, p[k]);
    }
  };
  if (in.n_surf_trias > 0) scan(in.surf_trias[1].data(), 3 * int64_t{in.n_surf_trias});
  if (in.n_surf_quads > 0) scan(in.surf_quads[1].data(), 4 * int64_t{in.n_surf_quads});
  if (in.n_tets > 0) scan(in.tets[1].data(), 4 * int64_t{in.n_tets});
  if (in.n_pyrs > 0) scan(in.pyrs[1].data(), 5 * int64_t{in.n_pyrs});
  if (in.n_pris > 0) scan(in.pris[1].data(), 6 * int64_t{in.n_pris});
  if (in.n_hexs > 0) scan(in.hexs[1].data(), 8 * int64_t{in.n_hexs});
  *max_node = hi;
  return lo >= 1;
}

}  // namespace

TriaFaceEntry jx_cpp_tria_face_entry(int a, int b, int c, int owner) {
  return make_tria(a, b, c, owner);
}
QuadFaceEntry jx_cpp_quad_face_entry(int a, int b, int c, int d, int owner) {
  return make_quad(a, b, c, d, owner);
}

int jx_cpp_extract_cell_faces(int Number_of_Surf_Quads, int Number_of_Surf_Trias,
                              int Number_of_Vol_Hexs, int Number_of_Vol_Pents_5,
                              int Number_of_Vol_Pents_6, int Number_of_Vol_Tets,
                              const int* Surf_ID, const Int4* Surf_Quad_Connectivity,
                              const Int3* Surf_Tria_Connectivity, const Int8* Vol_Hex_Connectivity,
                              const Int5* Vol_Pent_5_Connectivity,
                              const Int6* Vol_Pent_6_Connectivity,
                              const Int4* Vol_Tet_Connectivity, int* Number_of_Tria_Faces,
                              int* Number_of_Quad_Faces, int* Number_of_Surf_IDs,
                              JxArray<int>& Surf_ID_Value, JxArray<int>& Surf_ID_Face_Count,
                              JxArray<TriaFaceEntry>& Tria_Faces,
                              JxArray<QuadFaceEntry>& Quad_Faces) {
  Tria_Faces.release();
  Quad_Faces.release();
  Surf_ID_Value.release();
  Surf_ID_Face_Count.release();
  *Number_of_Surf_IDs = 0;

  // Check the input.
  const Input in{Number_of_Surf_Trias, Number_of_Surf_Quads, Number_of_Vol_Tets,
                 Number_of_Vol_Pents_5, Number_of_Vol_Pents_6, Number_of_Vol_Hexs,
                 Surf_ID, Surf_Tria_Connectivity, Surf_Quad_Connectivity,
                 Vol_Tet_Connectivity, Vol_Pent_5_Connectivity, Vol_Pent_6_Connectivity,
                 Vol_Hex_Connectivity};
  const int counts[] = {in.n_surf_trias, in.n_surf_quads, in.n_tets, in.n_pyrs, in.n_pris, in.n_hexs};
  for (int c : counts)
    if (c < 0) return fail_extract();
  const int64_t cells = int64_t{in.n_tets} + in.n_pyrs + in.n_pris + in.n_hexs;
  if (cells == 0) {
    jx_error_message("*** ERROR 347 : number of cells for face extraction are zero ***");
    return kNoCells;
  }
  if (cells > INT_MAX) return fail_extract();
  const int64_t T = int64_t{in.n_surf_trias} + 4 * int64_t{in.n_tets} + 4 * int64_t{in.n_pyrs} +
                    2 * int64_t{in.n_pris};
  const int64_t Q = int64_t{in.n_surf_quads} + in.n_pyrs + 3 * int64_t{in.n_pris} +
                    6 * int64_t{in.n_hexs};
  *Number_of_Tria_Faces = static_cast<int>(std::min<int64_t>(T / 2, INT_MAX));
  *Number_of_Quad_Faces = static_cast<int>(std::min<int64_t>(Q / 2, INT_MAX));
  if (T / 2 > INT_MAX || Q / 2 > INT_MAX) return fail_no_memory();
  int max_node = 0;
  if (!input_sound(in, &max_node)) return fail_extract();

  // Fill and sort the entries.
  auto visit_t = [&](auto&& f) { visit_trias(in, f); };
  auto visit_q = [&](auto&& f) { visit_quads(in, f); };
  auto min3 = [](int a, int b, int c, int) { return std::min(a, std::min(b, c)); };
  auto min4 = [](int a, int b, int c, int d, int) { return std::min(std::min(a, b), std::min(c, d)); };
  
  // Room for the partners of 2:1 interfaces: each lone tria gains one, and
  // a 2:1 quad usually covers two trias.  Only grids with cell trias and
  // cell quads can have such interfaces.
  const int64_t cell_trias = T - in.n_surf_trias, cell_quads = Q - in.n_surf_quads;
  const int64_t reserve = cell_quads > 0 ? std::min(cell_trias, 2 * cell_quads) : 0;
  JxArray<int64_t> start;  // counting-sort work array, shared by the sorts
  int err = 0;
  start.alloc_work(&err, int64_t{max_node} + 2);
  int result = err > 0 ? fail_no_memory() : 0;
  if (result == 0)
    result = fill_sorted(T, reserve, max_node, visit_t, make_tria, min3, tria_less, start,
                         Tria_Faces);
  if (result == 0)
    result = fill_sorted(Q, 0, max_node, visit_q, make_quad, min4, quad_less, start, Quad_Faces);

  // Pair up; repair 2:1 interfaces; every entry must end up in one pair.
  int64_t n_tria = T, n_quad = Q;
  if (result == 0) {
    try {
      JxArray<LoneTria> lone_t;
      JxArray<uint32_t> lone_q;
      int64_t n_lone_t = 0, n_lone_q = 0;
      bool lone_surface = false;
      // The room kept after the tria entries is scratch for the first list.
      LoneTria* scratch = reserve > 0 ? reinterpret_cast<LoneTria*>(Tria_Faces.data() + n_tria)
                                      : nullptr;
      const int64_t scratch_cap =
          reserve * static_cast<int64_t>(sizeof(TriaFaceEntry)) / static_cast<int64_t>(sizeof(LoneTria));
      if (!lone_cell_entries(Tria_Faces, n_tria, lone_t, &n_lone_t, &lone_surface, scratch,
                             scratch_cap) ||
          !lone_cell_entries(Quad_Faces, n_quad, lone_q, &n_lone_q, &lone_surface))
        result = fail_no_memory();
      if (lone_surface || (n_lone_q == 0 && n_lone_t > 0))
        result = fail_mismatch();
      else if (n_lone_q > 0)
        result = repair_non_conforming(n_tria, n_quad, Tria_Faces, Quad_Faces, lone_t, n_lone_t,
                                       lone_q, n_lone_q, max_node, start);
    } catch (const std::bad_alloc&) {
      result = fail_no_memory();
    }
  }
  
  start.release();
  if (result == 0 && (!pairs_sound(Tria_Faces, n_tria) || !pairs_sound(Quad_Faces, n_quad)))
    result = fail_mismatch();
  // Give back the room not used (shrinking keeps the block in place; a
  // refused shrink only keeps the room).
  if (result == 0) {
    int ignored = 0;
    if (Tria_Faces.size() > n_tria) Tria_Faces.resize(&ignored, n_tria);
    if (Quad_Faces.size() > n_quad) Quad_Faces.resize(&ignored, n_quad);
  }
  if (result == 0 && (n_tria / 2 > INT_MAX || n_quad / 2 > INT_MAX)) result = fail_no_memory();

  // Surface IDs in use.
  if (result == 0)
    result = count_surf_ids(in, Number_of_Surf_IDs, Surf_ID_Value, Surf_ID_Face_Count);
  
  if (result != 0) {
    Tria_Faces.release();
    Quad_Faces.release();
    Surf_ID_Value.release();
    Surf_ID_Face_Count.release();
    *Number_of_Surf_IDs = 0;
    return result;
  }
  *Number_of_Tria_Faces = static_cast<int>(n_tria / 2);
  *Number_of_Quad_Faces = static_cast<int>(n_quad / 2);
  return 0;
}

int jx_cpp_extract_grid_faces(const GridArrays& g, int* Number_of_Tria_Faces,
                              int* Number_of_Quad_Faces, int* Number_of_Surf_IDs,
                              JxArray<int>& Surf_ID_Value, JxArray<int>& Surf_ID_Face_Count,
                              JxArray<TriaFaceEntry>& Tria_Faces,
                              JxArray<QuadFaceEntry>& Quad_Faces) {
  return jx_cpp_extract_cell_faces(
      g.Number_of_Surf_Quads, g.Number_of_Surf_Trias, g.Number_of_Vol_Hexs,
      g.Number_of_Vol_Pents_5, g.Number_of_Vol_Pents_6, g.Number_of_Vol_Tets, g.Surf_ID.data(),
      g.Surf_Quad_Connectivity.data(), g.Surf_Tria_Connectivity.data(),
      g.Vol_Hex_Connectivity.data(), g.Vol_Pent_5_Connectivity.data(),
      g.Vol_Pent_6_Connectivity.data(), g.Vol_Tet_Connectivity.data(), Number_of_Tria_Faces,
      Number_of_Quad_Faces, Number_of_Surf_IDs, Surf_ID_Value, Surf_ID_Face_Count, Tria_Faces,
      Quad_Faces);
}

int jx_cpp_extract_exterior_faces(int Number_of_Vol_Hexs, int Number_of_Vol_Pents_5,
                                  int Number_of_Vol_Pents_6, int Number_of_Vol_Tets,
                                  const Int8* Vol_Hex_Connectivity,
                                  const Int5* Vol_Pent_5_Connectivity,
                                  const Int6* Vol_Pent_6_Connectivity,
                                  const Int4* Vol_Tet_Connectivity, int* Number_of_Tria_Faces,
                                  int* Number_of_Quad_Faces, JxArray<Int3>& Tria_Faces,
                                  JxArray<int>& Tria_Cell, JxArray<Int4>& Quad_Faces,
                                  JxArray<int>& Quad_Cell) {
  *Number_of_Tria_Faces = *Number_of_Quad_Faces = 0;
  Tria_Faces.release();
  Tria_Cell.release();
  Quad_Faces.release();
  Quad_Cell.release();
  const Input in{0, 0, Number_of_Vol_Tets, Number_of_Vol_Pents_5, Number_of_Vol_Pents_6,
                 Number_of_Vol_Hexs, nullptr, nullptr, nullptr, Vol_Tet_Connectivity,
                 Vol_Pent_5_Connectivity, Vol_Pent_6_Connectivity, Vol_Hex_Connectivity};
  if (in.n_tets < 0 || in.n_pyrs < 0 || in.n_pris < 0 || in.n_hexs < 0) return fail_extract();
  const int64_t cells = int64_t{in.n_tets} + in.n_pyrs + in.n_pris + in.n_hexs;
  if (cells == 0) {
    jx_error_message("*** ERROR 347 : number of cells for face extraction are zero ***");
    return kNoCells;
  }
  if (cells > INT_MAX) return fail_extract();
  int max_node = 0;
  if (!input_sound(in, &max_node)) return fail_extract();
  const int64_t T = 4 * int64_t{in.n_tets} + 4 * int64_t{in.n_pyrs} + 2 * int64_t{in.n_pris};
  const int64_t Q = int64_t{in.n_pyrs} + 3 * int64_t{in.n_pris} + 6 * int64_t{in.n_hexs};

  JxArray<TriaFaceEntry> tria;
  JxArray<QuadFaceEntry> quad;
  auto visit_t = [&](auto&& f) { visit_trias(in, f); };
  auto visit_q = [&](auto&& f) { visit_quads(in, f); };
  auto min3 = [](int a, int b, int c, int) { return std::min(a, std::min(b, c)); };
  auto min4 = [](int a, int b, int c, int d, int) { return std::min(std::min(a, b), std::min(c, d)); };
  JxArray<int64_t> start;
  int err0 = 0;
  start.alloc_work(&err0, int64_t{max_node} + 2);
  if (err0 > 0) return fail_no_memory();
  if (int r = fill_sorted(T, 0, max_node, visit_t, make_tria, min3, tria_less, start, tria))
    return r;
  if (int r = fill_sorted(Q, 0, max_node, visit_q, make_quad, min4, quad_less, start, quad))
    return r;
  start.release();

  // Runs of equal keys: one entry is an exterior face, two an internal one.
  std::vector<int64_t> lone_t, lone_q;
  try {
    auto runs = [](const auto& e, int64_t count, std::vector<int64_t>& lone) {
      for (int64_t i = 0; i < count;) {
        int64_t j = i + 1;
        while (j < count && same_nodes(e[i], e[j])) ++j;
        if (j - i > 2) return false;
        if (j - i == 1) lone.push_back(i);
        i = j;
      }
      return true;
    };
    if (!runs(tria, T, lone_t) || !runs(quad, Q, lone_q)) return fail_mismatch();

    // 2:1 interfaces: a lone quad and the lone trias on its nodes are inside.
    std::vector<char> inside_t(lone_t.size(), 0), inside_q(lone_q.size(), 0);
    auto key_less = [&](int64_t i, const TriaFaceEntry& k) {
      const TriaFaceEntry& e = tria[i];
      if (e.n1 != k.n1) return e.n1 < k.n1;
      if (e.n2 != k.n2) return e.n2 < k.n2;
      return e.n3 < k.n3;
    };
    for (size_t qi = 0; qi < lone_q.size() && !lone_t.empty(); ++qi) {
      TriaFaceEntry sub[4];
      quad_subsets(quad[lone_q[qi]], sub);
      for (const TriaFaceEntry& s : sub) {
        auto it = std::lower_bound(lone_t.begin(), lone_t.end(), s, key_less);
        if (it != lone_t.end() && same_nodes(tria[*it], s)) {
          inside_t[static_cast<size_t>(it - lone_t.begin())] = 1;
          inside_q[qi] = 1;
        }
      }
    }
    int64_t nt = 0, nq = 0;
    for (char c : inside_t) nt += !c;
    for (char c : inside_q) nq += !c;
    int err = 0;
    Tria_Faces.alloc(&err, nt);
    Tria_Cell.alloc(&err, nt);
    Quad_Faces.alloc(&err, nq);
    Quad_Cell.alloc(&err, nq);
    if (err > 0) {
      Tria_Faces.release();
      Tria_Cell.release();
      Quad_Faces.release();
      Quad_Cell.release();
      return fail_no_memory();
    }
    // Back to the listed orientation: the flag tells an odd permutation.
    int64_t w = 0;
    for (size_t i = 0; i < lone_t.size(); ++i) {
      if (inside_t[i]) continue;
      const TriaFaceEntry& e = tria[lone_t[i]];
      Tria_Faces[w] = e.flag ? Int3{e.n1, e.n3, e.n2} : Int3{e.n1, e.n2, e.n3};
      Tria_Cell[w++] = e.owner;
    }
    w = 0;
    for (size_t i = 0; i < lone_q.size(); ++i) {
      if (inside_q[i]) continue;
      const QuadFaceEntry& e = quad[lone_q[i]];
      Quad_Faces[w] = e.flag ? Int4{e.n1, e.n4, e.n3, e.n2} : Int4{e.n1, e.n2, e.n3, e.n4};
      Quad_Cell[w++] = e.owner;
    }
    *Number_of_Tria_Faces = static_cast<int>(nt);
    *Number_of_Quad_Faces = static_cast<int>(nq);
  } catch (const std::bad_alloc&) {
    return fail_no_memory();
  }
  return 0;
}

int jx_cpp_check_surf_ids(const GridArrays& g, int Consecutive) {
  const int64_t faces = int64_t{g.Number_of_Surf_Trias} + g.Number_of_Surf_Quads;
  if (!g.Surf_ID.present() || faces == 0) return 0;
  int hi = 0;
  for (int64_t f = 1; f <= faces; ++f) {
    if (g.Surf_ID[f] < 1) return 1;
    hi = std::max(hi, g.Surf_ID[f]);
  }
  if (!Consecutive) return 0;
  // 1..N without gaps: the largest ID is at most the faces, and each of
  // 1..largest occurs.
  if (hi > faces) return 1;
  try {
    std::vector<char> seen(static_cast<size_t>(hi) + 1, 0);
    for (int64_t f = 1; f <= faces; ++f) seen[static_cast<size_t>(g.Surf_ID[f])] = 1;
    for (int k = 1; k <= hi; ++k)
      if (!seen[static_cast<size_t>(k)]) return 1;
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}

// Fieldview unstructured grid files: formatted and C binary float layouts.
#include "jx_io/formats/fieldview.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "jx/jx_message.h"
#include "jx/jx_record.h"
#include "jx_io/formats/face_groups.h"
#include "jx/jx_text.h"

namespace {

constexpr const char* kWriteError = "*** ERROR : error writing Fieldview unstructured grid file ***";
constexpr int kAllocError = 100317;

int write_fail() {
  jx_error_message(kWriteError);
  return 1;
}

// Fieldview element types: the formatted type number, the binary header
// word (the type's base value, all wall bits 0) and the node order written,
// as 0-based positions in our node lists.  Ours: pyramid base 1-2-5-4 with
// apex 3, prism trias (1,2,3) and (4,5,6), hex bottom 1-2-3-4, top 5-6-7-8.
struct KindOut {
  int type;
  int header;
  int nodes;
  int order[8];
};
constexpr KindOut kTet = {1, 262144, 4, {0, 1, 2, 3}};
constexpr KindOut kHex = {2, 1048576, 8, {0, 1, 2, 3, 4, 5, 6, 7}};
constexpr KindOut kPrism = {3, 786432, 6, {4, 1, 0, 3, 2, 5}};
constexpr KindOut kPyramid = {4, 524288, 5, {1, 0, 3, 4, 2}};

// The dummy element of a grid without volume elements: a tet of node 1.
constexpr int kDummyTet[4] = {1, 1, 1, 1};

std::string type_name(int v) { return "patch  " + std::to_string(v); }

// ---------------------------------------------------------- formatted --

template <class Conn>
void put_elements(JxTextWriter& out, const KindOut& k, const Conn& conn, int count) {
  const std::string head = std::to_string(k.type) + " 1";
  for (int e = 1; e <= count; ++e) {
    out.put_text(head);
    const int* c = conn[e].data();
    for (int j = 0; j < k.nodes; ++j) {
      out.put_char(' ');
      out.put_int(c[k.order[j]]);
    }
    out.put_char('\n');
  }
}

int write_formatted(FILE* file, const GridArrays& g, int P, const FaceGroups& groups) {
  JxTextWriter out(file);
  out.put_text("FIELDVIEW_Grids 3 0\n");
  out.put_text("Grids 1\n");
  out.put_text(jx_format("Boundary Table %i\n", P));
  for (int v = 1; v <= P; ++v) out.put_text("0 0 1 " + type_name(v) + "\n");

  // Coordinates: the single-precision value, all its digits.
  out.put_text(jx_format("Nodes %i\n", g.Number_of_Nodes));
  for (int n = 1; n <= g.Number_of_Nodes; ++n) {
    for (int j = 0; j < 3; ++j) {
      if (j > 0) out.put_char(' ');
      out.put_g(static_cast<double>(static_cast<float>(g.Coordinates[n][j])), 9);
    }
    out.put_char('\n');
  }

  // Faces per boundary type (IDs that carry none write nothing).
  const int T = g.Number_of_Surf_Trias;
  out.put_text(jx_format("Boundary Faces %lli\n",
                     static_cast<long long>(T) + g.Number_of_Surf_Quads));
  for (int r = 1; r <= groups.Number_of_IDs; ++r) {
    const int v = groups.ID[r];
    for (int64_t i = groups.Tria_Start[r]; i < groups.Tria_Start[r + 1]; ++i) {
      const int f = groups.Order[i];
      const bool tria = f <= T;
      out.put_int(v);
      out.put_text(tria ? " 3" : " 4");
      const int* c = tria ? g.Surf_Tria_Connectivity[f].data()
                          : g.Surf_Quad_Connectivity[f - T].data();
      for (int j = 0; j < (tria ? 3 : 4); ++j) {
        out.put_char(' ');
        out.put_int(c[j]);
      }
      out.put_char('\n');
    }
  }

  // Elements: tets, hexes, prisms, pyramids.
  out.put_text("Elements\n");
  put_elements(out, kTet, g.Vol_Tet_Connectivity, g.Number_of_Vol_Tets);
  put_elements(out, kHex, g.Vol_Hex_Connectivity, g.Number_of_Vol_Hexs);
  put_elements(out, kPrism, g.Vol_Pent_6_Connectivity, g.Number_of_Vol_Pents_6);
  put_elements(out, kPyramid, g.Vol_Pent_5_Connectivity, g.Number_of_Vol_Pents_5);
  if (static_cast<int64_t>(g.Number_of_Vol_Tets) + g.Number_of_Vol_Hexs +
          g.Number_of_Vol_Pents_6 + g.Number_of_Vol_Pents_5 ==
      0)
    out.put_text("1 1 1 1 1 1\n");
  return out.finish() ? 0 : write_fail();
}

// ------------------------------------------------------------- binary --

bool put_ints(FILE* f, std::initializer_list<int> v) {
  return jxrec::write_ints(f, v.begin(), static_cast<int64_t>(v.size()));
}

// An 80-byte text: the text, then NUL bytes.
bool put_text80(FILE* f, const std::string& s) {
  char b[80];
  std::memset(b, 0, sizeof b);
  std::memcpy(b, s.data(), s.size() < 80 ? s.size() : 80);
  return std::fwrite(b, 1, 80, f) == 80;
}

// Every element of a kind as its header word and its nodes, in blocks.
template <class Conn>
bool put_element_block(FILE* f, const KindOut& k, const Conn& conn, int count) {
  if (count <= 0) return true;
  bool as_stored = true;
  for (int j = 0; j < k.nodes; ++j) as_stored = as_stored && k.order[j] == j;
  return jxrec::write_int_rows(f, conn[1].data(), count, k.nodes, as_stored ? nullptr : k.order,
                               &k.header);
}

int write_binary(FILE* file, const GridArrays& g, int P, const FaceGroups& groups) {
  const int N = g.Number_of_Nodes;
  const int T = g.Number_of_Surf_Trias;
  const int Q = g.Number_of_Surf_Quads;
  bool ok = put_ints(file, {66051}) && put_text80(file, "FIELDVIEW") && put_ints(file, {3, 0}) &&
            put_ints(file, {1, 0, 1}) && put_ints(file, {P});
  for (int v = 1; ok && v <= P; ++v) ok = put_ints(file, {0, 1}) && put_text80(file, type_name(v));
  ok = ok && put_ints(file, {1001, N});
  for (int j = 0; ok && j < 3; ++j)
    ok = jxrec::write_reals(file, 4, N, [&](int64_t i) { return g.Coordinates[i + 1][j]; });

  // Face blocks: for every v in 1..P, one for trias and one for quads as
  // long as the grid has faces of that kind (count 0 for an unused v).
  int r = 1;
  for (int v = 1; ok && v <= P; ++v) {
    const bool here = r <= groups.Number_of_IDs && groups.ID[r] == v;
    if (T > 0) {
      const int64_t first = here ? groups.Tria_Start[r] : 0;
      const int64_t n = here ? groups.trias(r) : 0;
      ok = put_ints(file, {1002, v, static_cast<int>(n)}) &&
           jxrec::write_int_values(file, 4 * n, [&](int64_t i) {
             const int j = static_cast<int>(i % 4);
             return j == 3 ? 0 : g.Surf_Tria_Connectivity[groups.Order[first + i / 4]][j];
           });
    }
    if (ok && Q > 0) {
      const int64_t first = here ? groups.Quad_Start[r] : 0;
      const int64_t n = here ? groups.quads(r) : 0;
      ok = put_ints(file, {1002, v, static_cast<int>(n)}) &&
           jxrec::write_int_values(file, 4 * n, [&](int64_t i) {
             return g.Surf_Quad_Connectivity[groups.Order[first + i / 4] - T][i % 4];
           });
    }
    if (here) ++r;
  }

  // Elements: counts, then tets, hexes, pyramids, prisms.
  const int64_t total = static_cast<int64_t>(g.Number_of_Vol_Tets) + g.Number_of_Vol_Hexs +
                        g.Number_of_Vol_Pents_6 + g.Number_of_Vol_Pents_5;
  ok = ok && put_ints(file, {1003, total == 0 ? 1 : g.Number_of_Vol_Tets, g.Number_of_Vol_Hexs,
                             g.Number_of_Vol_Pents_6, g.Number_of_Vol_Pents_5});
  if (total == 0) {
    ok = ok && put_ints(file, {kTet.header}) && jxrec::write_ints(file, kDummyTet, 4);
  } else {
    ok = ok && put_element_block(file, kTet, g.Vol_Tet_Connectivity, g.Number_of_Vol_Tets) &&
         put_element_block(file, kHex, g.Vol_Hex_Connectivity, g.Number_of_Vol_Hexs) &&
         put_element_block(file, kPyramid, g.Vol_Pent_5_Connectivity, g.Number_of_Vol_Pents_5) &&
         put_element_block(file, kPrism, g.Vol_Pent_6_Connectivity, g.Number_of_Vol_Pents_6);
  }
  return ok && std::fflush(file) == 0 && !std::ferror(file) ? 0 : write_fail();
}

}  // namespace

int jx_io_write_fieldview_grid_file(FILE* file, int format, const GridArrays& g) {
  if (format != 1 && format != 5) {
    jx_error_message(JX_IO_FIELDVIEW_FORMAT_ERROR);
    return 1;
  }
  // Boundary types 1..P; a face with an ID below 1 would have none.
  FaceGroups groups;
  if (int result = jx_io_group_faces_by_id(g, kAllocError, groups)) return result;
  if (groups.Number_of_IDs > 0 && groups.ID[1] < 1) {
    jx_error_message(
        "*** ERROR : surface IDs must be 1 or more for Fieldview unstructured files (use -idr) ***");
    return 1;
  }
  const int P = groups.Number_of_IDs > 0 ? groups.ID[groups.Number_of_IDs] : 0;
  return format == 1 ? write_formatted(file, g, P, groups) : write_binary(file, g, P, groups);
}

int jx_io_fieldview_write_adapter(const GridWriteCall& call, const GridArrays& g) {
  return jx_io_write_fieldview_grid_file(call.Stream, call.Format, g);
}

// Cobalt grid file writer (see cobalt.h).
#include "jx_io/formats/cobalt.h"

#include <cstdint>

#include "jx/jx_message.h"
#include "jx_io/formats/cell_faces.h"
#include "jx_io/formats/face_common.h"

namespace {

// Left and right cells of a face pair (a, b).  An internal face's nodes in
// key order point out of the cell whose entry has flag 0; a boundary face is
// turned by its cell's entry (the cell's listed order points out of it).
template <class E>
void left_right(const E& a, const E& b, int& left, int& right) {
  // A negative owner marks the boundary side. When a is that entry, b's flag alone picks the
  // sides; otherwise a's flag does and b takes the other side. Example: a.owner = -2, b = {owner
  // 15, flag 0} gives left 15, right -2.
  if (a.owner < 0) {
    left = b.flag == 1 ? a.owner : b.owner;
    right = b.flag == 1 ? b.owner : a.owner;
  } else {
    left = a.flag == 1 ? b.owner : a.owner;
    right = a.flag == 1 ? a.owner : b.owner;
  }
}

}  // namespace

int jx_io_write_cobalt_grid_file(FILE* stream, const GridArrays& g) {
  // Patches are numbered by surface ID.
  if (jx_cpp_check_surf_ids(g, 1) != 0) {
    jx_error_message("*** ERROR : surface IDs must be 1 to N without gaps for COBALT grid files (use -idr) ***");
    return 1;
  }
  int n_tria = 0, n_quad = 0, n_ids = 0;
  JxArray<int> id_value, id_count;
  JxArray<TriaFaceEntry> tria;
  JxArray<QuadFaceEntry> quad;
  if (jx_io_extract_cell_faces(g.Number_of_Surf_Quads, g.Number_of_Surf_Trias,
                               g.Number_of_Vol_Hexs, g.Number_of_Vol_Pents_5,
                               g.Number_of_Vol_Pents_6, g.Number_of_Vol_Tets, g.Surf_ID.data(),
                               g.Surf_Quad_Connectivity.data(), g.Surf_Tria_Connectivity.data(),
                               g.Vol_Hex_Connectivity.data(), g.Vol_Pent_5_Connectivity.data(),
                               g.Vol_Pent_6_Connectivity.data(), g.Vol_Tet_Connectivity.data(),
                               &n_tria, &n_quad, &n_ids, id_value, id_count, tria, quad) != 0) {
    jx_error_message("*** ERROR : unable to extract faces for COBALT grid file ***");
    return 1;
  }
  // Counted in 64 bits, then written as a 4-byte integer in the sizes record.
  const int64_t n_cells = int64_t{g.Number_of_Vol_Tets} + g.Number_of_Vol_Pents_5 +
                          g.Number_of_Vol_Pents_6 + g.Number_of_Vol_Hexs;

  FileOrderOut out(stream);
  // Header, sizes, nodes.
  out.marker(12);
  out.i4(3);
  out.i4(1);
  out.i4(n_ids);
  out.marker(12);
  out.marker(20);
  out.i4(g.Number_of_Nodes);
  out.i4(n_tria + n_quad);
  out.i4(static_cast<int32_t>(n_cells));
  out.i4(4);
  out.i4(6);
  out.marker(20);
  for (int n = 1; n <= g.Number_of_Nodes; ++n) {
    out.marker(24);
    out.r8(g.Coordinates[n][0]);
    out.r8(g.Coordinates[n][1]);
    out.r8(g.Coordinates[n][2]);
    out.marker(24);
  }
  // Faces, each pair checked.
  for (int64_t f = 0; f < n_tria; ++f) {
    const TriaFaceEntry& a = tria[2 * f];
    const TriaFaceEntry& b = tria[2 * f + 1];
    if (a.n1 != b.n1 || a.n2 != b.n2 || a.n3 != b.n3 || (a.owner < 0 && b.owner < 0)) {
      jx_error_message("*** ERROR : unable to match tria faces in COBALT grid data ***");
      return 1;
    }
    int left = 0, right = 0;
    left_right(a, b, left, right);
    // Tria face record: 3, three nodes, left, right, six integers or 24 bytes; the quad record
    // below adds a node for 28.
    out.marker(24);
    out.i4(3);
    out.i4(a.n1);
    out.i4(a.n2);
    out.i4(a.n3);
    out.i4(left);
    out.i4(right);
    out.marker(24);
  }
  for (int64_t f = 0; f < n_quad; ++f) {
    const QuadFaceEntry& a = quad[2 * f];
    const QuadFaceEntry& b = quad[2 * f + 1];
    if (a.n1 != b.n1 || a.n2 != b.n2 || a.n3 != b.n3 || a.n4 != b.n4 ||
        (a.owner < 0 && b.owner < 0)) {
      jx_error_message("*** ERROR : unable to match quad faces in COBALT grid data ***");
      return 1;
    }
    int left = 0, right = 0;
    left_right(a, b, left, right);
    out.marker(28);
    out.i4(4);
    out.i4(a.n1);
    out.i4(a.n2);
    out.i4(a.n3);
    out.i4(a.n4);
    out.i4(left);
    out.i4(right);
    out.marker(28);
  }
  // Write failures are only noticed here, after every record has been attempted.
  if (!out.ok()) {
    jx_error_message("*** ERROR : error writing COBALT grid file ***");
    return 1;
  }
  return 0;
}

int jx_io_cobalt_write_adapter(const GridWriteCall& c, const GridArrays& g) {
  return jx_io_write_cobalt_grid_file(c.Stream, g);
}

// CFD++ grid file set writer (see cfdpp.h).
#include "jx_io/formats/cfdpp.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <vector>

#include "jx/jx_message.h"
#include "jx_cpp/jx_cpp_output.h"
#include "jx_io/formats/face_common.h"

namespace {

// Cell records: a type code and the nodes in CFD++ order, as positions of
// the system's nodes (0-based here).
//
//   pyramid: system base 1-2-5-4, apex 3     CFD++: base 1-2-3-4, apex 5
//            written s2 s1 s5 s4 s3
//   hex:     system bottom 1-2-3-4 (a cycle) CFD++: bottom 1-2-4-3 in
//            written s1 s2 s4 s3 s5 s6 s8 s7        tensor (i, j) order
constexpr int kTetOrder[4] = {0, 1, 2, 3};
// Positions are 0-based into the system's cell; put_cells also turns node numbers 0-based.
// Example: pyramid {10, 11, 12, 13, 14} gives the record {6, 10, 9, 13, 12, 11}.
constexpr int kPyrOrder[5] = {1, 0, 4, 3, 2};
constexpr int kPriOrder[6] = {0, 1, 2, 3, 4, 5};
// Swapping the third and fourth node of each face turns the system's cyclic bottom and top into
// CFD++'s tensor order: hex {1..8} goes out as 1 2 4 3 5 6 8 7, less one each.
constexpr int kHexOrder[8] = {0, 1, 3, 2, 4, 5, 7, 6};
// Each code is the first integer of its cell record.
constexpr int kTetCode = 2, kPyrCode = 6, kPriCode = 1, kHexCode = 0;

template <class Cell, size_t N>
void put_cells(FileOrderOut& out, const JxArray<Cell>& cells, int count, int code,
               const int (&order)[N]) {
  // One record per cell: the type code, then N 0-based node numbers, written as N + 1 integers in
  // one call; a count of 0 writes nothing.
  int32_t rec[N + 1];
  rec[0] = code;
  for (int i = 1; i <= count; ++i) {
    for (size_t k = 0; k < N; ++k) rec[k + 1] = cells[i][static_cast<size_t>(order[k])] - 1;
    out.i4s(rec, N + 1);
  }
}

}  // namespace

int jx_io_write_cfdpp_grid_files(const std::string& Directory, const GridArrays& g) {
  // Summed in 64 bits so the limit checks below see the true totals instead of a wrapped int.
  const int64_t n_cells = int64_t{g.Number_of_Vol_Tets} + g.Number_of_Vol_Pents_5 +
                          g.Number_of_Vol_Pents_6 + g.Number_of_Vol_Hexs;
  if (n_cells == 0) {
    jx_error_message("*** ERROR : CFD++ grid data must include volume elements ***");
    return 1;
  }
  const int64_t refs = 4 * int64_t{g.Number_of_Vol_Tets} + 5 * int64_t{g.Number_of_Vol_Pents_5} +
                       6 * int64_t{g.Number_of_Vol_Pents_6} + 8 * int64_t{g.Number_of_Vol_Hexs};
  const int64_t n_faces = int64_t{g.Number_of_Surf_Trias} + g.Number_of_Surf_Quads;
  // Every one of these totals is written as a 4-byte integer (3 * nodes is the nodesin.bin header
  // value), so all are checked before any file is opened.
  if (n_cells > INT32_MAX || refs > INT32_MAX || 3 * int64_t{g.Number_of_Nodes} > INT32_MAX ||
      n_faces > INT32_MAX) {
    jx_error_message("*** ERROR : error writing CFD++ cellsin.bin file ***");
    return 1;
  }

  // Boundary numbers: the distinct IDs in ascending order.
  std::vector<int> ids;
  try {
    ids.reserve(static_cast<size_t>(n_faces));
    // Without Surf_ID every face counts as ID 1, giving a single boundary number 1.
    for (int64_t f = 1; f <= n_faces; ++f) ids.push_back(g.Surf_ID.present() ? g.Surf_ID[f] : 1);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  } catch (const std::bad_alloc&) {
    jx_error_message("*** ERROR : unable to malloc CFD++ work array ***");
    return 1;
  }
  auto number = [&](int64_t f) {
    const int id = g.Surf_ID.present() ? g.Surf_ID[f] : 1;
    // lower_bound always lands on an exact match, since every face's ID was put into ids above.
    return static_cast<int>(std::lower_bound(ids.begin(), ids.end(), id) - ids.begin()) + 1;
  };

  // The set is only made final by commit at the end; each early return below skips it.
  JxOutputSet set;
  const char kCellsError[] = "*** ERROR : error writing CFD++ cellsin.bin file ***";
  const char kNodesError[] = "*** ERROR : error writing CFD++ nodesin.bin file ***";
  const char kBcError[] = "*** ERROR : error writing CFD++ exbcsin.bin file ***";

  FILE* fc = set.open(Directory + "cellsin.bin", "*** ERROR : unable to open CFD++ cellsin.bin file ***",
                      kCellsError);
  if (fc == nullptr) return 1;
  {
    FileOrderOut out(fc);
    out.i4(0);
    out.i4(static_cast<int32_t>(n_cells));
    // Header: 0, the cell count, then the total node references of all cells.
    out.i4(static_cast<int32_t>(refs));
    put_cells(out, g.Vol_Tet_Connectivity, g.Number_of_Vol_Tets, kTetCode, kTetOrder);
    put_cells(out, g.Vol_Pent_5_Connectivity, g.Number_of_Vol_Pents_5, kPyrCode, kPyrOrder);
    put_cells(out, g.Vol_Pent_6_Connectivity, g.Number_of_Vol_Pents_6, kPriCode, kPriOrder);
    put_cells(out, g.Vol_Hex_Connectivity, g.Number_of_Vol_Hexs, kHexCode, kHexOrder);
    if (!out.ok()) {
      jx_error_message(kCellsError);
      return 1;
    }
  }

  FILE* fn = set.open(Directory + "nodesin.bin", "*** ERROR : unable to open CFD++ nodesin.bin file ***",
                      kNodesError);
  if (fn == nullptr) return 1;
  {
    FileOrderOut out(fn);
    out.i4(0);
    out.i4(g.Number_of_Nodes);
    out.i4(3 * g.Number_of_Nodes);
    for (int n = 1; n <= g.Number_of_Nodes; ++n) {
      // Each node record is an integer 0 followed by x, y and z as 8-byte reals.
      out.i4(0);
      out.r8(g.Coordinates[n][0]);
      out.r8(g.Coordinates[n][1]);
      out.r8(g.Coordinates[n][2]);
    }
    if (!out.ok()) {
      jx_error_message(kNodesError);
      return 1;
    }
  }

  FILE* fb = set.open(Directory + "exbcsin.bin", "*** ERROR : unable to open CFD++ exbcsin.bin file ***",
                      kBcError);
  if (fb == nullptr) return 1;
  {
    FileOrderOut out(fb);
    out.i4(0);
    out.i4(static_cast<int32_t>(n_faces));
    // Each face record: its boundary number twice, its node count, then its 0-based nodes. Trias
    // come first, so quad q is surface face Number_of_Surf_Trias + q, which is why number() gets
    // that index.
    for (int f = 1; f <= g.Number_of_Surf_Trias; ++f) {
      const int b = number(f);
      out.i4(b);
      out.i4(b);
      out.i4(3);
      for (int k = 0; k < 3; ++k) out.i4(g.Surf_Tria_Connectivity[f][static_cast<size_t>(k)] - 1);
    }
    for (int q = 1; q <= g.Number_of_Surf_Quads; ++q) {
      const int b = number(int64_t{g.Number_of_Surf_Trias} + q);
      out.i4(b);
      out.i4(b);
      out.i4(4);
      for (int k = 0; k < 4; ++k) out.i4(g.Surf_Quad_Connectivity[q][static_cast<size_t>(k)] - 1);
    }
    if (!out.ok()) {
      jx_error_message(kBcError);
      return 1;
    }
  }
  return set.commit();
}

int jx_io_cfdpp_write_adapter(const GridWriteCall& c, const GridArrays& g) {
  // The directory keeps its trailing slash: "out/grid" gives "out/", and a name without a slash
  // gives "" (current directory).
  const size_t slash = c.Data_File_Name.rfind('/');
  return jx_io_write_cfdpp_grid_files(
      slash == std::string::npos ? std::string() : c.Data_File_Name.substr(0, slash + 1), g);
}

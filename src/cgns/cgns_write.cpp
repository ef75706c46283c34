// CGNS writer: one base, one unstructured zone, boundary sections grouped by
// surface ID, volume sections by kind.  The library writes by path: the file
// is written under the safe-output temporary name and put in place after
// the library has closed it.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <new>
#include <cstdio>
#include <string>
#include <vector>

#include <cgnslib.h>

#include "cgns/cgns_library.h"

#include "cgns/cgns.h"
#include "cgns/cgns_common.h"
#include "jx/jx_message.h"
#include "jx/jx_output.h"

namespace {

constexpr const char* kOpenError = "*** ERROR : unable to open CGNS grid file ***";
constexpr const char* kWriteError = "*** ERROR : error writing CGNS grid file ***";
constexpr const char* kTagsWriteError =
    "*** ERROR : error writing CGNS grid file using TAGS file info ***";
constexpr const char* kWorkError = "*** ERROR : unable to malloc CGNS I/O work array ***";

// The surface ID of face f (1-based over trias, then quads); 1 without IDs.
int face_id(const GridArrays& g, int64_t f) { return g.Surf_ID.present() ? g.Surf_ID[f] : 1; }

// The boundary faces of one kind grouped by surface ID: the distinct IDs in
// ascending order, and for each the faces in their stored order.  Found by
// sorting, so the cost does not depend on the spread of the ID values.
struct IdGroups {
  std::vector<int> IDs;         // distinct IDs, ascending
  std::vector<int64_t> First;   // IDs.size() + 1 offsets into Faces
  std::vector<int> Faces;       // face numbers (1-based within the kind)
};

int group_by_id(const GridArrays& g, int64_t first_face, int64_t n, IdGroups& out) {
  try {
    out.IDs.resize(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) out.IDs[static_cast<size_t>(i)] = face_id(g, first_face + i);
    std::sort(out.IDs.begin(), out.IDs.end());
    out.IDs.erase(std::unique(out.IDs.begin(), out.IDs.end()), out.IDs.end());
    out.IDs.shrink_to_fit();
    const size_t k = out.IDs.size();
    out.First.assign(k + 1, 0);
    out.Faces.resize(static_cast<size_t>(n));
    std::vector<int> slot(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
      const int id = face_id(g, first_face + i);
      const size_t j = static_cast<size_t>(
          std::lower_bound(out.IDs.begin(), out.IDs.end(), id) - out.IDs.begin());
      slot[static_cast<size_t>(i)] = static_cast<int>(j);
      ++out.First[j + 1];
    }
    for (size_t j = 0; j < k; ++j) out.First[j + 1] += out.First[j];
    std::vector<int64_t> next(out.First.begin(), out.First.end() - 1);
    for (int64_t i = 0; i < n; ++i)
      out.Faces[static_cast<size_t>(next[static_cast<size_t>(slot[static_cast<size_t>(i)])]++)] =
          static_cast<int>(i + 1);
  } catch (...) {
    return 1;
  }
  return 0;
}

// The tags name of an ID, or null.
const char* tag_name(const std::vector<CgnsTag>& tags, int id) {
  auto it = std::lower_bound(tags.begin(), tags.end(), id,
                             [](const CgnsTag& t, int v) { return t.ID < v; });
  return (it != tags.end() && it->ID == id) ? it->Name : nullptr;
}

// Writes one section of n elements from the connectivity at data (n * npe
// ints, in file order).  Element numbers run on in *next.
int write_section(int fn, const char* name, int kind, const int* data, int64_t n,
                  int64_t* next) {
  const cgsize_t start = static_cast<cgsize_t>(*next);
  const cgsize_t end = static_cast<cgsize_t>(*next + n - 1);
  int S = 0;
  int r;
  if constexpr (sizeof(cgsize_t) == sizeof(int)) {
    r = JX_CG(cg_section_write)(fn, 1, 1, name, kCgnsTypes[kind], start, end, 0,
                         reinterpret_cast<const cgsize_t*>(data), &S);
  } else {
    std::vector<cgsize_t> wide(data, data + n * kCgnsNodes[kind]);
    r = JX_CG(cg_section_write)(fn, 1, 1, name, kCgnsTypes[kind], start, end, 0, wide.data(), &S);
  }
  *next += n;
  return r == CG_OK ? 0 : 1;
}

// The boundary sections of one kind: one per surface ID in ascending order.
int write_boundary(int fn, const GridArrays& g, int kind, int tags_in_use,
                   const std::vector<CgnsTag>& tags, int64_t* next) {
  const int64_t n = cgns_kind_count(g, kind);
  if (n == 0) return 0;
  const int npe = kCgnsNodes[kind];
  const int64_t first_face = kind == kCgnsQuad ? g.Number_of_Surf_Trias + 1 : 1;
  const char* write_error = tags_in_use ? kTagsWriteError : kWriteError;
  IdGroups groups;
  if (group_by_id(g, first_face, n, groups) != 0) return cgns_fail(kWorkError);
  const int* conn = cgns_kind_data(g, kind);

  // Faces of one ID in stored order, gathered into a work array unless the
  // kind has a single ID (then it is written from the grid array itself).
  JxArray<int> work;
  if (groups.IDs.size() > 1) {
    int err = 0;
    work.alloc(&err, n * npe);
    if (err > 0) return cgns_fail(kWorkError);
    for (int64_t i = 0; i < n; ++i) {
      const int64_t f = groups.Faces[static_cast<size_t>(i)];
      std::copy(conn + f * npe, conn + (f + 1) * npe, work.data() + i * npe);
    }
  }
  for (size_t j = 0; j < groups.IDs.size(); ++j) {
    const int id = groups.IDs[j];
    const char* tag = tags_in_use ? tag_name(tags, id) : nullptr;
    // Section names are at most 32 characters: longer ones are cut.
    std::string name = std::string(kind == kCgnsTria ? "Tria-" : "Quad-") +
                       std::to_string(id) + "-" + (tag ? tag : "Bndry");
    if (name.size() > 32) name.resize(32);
    const int64_t a = groups.First[j], b = groups.First[j + 1];
    const int* data = work.present() ? work.data() + a * npe : conn + npe;
    if (write_section(fn, name.c_str(), kind, data, b - a, next) != 0) return cgns_fail(write_error);
  }
  return 0;
}

// The volume sections, each only when the grid has cells of its kind.
int write_volume(int fn, const GridArrays& g, int64_t* next) {
  static const char* const kNames[kCgnsKinds] = {"", "", "Tets", "Pyramids", "Prisms", "Hexs"};
  for (int k = kCgnsTet; k < kCgnsKinds; ++k) {
    const int64_t n = cgns_kind_count(g, k);
    if (n == 0) continue;
    const int* conn = cgns_kind_data(g, k) + kCgnsNodes[k];
    JxArray<Int5> permuted;
    if (k == kCgnsPyramid) {
      // The caller's array stays as it is: pyramids go out from a copy in
      // the file's node order.
      int err = 0;
      permuted.alloc(&err, n);
      if (err > 0) return cgns_fail(kWorkError);
      for (int64_t i = 0; i < n; ++i)
        cgns_pyramid_to_file(g.Vol_Pent_5_Connectivity[i + 1].data(), permuted[i].data());
      conn = permuted[0].data();
    }
    if (write_section(fn, kNames[k], k, conn, n, next) != 0) return cgns_fail(kWriteError);
  }
  return 0;
}

// Base, zone, coordinates and sections into the open file fn.
int write_grid(int fn, const GridArrays& g, int tags_in_use, const std::vector<CgnsTag>& tags,
               int64_t total) {
  // Base and zone: vertices, all elements (faces included), no boundary
  // vertices.
  int B = 0, Z = 0;
  if (JX_CG(cg_base_write)(fn, "Base", 3, 3, &B) != CG_OK) return cgns_fail(kWriteError);
  cgsize_t size[3] = {static_cast<cgsize_t>(g.Number_of_Nodes), static_cast<cgsize_t>(total), 0};
  if (JX_CG(cg_zone_write)(fn, B, "Zone 1", size, CGNS_ENUMV(Unstructured), &Z) != CG_OK)
    return cgns_fail(kWriteError);

  // Coordinates, one component at a time through a work array.
  {
    const int N = g.Number_of_Nodes;
    JxArray<double> work;
    int err = 0;
    work.alloc(&err, N);
    if (err > 0) return cgns_fail(kWorkError);
    static const char* const kNames[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
    for (int c = 0; c < 3; ++c) {
      const Dbl3* xyz = g.Coordinates.data();
      for (int i = 0; i < N; ++i) work[i] = xyz[i + 1][c];
      int C = 0;
      if (JX_CG(cg_coord_write)(fn, B, Z, CGNS_ENUMV(RealDouble), kNames[c], work.data(), &C) != CG_OK)
        return cgns_fail(kWriteError);
    }
  }

  // Sections: trias by ID, quads by ID, then the cells.
  int64_t next = 1;
  if (write_boundary(fn, g, kCgnsTria, tags_in_use, tags, &next) != 0) return 1;
  if (write_boundary(fn, g, kCgnsQuad, tags_in_use, tags, &next) != 0) return 1;
  return write_volume(fn, g, &next);
}

}  // namespace

int cgns_write_grid_file(const char* case_name, const char* file_name, const GridArrays& g) {
  // Check: element numbers and the zone's cell count are 32-bit in the
  // file; a grid without any element has nothing to write.
  int64_t total = 0;
  for (int k = 0; k < kCgnsKinds; ++k) total += cgns_kind_count(g, k);
  if (total == 0 || total > INT_MAX || g.Number_of_Nodes <= 0 || !g.Coordinates.present())
    return cgns_fail(kWriteError);

  // Tags file, when there is one.
  std::vector<CgnsTag> tags;
  int tags_in_use = 0;
  const std::string tags_name = std::string(case_name) + ".tags";
  if (cgns_read_tags_file(tags_name.c_str(), &tags_in_use, tags) != 0) return 1;

  // Open under the temporary name, as ADF.
  JxOutput* out = nullptr;
  if (jx_output_begin(file_name, 1, &out) != 0) {
    cgns_fail(kOpenError);
    jx_output_say_why();
    return 1;
  }
  // The library seeks in the file it writes and, opening for writing,
  // removes what the name held: a device or FIFO is no place for it.
  if (jx_output_is_direct(out)) {
    jx_output_abort(out);
    cgns_fail(kOpenError);
    jx_say_why(file_name, ESPIPE);
    return 1;
  }
  if (jx_cgns_library_available(kOpenError) != 0) {
    jx_output_abort(out);
    return 1;
  }
  int fn = -1;
  if (JX_CG(cg_set_file_type)(CG_FILE_ADF) != CG_OK ||
      JX_CG(cg_open)(jx_output_path(out), CG_MODE_WRITE, &fn) != CG_OK || fn < 0) {
    jx_output_abort(out);
    return cgns_fail(kOpenError);
  }

  // Write, close (its result counts), put in place.
  if (write_grid(fn, g, tags_in_use, tags, total) != 0) {
    JX_CG(cg_close)(fn);
    jx_output_abort(out);
    return 1;
  }
  if (JX_CG(cg_close)(fn) != CG_OK) {
    jx_output_abort(out);
    return cgns_fail(kWriteError);
  }
  // The old file is kept as the backup as the new one is put in place.
  if (jx_output_commit(out, 1) != 0) {
    cgns_fail(jx_output_backup_failed() ? "*** ERROR : unable to back up existing output file ***"
                                        : kWriteError);
    jx_output_say_why();
    return 1;
  }
  return 0;
}

// CGNS reader: one base, one unstructured zone whose cell count covers all
// elements of its sections, TRI_3/QUAD_4 boundary sections and linear
// volume sections.
#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <algorithm>
#include <string>
#include <vector>

#include <cgnslib.h>

#include "cgns/cgns_library.h"

#include "cgns/cgns.h"
#include "cgns/cgns_common.h"
#include "cgns/cgns_standard.h"
#include "jx/jx_message.h"

namespace {

constexpr const char* kOpenError = "*** ERROR : unable to open CGNS grid file ***";
constexpr const char* kReadError = "*** ERROR : error reading CGNS grid file ***";
constexpr const char* kWorkError = "*** ERROR : unable to malloc CGNS I/O work array ***";

// One element section as the file declares it.
struct Section {
  int S;          // section number in the file
  int Kind;       // CgnsKind
  int64_t Count;  // end - start + 1
};

// What both passes learn before reading any data.
struct Layout {
  int64_t Number_of_Vertices = 0;
  int64_t Count[kCgnsKinds] = {};
  std::vector<Section> Sections;
};

// Checks the layout of the open file: the checks and lines run in this
// order, the first failure prints its line and returns 1 (the file is
// closed by the caller's CgnsFile).
int scan_layout(const char* file_name, CgnsFile& f, Layout& lay, GridArrays& g) {
  int nbases = 0;
  if (JX_CG(cg_nbases)(f.fn, &nbases) != CG_OK) return cgns_fail(kReadError);
  if (nbases != 1) return cgns_fail("*** ERROR : only one base allowed in CGNS grid file ***");

  char name[33];
  int cell_dim = 0, phys_dim = 0;
  if (JX_CG(cg_base_read)(f.fn, 1, name, &cell_dim, &phys_dim) != CG_OK) return cgns_fail(kReadError);
  if (cell_dim != 3 || phys_dim != 3)
    return cgns_fail(
        "*** ERROR : only 3D cell and physical dimensions are allowed in CGNS file ***");

  int nzones = 0;
  if (JX_CG(cg_nzones)(f.fn, 1, &nzones) != CG_OK) return cgns_fail(kReadError);
  if (nzones != 1) return cgns_fail("*** ERROR : only one zone is allowed in CGNS grid file ***");

  CGNS_ENUMT(ZoneType_t) zone_type;
  if (JX_CG(cg_zone_type)(f.fn, 1, 1, &zone_type) != CG_OK) return cgns_fail(kReadError);
  if (zone_type != CGNS_ENUMV(Unstructured))
    return cgns_fail(
        "*** ERROR : only an unstructured zone type is allowed in CGNS grid file ***");

  // An unstructured zone of a 3D base has three sizes: vertices, cells and
  // boundary vertices.
  cgsize_t size[3] = {0, 0, 0};
  if (JX_CG(cg_zone_read)(f.fn, 1, 1, name, size) != CG_OK) return cgns_fail(kReadError);
  if (size[0] <= 0)
    return cgns_fail("*** ERROR : no coordinates nodes specified in CGNS grid file ***");
  if (cgns_above_int(size[0])) return cgns_fail(kReadError);
  lay.Number_of_Vertices = size[0];
  g.Number_of_Nodes = static_cast<int>(size[0]);

  int nsections = 0;
  if (JX_CG(cg_nsections)(f.fn, 1, 1, &nsections) != CG_OK) return cgns_fail(kReadError);
  if (nsections < 1)
    return cgns_fail("*** ERROR : no element sections are specified in CGNS grid file ***");

  // Sections: counts per kind.  Ranges come from the file as stored: an
  // inverted range is refused, sums are 64-bit, and the connectivity the
  // file holds must match the range before anything is sized from it.
  g.Number_of_Surf_Trias = g.Number_of_Surf_Quads = 0;
  g.Number_of_Vol_Tets = g.Number_of_Vol_Pents_5 = g.Number_of_Vol_Pents_6 =
      g.Number_of_Vol_Hexs = 0;
  int64_t entries = 0;
  try {
    lay.Sections.reserve(static_cast<size_t>(nsections));
  } catch (...) {
    return cgns_fail(kWorkError);
  }
  for (int S = 1; S <= nsections; ++S) {
    CGNS_ENUMT(ElementType_t) type;
    cgsize_t start = 0, end = 0;
    int nbndry = 0, parent_flag = 0;
    if (JX_CG(cg_section_read)(f.fn, 1, 1, S, name, &type, &start, &end, &nbndry, &parent_flag) !=
        CG_OK)
      return cgns_fail(kReadError);
    if (parent_flag != 0)
      return cgns_fail("*** ERROR : parent data not allowed in CGNS grid file ***");
    const int kind = cgns_kind_of_type(type);
    if (kind < 0)
      return cgns_fail("*** ERROR : unknown element type found in CGNS grid file ***");
    if (end < start) return cgns_fail(kReadError);
    const int64_t count = static_cast<int64_t>(end) - static_cast<int64_t>(start) + 1;
    cgsize_t data_size = 0;
    if (JX_CG(cg_ElementDataSize)(f.fn, 1, 1, S, &data_size) != CG_OK ||
        static_cast<int64_t>(data_size) != count * kCgnsNodes[kind])
      return cgns_fail(kReadError);
    lay.Count[kind] += count;
    entries += count * kCgnsNodes[kind];
    lay.Sections.push_back(Section{S, kind, count});
  }

  int64_t total = 0;
  for (int k = 0; k < kCgnsKinds; ++k) total += lay.Count[k];
  if (total != static_cast<int64_t>(size[1]))
    return cgns_fail(
        "*** ERROR : number of elements and faces in zone not equal to number in CGNS grid "
        "file ***");

  // Every count must fit the grid record, and the file must be big enough
  // to hold what it declares (coordinates of at least 4 bytes, node numbers
  // of at least 4), so that no count sizes an allocation the file cannot
  // fill.
  for (int k = 0; k < kCgnsKinds; ++k)
    if (lay.Count[k] > INT_MAX) return cgns_fail(kReadError);
  struct stat st;
  if (stat(file_name, &st) != 0) return cgns_fail(kReadError);
  if (12 * lay.Number_of_Vertices + 4 * entries > static_cast<int64_t>(st.st_size))
    return cgns_fail(kReadError);

  g.Number_of_Surf_Trias = static_cast<int>(lay.Count[kCgnsTria]);
  g.Number_of_Surf_Quads = static_cast<int>(lay.Count[kCgnsQuad]);
  g.Number_of_Vol_Tets = static_cast<int>(lay.Count[kCgnsTet]);
  g.Number_of_Vol_Pents_5 = static_cast<int>(lay.Count[kCgnsPyramid]);
  g.Number_of_Vol_Pents_6 = static_cast<int>(lay.Count[kCgnsPrism]);
  g.Number_of_Vol_Hexs = static_cast<int>(lay.Count[kCgnsHex]);
  return 0;
}

// Pass 1 with the boundary only: the highest node number of the boundary
// sections.
int boundary_node_count(const CgnsFile& f, const Layout& lay, int* bnd_node_value) {
  int64_t largest = 0;
  for (const Section& s : lay.Sections)
    if (s.Kind == kCgnsTria || s.Kind == kCgnsQuad)
      largest = std::max(largest, s.Count * kCgnsNodes[s.Kind]);
  JxArray<cgsize_t> work;
  int err = 0;
  work.alloc(&err, largest);
  if (err > 0) return cgns_fail(kWorkError);

  cgsize_t highest = 0;
  for (const Section& s : lay.Sections) {
    if (s.Kind != kCgnsTria && s.Kind != kCgnsQuad) continue;
    if (JX_CG(cg_elements_read)(f.fn, 1, 1, s.S, work.data(), nullptr) != CG_OK)
      return cgns_fail(kReadError);
    const int64_t n = s.Count * kCgnsNodes[s.Kind];
    for (int64_t i = 0; i < n; ++i) highest = std::max(highest, work[i]);
  }
  // Node numbers beyond the int range are left to the node check of the
  // dispatch as "above the vertex count".
  *bnd_node_value = cgns_above_int(highest) ? INT_MAX : static_cast<int>(highest);
  return 0;
}

// The file of the last pass 1, left open for pass 2.  Opening a file makes
// the library read its whole node tree (with HDF5 files about half a
// millisecond a node, tens of milliseconds for a file of a dozen sections),
// so both passes share one open.  The file is taken again only while it is
// the same file (device, inode, size and modification time unchanged).
struct KeptFile {
  std::string Name;
  struct stat St {};
  int fn = -1;
};
KeptFile g_kept;

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

void close_kept() {
  if (g_kept.fn >= 0) JX_CG(cg_close)(g_kept.fn);
  g_kept.fn = -1;
  g_kept.Name.clear();
}

// Opens file_name for reading, or takes the kept handle of the same file.
// Returns 0, or 1 after the open error line.
int open_for_reading(const char* file_name, CgnsFile& f) {
  struct stat st {};
  const bool known = stat(file_name, &st) == 0;
  if (g_kept.fn >= 0) {
    if (known && g_kept.Name == file_name && same_file(g_kept.St, st)) {
      f.fn = g_kept.fn;
      g_kept.fn = -1;
      g_kept.Name.clear();
      return 0;
    }
    close_kept();
  }
  if (JX_CG(cg_open)(file_name, CG_MODE_READ, &f.fn) != CG_OK || f.fn < 0) {
    f.fn = -1;
    jx_error_message(kOpenError);
    return 1;
  }
  return 0;
}

// Ends pass 1: the file stays open for pass 2.
int keep_open(const char* file_name, CgnsFile& f) {
  struct stat st {};
  if (stat(file_name, &st) != 0) return f.close_checked(kReadError);
  close_kept();
  g_kept.Name = file_name;
  g_kept.St = st;
  g_kept.fn = f.fn;
  f.fn = -1;
  return 0;
}

}  // namespace

// Reads the connectivity of section S (count elements of npe nodes) into
// dest (count * npe ints).  With 64-bit library sizes the section is read
// in blocks and each node number narrowed with a range check.
int cgns_read_section_ints(int fn, int S, int64_t count, int npe, int* dest) {
  if constexpr (sizeof(cgsize_t) == sizeof(int)) {
    (void)count;
    (void)npe;
    if (JX_CG(cg_elements_read)(fn, 1, 1, S, reinterpret_cast<cgsize_t*>(dest), nullptr) != CG_OK)
      return 1;
    return 0;
  } else {
    cgsize_t start = 0, end = 0;
    char name[33];
    CGNS_ENUMT(ElementType_t) type;
    int nbndry = 0, parent_flag = 0;
    if (JX_CG(cg_section_read)(fn, 1, 1, S, name, &type, &start, &end, &nbndry, &parent_flag) != CG_OK)
      return 1;
    constexpr int64_t kBlock = 1 << 16;
    std::vector<cgsize_t> buf(static_cast<size_t>(kBlock * npe));
    for (int64_t done = 0; done < count; done += kBlock) {
      const int64_t n = std::min(kBlock, count - done);
      if (JX_CG(cg_elements_partial_read)(fn, 1, 1, S, start + done, start + done + n - 1, buf.data(),
                                   nullptr) != CG_OK)
        return 1;
      for (int64_t i = 0; i < n * npe; ++i) {
        const cgsize_t v = buf[static_cast<size_t>(i)];
        if (v < INT_MIN || v > INT_MAX) return 1;
        dest[done * npe + i] = static_cast<int>(v);
      }
    }
    return 0;
  }
}

int cgns_read_grid_file(const char* file_name, int pass, int* bnd_node_value, GridArrays& g) {
  CgnsFile f;
  Layout lay;
  // The counts of pass 1 size the arrays of pass 2: keep them to check the
  // file against them.
  const int sized_nodes = g.Number_of_Nodes;
  const int64_t sized_count[kCgnsKinds] = {g.Number_of_Surf_Trias,  g.Number_of_Surf_Quads,
                                           g.Number_of_Vol_Tets,    g.Number_of_Vol_Pents_5,
                                           g.Number_of_Vol_Pents_6, g.Number_of_Vol_Hexs};
  // Open: the library tells ADF from HDF5 itself.
  if (jx_cgns_library_available(kOpenError) != 0) return 1;
  if (open_for_reading(file_name, f) != 0) return 1;

  // Files of other tools in the standard layouts.
  int part_layout = 1;
  if (cgns_scan_standard(f.fn, &part_layout) != 0) return 1;
  if (!part_layout) {
    const int report_lines = pass == 1 && *bnd_node_value == 0;
    if (cgns_read_standard(f.fn, file_name, pass, report_lines, bnd_node_value, g) != 0) return 1;
    return pass == 1 ? keep_open(file_name, f) : f.close_checked(kReadError);
  }

  if (scan_layout(file_name, f, lay, g) != 0) return 1;

  if (pass == 1) {
    if (*bnd_node_value == -1) {
      if (boundary_node_count(f, lay, bnd_node_value) != 0) return 1;
      if (*bnd_node_value > 0) g.Number_of_Nodes = *bnd_node_value;
    }
    return keep_open(file_name, f);
  }

  // Pass 2.  The arrays were sized from pass 1: the node count and the
  // surface counts must be what they were, and a volume kind is read only
  // where pass 1 sized it (a boundary-only read sized none).
  if (*bnd_node_value > 0) g.Number_of_Nodes = *bnd_node_value;
  const bool volume = *bnd_node_value == 0;
  if (g.Number_of_Nodes != sized_nodes || lay.Count[kCgnsTria] != sized_count[kCgnsTria] ||
      lay.Count[kCgnsQuad] != sized_count[kCgnsQuad])
    return cgns_fail(kReadError);
  int64_t read_count[kCgnsKinds];
  for (int k = 0; k < kCgnsKinds; ++k) {
    read_count[k] = 0;
    if (k == kCgnsTria || k == kCgnsQuad) continue;
    if (!volume || sized_count[k] == 0) continue;
    if (lay.Count[k] != sized_count[k]) return cgns_fail(kReadError);
    read_count[k] = sized_count[k];
  }
  read_count[kCgnsTria] = sized_count[kCgnsTria];
  read_count[kCgnsQuad] = sized_count[kCgnsQuad];
  g.Number_of_Surf_Trias = static_cast<int>(sized_count[kCgnsTria]);
  g.Number_of_Surf_Quads = static_cast<int>(sized_count[kCgnsQuad]);
  g.Number_of_Vol_Tets = static_cast<int>(sized_count[kCgnsTet]);
  g.Number_of_Vol_Pents_5 = static_cast<int>(sized_count[kCgnsPyramid]);
  g.Number_of_Vol_Pents_6 = static_cast<int>(sized_count[kCgnsPrism]);
  g.Number_of_Vol_Hexs = static_cast<int>(sized_count[kCgnsHex]);

  // Coordinates through a work array, one component at a time.
  const int N = g.Number_of_Nodes;
  {
    JxArray<double> work;
    int err = 0;
    work.alloc(&err, N);
    if (err > 0) return cgns_fail(kWorkError);
    static const char* const kNames[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
    const cgsize_t rmin = 1, rmax = N;
    for (int c = 0; c < 3; ++c) {
      if (JX_CG(cg_coord_read)(f.fn, 1, 1, kNames[c], CGNS_ENUMV(RealDouble), &rmin, &rmax,
                        work.data()) != CG_OK)
        return cgns_fail(kReadError);
      Dbl3* xyz = g.Coordinates.data();
      for (int i = 0; i < N; ++i) xyz[i + 1][c] = work[i];
    }
  }

  // Sections in file order; boundary sections get their ordinal among the
  // TRI_3 and QUAD_4 sections as surface ID.
  int64_t done[kCgnsKinds] = {};
  int ordinal = 0;
  const int T = g.Number_of_Surf_Trias;
  for (const Section& s : lay.Sections) {
    const int k = s.Kind;
    if (k == kCgnsTria || k == kCgnsQuad) ++ordinal;
    if (done[k] + s.Count > read_count[k]) continue;
    int* dest = cgns_kind_data(g, k) + (done[k] + 1) * kCgnsNodes[k];
    if (cgns_read_section_ints(f.fn, s.S, s.Count, kCgnsNodes[k], dest) != 0)
      return cgns_fail(kReadError);
    if (k == kCgnsPyramid)
      cgns_pyramids_from_file(reinterpret_cast<Int5*>(dest), s.Count);
    if ((k == kCgnsTria || k == kCgnsQuad) && g.Surf_ID.present()) {
      int* id = g.Surf_ID.data() + (k == kCgnsQuad ? T : 0) + done[k] + 1;
      for (int64_t i = 0; i < s.Count; ++i) id[i] = ordinal;
    }
    done[k] += s.Count;
  }
  return f.close_checked(kReadError);
}

// CGNS files of other tools: the standard layouts around the one the writer
// makes.  A zone's cell count of its cells only, parent data, BAR_2 and
// NODE sections, MIXED sections, surface bases (cell dimension 2) and
// several zones, merged through their 1-to-1 vertex interfaces; boundaries
// given only as vertex point lists of the zone's BCs.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include <cgnslib.h>

#include "cgns/cgns_library.h"

#include "cgns/cgns.h"
#include "cgns/cgns_common.h"
#include "cgns/cgns_standard.h"
#include "jx/jx_message.h"
#include "jx/jx_scan.h"
#include "jx_cpp/jx_cpp_faces.h"

namespace {

constexpr const char* kReadError = "*** ERROR : error reading CGNS grid file ***";
constexpr const char* kWorkError = "*** ERROR : unable to malloc CGNS I/O work array ***";
constexpr const char* kOutsideZone =
    "*** ERROR : CGNS grid file contains a node number outside its zone ***";
constexpr const char* kUnknownType =
    "*** ERROR : unknown element type found in CGNS grid file ***";

constexpr int kSkip = -2;   // BAR_2, NODE: skipped
constexpr int kMixed = -1;  // MIXED: split by element type code

// What a section is made of, for the standard reading.
int section_kind(CGNS_ENUMT(ElementType_t) type) {
  if (type == CGNS_ENUMV(MIXED)) return kMixed;
  if (type == CGNS_ENUMV(BAR_2) || type == CGNS_ENUMV(NODE)) return kSkip;
  return cgns_kind_of_type(type);  // -3 and below never; -1 is taken: map below
}

bool is_face(int k) { return k == kCgnsTria || k == kCgnsQuad; }

// Walks the connectivity of a MIXED section: for each element its type
// code and node numbers.  f(kind, nodes) gets kSkip for BAR_2 and NODE.
// Returns 0, 1 for a type that cannot be read (unknown element type), 2 for
// a section cut short or too long.
template <class F>
int walk_mixed(const cgsize_t* w, int64_t size, int64_t count, F&& f) {
  int64_t p = 0;
  for (int64_t e = 0; e < count; ++e) {
    if (p >= size) return 2;
    const cgsize_t code = w[p++];
    int k;
    int npe;
    if (code == CGNS_ENUMV(BAR_2)) {
      k = kSkip;
      npe = 2;
    } else if (code == CGNS_ENUMV(NODE)) {
      k = kSkip;
      npe = 1;
    } else {
      k = (code >= 0 && code <= INT_MAX)
              ? cgns_kind_of_type(static_cast<CGNS_ENUMT(ElementType_t)>(code))
              : -1;
      if (k < 0) return 1;
      npe = kCgnsNodes[k];
    }
    if (size - p < npe) return 2;
    f(k, w + p);
    p += npe;
  }
  return p == size ? 0 : 2;
}

// Reads a whole MIXED section into w.
int read_mixed(int fn, int B, int Z, int S, int64_t size, JxArray<cgsize_t>& w) {
  int err = 0;
  w.alloc(&err, std::max<int64_t>(size, 1));
  if (err > 0) return cgns_fail(kWorkError);
  if (size == 0) return 0;
  // Debian's library reads MIXED connectivity with its offsets; the
  // offsets are not needed (the type codes delimit the elements).
  JxArray<cgsize_t> offsets;
  cgsize_t start = 0, end = 0;
  char name[33];
  CGNS_ENUMT(ElementType_t) type;
  int nb = 0, pf = 0;
  if (JX_CG(cg_section_read)(fn, B, Z, S, name, &type, &start, &end, &nb, &pf) != CG_OK)
    return cgns_fail(kReadError);
  offsets.alloc(&err, static_cast<int64_t>(end) - start + 2);
  if (err > 0) return cgns_fail(kWorkError);
  if (JX_CG(cg_poly_elements_read)(fn, B, Z, S, w.data(), offsets.data(), nullptr) != CG_OK)
    return cgns_fail(kReadError);
  return 0;
}

struct StdSection {
  int S;
  int Kind;         // CgnsKind, kMixed or kSkip
  int64_t Count;    // elements of the range
  int64_t Size;     // stored connectivity entries
  int Ordinal;      // surface ID of its faces (0: none)
  std::string Name;
  CGNS_ENUMT(ElementType_t) Type;
};

// A boundary condition given as a vertex point list (or range).
struct StdBc {
  int BC;
  bool Range;       // PointRange: nodes first..last
  int64_t Points;   // entries of the list
  int Ordinal;      // surface ID of its faces
};

struct StdZone {
  int Z;
  int64_t Vertices;
  int64_t Offset;   // node numbers of earlier zones
  int64_t Cells;    // the zone's declared cell count
  std::vector<StdSection> Sections;
  bool Faces = false;       // face sections (or MIXED sections with faces)
  std::vector<StdBc> Bcs;   // vertex BCs of a zone without face sections
};

struct StdFile {
  int Cell_Dim = 3;
  std::vector<StdZone> Zones;
  int64_t Vertices = 0;               // all zones
  int64_t Count[kCgnsKinds] = {};
  int64_t Skipped = 0;                // BAR_2 and NODE elements
  bool Parent = false, Mixed = false, Count_Rule = false;
  bool Bc_Lists = false;              // boundary from BC point lists
  int Ordinals = 0;                   // surface IDs given (sections and BCs)
  int64_t Bc_Points = 0;              // all BC point list entries
  bool Part_Layout = true;            // the writer's own layout
};

// The vertex BCs of a zone without face sections: each takes the next
// surface ID.  Lists longer than the zone's nodes are refused.
int scan_bcs(int fn, StdZone& zone, int* ordinal, StdFile& file) {
  int nbocos = 0;
  if (JX_CG(cg_nbocos)(fn, 1, zone.Z, &nbocos) != CG_OK) return cgns_fail(kReadError);
  for (int BC = 1; BC <= nbocos; ++BC) {
    char name[33];
    CGNS_ENUMT(BCType_t) type;
    CGNS_ENUMT(PointSetType_t) ptset;
    CGNS_ENUMT(DataType_t) normal_type;
    CGNS_ENUMT(GridLocation_t) location;
    cgsize_t npnts = 0, normal_size = 0;
    int normal_index[3] = {0, 0, 0}, ndataset = 0;
    if (JX_CG(cg_boco_info)(fn, 1, zone.Z, BC, name, &type, &ptset, &npnts, normal_index, &normal_size,
                     &normal_type, &ndataset) != CG_OK ||
        JX_CG(cg_boco_gridlocation_read)(fn, 1, zone.Z, BC, &location) != CG_OK)
      return cgns_fail(kReadError);
    if (location != CGNS_ENUMV(Vertex)) continue;
    const bool range = ptset == CGNS_ENUMV(PointRange);
    if (!range && ptset != CGNS_ENUMV(PointList)) continue;
    if (npnts <= 0 || npnts > zone.Vertices || (range && npnts != 2))
      return cgns_fail(kReadError);
    zone.Bcs.push_back(StdBc{BC, range, npnts, ++*ordinal});
    file.Bc_Points += npnts;
  }
  if (!zone.Bcs.empty()) {
    file.Bc_Lists = true;
    file.Part_Layout = false;
  }
  return 0;
}

// The Part layout holds exactly: one zone, cell dimension 3, the six kinds,
// no parent data, the zone count of all elements.

// Scans the file: refusals print their lines and return 1.
int scan(int fn, StdFile& file) {
  int nbases = 0;
  if (JX_CG(cg_nbases)(fn, &nbases) != CG_OK) return cgns_fail(kReadError);
  if (nbases != 1) {
    cgns_fail("*** ERROR : only one base allowed in CGNS grid file ***");
    jx_message_f("JX_IO    : CGNS file holds %i bases; files of one base are read", nbases);
    return 1;
  }
  char name[33];
  int cell_dim = 0, phys_dim = 0;
  if (JX_CG(cg_base_read)(fn, 1, name, &cell_dim, &phys_dim) != CG_OK) return cgns_fail(kReadError);
  if (phys_dim != 3 || (cell_dim != 3 && cell_dim != 2))
    return cgns_fail(
        "*** ERROR : only 3D cell and physical dimensions are allowed in CGNS file ***");
  file.Cell_Dim = cell_dim;
  if (cell_dim != 3) file.Part_Layout = false;

  int nzones = 0;
  if (JX_CG(cg_nzones)(fn, 1, &nzones) != CG_OK) return cgns_fail(kReadError);
  if (nzones < 1) return cgns_fail("*** ERROR : only one zone is allowed in CGNS grid file ***");
  if (nzones > 1) file.Part_Layout = false;

  int ordinal = 0;
  try {
    for (int Z = 1; Z <= nzones; ++Z) {
      CGNS_ENUMT(ZoneType_t) zone_type;
      if (JX_CG(cg_zone_type)(fn, 1, Z, &zone_type) != CG_OK) return cgns_fail(kReadError);
      if (zone_type != CGNS_ENUMV(Unstructured))
        return cgns_fail(
            "*** ERROR : only an unstructured zone type is allowed in CGNS grid file ***");
      cgsize_t size[3] = {0, 0, 0};
      if (JX_CG(cg_zone_read)(fn, 1, Z, name, size) != CG_OK) return cgns_fail(kReadError);
      if (size[0] <= 0)
        return cgns_fail("*** ERROR : no coordinates nodes specified in CGNS grid file ***");
      StdZone zone{Z, size[0], file.Vertices, size[1], {}, false, {}};
      file.Vertices += size[0];
      if (file.Vertices > INT_MAX) return cgns_fail(kReadError);

      int nsections = 0;
      if (JX_CG(cg_nsections)(fn, 1, Z, &nsections) != CG_OK) return cgns_fail(kReadError);
      if (nsections < 1)
        return cgns_fail("*** ERROR : no element sections are specified in CGNS grid file ***");
      int64_t all = 0, by_dim[4] = {};
      for (int S = 1; S <= nsections; ++S) {
        CGNS_ENUMT(ElementType_t) type;
        cgsize_t start = 0, end = 0;
        int nbndry = 0, parent_flag = 0;
        if (JX_CG(cg_section_read)(fn, 1, Z, S, name, &type, &start, &end, &nbndry, &parent_flag) !=
            CG_OK)
          return cgns_fail(kReadError);
        if (parent_flag != 0) {
          file.Parent = true;
          file.Part_Layout = false;
        }
        const int kind = section_kind(type);
        if (kind == -1 && type != CGNS_ENUMV(MIXED)) {
          cgns_fail(kUnknownType);
          jx_message_f("JX_IO    : CGNS section %s holds %s elements, which are not read", name,
                       JX_CG(cg_ElementTypeName)(type));
          return 1;
        }
        if (end < start) return cgns_fail(kReadError);
        StdSection sec{S, kind, static_cast<int64_t>(end) - static_cast<int64_t>(start) + 1, 0,
                       0, name, type};
        cgsize_t data_size = 0;
        if (JX_CG(cg_ElementDataSize)(fn, 1, Z, S, &data_size) != CG_OK) return cgns_fail(kReadError);
        sec.Size = data_size;
        all += sec.Count;
        if (kind == kMixed) {
          file.Mixed = true;
          file.Part_Layout = false;
          // The kinds of a MIXED section are known only from its data.
          JxArray<cgsize_t> w;
          if (read_mixed(fn, 1, Z, S, sec.Size, w) != 0) return 1;
          bool faces = false;
          int64_t counts[kCgnsKinds] = {}, skipped = 0;
          const int r = walk_mixed(w.data(), sec.Size, sec.Count, [&](int k, const cgsize_t*) {
            if (k == kSkip) {
              ++skipped;
              return;
            }
            ++counts[k];
            faces = faces || is_face(k);
          });
          if (r == 1) {
            cgns_fail(kUnknownType);
            jx_message_f("JX_IO    : CGNS MIXED section %s holds an element type that is not read",
                         name);
            return 1;
          }
          if (r != 0) return cgns_fail(kReadError);
          for (int k = 0; k < kCgnsKinds; ++k) {
            file.Count[k] += counts[k];
            by_dim[k >= kCgnsTet ? 3 : 2] += counts[k];
          }
          file.Skipped += skipped;
          if (faces) sec.Ordinal = ++ordinal;
        } else if (kind == kSkip) {
          file.Skipped += sec.Count;
          file.Part_Layout = false;
          if (sec.Size != sec.Count * (type == CGNS_ENUMV(BAR_2) ? 2 : 1))
            return cgns_fail(kReadError);
        } else {
          if (sec.Size != sec.Count * kCgnsNodes[kind]) return cgns_fail(kReadError);
          file.Count[kind] += sec.Count;
          by_dim[kind >= kCgnsTet ? 3 : 2] += sec.Count;
          if (is_face(kind)) sec.Ordinal = ++ordinal;
        }
        zone.Sections.push_back(std::move(sec));
      }
      for (const StdSection& sec : zone.Sections) zone.Faces = zone.Faces || sec.Ordinal > 0;
      if (!zone.Faces && by_dim[3] > 0 && scan_bcs(fn, zone, &ordinal, file) != 0) return 1;
      // The zone's cell count: all elements (the writer's rule), or those
      // of the highest dimension (the usual rule).
      const int64_t highest = by_dim[3] > 0 ? by_dim[3] : by_dim[2];
      if (zone.Cells != all) {
        if (zone.Cells != highest)
          return cgns_fail(
              "*** ERROR : number of elements and faces in zone not equal to number in CGNS grid "
              "file ***");
        file.Count_Rule = true;
        file.Part_Layout = false;
      }
      file.Zones.push_back(std::move(zone));
    }
  } catch (...) {
    return cgns_fail(kWorkError);
  }

  for (int k = 0; k < kCgnsKinds; ++k)
    if (file.Count[k] > INT_MAX) return cgns_fail(kReadError);
  file.Ordinals = ordinal;
  return 0;
}

// Zone interfaces: node numbers of all zones (1-based, zones in order)
// mapped to the merged numbering.  Returns 0 with map sized vertices + 1
// (or left absent when nothing merges), 1 after a line.
int merge_map(int fn, const StdFile& file, JxArray<int>& map, int64_t* merged, int* interfaces) {
  *merged = 0;
  *interfaces = 0;
  if (file.Zones.size() < 2) return 0;
  const int64_t n = file.Vertices;
  JxArray<int> parent;
  int err = 0;
  parent.alloc(&err, n + 1);
  if (err > 0) return cgns_fail(kWorkError);
  for (int64_t i = 0; i <= n; ++i) parent[i] = static_cast<int>(i);
  auto find = [&](int64_t i) {
    while (parent[i] != i) {
      parent[i] = parent[parent[i]];
      i = parent[i];
    }
    return i;
  };
  for (const StdZone& z : file.Zones) {
    int nconns = 0;
    if (JX_CG(cg_nconns)(fn, 1, z.Z, &nconns) != CG_OK) return cgns_fail(kReadError);
    for (int I = 1; I <= nconns; ++I) {
      char cname[33], donor[33];
      CGNS_ENUMT(GridLocation_t) location;
      CGNS_ENUMT(GridConnectivityType_t) type;
      CGNS_ENUMT(PointSetType_t) ptset, donor_ptset;
      CGNS_ENUMT(ZoneType_t) donor_zone_type;
      CGNS_ENUMT(DataType_t) donor_data_type;
      cgsize_t npnts = 0, ndonor = 0;
      if (JX_CG(cg_conn_info)(fn, 1, z.Z, I, cname, &location, &type, &ptset, &npnts, donor,
                       &donor_zone_type, &donor_ptset, &donor_data_type, &ndonor) != CG_OK)
        return cgns_fail(kReadError);
      if (type != CGNS_ENUMV(Abutting1to1) || location != CGNS_ENUMV(Vertex) ||
          ptset != CGNS_ENUMV(PointList) || npnts != ndonor || npnts <= 0)
        continue;
      const StdZone* dz = nullptr;
      for (const StdZone& o : file.Zones) {
        char zname[33];
        cgsize_t size[3];
        if (JX_CG(cg_zone_read)(fn, 1, o.Z, zname, size) != CG_OK) return cgns_fail(kReadError);
        if (std::strcmp(zname, donor) == 0) dz = &o;
      }
      if (dz == nullptr) continue;
      // Point lists are as long as the file says: they must fit the zones.
      if (npnts > z.Vertices || npnts > dz->Vertices) return cgns_fail(kReadError);
      JxArray<cgsize_t> a, b;
      a.alloc(&err, npnts);
      b.alloc(&err, npnts);
      if (err > 0) return cgns_fail(kWorkError);
      if (JX_CG(cg_conn_read)(fn, 1, z.Z, I, a.data(), CGNS_ENUMV(Integer), b.data()) != CG_OK)
        return cgns_fail(kReadError);
      for (cgsize_t i = 0; i < npnts; ++i) {
        if (a[i] < 1 || a[i] > z.Vertices || b[i] < 1 || b[i] > dz->Vertices)
          return cgns_fail(kReadError);
        const int64_t x = find(z.Offset + a[i]), y = find(dz->Offset + b[i]);
        if (x != y) parent[std::max(x, y)] = static_cast<int>(std::min(x, y));
      }
      ++*interfaces;
    }
  }
  if (*interfaces == 0) return 0;
  // Each set keeps its smallest node number; numbered in that order.
  map.alloc(&err, n + 1);
  if (err > 0) return cgns_fail(kWorkError);
  int next = 0;
  map[0] = 0;
  for (int64_t i = 1; i <= n; ++i) {
    const int64_t r = find(i);
    if (r == i) {
      map[i] = ++next;
    } else {
      map[i] = map[r];
      ++*merged;
    }
  }
  return 0;
}

// Node number v of zone z in the merged numbering; 0 when v is outside the
// zone.
inline int global_node(const StdZone& z, const JxArray<int>& map, cgsize_t v) {
  if (v < 1 || v > z.Vertices) return 0;
  const int64_t i = z.Offset + v;
  return map.present() ? map[i] : static_cast<int>(i);
}

// Elements of the file, in file order, each kind after those read so far,
// into dst (pyramids reordered).  A kind with take[k] false is not read;
// faces get their section's ordinal in dst.Surf_ID (trias first, T of
// them), cells their zone ordinal in dst.Vol_ID, where present.
// zone_cells[zi][k] counts the cells of kind k of zone zi.  done[k] ends
// as the elements of kind k read.  Returns 0 or 1 after a line.
int read_elements(int fn, const StdFile& file, const JxArray<int>& map, const bool take[],
                  int64_t T, GridArrays& dst, int64_t done[],
                  std::vector<std::array<int64_t, kCgnsKinds>>* zone_cells) {
  const int64_t sized[kCgnsKinds] = {dst.Number_of_Surf_Trias,  dst.Number_of_Surf_Quads,
                                     dst.Number_of_Vol_Tets,    dst.Number_of_Vol_Pents_5,
                                     dst.Number_of_Vol_Pents_6, dst.Number_of_Vol_Hexs};
  const int64_t vol_base[kCgnsKinds] = {0, 0, 0, sized[kCgnsTet],
                                        sized[kCgnsTet] + sized[kCgnsPyramid],
                                        sized[kCgnsTet] + sized[kCgnsPyramid] + sized[kCgnsPrism]};
  int zone_ordinal = 0;
  bool bad_node = false;
  for (const StdZone& z : file.Zones) {
    ++zone_ordinal;
    std::array<int64_t, kCgnsKinds> before;
    std::copy(done, done + kCgnsKinds, before.begin());
    auto put = [&](int k, const cgsize_t* nodes_in, int ordinal) {
      if (!take[k]) return;
      const int npe = kCgnsNodes[k];
      int* dest = cgns_kind_data(dst, k) + (done[k] + 1) * npe;
      for (int j = 0; j < npe; ++j) {
        dest[j] = global_node(z, map, nodes_in[j]);
        if (dest[j] == 0) bad_node = true;
      }
      if (k == kCgnsPyramid) cgns_pyramids_from_file(reinterpret_cast<Int5*>(dest), 1);
      if (is_face(k) && dst.Surf_ID.present())
        dst.Surf_ID[(k == kCgnsQuad ? T : 0) + done[k] + 1] = ordinal;
      if (!is_face(k) && dst.Vol_ID.present())
        dst.Vol_ID[vol_base[k] + done[k] + 1] = zone_ordinal;
      ++done[k];
    };
    for (const StdSection& s : z.Sections) {
      if (s.Kind == kSkip) continue;
      if (s.Kind >= 0 && !take[s.Kind]) continue;
      if constexpr (sizeof(cgsize_t) == sizeof(int)) {
        // One kind, 32-bit library sizes: read in place, then renumber.
        if (s.Kind >= 0) {
          const int k = s.Kind, npe = kCgnsNodes[k];
          if (done[k] + s.Count > sized[k]) return cgns_fail(kReadError);
          int* dest = cgns_kind_data(dst, k) + (done[k] + 1) * npe;
          if (JX_CG(cg_elements_read)(fn, 1, z.Z, s.S, reinterpret_cast<cgsize_t*>(dest), nullptr) !=
              CG_OK)
            return cgns_fail(kReadError);
          const int64_t n = s.Count * npe;
          if (!map.present() && z.Offset == 0) {
            // Node numbers stay as they are: a range check.
            int lo = 1, hi = 1;
            jx_int_min_max(dest, n, &lo, &hi);
            bad_node = lo < 1 || hi > z.Vertices;
          } else {
            for (int64_t i = 0; i < n; ++i) {
              dest[i] = global_node(z, map, dest[i]);
              bad_node = bad_node || dest[i] == 0;
            }
          }
          if (bad_node) return cgns_fail(kOutsideZone);
          if (k == kCgnsPyramid) cgns_pyramids_from_file(reinterpret_cast<Int5*>(dest), s.Count);
          if (is_face(k) && dst.Surf_ID.present())
            std::fill_n(dst.Surf_ID.data() + (k == kCgnsQuad ? T : 0) + done[k] + 1, s.Count,
                        s.Ordinal);
          if (!is_face(k) && dst.Vol_ID.present())
            std::fill_n(dst.Vol_ID.data() + vol_base[k] + done[k] + 1, s.Count, zone_ordinal);
          done[k] += s.Count;
          continue;
        }
      }
      JxArray<cgsize_t> w;
      if (s.Kind == kMixed) {
        if (read_mixed(fn, 1, z.Z, s.S, s.Size, w) != 0) return 1;
      } else {
        int err = 0;
        w.alloc(&err, s.Size);
        if (err > 0) return cgns_fail(kWorkError);
        if (JX_CG(cg_elements_read)(fn, 1, z.Z, s.S, w.data(), nullptr) != CG_OK)
          return cgns_fail(kReadError);
      }
      if (s.Kind == kMixed) {
        if (walk_mixed(w.data(), s.Size, s.Count,
                       [&](int k, const cgsize_t* p) {
                         if (k >= 0) put(k, p, s.Ordinal);
                       }) != 0)
          return cgns_fail(kReadError);
      } else {
        const int npe = kCgnsNodes[s.Kind];
        for (int64_t e = 0; e < s.Count; ++e) put(s.Kind, w.data() + e * npe, s.Ordinal);
      }
      if (bad_node) return cgns_fail(kOutsideZone);
    }
    if (zone_cells != nullptr) {
      std::array<int64_t, kCgnsKinds> n;
      for (int k = 0; k < kCgnsKinds; ++k) n[k] = done[k] - before[k];
      zone_cells->push_back(n);
    }
  }
  return 0;
}

// Boundary faces from the BC point lists: the exterior faces of the cells
// of the zones without face sections, outward, each with the ordinal of
// the first BC whose list holds all its nodes, else the next ID.
struct BcFaces {
  JxArray<Int3> Trias;
  JxArray<Int4> Quads;
  JxArray<int> Tria_ID, Quad_ID;
  int64_t Number_of_Trias = 0, Number_of_Quads = 0;
  int64_t Unlisted = 0;   // faces in no BC
  int Next_ID = 0;
};

int bc_faces(int fn, const StdFile& file, const JxArray<int>& map, int nodes, BcFaces& out) {
  out.Next_ID = file.Ordinals + 1;
  // The cells, all zones (faces between zones are inside).
  GridArrays cells;
  cells.Number_of_Nodes = nodes;
  cells.Number_of_Vol_Tets = static_cast<int>(file.Count[kCgnsTet]);
  cells.Number_of_Vol_Pents_5 = static_cast<int>(file.Count[kCgnsPyramid]);
  cells.Number_of_Vol_Pents_6 = static_cast<int>(file.Count[kCgnsPrism]);
  cells.Number_of_Vol_Hexs = static_cast<int>(file.Count[kCgnsHex]);
  int err = 0;
  cells.Vol_Tet_Connectivity.alloc(&err, int64_t{cells.Number_of_Vol_Tets} + 1);
  cells.Vol_Pent_5_Connectivity.alloc(&err, int64_t{cells.Number_of_Vol_Pents_5} + 1);
  cells.Vol_Pent_6_Connectivity.alloc(&err, int64_t{cells.Number_of_Vol_Pents_6} + 1);
  cells.Vol_Hex_Connectivity.alloc(&err, int64_t{cells.Number_of_Vol_Hexs} + 1);
  if (err > 0) return cgns_fail(kWorkError);
  const bool take[kCgnsKinds] = {false, false, true, true, true, true};
  int64_t done[kCgnsKinds] = {};
  std::vector<std::array<int64_t, kCgnsKinds>> zone_cells;
  if (read_elements(fn, file, map, take, 0, cells, done, &zone_cells) != 0) return 1;

  JxArray<Int3> tf;
  JxArray<Int4> qf;
  JxArray<int> tc, qc;
  int nt = 0, nq = 0;
  if (jx_cpp_extract_exterior_faces(
          cells.Number_of_Vol_Hexs, cells.Number_of_Vol_Pents_5, cells.Number_of_Vol_Pents_6,
          cells.Number_of_Vol_Tets, cells.Vol_Hex_Connectivity.data(),
          cells.Vol_Pent_5_Connectivity.data(), cells.Vol_Pent_6_Connectivity.data(),
          cells.Vol_Tet_Connectivity.data(), &nt, &nq, tf, tc, qf, qc) != 0)
    return 1;

  // The zone of each cell (cells numbered tets, pyramids, prisms, hexes):
  // only cells of zones without face sections give boundary faces.
  JxArray<char> listed;
  const int64_t ncells = done[kCgnsTet] + done[kCgnsPyramid] + done[kCgnsPrism] + done[kCgnsHex];
  listed.alloc(&err, ncells + 1);
  if (err > 0) return cgns_fail(kWorkError);
  {
    int64_t c = 0;
    for (int k = kCgnsTet; k < kCgnsKinds; ++k)
      for (size_t zi = 0; zi < file.Zones.size(); ++zi)
        for (int64_t i = 0; i < zone_cells[zi][k]; ++i) listed[++c] = !file.Zones[zi].Faces;
  }

  // Each node's BCs (in BC order), merged numbering.
  JxArray<int64_t> first;
  JxArray<int> bcs;
  first.alloc(&err, int64_t{nodes} + 2);
  bcs.alloc(&err, std::max<int64_t>(file.Bc_Points, 1));
  if (err > 0) return cgns_fail(kWorkError);
  std::fill(first.data(), first.data() + nodes + 2, int64_t{0});
  for (int pass = 0; pass < 2; ++pass) {
    for (const StdZone& z : file.Zones) {
      for (const StdBc& b : z.Bcs) {
        JxArray<cgsize_t> points;
        points.alloc(&err, b.Points);
        if (err > 0) return cgns_fail(kWorkError);
        if (JX_CG(cg_boco_read)(fn, 1, z.Z, b.BC, points.data(), nullptr) != CG_OK)
          return cgns_fail(kReadError);
        auto mark = [&](cgsize_t v) {
          const int n = global_node(z, map, v);
          if (n == 0) return false;
          if (pass == 0) ++first[n + 1];
          else bcs[first[n]++] = b.Ordinal;
          return true;
        };
        if (b.Range) {
          if (points[1] < points[0] || points[0] < 1 || points[1] > z.Vertices)
            return cgns_fail(kOutsideZone);
          for (cgsize_t v = points[0]; v <= points[1]; ++v) mark(v);
        } else {
          for (int64_t i = 0; i < b.Points; ++i)
            if (!mark(points[i])) return cgns_fail(kOutsideZone);
        }
      }
    }
    if (pass == 0) {
      for (int64_t n = 1; n <= nodes + 1; ++n) first[n] += first[n - 1];
      if (first[nodes + 1] > std::max<int64_t>(file.Bc_Points, 1)) {
        // PointRange lists count their nodes here, not their two entries.
        bcs.alloc(&err, first[nodes + 1]);
        if (err > 0) return cgns_fail(kWorkError);
      }
    } else {
      for (int64_t n = nodes + 1; n >= 1; --n) first[n] = first[n - 1];
      first[0] = 0;
    }
  }
  auto holds = [&](int n, int b) {
    for (int64_t i = first[n]; i < first[n + 1]; ++i)
      if (bcs[i] == b) return true;
    return false;
  };
  auto face_id = [&](const int* v, int npe) {
    for (int64_t i = first[v[0]]; i < first[v[0] + 1]; ++i) {
      const int b = bcs[i];
      bool all = true;
      for (int j = 1; j < npe && all; ++j) all = holds(v[j], b);
      if (all) return b;
    }
    ++out.Unlisted;
    return out.Next_ID;
  };

  int64_t mt = 0, mq = 0;
  for (int i = 0; i < nt; ++i) mt += listed[tc[i]];
  for (int i = 0; i < nq; ++i) mq += listed[qc[i]];
  out.Trias.alloc(&err, mt + 1);
  out.Tria_ID.alloc(&err, mt + 1);
  out.Quads.alloc(&err, mq + 1);
  out.Quad_ID.alloc(&err, mq + 1);
  if (err > 0) return cgns_fail(kWorkError);
  for (int i = 0; i < nt; ++i) {
    if (!listed[tc[i]]) continue;
    out.Trias[++out.Number_of_Trias] = tf[i];
    out.Tria_ID[out.Number_of_Trias] = face_id(tf[i].data(), 3);
  }
  for (int i = 0; i < nq; ++i) {
    if (!listed[qc[i]]) continue;
    out.Quads[++out.Number_of_Quads] = qf[i];
    out.Quad_ID[out.Number_of_Quads] = face_id(qf[i].data(), 4);
  }
  return 0;
}

void report(const StdFile& file, int64_t merged, int interfaces, const BcFaces& bc) {
  jx_message("JX_IO    : CGNS file read in the standard layout");
  if (file.Cell_Dim == 2) jx_message("JX_IO    : CGNS surface zones (cell dimension 2)");
  if (file.Count_Rule) jx_message("JX_IO    : CGNS zone cell count of its cells only");
  if (file.Parent) jx_message("JX_IO    : CGNS parent data ignored");
  if (file.Skipped > 0)
    jx_message_f("JX_IO    : CGNS BAR_2/NODE skipped=%10lli", static_cast<long long>(file.Skipped));
  if (file.Mixed) jx_message("JX_IO    : CGNS MIXED sections split by element type");
  if (file.Zones.size() > 1) {
    jx_message_f("JX_IO    : CGNS zones merged     =%10i", static_cast<int>(file.Zones.size()));
    if (interfaces > 0)
      jx_message_f("JX_IO    : CGNS interface nodes  =%10lli", static_cast<long long>(merged));
    else
      jx_message("JX_IO    : CGNS zones without 1-to-1 connectivity: interface nodes kept apart");
  }
  if (file.Bc_Lists) {
    jx_message_f("JX_IO    : CGNS boundary from BC point lists, faces=%10lli",
                 static_cast<long long>(bc.Number_of_Trias + bc.Number_of_Quads));
    if (bc.Unlisted > 0)
      jx_message_f("JX_IO    : CGNS faces in no BC, ID %i=%10lli", bc.Next_ID,
                   static_cast<long long>(bc.Unlisted));
  }
}

}  // namespace

int cgns_scan_standard(int fn, int* part_layout) {
  StdFile file;
  if (scan(fn, file) != 0) return 1;
  *part_layout = file.Part_Layout ? 1 : 0;
  return 0;
}

int cgns_read_standard(int fn, const char* file_name, int pass, int report_lines,
                       int* bnd_node_value, GridArrays& g) {
  StdFile file;
  if (scan(fn, file) != 0) return 1;
  // Declared sizes against the file size before anything is sized from
  // them (at least 4 bytes a coordinate, 4 a node number).
  {
    int64_t entries = file.Bc_Points;
    for (const StdZone& z : file.Zones)
      for (const StdSection& s : z.Sections) entries += s.Size;
    struct stat st;
    if (stat(file_name, &st) != 0 || 12 * file.Vertices + 4 * entries > st.st_size)
      return cgns_fail(kReadError);
  }
  JxArray<int> map;
  int64_t merged = 0;
  int interfaces = 0;
  if (merge_map(fn, file, map, &merged, &interfaces) != 0) return 1;
  const int nodes = static_cast<int>(file.Vertices - merged);
  BcFaces bc;
  if (file.Bc_Lists && bc_faces(fn, file, map, nodes, bc) != 0) return 1;
  const int64_t trias = file.Count[kCgnsTria] + bc.Number_of_Trias;
  const int64_t quads = file.Count[kCgnsQuad] + bc.Number_of_Quads;
  if (trias > INT_MAX || quads > INT_MAX) return cgns_fail(kReadError);

  if (pass == 1) {
    if (report_lines) report(file, merged, interfaces, bc);
    g.Number_of_Nodes = nodes;
    g.Number_of_Surf_Trias = static_cast<int>(trias);
    g.Number_of_Surf_Quads = static_cast<int>(quads);
    g.Number_of_Vol_Tets = static_cast<int>(file.Count[kCgnsTet]);
    g.Number_of_Vol_Pents_5 = static_cast<int>(file.Count[kCgnsPyramid]);
    g.Number_of_Vol_Pents_6 = static_cast<int>(file.Count[kCgnsPrism]);
    g.Number_of_Vol_Hexs = static_cast<int>(file.Count[kCgnsHex]);
    // Boundary nodes do not come first in other tools' files: all nodes are
    // read and the dispatch keeps those of the faces.
    if (*bnd_node_value == -1) *bnd_node_value = 0;
    return 0;
  }

  // Pass 2: the arrays were sized from pass 1.  A kind whose count the
  // caller set to 0 (boundary only) is not read.
  const int64_t sized[kCgnsKinds] = {g.Number_of_Surf_Trias,  g.Number_of_Surf_Quads,
                                     g.Number_of_Vol_Tets,    g.Number_of_Vol_Pents_5,
                                     g.Number_of_Vol_Pents_6, g.Number_of_Vol_Hexs};
  if (g.Number_of_Nodes != nodes || sized[kCgnsTria] != trias || sized[kCgnsQuad] != quads)
    return cgns_fail(kReadError);
  bool take[kCgnsKinds];
  for (int k = 0; k < kCgnsKinds; ++k) {
    take[k] = sized[k] > 0;
    if (k >= kCgnsTet && take[k] && sized[k] != file.Count[k]) return cgns_fail(kReadError);
  }

  // Coordinates, zone by zone, into their merged places.
  for (const StdZone& z : file.Zones) {
    JxArray<double> work;
    int err = 0;
    work.alloc(&err, z.Vertices);
    if (err > 0) return cgns_fail(kWorkError);
    static const char* const kNames[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
    const cgsize_t rmin = 1, rmax = static_cast<cgsize_t>(z.Vertices);
    for (int c = 0; c < 3; ++c) {
      if (JX_CG(cg_coord_read)(fn, 1, z.Z, kNames[c], CGNS_ENUMV(RealDouble), &rmin, &rmax,
                        work.data()) != CG_OK)
        return cgns_fail(kReadError);
      // A node merged into one of an earlier zone keeps that one's
      // coordinates (numbers of new nodes grow, merged ones look back).
      int highest = z.Offset > 0 && map.present() ? map[z.Offset] : static_cast<int>(z.Offset);
      for (int i = 1; i <= z.Offset && map.present(); ++i) highest = std::max(highest, map[i]);
      for (int64_t i = 0; i < z.Vertices; ++i) {
        const int to = global_node(z, map, static_cast<cgsize_t>(i + 1));
        if (to <= highest) continue;
        highest = to;
        g.Coordinates[to][c] = work[i];
      }
    }
  }

  // Elements of the sections, then the faces of the BC point lists.
  int64_t done[kCgnsKinds] = {};
  if (read_elements(fn, file, map, take, trias, g, done, nullptr) != 0) return 1;
  for (int64_t i = 1; i <= bc.Number_of_Trias; ++i) {
    g.Surf_Tria_Connectivity[done[kCgnsTria] + i] = bc.Trias[i];
    if (g.Surf_ID.present()) g.Surf_ID[done[kCgnsTria] + i] = bc.Tria_ID[i];
  }
  for (int64_t i = 1; i <= bc.Number_of_Quads; ++i) {
    g.Surf_Quad_Connectivity[done[kCgnsQuad] + i] = bc.Quads[i];
    if (g.Surf_ID.present()) g.Surf_ID[trias + done[kCgnsQuad] + i] = bc.Quad_ID[i];
  }
  return 0;
}

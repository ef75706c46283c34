// Floor of a CGNS conversion: the library calls a CGNS writer or reader
// cannot do without, made on arrays ready in memory (a little-endian UGRID
// file with 8-byte reals, read and written with one block call each).
//
//   floor_cgns write <in.lb8.ugrid> <out.cgns>      ADF, zone count of all
//                                                   elements, one TRI_3 and
//                                                   QUAD_4 section per ID
//   floor_cgns standard <in.lb8.ugrid> <out.cgns>   HDF5, zone count of the
//                                                   cells only, the same
//                                                   sections
//   floor_cgns read <in.cgns> <out.lb8.ugrid>       one zone, linear sections
//
// Written sections: faces per surface ID, then tets, pyramids (in the
// file's node order), prisms and hexes.  Node numbers go to the library as
// they are (its sizes are 32-bit here).
#include <cgnslib.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "floor_common.h"

namespace {

using floor_bench::fail;

// The seven 32-bit header ints in file order: nodes, trias, quads, tets, pyramids, prisms, hexes.
// The 28-byte memcpy needs exactly seven ints with no padding.
struct Counts {
  int n, t, q, tet, pyr, pri, hex;
};
// Indexed by k in both tables: 0 trias, 1 quads, 2 tets, 3 pyramids, 4 prisms, 5 hexes.
constexpr int kNodes[6] = {3, 4, 4, 5, 6, 8};
constexpr CGNS_ENUMT(ElementType_t) kTypes[6] = {CGNS_ENUMV(TRI_3),  CGNS_ENUMV(QUAD_4),
                                                 CGNS_ENUMV(TETRA_4), CGNS_ENUMV(PYRA_5),
                                                 CGNS_ENUMV(PENTA_6), CGNS_ENUMV(HEXA_8)};

int write_file(const char* in, const char* out, bool standard) {
  // The int connectivity of the file is passed to cg_section_write without conversion, which needs
  // cgsize_t to be int.
  static_assert(sizeof(cgsize_t) == sizeof(int), "32-bit library sizes");
  size_t bytes = 0;
  char* p = floor_bench::load(in, &bytes, true);
  if (!p || bytes < 28) return fail("cannot read input");
  Counts c;
  std::memcpy(&c, p, 28);
  // The reals start at byte 28: not 8-byte aligned, so they are copied out.
  const char* xyz = p + 28;
  // The ints start after 24 bytes per node (three 8-byte reals).
  const int* ip = reinterpret_cast<const int*>(xyz + 24 * int64_t{c.n});
  const int* conn[6];
  const int count[6] = {c.t, c.q, c.tet, c.pyr, c.pri, c.hex};
  const int* ids = nullptr;
  // Walks the int part in file order. The surface IDs (t + q ints) sit right after the quads. For
  // example, t = 2 and q = 1 put the quads at int 6, the IDs at 9 and the tets at 12.
  for (int k = 0; k < 6; ++k) {
    conn[k] = ip;
    ip += int64_t{kNodes[k]} * count[k];
    if (k == 1) {
      ids = ip;
      ip += int64_t{c.t} + c.q;
    }
  }
  // Checked once, after all section pointers are computed and before any of them is read.
  if (reinterpret_cast<const char*>(ip) > p + bytes) return fail("input cut short");

  if (cg_set_file_type(standard ? CG_FILE_HDF5 : CG_FILE_ADF) != CG_OK) return fail("file type");
  int fn = 0, B = 0, Z = 0, C = 0, S = 0;
  if (cg_open(out, CG_MODE_WRITE, &fn) != CG_OK) return fail(cg_get_error());
  const int64_t cells = int64_t{c.tet} + c.pyr + c.pri + c.hex;
  // Vertex count, cell count, and 0 for the boundary vertex count. The standard form counts volume
  // cells only; the other form also counts the trias and quads.
  cgsize_t size[3] = {c.n, static_cast<cgsize_t>(standard ? cells : cells + c.t + c.q), 0};
  if (cg_base_write(fn, "Base", 3, 3, &B) != CG_OK ||
      cg_zone_write(fn, B, "Zone 1", size, CGNS_ENUMV(Unstructured), &Z) != CG_OK)
    return fail(cg_get_error());
  {
    // Each axis is gathered from the interleaved x, y, z reals: the value of node i on axis d sits
    // at real 3i + d.
    std::vector<double> v(static_cast<size_t>(c.n));
    static const char* const kNames[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
    for (int d = 0; d < 3; ++d) {
      for (int i = 0; i < c.n; ++i) std::memcpy(&v[i], xyz + 8 * (3 * int64_t{i} + d), 8);
      if (cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), kNames[d], v.data(), &C) != CG_OK)
        return fail(cg_get_error());
    }
  }
  // Element numbers run on across all sections, starting at 1, faces first.
  cgsize_t next = 1;
  // Faces grouped by ID (a stable sort of the face numbers).
  for (int k = 0; k < 2; ++k) {
    // The quad IDs follow the t tria IDs.
    const int* id = ids + (k == 1 ? c.t : 0);
    std::vector<int> order(static_cast<size_t>(count[k]));
    std::iota(order.begin(), order.end(), 0);
    // Stable, so faces keep their file order within each ID.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return id[a] < id[b]; });
    std::vector<int> w;
    // Each run of equal IDs becomes one section. For example, IDs 2, 1, 2 give Tria-1-Bndry with
    // elements 1..1, then Tria-2-Bndry with elements 2..3.
    for (size_t i = 0; i < order.size();) {
      size_t j = i;
      w.clear();
      while (j < order.size() && id[order[j]] == id[order[i]]) {
        const int* f = conn[k] + int64_t{kNodes[k]} * order[j];
        w.insert(w.end(), f, f + kNodes[k]);
        ++j;
      }
      const std::string name =
          std::string(k == 0 ? "Tria-" : "Quad-") + std::to_string(id[order[i]]) + "-Bndry";
      const cgsize_t n = static_cast<cgsize_t>(j - i);
      if (cg_section_write(fn, B, Z, name.c_str(), kTypes[k], next, next + n - 1, 0, w.data(),
                           &S) != CG_OK)
        return fail(cg_get_error());
      next += n;
      i = j;
    }
  }
  static const char* const kVolume[4] = {"Tets", "Pyramids", "Prisms", "Hexs"};
  for (int k = 2; k < 6; ++k) {
    // Empty volume kinds get no section, just as empty face kinds produce no loop turn above.
    if (count[k] == 0) continue;
    const int* data = conn[k];
    std::vector<int> pyr;
    if (k == 3) {
      pyr.resize(static_cast<size_t>(5) * count[k]);
      for (int64_t e = 0; e < count[k]; ++e) {
        const int* s = conn[k] + 5 * e;
        int* d = pyr.data() + 5 * e;
        // Writes pyramid nodes s0..s4 in the order s1, s0, s3, s4, s2. read_file applies the
        // inverse.
        d[0] = s[1]; d[1] = s[0]; d[2] = s[3]; d[3] = s[4]; d[4] = s[2];
      }
      data = pyr.data();
    }
    if (cg_section_write(fn, B, Z, kVolume[k - 2], kTypes[k], next, next + count[k] - 1, 0, data,
                         &S) != CG_OK)
      return fail(cg_get_error());
    next += count[k];
  }
  if (cg_close(fn) != CG_OK) return fail(cg_get_error());
  return 0;
}

// Reads base 1, zone 1. All section headers are read first to size one block in the layout of
// write_file; then the elements are read straight into it.
int read_file(const char* in, const char* out) {
  int fn = 0;
  if (cg_open(in, CG_MODE_READ, &fn) != CG_OK) return fail(cg_get_error());
  // CGNS names hold at most 32 characters plus the terminator.
  char name[33];
  cgsize_t size[3] = {0, 0, 0};
  if (cg_zone_read(fn, 1, 1, name, size) != CG_OK) return fail(cg_get_error());
  int ns = 0;
  if (cg_nsections(fn, 1, 1, &ns) != CG_OK) return fail(cg_get_error());
  struct Sec {
    int S, k;
    int64_t n;
  };
  std::vector<Sec> secs;
  int64_t count[6] = {};
  for (int S = 1; S <= ns; ++S) {
    CGNS_ENUMT(ElementType_t) type;
    cgsize_t s = 0, e = 0;
    int nb = 0, pf = 0;
    if (cg_section_read(fn, 1, 1, S, name, &type, &s, &e, &nb, &pf) != CG_OK)
      return fail(cg_get_error());
    // Position of the type in kTypes. Any other type, such as MIXED, fails.
    const int k = static_cast<int>(std::find(kTypes, kTypes + 6, type) - kTypes);
    if (k == 6) return fail("element type");
    // Element ranges are inclusive, hence e - s + 1.
    secs.push_back({S, k, int64_t{e} - s + 1});
    count[k] += int64_t{e} - s + 1;
  }
  const int64_t n = size[0];
  // One surface ID per tria and quad, plus the connectivity ints.
  int64_t ints = count[0] + count[1];
  for (int k = 0; k < 6; ++k) ints += kNodes[k] * count[k];
  // 28-byte header, 24 bytes per node, 4 bytes per int.
  const size_t bytes = 28 + 24 * static_cast<size_t>(n) + 4 * static_cast<size_t>(ints);
  char* p = floor_bench::obtain(bytes, true);
  if (!p) return fail("memory");
  const int head[7] = {static_cast<int>(n), static_cast<int>(count[0]), static_cast<int>(count[1]),
                       static_cast<int>(count[2]), static_cast<int>(count[3]),
                       static_cast<int>(count[4]), static_cast<int>(count[5])};
  std::memcpy(p, head, 28);
  char* xyz = p + 28;  // not 8-byte aligned: the reals are copied in
  {
    std::vector<double> v(static_cast<size_t>(n));
    static const char* const kNames[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
    const cgsize_t r1 = 1, r2 = static_cast<cgsize_t>(n);
    for (int d = 0; d < 3; ++d) {
      if (cg_coord_read(fn, 1, 1, kNames[d], CGNS_ENUMV(RealDouble), &r1, &r2, v.data()) != CG_OK)
        return fail(cg_get_error());
      for (int64_t i = 0; i < n; ++i) std::memcpy(xyz + 8 * (3 * i + d), &v[i], 8);
    }
  }
  int* base[6];
  int* ip = reinterpret_cast<int*>(xyz + 24 * n);
  int* ids = nullptr;
  for (int k = 0; k < 6; ++k) {
    base[k] = ip;
    ip += kNodes[k] * count[k];
    if (k == 1) {
      ids = ip;
      ip += count[0] + count[1];
    }
  }
  int64_t done[6] = {};
  // Each face section, in section order, gets the next surface ID 1, 2, 3, and so on. The IDs
  // written into the section names are not read back.
  int ordinal = 0;
  for (const Sec& s : secs) {
    // Sections of the same kind are appended one after another in section order.
    int* dest = base[s.k] + kNodes[s.k] * done[s.k];
    if (cg_elements_read(fn, 1, 1, s.S, dest, nullptr) != CG_OK) return fail(cg_get_error());
    if (s.k < 2) {
      ++ordinal;
      std::fill_n(ids + (s.k == 1 ? count[0] : 0) + done[s.k], s.n, ordinal);
    }
    if (s.k == 3)
      for (int64_t e = 0; e < s.n; ++e) {
        int* c = dest + 5 * e;
        // Undoes the pyramid order of write_file. If c = (s1, s0, s3, s4, s2), then t = (s0, s1,
        // s2, s3, s4).
        const int t[5] = {c[1], c[0], c[4], c[2], c[3]};
        std::memcpy(c, t, sizeof t);
      }
    done[s.k] += s.n;
  }
  if (cg_close(fn) != CG_OK) return fail(cg_get_error());
  // The block comes from obtain with huge pages and is left to the process exit.
  return floor_bench::save(out, p, bytes) ? 0 : fail("cannot write output");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return fail("usage: floor_cgns <write|standard|read> <in> <out>");
  // "write" and "standard" differ only in the file type and the zone cell count passed to
  // write_file.
  if (std::strcmp(argv[1], "write") == 0) return write_file(argv[2], argv[3], false);
  if (std::strcmp(argv[1], "standard") == 0) return write_file(argv[2], argv[3], true);
  if (std::strcmp(argv[1], "read") == 0) return read_file(argv[2], argv[3]);
  return fail("usage: floor_cgns <write|standard|read> <in> <out>");
}

// CGNS reader, structure-aware: raw bytes would only exercise the CGNS
// library's own file parsing, so the input instead describes a CGNS file
// (bases, zones, dimensions, element sections with their types, ranges and
// node numbers, MIXED type codes, boundary condition point lists and
// ranges, 1-to-1 interfaces), which
// is written through the library (node-level calls for what its mid-level
// calls refuse to write) and read through the real dispatch, then written
// back as CGNS.
#include <cgns_io.h>
#include <cgnslib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/app.h"
#include "fuzz_common.h"
#include "jx_io/jx_io_dispatch.h"

namespace {

// Reads bytes off the input; 0 once it is used up.
struct Bytes {
  const uint8_t* p;
  size_t n;
  unsigned next() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
};

const CGNS_ENUMT(ElementType_t) kTypes[] = {
    CGNS_ENUMV(TRI_3),  CGNS_ENUMV(QUAD_4), CGNS_ENUMV(TETRA_4), CGNS_ENUMV(PYRA_5),
    CGNS_ENUMV(PENTA_6), CGNS_ENUMV(HEXA_8), CGNS_ENUMV(BAR_2),  CGNS_ENUMV(NODE),
    CGNS_ENUMV(TRI_6),  CGNS_ENUMV(MIXED)};
const int kNodesPerType[] = {3, 4, 4, 5, 6, 8, 2, 1, 6, 0};

// A node number: mostly inside the zone, sometimes 0, negative or beyond.
cgsize_t node_number(Bytes& in, int nverts) {
  const unsigned b = in.next();
  if (b >= 250) return b == 250 ? 0 : b == 251 ? -1 : nverts + static_cast<int>(b - 251);
  return 1 + static_cast<cgsize_t>(b % static_cast<unsigned>(nverts));
}

// Sets the range of section S (node-level: the mid-level calls check it).
void set_range(int fn, int B, int Z, int S, cgsize_t start, cgsize_t end) {
  char name[33];
  CGNS_ENUMT(ElementType_t) t;
  cgsize_t a = 0, b = 0;
  int nb = 0, pf = 0;
  char bname[33], zname[33];
  int cd = 0, pd = 0;
  cgsize_t size[9];
  if (cg_section_read(fn, B, Z, S, name, &t, &a, &b, &nb, &pf) != CG_OK) return;
  if (cg_base_read(fn, B, bname, &cd, &pd) != CG_OK) return;
  if (cg_zone_read(fn, B, Z, zname, size) != CG_OK) return;
  int cgio = 0;
  double root = 0, id = 0;
  if (cg_get_cgio(fn, &cgio) != CG_OK || cgio_get_root_id(cgio, &root) != 0) return;
  const std::string path = "/" + std::string(bname) + "/" + zname + "/" + name + "/ElementRange";
  if (cgio_get_node_id(cgio, root, path.c_str(), &id) != 0) return;
  cgsize_t r[2] = {start, end};
  cgio_write_all_data(cgio, id, r);
}

// Replaces the first element type code of MIXED section S (node-level:
// the mid-level calls never write a code that names no element type).
void set_first_code(int fn, int B, int Z, int S, cgsize_t code) {
  char name[33], bname[33], zname[33];
  CGNS_ENUMT(ElementType_t) t;
  cgsize_t a = 0, b = 0;
  int nb = 0, pf = 0, cd = 0, pd = 0;
  cgsize_t size[9];
  if (cg_section_read(fn, B, Z, S, name, &t, &a, &b, &nb, &pf) != CG_OK) return;
  if (cg_base_read(fn, B, bname, &cd, &pd) != CG_OK) return;
  if (cg_zone_read(fn, B, Z, zname, size) != CG_OK) return;
  int cgio = 0;
  double root = 0, id = 0;
  if (cg_get_cgio(fn, &cgio) != CG_OK || cgio_get_root_id(cgio, &root) != 0) return;
  const std::string path =
      "/" + std::string(bname) + "/" + zname + "/" + name + "/ElementConnectivity";
  if (cgio_get_node_id(cgio, root, path.c_str(), &id) != 0) return;
  int ndims = 0;
  cgsize_t dims[12] = {};
  if (cgio_get_dimensions(cgio, id, &ndims, dims) != 0 || ndims != 1 || dims[0] < 1 ||
      dims[0] > 4096)
    return;
  std::vector<cgsize_t> v(static_cast<size_t>(dims[0]));
  if (cgio_read_all_data(cgio, id, v.data()) != 0) return;
  v[0] = code;
  cgio_write_all_data(cgio, id, v.data());
}

void write_zone(Bytes& in, int fn, int B, int z, int structured) {
  int Z = 0;
  const int nverts = 1 + static_cast<int>(in.next() % 40);
  const std::string zname = "Zone " + std::to_string(z);
  if (structured) {
    cgsize_t size[9] = {2, 2, 2, 1, 1, 1, 0, 0, 0};
    if (cg_zone_write(fn, B, zname.c_str(), size, CGNS_ENUMV(Structured), &Z) != CG_OK) return;
    return;
  }
  // Sections first, so that the zone's cell count can be chosen against
  // their total.
  struct Sec {
    CGNS_ENUMT(ElementType_t) type;
    std::vector<cgsize_t> conn, offsets;
    cgsize_t count;
    int range_edit;
    bool parent;
    unsigned code_edit;  // MIXED: 0x40 set replaces the first type code
  };
  std::vector<Sec> secs;
  const unsigned nsec = in.next() % 7;
  cgsize_t total = 0, volume = 0;
  for (unsigned s = 0; s < nsec; ++s) {
    Sec sec;
    const unsigned tb = in.next();
    const int ti = static_cast<int>(tb % 10);
    sec.type = kTypes[ti];
    sec.count = 1 + static_cast<cgsize_t>(in.next() % 12);
    sec.range_edit = static_cast<int>(in.next() % 8);
    sec.parent = (tb & 0x80) != 0;
    sec.code_edit = sec.type == CGNS_ENUMV(MIXED) ? in.next() : 0;
    for (cgsize_t e = 0; e < sec.count; ++e) {
      int npe = kNodesPerType[ti];
      if (sec.type == CGNS_ENUMV(MIXED)) {
        const int mi = static_cast<int>(in.next() % 9);
        CGNS_ENUMT(ElementType_t) mt = mi == 8 ? CGNS_ENUMV(BAR_2) : kTypes[mi % 6];
        if (mi == 7) mt = CGNS_ENUMV(NODE);
        int n = 0;
        cg_npe(mt, &n);
        sec.offsets.push_back(static_cast<cgsize_t>(sec.conn.size()));
        sec.conn.push_back(mt);
        npe = n;
      }
      for (int k = 0; k < npe; ++k) sec.conn.push_back(node_number(in, nverts));
    }
    if (sec.type == CGNS_ENUMV(MIXED)) sec.offsets.push_back(static_cast<cgsize_t>(sec.conn.size()));
    total += sec.count;
    if (ti >= 2 && ti <= 5) volume += sec.count;
    secs.push_back(std::move(sec));
  }
  const unsigned cells_kind = in.next() % 4;
  cgsize_t cells = cells_kind == 0 ? total : cells_kind == 1 ? volume : total + 1;
  if (cells_kind == 3) cells = 2000000000;
  if (cells <= 0) cells = 1;
  cgsize_t size[3] = {nverts, cells, 0};
  if (cg_zone_write(fn, B, zname.c_str(), size, CGNS_ENUMV(Unstructured), &Z) != CG_OK) return;

  static const char* const kNames[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
  std::vector<double> v(static_cast<size_t>(nverts));
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < nverts; ++i) v[static_cast<size_t>(i)] = 0.1 * i + c + (in.next() % 4);
    int C = 0;
    if (cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), kNames[c], v.data(), &C) != CG_OK) return;
  }

  cgsize_t next = 1;
  for (size_t s = 0; s < secs.size(); ++s) {
    const Sec& sec = secs[s];
    int S = 0;
    const std::string name = "S" + std::to_string(s + 1);
    int r;
    if (sec.type == CGNS_ENUMV(MIXED))
      r = cg_poly_section_write(fn, B, Z, name.c_str(), sec.type, next, next + sec.count - 1, 0,
                                sec.conn.data(), sec.offsets.data(), &S);
    else
      r = cg_section_write(fn, B, Z, name.c_str(), sec.type, next, next + sec.count - 1, 0,
                           sec.conn.data(), &S);
    if (r != CG_OK) continue;
    if (sec.parent) {
      std::vector<cgsize_t> parent(static_cast<size_t>(4 * sec.count), 0);
      cg_parent_data_write(fn, B, Z, S, parent.data());
    }
    if (sec.code_edit & 0x40)
      set_first_code(fn, B, Z, S, static_cast<cgsize_t>(sec.code_edit & 0x3F) - 8);
    // Ranges as other tools (or damaged files) store them.
    switch (sec.range_edit) {
      case 1: set_range(fn, B, Z, S, next + sec.count, next + sec.count - 1); break;  // inverted
      case 2: set_range(fn, B, Z, S, next, 2000000000); break;                         // huge
      case 3: set_range(fn, B, Z, S, next + 5, next + 5 + sec.count - 1); break;       // shifted
      default: break;
    }
    next += sec.count;
  }

  // Boundary conditions: vertex point lists and ranges (the boundary of a
  // zone without face sections), and lists at face centres (not read).
  const unsigned nbc = in.next() % 4;
  for (unsigned b = 0; b < nbc; ++b) {
    const unsigned kind = in.next() % 4;  // 0, 1: list, 2: range, 3: face centres
    std::vector<cgsize_t> pts;
    const unsigned np = kind == 2 ? 2 : 1 + in.next() % 12;
    for (unsigned i = 0; i < np; ++i) pts.push_back(node_number(in, nverts));
    int BC = 0;
    const std::string name = "BC" + std::to_string(b + 1);
    if (cg_boco_write(fn, B, Z, name.c_str(), CGNS_ENUMV(BCWall),
                      kind == 2 ? CGNS_ENUMV(PointRange) : CGNS_ENUMV(PointList),
                      static_cast<cgsize_t>(pts.size()), pts.data(), &BC) != CG_OK)
      continue;
    if (kind == 3) cg_boco_gridlocation_write(fn, B, Z, BC, CGNS_ENUMV(FaceCenter));
  }
}

// 1-to-1 interfaces between zone 1 and zone 2 as point lists.
void write_interface(Bytes& in, int fn, int B) {
  const unsigned np = in.next() % 6;
  if (np == 0) return;
  std::vector<cgsize_t> a, b;
  for (unsigned i = 0; i < np; ++i) {
    a.push_back(node_number(in, 20));
    b.push_back(node_number(in, 20));
  }
  int I = 0;
  cg_conn_write(fn, B, 1, "Interface", CGNS_ENUMV(Vertex), CGNS_ENUMV(Abutting1to1),
                CGNS_ENUMV(PointList), static_cast<cgsize_t>(np), a.data(), "Zone 2",
                CGNS_ENUMV(Unstructured), CGNS_ENUMV(PointListDonor), CGNS_ENUMV(Integer),
                static_cast<cgsize_t>(np), b.data(), &I);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool slots = (jx_fill_format_slots(), true);
  (void)slots;
  jxf::quiet();
  Bytes in{data, size};
  const unsigned head = in.next();
  const int bnd_only = head & 1;
  const int hdf5 = (head >> 1) & 1;
  const int nbases = 1 + ((head >> 2) & 1);
  const int nzones = 1 + ((head >> 3) & 1);
  const int structured = (head >> 4) & 1;
  const unsigned dims = (head >> 5) & 3;
  const int cell_dim = dims == 1 ? 2 : 3, phys_dim = dims == 2 ? 2 : 3;

  const std::string path = jxf::scratch_dir() + "/in.cgns";
  cg_set_file_type(hdf5 ? CG_FILE_HDF5 : CG_FILE_ADF);
  int fn = -1;
  if (cg_open(path.c_str(), CG_MODE_WRITE, &fn) != CG_OK) return 0;
  for (int b = 1; b <= nbases; ++b) {
    int B = 0;
    const std::string bname = "Base" + std::to_string(b);
    if (cg_base_write(fn, bname.c_str(), cell_dim, phys_dim, &B) != CG_OK) break;
    for (int z = 1; z <= nzones; ++z) write_zone(in, fn, B, z, structured && z == 1);
    // Point lists of a structured zone hold three indices a point.
    if (nzones == 2 && !structured) write_interface(in, fn, B);
  }
  if (cg_close(fn) != CG_OK) return 0;

  GridArrays g;
  if (jx_io_read_grid_file(path, 0, 1, 1, 1, 1, 1, 1, bnd_only, 0, 0, 0, g) != 0) return 0;
  jx_io_write_grid_file(jxf::scratch_dir() + "/out.cgns", 0, g);
  return 0;
}

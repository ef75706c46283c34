// CGNS test fixtures: small grids in GridArrays form, CGNS files built
// through the library's own calls (including layouts our writer never
// makes), and a dump of a file's layout read through the library.
#pragma once

#include <cgns_io.h>
#include <cgnslib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "jx_io/jx_io_grid.h"

namespace cgt {

// jx_convert started by these tests under LeakSanitizer: blocks the CGNS
// library itself keeps after a failed open are not ours to report.
inline const bool kLeakSuppressions = [] {
  // Runs once, when the header's inline variable is first initialised, and builds the suppression
  // path from the compile-time source directory by joining string literals, so every later
  // jx_convert child process inherits it.
  std::string opt = "print_suppressions=0:suppressions=" JX_SOURCE_DIR "/tests/cgns/lsan.supp";
  // Any LSAN_OPTIONS already in the environment is kept in front, joined by a colon, so settings
  // made outside the tests survive.
  if (const char* old = std::getenv("LSAN_OPTIONS")) opt = std::string(old) + ":" + opt;
  setenv("LSAN_OPTIONS", opt.c_str(), 1);
  return true;
}();

// A grid given by plain vectors (0-based lists of 1-based node numbers).
struct PlainGrid {
  std::vector<Dbl3> xyz;
  std::vector<Int3> trias;
  std::vector<Int4> quads;
  std::vector<int> ids;  // trias, then quads
  std::vector<Int4> tets;
  std::vector<Int5> pyramids;
  std::vector<Int6> prisms;
  std::vector<Int8> hexes;
};

// Coordinates with no exact binary form, so that any loss shows.
inline std::vector<Dbl3> nodes(int n) {
  std::vector<Dbl3> v;
  // Node i gets (0.1 i, 1/(i+2), -i/7), e.g. i = 1 gives (0.1, 0.333…, -0.142857…); x grows with
  // i, so no two nodes coincide, and n <= 0 gives an empty list.
  for (int i = 1; i <= n; ++i) v.push_back({0.1 * i, 1.0 / (i + 2), -i / 7.0});
  return v;
}

// Every kind, surface IDs 5 and 2 interleaved on trias and quads.
inline PlainGrid two_id_grid() {
  PlainGrid p;
  p.xyz = nodes(12);
  p.trias = {{1, 2, 3}, {2, 3, 4}, {3, 4, 5}, {4, 5, 6}};
  p.quads = {{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 5, 6, 2}};
  // Read in trias-then-quads order: the four trias get IDs 5, 2, 5, 2 and the three quads get 2,
  // 5, 5.
  p.ids = {5, 2, 5, 2, 2, 5, 5};
  p.tets = {{1, 2, 3, 4}};
  p.pyramids = {{1, 2, 3, 4, 5}};
  p.prisms = {{1, 2, 3, 4, 5, 6}};
  p.hexes = {{1, 2, 3, 4, 5, 6, 7, 8}};
  return p;
}

// Copies v into a 1-based JxArray: v[0] lands at index 1 and index 0 is left untouched, so the
// array must already reach index v.size().
template <class T>
void fill(JxArray<T>& a, const std::vector<T>& v) {
  for (size_t i = 0; i < v.size(); ++i) a[static_cast<int64_t>(i) + 1] = v[i];
}

// The counts are set before the allocation call, which gets no sizes of its own and so must size
// the arrays from g; the fourth flag asks for Surf_ID only when with_ids is set. ASSERT_EQ returns
// from this function on failure, which is why it returns void.
inline void to_grid(const PlainGrid& p, GridArrays& g, bool with_ids = true) {
  g.Number_of_Nodes = static_cast<int>(p.xyz.size());
  g.Number_of_Surf_Trias = static_cast<int>(p.trias.size());
  g.Number_of_Surf_Quads = static_cast<int>(p.quads.size());
  g.Number_of_Vol_Tets = static_cast<int>(p.tets.size());
  g.Number_of_Vol_Pents_5 = static_cast<int>(p.pyramids.size());
  g.Number_of_Vol_Pents_6 = static_cast<int>(p.prisms.size());
  g.Number_of_Vol_Hexs = static_cast<int>(p.hexes.size());
  ASSERT_EQ(jx_io_malloc_grid_arrays(0, 0, 0, with_ids ? 1 : 0, 0, 0, g), 0);
  fill(g.Coordinates, p.xyz);
  fill(g.Surf_Tria_Connectivity, p.trias);
  fill(g.Surf_Quad_Connectivity, p.quads);
  if (with_ids) fill(g.Surf_ID, p.ids);
  fill(g.Vol_Tet_Connectivity, p.tets);
  fill(g.Vol_Pent_5_Connectivity, p.pyramids);
  fill(g.Vol_Pent_6_Connectivity, p.prisms);
  fill(g.Vol_Hex_Connectivity, p.hexes);
}

// Reads entries 1..n of a 1-based JxArray; n <= 0 gives an empty vector.
template <class T>
std::vector<T> take(const JxArray<T>& a, int n) {
  std::vector<T> v;
  for (int i = 1; i <= n; ++i) v.push_back(a[i]);
  return v;
}

inline PlainGrid from_grid(const GridArrays& g) {
  PlainGrid p;
  p.xyz = take(g.Coordinates, g.Number_of_Nodes);
  p.trias = take(g.Surf_Tria_Connectivity, g.Number_of_Surf_Trias);
  p.quads = take(g.Surf_Quad_Connectivity, g.Number_of_Surf_Quads);
  // IDs are read only when Surf_ID exists, as many as trias plus quads; otherwise ids stays empty
  // and compares unequal to any grid that has IDs.
  if (g.Surf_ID.present()) p.ids = take(g.Surf_ID, g.Number_of_Surf_Trias + g.Number_of_Surf_Quads);
  p.tets = take(g.Vol_Tet_Connectivity, g.Number_of_Vol_Tets);
  p.pyramids = take(g.Vol_Pent_5_Connectivity, g.Number_of_Vol_Pents_5);
  p.prisms = take(g.Vol_Pent_6_Connectivity, g.Number_of_Vol_Pents_6);
  p.hexes = take(g.Vol_Hex_Connectivity, g.Number_of_Vol_Hexs);
  return p;
}

inline bool operator==(const PlainGrid& a, const PlainGrid& b) {
  // Coordinates are compared with exact ==, so any rounding in a write and read shows up here as a
  // mismatch.
  return a.xyz == b.xyz && a.trias == b.trias && a.quads == b.quads && a.ids == b.ids &&
         a.tets == b.tets && a.pyramids == b.pyramids && a.prisms == b.prisms &&
         a.hexes == b.hexes;
}

// ---------------------------------------------------------------------------
// Files built through the library.

struct SectionSpec {
  std::string name;
  CGNS_ENUMT(ElementType_t) type;
  // Inclusive element numbers: the section holds end - start + 1 elements.
  cgsize_t start, end;
  std::vector<cgsize_t> conn;
  bool parent = false;  // write a parent data array too
  // When non-empty, make_file writes the section with cg_poly_section_write; when empty, with
  // cg_section_write.
  std::vector<cgsize_t> offsets;  // MIXED: element start offsets
};

// A boundary condition on vertices: a point list, or a range (two entries).
struct BcSpec {
  std::string name;
  std::vector<cgsize_t> points;
  // When set, points holds the first and last vertex of the range and the BC is written as
  // PointRange.
  bool range = false;
  bool face_center = false;  // located at face centers instead
};

struct ZoneRecipe {
  std::string name = "Zone 1";
  bool structured = false;
  // Ignored for structured zones, which always get 2x2x2 = 8 vertices.
  int nverts = 12;
  cgsize_t cells = -1;  // -1: the sum of the section ranges
  std::vector<SectionSpec> sections;
  std::vector<BcSpec> bcs;
};

struct FileRecipe {
  int file_type = CG_FILE_ADF;
  int cell_dim = 3, phys_dim = 3;
  // Every base receives the same zones and, when given, the same interface.
  int nbases = 1;
  std::vector<ZoneRecipe> zones = {ZoneRecipe{}};
  // A 1-to-1 vertex interface of zone 1 (points) with zone 2 (donor points).
  std::vector<cgsize_t> interface_points, interface_donors;
};

// A section with consecutive element numbers after *next.
inline SectionSpec section(const std::string& name, CGNS_ENUMT(ElementType_t) type, int npe,
                           std::vector<cgsize_t> conn, cgsize_t* next) {
  // Example: six entries with npe 3 and *next = 1 give elements 1-2, and *next becomes 3 for the
  // next section.
  const cgsize_t n = static_cast<cgsize_t>(conn.size()) / npe;
  SectionSpec s{name, type, *next, *next + n - 1, std::move(conn), false, {}};
  *next += n;
  return s;
}

// Writes recipe to path (every base alike).
inline void make_file(const std::string& path, const FileRecipe& recipe) {
  // The file type is a library-wide setting and has to be set before cg_open creates the file.
  ASSERT_EQ(cg_set_file_type(recipe.file_type), CG_OK);
  int fn = -1;
  ASSERT_EQ(cg_open(path.c_str(), CG_MODE_WRITE, &fn), CG_OK) << cg_get_error();
  for (int b = 1; b <= recipe.nbases; ++b) {
    int B = 0;
    // Bases are named "Base", "Base 2", "Base 3", …
    const std::string bname = b == 1 ? "Base" : "Base " + std::to_string(b);
    ASSERT_EQ(cg_base_write(fn, bname.c_str(), recipe.cell_dim, recipe.phys_dim, &B), CG_OK)
        << cg_get_error();
    for (const ZoneRecipe& z : recipe.zones) {
      int Z = 0;
      if (z.structured) {
        // Nine entries, three per index direction: 2x2x2 vertices, 1x1x1 cells and 0 boundary
        // vertices.
        cgsize_t size[9] = {2, 2, 2, 1, 1, 1, 0, 0, 0};
        ASSERT_EQ(cg_zone_write(fn, B, z.name.c_str(), size, CGNS_ENUMV(Structured), &Z), CG_OK)
            << cg_get_error();
      } else {
        cgsize_t cells = z.cells;
        // For two_id_file the ranges 1-2, 3-4, 5, 6-7, 8, 9, 10 and 11 sum to 11 cells, faces
        // included.
        if (cells < 0) {
          cells = 0;
          for (const SectionSpec& s : z.sections) cells += s.end - s.start + 1;
        }
        // Unstructured size: vertices, cells, then 0 boundary vertices.
        cgsize_t size[3] = {z.nverts, cells, 0};
        ASSERT_EQ(cg_zone_write(fn, B, z.name.c_str(), size, CGNS_ENUMV(Unstructured), &Z),
                  CG_OK)
            << cg_get_error();
      }
      const int n = z.structured ? 8 : z.nverts;
      std::vector<Dbl3> xyz = nodes(n);
      static const char* const kNames[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
      for (int c = 0; c < 3; ++c) {
        std::vector<double> v;
        // CGNS keeps one array per axis, so component c of every node is gathered into its own
        // vector.
        for (const Dbl3& p : xyz) v.push_back(p[c]);
        int C = 0;
        ASSERT_EQ(cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), kNames[c], v.data(), &C),
                  CG_OK)
            << cg_get_error();
      }
      for (const SectionSpec& s : z.sections) {
        int S = 0;
        // The 0 passed after the range is the boundary element count, written as zero for every
        // section.
        if (s.offsets.empty())
          ASSERT_EQ(cg_section_write(fn, B, Z, s.name.c_str(), s.type, s.start, s.end, 0,
                                     s.conn.data(), &S),
                    CG_OK)
              << cg_get_error();
        else
          ASSERT_EQ(cg_poly_section_write(fn, B, Z, s.name.c_str(), s.type, s.start, s.end, 0,
                                          s.conn.data(), s.offsets.data(), &S),
                    CG_OK)
              << cg_get_error();
        if (s.parent) {
          // Four zero entries per element, e.g. a two-element section gets eight zeros.
          std::vector<cgsize_t> parent(static_cast<size_t>(4 * (s.end - s.start + 1)), 0);
          ASSERT_EQ(cg_parent_data_write(fn, B, Z, S, parent.data()), CG_OK) << cg_get_error();
        }
      }
      for (const BcSpec& bc : z.bcs) {
        int BC = 0;
        ASSERT_EQ(cg_boco_write(fn, B, Z, bc.name.c_str(), CGNS_ENUMV(BCWall),
                                bc.range ? CGNS_ENUMV(PointRange) : CGNS_ENUMV(PointList),
                                static_cast<cgsize_t>(bc.points.size()), bc.points.data(), &BC),
                  CG_OK)
            << cg_get_error();
        // The grid location is set on the BC after it exists, Vertex unless face_center asks for
        // FaceCenter.
        ASSERT_EQ(cg_boco_gridlocation_write(
                      fn, B, Z, BC, bc.face_center ? CGNS_ENUMV(FaceCenter) : CGNS_ENUMV(Vertex)),
                  CG_OK)
            << cg_get_error();
      }
    }
    // The interface always starts at zone 1 and names zones[1] as its donor, so a recipe with
    // interface points needs at least two zones.
    if (!recipe.interface_points.empty()) {
      int I = 0;
      ASSERT_EQ(cg_conn_write(fn, B, 1, "Interface", CGNS_ENUMV(Vertex),
                              CGNS_ENUMV(Abutting1to1), CGNS_ENUMV(PointList),
                              static_cast<cgsize_t>(recipe.interface_points.size()),
                              recipe.interface_points.data(), recipe.zones[1].name.c_str(),
                              CGNS_ENUMV(Unstructured), CGNS_ENUMV(PointListDonor),
                              CGNS_ENUMV(Integer),
                              static_cast<cgsize_t>(recipe.interface_donors.size()),
                              recipe.interface_donors.data(), &I),
                CG_OK)
          << cg_get_error();
    }
  }
  ASSERT_EQ(cg_close(fn), CG_OK);
}

// The Part-layout file of two_id_grid as our writer makes it.
inline FileRecipe two_id_file() {
  FileRecipe f;
  // Element numbers start at 1 and run on across sections, ending at 11.
  cgsize_t next = 1;
  auto& s = f.zones[0].sections;
  // Within each kind, the ID 2 section comes before the ID 5 one, and trias before quads: Tria-2
  // holds two_id_grid's trias 2 and 4, Tria-5 its trias 1 and 3.
  s.push_back(section("Tria-2-Bndry", CGNS_ENUMV(TRI_3), 3, {2, 3, 4, 4, 5, 6}, &next));
  s.push_back(section("Tria-5-Bndry", CGNS_ENUMV(TRI_3), 3, {1, 2, 3, 3, 4, 5}, &next));
  s.push_back(section("Quad-2-Bndry", CGNS_ENUMV(QUAD_4), 4, {1, 2, 3, 4}, &next));
  s.push_back(section("Quad-5-Bndry", CGNS_ENUMV(QUAD_4), 4, {5, 6, 7, 8, 1, 5, 6, 2}, &next));
  s.push_back(section("Tets", CGNS_ENUMV(TETRA_4), 4, {1, 2, 3, 4}, &next));
  // Stored as 2, 1, 4, 5, 3 for the grid's pyramid 1, 2, 3, 4, 5.
  s.push_back(section("Pyramids", CGNS_ENUMV(PYRA_5), 5, {2, 1, 4, 5, 3}, &next));
  s.push_back(section("Prisms", CGNS_ENUMV(PENTA_6), 6, {1, 2, 3, 4, 5, 6}, &next));
  s.push_back(section("Hexs", CGNS_ENUMV(HEXA_8), 8, {1, 2, 3, 4, 5, 6, 7, 8}, &next));
  return f;
}

// Node-level edit: replaces the data of the node at path (from the root)
// with values of the given CGNS data type ("I4" or "I8").
inline void set_node_data(const std::string& file, const std::string& path,
                          const std::vector<long long>& values, const char* type,
                          std::vector<cgsize_t> dims = {}) {
  int fn = -1;
  // Opened in modify mode so that node data can be rewritten in place.
  ASSERT_EQ(cg_open(file.c_str(), CG_MODE_MODIFY, &fn), CG_OK) << cg_get_error();
  int cgio = 0;
  // The cgio handle gives node-level access beneath the mid-level API, which is what lets the data
  // type of an existing node be changed.
  ASSERT_EQ(cg_get_cgio(fn, &cgio), CG_OK);
  double root = 0, id = 0;
  ASSERT_EQ(cgio_get_root_id(cgio, &root), 0);
  // path is absolute from the root, e.g. "/Base/Zone 1/Tets/ElementRange".
  ASSERT_EQ(cgio_get_node_id(cgio, root, path.c_str(), &id), 0) << path;
  // With no dims given, the node becomes one-dimensional with one entry per value.
  if (dims.empty()) dims.push_back(static_cast<cgsize_t>(values.size()));
  // Type and shape are set first so that the write below matches the buffer's width.
  ASSERT_EQ(cgio_set_dimensions(cgio, id, type, static_cast<int>(dims.size()), dims.data()), 0);
  if (std::string(type) == "I8") {
    std::vector<long long> v(values);
    ASSERT_EQ(cgio_write_all_data(cgio, id, v.data()), 0);
  } else {
    // Any type other than "I8" is written from 32-bit ints.
    std::vector<int> v(values.begin(), values.end());
    ASSERT_EQ(cgio_write_all_data(cgio, id, v.data()), 0);
  }
  ASSERT_EQ(cg_close(fn), CG_OK);
}

// Reads the data of an integer node (I4 or I8) at path.
inline std::vector<long long> node_ints(int fn, const std::string& path) {
  int cgio = 0;
  // EXPECT rather than ASSERT, because ASSERT needs a void function and this one returns the data;
  // fn stays open for the caller.
  EXPECT_EQ(cg_get_cgio(fn, &cgio), CG_OK);
  double root = 0, id = 0;
  EXPECT_EQ(cgio_get_root_id(cgio, &root), 0);
  EXPECT_EQ(cgio_get_node_id(cgio, root, path.c_str(), &id), 0) << path;
  char type[CGIO_MAX_DATATYPE_LENGTH + 1] = {};
  EXPECT_EQ(cgio_get_data_type(cgio, id, type), 0);
  int ndims = 0;
  cgsize_t dims[12] = {};
  EXPECT_EQ(cgio_get_dimensions(cgio, id, &ndims, dims), 0);
  long long n = 1;
  // The value count is the product of all dimensions, e.g. dims {1, 3} give 3.
  for (int i = 0; i < ndims; ++i) n *= dims[i];
  std::vector<long long> out(static_cast<size_t>(n));
  // The stored type picks the buffer width; anything not I8 is read as int and widened.
  if (std::string(type) == "I8") {
    EXPECT_EQ(cgio_read_all_data(cgio, id, out.data()), 0);
  } else {
    std::vector<int> v(static_cast<size_t>(n));
    EXPECT_EQ(cgio_read_all_data(cgio, id, v.data()), 0);
    out.assign(v.begin(), v.end());
  }
  return out;
}

// The layout of a file read through the library: file type, bases, zones,
// coordinates (data type and node count), sections (name, type, range,
// boundary count, parent flag, connectivity).
inline std::string dump_layout(const std::string& path) {
  std::string d;
  int fn = -1;
  // A string rather than a failure, so that callers can compare layouts directly.
  if (cg_open(path.c_str(), CG_MODE_READ, &fn) != CG_OK) return "cannot open";
  int ft = 0;
  cg_get_file_type(fn, &ft);
  // ADF and ADF2 both print "ADF", so only HDF5 files differ in this first line.
  d += ft == CG_FILE_ADF || ft == CG_FILE_ADF2 ? "ADF\n" : ft == CG_FILE_HDF5 ? "HDF5\n" : "?\n";
  int nb = 0;
  cg_nbases(fn, &nb);
  for (int B = 1; B <= nb; ++B) {
    // 32 characters plus the terminator, the CGNS name limit.
    char name[33];
    int cd = 0, pd = 0;
    cg_base_read(fn, B, name, &cd, &pd);
    d += "base " + std::string(name) + " " + std::to_string(cd) + " " + std::to_string(pd) + "\n";
    int nz = 0;
    cg_nzones(fn, B, &nz);
    for (int Z = 1; Z <= nz; ++Z) {
      cgsize_t size[3] = {};
      CGNS_ENUMT(ZoneType_t) zt;
      cg_zone_type(fn, B, Z, &zt);
      cg_zone_read(fn, B, Z, name, size);
      // E.g. "zone Zone 1 U 12 11 0" for two_id_file: vertices, cells, boundary vertices.
      d += "zone " + std::string(name) + (zt == CGNS_ENUMV(Unstructured) ? " U " : " S ") +
           std::to_string(size[0]) + " " + std::to_string(size[1]) + " " +
           std::to_string(size[2]) + "\n";
      int nc = 0;
      cg_ncoords(fn, B, Z, &nc);
      for (int C = 1; C <= nc; ++C) {
        CGNS_ENUMT(DataType_t) t;
        cg_coord_info(fn, B, Z, C, &t, name);
        // E.g. "coord CoordinateX RealDouble".
        d += "coord " + std::string(name) + " " + cg_DataTypeName(t) + "\n";
      }
      int ns = 0;
      cg_nsections(fn, B, Z, &ns);
      for (int S = 1; S <= ns; ++S) {
        CGNS_ENUMT(ElementType_t) t;
        cgsize_t start = 0, end = 0;
        int nbnd = 0, pf = 0;
        cg_section_read(fn, B, Z, S, name, &t, &start, &end, &nbnd, &pf);
        // E.g. "section 1 Tria-2-Bndry TRI_3 1-2 0 0: 2 3 4 4 5 6" for two_id_file's first
        // section.
        d += "section " + std::to_string(S) + " " + name + " " + cg_ElementTypeName(t) + " " +
             std::to_string(start) + "-" + std::to_string(end) + " " + std::to_string(nbnd) +
             " " + std::to_string(pf) + ":";
        cgsize_t n = 0;
        // The total number of connectivity entries, which sizes the buffer for the read below.
        cg_ElementDataSize(fn, B, Z, S, &n);
        std::vector<cgsize_t> conn(static_cast<size_t>(n));
        // No parent data is requested; pf above only reports whether it exists.
        cg_elements_read(fn, B, Z, S, conn.data(), nullptr);
        for (cgsize_t v : conn) d += " " + std::to_string(v);
        d += "\n";
      }
    }
  }
  cg_close(fn);
  return d;
}

// The coordinates of zone 1 of base 1 as doubles.
inline std::vector<Dbl3> read_coordinates(const std::string& path) {
  std::vector<Dbl3> out;
  int fn = -1;
  // An empty list when the file cannot be opened.
  if (cg_open(path.c_str(), CG_MODE_READ, &fn) != CG_OK) return out;
  char name[33];
  cgsize_t size[3] = {};
  cg_zone_read(fn, 1, 1, name, size);
  // size[0] is the zone's vertex count, one Dbl3 per vertex.
  out.resize(static_cast<size_t>(size[0]));
  static const char* const kNames[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
  std::vector<double> v(static_cast<size_t>(size[0]));
  const cgsize_t rmin = 1, rmax = size[0];
  for (int c = 0; c < 3; ++c) {
    // RealDouble is requested, so the library converts coordinates stored in another real type
    // before they are compared.
    cg_coord_read(fn, 1, 1, kNames[c], CGNS_ENUMV(RealDouble), &rmin, &rmax, v.data());
    for (size_t i = 0; i < v.size(); ++i) out[i][c] = v[i];
  }
  cg_close(fn);
  return out;
}

}  // namespace cgt

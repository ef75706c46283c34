// Pieces shared by the CGNS reader and writer.
#pragma once

#include <climits>
#include <cstdint>
#include <type_traits>

#include <cgnslib.h>

#include "cgns/cgns_library.h"

#include "jx/jx_message.h"
#include "jx_io/jx_io_grid.h"

// Element kinds of the grid record, in the order of the written sections.
enum CgnsKind { kCgnsTria, kCgnsQuad, kCgnsTet, kCgnsPyramid, kCgnsPrism, kCgnsHex, kCgnsKinds };
inline constexpr int kCgnsNodes[kCgnsKinds] = {3, 4, 4, 5, 6, 8};
inline constexpr CGNS_ENUMT(ElementType_t) kCgnsTypes[kCgnsKinds] = {
    CGNS_ENUMV(TRI_3),  CGNS_ENUMV(QUAD_4),  CGNS_ENUMV(TETRA_4),
    CGNS_ENUMV(PYRA_5), CGNS_ENUMV(PENTA_6), CGNS_ENUMV(HEXA_8)};

// The kind of a CGNS element type, or -1.
inline int cgns_kind_of_type(CGNS_ENUMT(ElementType_t) type) {
  for (int k = 0; k < kCgnsKinds; ++k)
    if (kCgnsTypes[k] == type) return k;
  return -1;
}

// The count of a kind in g, and the first int of its connectivity array
// (entry 0 included: element e starts at kCgnsNodes[k] * e).
inline int cgns_kind_count(const GridArrays& g, int k) {
  switch (k) {
    case kCgnsTria: return g.Number_of_Surf_Trias;
    case kCgnsQuad: return g.Number_of_Surf_Quads;
    case kCgnsTet: return g.Number_of_Vol_Tets;
    case kCgnsPyramid: return g.Number_of_Vol_Pents_5;
    case kCgnsPrism: return g.Number_of_Vol_Pents_6;
    default: return g.Number_of_Vol_Hexs;
  }
}
template <class G>
inline auto cgns_kind_data(G& g, int k) {
  using P = std::conditional_t<std::is_const_v<G>, const int*, int*>;
  switch (k) {
    case kCgnsTria: return reinterpret_cast<P>(g.Surf_Tria_Connectivity.data());
    case kCgnsQuad: return reinterpret_cast<P>(g.Surf_Quad_Connectivity.data());
    case kCgnsTet: return reinterpret_cast<P>(g.Vol_Tet_Connectivity.data());
    case kCgnsPyramid: return reinterpret_cast<P>(g.Vol_Pent_5_Connectivity.data());
    case kCgnsPrism: return reinterpret_cast<P>(g.Vol_Pent_6_Connectivity.data());
    default: return reinterpret_cast<P>(g.Vol_Hex_Connectivity.data());
  }
}

// Pyramid node orders (see cgns.h): to the file c = (s2, s1, s4, s5, s3),
// from the file s = (c2, c1, c5, c3, c4).
inline void cgns_pyramid_to_file(const int s[5], int c[5]) {
  c[0] = s[1]; c[1] = s[0]; c[2] = s[3]; c[3] = s[4]; c[4] = s[2];
}
inline void cgns_pyramids_from_file(Int5* p, int64_t n) {
  for (int64_t i = 0; i < n; ++i) {
    const Int5 c = p[i];
    p[i] = Int5{c[1], c[0], c[4], c[2], c[3]};
  }
}

// Whether a library size value lies above the int range (never with 32-bit
// library sizes).
inline bool cgns_above_int(cgsize_t v) {
  if constexpr (sizeof(cgsize_t) > sizeof(int)) return v > static_cast<cgsize_t>(INT_MAX);
  return false;
}

// Prints line and returns 1.
inline int cgns_fail(const char* line) {
  jx_error_message(line);
  return 1;
}

// An open CGNS file, closed on every way out of the routine that opened it.
struct CgnsFile {
  int fn = -1;
  CgnsFile() = default;
  CgnsFile(const CgnsFile&) = delete;
  CgnsFile& operator=(const CgnsFile&) = delete;
  ~CgnsFile() {
    if (fn >= 0) JX_CG(cg_close)(fn);
  }
  // Closes the file now; a failed close prints line and returns 1.
  int close_checked(const char* line) {
    const int r = JX_CG(cg_close)(fn);
    fn = -1;
    return r == CG_OK ? 0 : cgns_fail(line);
  }
};

// Reads the connectivity of section S of zone 1 of base 1 (count elements
// of npe nodes) into dest.  Returns 0 or 1 (no line printed).
int cgns_read_section_ints(int fn, int S, int64_t count, int npe, int* dest);

// The MESH and SOL module: 3D and 2D grid readers and writers and the
// solution reader and writer over the GMF layer.
#include "mesh_jx_io/mesh_jx_io.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "jx/jx_message.h"
#include "jx/jx_output.h"
#include "jx2/jx2_mesh_slots.h"
#include "jx3/jx3_mesh_slots.h"
#include "mesh_jx_io/gmf.h"

namespace {

// Lines moved per block between the file and the arrays.
constexpr int64_t kChunkLines = 4096;

// Pyramid node order: file position i holds system node kPyramid[i], both
// ways (the map is its own inverse).
constexpr int kPyramid[5] = {0, 3, 4, 1, 2};

// Every read and write routine reports through one of these lines, or a dimension or content line
// of its own, and then returns 1.
const char kOpenGrid[] = "*** ERROR : error opening MESH grid file ***";
const char kReadGrid[] = "*** ERROR : error reading MESH grid file ***";
const char kWriteGrid[] = "*** ERROR : error writing MESH grid file ***";
const char kOpenSol[] = "*** ERROR : error opening SOL file ***";
const char kReadSol[] = "*** ERROR : error reading SOL file ***";
const char kWriteSol[] = "*** ERROR : error writing SOL file ***";

// Prints the line through jx_error_message and returns 1, so a routine can end with `return
// fail(...)` and give the module's failure result.
int fail(const char* line) {
  jx_error_message(line);
  return 1;
}

// 1 binary, 0 text, -1 neither, from the last suffix of the name.
int binary_form(const char* name, const char* text_suffix, const char* binary_suffix) {
  // The suffix runs from the last dot on and must match exactly and case-sensitively:
  // "a.mesh.meshb" gives 1, while "grid" (no dot) and "a.MESH" give -1.
  const std::string n = name;
  const size_t dot = n.rfind('.');
  if (dot == std::string::npos) return -1;
  const std::string suffix = n.substr(dot);
  if (suffix == binary_suffix) return 1;
  if (suffix == text_suffix) return 0;
  return -1;
}

// Opens a file for reading; prints the opening or reading line on failure.
// A later pass of one read (pass above 1) takes the keyword index of a text
// file from the pass before when the file is unchanged.
int open_read(const char* name, bool sol, int pass, int* dimension, GmfFile** f) {
  // Reuse is switched on only around this one open and switched off right after, so other opens
  // keep scanning; pass 1 always scans.
  gmf_reuse_text_index(pass > 1 ? 1 : 0);
  const int binary = sol ? binary_form(name, ".sol", ".solb") : binary_form(name, ".mesh", ".meshb");
  if (binary < 0) return fail(sol ? kOpenSol : kOpenGrid);
  int version = 0;
  const int r = gmf_open_read(name, binary, &version, dimension, f);
  gmf_reuse_text_index(0);
  // A damaged keyword chain is reported as a reading failure; any other refusal, such as a missing
  // file or a bad header, is reported as an opening failure.
  if (r == GMF_ERR_READ) return fail(sol ? kReadSol : kReadGrid);
  if (r != GMF_OK) return fail(sol ? kOpenSol : kOpenGrid);
  return 0;
}

// ---- output through the safe-output path -----------------------------------

// The file is written under a hidden name beside its final name (keeping its
// suffix) and put in place at close, the old file kept as ".bak"; a failed
// write leaves the old file and its backup as they were.
struct Output {
  // name is the final name, kept for the reason line; out is the pending output whose path the GMF
  // layer writes to; f is that GMF file.
  std::string name;
  JxOutput* out = nullptr;
  GmfFile* f = nullptr;
};

int open_write(const char* name, bool sol, int version, int dimension, Output& o) {
  const int binary = sol ? binary_form(name, ".sol", ".solb") : binary_form(name, ".mesh", ".meshb");
  if (binary < 0) return fail(sol ? kOpenSol : kOpenGrid);
  o.name = name;
  if (jx_output_begin(name, 1, &o.out) != 0) {
    jx_error_message(sol ? kOpenSol : kOpenGrid);
    jx_output_say_why();
    return 1;
  }
  // errno is saved before jx_output_abort, which may change it, so the reason shown belongs to the
  // failed open.
  if (gmf_open_write(jx_output_path(o.out), binary, version, dimension, &o.f) != GMF_OK) {
    const int e = errno;
    jx_output_abort(o.out);
    o.out = nullptr;
    jx_error_message(sol ? kOpenSol : kOpenGrid);
    if (e != 0) jx_say_why(name, e);
    return 1;
  }
  errno = 0;  // a failed write's reason is then the last call's
  return 0;
}

// Closes the file and, when ok, puts it in place with its backup;
// otherwise removes it.  Returns 0 or 1 after the writing line (and the
// system's reason when a write or close was refused).
int close_write(Output& o, bool ok, bool sol) {
  // The write reason is taken before gmf_close, whose own calls could overwrite errno; when both a
  // write and the close failed, the write's reason is the one shown.
  const int write_errno = ok ? 0 : errno;
  errno = 0;
  const int r = gmf_close(o.f);
  const int close_errno = r != GMF_OK ? errno : 0;
  o.f = nullptr;
  // Any failure discards the written file, so the final name and its backup stay as they were.
  if (!ok || r != GMF_OK) {
    jx_output_abort(o.out);
    o.out = nullptr;
    jx_error_message(sol ? kWriteSol : kWriteGrid);
    const int e = write_errno != 0 ? write_errno : close_errno;
    if (e != 0) jx_say_why(o.name.c_str(), e);
    return 1;
  }
  // The file is put in place only after a fully successful close.
  const int c = jx_output_commit(o.out, 1);
  o.out = nullptr;
  if (c != 0) {
    jx_error_message(sol ? kWriteSol : kWriteGrid);
    jx_output_say_why();
    return 1;
  }
  return 0;
}

// ---- element blocks -------------------------------------------------------

// Work buffers of one read or write, shared by its transfers: grown to the
// largest chunk asked for and never cleared (every transfer fills what it
// uses), so that a grid of many keywords pays for them once.
struct Chunk {
  // nreals and nints are the sizes of the two buffers; a count is set to 0 when its allocation
  // fails, so a later init tries again.
  std::unique_ptr<double[]> reals_;
  std::unique_ptr<int[]> ints_;
  size_t nreals = 0, nints = 0;
  double* reals() { return reals_.get(); }
  int* ints() { return ints_.get(); }
  // Sizes are lines times values per line: 4096 lines of hexahedra (8 nodes plus a reference) need
  // 36864 ints. A buffer is replaced only when too small, so its contents are lost when it grows.
  // A per-line count of 0 never allocates, and that pointer stays as it was, possibly null.
  bool init(int64_t lines, int reals_per_line, int ints_per_line) {
    const size_t r = static_cast<size_t>(lines * reals_per_line);
    const size_t i = static_cast<size_t>(lines * ints_per_line);
    if (r > nreals) {
      reals_.reset(new (std::nothrow) double[r]);
      nreals = reals_ ? r : 0;
      if (!reals_) return false;
    }
    if (i > nints) {
      ints_.reset(new (std::nothrow) int[i]);
      nints = ints_ ? i : 0;
      if (!ints_) return false;
    }
    return true;
  }
};

// Reads count lines of an element keyword of K nodes into conn[1..count]
// (pyramids through kPyramid) and their references into refs[1..count]
// when refs is given.
template <size_t K>
bool read_elements(Chunk& c, GmfFile* f, int code, int64_t count, std::array<int, K>* conn, int* refs,
                   bool pyramid) {
  if (count <= 0) return true;
  // A file holding fewer lines than asked for fails; extra lines are allowed and stay unread.
  if (gmf_stat(f, code) < count || gmf_goto(f, code) != GMF_OK) return false;
  if (!c.init(std::min(count, kChunkLines), 0, K + 1)) return false;
  for (int64_t first = 0; first < count; first += kChunkLines) {
    const int64_t n = std::min(kChunkLines, count - first);
    if (gmf_get_block(f, code, n, nullptr, c.ints()) != GMF_OK) return false;
    const int* p = c.ints();
    // Lines go to conn[first + l] with l starting at 1, so slot 0 of conn and refs is never
    // written; each packed line holds K node numbers and then its reference at p[K].
    for (int64_t l = 1; l <= n; ++l, p += K + 1) {
      std::array<int, K>& e = conn[first + l];
      if constexpr (K == 5) {
        if (pyramid) {
          // With kPyramid, file position 1 lands in system node 3 and position 3 in node 1;
          // positions 0, 2 and 4 go to nodes 0, 4 and 2.
          for (size_t i = 0; i < K; ++i) e[kPyramid[i]] = p[i];
        } else {
          std::memcpy(e.data(), p, K * sizeof(int));
        }
      } else {
        std::memcpy(e.data(), p, K * sizeof(int));
      }
      if (refs) refs[first + l] = p[K];
    }
  }
  return true;
}

// The highest node number of the lines of an element keyword of K nodes.
template <size_t K>
bool highest_node(Chunk& c, GmfFile* f, int code, int* highest) {
  // *highest is only raised, never reset, so chained calls give the maximum over several keywords;
  // an absent keyword leaves it unchanged.
  const int64_t count = gmf_stat(f, code);
  if (count <= 0) return true;
  if (gmf_goto(f, code) != GMF_OK) return false;
  if (!c.init(std::min(count, kChunkLines), 0, K + 1)) return false;
  for (int64_t first = 0; first < count; first += kChunkLines) {
    const int64_t n = std::min(kChunkLines, count - first);
    if (gmf_get_block(f, code, n, nullptr, c.ints()) != GMF_OK) return false;
    const int* p = c.ints();
    for (int64_t l = 0; l < n; ++l, p += K + 1)
      for (size_t i = 0; i < K; ++i)
        if (p[i] > *highest) *highest = p[i];
  }
  return true;
}

// Edges whose nodes are all at most limit: counted (conn null) or stored
// into conn[1..] and refs[1..] up to want of them.  *kept receives their
// number.
bool edges_within(Chunk& c, GmfFile* f, int limit, Int2* conn, int* refs, int64_t want, int64_t* kept) {
  *kept = 0;
  const int64_t count = gmf_stat(f, GMF_EDGES);
  if (count <= 0) return true;
  if (gmf_goto(f, GMF_EDGES) != GMF_OK) return false;
  if (!c.init(std::min(count, kChunkLines), 0, 3)) return false;
  for (int64_t first = 0; first < count; first += kChunkLines) {
    const int64_t n = std::min(kChunkLines, count - first);
    if (gmf_get_block(f, GMF_EDGES, n, nullptr, c.ints()) != GMF_OK) return false;
    const int* p = c.ints();
    for (int64_t l = 0; l < n; ++l, p += 3) {
      if (p[0] > limit || p[1] > limit) continue;
      ++*kept;
      if (conn == nullptr) continue;
      // In store mode, finding more matching edges than want means the arrays do not match this
      // file, so the call fails rather than write past them.
      if (*kept > want) return false;
      conn[*kept] = {p[0], p[1]};
      if (refs) refs[*kept] = p[2];
    }
  }
  // Counting mode succeeds whenever the reads do; store mode also needs exactly want edges, the
  // number the counting pass found.
  return conn == nullptr || *kept == want;
}

// Reads the first count vertices: d coordinates each into coords (d doubles
// per node from coords[d] on, node 1 first).
bool read_vertices(Chunk& c, GmfFile* f, int d, int64_t count, double* coords) {
  if (count <= 0) return true;
  // Only the first count vertices are copied; the vertex references read into the int buffer are
  // discarded.
  if (gmf_stat(f, GMF_VERTICES) < count || gmf_goto(f, GMF_VERTICES) != GMF_OK) return false;
  if (!c.init(std::min(count, kChunkLines), d, 1)) return false;
  for (int64_t first = 0; first < count; first += kChunkLines) {
    const int64_t n = std::min(kChunkLines, count - first);
    if (gmf_get_block(f, GMF_VERTICES, n, c.reals(), c.ints()) != GMF_OK) return false;
    // Node 1 starts at coords[d], so a block beginning at line first goes to coords + (first + 1)
    // * d; with d = 3, the second block (first = 4096) starts at coords[12291].
    std::memcpy(coords + (first + 1) * d, c.reals(), static_cast<size_t>(n * d) * sizeof(double));
  }
  return true;
}

// Writes count element lines of K nodes, one line at a time (pyramids
// through kPyramid); the reference is refs[i] or dflt.
template <size_t K>
bool write_elements(Chunk& c, GmfFile* f, int code, int64_t count, const std::array<int, K>* conn,
                    const int* refs, int dflt, bool pyramid) {
  if (count <= 0) return true;
  if (gmf_set_kwd(f, code, count) != GMF_OK) return false;
  // Binary output is built in the chunk buffer and sent in blocks of up to kChunkLines lines; text
  // output takes the line path below.
  if (gmf_is_binary(f)) {
    // The same bytes as line by line, moved in blocks.
    if (!c.init(std::min(count, kChunkLines), 0, K + 1)) return false;
    for (int64_t first = 0; first < count; first += kChunkLines) {
      const int64_t n = std::min(kChunkLines, count - first);
      int* p = c.ints();
      for (int64_t l = 1; l <= n; ++l, p += K + 1) {
        const std::array<int, K>& e = conn[first + l];
        if (pyramid) {
          for (size_t j = 0; j < K; ++j) p[j] = e[kPyramid[j % 5]];
        } else {
          std::memcpy(p, e.data(), K * sizeof(int));
        }
        p[K] = refs ? refs[first + l] : dflt;
      }
      if (gmf_set_block(f, code, n, nullptr, c.ints()) != GMF_OK) return false;
    }
    return true;
  }
  // Text files are written one line at a time, which puts a blank after every value, unlike block
  // writes.
  int line[K + 1];
  for (int64_t i = 1; i <= count; ++i) {
    const std::array<int, K>& e = conn[i];
    if constexpr (K == 5) {
      if (pyramid) {
        for (size_t j = 0; j < K; ++j) line[j] = e[kPyramid[j]];
      } else {
        std::memcpy(line, e.data(), K * sizeof(int));
      }
    } else {
      std::memcpy(line, e.data(), K * sizeof(int));
    }
    // dflt is used for every line when no reference array is given.
    line[K] = refs ? refs[i] : dflt;
    if (gmf_set_line(f, code, nullptr, line) != GMF_OK) return false;
  }
  return true;
}

// Writes count element lines of K nodes as blocks, every reference ref.
template <size_t K>
bool write_element_block(Chunk& c, GmfFile* f, int code, int64_t count, const std::array<int, K>* conn,
                         const int* refs, int ref) {
  // Unlike write_elements, there is no pyramid reordering, and text and binary files take the same
  // block path, so text lines come out with single blanks between values.
  if (count <= 0) return true;
  if (gmf_set_kwd(f, code, count) != GMF_OK) return false;
  if (!c.init(std::min(count, kChunkLines), 0, K + 1)) return false;
  for (int64_t first = 0; first < count; first += kChunkLines) {
    const int64_t n = std::min(kChunkLines, count - first);
    int* p = c.ints();
    for (int64_t l = 1; l <= n; ++l, p += K + 1) {
      std::memcpy(p, conn[first + l].data(), K * sizeof(int));
      p[K] = refs ? refs[first + l] : ref;
    }
    if (gmf_set_block(f, code, n, nullptr, c.ints()) != GMF_OK) return false;
  }
  return true;
}

// ---- solution fields -------------------------------------------------------

// Values per node of a field kind in the system's arrays.
int components(int type, int d) { return gmf_field_size(type, d); }

void set_label(Label21& slot, const char* stem, int i) {
  // snprintf cuts the label to the slot's size and always ends it, giving names such as
  // "Scalar_3".
  std::snprintf(slot.data(), slot.size(), "%s_%i", stem, i);
}

}  // namespace

// ---- size estimates ---------------------------------------------------------

int64_t mesh_jx_io_grid_size_estimate(const GridArrays& g) {
  // Assumes 8-byte reals and 4-byte integers. A node is 3 doubles plus a reference (28 bytes); an
  // element is K node numbers plus a reference, (K + 1) * 4, so a hexahedron is 36. 100 million
  // nodes alone give 2.8e9 bytes, about 2.61 times 2^30, so gmf_pick_version chooses 3.
  return 28 * static_cast<int64_t>(g.Number_of_Nodes) + 12 * static_cast<int64_t>(g.Number_of_Surf_Edges) +
         16 * static_cast<int64_t>(g.Number_of_Surf_Trias) + 20 * static_cast<int64_t>(g.Number_of_Surf_Quads) +
         20 * static_cast<int64_t>(g.Number_of_Vol_Tets) + 24 * static_cast<int64_t>(g.Number_of_Vol_Pents_5) +
         28 * static_cast<int64_t>(g.Number_of_Vol_Pents_6) + 36 * static_cast<int64_t>(g.Number_of_Vol_Hexs);
}

int64_t mesh_jx_io_2d_grid_size_estimate(const Grid2DArrays& g) {
  // Same rule in 2D: a node is 2 doubles plus a reference (20 bytes).
  return 20 * static_cast<int64_t>(g.Number_of_Nodes) + 12 * static_cast<int64_t>(g.Number_of_Bnd_Edges) +
         16 * static_cast<int64_t>(g.Number_of_Trias) + 20 * static_cast<int64_t>(g.Number_of_Quads);
}

int64_t mesh_jx_io_sol_size_estimate(const FuncData& f) {
  // Values per node of each kind as counted here: scalar 1, vector 3, full matrix 9, symmetric
  // metric 6, each 8 bytes.
  const int64_t per_node = static_cast<int64_t>(f.Number_of_Scalars) + 3 * static_cast<int64_t>(f.Number_of_Vectors) +
                           9 * static_cast<int64_t>(f.Number_of_Matrices) + 6 * static_cast<int64_t>(f.Number_of_Metrics);
  return 8 * static_cast<int64_t>(f.Number_of_Nodes) * per_node;
}

// ---- 3D grids -----------------------------------------------------------------

int mesh_jx_io_read_grid(const char* file_name, int pass, int* bnd_node_value, GridArrays& g) {
  GmfFile* f = nullptr;
  int dim = 0;
  if (open_read(file_name, false, pass, &dim, &f) != 0) return 1;
  if (dim != 3) {
    gmf_close(f);
    return fail("*** ERROR : MESH grid file dimension is not set for 3D ***");
  }
  bool ok = true;
  Chunk c;
  // Pass 1 only fills the counts so the caller can size the arrays; later passes read into arrays
  // of exactly those counts.
  if (pass == 1) {
    g.Number_of_Nodes = static_cast<int>(gmf_stat(f, GMF_VERTICES));
    g.Number_of_Surf_Edges = static_cast<int>(gmf_stat(f, GMF_EDGES));
    g.Number_of_Surf_Quads = static_cast<int>(gmf_stat(f, GMF_QUADRILATERALS));
    g.Number_of_Surf_Trias = static_cast<int>(gmf_stat(f, GMF_TRIANGLES));
    g.Number_of_Vol_Tets = static_cast<int>(gmf_stat(f, GMF_TETRAHEDRA));
    g.Number_of_Vol_Hexs = static_cast<int>(gmf_stat(f, GMF_HEXAHEDRA));
    g.Number_of_Vol_Pents_5 = static_cast<int>(gmf_stat(f, GMF_PYRAMIDS));
    g.Number_of_Vol_Pents_6 = static_cast<int>(gmf_stat(f, GMF_PRISMS));
    // A value of -1 asks for the boundary only; the highest face node is written back into
    // *bnd_node_value, so a later pass reads nodes 1..highest and only the edges among them.
    if (*bnd_node_value == -1) {
      // Boundary only: the nodes up to the highest face node, the edges
      // among them, no cells.
      int highest = 0;
      // The quadrilateral scan starts from the triangles' maximum, so highest ends as the largest
      // node of either surface keyword.
      ok = highest_node<3>(c, f, GMF_TRIANGLES, &highest) &&
           highest_node<4>(c, f, GMF_QUADRILATERALS, &highest);
      int64_t kept = 0;
      if (ok) ok = edges_within(c, f, highest, nullptr, nullptr, 0, &kept);
      *bnd_node_value = highest;
      g.Number_of_Nodes = highest;
      g.Number_of_Surf_Edges = static_cast<int>(kept);
      g.Number_of_Vol_Tets = g.Number_of_Vol_Hexs = 0;
      g.Number_of_Vol_Pents_5 = g.Number_of_Vol_Pents_6 = 0;
    }
  } else {
    // Exactly the counts the arrays were made for.
    const int64_t trias = g.Number_of_Surf_Trias;
    // An id array that is not present gives a null pointer, and the reads then skip the
    // references.
    int* surf_id = g.Surf_ID.present() ? g.Surf_ID.data() : nullptr;
    int* vol_id = g.Vol_ID.present() ? g.Vol_ID.data() : nullptr;
    int* edge_id = g.Surf_Edge_ID.present() ? g.Surf_Edge_ID.data() : nullptr;
    ok = read_vertices(c, f, 3, g.Number_of_Nodes,
                       g.Coordinates.present() ? g.Coordinates[0].data() : nullptr);
    if (ok && *bnd_node_value > 0) {
      int64_t kept = 0;
      ok = edges_within(c, f, *bnd_node_value, g.Surf_Edge_Connectivity.data(), edge_id,
                        g.Number_of_Surf_Edges, &kept);
    } else if (ok) {
      ok = read_elements<2>(c, f, GMF_EDGES, g.Number_of_Surf_Edges, g.Surf_Edge_Connectivity.data(),
                            edge_id, false);
    }
    // Triangles and quadrilaterals share Surf_ID: quadrilateral references follow the triangles',
    // from surf_id + trias.
    ok = ok &&
         read_elements<3>(c, f, GMF_TRIANGLES, trias, g.Surf_Tria_Connectivity.data(), surf_id, false) &&
         read_elements<4>(c, f, GMF_QUADRILATERALS, g.Number_of_Surf_Quads,
                          g.Surf_Quad_Connectivity.data(), surf_id ? surf_id + trias : nullptr, false);
    int64_t at = 0;
    // Volume references form one array in the order tetrahedra, pyramids, prisms, hexahedra. Each
    // call returns the current offset and advances it by that kind's count: with 10 tetrahedra and
    // 4 pyramids, prisms get vol_id + 14, and their references are written from vol_id[15] on.
    auto refs = [&](int64_t n) {
      int* r = vol_id ? vol_id + at : nullptr;
      at += n;
      return r;
    };
    ok = ok &&
         read_elements<4>(c, f, GMF_TETRAHEDRA, g.Number_of_Vol_Tets, g.Vol_Tet_Connectivity.data(),
                          refs(g.Number_of_Vol_Tets), false) &&
         read_elements<5>(c, f, GMF_PYRAMIDS, g.Number_of_Vol_Pents_5, g.Vol_Pent_5_Connectivity.data(),
                          refs(g.Number_of_Vol_Pents_5), true) &&
         read_elements<6>(c, f, GMF_PRISMS, g.Number_of_Vol_Pents_6, g.Vol_Pent_6_Connectivity.data(),
                          refs(g.Number_of_Vol_Pents_6), false) &&
         read_elements<8>(c, f, GMF_HEXAHEDRA, g.Number_of_Vol_Hexs, g.Vol_Hex_Connectivity.data(),
                          refs(g.Number_of_Vol_Hexs), false);
  }
  // After a successful open the file is closed on every path, including success.
  gmf_close(f);
  return ok ? 0 : fail(kReadGrid);
}

int mesh_jx_io_write_grid(const char* file_name, const GridArrays& g) {
  Output o;
  if (open_write(file_name, false, gmf_pick_version(mesh_jx_io_grid_size_estimate(g)), 3, o) != 0)
    return 1;
  GmfFile* f = o.f;
  bool ok = gmf_set_kwd(f, GMF_VERTICES, g.Number_of_Nodes) == GMF_OK;
  const int zero = 0;
  Chunk c;
  if (ok && gmf_is_binary(f) && g.Number_of_Nodes > 0) {
    // The coordinates are packed already: blocks with references 0.
    ok = c.init(std::min<int64_t>(g.Number_of_Nodes, kChunkLines), 0, 1);
    if (ok) std::fill(c.ints(), c.ints() + std::min<int64_t>(g.Number_of_Nodes, kChunkLines), 0);
    for (int64_t first = 0; ok && first < g.Number_of_Nodes; first += kChunkLines) {
      const int64_t n = std::min<int64_t>(kChunkLines, g.Number_of_Nodes - first);
      ok = gmf_set_block(f, GMF_VERTICES, n, g.Coordinates[first + 1].data(), c.ints()) ==
           GMF_OK;
    }
  }
  // In text form each node is written as its own line with reference 0, which puts a blank after
  // every value.
  for (int64_t i = 1; ok && !gmf_is_binary(f) && i <= g.Number_of_Nodes; ++i)
    ok = gmf_set_line(f, GMF_VERTICES, g.Coordinates[i].data(), &zero) == GMF_OK;
  const int64_t trias = g.Number_of_Surf_Trias;
  const int* surf_id = g.Surf_ID.present() ? g.Surf_ID.data() : nullptr;
  const int* vol_id = g.Vol_ID.present() ? g.Vol_ID.data() : nullptr;
  int64_t at = 0;
  auto refs = [&](int64_t n) {
    const int* r = vol_id ? vol_id + at : nullptr;
    at += n;
    return r;
  };
  // Default references when no id array is present: 1 for edges, surface faces and tetrahedra, 2
  // for pyramids, 3 for prisms, 4 for hexahedra.
  ok = ok &&
       write_elements<2>(c, f, GMF_EDGES, g.Number_of_Surf_Edges, g.Surf_Edge_Connectivity.data(),
                         g.Surf_Edge_ID.present() ? g.Surf_Edge_ID.data() : nullptr, 1, false) &&
       write_elements<3>(c, f, GMF_TRIANGLES, trias, g.Surf_Tria_Connectivity.data(), surf_id, 1, false) &&
       write_elements<4>(c, f, GMF_QUADRILATERALS, g.Number_of_Surf_Quads,
                         g.Surf_Quad_Connectivity.data(), surf_id ? surf_id + trias : nullptr, 1,
                         false) &&
       write_elements<4>(c, f, GMF_TETRAHEDRA, g.Number_of_Vol_Tets, g.Vol_Tet_Connectivity.data(),
                         refs(g.Number_of_Vol_Tets), 1, false) &&
       write_elements<5>(c, f, GMF_PYRAMIDS, g.Number_of_Vol_Pents_5, g.Vol_Pent_5_Connectivity.data(),
                         refs(g.Number_of_Vol_Pents_5), 2, true) &&
       write_elements<6>(c, f, GMF_PRISMS, g.Number_of_Vol_Pents_6, g.Vol_Pent_6_Connectivity.data(),
                         refs(g.Number_of_Vol_Pents_6), 3, false) &&
       write_elements<8>(c, f, GMF_HEXAHEDRA, g.Number_of_Vol_Hexs, g.Vol_Hex_Connectivity.data(),
                         refs(g.Number_of_Vol_Hexs), 4, false);
  // close_write runs even after a failed step, so the written file is discarded and the writing
  // line printed.
  return close_write(o, ok, false);
}

// ---- 2D grids -----------------------------------------------------------------

int mesh_jx_io_read_2d_grid(const char* file_name, int pass, int* bnd_node_value, Grid2DArrays& g) {
  GmfFile* f = nullptr;
  int dim = 0;
  if (open_read(file_name, false, pass, &dim, &f) != 0) return 1;
  if (dim != 2) {
    gmf_close(f);
    return fail("*** ERROR : MESH grid file dimension is not set for 2D ***");
  }
  bool ok = true;
  Chunk c;
  if (pass == 1) {
    g.Number_of_Nodes = static_cast<int>(gmf_stat(f, GMF_VERTICES));
    g.Number_of_Bnd_Edges = static_cast<int>(gmf_stat(f, GMF_EDGES));
    g.Number_of_Quads = static_cast<int>(gmf_stat(f, GMF_QUADRILATERALS));
    g.Number_of_Trias = static_cast<int>(gmf_stat(f, GMF_TRIANGLES));
    // In 2D the boundary is the edges: the nodes up to the highest edge node, every edge kept, and
    // no triangles or quadrilaterals.
    if (*bnd_node_value == -1) {
      int highest = 0;
      ok = highest_node<2>(c, f, GMF_EDGES, &highest);
      *bnd_node_value = highest;
      g.Number_of_Nodes = highest;
      g.Number_of_Quads = g.Number_of_Trias = 0;
    }
  } else {
    // Triangles and quadrilaterals are read without references.
    int* edge_id = g.Bnd_Edge_ID.present() ? g.Bnd_Edge_ID.data() : nullptr;
    ok = read_vertices(c, f, 2, g.Number_of_Nodes,
                       g.Coordinates_2D.present() ? g.Coordinates_2D[0].data() : nullptr) &&
         read_elements<2>(c, f, GMF_EDGES, g.Number_of_Bnd_Edges, g.Bnd_Edge_Connectivity.data(),
                          edge_id, false) &&
         read_elements<3>(c, f, GMF_TRIANGLES, g.Number_of_Trias, g.Tria_Connectivity.data(), nullptr,
                          false) &&
         read_elements<4>(c, f, GMF_QUADRILATERALS, g.Number_of_Quads, g.Quad_Connectivity.data(),
                          nullptr, false);
  }
  gmf_close(f);
  return ok ? 0 : fail(kReadGrid);
}

int mesh_jx_io_write_2d_grid(const char* file_name, const Grid2DArrays& g) {
  Output o;
  if (open_write(file_name, false, gmf_pick_version(mesh_jx_io_2d_grid_size_estimate(g)), 2, o) != 0)
    return 1;
  GmfFile* f = o.f;
  bool ok = true;
  const int64_t nodes = g.Number_of_Nodes;
  Chunk c;
  // Unlike the 3D writer, no vertex keyword is written when there are no nodes, and vertices go
  // out in blocks in both forms with reference 1.
  if (nodes > 0) {
    ok = gmf_set_kwd(f, GMF_VERTICES, nodes) == GMF_OK;
    ok = ok && c.init(std::min(nodes, kChunkLines), 2, 1);
    for (int64_t first = 0; ok && first < nodes; first += kChunkLines) {
      const int64_t n = std::min(kChunkLines, nodes - first);
      // The coordinates are copied into the chunk buffer, and the int buffer is refilled with 1
      // for each block.
      std::memcpy(c.reals(), g.Coordinates_2D[first + 1].data(),
                  static_cast<size_t>(n) * 2 * sizeof(double));
      std::fill(c.ints(), c.ints() + n, 1);
      ok = gmf_set_block(f, GMF_VERTICES, n, c.reals(), c.ints()) == GMF_OK;
    }
  }
  // Blocks are used in both forms; the default reference is 1 for edges without ids and for
  // triangles, and 2 for quadrilaterals.
  ok = ok &&
       write_element_block<2>(c, f, GMF_EDGES, g.Number_of_Bnd_Edges, g.Bnd_Edge_Connectivity.data(),
                              g.Bnd_Edge_ID.present() ? g.Bnd_Edge_ID.data() : nullptr, 1) &&
       write_element_block<3>(c, f, GMF_TRIANGLES, g.Number_of_Trias, g.Tria_Connectivity.data(),
                              nullptr, 1) &&
       write_element_block<4>(c, f, GMF_QUADRILATERALS, g.Number_of_Quads, g.Quad_Connectivity.data(),
                              nullptr, 2);
  return close_write(o, ok, false);
}

// ---- solutions ------------------------------------------------------------------

int mesh_jx_io_read_sol(const char* file_name, int pass, int dimension, FuncData& fd) {
  GmfFile* f = nullptr;
  int dim = 0;
  if (open_read(file_name, true, pass, &dim, &f) != 0) return 1;
  if (dim != dimension) {
    gmf_close(f);
    return fail("*** ERROR : SOL file dimension is not set for 3D ***");
  }
  int nfields = 0;
  // Holds GMF_MAX_FIELDS entries, as gmf_stat requires of its types array.
  static int types[GMF_MAX_FIELDS];
  const int64_t count = gmf_stat(f, GMF_SOL_AT_VERTICES, &nfields, types);
  if (count == 0) {
    gmf_close(f);
    return fail("*** ERROR : no vertices/nodes in SOL file ***");
  }
  if (nfields == 0) {
    gmf_close(f);
    return fail("*** ERROR : SOL file contains no function data fields ***");
  }
  // counts is indexed by field type 1..4; entry 0 is unused.
  int counts[5] = {0, 0, 0, 0, 0};
  for (int i = 0; i < nfields; ++i) {
    // Every declared type is checked before counts is indexed, so a type outside 1..4 fails on any
    // pass.
    if (types[i] < 1 || types[i] > 4) {
      gmf_close(f);
      return fail("*** ERROR : SOL file contains an unsupported field type ***");
    }
    ++counts[types[i]];
  }
  bool ok = true;
  if (pass == 1) {
    fd.Number_of_Nodes = static_cast<int>(count);
    fd.Number_of_Scalars = counts[GMF_SCALAR];
    fd.Number_of_Vectors = counts[GMF_VECTOR];
    // GMF_MATRIX fields are counted as Matrices and GMF_SYM_MATRIX fields as Metrics.
    fd.Number_of_Matrices = counts[GMF_MATRIX];
    fd.Number_of_Metrics = counts[GMF_SYM_MATRIX];
  } else if (pass == 2) {
    // Pass 2 names the fields by kind and number, so the third scalar is "Scalar_3"; a label array
    // that is not present leaves those names unset.
    for (int i = 1; i <= fd.Number_of_Scalars && fd.Scalar_Labels.present(); ++i)
      set_label(fd.Scalar_Labels[i], "Scalar", i);
    for (int i = 1; i <= fd.Number_of_Vectors && fd.Vector_Labels.present(); ++i)
      set_label(fd.Vector_Labels[i], "Vector", i);
    for (int i = 1; i <= fd.Number_of_Matrices && fd.Matrix_Labels.present(); ++i)
      set_label(fd.Matrix_Labels[i], "Metric", i);
    for (int i = 1; i <= fd.Number_of_Metrics && fd.Metric_Labels.present(); ++i)
      set_label(fd.Metric_Labels[i], "SymMetric", i);
  } else {
    // The file must still hold what the arrays were made for.
    const int64_t n = fd.Number_of_Nodes;
    // The file must still hold at least the nodes and exactly the field counts of pass 1; lines
    // beyond n stay unread.
    ok = count >= n && counts[GMF_SCALAR] == fd.Number_of_Scalars &&
         counts[GMF_VECTOR] == fd.Number_of_Vectors && counts[GMF_MATRIX] == fd.Number_of_Matrices &&
         counts[GMF_SYM_MATRIX] == fd.Number_of_Metrics && gmf_goto(f, GMF_SOL_AT_VERTICES) == GMF_OK;
    const int per_line = gmf_line_reals(f, GMF_SOL_AT_VERTICES);
    Chunk c;
    // max(n, 1) gives the buffer room for at least one line; with n = 0 the loop reads nothing.
    ok = ok && c.init(std::min(std::max<int64_t>(n, 1), kChunkLines), per_line, 0);
    // dest is indexed by field type: 1 scalars, 2 vectors, 3 symmetric metrics, 4 full matrices.
    double* dest[5] = {nullptr, fd.Scalar_Values.data(), fd.Vector_Values.data(),
                       fd.Metric_Values.data(), fd.Matrix_Values.data()};
    for (int64_t first = 0; ok && first < n; first += kChunkLines) {
      const int64_t lines = std::min(kChunkLines, n - first);
      ok = gmf_get_block(f, GMF_SOL_AT_VERTICES, lines, c.reals(), nullptr) == GMF_OK;
      const double* p = c.reals();
      for (int64_t l = 0; ok && l < lines; ++l) {
        const int64_t j = first + l + 1;
        int seen[5] = {0, 0, 0, 0, 0};
        // Fields come in file order; seen[t] numbers the fields of one type, so each field gets
        // its own slab.
        for (int i = 0; i < nfields; ++i) {
          const int t = types[i];
          const int k = components(t, dimension);
          // Each field of a type owns n + 1 node slots of k values, with slot 0 unused. With n =
          // 10 and k = 3, the second vector field (seen 1) at node 2 starts at (1 * 11 + 2) * 3 =
          // 39.
          double* out = dest[t] + (seen[t]++ * (n + 1) + j) * k;
          for (int v = 0; v < k; ++v) out[v] = p[v];
          // In 3D, the values at positions 2 and 3 of a symmetric matrix trade places between file
          // and arrays; the writer makes the same exchange, so writing and then reading keeps
          // their order.
          if (t == GMF_SYM_MATRIX && dimension == 3) {
            out[2] = p[3];
            out[3] = p[2];
          }
          // p moves on by each field's size, so each line's reading starts where the previous
          // line's last field ended.
          p += k;
        }
      }
    }
  }
  gmf_close(f);
  return ok ? 0 : fail(kReadSol);
}

int mesh_jx_io_write_sol(const char* file_name, int dimension, const FuncData& fd) {
  // A kind without its value array has no fields.
  const int kinds[4] = {GMF_SCALAR, GMF_VECTOR, GMF_MATRIX, GMF_SYM_MATRIX};
  const JxArray<double>* values[4] = {&fd.Scalar_Values, &fd.Vector_Values, &fd.Matrix_Values,
                                      &fd.Metric_Values};
  const int numbers[4] = {fd.Number_of_Scalars, fd.Number_of_Vectors, fd.Number_of_Matrices,
                          fd.Number_of_Metrics};
  static int types[GMF_MAX_FIELDS];
  int nfields = 0;
  // Fields are declared as all scalars, then vectors, full matrices and symmetric matrices, the
  // order in which each line is filled below; more than GMF_MAX_FIELDS fields fail before anything
  // is opened.
  for (int k = 0; k < 4; ++k) {
    if (!values[k]->present()) continue;
    for (int i = 0; i < numbers[k]; ++i) {
      if (nfields == GMF_MAX_FIELDS) return fail(kWriteSol);
      types[nfields++] = kinds[k];
    }
  }
  if (nfields == 0) return fail("*** ERROR : no function fields specified for SOL file ***");
  if (fd.Number_of_Nodes <= 0) return fail("*** ERROR : no vertices/nodes specified for SOL file ***");
  // The size estimate counts only the kinds whose values are present, matching the declared
  // fields.
  FuncData sized;
  sized.Number_of_Nodes = fd.Number_of_Nodes;
  sized.Number_of_Scalars = fd.Scalar_Values.present() ? fd.Number_of_Scalars : 0;
  sized.Number_of_Vectors = fd.Vector_Values.present() ? fd.Number_of_Vectors : 0;
  sized.Number_of_Matrices = fd.Matrix_Values.present() ? fd.Number_of_Matrices : 0;
  sized.Number_of_Metrics = fd.Metric_Values.present() ? fd.Number_of_Metrics : 0;

  Output o;
  if (open_write(file_name, true, gmf_pick_version(mesh_jx_io_sol_size_estimate(sized)), dimension,
                 o) != 0)
    return 1;
  GmfFile* f = o.f;
  const int64_t n = fd.Number_of_Nodes;
  bool ok = gmf_set_kwd(f, GMF_SOL_AT_VERTICES, n, nfields, types) == GMF_OK;
  std::vector<double> line;
  try {
    // One line's reals, sized from the declared fields; a failed allocation becomes a writing
    // failure instead of an exception.
    line.resize(static_cast<size_t>(gmf_line_reals(f, GMF_SOL_AT_VERTICES)) + 1);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  for (int64_t j = 1; ok && j <= n; ++j) {
    double* p = line.data();
    for (int k = 0; k < 4; ++k) {
      if (!values[k]->present()) continue;
      const int c = components(kinds[k], dimension);
      for (int i = 0; i < numbers[k]; ++i) {
        // Same layout as the reader: field i of the kind, at node j, starts at (i * (n + 1) + j) *
        // c.
        const double* in = values[k]->data() + (i * (n + 1) + j) * c;
        for (int v = 0; v < c; ++v) p[v] = in[v];
        if (kinds[k] == GMF_SYM_MATRIX && dimension == 3) {
          p[2] = in[3];
          p[3] = in[2];
        }
        p += c;
      }
    }
    // One line per node, so in text form a blank follows every value.
    ok = gmf_set_line(f, GMF_SOL_AT_VERTICES, line.data(), nullptr) == GMF_OK;
  }
  return close_write(o, ok, true);
}

// Registers the 3D grid and solution routines with the jx3 slots and the 2D grid routines with the
// jx2 slots.
void mesh_jx_io_fill_slots() {
  jx3_set_mesh_grid_slots(mesh_jx_io_read_grid, mesh_jx_io_write_grid);
  jx3_set_mesh_sol_slots(mesh_jx_io_read_sol, mesh_jx_io_write_sol);
  jx2_set_mesh_grid_slots(mesh_jx_io_read_2d_grid, mesh_jx_io_write_2d_grid);
}

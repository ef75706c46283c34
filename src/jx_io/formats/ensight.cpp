// Ensight Gold files: geometry, node map, case file and variable files.
#include "jx_io/formats/ensight.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "jx/jx_message.h"
#include "jx/jx_record.h"
#include "jx_io/formats/face_groups.h"
#include "jx_io/formats/side_file.h"

namespace {

// Handed to the face grouping as the number it prints and returns when its arrays cannot be
// allocated; the grid writer passes that result straight back to its caller.
constexpr int kAllocError = 100318;

// Records: 80-byte texts (NUL padded), 4-byte ints, 4-byte floats.
class Records {
 public:
  // Every write is skipped once one has failed, so a single ok() check at the end tells whether
  // the whole sequence of records reached the stream.
  explicit Records(FILE* f) : f_(f) {}
  void text(const std::string& s) {
    char b[80];
    std::memset(b, 0, sizeof b);
    // Longer texts are cut to 80 bytes and shorter ones keep the zeros set just above, so each
    // text record is exactly 80 bytes.
    std::memcpy(b, s.data(), std::min<size_t>(s.size(), 80));
    ok_ = ok_ && std::fwrite(b, 1, 80, f_) == 80;
  }
  void i(int v) { ok_ = ok_ && jx_fwrite(&v, 4, 1, f_) == 1; }
  template <class Value>
  void ints(int64_t n, Value&& value) {
    // value is called with j = 0..n-1 and gives the j-th integer of the record, as the id lambdas
    // below (j + 1) show.
    ok_ = ok_ && jxrec::write_int_values(f_, n, value);
  }
  void rows(const int* first, int64_t count, int per, const int* order) {
    // Writes count rows of per integers starting at first; a non-null order gives the positions
    // within each row in the order they are written.
    ok_ = ok_ && jxrec::write_int_rows(f_, first, count, per, order, nullptr);
  }
  template <class Value>
  void floats(int64_t n, Value&& value) {
    ok_ = ok_ && jxrec::write_reals(f_, 4, n, value);
  }
  bool ok() const { return ok_; }

 private:
  FILE* f_;
  bool ok_ = true;
};

// The file name part of a path.
std::string base_name(const std::string& path) {
  // Only '/' is treated as a separator; a path without one is returned whole.
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The model line names the geometry as the base name plus .egrid, so it points to a file next to
// the case file. The grid writer passes no variables; the function writer later rewrites the whole
// file with its VARIABLE section appended.
int write_case_file(const std::string& case_name, const std::string& variables) {
  SideFile side;
  if (jx_io_side_file_open(case_name + ".case", "*** ERROR : error opening Ensight case file ***",
                           side) != 0)
    return 1;
  const std::string text = "FORMAT\ntype: ensight gold\nGEOMETRY\nmodel: " +
                           base_name(case_name) + ".egrid\n" + variables;
  // A short write makes ok false, so the close reports the writing message rather than succeeding.
  const bool ok = std::fwrite(text.data(), 1, text.size(), side.Stream) == text.size();
  return jx_io_side_file_close(side, ok, "*** ERROR : error writing Ensight case file ***");
}

// Volume element records: Ensight type, node count, node order written.
// Our pyramid has base 1-2-5-4 and apex 3; Ensight's has base 1-2-3-4 and
// apex 5, so ours is written 1 2 5 4 3 (the mirror order 2 1 4 5 3 turns
// it inside out: readers then find negative volumes).
// The order is null for the kinds written as stored.
struct KindOut {
  const char* name;
  int nodes;
  const int* order;
};
// Zero-based positions into the five stored pyramid nodes, giving the written order 1 2 5 4 3.
constexpr int kPyramidOrder[5] = {0, 1, 4, 3, 2};
constexpr KindOut kTet = {"tetra4", 4, nullptr};
constexpr KindOut kPyramid = {"pyramid5", 5, kPyramidOrder};
constexpr KindOut kPrism = {"penta6", 6, nullptr};
constexpr KindOut kHex = {"hexa8", 8, nullptr};

template <class Conn>
void put_kind(Records& out, const KindOut& k, const Conn& conn, int count) {
  // A kind with no elements gets no record at all; a mesh of tets alone writes only the tetra4
  // block.
  if (count <= 0) return;
  out.text(k.name);
  out.i(count);
  // Connectivity arrays are 1-based, so rows start at entry 1; the node numbers are grid numbers,
  // which match the Entire Mesh part whose node ids run 1..N.
  out.rows(conn[1].data(), count, k.nodes, k.order);
}

}  // namespace

// Works in four steps: group the faces by ID, count the surface parts so the node map header can
// be written first, write each surface part to both the geometry and the map, then close the map
// before the volume part and the case file.
int jx_io_write_ensight_grid_file(FILE* file, const std::string& case_name, const GridArrays& g) {
  const int N = g.Number_of_Nodes;
  const int T = g.Number_of_Surf_Trias;
  const int64_t elements = static_cast<int64_t>(g.Number_of_Vol_Tets) + g.Number_of_Vol_Pents_5 +
                           g.Number_of_Vol_Pents_6 + g.Number_of_Vol_Hexs;
  FaceGroups groups;
  if (int result = jx_io_group_faces_by_id(g, kAllocError, groups)) return result;
  // Counted before any part is written because the node map starts with this number; each ID adds
  // 0, 1 or 2 parts. Example: ID 1 with trias only and ID 2 with trias and quads give 3.
  int surface_parts = 0;
  for (int r = 1; r <= groups.Number_of_IDs; ++r)
    surface_parts += (groups.trias(r) > 0) + (groups.quads(r) > 0);

  Records out(file);
  out.text("C Binary");
  out.text("Ensight Unstructured Data");
  // 16 bytes of prefix plus at most 63 of the name leave at least one zero byte in the 80-byte
  // record.
  out.text("Geometry File = " + case_name.substr(0, 63));
  // With node ids given, every coordinates block lists ids before its x, y and z values; element
  // ids are left to the reader.
  out.text("node id given");
  out.text("element id assign");

  // Local node numbers of a part.
  int err = 0;
  JxArray<int> local;
  // Indexed by grid node number 1..N, hence N + 1 entries; every entry must be 0 again before the
  // nodes of a part are collected.
  local.alloc_work(&err, static_cast<int64_t>(N) + 1);
  if (err > 0) {
    jx_error_message("*** ERROR : unable to malloc Ensight grid file work array ***");
    return 1;
  }
  local.fill_new(0);
  SideFile nmap;
  // Opened before any part is written because each part's map entry is added as soon as the part
  // is.
  if (jx_io_side_file_open(case_name + ".ensight.nmap",
                           "*** ERROR : error opening Ensight node map data file ***", nmap) != 0)
    return 1;
  Records map(nmap.Stream);
  map.i(surface_parts);
  // The element count tells the function writer whether the Entire Mesh part exists without
  // reading the geometry.
  map.i(static_cast<int>(elements));

  std::vector<int> nodes;
  int part = 0;
  try {
    for (int r = 1; r <= groups.Number_of_IDs; ++r) {
      for (int kind = 0; kind < 2; ++kind) {
        const int64_t first = kind == 0 ? groups.Tria_Start[r] : groups.Quad_Start[r];
        const int64_t count = kind == 0 ? groups.trias(r) : groups.quads(r);
        if (count == 0) continue;
        const int per = kind == 0 ? 3 : 4;
        // Order numbers quads from T + 1 on, so a quad's row in its own connectivity array is f -
        // T.
        auto face = [&](int64_t i) -> const int* {
          const int f = groups.Order[first + i];
          return kind == 0 ? g.Surf_Tria_Connectivity[f].data()
                           : g.Surf_Quad_Connectivity[f - T].data();
        };
        // The part's nodes in grid order, numbered 1..k: each node taken
        // once (local is 0 outside the part being written), then sorted.
        nodes.clear();
        for (int64_t i = 0; i < count; ++i)
          for (int j = 0; j < per; ++j) {
            const int n = face(i)[j];
            // -1 marks a node already taken for this part, so a node shared by several faces is
            // collected once.
            if (local[n] == 0) {
              local[n] = -1;
              nodes.push_back(n);
            }
          }
        // Example: trias (7 3 9) and (3 9 12) collect 7 3 9 12, which sort to 3 7 9 12, are
        // numbered 1..4 and make the faces 2 1 3 and 1 3 4.
        std::sort(nodes.begin(), nodes.end());
        const int k = static_cast<int>(nodes.size());
        for (int j = 0; j < k; ++j) local[nodes[j]] = j + 1;

        out.text("part");
        out.i(++part);
        out.text(jx_format("Surface ID %i %s Faces", groups.ID[r], kind == 0 ? "Tria" : "Quad"));
        out.text("coordinates");
        out.i(k);
        // The ids are the local numbers 1..k, not grid numbers; the node map keeps the grid
        // numbers.
        out.ints(k, [](int64_t j) { return static_cast<int>(j + 1); });
        for (int c = 0; c < 3; ++c)
          out.floats(k, [&](int64_t j) { return g.Coordinates[nodes[j]][c]; });
        out.text(kind == 0 ? "tria3" : "quad4");
        out.i(static_cast<int>(count));
        // Entry i is corner i % per of face i / per, written as that node's local number.
        out.ints(count * per, [&](int64_t i) { return local[face(i / per)[i % per]]; });

        // Each map entry holds the corner count, the surface ID, k and the grid numbers of the
        // part's nodes in local order, the layout read_node_map checks.
        map.i(per);
        map.i(groups.ID[r]);
        map.i(k);
        map.ints(k, [&](int64_t j) { return nodes[j]; });
        // Restores the all-zero state so the next part starts with no node marked.
        for (int j = 0; j < k; ++j) local[nodes[j]] = 0;
      }
    }
  } catch (...) {
    // Reached when collecting or formatting throws, for example when nodes cannot grow; the map is
    // closed as failed before the message.
    jx_io_side_file_close(nmap, false, "");
    jx_error_message("*** ERROR : unable to malloc Ensight grid file work array ***");
    return 1;
  }
  local.release();
  // Closing with map.ok() turns any failed map write into an error here, before the volume part is
  // written.
  if (jx_io_side_file_close(nmap, map.ok(),
                            "*** ERROR : error writing Ensight node map data file ***") != 0)
    return 1;

  // All nodes and elements.
  if (elements > 0) {
    out.text("part");
    // One past the surface parts; the function writer numbers its last part the same way.
    out.i(surface_parts + 1);
    out.text("Entire Mesh");
    out.text("coordinates");
    out.i(N);
    out.ints(N, [](int64_t j) { return static_cast<int>(j + 1); });
    // Coordinates are 1-based, hence j + 1; the ids are again 1..N so the element rows can use
    // grid node numbers directly.
    for (int c = 0; c < 3; ++c) out.floats(N, [&](int64_t j) { return g.Coordinates[j + 1][c]; });
    put_kind(out, kTet, g.Vol_Tet_Connectivity, g.Number_of_Vol_Tets);
    put_kind(out, kPyramid, g.Vol_Pent_5_Connectivity, g.Number_of_Vol_Pents_5);
    put_kind(out, kPrism, g.Vol_Pent_6_Connectivity, g.Number_of_Vol_Pents_6);
    put_kind(out, kHex, g.Vol_Hex_Connectivity, g.Number_of_Vol_Hexs);
  }
  // The flush pushes buffered bytes out so that a failed write shows up in ferror before success
  // is reported.
  if (!out.ok() || std::fflush(file) != 0 || std::ferror(file)) {
    jx_error_message("*** ERROR : error writing Ensight grid file ***");
    return 1;
  }
  // Written without variables; a later call of the function writer replaces it.
  return write_case_file(case_name, "");
}

std::string jx_io_ensight_variable_name(const Label21& label) {
  // A label is at most 20 bytes and need not end with a zero byte, so strnlen stops at 20.
  std::string s(label.data(), strnlen(label.data(), 20));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  // Example: "Mach No.(x)" followed by spaces loses the spaces and becomes Mach_No._x_.
  for (char& c : s) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '+' || c == '-' || c == '.';
    if (!keep) c = '_';
  }
  if (!s.empty() && s[0] == '.') s[0] = '_';
  // A label of only spaces or zero bytes would otherwise give an empty name and a file name such
  // as case..efunc.
  if (s.empty()) s.push_back('_');
  return s;
}

namespace {

// One surface part of the node map.
struct MapPart {
  // per is 3 for a tria part and 4 for a quad part; nodes holds grid node numbers in the part's
  // local order.
  int per = 0, id = 0;
  std::vector<int> nodes;
};

// Reads the node map of a grid written with this case name; every node
// number must lie in 1..N of the function data.
int read_node_map(const std::string& case_name, int N, std::vector<MapPart>& parts,
                  int* elements) {
  // Without the map the parts are unknown, so the function writer stops here before creating any
  // file.
  FILE* f = std::fopen((case_name + ".ensight.nmap").c_str(), "rb");
  if (f == nullptr) {
    jx_error_message(
        "*** ERROR : error opening node map data file - try again after re-creating Ensight grid "
        "file ***");
    return 1;
  }
  bool ok = true;
  try {
    int head[2];
    // Every part needs at least its three header integers, 12 bytes, so a part count the rest of
    // the file cannot hold is rejected before any part is read.
    ok = jxrec::read_ints(f, head, 2) && head[0] >= 0 && head[1] >= 0 &&
         jxrec::room_for(f, 12 * static_cast<int64_t>(head[0]));
    *elements = ok ? head[1] : 0;
    for (int p = 0; ok && p < head[0]; ++p) {
      MapPart part;
      int three[3];
      // room_for bounds the resize below by the bytes still in the file, and a count above N
      // cannot belong to function data of N nodes.
      ok = jxrec::read_ints(f, three, 3) && (three[0] == 3 || three[0] == 4) && three[2] >= 0 &&
           three[2] <= N && jxrec::room_for(f, 4 * static_cast<int64_t>(three[2]));
      if (!ok) break;
      part.per = three[0];
      part.id = three[1];
      part.nodes.resize(three[2]);
      ok = jxrec::read_ints(f, part.nodes.data(), three[2]);
      // Each number must index the function values, which exist for nodes 1..N.
      for (int n : part.nodes) ok = ok && n >= 1 && n <= N;
      parts.push_back(std::move(part));
    }
    // Nothing may follow the parts.
    ok = ok && jxrec::bytes_left(f) <= 0;
  } catch (...) {
    // Covers a failed resize or push_back.
    ok = false;
  }
  std::fclose(f);
  if (!ok) jx_error_message("*** ERROR : error reading node map data file ***");
  return ok ? 0 : 1;
}

}  // namespace

// Reads the node map first, so a bad map stops the call before any file is written; then writes
// each variable's file, collecting its case-file line, and writes the case file only after every
// variable file closed without error.
int jx_io_write_ensight_function_files(const std::string& case_name, const FuncData& f) {
  const int N = f.Number_of_Nodes;
  // A count is ignored when its values are absent, so those variables produce no files.
  const int ns = f.Scalar_Values.present() ? f.Number_of_Scalars : 0;
  const int nv = f.Vector_Values.present() ? f.Number_of_Vectors : 0;
  std::vector<MapPart> parts;
  int elements = 0;
  if (read_node_map(case_name, N, parts, &elements) != 0) return 1;

  std::string variables = "VARIABLE\n";
  const std::string base = base_name(case_name);
  for (int v = 0; v < ns + nv; ++v) {
    const bool scalar = v < ns;
    const int k = scalar ? v : v - ns;
    const std::string name =
        jx_io_ensight_variable_name(scalar ? f.Scalar_Labels[k + 1] : f.Vector_Labels[k + 1]);
    SideFile side;
    if (jx_io_side_file_open(case_name + "." + name + ".efunc",
                             scalar ? "*** ERROR : error opening Ensight scalar function file ***"
                                    : "*** ERROR : error opening Ensight vector function file ***",
                             side) != 0)
      return 1;
    Records out(side.Stream);
    out.text(jx_format("%s per node data %s:", scalar ? "scalar" : "vector", name.c_str()));
    // Each variable takes N + 1 slots indexed by node number; a vector stores x y z per slot.
    // Example: N = 10, k = 1, node 2 reads scalar entry 11 + 2 = 13, or vector entry 3 * 13 + c.
    auto value = [&](int node, int c) {
      return scalar ? f.Scalar_Values[static_cast<int64_t>(k) * (N + 1) + node]
                    : f.Vector_Values[3 * (static_cast<int64_t>(k) * (N + 1) + node) + c];
    };
    auto put_values = [&](int64_t count, auto node_of) {
      // A scalar is one block of values; a vector writes its three components as three blocks,
      // like the geometry's coordinates.
      for (int c = 0; c < (scalar ? 1 : 3); ++c)
        out.floats(count, [&](int64_t j) { return value(node_of(j), c); });
    };
    int part = 0;
    // Parts are numbered in map order, the order in which the grid writer numbered its surface
    // parts.
    for (const MapPart& p : parts) {
      out.text("part");
      out.i(++part);
      out.text("coordinates");
      put_values(static_cast<int64_t>(p.nodes.size()), [&](int64_t j) { return p.nodes[j]; });
    }
    // As in the geometry, the Entire Mesh part exists only with volume elements, and its values
    // cover nodes 1..N.
    if (elements > 0) {
      out.text("part");
      out.i(part + 1);
      out.text("coordinates");
      put_values(N, [](int64_t j) { return static_cast<int>(j + 1); });
    }
    if (jx_io_side_file_close(side, out.ok(),
                              "*** ERROR : error writing Ensight function file ***") != 0)
      return 1;
    // Added only after the file closed without error; the file name is the one opened above
    // without its directory.
    variables += jx_format("%s per node: %s %s.%s.efunc\n", scalar ? "scalar" : "vector",
                           name.c_str(), base.c_str(), name.c_str());
  }
  return write_case_file(case_name, variables);
}

// The call's format is not used; the stream and case name pass through unchanged.
int jx_io_ensight_write_adapter(const GridWriteCall& call, const GridArrays& g) {
  return jx_io_write_ensight_grid_file(call.Stream, call.Case_Name, g);
}

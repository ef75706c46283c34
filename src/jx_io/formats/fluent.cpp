// Fluent case file writer (see fluent.h).
//
// The binary sections hold 4-byte integers and 8-byte reals in the machine's
// own byte order (the machine line says which), so they are written with
// plain fwrite in blocks, never through the byte-swapping layer.
#include "jx_io/formats/fluent.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "jx/jx_env.h"
#include "jx/jx_file.h"
#include "jx/jx_message.h"
#include "jx_io/formats/cell_faces.h"

namespace {

const char kWriteError[] = "*** ERROR : error writing FLUENT grid file ***";
const char kBcError[] = "*** ERROR : error reading FLUENT boundary condition file ***";
const char kBcInvalid[] = "*** ERROR : invalid FLUENT boundary conditions ***";
const char kTagsError[] = "*** ERROR : error reading Facetwork tags file for FLUENT grid file ***";
// Case file text lines are at most this long.
constexpr size_t kMaxLine = 132;

// Maps a boundary-condition word, compared exactly and case-sensitively, to the zone type number
// written for it; fan, porous-jump and radiator share 14.
struct BcName {
  const char* name;
  int type;
};
const BcName kBcTypes[] = {
    {"axis", 37},           {"fan", 14},             {"interface", 24},
    {"interior", 2},        {"mass-flow-inlet", 20}, {"outflow", 36},
    {"periodic", 12},       {"porous-jump", 14},     {"pressure-far-field", 9},
    {"pressure-inlet", 4},  {"pressure-outlet", 5},  {"radiator", 14},
    {"shadow", 8},          {"symmetry", 7},         {"velocity-inlet", 10},
    {"wall", 3},
};

// Buffered output of text lines and native binary values; remembers a
// failed write.
class Out {
 public:
  // Bytes collect in buf_ and are written in blocks of at most kBlock; a single piece longer than
  // kBlock still goes in whole after a flush.
  explicit Out(FILE* f) : f_(f) { buf_.reserve(kBlock); }
  // The destructor flushes, so anything buffered before an early return from the writer still
  // reaches the stream.
  ~Out() { flush(); }
  void text(const std::string& s) { bytes(s.data(), s.size()); }
  // i4 and r8 copy the value's bytes as the machine holds them, which is why the machine line of
  // the header must describe this machine.
  void i4(int v) { bytes(&v, 4); }
  void r8(double v) { bytes(&v, 8); }
  void bytes(const void* p, size_t n) {
    if (buf_.size() + n > kBlock) flush();
    const char* c = static_cast<const char*>(p);
    buf_.insert(buf_.end(), c, c + n);
  }
  bool flush() {
    // A failed write clears ok_ for good, but the buffer is dropped anyway and later flushes keep
    // writing.
    if (!buf_.empty() && std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size()) ok_ = false;
    buf_.clear();
    return ok_;
  }
  // Flushes first, then also checks the stream's error flag, which catches failures of writes made
  // on the stream directly, such as the coordinate block.
  bool ok() { return flush() && std::ferror(f_) == 0; }

 private:
  static constexpr size_t kBlock = 1 << 20;
  FILE* f_;
  std::vector<char> buf_;
  bool ok_ = true;
};

// A name copied into a case file line: visible characters, no parentheses
// or quotes (they would end the zone line early or open a string).
bool safe_name(const std::string& s) {
  // Rejects empty names, spaces and control bytes, bytes from 0x7f up, parentheses and quotes; so
  // "inlet 1" fails because of its space.
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (c <= 0x20 || c >= 0x7f || c == '(' || c == ')' || c == '"' || c == '\'') return false;
  return true;
}

// Whole lines, line ends ("\n", "\r\n") removed.
bool read_lines(const std::string& path, std::vector<std::string>& lines, bool& opened) {
  // A file that cannot be opened is not an error: it returns true with opened false. The only
  // failure is a read error. Lines are appended to what lines already holds.
  opened = false;
  FILE* f = jx_fopen(path.c_str(), "r");
  if (f == nullptr) return true;
  opened = true;
  std::string line;
  char chunk[4096];
  size_t n;
  std::string all;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) all.append(chunk, n);
  const bool ok = std::ferror(f) == 0;
  jx_fclose(f);
  size_t pos = 0;
  // A final line end makes no empty last line, because pos then equals the size; an empty file
  // gives no lines.
  while (pos < all.size()) {
    size_t end = all.find('\n', pos);
    if (end == std::string::npos) end = all.size();
    line.assign(all, pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    pos = end + 1;
  }
  return ok;
}

void skip_space(const std::string& s, size_t& i) {
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
}
bool parse_int(const std::string& s, size_t& i, int& v) {
  skip_space(s, i);
  const char* start = s.c_str() + i;
  char* end = nullptr;
  errno = 0;
  // strtol also takes a sign; no digits, ERANGE or a value outside 32 bits fails, and i is moved
  // past the digits only on success.
  const long x = std::strtol(start, &end, 10);
  if (end == start || errno != 0 || x < INT32_MIN || x > INT32_MAX) return false;
  v = static_cast<int>(x);
  i += static_cast<size_t>(end - start);
  return true;
}
bool parse_word(const std::string& s, size_t& i, std::string& w) {
  skip_space(s, i);
  const size_t b = i;
  while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  w.assign(s, b, i - b);
  return !w.empty();
}
// Unlike parse_int and parse_word, expect skips no whitespace, so c must be the very next
// character.
bool expect(const std::string& s, size_t& i, char c) {
  if (i < s.size() && s[i] == c) {
    ++i;
    return true;
  }
  return false;
}

// Numbers are decimal here; zone_line(45, 3, "wall", "hull", 3) gives "(45 (3 wall hull 3)())" and
// a newline.
std::string zone_line(int section, int id, const std::string& bc, const std::string& name, int type) {
  return jx_format("(%d (%d %s %s %d)())\n", section, id, bc.c_str(), name.c_str(), type);
}

// A boundary-condition file line "(section (zone bc name)())".
bool parse_bc_line(const std::string& s, int& section, int& zone, std::string& bc,
                   std::string& name) {
  // The opening '(' must be the first character. "(45 (3 wall hull)())" gives section 45, zone 3,
  // bc "wall" and name "hull". The name is everything up to the next parenthesis with trailing
  // blanks trimmed, then exactly ")())" and only whitespace may follow.
  size_t i = 0;
  if (!expect(s, i, '(') || !parse_int(s, i, section)) return false;
  skip_space(s, i);
  if (!expect(s, i, '(') || !parse_int(s, i, zone) || !parse_word(s, i, bc)) return false;
  skip_space(s, i);
  const size_t b = i;
  while (i < s.size() && s[i] != '(' && s[i] != ')') ++i;
  name.assign(s, b, i - b);
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
  if (s.compare(i, 4, ")())") != 0) return false;
  i += 4;
  skip_space(s, i);
  return i == s.size() && safe_name(bc) && safe_name(name);
}

// A tags file line "ID name [word]" or "#ID: name [word]".
bool parse_tags_line(const std::string& s, int& id, std::string& name) {
  size_t i = 0;
  // In the "#ID:" form the colon must follow the digits directly: "#7: hull" passes, "#7 : hull"
  // fails.
  if (expect(s, i, '#')) {
    if (!parse_int(s, i, id)) return false;
    if (!expect(s, i, ':')) return false;
  } else if (!parse_int(s, i, id)) {
    return false;
  }
  // An optional third word is read and ignored; a fourth word makes the line invalid.
  if (!parse_word(s, i, name) || !safe_name(name)) return false;
  std::string third;
  parse_word(s, i, third);
  std::string more;
  return !parse_word(s, i, more);
}

bool is_tags_comment(const std::string& s) {
  // '#' followed by a non-digit, or '#' alone, is a comment. An empty line is not, so
  // parse_tags_line fails on it and the tags file is refused.
  return !s.empty() && s[0] == '#' && !(s.size() > 1 && std::isdigit(static_cast<unsigned char>(s[1])));
}

// Boundary zone lines from the side files; zone types from the
// boundary-condition file.  Returns 0 or 1 after its line.
int zone_lines(const std::string& case_name, int n_zones, std::vector<int>& zone_type,
               std::string& text) {
  std::vector<std::string> lines;
  bool opened = false;
  // The boundary-condition file takes precedence: when it exists the tags file is never opened.
  // With neither file, text stays empty and 0 is returned.
  if (!read_lines(case_name + ".fluent.bc", lines, opened)) {
    jx_error_message(kBcError);
    return 1;
  }
  if (opened) {
    for (const std::string& s : lines) {
      // Blank lines between entries are passed over.
      if (s.find_first_not_of(" \t\f\v") == std::string::npos) continue;
      int section = 0, zone = 0;
      std::string bc, name;
      // Zones outside 1..n_zones are refused. A repeated zone writes both lines, and the later
      // line's type stays in zone_type.
      if (!parse_bc_line(s, section, zone, bc, name) || zone < 1 || zone > n_zones) {
        jx_error_message(kBcError);
        return 1;
      }
      const int type = jx_io_fluent_bc_type(bc);
      if (type < 0) {
        jx_error_message(kBcInvalid);
        return 1;
      }
      const std::string out = zone_line(section, zone, bc, name, type);
      // The limit excludes the trailing newline of the rebuilt line.
      if (out.size() - 1 > kMaxLine) {
        jx_error_message(kBcError);
        return 1;
      }
      zone_type[static_cast<size_t>(zone)] = type;
      text += out;
    }
    return 0;
  }
  if (!read_lines(case_name + ".tags", lines, opened)) {
    jx_error_message(kTagsError);
    return 1;
  }
  if (!opened) return 0;
  for (const std::string& s : lines) {
    if (is_tags_comment(s)) continue;
    int id = 0;
    std::string name;
    if (!parse_tags_line(s, id, name)) {
      jx_error_message(kTagsError);
      return 1;
    }
    // Every tags entry becomes a section 45 wall zone of type 3, whatever ID it names; zone_type
    // is left as it was.
    const std::string out = zone_line(45, id, "wall", name, 3);
    if (out.size() - 1 > kMaxLine) {
      jx_error_message(kTagsError);
      return 1;
    }
    text += out;
  }
  return 0;
}

// One boundary face: its nodes (n[3] stays 0 for a tria), the node count, the cell it bounds and
// its surface ID.
struct BndRecord {
  int n[4];
  int count;  // 3 or 4
  int cell;
  int id;
};

}  // namespace

int jx_io_fluent_bc_type(const std::string& name) {
  for (const BcName& b : kBcTypes)
    if (name == b.name) return b.type;
  // Any word not in kBcTypes gives -1.
  return -1;
}

int jx_io_write_fluent_grid_file(FILE* stream, const std::string& Case_Name, const GridArrays& g) {
  std::string bits, width, platform, family, suffix, full;
  // If the system query fails, the empty name makes the writer refuse with its system-type error.
  if (jx_system_type(bits, width, platform, family, suffix, full) != 0) full.clear();
  return jx_io_write_fluent_grid_file_for(full, jx_machine_byte_order(), stream, Case_Name, g);
}

int jx_io_write_fluent_grid_file_for(const std::string& System_Name, int Machine_Byte_Order,
                                     FILE* stream, const std::string& Case_Name,
                                     const GridArrays& g) {
  // System check.
  if (System_Name.empty()) {
    jx_error_message("*** ERROR : unable to determine system type for writing FLUENT grid file ***");
    return 1;
  }
  // Any system name containing "WIN" is refused.
  if (System_Name.find("WIN") != std::string::npos) {
    jx_error_message("*** ERROR : unable to write FLUENT grid file for Windows systems ***");
    return 1;
  }
  // Zone m is surface ID m.
  if (jx_cpp_check_surf_ids(g, 1) != 0) {
    jx_error_message("*** ERROR : surface IDs must be 1 to N without gaps for FLUENT grid files (use -idr) ***");
    return 1;
  }

  // Faces.
  int n_tria = 0, n_quad = 0, n_zones = 0;
  JxArray<int> id_value, id_count;
  JxArray<TriaFaceEntry> tria;
  JxArray<QuadFaceEntry> quad;
  if (jx_io_extract_cell_faces(g.Number_of_Surf_Quads, g.Number_of_Surf_Trias,
                               g.Number_of_Vol_Hexs, g.Number_of_Vol_Pents_5,
                               g.Number_of_Vol_Pents_6, g.Number_of_Vol_Tets, g.Surf_ID.data(),
                               g.Surf_Quad_Connectivity.data(), g.Surf_Tria_Connectivity.data(),
                               g.Vol_Hex_Connectivity.data(), g.Vol_Pent_5_Connectivity.data(),
                               g.Vol_Pent_6_Connectivity.data(), g.Vol_Tet_Connectivity.data(),
                               &n_tria, &n_quad, &n_zones, id_value, id_count, tria,
                               quad) != 0) {
    jx_error_message("*** ERROR : unable to extract faces for FLUENT grid file ***");
    return 1;
  }
  const int n_trias = g.Number_of_Surf_Trias, n_quads = g.Number_of_Surf_Quads;
  // The counts are summed in 64 bits so that four int counts cannot overflow the total.
  const int64_t n_cells = int64_t{g.Number_of_Vol_Tets} + g.Number_of_Vol_Pents_5 +
                          g.Number_of_Vol_Pents_6 + g.Number_of_Vol_Hexs;
  const int64_t n_faces = int64_t{n_tria} + n_quad;

  // Work arrays.
  std::vector<int> zone_tria, zone_quad, zone_type;
  std::vector<BndRecord> bnd;
  try {
    // Slots 1..n_zones are indexed by zone number and slot 0 is unused; every zone type starts as
    // 3.
    zone_tria.assign(static_cast<size_t>(n_zones) + 1, 0);
    zone_quad.assign(static_cast<size_t>(n_zones) + 1, 0);
    zone_type.assign(static_cast<size_t>(n_zones) + 1, 3);
    bnd.reserve(static_cast<size_t>(n_trias) + static_cast<size_t>(n_quads));
  } catch (const std::bad_alloc&) {
    jx_error_message("*** ERROR : unable to malloc FLUENT I/O work arrays ***");
    return 1;
  }
  // Without Surf_ID every face is in zone 1. Faces are numbered with trias 1..n_trias first and
  // quads after them, and Surf_ID and Surf_Grid_BC_Flag use this same numbering.
  auto id_of = [&](int64_t f) { return g.Surf_ID.present() ? g.Surf_ID[f] : 1; };
  for (int64_t f = 1; f <= int64_t{n_trias} + n_quads; ++f) {
    (f <= n_trias ? zone_tria : zone_quad)[static_cast<size_t>(id_of(f))] += 1;
    if (g.Surf_Grid_BC_Flag.present()) {
      const int bc = g.Surf_Grid_BC_Flag[f];
      const int a = std::abs(bc);
      // One face with any of these flags gives its whole zone type 2. zone_lines runs afterwards,
      // so a boundary-condition file line still overrides it.
      if (bc == 3 || bc == 4 || a == 5 || a == 6 || a == 105 || a == 106)
        zone_type[static_cast<size_t>(id_of(f))] = 2;
    }
  }

  // Zone lines from the side files (read before anything is written).
  std::string zones_text;
  // Every check that can refuse the grid before this point runs before any byte is written.
  if (zone_lines(Case_Name, n_zones, zone_type, zones_text) != 0) return 1;

  Out out(stream);
  // Header.
  out.text("(0 \"JX_IO to FLUENT File\")\n");
  out.text("(1 \"File generated using Ondrel Vax JX_IO\")\n");
  out.text("(0 \"Machine Config:\")\n");
  // The IRIX and SunOS names win over the byte order; otherwise byte order 1234 picks the first
  // line and any other order the last.
  if (System_Name.find("IRIX") != std::string::npos)
    out.text("(4 (23 1 0 1 2 4 4 4 8 4 4))\n");
  else if (System_Name.find("SunOS") != std::string::npos)
    out.text("(4 (10 1 0 1 2 4 4 4 8 4 4))\n");
  else if (Machine_Byte_Order == 1234)
    out.text("(4 (60 0 0 1 2 4 4 4 8 4 4))\n");
  else
    out.text("(4 (23 1 0 1 2 4 4 4 8 4 4))\n");
  out.text("(0 \"Dimension:\")\n");
  out.text("(2 3)\n");
  out.text("(0 \"Grid:\")\n\n");
  out.text("(0 \"Cells:\")\n");
  // Counts in these header lines are hexadecimal: 300 cells gives "(12 (0 1 12c 0))".
  out.text(jx_format("(12 (%x %x %llx %x))\n", 0, 1, static_cast<unsigned long long>(n_cells), 0));
  out.text("(0 \"Faces:\")\n");
  out.text(jx_format("(13 (%x %x %llx %x))\n", 0, 1, static_cast<unsigned long long>(n_faces), 0));
  out.text("(0 \"Nodes:\")\n");
  out.text(jx_format("(10 (%x %x %x %x %x))\n\n", 0, 1, g.Number_of_Nodes, 0, 3));

  // Cells.
  const int nt = g.Number_of_Vol_Tets, np = g.Number_of_Vol_Pents_5,
            nr = g.Number_of_Vol_Pents_6, nh = g.Number_of_Vol_Hexs;
  int cell_type = 0;
  // A grid of one cell kind gets that kind's code. A mixed grid gets 0, and then one i4 per cell
  // in the order tets, pyramids, prisms, hexes. A grid with no cells gets 2.
  if (np == 0 && nr == 0 && nh == 0) cell_type = 2;
  else if (nt == 0 && nr == 0 && nh == 0) cell_type = 5;
  else if (nt == 0 && np == 0 && nh == 0) cell_type = 6;
  else if (nt == 0 && np == 0 && nr == 0) cell_type = 4;
  // The cell zone is n_zones + 2 and the interior faces are zone n_zones + 1, above the boundary
  // zones 1..n_zones; with 3 zones they are 5 and 4.
  out.text(jx_format("(3012 (%x %x %llx %x %x)\n(", n_zones + 2, 1,
                     static_cast<unsigned long long>(n_cells), 1, cell_type));
  if (cell_type == 0) {
    for (int i = 0; i < nt; ++i) out.i4(2);
    for (int i = 0; i < np; ++i) out.i4(5);
    for (int i = 0; i < nr; ++i) out.i4(6);
    for (int i = 0; i < nh; ++i) out.i4(4);
  }
  out.text(")\nEnd of Binary Section 3012)\n\n");

  // Zones.
  out.text("(0 \"Zones:\")\n");
  out.text(jx_format("(45 (%d fluid fluid)())\n", n_zones + 2));
  out.text(jx_format("(45 (%d interior interior-faces)())\n", n_zones + 1));
  out.text(zones_text);
  out.text("\n");

  // Interior faces; boundary faces collected, each turned so that its
  // normal points into its cell (a cell face's listed order points out).
  const int64_t n_interior = n_faces - n_trias - n_quads;
  // If all quad faces are surface quads, the interior faces are trias only (3); if all trias are
  // surface trias, quads only (4); otherwise 0, and each face is prefixed by its node count.
  const int face_type = n_quad == n_quads ? 3 : (n_tria == n_trias ? 4 : 0);
  out.text(jx_format("(3013 (%x %x %llx %x %d)\n(", n_zones + 1, 1,
                     static_cast<unsigned long long>(n_interior), 2, face_type));
  for (int64_t f = 0; f < n_tria; ++f) {
    // Entries 2f and 2f+1 are the two sides of one face. A negative a.owner marks a boundary face,
    // with -a.owner its surface ID and b.owner its cell.
    const TriaFaceEntry& a = tria[2 * f];
    const TriaFaceEntry& b = tria[2 * f + 1];
    if (a.owner < 0) {
      BndRecord r{{a.n1, a.n2, a.n3, 0}, 3, b.owner, -a.owner};
      if (b.flag == 0) std::swap(r.n[0], r.n[2]);
      bnd.push_back(r);
      continue;
    }
    if (face_type == 0) out.i4(3);
    out.i4(a.n1);
    out.i4(a.n2);
    out.i4(a.n3);
    // a.flag decides which of the two cells is written first.
    out.i4(a.flag == 1 ? a.owner : b.owner);
    out.i4(a.flag == 1 ? b.owner : a.owner);
  }
  const size_t bnd_trias = bnd.size();
  for (int64_t f = 0; f < n_quad; ++f) {
    const QuadFaceEntry& a = quad[2 * f];
    const QuadFaceEntry& b = quad[2 * f + 1];
    if (a.owner < 0) {
      BndRecord r{{a.n1, a.n2, a.n3, a.n4}, 4, b.owner, -a.owner};
      if (b.flag == 0) {
        std::swap(r.n[0], r.n[3]);
        std::swap(r.n[1], r.n[2]);
      }
      bnd.push_back(r);
      continue;
    }
    if (face_type == 0) out.i4(4);
    out.i4(a.n1);
    out.i4(a.n2);
    out.i4(a.n3);
    out.i4(a.n4);
    out.i4(a.flag == 1 ? a.owner : b.owner);
    out.i4(a.flag == 1 ? b.owner : a.owner);
  }
  // The boundary faces found must match the surface trias and quads one for one. By this point the
  // header and interior faces are already in out, and its destructor flushes them.
  if (bnd_trias != static_cast<size_t>(n_trias) || bnd.size() - bnd_trias != static_cast<size_t>(n_quads)) {
    jx_error_message("*** ERROR : unable to match boundary surface faces in FLUENT grid data ***");
    return 1;
  }
  out.text(")\nEnd of Binary Section 3013)\n\n");
  // The face lists are released before the boundary zones are written, since bnd now holds all
  // that is still needed.
  tria.release();
  quad.release();

  // Boundary zones: faces of each zone in extraction order, trias first.
  auto by_id = [](const BndRecord& x, const BndRecord& y) { return x.id < y.id; };
  // Stable sorts keep extraction order within a zone. The cursors ti and qi then walk both halves
  // in step with the zone_tria and zone_quad counts.
  std::stable_sort(bnd.begin(), bnd.begin() + static_cast<long>(bnd_trias), by_id);
  std::stable_sort(bnd.begin() + static_cast<long>(bnd_trias), bnd.end(), by_id);
  size_t ti = 0, qi = bnd_trias;
  // Boundary face numbers continue after the interior ones: with 80 interior faces, a zone of 12
  // trias gets faces 81..92 (hex 51..5c), and the next zone starts at 93.
  int64_t first = n_interior + 1;
  for (int m = 1; m <= n_zones; ++m) {
    const int t = zone_tria[static_cast<size_t>(m)], q = zone_quad[static_cast<size_t>(m)];
    if (t + q == 0) continue;
    const int type = q == 0 ? 3 : (t == 0 ? 4 : 0);
    // Unlike the zone lines, the zone type goes out in hex here, so type 37 appears as 25.
    out.text(jx_format("(3013 (%x %llx %llx %x %x)\n(", m, static_cast<unsigned long long>(first),
                       static_cast<unsigned long long>(first + t + q - 1),
                       zone_type[static_cast<size_t>(m)], type));
    for (int k = 0; k < t + q; ++k) {
      const BndRecord& r = k < t ? bnd[ti++] : bnd[qi++];
      if (type == 0) out.i4(r.count);
      for (int j = 0; j < r.count; ++j) out.i4(r.n[j]);
      out.i4(r.cell);
      // A boundary face has one cell; 0 takes the place of the second.
      out.i4(0);
    }
    out.text(")\nEnd of Binary Section 3013)\n\n");
    first += t + q;
  }

  // Nodes.
  out.text(jx_format("(3010 (%x %x %x %x %x)\n(", 1, 1, g.Number_of_Nodes, 1, 3));
  if (g.Number_of_Nodes > 0) {
    // Buffered text is flushed first so that the coordinates follow it in order. The single fwrite
    // needs nodes 1..N to lie contiguously in Coordinates.
    out.flush();
    const size_t n = static_cast<size_t>(g.Number_of_Nodes);
    if (std::fwrite(g.Coordinates[1].data(), sizeof(Dbl3), n, stream) != n) {
      jx_error_message(kWriteError);
      return 1;
    }
  }
  out.text(")\nEnd of Binary Section 3010)\n\n");
  // Also reports any failed buffered write made earlier, not only the last one.
  if (!out.ok()) {
    jx_error_message(kWriteError);
    return 1;
  }
  return 0;
}

int jx_io_fluent_write_adapter(const GridWriteCall& c, const GridArrays& g) {
  // Case_Name is the stem of the ".fluent.bc" and ".tags" side files.
  return jx_io_write_fluent_grid_file(c.Stream, c.Case_Name, g);
}

// Test-side ASCII UGRID files: an independent parser and printer used by the
// conversion tests to build fixtures and to check what jx_convert wrote.
#pragma once

#include <array>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace jxt {

// The fields follow the file's token order: header counts, coordinates, tria and quad
// connectivity, surface IDs, volume connectivity, then the optional trailing data.
struct UgridText {
  // Header counts.
  int nodes = 0, trias = 0, quads = 0, tets = 0, pyrs = 0, prisms = 0, hexes = 0;
  std::vector<std::array<double, 3>> xyz;
  // Connectivity holds the 1-based node numbers as read, one vector per element.
  std::vector<std::vector<int>> tria, quad, tet, pyr, prism, hex;
  std::vector<int> surf_id;  // trias, then quads
  // Volume files: the trailing boundary-layer tet count and volume IDs.
  bool has_bl = false;
  int bl = 0;
  std::vector<int> vol_id;
  // Surface files: the boundary data sections found after the grid.
  std::vector<int> reconnection, bc_flag;
  std::vector<double> spacing, thickness;
  int extra_tokens = 0;  // tokens after everything expected
  bool ok = true;        // false when the text ends early or holds garbage

  // Counts volume elements only; zero marks a surface file, which decides how the trailing data is
  // parsed.
  int elements() const { return tets + pyrs + prisms + hexes; }
};

// The text is split on whitespace, so line layout is ignored and only token order matters.
inline UgridText parse_ugrid(const std::string& text) {
  UgridText u;
  std::istringstream in(text);
  std::vector<std::string> tok;
  for (std::string t; in >> t;) tok.push_back(t);
  size_t at = 0;
  auto more = [&]() { return at < tok.size(); };
  auto geti = [&]() {
    // Running out of tokens clears ok and yields 0, and a token with characters after the number
    // also clears ok.
    if (!more()) { u.ok = false; return 0; }
    char* end = nullptr;
    long v = std::strtol(tok[at].c_str(), &end, 10);
    if (*end) u.ok = false;
    ++at;
    return static_cast<int>(v);
  };
  auto getd = [&]() {
    if (!more()) { u.ok = false; return 0.0; }
    char* end = nullptr;
    double v = std::strtod(tok[at].c_str(), &end);
    if (*end) u.ok = false;
    ++at;
    return v;
  };
  auto conn = [&](std::vector<std::vector<int>>& c, int n, int k) {
    // Reading stops once ok is cleared, so a large count that is not backed by tokens ends the
    // loop instead of running on.
    for (int i = 0; i < n && u.ok; ++i) {
      std::vector<int> e;
      for (int j = 0; j < k; ++j) e.push_back(geti());
      c.push_back(e);
    }
  };
  u.nodes = geti(); u.trias = geti(); u.quads = geti(); u.tets = geti();
  u.pyrs = geti(); u.prisms = geti(); u.hexes = geti();
  // With a bad header, no further section is attempted.
  if (!u.ok) return u;
  for (int i = 0; i < u.nodes && u.ok; ++i) u.xyz.push_back({getd(), getd(), getd()});
  conn(u.tria, u.trias, 3);
  conn(u.quad, u.quads, 4);
  for (int i = 0; i < u.trias + u.quads && u.ok; ++i) u.surf_id.push_back(geti());
  conn(u.tet, u.tets, 4);
  conn(u.pyr, u.pyrs, 5);
  conn(u.prism, u.prisms, 6);
  conn(u.hex, u.hexes, 8);
  if (!u.ok) return u;
  // A volume file may end after its elements; the boundary-layer count is taken only if a token
  // remains, and volume IDs are read up to one per element while tokens last.
  if (u.elements() > 0) {
    if (more()) { u.has_bl = true; u.bl = geti(); }
    while (more() && static_cast<int>(u.vol_id.size()) < u.elements()) u.vol_id.push_back(geti());
  } else {
    int faces = u.trias + u.quads;
    // Each surface section is read only while tokens remain, so a short or missing section stays
    // short instead of clearing ok.
    auto ints = [&](std::vector<int>& v, int n) {
      for (int i = 0; i < n && more(); ++i) v.push_back(geti());
    };
    auto reals = [&](std::vector<double>& v, int n) {
      for (int i = 0; i < n && more(); ++i) v.push_back(getd());
    };
    ints(u.reconnection, faces);
    ints(u.bc_flag, faces);
    reals(u.spacing, u.nodes);
    reals(u.thickness, u.nodes);
  }
  // Tokens that no section consumed, 0 when the file is fully matched.
  u.extra_tokens = static_cast<int>(tok.size() - at);
  return u;
}

// Precision 15 in the default float format prints like %.15g. Passing false for with_bl_and_ids
// omits the boundary-layer count and volume IDs, while the surface sections are printed whenever
// they are non-empty.
inline std::string print_ugrid(const UgridText& u, bool with_bl_and_ids = true) {
  std::ostringstream o;
  o.precision(15);
  o << u.nodes << " " << u.trias << " " << u.quads << " " << u.tets << " " << u.pyrs << " "
    << u.prisms << " " << u.hexes << "\n";
  for (const auto& p : u.xyz) o << p[0] << " " << p[1] << " " << p[2] << "\n";
  auto conn = [&](const std::vector<std::vector<int>>& c) {
    for (const auto& e : c) {
      for (size_t j = 0; j < e.size(); ++j) o << (j ? " " : "") << e[j];
      o << "\n";
    }
  };
  conn(u.tria);
  conn(u.quad);
  for (int id : u.surf_id) o << id << "\n";
  conn(u.tet);
  conn(u.pyr);
  conn(u.prism);
  conn(u.hex);
  if (with_bl_and_ids && u.elements() > 0) {
    o << u.bl << "\n";
    for (int id : u.vol_id) o << id << "\n";
  }
  for (int v : u.reconnection) o << v << "\n";
  for (int v : u.bc_flag) o << v << "\n";
  for (double v : u.spacing) o << v << "\n";
  for (double v : u.thickness) o << v << "\n";
  return o.str();
}

// The shipped example grid.
inline std::string example_grid() { return source_path("examples/mixed_block.ugrid"); }

// Standard output with the CPU time values masked, for golden comparisons.
inline std::string mask_cpu_time(const std::string& out) {
  // Matches the label, the number and its unit, and keeps only the label so runs of differing
  // speed compare equal.
  static const std::regex cpu("(CPU Time          =) *[0-9.]+ *(seconds|minutes|hours)");
  return std::regex_replace(out, cpu, "$1 <cpu>");
}

}  // namespace jxt

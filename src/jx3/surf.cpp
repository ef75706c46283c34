// SURF surface grid files: reader and writer.
#include "jx3/jx3_surf.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>

#include "jx/jx.h"
#include "jx/jx_text.h"
#include "jx3/jx3_bnd.h"

namespace {

int read_error() {
  jx_error_message("*** ERROR : error reading SURF surface grid file ***");
  return 1;
}

int write_error() {
  jx_error_message("*** ERROR : error writing SURF surface grid file ***");
  return 1;
}

// A present array must hold count + 1 entries; with count 0 it may be absent.
template <class T>
bool holds(const JxArray<T>& a, int64_t count) {
  return count == 0 || a.size() >= count + 1;
}
template <class T>
bool holds_if_present(const JxArray<T>& a, int64_t count) {
  return !a.present() || a.size() >= count + 1;
}

// Size of the file behind a stream, or -1 when it is not a regular file.
int64_t regular_file_size(FILE* file) {
  struct stat st{};
  if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

// The count line: trias, quads, nodes.
int read_counts(JxTextReader& in, FILE* file, GridArrays& g) {
  int t = 0, q = 0, n = 0;
  if (!in.read_int(t) || !in.read_int(q) || !in.read_int(n)) return read_error();
  if (t < 0 || q < 0 || n < 0 || static_cast<int64_t>(t) + q > INT_MAX - 1) return read_error();
  // Every value takes at least one character and one separator, and a node
  // line at least three values: counts that cannot fit are a damaged file,
  // refused before anything is allocated for them.
  int64_t size = regular_file_size(file);
  int64_t values = 3 * static_cast<int64_t>(n) + 6 * static_cast<int64_t>(t) +
                   7 * static_cast<int64_t>(q);
  if (size >= 0 && 2 * values > size) return read_error();
  g.Number_of_Surf_Trias = t;
  g.Number_of_Surf_Quads = q;
  g.Number_of_Nodes = n;
  return 0;
}

// Up to five numbers from the first node line; stops at the first token
// that is not a number (anything after it is ignored).
int parse_first_node_line(std::string_view line, double v[5]) {
  int found = 0;
  size_t i = 0;
  while (found < 5) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\v' ||
                               line[i] == '\f' || line[i] == '\r'))
      ++i;
    if (i >= line.size()) break;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\v' &&
           line[j] != '\f' && line[j] != '\r')
      ++j;
    if (!jx_parse_double(line.substr(i, j - i), v[found])) break;
    ++found;
    i = j;
  }
  return found;
}

int clamp_reconnection_flag(int f) { return std::clamp(f, 0, 7); }

}  // namespace

int jx3_read_surf_grid_file(FILE* file, int pass, GridArrays& g) {
  JxTextReader in(file);
  if (int err = read_counts(in, file, g)) return err;
  if (pass == 1) return 0;

  const int nn = g.Number_of_Nodes;
  const int nt = g.Number_of_Surf_Trias;
  const int nq = g.Number_of_Surf_Quads;
  const int64_t nf = static_cast<int64_t>(nt) + nq;

  // The arrays were sized by the caller for the first pass; a file that
  // changed in between must not write past them.
  if (!holds(g.Coordinates, nn) || !holds(g.Surf_Tria_Connectivity, nt) ||
      !holds(g.Surf_Quad_Connectivity, nq) || !holds_if_present(g.Initial_Normal_Spacing, nn) ||
      !holds_if_present(g.BL_Thickness, nn) || !holds_if_present(g.Surf_ID, nf) ||
      !holds_if_present(g.Surf_Reconnection_Flag, nf) ||
      !holds_if_present(g.Surf_Grid_BC_Flag, nf))
    return read_error();

  double* spacing = g.Initial_Normal_Spacing.data();
  double* thickness = g.BL_Thickness.data();

  // Nodes.  The first node line fixes how many numbers every node carries
  // (3: x y z, 4: and the spacing, 5: and the thickness); after it the line
  // breaks no longer matter.
  if (nn > 0) {
    std::string_view line;
    if (!in.skip_line() || !in.read_line(line)) return read_error();
    double v[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    const int per_node = parse_first_node_line(line, v);
    if (per_node < 3) return read_error();
    for (int i = 1; i <= nn; ++i) {
      if (i > 1) {
        v[3] = v[4] = 0.0;
        for (int k = 0; k < per_node; ++k)
          if (!in.read_double(v[k])) return read_error();
      }
      g.Coordinates[i] = {v[0], v[1], v[2]};
      if (spacing) spacing[i] = per_node >= 4 ? v[3] : 0.0;
      if (thickness) thickness[i] = per_node >= 5 ? v[4] : 0.0;
    }
  }

  // Faces: node numbers, surface ID, reconnection flag, BC flag.
  int* id = g.Surf_ID.data();
  int* recon = g.Surf_Reconnection_Flag.data();
  int* bc = g.Surf_Grid_BC_Flag.data();
  auto read_face = [&](int* nodes, int count, int face) {
    int rest[3];
    for (int k = 0; k < count; ++k)
      if (!in.read_int(nodes[k])) return false;
    for (int k = 0; k < 3; ++k)
      if (!in.read_int(rest[k])) return false;
    if (id) id[face] = rest[0];
    if (recon) recon[face] = clamp_reconnection_flag(rest[1]);
    if (bc) bc[face] = rest[2];
    return true;
  };
  for (int i = 1; i <= nt; ++i)
    if (!read_face(g.Surf_Tria_Connectivity[i].data(), 3, i)) return read_error();
  for (int j = 1; j <= nq; ++j)
    if (!read_face(g.Surf_Quad_Connectivity[j].data(), 4, nt + j)) return read_error();
  return 0;
}

int jx3_write_surf_grid_file(FILE* file, int& Number_of_Written_Nodes, const GridArrays& g) {
  Number_of_Written_Nodes = 0;
  const int nn = g.Number_of_Nodes;
  const int nt = g.Number_of_Surf_Trias;
  const int nq = g.Number_of_Surf_Quads;
  if (nn < 0 || nt < 0 || nq < 0) return write_error();
  const int64_t nf = static_cast<int64_t>(nt) + nq;
  if (!holds(g.Coordinates, nn) || !holds(g.Surf_Tria_Connectivity, nt) ||
      !holds(g.Surf_Quad_Connectivity, nq) || !holds_if_present(g.Initial_Normal_Spacing, nn) ||
      !holds_if_present(g.BL_Thickness, nn) || !holds_if_present(g.Surf_ID, nf) ||
      !holds_if_present(g.Surf_Reconnection_Flag, nf) ||
      !holds_if_present(g.Surf_Grid_BC_Flag, nf))
    return write_error();

  // A face node outside the grid has no coordinates to write.
  for (int i = 1; i <= nt; ++i)
    for (int n : g.Surf_Tria_Connectivity[i])
      if (n < 1 || n > nn) return write_error();
  for (int j = 1; j <= nq; ++j)
    for (int n : g.Surf_Quad_Connectivity[j])
      if (n < 1 || n > nn) return write_error();

  // Surface nodes only, renumbered in grid order.
  JxArray<int> map;
  int written = 0;
  if (int err = jx3_keep_bnd_nodes(0, written, nn, nt, nq, g.Surf_Tria_Connectivity.data(),
                                   g.Surf_Quad_Connectivity.data(), map))
    return err;
  Number_of_Written_Nodes = written;

  const double* spacing = g.Initial_Normal_Spacing.data();
  const double* thickness = g.BL_Thickness.data();
  const int* id = g.Surf_ID.data();
  const int* recon = g.Surf_Reconnection_Flag.data();
  const int* bc = g.Surf_Grid_BC_Flag.data();

  JxTextWriter out(file);
  out.put_int(nt);
  out.put_char(' ');
  out.put_int(nq);
  out.put_char(' ');
  out.put_int(written);
  out.put_char('\n');

  for (int i = 1; i <= nn; ++i) {
    if (map[i] <= 0) continue;
    const Dbl3& x = g.Coordinates[i];
    out.put_g15s(x.data(), 3);
    out.put_char(' ');
    out.put_g15(spacing ? spacing[i] : 0.0);
    out.put_char(' ');
    out.put_g15(thickness ? thickness[i] : 0.0);
    out.put_char('\n');
  }

  auto put_face = [&](const int* nodes, int count, int face) {
    for (int k = 0; k < count; ++k) {
      out.put_int(map[nodes[k]]);
      out.put_char(' ');
    }
    out.put_int(id ? id[face] : 1);
    out.put_char(' ');
    out.put_int(recon ? recon[face] : 0);
    out.put_char(' ');
    out.put_int(bc ? bc[face] : -1);
    out.put_char('\n');
  };
  for (int i = 1; i <= nt; ++i) put_face(g.Surf_Tria_Connectivity[i].data(), 3, i);
  for (int j = 1; j <= nq; ++j) put_face(g.Surf_Quad_Connectivity[j].data(), 4, nt + j);

  const bool ok = out.finish();
  map.release();
  if (!ok) return write_error();
  return 0;
}



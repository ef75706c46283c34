// SNODE and MNODE 3D node data files: reader and writer.
#include <climits>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "jx/jx.h"
#include "jx/jx_text.h"
#include "jx_io/formats/node.h"

namespace {

// Prints the given error line and returns 1, so each failure path can return its result directly.
int fail(const char* text) {
  jx_error_message(text);
  return 1;
}

}  // namespace

void jx_round_off_limit(double* limit) {
  double e = 0.01;
  *limit = e;
  for (int k = 0; k < 18; ++k) {
    *limit = e;
    e *= 0.1;
    if (1.0 - e == 1.0) break;
  }
}

int jx_io_read_node_file(FILE* file, int kind, int pass, NodeData3D& n) {
  const bool snode = kind == JX_IO_NODE_SNODE;
  const char* read_error = snode
      ? "*** ERROR : error reading 3D SNODE source node data file ***"
      : "*** ERROR : error reading 3D MNODE metric source node data file ***";
  double round_off;
  jx_round_off_limit(&round_off);
  // Relative threshold for both checks below: with the IEEE round-off limit of about 1e-16, tol is
  // about 1e-15, so a spacing or determinant smaller than 1e-15 times the largest is rejected.
  const double tol = 10.0 * round_off;
  JxTextReader in(file);
  std::string_view line;

  // Pass 1: count the node lines.
  if (pass == 1) {
    int64_t count = 0;
    while (in.read_line(line))
      if (jx_is_data_line(line)) ++count;
    if (count == 0)
      return fail(snode ? "*** ERROR : no nodes in 3D SNODE source node data file ***"
                        : "*** ERROR : no nodes in 3D MNODE metric node data file ***");
    // The count is stored in an int and the arrays take count + 1 entries, so the count must stay
    // at most INT_MAX - 1.
    if (count > INT_MAX - 1) return fail(read_error);
    n.Number_of_Nodes = static_cast<int>(count);
    return 0;
  }

  // Pass 2: every node line must hold its numbers; a short or malformed line
  // is an error wherever it is, and so is a node count that changed since
  // the first pass.
  const int nn = n.Number_of_Nodes;
  // Arrays are indexed from 1, so each needs Number_of_Nodes + 1 entries; Spacing and Metric are
  // checked only when present.
  if (nn < 0 || n.Coordinates.size() < static_cast<int64_t>(nn) + 1 ||
      (n.Spacing.present() && n.Spacing.size() < static_cast<int64_t>(nn) + 1) ||
      (n.Metric.present() && n.Metric.size() < static_cast<int64_t>(nn) + 1))
    return fail(read_error);
  const int per_line = snode ? 4 : 9;
  double* spacing = n.Spacing.data();
  Dbl6* metric = n.Metric.data();
  int64_t i = 0;
  while (in.read_line(line)) {
    if (!jx_is_data_line(line)) continue;
    // Sized for the longer MNODE line; SNODE fills only the first four values.
    double v[9];
    if (!jx_parse_numbers(line, per_line, v)) return fail(read_error);
    // Incrementing before the test stops a file with more node lines than pass 1 counted before
    // anything is stored past entry nn.
    if (++i > nn) return fail(read_error);
    n.Coordinates[i] = {v[0], v[1], v[2]};
    if (snode) {
      if (spacing) spacing[i] = v[3];
    } else if (metric) {
      metric[i] = {v[3], v[4], v[5], v[6], v[7], v[8]};
    }
  }
  // A file with fewer node lines than counted fails here.
  if (i != nn) return fail(read_error);

  // Spacings: the smallest by size must not vanish next to the largest.
  if (snode && spacing) {
    double smallest = std::fabs(spacing[1]), largest = smallest;
    for (int k = 2; k <= nn; ++k) {
      const double s = std::fabs(spacing[k]);
      smallest = std::fmin(smallest, s);
      largest = std::fmax(largest, s);
    }
    // The largest == 0 test catches all-zero spacings, where tol * largest is 0 and the first test
    // cannot fail; spacings 1e-20 and 1.0 fail the first test.
    if (smallest < tol * largest || largest == 0.0)
      return fail("*** ERROR : zero or near zero spacing function read ***");
  }

  // Metrics: the determinant gives the equivalent spacing and must be
  // clearly positive everywhere.
  if (!snode && metric) {
    double smallest = 0.0, largest = 0.0;
    for (int k = 1; k <= nn; ++k) {
      const Dbl6& m = metric[k];
      // Determinant of the symmetric matrix [[m0,m1,m2],[m1,m3,m4],[m2,m4,m5]], expanded along its
      // first row.
      const double det = m[0] * (m[3] * m[5] - m[4] * m[4]) -
                         m[1] * (m[1] * m[5] - m[2] * m[4]) +
                         m[2] * (m[1] * m[4] - m[2] * m[3]);
      // Example: m11 = m22 = m33 = 0.01 with zero off-diagonals gives det 1e-6 and spacing 10.
      if (spacing) spacing[k] = std::pow(det, -1.0 / 6.0);
      // The first node seeds both bounds, so a negative determinant is kept as the smallest rather
      // than hidden by a zero start.
      smallest = k == 1 ? det : std::fmin(smallest, det);
      largest = k == 1 ? det : std::fmax(largest, det);
    }
    // A negative smallest always fails; !(largest > 0.0) also rejects a NaN largest.
    if (smallest < tol * largest || !(largest > 0.0))
      return fail("*** ERROR : zero, near zero, or negative metric determinant calculated ***");
  }
  return 0;
}

int jx_io_write_node_file(FILE* file, int kind, const NodeData3D& n) {
  const bool snode = kind == JX_IO_NODE_SNODE;
  const char* write_error = snode
      ? "*** ERROR : error writing SNODE source node data file ***"
      : "*** ERROR : error writing MNODE metric source node data file ***";
  const int nn = n.Number_of_Nodes;
  // Returns success before any data checks, leaving the stream untouched.
  if (nn <= 0) return 0;

  if (snode && !n.Spacing.present())
    return fail("*** ERROR : SNODE source node data file must have input spacing function data ***");
  if (!snode && !n.Metric.present())
    return fail("*** ERROR : MNODE metric source node data file must have input metric data ***");
  const int64_t entries = static_cast<int64_t>(nn) + 1;
  if (n.Coordinates.size() < entries || (snode && n.Spacing.size() < entries) ||
      (!snode && n.Metric.size() < entries))
    return fail(write_error);

  JxTextWriter out(file);
  for (int i = 1; i <= nn; ++i) {
    const Dbl3& x = n.Coordinates[i];
    // Each node line holds three coordinates, then one spacing or six metric values, each after a
    // blank.
    out.put_g15s(x.data(), 3);
    if (snode) {
      out.put_char(' ');
      out.put_g15(n.Spacing[i]);
    } else {
      for (double m : n.Metric[i]) {
        out.put_char(' ');
        out.put_g15(m);
      }
    }
    out.put_char('\n');
  }
  // Write failures are reported only here, after all lines have been handed to the writer.
  if (!out.finish()) return fail(write_error);
  return 0;
}

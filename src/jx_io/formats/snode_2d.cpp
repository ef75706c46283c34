// SNODE2D and MNODE2D files: points in the plane with a spacing value
// (x y spacing) or a symmetric 2x2 metric (x y m11 m12 m22), one node per
// line, formatted text only.  There is no header: the node count is the
// number of node lines.  Empty or blank lines and lines beginning with "#"
// are skipped anywhere.
#include <climits>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "jx/jx_message.h"
#include "jx/jx_text.h"
#include "jx_io/formats/node.h"
#include "jx_io/formats/snode_2d.h"

namespace {

int fail(const char* text) {
  jx_error_message(text);
  return 1;
}

// Smallest and largest of values 1..n; false when one is not finite.
bool range(const double* values, int n, double& smallest, double& largest) {
  smallest = largest = values[1];
  for (int i = 1; i <= n; ++i) {
    if (!std::isfinite(values[i])) return false;
    smallest = std::fmin(smallest, values[i]);
    largest = std::fmax(largest, values[i]);
  }
  return true;
}

}  // namespace

int jx_io_read_node_2d_file(FILE* file, int kind, int pass, NodeData2D& n) {
  const bool snode = kind == JX_IO_NODE_2D_SNODE;
  const char* read_error = snode
      ? "*** ERROR : error reading 2D SNODE source node data file ***"
      : "*** ERROR : error reading 2D MNODE metric source node data file ***";
  double round_off;
  jx_round_off_limit(&round_off);
  const double tol = 10.0 * round_off;
  JxTextReader in(file);
  std::string_view line;

  // Pass 1: count the node lines.
  if (pass == 1) {
    int64_t count = 0;
    while (in.read_line(line))
      if (jx_is_data_line(line)) ++count;
    if (count == 0)
      return fail(snode ? "*** ERROR : no nodes in 2D SNODE source node data file ***"
                        : "*** ERROR : no nodes in 2D MNODE metric node data file ***");
    if (count > INT_MAX - 1) return fail(read_error);
    n.Number_of_Nodes = static_cast<int>(count);
    return 0;
  }

  // Pass 2: every node line must hold its numbers, the last one included,
  // and the file must still have the node count of pass 1.
  const int nn = n.Number_of_Nodes;
  const int64_t entries = int64_t{nn} + 1;
  if (nn <= 0 || n.Coordinates.size() < entries ||
      (n.Spacing.present() && n.Spacing.size() < entries) ||
      (n.Metric.present() && n.Metric.size() < entries))
    return fail(read_error);
  const int per_line = snode ? 3 : 5;
  int64_t i = 0;
  while (in.read_line(line)) {
    if (!jx_is_data_line(line)) continue;
    double v[5];
    if (!jx_parse_numbers(line, per_line, v)) return fail(read_error);
    if (++i > nn) return fail(read_error);
    n.Coordinates[i] = {v[0], v[1]};
    if (snode) {
      if (n.Spacing.present()) n.Spacing[i] = v[2];
    } else if (n.Metric.present()) {
      n.Metric[i] = {v[2], v[3], v[4]};
    }
  }
  if (i != nn) return fail(read_error);

  // Spacings must be positive and none may vanish next to the largest.
  if (snode && n.Spacing.present()) {
    double smallest, largest;
    if (!range(n.Spacing.data(), nn, smallest, largest) || smallest < tol * largest ||
        !(largest > 0.0))
      return fail("*** ERROR : zero or negative spacing function read ***");
  }

  // Metrics: the determinant gives the equivalent spacing and must be
  // clearly positive everywhere.
  if (!snode && n.Metric.present()) {
    double smallest = 0.0, largest = 0.0;
    bool finite = true;
    for (int k = 1; k <= nn; ++k) {
      const Dbl3& m = n.Metric[k];
      const double det = m[0] * m[2] - m[1] * m[1];
      if (n.Spacing.present()) n.Spacing[k] = std::pow(det, -0.25);
      if (!std::isfinite(det)) finite = false;
      smallest = k == 1 ? det : std::fmin(smallest, det);
      largest = k == 1 ? det : std::fmax(largest, det);
    }
    if (!finite || smallest < tol * largest || !(largest > 0.0))
      return fail("*** ERROR : zero, near zero, or negative metric determinant calculated ***");
  }
  return 0;
}

int jx_io_write_node_2d_file(FILE* file, int kind, const NodeData2D& n) {
  const bool snode = kind == JX_IO_NODE_2D_SNODE;
  const char* write_error = snode
      ? "*** ERROR : error writing 2D SNODE source node data file ***"
      : "*** ERROR : error writing 2D MNODE metric source node data file ***";
  if (snode && !n.Spacing.present())
    return fail(
        "*** ERROR : 2D SNODE source node data file must have input spacing function data ***");
  if (!snode && !n.Metric.present())
    return fail("*** ERROR : 2D MNODE metric source node data file must have input metric data ***");
  const int nn = n.Number_of_Nodes;
  if (nn <= 0) return 0;
  const int64_t entries = int64_t{nn} + 1;
  if (n.Coordinates.size() < entries || (snode && n.Spacing.size() < entries) ||
      (!snode && n.Metric.size() < entries))
    return fail(write_error);

  JxTextWriter out(file);
  for (int i = 1; i <= nn; ++i) {
    out.put_g15s(n.Coordinates[i].data(), 2);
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
  if (!out.finish()) return fail(write_error);
  return 0;
}

// 2D planar grids (2D UGRID in every layout, 2D FGRID, BEDGE, MESH and
// MESHB) and 2D node data files.
#include <string>

#include "app/app.h"
#include "fuzz_common.h"
#include "jx_io/jx_io_2d.h"

namespace {
const char* const kGrids[] = {"g.ugrid",     "g.b8.ugrid", "g.lb8.ugrid", "g.b4.ugrid",
                              "g.lb4.ugrid", "g.r8.ugrid", "g.lr8.ugrid", "g.r4.ugrid",
                              "g.lr4.ugrid", "g.fgrid",    "g.bedge",     "g.lb8.fgrid",
                              "n.snode2d",   "n.mnode2d",   "g.mesh",      "g.meshb"};
// kCount is 16, the divisor for data[0].
constexpr unsigned kCount = sizeof kGrids / sizeof kGrids[0];
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The format slots are filled once per process, before the first read, so that the MESH and
  // MESHB names can be read.
  static bool filled = false;
  if (!filled) {
    jx_fill_format_slots();
    filled = true;
  }
  jxf::quiet();
  // For example, data[0] = 28 gives 28 % 16 = 12, which is "n.snode2d".
  unsigned sel = data[0] % kCount;
  unsigned flags = data[1];
  std::string name = kGrids[sel];
  std::string path = jxf::put_file(name, data + 2, size - 2);
  // Only the two node data names start with 'n'. They go to the 2D node reader and are written as
  // SNODE2D and MNODE2D; every other name goes to the grid reader.
  if (name[0] == 'n') {
    NodeData2D n;
    if (jx_io_read_2d_node_data_file(path, 0, n) == 0) {
      jx_io_write_2d_node_data_file(jxf::scratch_dir() + "/out.snode2d", 0, n);
      jx_io_write_2d_node_data_file(jxf::scratch_dir() + "/out.mnode2d", 0, n);
    }
    return 0;
  }
  Grid2DArrays g;
  // Bits 0 and 1 of data[1] feed the last two flag arguments; the other bits are ignored.
  if (jx_io_read_2d_grid_file(path, 0, 1, 1, 1, 1, flags & 1, (flags >> 1) & 1, g) == 0) {
    // A grid that was read is written in three forms: lr8 UGRID, ASCII UGRID and MESHB.
    jx_io_write_2d_grid_file(jxf::scratch_dir() + "/out.lr8.ugrid", 0, g);
    jx_io_write_2d_grid_file(jxf::scratch_dir() + "/out.ugrid", 0, g);
    jx_io_write_2d_grid_file(jxf::scratch_dir() + "/out.meshb", 0, g);
  }
  return 0;
}

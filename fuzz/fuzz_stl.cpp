// STL files: ASCII, and binary in both byte orders, read through the grid
// dispatch and written back in both STL formats.
#include <string>

#include "fuzz_common.h"
#include "jx_io/jx_io_dispatch.h"

namespace {
const char* const kNames[] = {"g.stl", "g.lb4.stl", "g.b4.stl"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  jxf::quiet();
  const std::string name = kNames[data[0] % 3];
  const unsigned flags = data[1];
  const std::string path = jxf::put_file(name, data + 2, size - 2);
  GridArrays g;
  // Flag bits: quad splitting, ID renumbering, separation by ID.
  int r = jx_io_read_grid_file(path, flags & 1, 1, 1, 1, 1, 1, 0, 0, (flags >> 1) & 1,
                               (flags >> 2) & 1, (flags >> 3) & 1, g);
  if (r != 0) return 0;
  jx_io_write_grid_file(jxf::scratch_dir() + "/out.stl", 0, g);
  jx_io_write_grid_file(jxf::scratch_dir() + "/out.lb4.stl", 0, g);
  return 0;
}

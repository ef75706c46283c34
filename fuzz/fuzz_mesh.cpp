// MESH and MESHB 3D grid files through the real dispatch (both passes and
// the post-read steps chosen by flag bits), written back in both forms.
#include <cstdint>
#include <string>

#include "app/app.h"
#include "fuzz_common.h"
#include "jx_io/jx_io_dispatch.h"

namespace {
const char* const kNames[] = {"g.mesh", "g.meshb"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static bool filled = false;
  if (!filled) {
    jx_fill_format_slots();
    filled = true;
  }
  jxf::quiet();
  const std::string name = kNames[data[0] % 2];
  const unsigned flags = data[1];
  const std::string path = jxf::put_file(name, data + 2, size - 2);
  GridArrays g;
  if (jx_io_read_grid_file(path, 0, 1, 1, 1, 1, 1, (flags >> 4) & 1, flags & 1, (flags >> 1) & 1,
                           (flags >> 2) & 1, (flags >> 3) & 1, g) != 0)
    return 0;
  jx_io_write_grid_file(jxf::scratch_dir() + "/out.mesh", 0, g);
  jx_io_write_grid_file(jxf::scratch_dir() + "/out.meshb", 0, g);
  return 0;
}

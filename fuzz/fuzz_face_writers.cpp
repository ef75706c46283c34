// Face-based writers: a fuzzed UGRID file (ASCII or binary by the selector
// byte) read through the real dispatch and written as Fluent, Cobalt,
// polyMesh and CFD++ files.
#include <string>

#include "fuzz_common.h"
#include "jx_io/jx_io_dispatch.h"

namespace {
const char* const kNames[] = {"g.ugrid", "g.lb8.ugrid", "g.b8.ugrid"};
const char* const kOutputs[] = {"out.fluent.cas", "out.cobalt.grd", "out.foam", "out.cfd++"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  jxf::quiet();
  const std::string path = jxf::put_file(kNames[data[0] % 3], data + 2, size - 2);
  GridArrays g;
  // data[1] bit 0: renumber the surface IDs (-idr) so that the writers that
  // need IDs 1..N get past their check.
  if (jx_io_read_grid_file(path, 0, 0, 0, 1, 1, 0, 0, 0, 0, data[1] & 1, 0, g) != 0) return 0;
  for (const char* out : kOutputs) jx_io_write_grid_file(jxf::scratch_dir() + "/" + out, 0, g);
  return 0;
}

// SOL and SOLB function files in 2D and 3D through the real dispatch (all
// three passes), written back in both forms.
#include <cstdint>
#include <string>

#include "app/app.h"
#include "fuzz_common.h"
#include "jx_io/jx_io_func.h"

namespace {
const char* const kNames[] = {"f.sol", "f.solb"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static bool filled = false;
  if (!filled) {
    jx_fill_format_slots();
    filled = true;
  }
  jxf::quiet();
  const unsigned sel = data[0];
  const std::string name = kNames[sel % 2];
  const int dimension = (sel & 0x80) ? 2 : 3;
  const std::string path = jxf::put_file(name, data + 1, size - 1);
  FuncData f;
  if (jx_io_read_func_file(path, 0, dimension, f) == 0) {
    jx_io_write_func_file(jxf::scratch_dir() + "/out.sol", 0, dimension, f);
    jx_io_write_func_file(jxf::scratch_dir() + "/out.solb", 0, dimension, f);
  }
  return 0;
}

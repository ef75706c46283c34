// Function files (SFUNC, UFUNC) in every layout, 2D and 3D.
#include <cstdint>
#include <string>

#include "fuzz_common.h"
#include "jx_io/jx_io_func.h"

namespace {
const char* const kNames[] = {
    "f.sfunc",     "f.b8.sfunc", "f.lb8.sfunc", "f.b4.sfunc", "f.lb4.sfunc", "f.r8.sfunc",
    "f.lr8.sfunc", "f.r4.sfunc", "f.lr4.sfunc", "f.ufunc",    "f.lb8.ufunc", "f.lr4.ufunc",
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  jxf::quiet();
  unsigned sel = data[0];
  // With 12 names, sel modulo 12 picks the file, and its top bit also picks the dimension; e.g.
  // sel 0x81 (129) gives "f.ufunc" read in 2D.
  std::string name = kNames[sel % (sizeof kNames / sizeof kNames[0])];
  int dimension = (sel & 0x80) ? 2 : 3;
  std::string path = jxf::put_file(name, data + 1, size - 1);
  FuncData f;
  // The writes run only after a successful read. Both reuse f and the same dimension, once as lb8
  // SFUNC and once as UFUNC.
  if (jx_io_read_func_file(path, 0, dimension, f) == 0) {
    std::string out = jxf::scratch_dir() + "/out.lb8.sfunc";
    jx_io_write_func_file(out, 0, dimension, f);
    out = jxf::scratch_dir() + "/out.ufunc";
    jx_io_write_func_file(out, 0, dimension, f);
  }
  return 0;
}

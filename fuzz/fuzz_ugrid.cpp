// UGRID grid files in every layout and byte order.
#include "fuzz_grid_common.h"

namespace {
const char* const kNames[] = {"g.ugrid",    "g.b8.ugrid", "g.lb8.ugrid", "g.b4.ugrid",
                              "g.lb4.ugrid", "g.r8.ugrid", "g.lr8.ugrid", "g.r4.ugrid",
                              "g.lr4.ugrid"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return jxf::fuzz_grid_file(kNames, sizeof kNames / sizeof kNames[0], data, size);
}

// NSU3D grid files in every binary layout and byte order (and the refused
// text layout).
#include "fuzz_exchange_common.h"

namespace {
const char* const kNames[] = {"g.mcell",    "g.b8.mcell", "g.lb8.mcell", "g.b4.mcell",
                              "g.lb4.mcell", "g.r8.mcell", "g.lr8.mcell", "g.r4.mcell",
                              "g.lr4.mcell"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return jxf::fuzz_exchange_file(kNames, sizeof kNames / sizeof kNames[0], data, size);
}

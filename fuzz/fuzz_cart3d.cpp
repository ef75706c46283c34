// Cart3D TRI files in every layout and byte order.
#include "fuzz_exchange_common.h"

namespace {
const char* const kNames[] = {"s.tri",    "s.b8.tri", "s.lb8.tri", "s.b4.tri", "s.lb4.tri",
                              "s.r8.tri", "s.lr8.tri", "s.r4.tri", "s.lr4.tri"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return jxf::fuzz_exchange_file(kNames, sizeof kNames / sizeof kNames[0], data, size);
}

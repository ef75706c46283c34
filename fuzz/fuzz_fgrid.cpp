// FGRID and UFAST grid files in every layout and byte order.
#include "fuzz_exchange_common.h"

namespace {
const char* const kNames[] = {
    "g.fgrid",     "g.b8.fgrid",  "g.lb8.fgrid", "g.b4.fgrid",  "g.lb4.fgrid", "g.r8.fgrid",
    "g.lr8.fgrid", "g.r4.fgrid",  "g.lr4.fgrid", "g.ufast",     "g.b8.ufast",  "g.lb8.ufast",
    "g.b4.ufast",  "g.lb4.ufast", "g.r8.ufast",  "g.lr8.ufast", "g.r4.ufast",  "g.lr4.ufast"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return jxf::fuzz_exchange_file(kNames, sizeof kNames / sizeof kNames[0], data, size);
}

// NASTRAN bulk data decks (card forms and "$JX_IO_" data).
#include "fuzz_grid_common.h"

namespace {
const char* const kNames[] = {"g.bdf", "g.nas"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return jxf::fuzz_grid_file(kNames, 2, data, size);
}

// SURF surface grid files.
#include "fuzz_grid_common.h"

namespace {
const char* const kNames[] = {"g.surf"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // With one name, data[0] picks nothing; data[1] still holds the flags.
  return jxf::fuzz_grid_file(kNames, 1, data, size);
}

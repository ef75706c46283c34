// Compressed grid files: gzip and bzip2 streams, damaged or not, read
// through the UGRID reader of the dispatch.
#include "fuzz_grid_common.h"

namespace {
const char* const kNames[] = {"g.ugrid.gz", "g.lb8.ugrid.gz", "g.ugrid.bz2", "g.lb8.ugrid.bz2"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return jxf::fuzz_grid_file(kNames, sizeof kNames / sizeof kNames[0], data, size);
}

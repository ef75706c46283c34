// SPLIT data files, ASCII and binary.
#include <string>

#include "fuzz_common.h"
#include "jx3/jx3_split.h"

namespace {
const char* const kNames[] = {"s.split", "s.b8.split", "s.lb8.split", "s.r8.split", "s.lr8.split"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  jxf::quiet();
  // data[0] % 5 picks one of the five layouts; e.g. 7 gives "s.lb8.split".
  std::string name = kNames[data[0] % 5];
  std::string path = jxf::put_file(name, data + 1, size - 1);
  SplitData s;
  // Only a file that was read is written, once in the layout of "out.split" and once as lr8.
  if (jx3_read_split_data_file(path, 0, s) == 0) {
    jx3_write_split_data_file(jxf::scratch_dir() + "/out.split", 0, s);
    jx3_write_split_data_file(jxf::scratch_dir() + "/out.lr8.split", 0, s);
  }
  return 0;
}

// VGRID grids: the fuzz input is split into the .cogsg file and its .bc
// file.  data[0] picks the byte order by the name, data[1] holds the read
// flags (bit 0: boundary nodes only, bit 2: surface IDs renumbered), data[2..3] the length of the .cogsg
// part (little endian, cut to what is there); the rest is the .bc file.
// What is read is written again as a VGRID grid (.cogsg, .bc, .mapbc) and as
// UGRID.
#include <cstdio>
#include <string>

#include "fuzz_common.h"
#include "jx_io/jx_io_dispatch.h"

namespace {
const char* const kNames[] = {"g.cogsg", "g.r8.cogsg", "g.lr8.cogsg"};
const char* const kOut[] = {"out.cogsg", "out.lr8.cogsg"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  jxf::quiet();
  const std::string name = kNames[data[0] % 3];
  const unsigned flags = data[1];
  size_t grid_size = static_cast<size_t>(data[2]) | static_cast<size_t>(data[3]) << 8;
  data += 4;
  size -= 4;
  if (grid_size > size) grid_size = size;
  const std::string path = jxf::put_file(name, data, grid_size);
  jxf::put_file("g.bc", data + grid_size, size - grid_size);
  GridArrays g;
  const int r = jx_io_read_grid_file(path, 0, 1, 1, 1, 1, 1, 0, flags & 1, 0, (flags >> 2) & 1, 0, g);
  std::remove(path.c_str());
  if (r != 0) return 0;
  const std::string dir = jxf::scratch_dir();
  jx_io_write_grid_file(dir + "/" + kOut[(flags >> 1) & 1], 0, g);
  jx_io_write_grid_file(dir + "/out.lb8.ugrid", 0, g);
  return 0;
}

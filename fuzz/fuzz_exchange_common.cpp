/*
 * Turns a fuzz input into a grid file: byte 0 picks the file name, byte 1 holds read flags, and
 * the rest becomes the file body.
 */
#include "fuzz_exchange_common.h"

#include "fuzz_common.h"
#include "jx_io/jx_io_dispatch.h"

namespace jxf {

void fuzz_exchange_read_write(const std::string& path, unsigned flags) {
  GridArrays g;
  // Bit 4, then bits 0 to 3 of flags, fill the last five switches before g; bits 5 to 7 are
  // unused.
  int r = jx_io_read_grid_file(path, 0, 1, 1, 1, 1, 1, (flags >> 4) & 1, flags & 1,
                               (flags >> 1) & 1, (flags >> 2) & 1, (flags >> 3) & 1, g);
  if (r != 0) return;
  for (const char* out : {"out.fgrid", "out.lr4.ufast", "out.tri", "out.r8.tri", "out.r8.mcell",
                          "out.mcell", "out.face", "out.poly"})
    jx_io_write_grid_file(scratch_dir() + "/" + out, 0, g);
}

int fuzz_exchange_file(const char* const* names, size_t count, const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  quiet();
  std::string path = put_file(names[data[0] % count], data + 2, size - 2);
  fuzz_exchange_read_write(path, data[1]);
  return 0;
}

}  // namespace jxf

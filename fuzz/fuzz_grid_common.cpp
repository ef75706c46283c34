/*
 * Shared body of the grid fuzz targets. data[0] modulo count picks the input name, data[1] holds
 * the read and edit flags, and the rest becomes the file. A grid that reads and edits without
 * error is written as lb8 UGRID, UGRID and SURF.
 */
#include "fuzz_grid_common.h"

#include <string>

#include "app/grid_edit.h"
#include "fuzz_common.h"
#include "jx_io/jx_io_dispatch.h"

namespace jxf {

int fuzz_grid_file(const char* const* names, size_t count, const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  quiet();
  // count must be non-zero for this modulo.
  std::string name = names[data[0] % count];
  unsigned flags = data[1];
  std::string path = put_file(name, data + 2, size - 2);
  GridArrays g;
  // Bit 4 gives Vol_ID_Flag; bits 0 to 3 give boundary-only, no-quad, ID renumbering and
  // separation by ID.
  int r = jx_io_read_grid_file(path, 0, 1, 1, 1, 1, 1, (flags >> 4) & 1, flags & 1,
                               (flags >> 1) & 1, (flags >> 2) & 1, (flags >> 3) & 1, g);
  if (r != 0) return 0;
  // Remove one surface ID and, by the upper flag bits, some element kinds.
  int ids[2] = {0, 1 + static_cast<int>(flags >> 5)};
  // Bit 5 removes one ID, bit 6 drops quads, bit 7 drops tets.
  r = jx_io_edit_grid((flags & 0x20) ? 1 : 0, ids, 1, !(flags & 0x40), 1, 1, 1, !(flags & 0x80), g);
  if (r != 0) return 0;
  jx_io_write_grid_file(scratch_dir() + "/out.lb8.ugrid", 0, g);
  jx_io_write_grid_file(scratch_dir() + "/out.ugrid", 0, g);
  jx_io_write_grid_file(scratch_dir() + "/out.surf", 0, g);
  return 0;
}

}  // namespace jxf

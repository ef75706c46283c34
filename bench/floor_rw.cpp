// Floor of a binary conversion: the whole file read into memory with one
// block read and written back with one block write (with "swap", every
// 4-byte item is byte-swapped in between).
//
//   floor_rw <plain|huge> <in> <out> [swap]
//
// plain: the block comes from malloc (one page fault per 4 KiB page);
// huge:  the block is backed by transparent huge pages.
#include <cstring>

#include "floor_common.h"

int main(int argc, char** argv) {
  using namespace floor_bench;
  if (argc != 4 && argc != 5) return fail("usage: floor_rw <plain|huge> <in> <out> [swap]");
  bool huge = std::strcmp(argv[1], "huge") == 0;
  size_t n = 0;
  char* p = load(argv[2], &n, huge);
  if (!p) return fail("cannot read input");
  // Byte order change of every 4-byte item (one pass over the data).
  for (size_t i = 0; argc == 5 && i + 4 <= n; i += 4) {
    uint32_t v;
    std::memcpy(&v, p + i, 4);
    v = __builtin_bswap32(v);
    std::memcpy(p + i, &v, 4);
  }
  bool ok = save(argv[3], p, n);
  give_back(p, huge);
  return ok ? 0 : fail("cannot write output");
}

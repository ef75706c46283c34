// SNODE and MNODE node data files.
#include <string>

#include "fuzz_common.h"
#include "jx_io/jx_io_node.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  jxf::quiet();
  // Bit 0 of data[0] picks MNODE or SNODE.
  std::string name = (data[0] & 1) ? "n.mnode" : "n.snode";
  std::string path = jxf::put_file(name, data + 1, size - 1);
  NodeData3D n;
  if (jx_io_read_node_data_file(path, 0, n) == 0)
    jx_io_write_node_data_file(jxf::scratch_dir() + "/out" + name.substr(1), 0, n);
  return 0;
}

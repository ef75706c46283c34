// Ensight node maps: the fuzz input (after the selector byte) is the node
// map of case "w"; the function data beside it is small: data[0] nodes
// (0..255), one scalar and, with an odd count, one vector.  The variable
// files and the case file are written from them.
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_common.h"
#include "jx/jx_file.h"
#include "jx_io/formats/ensight.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  jxf::quiet();
  jx_set_file_byte_order(1);  // big endian, as the dispatch sets it for .efunc
  FuncData f;
  f.Dimension = 3;
  f.Number_of_Nodes = data[0];
  f.Number_of_Scalars = 1;
  f.Number_of_Vectors = data[0] % 2;
  if (jx_io_malloc_func_labels(f) != 0 || jx_io_malloc_func_values(f) != 0) return 0;
  std::strcpy(f.Scalar_Labels[1].data(), "rho");
  if (f.Number_of_Vectors > 0) std::strcpy(f.Vector_Labels[1].data(), "vel");
  for (int n = 0; n <= f.Number_of_Nodes; ++n) {
    f.Scalar_Values[n] = n;
    if (f.Number_of_Vectors > 0)
      for (int c = 0; c < 3; ++c) f.Vector_Values[3 * n + c] = n + 0.25 * c;
  }
  jxf::put_file("w.ensight.nmap", data + 1, size - 1);
  jx_io_write_ensight_function_files(jxf::scratch_dir() + "/w", f);
  return 0;
}

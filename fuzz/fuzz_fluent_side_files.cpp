// Fluent side files: the fuzz input is a boundary-condition file (selector
// byte even) or a tags file (odd) beside a fixed grid of one tet with
// surface IDs 1..4, written as a Fluent case file.
#include <cstdio>
#include <string>

#include "fuzz_common.h"
#include "jx_io/formats/fluent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  jxf::quiet();
  static GridArrays g;
  if (g.Number_of_Nodes == 0) {
    int err = 0;
    g.Number_of_Nodes = 4;
    g.Number_of_Surf_Trias = 4;
    g.Number_of_Vol_Tets = 1;
    g.Coordinates.alloc(&err, 5);
    g.Surf_Tria_Connectivity.alloc(&err, 5);
    g.Surf_ID.alloc(&err, 5);
    g.Vol_Tet_Connectivity.alloc(&err, 2);
    const Dbl3 x[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const Int3 t[4] = {{1, 3, 2}, {1, 2, 4}, {2, 3, 4}, {3, 1, 4}};
    for (int i = 0; i < 4; ++i) {
      g.Coordinates[i + 1] = x[i];
      g.Surf_Tria_Connectivity[i + 1] = t[i];
      g.Surf_ID[i + 1] = i + 1;
    }
    g.Vol_Tet_Connectivity[1] = Int4{1, 2, 3, 4};
  }
  const std::string dir = jxf::scratch_dir();
  std::remove((dir + "/case.fluent.bc").c_str());
  std::remove((dir + "/case.tags").c_str());
  jxf::put_file(data[0] % 2 == 0 ? "case.fluent.bc" : "case.tags", data + 1, size - 1);
  FILE* out = std::fopen((dir + "/case.fluent.cas").c_str(), "wb");
  if (out == nullptr) return 0;
  jx_io_write_fluent_grid_file(out, dir + "/case", g);
  std::fclose(out);
  return 0;
}

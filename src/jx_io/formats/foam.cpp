// OpenFOAM polyMesh output through the grid table.
#include "jx_io/formats/foam.h"

#include <string>

#include "jx_cpp/jx_cpp_foam.h"

int jx_io_foam_write_adapter(const GridWriteCall& c, const GridArrays& g) {
  // The directory keeps its trailing slash, so "run/mesh.foam" gives "run/"; a name without a
  // slash gives an empty string.
  const size_t slash = c.Data_File_Name.rfind('/');
  return jx_cpp_write_foam_grid_files(
      slash == std::string::npos ? std::string() : c.Data_File_Name.substr(0, slash + 1), g);
}

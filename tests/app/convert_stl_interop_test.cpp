// Interoperability of STL files with VTK, meshio and gmsh: they read what
// jx_convert writes and jx_convert reads what they write
// (tests/app/stl_interop.py does the comparing).
#include <gtest/gtest.h>

#include "app/convert_ugrid_text.h"
#include "support/test_support.h"

namespace {

TEST(ConvertStlInterop, VtkMeshioAndGmshAgree) {
  jxt::TempDir d;
  jxt::RunResult r = jxt::run("/usr/bin/python3",
                              {jxt::source_path("tests/app/stl_interop.py"), JX_CONVERT_BIN,
                               jxt::example_grid(), jxt::source_path("examples/mixed_block.geo"),
                               d.path()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("STL interoperability: VTK and meshio read ours, gmsh and meshio files read"),
            std::string::npos)
      << r.out << r.err;
}

}  // namespace

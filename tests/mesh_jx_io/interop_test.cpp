// Interoperability with independent GMF readers and writers: meshio and
// gmsh read what jx_convert writes and jx_convert reads what they write
// (tests/mesh_jx_io/gmf_interop.py does the comparing).
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

TEST(MeshInterop, MeshioAndGmshReadAndWriteOurFiles) {
  jxt::TempDir d;
  jxt::RunResult r = jxt::run("/usr/bin/python3",
                              {jxt::source_path("tests/mesh_jx_io/gmf_interop.py"), JX_CONVERT_BIN,
                               d.path()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("GMF interoperability: 18 files compared"), std::string::npos)
      << r.out << r.err;
}

}  // namespace

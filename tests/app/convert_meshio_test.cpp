// Interoperability with an independent UGRID reader and writer: Debian's
// python3-meshio reads what jx_convert writes and jx_convert reads what
// meshio writes (tests/app/meshio_interop.py does the comparing).
#include <gtest/gtest.h>

#include "app/convert_ugrid_text.h"
#include "support/test_support.h"

namespace {

TEST(ConvertMeshio, ReadsAndWritesUgridFilesMeshioUnderstands) {
  jxt::TempDir d;
  jxt::RunResult r = jxt::run("/usr/bin/python3",
                              {jxt::source_path("tests/app/meshio_interop.py"), JX_CONVERT_BIN,
                               jxt::example_grid(), d.path()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("meshio interoperability: 9 layouts in both directions"), std::string::npos)
      << r.out << r.err;
}

}  // namespace

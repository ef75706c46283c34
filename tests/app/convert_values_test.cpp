// Coordinates that are not finite numbers, in text and binary grids, are
// refused by the read with a line naming the first such node, and nothing
// is written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "support/test_support.h"

namespace {

// One tet with one boundary tria, coordinates of node k given as text.
std::string tet_text(const std::string& node_3) {
  // Header: four nodes, one tria, no quads, one tet; node_3 is the third node's line, then tria 1
  // 2 3, its surface ID 1, and tet 1 2 3 4.
  return "4 1 0 1 0 0 0\n"
         "0 0 0\n1 0 0\n" + node_3 + "\n0 0 1\n"
         "1 2 3\n"
         "1\n"
         "1 2 3 4\n";
}

template <typename T>
void put(std::string& out, T v) {
  // Appends the value's bytes in the host's byte order.
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

std::string tet_lb8(double y_of_node_2) {
  std::string b;
  // The same one-tet grid in binary: seven int32 header counts, then four nodes of three doubles,
  // with node 2's y supplied by the caller.
  for (int v : {4, 1, 0, 1, 0, 0, 0}) put<int32_t>(b, v);
  const double xyz[4][3] = {{0, 0, 0}, {1, y_of_node_2, 0}, {0, 1, 0}, {0, 0, 1}};
  for (const auto& p : xyz)
    for (double c : p) put<double>(b, c);
  // The tria, its surface ID 1, then the tet's four nodes.
  for (int v : {1, 2, 3, 1, 1, 2, 3, 4}) put<int32_t>(b, v);
  return b;
}

struct ValueCase {
  const char* name;
  const char* file;
  std::string bytes;
  std::string err;
};

class NonFiniteCoordinates : public testing::TestWithParam<ValueCase> {};

TEST_P(NonFiniteCoordinates, AreRefusedAndNothingIsWritten) {
  jxt::TempDir d;
  jxt::write_file(d.file(GetParam().file), GetParam().bytes);
  // A previous output file must survive the refused read unchanged, and no .bak copy may appear.
  jxt::write_file(d.file("out.ugrid"), "older output\n");
  jxt::RunResult r = jxt::run_jx({GetParam().file, "out.ugrid"}, d.path());
  // 609 % 256 is 97, the exit status of a failed grid read.
  EXPECT_EQ(r.status, 609 % 256);
  EXPECT_EQ(r.err, GetParam().err);
  EXPECT_EQ(jxt::read_file(d.file("out.ugrid")), "older output\n");
  EXPECT_FALSE(jxt::file_exists(d.file("out.ugrid.bak")));
}

const std::string kNotFinite =
    "*** ERROR 609 : grid file contains a coordinate that is not finite at node ";

const ValueCase kValueCases[] = {
    {"TextOutOfRange", "a.ugrid", tet_text("0 1e999 0"),
     "*** ERROR : error reading UGRID grid file ***\n"},
    {"TextNaN", "a.ugrid", tet_text("0 nan 0"), kNotFinite + "3 ***\n"},
    {"TextInfinity", "a.ugrid", tet_text("-inf 1 0"), kNotFinite + "3 ***\n"},
    {"BinaryNaN", "a.lb8.ugrid", tet_lb8(std::nan("")), kNotFinite + "2 ***\n"},
    {"BinaryInfinity", "a.lb8.ugrid", tet_lb8(std::numeric_limits<double>::infinity()),
     kNotFinite + "2 ***\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, NonFiniteCoordinates, testing::ValuesIn(kValueCases),
                         [](const testing::TestParamInfo<ValueCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(FiniteCoordinates, LargeAndTinyValuesStillRead) {
  jxt::TempDir d;
  // 1e-400 underflows to zero and is accepted. At 15 digits the largest double prints as
  // 1.79769313486232e+308, followed by that zero.
  jxt::write_file(d.file("a.ugrid"), tet_text("0 1.7976931348623157e308 1e-400"));
  jxt::RunResult r = jxt::run_jx({"a.ugrid", "b.ugrid"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(jxt::read_file(d.file("b.ugrid")).find("1.79769313486232e+308 0\n"),
            std::string::npos);
}

}  // namespace

// Malformed input: every case ends with an error line and a non-zero exit
// status, never with a crash, a sanitizer report or an output file.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/convert_ugrid_text.h"
#include "support/test_support.h"

namespace {

struct MalformedCase {
  std::string name;                  // input file name in the run directory
  std::string bytes;                 // its contents
  std::vector<std::string> options;
};

// Lets googletest print a case by its file name instead of dumping its bytes.
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

MalformedCase fixture(const std::string& file, std::vector<std::string> options = {}) {
  return {file, jxt::read_file(jxt::data_path("malformed/" + file)), options};
}

// The example grid in a binary layout, written by jx_convert.
std::string example_in(const std::string& suffix) {
  // The converted file is read before the temporary directory goes away at return. EXPECT is used
  // because a function that returns a value cannot use ASSERT.
  jxt::TempDir d;
  std::string name = "g" + suffix + ".ugrid";
  jxt::RunResult r = jxt::run_jx({jxt::example_grid(), name}, d.path());
  EXPECT_EQ(r.status, 0) << r.err;
  return jxt::read_file(d.file(name));
}

// Overwrites 4 bytes in place and never grows the string, so at + 4 must be within its size.
void put_i32(std::string& bytes, size_t at, int32_t v, bool big_endian) {
  for (int i = 0; i < 4; ++i) {
    int shift = big_endian ? 8 * (3 - i) : 8 * i;
    bytes[at + i] = static_cast<char>((static_cast<uint32_t>(v) >> shift) & 0xFF);
  }
}

std::vector<MalformedCase> cases() {
  std::vector<MalformedCase> c;
  for (const char* f :
       {"empty.ugrid", "short_header.ugrid", "negative_count.ugrid", "huge_count.ugrid",
        "truncated_coordinates.ugrid", "garbage_coordinate.ugrid", "garbage_connectivity.ugrid",
        "real_in_connectivity.ugrid", "integer_overflow.ugrid", "missing_surface_ids.ugrid",
        "surface_node_above.ugrid", "surface_node_zero.ugrid", "volume_node_negative.ugrid",
        "volume_node_above.ugrid", "zero_based_uses_n.ugrid", "truncated_elements.ugrid",
        "negative_element_count.ugrid"})
    c.push_back(fixture(f));
  c.push_back(fixture("bnd_only_node_above.ugrid", {"-b"}));
  // The same fixture as above, but with renumbering options, to show they do not hide the bad
  // node.
  c.push_back(fixture("surface_node_above.ugrid", {"-no_quad", "-idr", "-rm_ids", "1,"}));

  // Binary layouts made from the example grid (389 nodes, 334 trias, 88
  // quads, 742 tets, 16 pyramids, 132 prisms, 48 hexes).
  const std::string lb8 = example_in(".lb8");
  c.push_back({"half.lb8.ugrid", lb8.substr(0, lb8.size() / 2), {}});
  // 28 bytes are the seven 4-byte counts, in the order nodes, trias, quads, tets, pyramids,
  // prisms, hexes.
  c.push_back({"header_only.lb8.ugrid", lb8.substr(0, 28), {}});
  std::string huge = lb8.substr(0, 28);
  // Offsets 0 and 12 are the node count and the tet count.
  put_i32(huge, 0, 2000000000, false);
  put_i32(huge, 12, 2000000000, false);
  c.push_back({"huge.lb8.ugrid", huge, {}});
  std::string negative = lb8;
  // Offset 8 is the quad count.
  put_i32(negative, 8, -88, false);
  c.push_back({"negative.lb8.ugrid", negative, {}});
  // First tet node: after the header, coordinates, face nodes and IDs.
  const size_t first_tet = 28 + 24 * 389 + 12 * 334 + 16 * 88 + 4 * (334 + 88);
  std::string above = lb8;
  // 390 is one more than the grid's 389 nodes.
  put_i32(above, first_tet, 390, false);
  c.push_back({"tet_node_above.lb8.ugrid", above, {}});
  std::string below = lb8;
  // first_tet + 8 is the third node of the first tet.
  put_i32(below, first_tet + 8, -7, false);
  c.push_back({"tet_node_negative.lb8.ugrid", below, {"-vol_id"}});
  std::string tria = lb8;
  // This offset is the second node of the first tria, just after the coordinates.
  put_i32(tria, 28 + 24 * 389 + 4, 1000, false);
  c.push_back({"tria_node_above.lb8.ugrid", tria, {"-b"}});

  const std::string b4 = example_in(".b4");
  c.push_back({"short.b4.ugrid", b4.substr(0, b4.size() - 5000), {}});
  const std::string r8 = example_in(".r8");
  // 36 bytes are the header record with its two 4-byte length words. The cut then falls 9000 bytes
  // into the coordinate record, before its closing length.
  c.push_back({"no_end_length.r8.ugrid", r8.substr(0, 36 + 9000), {}});
  // The example read as the wrong layout.
  c.push_back({"ascii_as_binary.b8.ugrid", jxt::read_file(jxt::example_grid()), {}});
  c.push_back({"binary_as_ascii.ugrid", lb8, {}});
  c.push_back({"little_as_big.b8.ugrid", lb8, {}});
  return c;
}

class ConvertMalformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(ConvertMalformed, FailsWithAnErrorLine) {
  const MalformedCase& mc = GetParam();
  jxt::TempDir d;
  jxt::write_file(d.file(mc.name), mc.bytes);
  std::vector<std::string> args = {mc.name, "out.ugrid"};
  args.insert(args.end(), mc.options.begin(), mc.options.end());
  jxt::RunResult r = jxt::run_jx(args, d.path());
  EXPECT_NE(r.status, 0) << r.out;
  // A status of 128 or more is taken as death by a signal.
  EXPECT_LT(r.status, 128) << "killed by a signal";
  EXPECT_NE(r.err.find("*** ERROR"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
  // A failed conversion must leave no output file.
  EXPECT_FALSE(jxt::file_exists(d.file("out.ugrid")));
}

// Names are reduced to letters, digits and underscores, with the index appended, because
// surface_node_above.ugrid appears twice.
INSTANTIATE_TEST_SUITE_P(Table, ConvertMalformed, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<MalformedCase>& i) {
                           std::string n;
                           for (char ch : i.param.name)
                             n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return n + "_" + std::to_string(i.index);
                         });

// The dispatch's own checks, with their lines.
TEST(ConvertMalformed, NodeNumbersOutsideTheGridAreNamed) {
  // Each of these must fail with exactly one error line and status 609 masked to a byte, which is
  // 97.
  for (const char* f : {"surface_node_above.ugrid", "surface_node_zero.ugrid",
                        "volume_node_above.ugrid", "zero_based_uses_n.ugrid"}) {
    jxt::TempDir d;
    jxt::write_file(d.file("in.ugrid"), jxt::read_file(jxt::data_path(std::string("malformed/") + f)));
    jxt::RunResult r = jxt::run_jx({"in.ugrid", "out.ugrid"}, d.path());
    EXPECT_EQ(r.status, 609 & 0xFF) << f;
    EXPECT_EQ(jxt::lines(r.err),
              std::vector<std::string>{
                  "*** ERROR 609 : grid file contains a node number outside 1 to Number_of_Nodes ***"})
        << f;
  }
}

}  // namespace

// The dispatch tables against the registry, and the driver's refusal of a
// type that has no reader or writer yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "jx/jx_alloc.h"
#include "jx_io/jx_io_frame.h"
#include "jx_io/jx_io_name.h"
#include "support/grid3d_fixture.h"
#include "support/test_support.h"

namespace {

// Registry rows that name a direction their dispatch table cannot serve
// yet.  A format that gets its reader or writer leaves this list in the same
// change; a registry row that gains a direction without a table row must be
// listed here.  Slot rows (CGNS, MESH) count only while their slots are
// filled and the registry lists them.
const std::set<std::string> kAwaitingReader = {
    ".cgns"};
const std::set<std::string> kAwaitingWriter = {
    ".cgns", ".fgrid"};  // 2D FGRID

TEST(DispatchTables, AgreeWithTheRegistry) {
  FileTypeRegistry reg;
  ASSERT_EQ(jx_io_build_file_type_registry(JX_IO_FILTER_ALL, reg), 0);
  std::set<std::string> awaiting[2], listed_suffixes;
  for (const FileTypeEntry& t : reg.Types) {
    listed_suffixes.insert(t.Suffix);
    for (int output = 0; output <= 1; ++output) {
      const int has = jx_io_dispatch_has(t.Type_Code, t.Type_ID, output);
      if (has < 0) continue;  // no dispatch table for this kind (SPLIT, support files)
      const bool listed = (t.Type_Flag & (output ? JX_IO_TYPE_OUTPUT : JX_IO_TYPE_INPUT)) != 0;
      const char* dir = output ? "writer" : "reader";
      if (has) {
        EXPECT_TRUE(listed) << t.Suffix << " (code " << t.Type_Code << ") has a " << dir
                            << " in its table but the registry does not list it";
      } else if (listed) {
        awaiting[output].insert(t.Suffix);
      }
    }
  }
  // Same suffix in 2D and 3D (".ugrid", ".fgrid", ".mesh") shares one entry.
  const std::set<std::string>* expected[2] = {&kAwaitingReader, &kAwaitingWriter};
  for (int output = 0; output <= 1; ++output) {
    std::vector<std::string> missing, extra;
    std::set_difference(awaiting[output].begin(), awaiting[output].end(),
                        expected[output]->begin(), expected[output]->end(),
                        std::back_inserter(missing));
    // Rows of empty slots (CGNS, MESH) are not in the registry at all.
    for (const std::string& s : *expected[output])
      if (listed_suffixes.count(s) && !awaiting[output].count(s)) extra.push_back(s);
    for (const std::string& s : missing)
      ADD_FAILURE() << s << ": the registry lists a " << (output ? "writer" : "reader")
                    << " that no table row has";
    for (const std::string& s : extra)
      ADD_FAILURE() << s << ": listed as awaiting a " << (output ? "writer" : "reader")
                    << " but it has one";
  }
}

// Every data kind with a table has a kind in each direction, and the lines
// of a refusal are the dispatch's own.
TEST(DispatchTables, RefusalUsesTheDispatchLine) {
  struct Case {
    const char* name;
    int dimension;
    int output;
    int family;
    const char* line;
  } cases[] = {
      {"x.fluent.cas", 3, 0, 609, "*** ERROR 609 : unknown input grid file type ***"},
      {"x.fgrid", 2, 1, 612, "*** ERROR 612 : unknown output grid file type ***"},
      {"x.bedge", 2, 1, 612, "*** ERROR 612 : unknown output grid file type ***"},
  };
  for (const Case& c : cases) {
    std::string name = c.name;
    FileNameParts parts;
    ASSERT_EQ(jx_io_split_file_name(name, parts, 0, c.dimension), 0) << c.name;
    testing::internal::CaptureStderr();
    int r = jx_io_refuse_unbuilt_type(parts, c.output);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, c.family) << c.name;
    EXPECT_EQ(err, std::string(c.line) + "\n") << c.name;
  }
  // Built types and kinds without a table pass.
  for (const char* ok : {"x.ugrid", "x.surf", "x.snode", "x.sfunc", "x.split"}) {
    std::string name = ok;
    FileNameParts parts;
    ASSERT_EQ(jx_io_split_file_name(name, parts, 0, 3), 0) << ok;
    EXPECT_EQ(jx_io_refuse_unbuilt_type(parts, 0), 0) << ok;
    EXPECT_EQ(jx_io_refuse_unbuilt_type(parts, 1), 0) << ok;
  }
}

// -2 x.ugrid x.fgrid fails before the input is read: the input does not
// even exist, nothing is printed but the line, and the old output is
// untouched.  (Every 3D output type has its writer.)
TEST(DispatchTables, DriverRefusesBeforeReading) {
  jxt::TempDir d;
  jxt::write_file(d.file("old.fgrid"), "old");
  jxt::RunResult r = jxt::run_jx({"-2", "missing.ugrid", "old.fgrid"}, d.path());
  EXPECT_EQ(r.status, 612 & 255);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "*** ERROR 612 : unknown output grid file type ***\n");
  EXPECT_EQ(jxt::read_file(d.file("old.fgrid")), "old");
  EXPECT_FALSE(jxt::file_exists(d.file("old.fgrid.bak")));

  r = jxt::run_jx({"-2", "missing.ugrid", "out.fgrid"}, d.path());
  EXPECT_EQ(r.status, 612 & 255);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "*** ERROR 612 : unknown output grid file type ***\n");
  EXPECT_FALSE(jxt::file_exists(d.file("out.fgrid")));
}

// A writer's allocation failure is passed up with its own number (as the
// dispatch's own allocation failures are), after its line; the old output
// stays as it was.
struct WriterAllocCase {
  const char* output;
  int number;
  const char* line;
};

const WriterAllocCase kWriterAllocCases[] = {
    {"g.mcell", 100602, "*** ERROR 100602 : unable to malloc I/O work array ***"},
    {"g.tri", 100314, "*** ERROR 100314 : unable to allocate required memory ***"},
    {"g.poly", 100314, "*** ERROR 100314 : unable to allocate required memory ***"},
};

class WriterAllocation : public testing::TestWithParam<WriterAllocCase> {};

TEST_P(WriterAllocation, FailurePassesItsNumberUp) {
  const WriterAllocCase& c = GetParam();
  jxt::TempDir d;
  GridArrays g;
  g3d::make_small(g);
  const std::string out = d.file(c.output);
  jxt::write_file(out, "old");
  jx_alloc_fail_after(1);
  const g3d::Result r = g3d::write_grid(out, g);
  jx_alloc_fail_after(0);
  EXPECT_EQ(r.result, c.number);
  EXPECT_EQ(r.err, std::string(c.line) + "\n");
  EXPECT_EQ(jxt::read_file(out), "old");
  EXPECT_FALSE(jxt::file_exists(out + ".bak"));
}

INSTANTIATE_TEST_SUITE_P(Writers, WriterAllocation, testing::ValuesIn(kWriterAllocCases),
                         [](const testing::TestParamInfo<WriterAllocCase>& i) {
                           return jxt::case_name(i.param.output);
                         });

}  // namespace

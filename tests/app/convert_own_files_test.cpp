// Types that write files of their own (fixed names beside the output, file
// sets, side files, files written by path): each file they write is put in
// place with its old file kept as ".bak"; a name that only stands for the
// set (".foam", ".cfd++", ".efunc") is left alone; an output that cannot be
// created names the file and the system's reason.  Each case runs the real
// jx_convert.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/convert_ugrid_text.h"
#include "support/test_support.h"

namespace {


// A field over the four nodes of sq.ugrid: one scalar "p", one vector "v".
const char kField[] = "4 1 1 0 0\np\nv\n1\n2\n3\n4\n1 0 0\n2 0 0\n3 0 0\n4 0 0\n";
const char kSquare[] = "4 2 0 0 0 0 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n1 2 3\n1 3 4\n1\n2\n";

struct OwnFilesCase {
  const char* name;
  const char* input;    // "g.ugrid" (the example grid), "sq.ugrid" or "f.sfunc"
  const char* prepare;  // an output written first (the grid a function file needs), or null
  const char* output;   // in run/
  const char* nominal;  // the name given when no file of that name is written, or null
  std::vector<const char*> files;  // the files the conversion writes, in run/
  const char* open_line;           // first line when run/ is missing
  const char* missing;             // the file the reason names
};

const OwnFilesCase kOwnFiles[] = {
    {"OpenFoam", "g.ugrid", nullptr, "wing.foam", "wing.foam",
     {"points", "faces", "owner", "neighbour", "boundary"},
     "*** ERROR : unable to open OpenFOAM points file ***", "points"},
    {"CfdPlusPlus", "g.ugrid", nullptr, "out.cfd++", "out.cfd++",
     {"cellsin.bin", "nodesin.bin", "exbcsin.bin"},
     "*** ERROR : unable to open CFD++ cellsin.bin file ***", "cellsin.bin"},
    {"EnsightFunction", "f.sfunc", "sq.egrid", "sq.efunc", "sq.efunc",
     {"sq.p.efunc", "sq.v.efunc", "sq.case"},
     "*** ERROR : error opening node map data file - try again after re-creating Ensight grid "
     "file ***", nullptr},
    {"TetgenSet", "g.ugrid", nullptr, "g.face", nullptr, {"g.node", "g.ele", "g.face"},
     "*** ERROR : error opening TETGEN .node grid file ***", "g.node"},
    {"MeshText", "g.ugrid", nullptr, "g.mesh", nullptr, {"g.mesh"},
     "*** ERROR : error opening MESH grid file ***", "g.mesh"},
    {"MeshBinary", "g.ugrid", nullptr, "g.meshb", nullptr, {"g.meshb"},
     "*** ERROR : error opening MESH grid file ***", "g.meshb"},
    {"SolBinary", "f.sfunc", nullptr, "f.solb", nullptr, {"f.solb"},
     "*** ERROR : error opening SOL file ***", "f.solb"},
    {"VgridSideFiles", "g.ugrid", nullptr, "g.cogsg", nullptr, {"g.cogsg", "g.bc", "g.mapbc"},
     "*** ERROR 615 : unable to open output grid file ***", "g.cogsg"},
    {"EnsightGridSideFiles", "g.ugrid", nullptr, "g.egrid", nullptr,
     {"g.egrid", "g.ensight.nmap", "g.case"},
     "*** ERROR 615 : unable to open output grid file ***", "g.egrid"},
};

class OwnFiles : public testing::TestWithParam<OwnFilesCase> {
 protected:
  void SetUp() override {
    jxt::write_file(d.file("g.ugrid"), jxt::read_file(jxt::example_grid()));
    jxt::write_file(d.file("sq.ugrid"), kSquare);
    jxt::write_file(d.file("f.sfunc"), kField);
    ASSERT_EQ(::mkdir(d.file("run").c_str(), 0777), 0);
  }
  jxt::TempDir d;
};

TEST_P(OwnFiles, EveryFileKeepsItsBackupAndTheNominalNameIsLeftAlone) {
  const OwnFilesCase& c = GetParam();
  if (c.prepare != nullptr) {
    ASSERT_EQ(jxt::run_jx({"sq.ugrid", std::string("run/") + c.prepare}, d.path()).status, 0);
  }
  std::vector<std::string> want = jxt::dir_entries(d.file("run"));
  for (const char* f : c.files) {
    jxt::write_file(d.file(std::string("run/") + f), std::string("old ") + f + "\n");
    want.push_back(f);
    want.push_back(std::string(f) + ".bak");
  }
  if (c.nominal != nullptr) {
    jxt::write_file(d.file(std::string("run/") + c.nominal), "not ours\n");
    want.push_back(c.nominal);
  }
  std::sort(want.begin(), want.end());
  want.erase(std::unique(want.begin(), want.end()), want.end());

  jxt::RunResult r = jxt::run_jx({c.input, std::string("run/") + c.output}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* f : c.files) {
    const std::string path = d.file(std::string("run/") + f);
    EXPECT_EQ(jxt::read_file(path + ".bak"), std::string("old ") + f + "\n") << f;
    EXPECT_NE(jxt::read_file(path), std::string("old ") + f + "\n") << f;
  }
  if (c.nominal != nullptr) {
    EXPECT_EQ(jxt::read_file(d.file(std::string("run/") + c.nominal)), "not ours\n");
  }
  EXPECT_EQ(jxt::dir_entries(d.file("run")), want);  // no temporary file left
}

TEST_P(OwnFiles, MissingDirectoryNamesTheFileAndTheReason) {
  const OwnFilesCase& c = GetParam();
  jxt::RunResult r = jxt::run_jx({c.input, std::string("gone/") + c.output}, d.path());
  EXPECT_NE(r.status, 0);
  const std::vector<std::string> err = jxt::lines(r.err);
  ASSERT_GE(err.size(), 1u) << r.err;
  EXPECT_EQ(err[0], c.open_line);
  if (c.missing != nullptr) {
    ASSERT_GE(err.size(), 2u) << r.err;
    EXPECT_EQ(err[1], std::string("*** gone/") + c.missing + ": No such file or directory ***");
  }
  EXPECT_FALSE(jxt::file_exists(d.file("gone")));
}

INSTANTIATE_TEST_SUITE_P(Types, OwnFiles, testing::ValuesIn(kOwnFiles),
                         [](const testing::TestParamInfo<OwnFilesCase>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace

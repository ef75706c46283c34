// Compressed names end to end: ".gz" and ".bz2" files are read and written
// in process, in every layout and for every input kind; what the system's
// own gzip, pigz and bzip2 make reads the same; damaged files fail cleanly
// and leave outputs alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

using jxt::RunResult;

// A 3D SFUNC field of 2 nodes with one variable of each kind.
const char* kField3D =
    "2 1 1 1 1\n"
    "rho\nvel\ngrad\nmetric\n"
    " 0.1\n -2.5\n"
    " 1 2 3\n 4 5 6\n"
    " 1 2 3 4 5 6 7 8 9\n 9 8 7 6 5 4 3 2 1\n"
    " 1 0 0 1 0 1\n 2 0 0 2 0 2\n";

// One kind of file in one layout, compressed one way.
struct Layout {
  std::string name;     // case name in the test listing
  std::string source;   // file in the source tree, or "" for the SFUNC field
  std::string input;    // the name the source is copied to
  std::string suffix;   // format and type suffix of the files written
  std::vector<std::string> options;
  std::string compression;  // "gz" or "bz2"
};

std::vector<Layout> layouts() {
  struct Kind {
    std::string name, source, input;
    std::vector<std::string> suffixes;
    std::vector<std::string> options;
  };
  const std::vector<Kind> kinds = {
      {"ugrid", "examples/mixed_block.ugrid", "src.ugrid",
       {"ugrid", "b4.ugrid", "b8.ugrid", "r4.ugrid", "r8.ugrid", "lb4.ugrid", "lb8.ugrid",
        "lr4.ugrid", "lr8.ugrid"},
       {}},
      {"surf", "tests/data/report/surface.ugrid", "src.ugrid", {"surf"}, {}},
      {"sfunc", "", "src.sfunc", {"sfunc", "lb8.sfunc"}, {}},
      {"split", "tests/data/split/block.split", "src.split", {"split", "lb8.split"}, {}},
      {"snode", "tests/data/node/wing_sources.snode", "src.snode", {"snode"}, {}},
      {"grid2d", "tests/data/report2d/square.ugrid", "src.ugrid", {"ugrid", "lb8.ugrid"}, {"-2d"}},
  };
  std::vector<Layout> all;
  for (const Kind& k : kinds)
    for (const std::string& s : k.suffixes)
      for (const char* c : {"gz", "bz2"}) {
        std::string name = k.name + "_" + s + "_" + c;
        for (char& ch : name)
          if (ch == '.') ch = '_';
        all.push_back({name, k.source, k.input, s, k.options, c});
      }
  return all;
}

std::string layout_name(const testing::TestParamInfo<Layout>& info) { return info.param.name; }

std::vector<std::string> args(const Layout& l, const std::string& in, const std::string& out) {
  std::vector<std::string> a = l.options;
  a.push_back(in);
  a.push_back(out);
  return a;
}

// A system tool's compressed copy of a file (the tool writes to its
// standard output).
std::string system_compress(const std::string& tool, const std::vector<std::string>& options,
                            const std::string& from) {
  std::vector<std::string> a = options;
  a.push_back(from);
  RunResult r = jxt::run(tool, a);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

class CompressedLayouts : public testing::TestWithParam<Layout> {
 protected:
  void SetUp() override {
    const Layout& l = GetParam();
    if (l.source.empty())
      jxt::write_file(d_.file(l.input), kField3D);
    else
      jxt::write_file(d_.file(l.input), jxt::read_file(jxt::source_path(l.source)));
    RunResult r = jxt::run_jx(args(l, l.input, "plain." + l.suffix), d_.path());
    ASSERT_EQ(r.status, 0) << r.err;
    plain_ = jxt::read_file(d_.file("plain." + l.suffix));
    ASSERT_FALSE(plain_.empty());
  }

  // Converts a compressed input back to the uncompressed layout; its bytes.
  std::string read_back(const std::string& compressed) {
    const Layout& l = GetParam();
    const std::string out = "back_" + compressed.substr(0, compressed.find('.')) + "." + l.suffix;
    RunResult r = jxt::run_jx(args(l, compressed, out), d_.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return jxt::read_file(d_.file(out));
  }

  jxt::TempDir d_;
  std::string plain_;
};

// Written compressed, the file holds the plain conversion's bytes, under the
// name given and no other; read back, it gives those bytes again.
TEST_P(CompressedLayouts, WrittenAndReadInProcess) {
  const Layout& l = GetParam();
  const std::string comp = "comp." + l.suffix + "." + l.compression;
  RunResult r = jxt::run_jx(args(l, l.input, comp), d_.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(jxt::system_decompress(d_.file(comp)) == plain_) << "decompressed output differs";
  EXPECT_FALSE(jxt::file_exists(d_.file("comp." + l.suffix)));
  EXPECT_TRUE(read_back(comp) == plain_) << "read back differs";

  // Written again over itself: the old file is the backup.
  const std::string first = jxt::read_file(d_.file(comp));
  r = jxt::run_jx(args(l, l.input, comp), d_.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(jxt::read_file(d_.file(comp + ".bak")), first);
}

// Files the system's tools make read to the same bytes: gzip, pigz, gzip
// members concatenated, bzip2.
TEST_P(CompressedLayouts, SystemToolsFilesRead) {
  const Layout& l = GetParam();
  const std::string plain = d_.file("plain." + l.suffix);
  if (l.compression == "bz2") {
    jxt::write_file(d_.file("sys." + l.suffix + ".bz2"), system_compress("/bin/bzip2", {"-c"}, plain));
    EXPECT_TRUE(read_back("sys." + l.suffix + ".bz2") == plain_) << "read back differs";
    return;
  }
  jxt::write_file(d_.file("sys." + l.suffix + ".gz"), system_compress("/bin/gzip", {"-c"}, plain));
  EXPECT_TRUE(read_back("sys." + l.suffix + ".gz") == plain_) << "read back differs";
  jxt::write_file(d_.file("pig." + l.suffix + ".gz"),
                  system_compress("/usr/bin/pigz", {"-c", "-p", "2", "-b", "32"}, plain));
  EXPECT_TRUE(read_back("pig." + l.suffix + ".gz") == plain_) << "read back differs";
  // Two members: the first half and the rest, as "cat a.gz b.gz" makes.
  const size_t half = plain_.size() / 2;
  jxt::write_file(d_.file("h1"), plain_.substr(0, half));
  jxt::write_file(d_.file("h2"), plain_.substr(half));
  jxt::write_file(d_.file("two." + l.suffix + ".gz"),
                  system_compress("/bin/gzip", {"-c"}, d_.file("h1")) +
                      system_compress("/bin/gzip", {"-c"}, d_.file("h2")));
  EXPECT_TRUE(read_back("two." + l.suffix + ".gz") == plain_) << "read back differs";
}

INSTANTIATE_TEST_SUITE_P(Kinds, CompressedLayouts, testing::ValuesIn(layouts()), layout_name);

const char* kGridA =
    "3 1 0 0 0 0 0\n0 0 0\n1 0 0\n0 1 0\n1 2 3\n1\n";
const char* kGridB =
    "4 2 0 0 0 0 0\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n1 2 3\n2 4 3\n1\n2\n";

// The file named is the file read: a ".gz" beside an older uncompressed
// file of the same case reads the ".gz".
TEST(CompressedNames, TheNamedFileIsRead) {
  jxt::TempDir d;
  jxt::write_file(d.file("c.ugrid"), kGridA);
  jxt::write_file(d.file("b.ugrid"), kGridB);
  jxt::write_file(d.file("c.ugrid.gz"), system_compress("/bin/gzip", {"-c"}, d.file("b.ugrid")));
  RunResult r = jxt::run_jx({"c.ugrid.gz", "out.ugrid"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  r = jxt::run_jx({"b.ugrid", "ref.ugrid"}, d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(jxt::read_file(d.file("out.ugrid")), jxt::read_file(d.file("ref.ugrid")));
  EXPECT_EQ(jxt::read_file(d.file("c.ugrid")), kGridA);
}

// Damaged compressed input: the read error, a line saying why, a non-zero
// exit, and the existing output untouched.
TEST(CompressedNames, DamagedInputFailsAndTouchesNothing) {
  jxt::TempDir d;
  // A grid large enough that its compressed data spans many bytes.
  jxt::write_file(d.file("big.ugrid"), jxt::read_file(jxt::source_path("examples/mixed_block.ugrid")));
  const std::string gz = system_compress("/bin/gzip", {"-c"}, d.file("big.ugrid"));
  const std::string bz = system_compress("/bin/bzip2", {"-c"}, d.file("big.ugrid"));
  auto flipped = [](std::string s) {
    s[s.size() / 2] = static_cast<char>(s[s.size() / 2] ^ 0x10);
    return s;
  };
  struct Case {
    std::string name, bytes;
  };
  const std::vector<Case> cases = {
      {"cut.ugrid.gz", gz.substr(0, gz.size() / 2)},
      {"flip.ugrid.gz", flipped(gz)},
      {"tail.ugrid.gz", gz + "garbage"},
      {"plain.ugrid.gz", jxt::read_file(d.file("big.ugrid"))},
      {"empty.ugrid.gz", ""},
      {"cut.ugrid.bz2", bz.substr(0, bz.size() / 2)},
      {"flip.ugrid.bz2", flipped(bz)},
      {"plain.ugrid.bz2", jxt::read_file(d.file("big.ugrid"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    jxt::write_file(d.file(c.name), c.bytes);
    jxt::write_file(d.file("out.ugrid"), "old\n");
    RunResult r = jxt::run_jx({c.name, "out.ugrid"}, d.path());
    EXPECT_EQ(r.status, 609 & 255);
    std::vector<std::string> err = jxt::lines(r.err);
    ASSERT_EQ(err.size(), 2u) << r.err;
    EXPECT_EQ(err[0], "*** ERROR 609 : error reading grid file ***");
    EXPECT_EQ(err[1].rfind("*** " + c.name + ": compressed data is damaged (", 0), 0u) << err[1];
    EXPECT_EQ(jxt::read_file(d.file("out.ugrid")), "old\n");
    EXPECT_FALSE(jxt::file_exists(d.file("out.ugrid.bak")));
  }

  // A compressed name that is not there: the ordinary open error.
  RunResult r = jxt::run_jx({"none.ugrid.gz", "out.ugrid"}, d.path());
  EXPECT_EQ(r.status, 609 & 255);
  EXPECT_EQ(r.err, "*** ERROR 609 : unable to open grid file ***\n");
}

// ".Z" is refused both ways, before anything is written.
TEST(CompressedNames, UnixCompressIsRefused) {
  jxt::TempDir d;
  jxt::write_file(d.file("a.ugrid"), kGridA);
  jxt::write_file(d.file("z.ugrid.Z"), "\x1f\x9d\x90 not read");
  RunResult r = jxt::run_jx({"z.ugrid.Z", "out.ugrid"}, d.path());
  EXPECT_EQ(r.status, 609 & 255);
  EXPECT_EQ(r.err,
            "*** ERROR 609 : .Z compressed files are not read; decompress z.ugrid.Z with gzip -d "
            "first ***\n");
  EXPECT_FALSE(jxt::file_exists(d.file("out.ugrid")));

  r = jxt::run_jx({"a.ugrid", "out.ugrid.Z"}, d.path());
  EXPECT_EQ(r.status, 615 & 255);
  EXPECT_EQ(r.err,
            "*** ERROR 615 : .Z compressed output is not written (an obsolete format); use .gz or "
            ".bz2 ***\n");
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(jxt::file_exists(d.file("out.ugrid.Z")));
  EXPECT_FALSE(jxt::file_exists(d.file("out.ugrid")));
}

}  // namespace

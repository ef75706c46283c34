// Compressed streams: our output read by the system's tools, their output
// (single and multi-member) read by us, damaged data refused, and the
// switch from memory to a scratch file for big contents.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <random>
#include <string>

#include "jx/jx_compress.h"
#include "support/test_support.h"

extern bool jx_compress_force_zlib;

namespace {

// Grid-like bytes: runs of small integers and some noise, so that the
// compressed size is far from both extremes.
std::string sample_bytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i)
    s[i] = static_cast<char>((i % 7 == 0) ? rng() & 0xff : (i / 64) & 0x3f);
  return s;
}

std::string write_compressed(int kind, const std::string& plain, const std::string& path) {
  FILE* sink = std::fopen(path.c_str(), "wb");
  EXPECT_NE(sink, nullptr);
  FILE* w = jx_compress_stream_open(kind, sink);
  EXPECT_NE(w, nullptr);
  // Mixed write sizes, as the printers and block writers make.
  size_t at = 0, piece = 1;
  while (at < plain.size()) {
    const size_t n = std::min(piece, plain.size() - at);
    EXPECT_EQ(std::fwrite(plain.data() + at, 1, n, w), n);
    at += n;
    piece = piece * 3 + 1;
    if (piece > (size_t{3} << 20)) piece = 1;
  }
  EXPECT_EQ(std::fclose(w), 0);
  EXPECT_EQ(std::fclose(sink), 0);
  return jxt::read_file(path);
}

std::string read_back(const std::string& path, int kind, std::string* reason = nullptr,
                      size_t limit = 0) {
  std::string why;
  FILE* f = jx_open_decompressed(path.c_str(), kind, &why, limit);
  if (reason) *reason = why;
  if (!f) return "<failed: " + why + ">";
  struct stat st{};
  EXPECT_EQ(fstat(fileno(f), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));  // readers ask for the size
  std::string s;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  // Two-pass readers rewind.
  std::rewind(f);
  EXPECT_EQ(std::fread(buf, 1, 1, f), s.empty() ? 0u : 1u);
  std::fclose(f);
  return s;
}

struct Codec {
  const char* name;
  int kind;
  bool zlib;
  const char* suffix;
  const char* system_decompress;
};

class CompressCodec : public ::testing::TestWithParam<Codec> {
 protected:
  void SetUp() override { jx_compress_force_zlib = GetParam().zlib; }
  void TearDown() override { jx_compress_force_zlib = false; }
};

TEST_P(CompressCodec, SystemToolReadsOurOutputAndWeReadItBack) {
  jxt::TempDir dir;
  // The largest size spans several output chunks (bzip2, slow to
  // compress, stops below it).
  for (size_t size : {size_t{0}, size_t{1}, size_t{100000}, size_t{9} << 20}) {
    if (GetParam().kind == JX_COMPRESSION_BZIP2 && size > 100000) break;
    const std::string plain = sample_bytes(size, 7);
    const std::string path = dir.file(std::string("a") + GetParam().suffix);
    write_compressed(GetParam().kind, plain, path);
    jxt::RunResult r = jxt::run(GetParam().system_decompress, {"-dc", path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out == plain) << "size " << size;
    EXPECT_TRUE(read_back(path, GetParam().kind) == plain) << "size " << size;
  }
}

TEST_P(CompressCodec, ConcatenatedMembersReadWhole) {
  jxt::TempDir dir;
  const std::string a = sample_bytes(300000, 1), b = sample_bytes(5000, 2);
  const std::string ca = write_compressed(GetParam().kind, a, dir.file("a"));
  const std::string cb = write_compressed(GetParam().kind, b, dir.file("b"));
  const std::string path = dir.file(std::string("ab") + GetParam().suffix);
  jxt::write_file(path, ca + cb);
  EXPECT_TRUE(read_back(path, GetParam().kind) == a + b);
  // Zero padding after the last member is tolerated, other bytes are not.
  jxt::write_file(path, ca + std::string(100, '\0'));
  EXPECT_TRUE(read_back(path, GetParam().kind) == a);
  jxt::write_file(path, ca + "junk");
  std::string reason;
  read_back(path, GetParam().kind, &reason);
  EXPECT_EQ(reason.rfind("compressed data is damaged", 0), 0u) << reason;
}

TEST_P(CompressCodec, DamagedDataIsRefused) {
  jxt::TempDir dir;
  const std::string plain = sample_bytes(200000, 3);
  const std::string good = write_compressed(GetParam().kind, plain, dir.file("g"));
  const std::string path = dir.file(std::string("d") + GetParam().suffix);
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string flipped = good;
  flipped[flipped.size() / 2] ^= 0x10;
  std::string flipped_tail = good;
  flipped_tail[flipped_tail.size() - 6] ^= 0x01;  // inside the checksum or the last block
  const Case cases[] = {
      {"empty", ""},
      {"not compressed", "NOT A COMPRESSED FILE AT ALL\n"},
      {"cut in the header", good.substr(0, 3)},
      {"cut in the middle", good.substr(0, good.size() / 2)},
      {"cut before the trailer", good.substr(0, good.size() - 4)},
      {"bit flipped in the data", flipped},
      {"bit flipped near the end", flipped_tail},
  };
  for (const Case& c : cases) {
    jxt::write_file(path, c.bytes);
    std::string reason;
    std::string got = read_back(path, GetParam().kind, &reason);
    EXPECT_EQ(reason.rfind("compressed data is damaged", 0), 0u) << c.what << ": " << reason;
  }
}

TEST_P(CompressCodec, BigContentsMoveToAScratchFile) {
  jxt::TempDir dir;
  const std::string plain = sample_bytes(3 << 19, 4);
  const std::string path = dir.file(std::string("big") + GetParam().suffix);
  write_compressed(GetParam().kind, plain, path);
  // A memory limit far below the contents: the data moves to a scratch
  // file on the way and must arrive whole; the scratch file leaves no name.
  jxt::TempDir scratch;
  setenv("TMPDIR", scratch.path().c_str(), 1);
  EXPECT_TRUE(read_back(path, GetParam().kind, nullptr, 4096) == plain);
  unsetenv("TMPDIR");
  jxt::RunResult ls = jxt::run("/bin/ls", {"-A", scratch.path()});
  EXPECT_EQ(ls.out, "");
}

TEST_P(CompressCodec, FullDiskFailsTheClose) {
  FILE* sink = std::fopen("/dev/full", "wb");
  ASSERT_NE(sink, nullptr);
  FILE* w = jx_compress_stream_open(GetParam().kind, sink);
  ASSERT_NE(w, nullptr);
  const std::string plain = sample_bytes(4 << 20, 5);
  std::fwrite(plain.data(), 1, plain.size(), w);
  EXPECT_NE(std::fclose(w), 0);
  std::fclose(sink);
}

const Codec kCodecs[] = {
    {"gzip", JX_COMPRESSION_GZIP, false, ".gz", "/bin/gzip"},
    {"gzip_zlib", JX_COMPRESSION_GZIP, true, ".gz", "/bin/gzip"},
    {"bzip2", JX_COMPRESSION_BZIP2, false, ".bz2", "/bin/bzip2"},
};

INSTANTIATE_TEST_SUITE_P(Codecs, CompressCodec, ::testing::ValuesIn(kCodecs),
                         [](const ::testing::TestParamInfo<Codec>& i) { return i.param.name; });

TEST(Compress, FilesOfTheSystemToolsRead) {
  jxt::TempDir dir;
  const std::string plain = sample_bytes(2 << 20, 9);
  jxt::write_file(dir.file("p"), plain);
  struct Tool {
    const char* program;
    std::vector<std::string> args;
    const char* out;
    int kind;
  };
  const Tool tools[] = {
      {"/bin/gzip", {"-c", "-9"}, "p.gz", JX_COMPRESSION_GZIP},
      // pigz in small blocks: independent members with -i? No: one member,
      // many blocks; the multi-member case is the concatenation below.
      {"/usr/bin/pigz", {"-c", "-b", "128"}, "q.gz", JX_COMPRESSION_GZIP},
      {"/bin/bzip2", {"-c"}, "p.bz2", JX_COMPRESSION_BZIP2},
  };
  for (const Tool& t : tools) {
    std::vector<std::string> args = t.args;
    args.push_back(dir.file("p"));
    jxt::RunResult r = jxt::run(t.program, args);
    ASSERT_EQ(r.status, 0) << t.program << r.err;
    jxt::write_file(dir.file(t.out), r.out);
    EXPECT_TRUE(read_back(dir.file(t.out), t.kind) == plain) << t.program;
    jx_compress_force_zlib = true;
    EXPECT_TRUE(read_back(dir.file(t.out), t.kind) == plain) << t.program << " (zlib)";
    jx_compress_force_zlib = false;
  }
}

TEST(Compress, SuffixNamesTheCompression) {
  EXPECT_EQ(jx_compression_of_name("a.b8.ugrid.gz"), JX_COMPRESSION_GZIP);
  EXPECT_EQ(jx_compression_of_name("a.ugrid.bz2"), JX_COMPRESSION_BZIP2);
  EXPECT_EQ(jx_compression_of_name("a.ugrid.Z"), JX_COMPRESSION_Z);
  EXPECT_EQ(jx_compression_of_name("a.gz.ugrid"), JX_COMPRESSION_NONE);
  EXPECT_EQ(jx_compression_of_name(".gz"), JX_COMPRESSION_NONE);
}

}  // namespace

namespace {

TEST(Compress, OneCopyPerFileReadByPath) {
  jxt::TempDir dir;
  const std::string plain = sample_bytes(100000, 11);
  const std::string name = dir.file("c.ugrid.gz");
  write_compressed(JX_COMPRESSION_GZIP, plain, name);
  std::string p1, p2, why;
  ASSERT_EQ(jx_decompressed_path(name.c_str(), &p1, &why), 0) << why;
  EXPECT_EQ(jxt::read_file(p1), plain);
  ASSERT_EQ(jx_decompressed_path(name.c_str(), &p2, &why), 0) << why;
  EXPECT_EQ(p1, p2);  // decompressed once
  EXPECT_EQ(jxt::read_file(p2), plain);
  // The same name rewritten is another file: a fresh copy, not the old one.
  const std::string other = sample_bytes(5000, 12);
  write_compressed(JX_COMPRESSION_GZIP, other, dir.file("tmp.gz"));
  ASSERT_EQ(std::rename(dir.file("tmp.gz").c_str(), name.c_str()), 0);
  ASSERT_EQ(jx_decompressed_path(name.c_str(), &p2, &why), 0) << why;
  EXPECT_TRUE(jxt::read_file(p2) == other);
  EXPECT_EQ(jx_decompressed_path(dir.file("missing.gz").c_str(), &p1, &why), 1);
  jxt::write_file(dir.file("bad.gz"), "junk");
  EXPECT_EQ(jx_decompressed_path(dir.file("bad.gz").c_str(), &p1, &why), 2);
  EXPECT_EQ(why.rfind("compressed data is damaged", 0), 0u) << why;
}

}  // namespace

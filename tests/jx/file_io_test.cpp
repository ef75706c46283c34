// File I/O layer: byte order on reading and writing, scratch files by name,
// mode rewriting, the 32-bit-integer check and the compression hooks.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "jx/jx_file.h"
#include "support/test_support.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Restores the file byte order and the hook commands after a test.
struct LayerGuard {
  ~LayerGuard() {
    jx_set_file_byte_order(jx_machine_byte_order() == 1234 ? -1 : 1);
    jx_set_compression_commands("", "");
  }
};

// Bytes of the values in big-endian (true) or little-endian order.
template <class T>
std::string encode(const std::vector<T>& v, bool big) {
  std::string out;
  for (const T& x : v) {
    unsigned char b[sizeof(T)];
    std::memcpy(b, &x, sizeof(T));
    bool machine_big = jx_machine_byte_order() == 4321;
    for (size_t i = 0; i < sizeof(T); ++i)
      out += static_cast<char>(big == machine_big ? b[i] : b[sizeof(T) - 1 - i]);
  }
  return out;
}

template <class T>
void check_round_trip(const std::vector<T>& values, int code) {
  LayerGuard g;
  jxt::TempDir t;
  const std::string f = t.file("data.bin");
  const bool big = code > 0;
  jx_set_file_byte_order(code);
  EXPECT_EQ(jx_swap_needed(), big != (jx_machine_byte_order() == 4321));

  // Writing: the file holds the file order, the caller's buffer is untouched.
  std::vector<T> buffer = values;
  FILE* out = jx_fopen(f.c_str(), "w");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(jx_fwrite(buffer.data() + 1, sizeof(T), buffer.size() - 1, out), buffer.size() - 1);
  EXPECT_EQ(jx_fclose(out), 0);
  EXPECT_EQ(buffer, values);
  EXPECT_EQ(jxt::read_file(f), encode(std::vector<T>(values.begin() + 1, values.end()), big));

  // Reading: the items come back in machine order.
  std::vector<T> back(values.size());
  FILE* in = jx_fopen(f.c_str(), "r");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(jx_fread(back.data() + 1, sizeof(T), back.size() - 1, in), back.size() - 1);
  // A short read reports its count and leaves the rest alone.
  T extra = values[0];
  EXPECT_EQ(jx_fread(&extra, sizeof(T), 1, in), 0u);
  EXPECT_EQ(extra, values[0]);
  jx_fclose(in);
  back[0] = values[0];
  EXPECT_EQ(back, values);

  // Reading at an offset, past the stream's buffer (a file) or through it
  // (a stream in memory): the items from there, swapped the same way, and
  // the stream still reads on from where it was.  The file holds values[1]
  // on.
  const std::string bytes = jxt::read_file(f);
  FILE* on_file = jx_fopen(f.c_str(), "r");
  FILE* in_memory = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r");
  for (FILE* s : {on_file, in_memory}) {
    ASSERT_NE(s, nullptr);
    T first{};
    ASSERT_EQ(jx_fread(&first, sizeof(T), 1, s), 1u);
    std::vector<T> tail(values.size() - 2);
    EXPECT_EQ(jx_fread_at(tail.data(), sizeof(T), tail.size(), s, sizeof(T)), tail.size());
    EXPECT_EQ(tail, std::vector<T>(values.begin() + 2, values.end()));
    // Past the end: what is there.
    EXPECT_EQ(jx_fread_at(tail.data(), sizeof(T), 2, s, static_cast<int64_t>(bytes.size() - sizeof(T))),
              1u);
    EXPECT_EQ(tail[0], values.back());
    if (s == on_file) {
      T second{};
      ASSERT_EQ(jx_fread(&second, sizeof(T), 1, s), 1u);
      EXPECT_EQ(second, values[2]);
    }
    std::fclose(s);
  }
}

TEST(FileIo, ByteOrderOnReadAndWrite) {
  std::vector<int32_t> ints = {0, 1, -2, 0x01020304, INT32_MIN, 123456789};
  std::vector<double> reals = {0, 0.1, -1.0 / 3.0, 6.02214076e23, -0.0, 1e-300};
  std::vector<uint16_t> shorts = {0, 0x0102, 0xfffe};
  std::vector<float> floats = {0, 0.1f, -2.5f};
  for (int code : {4, -4, 2, -2}) {
    SCOPED_TRACE(code);
    check_round_trip(ints, code);
    check_round_trip(reals, code);
    check_round_trip(shorts, code);
    check_round_trip(floats, code);
  }
}

TEST(FileIo, WriteFromReadOnlyDataAndLargeArrays) {
  LayerGuard g;
  jxt::TempDir t;
  jx_set_file_byte_order(jx_machine_byte_order() == 1234 ? 4 : -4);  // the other order
  ASSERT_TRUE(jx_swap_needed());

  // Constant data (possibly in read-only memory) can be written swapped.
  static const int32_t header[3] = {7, 8, 9};
  FILE* out = jx_fopen(t.file("h.bin").c_str(), "w");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(jx_fwrite(header, 4, 3, out), 3u);
  jx_fclose(out);
  EXPECT_EQ(jxt::read_file(t.file("h.bin")), encode(std::vector<int32_t>{7, 8, 9}, jx_file_byte_order() == 4321));

  // Millions of items cross many internal blocks; odd counts leave a tail.
  const size_t n = 3000001;
  std::vector<double> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<double>(i) * 0.5 - 7.25;
  out = jx_fopen(t.file("big.bin").c_str(), "w");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(jx_fwrite(v.data(), 8, n, out), n);
  jx_fclose(out);
  for (size_t i = 0; i < n; i += 99991) ASSERT_EQ(v[i], static_cast<double>(i) * 0.5 - 7.25);
  // Every item of the file holds its bytes reversed (checked byte by byte,
  // independently of the vector code that swapped them).
  {
    std::string bytes = jxt::read_file(t.file("big.bin"));
    ASSERT_EQ(bytes.size(), n * 8);
    for (size_t i = 0; i < n; ++i) {
      unsigned char want[8];
      std::memcpy(want, &v[i], 8);
      for (int k = 0; k < 8; ++k)
        ASSERT_EQ(static_cast<unsigned char>(bytes[i * 8 + k]), want[7 - k]) << i;
    }
    std::vector<int32_t> w(100003);
    for (size_t i = 0; i < w.size(); ++i) w[i] = static_cast<int32_t>(i * 2654435761u);
    out = jx_fopen(t.file("ints.bin").c_str(), "w");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(jx_fwrite(w.data(), 4, w.size(), out), w.size());
    jx_fclose(out);
    bytes = jxt::read_file(t.file("ints.bin"));
    ASSERT_EQ(bytes.size(), w.size() * 4);
    for (size_t i = 0; i < w.size(); ++i) {
      unsigned char want[4];
      std::memcpy(want, &w[i], 4);
      for (int k = 0; k < 4; ++k)
        ASSERT_EQ(static_cast<unsigned char>(bytes[i * 4 + k]), want[3 - k]) << i;
    }
  }
  std::vector<double> back(n);
  FILE* in = jx_fopen(t.file("big.bin").c_str(), "r");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(jx_fread(back.data(), 8, n, in), n);
  jx_fclose(in);
  EXPECT_EQ(back, v);

  // Swapping twice restores every item size.
  std::vector<unsigned char> raw(21 * 5), orig;
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<unsigned char>(i);
  orig = raw;
  jx_swap_bytes(raw.data(), 21, 5);
  EXPECT_EQ(raw[0], 20);
  EXPECT_EQ(raw[20], 0);
  jx_swap_bytes(raw.data(), 21, 5);
  EXPECT_EQ(raw, orig);
}

TEST(FileIo, MachineOrderAndCodeZero) {
  LayerGuard g;
  uint32_t probe = 0x01020304;
  unsigned char first;
  std::memcpy(&first, &probe, 1);
  EXPECT_EQ(jx_machine_byte_order(), first == 4 ? 1234 : 4321);
  int indicator = jx_machine_byte_order() == 1234 ? -1 : 1;
  EXPECT_EQ(jx_set_file_byte_order(4), indicator);
  EXPECT_EQ(jx_file_byte_order(), 4321);
  EXPECT_EQ(jx_set_file_byte_order(0), indicator);  // unchanged
  EXPECT_EQ(jx_file_byte_order(), 4321);
  EXPECT_EQ(jx_set_file_byte_order(-5), indicator);
  EXPECT_EQ(jx_file_byte_order(), 1234);
}

TEST(FileIo, BinaryModes) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"r", "rb"}, {"w", "wb"}, {"a", "ab"}, {"w+", "wb+"}, {"r+", "rb+"},
      {"a+", "ab+"}, {"rb", "rb"}, {"r+b", "r+b"}, {"wb+", "wb+"},
  };
  for (const auto& [mode, expected] : cases) EXPECT_EQ(jx_binary_mode(mode), expected) << mode;

  jxt::TempDir t;
  EXPECT_EQ(jx_fopen(t.file("missing").c_str(), "r"), nullptr);
  FILE* f = jx_fopen(t.file("x").c_str(), "w+");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fputs("abc", f), 1);
  EXPECT_EQ(jx_rewind(f), 0);
  char buf[4] = {};
  EXPECT_EQ(std::fread(buf, 1, 3, f), 3u);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(jx_fclose(f), 0);
  EXPECT_EQ(jx_fclose(nullptr), 0);
}

TEST(FileIo, ScratchFilesByName) {
  LayerGuard g;
  jxt::TempDir t;
  const char* old_tmp = std::getenv("TMP");
  std::string saved = old_tmp ? old_tmp : "";
  ::setenv("TMP", t.path().c_str(), 1);

  const char* name = "case.tmp.b8.ugrid";
  FILE* w = jx_fopen(name, "tmp");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(jx_fopen(name, "tmp"), w);  // still open: the same stream
  // The scratch file has no name in the TMP directory.
  EXPECT_TRUE(std::filesystem::is_empty(t.path()));

  jx_set_file_byte_order(4);
  const std::vector<double> values = {1.5, -2.25, 1e10};
  EXPECT_EQ(jx_fwrite(values.data(), 8, 3, w), 3u);

  // A second name gets its own file.
  FILE* other = jx_fopen("other.tmp.b8.ugrid", "tmp");
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, w);

  // Rewound through its name, the data reads back through "r_tmp".
  EXPECT_EQ(jx_close_dataf(name), 0);
  FILE* r = jx_fopen(name, "r_tmp");
  EXPECT_EQ(r, w);
  std::vector<double> back(3);
  EXPECT_EQ(jx_fread(back.data(), 8, 3, r), 3u);
  EXPECT_EQ(back, values);

  // Closed, the slot is free: the name opens a new, empty file.
  EXPECT_EQ(jx_close_data(name), 0);
  EXPECT_EQ(jx_close_data("never.tmp.b8.ugrid"), -1);
  EXPECT_EQ(jx_close_dataf("never.tmp.b8.ugrid"), -1);
  FILE* again = jx_fopen(name, "r_tmp");
  ASSERT_NE(again, nullptr);
  double d;
  EXPECT_EQ(jx_fread(&d, 8, 1, again), 0u);
  EXPECT_EQ(jx_fclose(again), 0);
  EXPECT_EQ(jx_fclose(other), 0);
  EXPECT_TRUE(std::filesystem::is_empty(t.path()));

  // No TMP directory that exists: no scratch file.
  ::setenv("TMP", t.file("missing").c_str(), 1);
  EXPECT_EQ(jx_fopen("third.tmp.b8.ugrid", "tmp"), nullptr);
  EXPECT_EQ(jx_close_data("third.tmp.b8.ugrid"), 0);

  if (old_tmp)
    ::setenv("TMP", saved.c_str(), 1);
  else
    ::unsetenv("TMP");
}

TEST(FileIo, ThirtyTwoBitIntegerCheck) {
  struct Case {
    const char* name;
    int result;
    const char* err;
  };
  const std::vector<Case> cases = {
      {"case.b8l.ugrid", 433, "*** ERROR 433 : .b8l file format not valid in 32-bit int mode ***\n"},
      {"dir.x/case.lb8l.ugrid", 433,
       "*** ERROR 433 : .lb8l file format not valid in 32-bit int mode ***\n"},
      {"case.b8l.ugrid.gz", 433, "*** ERROR 433 : .b8l file format not valid in 32-bit int mode ***\n"},
      {"case.b8.ugrid", 0, ""},
      {"case.lb8.ugrid", 0, ""},
      {"case.ugrid", 0, ""},
      {"a.b8l/case.ugrid", 0, ""},
      {"case.b8l", 0, ""},
      {"b8l.ugrid", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CaptureStderr();
    EXPECT_EQ(jx_check_32bit_int(c.name), c.result);
    EXPECT_EQ(GetCapturedStderr(), c.err);
  }
}

TEST(FileIo, CompressionHooks) {
  LayerGuard g;
  jxt::TempDir t;
  // Empty commands (the configuration of this program) run nothing.
  EXPECT_EQ(jx_uncompress_file("x.ugrid"), 0);
  EXPECT_EQ(jx_compress_file(1, ".gz", "x.ugrid"), 0);

  // A script that records how many arguments it got and what they were.
  const std::string script = t.file("record.sh");
  const std::string record = t.file("record.txt");
  jxt::write_file(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record + "'\nexit 3\n");
  ASSERT_EQ(::chmod(script.c_str(), 0755), 0);

  struct Case {
    const char* name;
    const char* arrives;
  };
  const std::vector<Case> cases = {
      {"my case; rm -rf x.ugrid", "my case; rm -rf x.ugrid"},
      {"a $(b) `c` 'd'.ugrid", "a $(b) `c` 'd'.ugrid"},
      {"-rf.ugrid", "./-rf.ugrid"},
  };
  jx_set_compression_commands(script.c_str(), script.c_str());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(record.c_str());
    EXPECT_EQ(jx_uncompress_file(c.name), 3);
    EXPECT_EQ(jxt::read_file(record), std::string("1\n") + c.arrives + "\n");
    std::remove(record.c_str());
    EXPECT_EQ(jx_compress_file(1, ".gz", c.name), 3);
    EXPECT_EQ(jxt::read_file(record), std::string("1\n") + c.arrives + "\n");
  }
  // Compressing an input again (flag 0) runs the same command.
  std::remove(record.c_str());
  EXPECT_EQ(jx_compress_file(0, ".gz", "x.ugrid"), 3);
  EXPECT_EQ(jxt::read_file(record), "1\nx.ugrid\n");

  // Real programs and their exit statuses; words of the command are split.
  jx_set_compression_commands("/bin/true", "/bin/false");
  EXPECT_EQ(jx_uncompress_file("x"), 0);
  EXPECT_EQ(jx_compress_file(1, ".gz", "x"), 1);
  jx_set_compression_commands("test -e", t.file("missing_program").c_str());
  EXPECT_EQ(jx_uncompress_file(script.c_str()), 0);
  EXPECT_EQ(jx_uncompress_file(t.file("nothing").c_str()), 1);
  EXPECT_EQ(jx_compress_file(1, ".gz", "x"), 127);
}

// Format lookup without the registry (SPLIT files).
TEST(FormatLookup, SuffixesGiveFormatTmpAndDataName) {
  struct Row {
    const char* name;
    int format;
    int tmp;
    int byte_order;
    const char* type;
    const char* data;
  };
  const Row rows[] = {
      {"case.split", 1, 0, 4321, ".split", "case.split"},
      {"case.b8.split", 4, 0, 4321, ".split", "case.b8.split"},
      {"case.lb8.split", 4, 0, 1234, ".split", "case.lb8.split"},
      {"case.r8.split", 2, 0, 4321, ".split", "case.r8.split"},
      {"case.lr8.split", 2, 0, 1234, ".split", "case.lr8.split"},
      // Integer-only files: the 4-byte suffixes give the 8-byte layouts.
      {"case.b4.split", 4, 0, 4321, ".split", "case.b4.split"},
      {"case.lb4.split", 4, 0, 1234, ".split", "case.lb4.split"},
      {"case.lr4.split", 2, 0, 1234, ".split", "case.lr4.split"},
      {"case.tmp.b8.split", 4, 1, 4321, ".split", "case.tmp.b8.split"},
      {"case.tmp.split", 1, 0, 4321, ".split", "case.tmp.split"},
      // A compression suffix is set aside.
      {"d/case.lb8.split.gz", 4, 0, 1234, ".split", "d/case.lb8.split"},
      {"case.split.Z", 1, 0, 4321, ".split", "case.split"},
      {"run.b8/case.split", 1, 0, 4321, ".split", "run.b8/case.split"},
      {"case.b8.ugrid", 4, 0, 4321, ".ugrid", "case.b8.ugrid"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    int tmp = -1;
    std::string type, data;
    jx_set_file_byte_order(r.byte_order == 1234 ? 1 : -1);
    EXPECT_EQ(jx_file_format_lookup(r.name, &tmp, type, data), r.format);
    EXPECT_EQ(tmp, r.tmp);
    EXPECT_EQ(jx_file_byte_order(), r.byte_order);
    EXPECT_EQ(type, r.type);
    EXPECT_EQ(data, r.data);
  }
}

}  // namespace

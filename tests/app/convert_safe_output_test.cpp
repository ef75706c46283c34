// Outputs end to end: a conversion killed while it writes, two conversions
// writing one name at once, a full disk, long names, and inputs that are not
// regular files.  Each case runs the real jx_convert.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {


std::vector<std::string> visible_entries(const std::string& dir) {
  std::vector<std::string> names = jxt::dir_entries(dir);
  names.erase(std::remove_if(names.begin(), names.end(),
                             [](const std::string& n) { return n[0] == '.'; }),
              names.end());
  return names;
}

template <typename T>
void put(std::string& out, T v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// A little-endian C binary UGRID volume grid of a strip of tets over n
// nodes, with one boundary tria; large enough that writing it as text
// takes a while.
std::string strip_grid_lb8(int n) {
  std::string b;
  const int tets = n - 3;
  for (int v : {n, 1, 0, tets, 0, 0, 0}) put<int32_t>(b, v);
  for (int i = 1; i <= n; ++i) {
    put<double>(b, 0.5 * i);
    put<double>(b, (i % 2) * 1.0);
    put<double>(b, (i % 3) * 1.0);
  }
  for (int v : {1, 2, 3}) put<int32_t>(b, v);
  put<int32_t>(b, 7);
  for (int i = 1; i <= tets; ++i)
    for (int k = 0; k < 4; ++k) put<int32_t>(b, i + k);
  return b;
}

// A running conversion whose standard output is read line by line.
struct Child {
  pid_t pid = -1;
  int out_fd = -1;
};

Child start_jx(const std::vector<std::string>& args, const std::string& cwd) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  Child c;
  c.pid = ::fork();
  if (c.pid == 0) {
    ::dup2(fds[1], 1);
    int null_fd = ::open("/dev/null", O_WRONLY);
    ::dup2(null_fd, 2);
    ::close(fds[0]);
    ::close(fds[1]);
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    std::string prog = JX_CONVERT_BIN;
    argv.push_back(prog.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(prog.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  c.out_fd = fds[0];
  return c;
}

// Reads the child's output until text appears (true) or the output ends.
bool wait_for_text(const Child& c, const std::string& text) {
  std::string seen;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(c.out_fd, buf, sizeof buf);
    if (n <= 0) return false;
    seen.append(buf, static_cast<size_t>(n));
    if (seen.find(text) != std::string::npos) return true;
  }
}

int finish(Child& c) {
  int status = 0;
  ::waitpid(c.pid, &status, 0);
  ::close(c.out_fd);
  return status;
}

class SafeOutput : public testing::Test {
 protected:
  void SetUp() override {
    jxt::write_file(d.file("big.lb8.ugrid"), strip_grid_lb8(1000000));
    jxt::write_file(d.file("small.ugrid"), jxt::read_file(jxt::data_path("ugrid/mixed.ugrid")));
    // The results each conversion gives on its own.
    ASSERT_EQ(jxt::run_jx({"small.ugrid", "small_ref.ugrid"}, d.path()).status, 0);
    ASSERT_EQ(jxt::run_jx({"big.lb8.ugrid", "big_ref.ugrid"}, d.path()).status, 0);
    small_ref = jxt::read_file(d.file("small_ref.ugrid"));
    big_ref = jxt::read_file(d.file("big_ref.ugrid"));
    ::unlink(d.file("small_ref.ugrid").c_str());
    ::unlink(d.file("big_ref.ugrid").c_str());
    // The output about to be replaced, with a backup of its own.
    jxt::write_file(d.file("out.ugrid"), small_ref);
    jxt::write_file(d.file("out.ugrid.bak"), "previous backup\n");
    before = jxt::dir_entries(d.path());
  }

  jxt::TempDir d;
  std::string small_ref, big_ref;
  std::vector<std::string> before;
};

// Killed while the text is written: the old output and its backup stay
// byte for byte.  SIGKILL leaves no visible name; SIGTERM leaves nothing.
TEST_F(SafeOutput, KilledDuringTheWrite) {
  for (int sig : {SIGKILL, SIGTERM}) {
    SCOPED_TRACE(sig);
    Child c = start_jx({"big.lb8.ugrid", "out.ugrid"}, d.path());
    ASSERT_GT(c.pid, 0);
    ASSERT_TRUE(wait_for_text(c, "OUTPUT GRID"));
    ::usleep(10 * 1000);
    ::kill(c.pid, sig);
    const int status = finish(c);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the conversion ended before the signal";
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(jxt::read_file(d.file("out.ugrid")), small_ref);
    EXPECT_EQ(jxt::read_file(d.file("out.ugrid.bak")), "previous backup\n");
    if (sig == SIGKILL)
      EXPECT_EQ(visible_entries(d.path()), before);
    else
      EXPECT_EQ(jxt::dir_entries(d.path()), before);
  }
}

// Two conversions of one name at once: the result is one of the two whole
// files, and a run that fails says so.
TEST_F(SafeOutput, TwoWritersOfOneName) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Child big = start_jx({"big.lb8.ugrid", "out.ugrid"}, d.path());
    Child small = start_jx({"small.ugrid", "out.ugrid"}, d.path());
    wait_for_text(big, "never printed");
    wait_for_text(small, "never printed");
    const int big_status = finish(big);
    const int small_status = finish(small);
    ASSERT_TRUE(WIFEXITED(big_status) && WIFEXITED(small_status));
    EXPECT_TRUE(WEXITSTATUS(big_status) == 0 || WEXITSTATUS(small_status) == 0);
    const std::string result = jxt::read_file(d.file("out.ugrid"));
    EXPECT_TRUE(result == big_ref || result == small_ref) << "size " << result.size();
    const std::string bak = jxt::read_file(d.file("out.ugrid.bak"));
    EXPECT_TRUE(bak == big_ref || bak == small_ref) << "size " << bak.size();
    EXPECT_EQ(jxt::dir_entries(d.path()), before);
  }
}

// Two identical conversions over an existing output, the second started
// and finished while the first is writing: both succeed, the output is
// their result and the backup is the file that was there before them.
TEST_F(SafeOutput, TwoIdenticalRunsKeepTheOriginalAsBackup) {
  Child first = start_jx({"big.lb8.ugrid", "out.ugrid"}, d.path());
  ASSERT_GT(first.pid, 0);
  ASSERT_TRUE(wait_for_text(first, "OUTPUT GRID"));
  ::usleep(10 * 1000);
  ::kill(first.pid, SIGSTOP);
  const jxt::RunResult second = jxt::run_jx({"big.lb8.ugrid", "out.ugrid"}, d.path());
  ::kill(first.pid, SIGCONT);
  wait_for_text(first, "never printed");
  const int status = finish(first);
  EXPECT_EQ(second.status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(jxt::read_file(d.file("out.ugrid")), big_ref);
  EXPECT_EQ(jxt::read_file(d.file("out.ugrid.bak")), small_ref);
  EXPECT_EQ(jxt::dir_entries(d.path()), before);
}

// A file size limit stands in for a full disk under the temporary file.
TEST_F(SafeOutput, FullDiskUnderTheTemporaryFile) {
  jxt::RunResult r = jxt::run(
      "/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 64; exec \"$0\" big.lb8.ugrid out.ugrid",
                  JX_CONVERT_BIN},
      d.path());
  EXPECT_EQ(r.status, 615 % 256);
  EXPECT_EQ(r.err,
            "*** ERROR 615 : error writing output grid file ***\n"
            "*** out.ugrid: File too large ***\n");
  EXPECT_EQ(jxt::read_file(d.file("out.ugrid")), small_ref);
  EXPECT_EQ(jxt::read_file(d.file("out.ugrid.bak")), "previous backup\n");
  EXPECT_EQ(jxt::dir_entries(d.path()), before);
}

// A device named as output is written directly, without a backup.
TEST_F(SafeOutput, FullDeviceWrittenDirectly) {
  ASSERT_EQ(::symlink("/dev/full", d.file("full.ugrid").c_str()), 0);
  jxt::RunResult r = jxt::run_jx({"small.ugrid", "full.ugrid"}, d.path());
  EXPECT_EQ(r.status, 615 % 256);
  EXPECT_EQ(r.err,
            "*** ERROR 615 : error writing output grid file ***\n"
            "*** full.ugrid: No space left on device ***\n");
  before.push_back("full.ugrid");
  std::sort(before.begin(), before.end());
  EXPECT_EQ(jxt::dir_entries(d.path()), before);
}

TEST(SafeOutputNames, LongNameOverwrittenTwiceWithBackup) {
  jxt::TempDir d;
  const std::string name = std::string(244, 'g') + ".ugrid";
  ASSERT_EQ(name.size(), 250u);
  jxt::write_file(d.file("a.ugrid"), jxt::read_file(jxt::data_path("ugrid/mixed.ugrid")));
  for (int k = 0; k < 3; ++k) {
    jxt::RunResult r = jxt::run_jx({"a.ugrid", name}, d.path());
    ASSERT_EQ(r.status, 0) << r.err;
  }
  const std::string text = jxt::read_file(d.file(name));
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(jxt::read_file(d.file(name + ".bak")), text);
  EXPECT_EQ(jxt::dir_entries(d.path()), std::vector<std::string>({"a.ugrid", name, name + ".bak"}));
}

TEST(SafeOutputNames, UnwritableDirectorySaysWhy) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  jxt::TempDir d;
  jxt::write_file(d.file("a.ugrid"), jxt::read_file(jxt::data_path("ugrid/mixed.ugrid")));
  ASSERT_EQ(::mkdir(d.file("ro").c_str(), 0555), 0);
  jxt::RunResult r = jxt::run_jx({"a.ugrid", "ro/b.ugrid"}, d.path());
  EXPECT_EQ(r.status, 615 % 256);
  EXPECT_EQ(r.err,
            "*** ERROR 615 : unable to open output grid file ***\n"
            "*** ro/b.ugrid: Permission denied ***\n");
}

// Inputs that are not regular files are refused at once.
struct SpecialInput {
  const char* name;
  const char* input;
  const char* output;
  const char* err;
};

class SafeOutputInputs : public testing::TestWithParam<SpecialInput> {};

TEST_P(SafeOutputInputs, RefusedWithinASecond) {
  jxt::TempDir d;
  ASSERT_EQ(::mkfifo(d.file("fifo.ugrid").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", d.file("zero.ugrid").c_str()), 0);
  ASSERT_EQ(::mkdir(d.file("dir.ugrid").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(d.file("fifo.split").c_str(), 0600), 0);
  const auto t0 = std::chrono::steady_clock::now();
  jxt::RunResult r = jxt::run("/usr/bin/timeout", {"5", JX_CONVERT_BIN, GetParam().input, GetParam().output},
                              d.path());
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(seconds, 1.0);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.status, 124);  // not ended by the timeout
  EXPECT_EQ(r.err, GetParam().err);
  EXPECT_FALSE(jxt::file_exists(d.file(GetParam().output)));
}

const SpecialInput kSpecialInputs[] = {
    {"Fifo", "fifo.ugrid", "o.ugrid",
     "*** ERROR 609 : input file fifo.ugrid is a FIFO, not a regular file ***\n"},
    {"DevZeroThroughSymlink", "zero.ugrid", "o.ugrid",
     "*** ERROR 609 : input file zero.ugrid is a character device, not a regular file ***\n"},
    {"Directory", "dir.ugrid", "o.ugrid",
     "*** ERROR 609 : input file dir.ugrid is a directory, not a regular file ***\n"},
    {"SplitFifo", "fifo.split", "o.split",
     "*** ERROR 366 : input file fifo.split is a FIFO, not a regular file ***\n"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, SafeOutputInputs, testing::ValuesIn(kSpecialInputs),
                         [](const testing::TestParamInfo<SpecialInput>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

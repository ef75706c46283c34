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
#include <climits>
#include <chrono>
#include <cstdint>
#include <cstdlib>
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

// Waits up to ms milliseconds for the child to end; true, with its status
// and its output closed, when it did.
bool ended_within(Child& c, int ms, int* status) {
  for (int t = 0; t <= ms; ++t) {
    if (::waitpid(c.pid, status, WNOHANG) == c.pid) {
      ::close(c.out_fd);
      return true;
    }
    ::usleep(1000);
  }
  return false;
}

// The hidden entries of a folder: outputs given their hidden name on the
// way into place.
std::vector<std::string> hidden_entries(const std::string& dir) {
  std::vector<std::string> names = jxt::dir_entries(dir);
  names.erase(std::remove_if(names.begin(), names.end(),
                             [](const std::string& n) { return n[0] != '.'; }),
              names.end());
  return names;
}

// True while the process holds a file of the folder open other than the
// one named skip: the output it is writing (an unnamed temporary file).
bool writing_in(pid_t pid, const std::string& dir, const std::string& skip) {
  char real[PATH_MAX];
  if (::realpath(dir.c_str(), real) == nullptr) return false;
  const std::string front = std::string(real) + "/";
  const std::string fd_dir = "/proc/" + std::to_string(pid) + "/fd";
  bool found = false;
  for (const std::string& fd : jxt::dir_entries(fd_dir)) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink((fd_dir + "/" + fd).c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    const std::string t(target, static_cast<size_t>(n));
    if (t.compare(0, front.size(), front) == 0 && t != front + skip) found = true;
  }
  return found;
}

// Two texts of up to some megabytes compared without the line diff of
// EXPECT_EQ, whose cost grows with the product of the line counts.
testing::AssertionResult same_text(const std::string& got, const std::string& want) {
  if (got == want) return testing::AssertionSuccess();
  size_t k = 0;
  while (k < got.size() && k < want.size() && got[k] == want[k]) ++k;
  return testing::AssertionFailure() << "sizes " << got.size() << " and " << want.size()
                                     << ", first difference at byte " << k << ": \""
                                     << got.substr(k, 40) << "\" against \""
                                     << want.substr(k, 40) << "\"";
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
    EXPECT_TRUE(same_text(jxt::read_file(d.file("out.ugrid")), small_ref));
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
  // The first conversion is stopped while it writes its temporary file (it
  // has seen the old output then), before it is put in place; a round where
  // that moment was missed, or the first was stopped while it held the
  // folder's lock (the second then waits for it), is run again.
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    jxt::write_file(d.file("out.ugrid"), small_ref);
    jxt::write_file(d.file("out.ugrid.bak"), "previous backup\n");
    Child first = start_jx({"big.lb8.ugrid", "out.ugrid"}, d.path());
    ASSERT_GT(first.pid, 0);
    ASSERT_TRUE(wait_for_text(first, "OUTPUT GRID"));
    int status = 0;
    bool stopped = false;
    for (int t = 0; t < 20000 && !stopped; ++t) {
      if (writing_in(first.pid, d.path(), "big.lb8.ugrid")) {
        ::kill(first.pid, SIGSTOP);
        ::usleep(1000);
        stopped = writing_in(first.pid, d.path(), "big.lb8.ugrid") &&
                  hidden_entries(d.path()).empty();
        if (!stopped) ::kill(first.pid, SIGCONT);
      } else if (::waitpid(first.pid, &status, WNOHANG) == first.pid) {
        break;
      } else {
        ::usleep(500);
      }
    }
    if (!stopped) {
      wait_for_text(first, "never printed");
      finish(first);
      continue;
    }
    Child second = start_jx({"big.lb8.ugrid", "out.ugrid"}, d.path());
    ASSERT_GT(second.pid, 0);
    int second_status = 0;
    const bool second_ended = ended_within(second, 60000, &second_status);
    ::kill(first.pid, SIGCONT);
    wait_for_text(first, "never printed");
    status = finish(first);
    if (!second_ended) {
      wait_for_text(second, "never printed");
      finish(second);
      continue;
    }
    ASSERT_TRUE(WIFEXITED(second_status));
    EXPECT_EQ(WEXITSTATUS(second_status), 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(same_text(jxt::read_file(d.file("out.ugrid")), big_ref));
    EXPECT_TRUE(same_text(jxt::read_file(d.file("out.ugrid.bak")), small_ref));
    EXPECT_EQ(jxt::dir_entries(d.path()), before);
    return;
  }
  ADD_FAILURE() << "the first conversion was never stopped while it wrote its temporary file";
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
  EXPECT_TRUE(same_text(jxt::read_file(d.file("out.ugrid")), small_ref));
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

// Safe output: temporary file, rename into place, backup by link, cleanup
// after failures and signals, direct writes to devices, and the refusal of
// inputs that are not regular files.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "jx/jx_compress.h"
#include "jx/jx_output.h"
#include "support/test_support.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;


// Returns the permission bits (07777 also keeps setuid, setgid and sticky) of whatever the path
// resolves to after following links, or 0 when stat fails, so a missing file reads as mode 0.
mode_t mode_of(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Uses lstat so the link itself is examined rather than its target; a missing path gives false.
bool is_symlink(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Writes text through the stream form and commits; returns commit's result
// (or begin's).
int write_output(const std::string& name, const std::string& text, int backup) {
  // A second argument of 0 asks for the stream form; a nonzero result from begin is returned at
  // once, so nothing is written or committed.
  JxOutput* out = nullptr;
  if (int e = jx_output_begin(name.c_str(), 0, &out)) return e;
  std::fwrite(text.data(), 1, text.size(), jx_output_stream(out));
  return jx_output_commit(out, backup);
}

// Both ways of making the temporary file: unnamed (O_TMPFILE) and a hidden
// name.
class OutputWay : public testing::TestWithParam<int> {
 protected:
  // The way is process-wide state: TearDown always sets it back to 1 so a HiddenName run does not
  // carry over into later tests.
  void SetUp() override { jx_output_use_unnamed(GetParam()); }
  void TearDown() override { jx_output_use_unnamed(1); }
  // A fresh scratch directory per test, so dir_entries checks can catch any temporary left behind.
  jxt::TempDir dir;
};

std::string way_name(const testing::TestParamInfo<int>& info) {
  return info.param ? "Unnamed" : "HiddenName";
}

INSTANTIATE_TEST_SUITE_P(Ways, OutputWay, testing::Values(1, 0), way_name);

TEST_P(OutputWay, NewFileGetsUmaskModeAndNoBackup) {
  const std::string out = dir.file("new.ugrid");
  // umask returns the previous mask, which is put back right after the write; with 027 the new
  // file is expected to end as 0640.
  const mode_t mask = ::umask(027);
  EXPECT_EQ(write_output(out, "new", 1), 0);
  ::umask(mask);
  EXPECT_EQ(jxt::read_file(out), "new");
  EXPECT_EQ(mode_of(out), 0640u);
  // Only the output is listed: a new name gets no .bak and no temporary survives the commit.
  EXPECT_EQ(jxt::dir_entries(dir.path()), std::vector<std::string>({"new.ugrid"}));
}

TEST_P(OutputWay, ReplacedFileKeepsModeAndBecomesBackup) {
  const std::string out = dir.file("old.ugrid");
  jxt::write_file(out, "old");
  jxt::write_file(out + ".bak", "older");
  ::chmod(out.c_str(), 0604);
  EXPECT_EQ(write_output(out, "new", 1), 0);
  EXPECT_EQ(jxt::read_file(out), "new");
  EXPECT_EQ(jxt::read_file(out + ".bak"), "old");
  EXPECT_EQ(mode_of(out), 0604u);
  EXPECT_EQ(jxt::dir_entries(dir.path()), std::vector<std::string>({"old.ugrid", "old.ugrid.bak"}));
}

TEST_P(OutputWay, WithoutBackupTheOldBackupStays) {
  const std::string out = dir.file("a.ugrid");
  jxt::write_file(out, "old");
  jxt::write_file(out + ".bak", "older");
  // A backup argument of 0 leaves the existing .bak alone, still "older".
  EXPECT_EQ(write_output(out, "new", 0), 0);
  EXPECT_EQ(jxt::read_file(out), "new");
  EXPECT_EQ(jxt::read_file(out + ".bak"), "older");
}

TEST_P(OutputWay, AbortLeavesOldFileAndBackupAndNoLeftover) {
  const std::string out = dir.file("a.ugrid");
  jxt::write_file(out, "old");
  jxt::write_file(out + ".bak", "older");
  JxOutput* o = nullptr;
  ASSERT_EQ(jx_output_begin(out.c_str(), 0, &o), 0);
  std::fputs("partial", jx_output_stream(o));
  // The flush pushes "partial" into the temporary file, so the next check shows the target is
  // unchanged even after bytes were written.
  std::fflush(jx_output_stream(o));
  EXPECT_EQ(jxt::read_file(out), "old");  // nothing visible while writing
  jx_output_abort(o);
  EXPECT_EQ(jxt::read_file(out), "old");
  EXPECT_EQ(jxt::read_file(out + ".bak"), "older");
  // The listing shows abort removed the temporary in both ways.
  EXPECT_EQ(jxt::dir_entries(dir.path()), std::vector<std::string>({"a.ugrid", "a.ugrid.bak"}));
}

// Two outputs of one name begun before either is put in place: whichever
// order they finish in, the backup holds the file that was there before
// both.  A file put there meanwhile by anything else is still kept.
struct OverlapCase {
  const char* name;
  // When set, the two handles are exchanged so the later-begun output commits first.
  bool second_finishes_first;
  bool replaced_by_hand;  // the file is replaced meanwhile, not by an output
  // Expected contents of the output and of its .bak after both commits.
  const char* result;
  const char* backup;
};

// Traced: in the second row "second" commits first and "first" last, so "first" is in place; the
// backup is "original", not "second". In the third row the hand-made "edited" file becomes the
// backup.
const OverlapCase kOverlapCases[] = {
    {"FirstBegunFinishesFirst", false, false, "second", "original"},
    {"SecondBegunFinishesFirst", true, false, "first", "original"},
    {"FileReplacedMeanwhileIsKept", false, true, "first", "edited"},
};

class OutputOverlap : public testing::TestWithParam<OverlapCase> {
 protected:
  jxt::TempDir dir;
};

TEST_P(OutputOverlap, BackupHoldsTheFileThatWasThereBefore) {
  const OverlapCase& c = GetParam();
  const std::string out = dir.file("g.ugrid");
  jxt::write_file(out, "original");
  jxt::write_file(out + ".bak", "older");
  JxOutput* first = nullptr;
  JxOutput* second = nullptr;
  ASSERT_EQ(jx_output_begin(out.c_str(), 0, &first), 0);
  std::fputs("first", jx_output_stream(first));
  if (c.replaced_by_hand) {
    jxt::write_file(dir.file("edit"), "edited");
    // The rename puts a different file under the output's name while first is still open and
    // uncommitted.
    ASSERT_EQ(std::rename(dir.file("edit").c_str(), out.c_str()), 0);
    EXPECT_EQ(jx_output_commit(first, 1), 0);
  } else {
    ASSERT_EQ(jx_output_begin(out.c_str(), 0, &second), 0);
    std::fputs("second", jx_output_stream(second));
    // After the swap, first and second name the handles in commit order, not in begin order.
    if (c.second_finishes_first) std::swap(first, second);
    EXPECT_EQ(jx_output_commit(first, 1), 0);
    EXPECT_EQ(jx_output_commit(second, 1), 0);
  }
  EXPECT_EQ(jxt::read_file(out), c.result);
  EXPECT_EQ(jxt::read_file(out + ".bak"), c.backup);
  EXPECT_EQ(jxt::dir_entries(dir.path()), std::vector<std::string>({"g.ugrid", "g.ugrid.bak"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputOverlap, testing::ValuesIn(kOverlapCases),
                         [](const testing::TestParamInfo<OverlapCase>& info) {
                           return std::string(info.param.name);
                         });

// The longest names: the temporary and backup names must still fit.
TEST_P(OutputWay, LongNameIsOverwrittenTwiceWithBackup) {
  // 244 + 6 = 250 bytes; with ".bak" the backup name is 254, one byte under the 255-byte name the
  // next test shows failing.
  const std::string base = std::string(244, 'n') + ".ugrid";  // 250 bytes
  ASSERT_EQ(base.size(), 250u);
  const std::string out = dir.file(base);
  // After three commits .bak holds "two": each commit's backup replaces the one before.
  for (const char* text : {"one", "two", "three"}) EXPECT_EQ(write_output(out, text, 1), 0);
  EXPECT_EQ(jxt::read_file(out), "three");
  EXPECT_EQ(jxt::read_file(out + ".bak"), "two");
  EXPECT_EQ(jxt::dir_entries(dir.path()), std::vector<std::string>({base, base + ".bak"}));
}

TEST_P(OutputWay, BackupNameTooLongFailsBeforeReplacing) {
  // 249 + 6 = 255 bytes is still a valid name, but adding ".bak" makes 259, so making the backup
  // fails before the old file is replaced.
  const std::string base = std::string(249, 'n') + ".ugrid";  // 255 bytes
  const std::string out = dir.file(base);
  jxt::write_file(out, "old");
  CaptureStderr();
  EXPECT_EQ(write_output(out, "new", 1), ENAMETOOLONG);
  // Reports 1 because the failure was in making the backup; the /dev/full test reports 0 for a
  // write failure.
  EXPECT_EQ(jx_output_backup_failed(), 1);
  // The kept reason names the backup path, not the output path.
  jx_output_say_why();
  EXPECT_EQ(GetCapturedStderr(), "*** " + out + ".bak: File name too long ***\n");
  EXPECT_EQ(jxt::read_file(out), "old");
  EXPECT_EQ(jxt::dir_entries(dir.path()), std::vector<std::string>({base}));
  // Without a backup the name is replaced.
  EXPECT_EQ(write_output(out, "new", 0), 0);
  EXPECT_EQ(jxt::read_file(out), "new");
}

TEST_P(OutputWay, SymlinkIsReplacedAtItsTarget) {
  const std::string target = dir.file("real.ugrid");
  const std::string link = dir.file("link.ugrid");
  jxt::write_file(target, "old");
  // The link's text is relative, so it resolves against the link's own directory; the target is
  // replaced and backed up while the link stays.
  ASSERT_EQ(::symlink("real.ugrid", link.c_str()), 0);
  EXPECT_EQ(write_output(link, "new", 1), 0);
  EXPECT_TRUE(is_symlink(link));
  EXPECT_EQ(jxt::read_file(target), "new");
  EXPECT_EQ(jxt::read_file(target + ".bak"), "old");
}

TEST_P(OutputWay, DanglingSymlinkCreatesItsTarget) {
  ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);
  const std::string link = dir.file("link.ugrid");
  // The link points into sub, and the listing of sub shows the file was made there with no
  // temporary or .bak left, since nothing existed to back up.
  ASSERT_EQ(::symlink("sub/made.ugrid", link.c_str()), 0);
  EXPECT_EQ(write_output(link, "new", 1), 0);
  EXPECT_TRUE(is_symlink(link));
  EXPECT_EQ(jxt::read_file(dir.file("sub/made.ugrid")), "new");
  EXPECT_EQ(jxt::dir_entries(dir.file("sub")), std::vector<std::string>({"made.ugrid"}));
}

TEST_P(OutputWay, BackupReplacesASymlinkPlantedUnderItsName) {
  const std::string out = dir.file("a.ugrid");
  const std::string victim = dir.file("victim");
  jxt::write_file(out, "old");
  jxt::write_file(victim, "keep");
  // A .bak that is already a symlink to another file.
  ASSERT_EQ(::symlink("victim", (out + ".bak").c_str()), 0);
  EXPECT_EQ(write_output(out, "new", 1), 0);
  // The backup is a regular file holding "old", and the file the link pointed at still holds
  // "keep": the backup was not written through the link.
  EXPECT_FALSE(is_symlink(out + ".bak"));
  EXPECT_EQ(jxt::read_file(out + ".bak"), "old");
  EXPECT_EQ(jxt::read_file(victim), "keep");
}

// A signal during the write removes the temporary file and ends the
// process by that signal; the old output stays.
TEST_P(OutputWay, SignalDuringWriteLeavesNothing) {
  // Each signal gets its own child; the same path is reused because each round leaves only
  // a.ugrid.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    const std::string out = dir.file("a.ugrid");
    jxt::write_file(out, "old");
    // Forking lets the signal end only the child, while the parent inspects the directory.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      JxOutput* o = nullptr;
      // Exit codes 2 and 3 mark a failed begin and survival past raise; both make WIFSIGNALED
      // false and fail the test. _exit skips the stdio flushing and exit handlers inherited from
      // the parent.
      if (jx_output_begin(out.c_str(), 0, &o) != 0) ::_exit(2);
      std::fputs("partial", jx_output_stream(o));
      std::fflush(jx_output_stream(o));
      ::raise(sig);
      ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status)) << sig;
    if (WIFSIGNALED(status)) {
      // The child must die of the same signal that was raised, not by a normal exit.
      EXPECT_EQ(WTERMSIG(status), sig);
    }
    EXPECT_EQ(jxt::read_file(out), "old");
    EXPECT_EQ(jxt::dir_entries(dir.path()), std::vector<std::string>({"a.ugrid"})) << sig;
  }
}

TEST(Output, NamedFormWritesByPathAndKeepsSuffix) {
  jxt::TempDir dir;
  const std::string out = dir.file("case.meshb");
  jxt::write_file(out, "old");
  ::chmod(out.c_str(), 0444);  // a library must still be able to open the path
  JxOutput* o = nullptr;
  // A second argument of 1 asks for the named form: no stream, only a path for another library to
  // open itself.
  ASSERT_EQ(jx_output_begin(out.c_str(), 1, &o), 0);
  EXPECT_EQ(jx_output_stream(o), nullptr);
  const std::string path = jx_output_path(o);
  EXPECT_NE(path, out);
  // The temporary is a hidden name, starting with a dot, in the output's own directory.
  EXPECT_EQ(path.substr(0, dir.path().size() + 2), dir.path() + "/.");
  // The last six characters keep the ".meshb" suffix, since the library writing the path may
  // choose its format by suffix.
  EXPECT_EQ(path.substr(path.size() - 6), ".meshb");
  // The temporary is writable here although the output's 0444 mode is carried to the committed
  // file.
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("new", f);
  std::fclose(f);
  EXPECT_EQ(jx_output_commit(o, 1), 0);
  EXPECT_EQ(jxt::read_file(out), "new");
  EXPECT_EQ(jxt::read_file(out + ".bak"), "old");
  EXPECT_EQ(mode_of(out), 0444u);
  EXPECT_EQ(jxt::dir_entries(dir.path()), std::vector<std::string>({"case.meshb", "case.meshb.bak"}));
}

TEST(Output, NamedFormAbortRemovesWhatTheLibraryWrote) {
  jxt::TempDir dir;
  const std::string out = dir.file("case.cgns");
  JxOutput* o = nullptr;
  ASSERT_EQ(jx_output_begin(out.c_str(), 1, &o), 0);
  // Creating the file at the path plays the part of the library writing it.
  jxt::write_file(jx_output_path(o), "partial");
  jx_output_abort(o);
  // An empty listing: abort removed the file at the path and no output was made.
  EXPECT_TRUE(jxt::dir_entries(dir.path()).empty());
}

TEST(Output, WrapperIsClosedBeforeTheFile) {
  jxt::TempDir dir;
  const std::string out = dir.file("a.ugrid.gz");
  JxOutput* o = nullptr;
  ASSERT_EQ(jx_output_begin(out.c_str(), 0, &o), 0);
  // The underlying file, which stays reachable after the wrapper is set.
  FILE* file = jx_output_file_stream(o);
  FILE* gz = jx_compress_stream_open(JX_COMPRESSION_GZIP, file);
  ASSERT_NE(gz, nullptr);
  // From here writers get the compressing wrapper through jx_output_stream, while
  // jx_output_file_stream still gives the file.
  jx_output_set_stream(o, gz);
  EXPECT_EQ(jx_output_stream(o), gz);
  EXPECT_EQ(jx_output_file_stream(o), file);
  std::fputs("hello", jx_output_stream(o));
  // Commit has to close the wrapper before the file, or data still buffered in the wrapper would
  // never reach it.
  EXPECT_EQ(jx_output_commit(o, 1), 0);
  const std::string bytes = jxt::read_file(out);
  ASSERT_GE(bytes.size(), 2u);
  // The gzip magic bytes at the start show compressed output, not the plain "hello", reached the
  // file.
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x1fu);
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0x8bu);
}

// Devices are written directly: no temporary file, no backup, the link
// stays a link.
TEST(Output, DeviceIsWrittenDirectly) {
  jxt::TempDir dir;
  const std::string null_link = dir.file("null.ugrid");
  ASSERT_EQ(::symlink("/dev/null", null_link.c_str()), 0);
  JxOutput* o = nullptr;
  ASSERT_EQ(jx_output_begin(null_link.c_str(), 0, &o), 0);
  // A link resolving to a character device is written in place, with no temporary.
  EXPECT_EQ(jx_output_is_direct(o), 1);
  std::fputs("gone", jx_output_stream(o));
  EXPECT_EQ(jx_output_commit(o, 1), 0);
  EXPECT_TRUE(is_symlink(null_link));
  // Only the link remains: no backup and no temporary beside it.
  EXPECT_EQ(jxt::dir_entries(dir.path()), std::vector<std::string>({"null.ugrid"}));
}

TEST(Output, FullDeviceFailsAtCommitWithItsReason) {
  jxt::TempDir dir;
  const std::string full = dir.file("full.ugrid");
  // Writes to /dev/full fail with ENOSPC.
  ASSERT_EQ(::symlink("/dev/full", full.c_str()), 0);
  JxOutput* o = nullptr;
  ASSERT_EQ(jx_output_begin(full.c_str(), 0, &o), 0);
  std::fputs("data", jx_output_stream(o));
  // The small fputs stays buffered, so the failure appears when commit flushes, and commit returns
  // that errno.
  EXPECT_EQ(jx_output_commit(o, 1), ENOSPC);
  // Zero because the failure was in writing, not in making a backup.
  EXPECT_EQ(jx_output_backup_failed(), 0);
  CaptureStderr();  // flushes every stream: only after the commit
  jx_output_say_why();
  jx_output_say_why();  // shown once
  EXPECT_EQ(GetCapturedStderr(), "*** " + full + ": No space left on device ***\n");
}

struct BeginFailure {
  const char* name;
  std::string file;  // under the scratch directory
  int errnum;
  const char* reason;
};

class OutputBeginFailure : public testing::TestWithParam<BeginFailure> {};

TEST_P(OutputBeginFailure, NothingIsMadeAndTheReasonIsKept) {
  jxt::TempDir dir;
  // The directory and the plain file provide the EISDIR and ENOTDIR cases.
  ASSERT_EQ(::mkdir(dir.file("d.ugrid").c_str(), 0755), 0);
  jxt::write_file(dir.file("plain"), "x");
  const std::string name = dir.file(GetParam().file);
  // A non-null value beforehand, so the check below shows begin sets the handle to nullptr on
  // failure.
  JxOutput* o = reinterpret_cast<JxOutput*>(1);
  EXPECT_EQ(jx_output_begin(name.c_str(), 0, &o), GetParam().errnum);
  EXPECT_EQ(o, nullptr);
  CaptureStderr();
  jx_output_say_why();
  EXPECT_EQ(GetCapturedStderr(), "*** " + name + ": " + GetParam().reason + " ***\n");
  // The directory is unchanged: no temporary was made for any failure.
  EXPECT_EQ(jxt::dir_entries(dir.path()), std::vector<std::string>({"d.ugrid", "plain"}));
}

const BeginFailure kBeginFailures[] = {
    {"Directory", "d.ugrid", EISDIR, "Is a directory"},
    {"MissingDirectory", "none/a.ugrid", ENOENT, "No such file or directory"},
    {"FileAsDirectory", "plain/a.ugrid", ENOTDIR, "Not a directory"},
    {"NameTooLong", std::string(256, 'n'), ENAMETOOLONG, "File name too long"},
};

INSTANTIATE_TEST_SUITE_P(Cases, OutputBeginFailure, testing::ValuesIn(kBeginFailures),
                         [](const testing::TestParamInfo<BeginFailure>& info) {
                           return std::string(info.param.name);
                         });

TEST(Output, SayWhyShowsControlBytesAsQuestionMarks) {
  CaptureStderr();
  // Traced: the escape byte and the tab each become '?', while the printable "[31m" stays, giving
  // "a?[31m?b".
  jx_say_why("a\x1b[31m\tb", EACCES);
  EXPECT_EQ(GetCapturedStderr(), "*** a?[31m?b: Permission denied ***\n");
}

// ---- inputs that are not regular files ------------------------------------

struct InputCase {
  const char* name;
  const char* kind;  // null: accepted
};

class InputRegular : public testing::TestWithParam<InputCase> {};

// Makes the input of a case under dir; returns its path.
std::string make_input(const jxt::TempDir& dir, const std::string& which) {
  // Every case uses the same name; "Missing" returns before anything is created, and the creating
  // calls' results are not checked.
  const std::string path = dir.file("in.ugrid");
  if (which == "Regular") jxt::write_file(path, "x");
  if (which == "Missing") return path;
  if (which == "Fifo") ::mkfifo(path.c_str(), 0600);
  if (which == "DevZeroLink") ::symlink("/dev/zero", path.c_str());
  if (which == "Directory") ::mkdir(path.c_str(), 0755);
  if (which == "Socket") {
    // Binding a Unix socket to the path creates the socket file, which stays after the descriptor
    // is closed.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::close(fd);
  }
  return path;
}

TEST_P(InputRegular, RefusedWithALineNamingTheFile) {
  jxt::TempDir dir;
  const std::string path = make_input(dir, GetParam().name);
  CaptureStderr();
  // The family number 609 is returned on refusal and printed after ERROR.
  const int result = jx_check_input_regular(path.c_str(), 609);
  const std::string err = GetCapturedStderr();
  // Both a regular file and a missing one are accepted with no output; only existing non-regular
  // files are refused.
  if (GetParam().kind == nullptr) {
    EXPECT_EQ(result, 0);
    EXPECT_EQ(err, "");
  } else {
    EXPECT_EQ(result, 609);
    EXPECT_EQ(err, "*** ERROR 609 : input file " + path + " is a " + GetParam().kind +
                       ", not a regular file ***\n");
  }
}

const InputCase kInputCases[] = {
    {"Regular", nullptr},        {"Missing", nullptr},
    {"Fifo", "FIFO"},            {"DevZeroLink", "character device"},
    {"Directory", "directory"},  {"Socket", "socket"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, InputRegular, testing::ValuesIn(kInputCases),
                         [](const testing::TestParamInfo<InputCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(InputRegular, WithoutFamilyTheLineHasNoNumber) {
  CaptureStderr();
  // With the family left out, a refusal returns 1 and the line shows no number.
  EXPECT_EQ(jx_check_input_regular("/dev/null"), 1);
  EXPECT_EQ(GetCapturedStderr(),
            "*** ERROR : input file /dev/null is a character device, not a regular file ***\n");
}

}  // namespace

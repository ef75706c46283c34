// Process environment: lists, system type, paths and temporary files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "jx/jx_env.h"
#include "support/test_support.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Sets or unsets environment variables for the life of the object.
class EnvGuard {
 public:
  // Saves the current value before changing it, so the destructor can put it back; a null value
  // unsets the variable instead of setting it.
  void set(const char* name, const char* value) {
    save(name);
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  // Restores in reverse order of saving. If a name was set more than once, its first saved value,
  // the one from before the guard touched it, is applied last and wins.
  ~EnvGuard() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
    }
  }

 private:
  // An unset variable is recorded as nullopt rather than as an empty string, so it goes back to
  // being unset and not to being set to "".
  void save(const char* name) {
    const char* v = std::getenv(name);
    saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Empty items are dropped, whether they come from doubled, leading or trailing separators. A text
// with no separator at all gives -1 and no items. A separator may be longer than one character, as
// "::" shows.
TEST(Env, SplitList) {
  struct Case {
    const char* text;
    const char* sep;
    int result;
    std::vector<std::string> items;
  };
  const std::vector<Case> cases = {
      {"a;;b", ";", 0, {"a", "b"}},
      {";a;b;", ";", 0, {"a", "b"}},
      {"ab", ";", -1, {}},
      {";;", ";", 0, {}},
      {"/usr/local/bin", "/", 0, {"usr", "local", "bin"}},
      {"one::two", "::", 0, {"one", "two"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts each case with a "stale" item, so the test shows that the output is cleared before it
    // is filled, including on -1.
    std::vector<std::string> items{"stale"};
    EXPECT_EQ(jx_split_list(c.text, c.sep, items), c.result);
    EXPECT_EQ(items, c.items);
  }

  // Items of 512 characters or more are refused.
  std::vector<std::string> items;
  // 511 characters is the longest item accepted. At 512 the call returns 414 and prints the error
  // line shown below.
  std::string ok(511, 'x'), too_long(512, 'y');
  EXPECT_EQ(jx_split_list((ok + ";" + ok).c_str(), ";", items), 0);
  EXPECT_EQ(items.size(), 2u);
  CaptureStderr();
  EXPECT_EQ(jx_split_list(("a;" + too_long).c_str(), ";", items), 414);
  EXPECT_EQ(GetCapturedStderr(), "*** ERROR 414 : character string too long ***\n");
}

// Each row maps a uname system name and machine to six outputs. Some rows are not obvious: Linux
// i386 gives the same outputs as x86_64. Darwin i386 still has width "-64", but its suffix is
// empty, so full is "MacOSX-x86". Unknown pairs give -1 and leave every output empty.
TEST(Env, SystemTypeTable) {
  struct Case {
    const char* sys;
    const char* machine;
    int result;
    const char *bits, *width, *platform, *family, *suffix, *full;
  };
  const std::vector<Case> cases = {
      {"WIN", "x86_64", 0, "32", "64", "WIN", "WIN", "32", "WIN32"},
      {"CYGWIN_NT-10.0", "x86_64", 0, "", "64", "CYGWIN", "CYGWIN", "", "CYGWIN"},
      {"MINGW64_NT", "x86_64", 0, "", "64", "CYGWIN", "CYGWIN", "", "CYGWIN"},
      {"Linux", "x86_64", 0, "", "-64", "Linux-x86", "Linux", "-64", "Linux-x86-64"},
      {"Linux", "i386", 0, "", "-64", "Linux-x86", "Linux", "-64", "Linux-x86-64"},
      {"Linux", "ia64", 0, "", "", "Linux-ia64", "Linux", "", "Linux-ia64"},
      {"Linux", "aarch64", 0, "", "", "Linux-aarch64", "Linux", "", "Linux-aarch64"},
      {"Darwin", "i386", 0, "", "-64", "MacOSX-x86", "MacOSX", "", "MacOSX-x86"},
      {"Darwin", "x86_64", 0, "", "-64", "MacOSX-x86", "MacOSX", "-64", "MacOSX-x86-64"},
      {"IRIX64", "mips", 0, "", "-64", "IRIX", "IRIX", "", "IRIX"},
      {"SunOS", "sparc", 0, "", "-64", "SunOS", "SunOS", "", "SunOS"},
      {"Darwin", "arm64", -1, "", "", "", "", "", ""},
      {"FreeBSD", "amd64", -1, "", "", "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sys) + " " + c.machine);
    // Every output starts as "x", so an empty expected value proves that the call overwrote it.
    std::string bits = "x", width = "x", platform = "x", family = "x", suffix = "x", full = "x";
    EXPECT_EQ(jx_system_type_from(c.sys, c.machine, bits, width, platform, family, suffix, full),
              c.result);
    EXPECT_EQ(bits, c.bits);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(platform, c.platform);
    EXPECT_EQ(family, c.family);
    EXPECT_EQ(suffix, c.suffix);
    EXPECT_EQ(full, c.full);
  }

  // This machine: the same row as its own uname.
  struct utsname u {};
  // Checks that the live call and the table call fed this host's own uname give the same full
  // name. The family check requires the tests to run on Linux.
  ASSERT_EQ(::uname(&u), 0);
  std::string b1, w1, p1, f1, s1, full1, b2, w2, p2, f2, s2, full2;
  EXPECT_EQ(jx_system_type(b1, w1, p1, f1, s1, full1), 0);
  jx_system_type_from(u.sysname, u.machine, b2, w2, p2, f2, s2, full2);
  EXPECT_EQ(full1, full2);
  EXPECT_EQ(f1, "Linux");
}

// The lookup order is TMP, then TEMP, then TMPDIR, then "/tmp". An empty TMP is passed over like
// an unset one. APPDATA and USERPROFILE are set to values, yet no case returns them.
TEST(Env, TmpDirOrder) {
  struct Case {
    const char *tmp, *temp, *tmpdir, *expected;
  };
  const std::vector<Case> cases = {
      {"/t1", "/t2", "/t3", "/t1"},
      {nullptr, "/t2", "/t3", "/t2"},
      {nullptr, nullptr, "/t3", "/t3"},
      {"", "/t2", nullptr, "/t2"},
      {nullptr, nullptr, nullptr, "/tmp"},
  };
  for (const auto& c : cases) {
    // A fresh guard in each iteration puts the variables back before the next case sets its own.
    EnvGuard env;
    env.set("TMP", c.tmp);
    env.set("TEMP", c.temp);
    env.set("TMPDIR", c.tmpdir);
    env.set("APPDATA", "/appdata");
    env.set("USERPROFILE", "/profile");
    EXPECT_STREQ(jx_tmp_dir_from_env(), c.expected);
  }
}

// The XXXXXX in the template is replaced in place and the prefix is kept. The file's name is
// removed at once, but the open stream still writes and reads its data.
TEST(Env, UniqueTmpFileHasNoNameAndWorks) {
  jxt::TempDir t;
  std::string tmpl = t.file("jx_tmpfile_1_XXXXXX");
  FILE* f = jx_open_unique_tmp(tmpl);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(tmpl.find("XXXXXX"), std::string::npos);
  EXPECT_EQ(tmpl.rfind(t.file("jx_tmpfile_1_"), 0), 0u);
  // The name is gone at once; the data lives in the open stream.
  EXPECT_FALSE(jxt::file_exists(tmpl));
  ASSERT_EQ(std::fputs("scratch", f), 1);
  std::rewind(f);
  char buf[8] = {};
  ASSERT_EQ(std::fread(buf, 1, 7, f), 7u);
  EXPECT_STREQ(buf, "scratch");
  std::fclose(f);
  EXPECT_FALSE(jxt::file_exists(tmpl));

  // A template in a directory that does not exist gives a null stream.
  std::string bad = t.file("missing_dir/x_XXXXXX");
  EXPECT_EQ(jx_open_unique_tmp(bad), nullptr);
}

// The file tests return 0 for yes and -1 for no. The second directory's name holds a blank and a
// semicolon. It is still found, so the list is split on ':' only.
TEST(Env, FileTestsAndPathList) {
  jxt::TempDir t;
  const std::string d1 = t.file("d1"), d2 = t.file("d 2;x");
  ASSERT_EQ(::mkdir(d1.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(d2.c_str(), 0755), 0);
  // Because of this directory, d1 holds a "prog" that is not a regular file, and the search must
  // pass it over.
  ASSERT_EQ(::mkdir((d1 + "/prog").c_str(), 0755), 0);  // a directory, not a file
  jxt::write_file(d2 + "/prog", "x");
  jxt::write_file(d1 + "/other", "x");

  EXPECT_EQ(jx_file_exists(d1.c_str(), 0), 0);
  EXPECT_EQ(jx_file_exists(t.file("nope").c_str(), 1), -1);
  EXPECT_EQ(jx_is_directory(d1.c_str()), 0);
  EXPECT_EQ(jx_is_directory((d2 + "/prog").c_str()), -1);
  EXPECT_EQ(jx_is_file((d2 + "/prog").c_str()), 0);
  EXPECT_EQ(jx_is_file(d1.c_str()), -1);

  struct Case {
    std::string file, list;
    int result;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"prog", d1 + ":" + d2, 0, d2 + "/prog"},      // a directory named prog is skipped
      {"other", d1 + ":" + d2, 0, d1 + "/other"},
      {"prog", d2, 0, d2 + "/prog"},                  // one directory, no separator
      {"prog", "::" + d2 + ":", 0, d2 + "/prog"},     // empty entries skipped
      {"prog", d1, -1, ""},
      {"prog", "", -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    // On -1 the path is expected to be left empty.
    std::string path;
    EXPECT_EQ(jx_find_in_path_list(c.file.c_str(), c.list.c_str(), path), c.result);
    EXPECT_EQ(path, c.path);
  }
  std::string path;
  // A null list is refused in the same way as an empty one.
  EXPECT_EQ(jx_find_in_path_list("prog", nullptr, path), -1);
}

TEST(Env, CurrentAndAbsoluteDirectory) {
  jxt::TempDir t;
  const std::string cwd_before = jx_getcwd();
  char buf[4096];
  ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
  EXPECT_EQ(cwd_before, buf);

  ASSERT_EQ(::mkdir(t.file("a").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(t.file("a/b").c_str(), 0755), 0);
  // The expected value comes from realpath, so any symbolic links in the temporary directory are
  // resolved, and abs must match that form. The result is freed because realpath with a null
  // buffer allocates it.
  char* real = ::realpath(t.file("a").c_str(), nullptr);
  ASSERT_NE(real, nullptr);
  std::string expected = real;
  std::free(real);

  std::string abs;
  // "a/b/.." must resolve to the real path of "a". An empty or null name gives -1, and a directory
  // that does not exist gives -2.
  EXPECT_EQ(jx_absolute_dir((t.path() + "/a/b/..").c_str(), abs), 0);
  EXPECT_EQ(abs, expected);
  EXPECT_EQ(jx_absolute_dir("", abs), -1);
  EXPECT_EQ(jx_absolute_dir(nullptr, abs), -1);
  EXPECT_EQ(jx_absolute_dir(t.file("missing").c_str(), abs), -2);
  // The working directory is the same after all the calls, including the failing ones.
  EXPECT_STREQ(jx_getcwd(), cwd_before.c_str());  // never changed
}

}  // namespace

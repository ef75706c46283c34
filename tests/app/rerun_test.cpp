// Re-running from a version directory (-v): a real copy of jx_convert in a
// version tree replaces itself with the executable of another version.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "jx/jx_env.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// A scratch tree: root/base/<versions>, root/work (the current directory)
// and root/home (HOME).
class Tree {
 public:
  // Resolves the scratch directory once, so every path built from root_ is free of symbolic links.
  // Only work and home are made here; base and the version directories appear as programs are
  // installed.
  Tree() : root_(fs::canonical(dir_.path()).string()) {
    fs::create_directories(root_ + "/work");
    fs::create_directories(root_ + "/home");
  }
  const std::string& root() const { return root_; }
  // rel must be relative: it is appended after a slash, so an absolute rel would give a doubled
  // slash below root_ rather than the absolute path.
  std::string path(const std::string& rel) const { return root_ + "/" + rel; }

  // The real program, copied to rel.
  std::string install_jx(const std::string& rel) const {
    std::string p = path(rel);
    fs::create_directories(fs::path(p).parent_path());
    // overwrite_existing lets a case install over a path that already exists. The explicit chmod
    // then sets the mode to 0755 whatever mode the copy ended up with.
    fs::copy_file(JX_CONVERT_BIN, p, fs::copy_options::overwrite_existing);
    ::chmod(p.c_str(), 0755);
    return p;
  }
  // Another "version": a script that shows how it was called.
  std::string install_script(const std::string& rel) const {
    // The script prints its own $0 and then each argument in brackets, and exits with 5. A status
    // of 5 therefore proves the replacement ran, and the bracketed lines show whether an argument
    // with a space arrived whole.
    std::string p = path(rel);
    fs::create_directories(fs::path(p).parent_path());
    jxt::write_file(p,
                    "#!/bin/sh\nprintf 'ran %s\\n' \"$0\"\n"
                    "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\nexit 5\n");
    ::chmod(p.c_str(), 0755);
    return p;
  }
  // Runs with work as the current directory and HOME pointing at home, so relative and home
  // candidates all resolve inside the scratch tree.
  jxt::RunResult run(const std::string& exe, const std::vector<std::string>& args) const {
    return jxt::run(exe, args, path("work"), {"HOME=" + path("home")});
  }

 private:
  // dir_ is declared before root_, so it is built first; the constructor reads dir_.path() to set
  // root_, and swapping these two declarations would read a directory not yet made.
  jxt::TempDir dir_;
  std::string root_;
};

TEST(Rerun, CandidateOrder) {
  struct Case {
    const char* what;
    const char* exe;                    // running program, below root
    std::vector<const char*> scripts;   // versions present, below root
    std::vector<std::string> version;   // the -v arguments (ABS = absolute path prefix)
    std::string found;                  // expected executable ("ROOT/" = below root)
  };
  // The search order the cases pin down is D, then D/bin below the current directory, then the
  // directory holding the running program's version directory, then HOME. In each place the plain
  // directory is tried before its bin. "v" without a dash also counts.
  const std::vector<Case> cases = {
      {"R/D/bin", "base/ver1/bin/jx_convert", {"base/ver2/bin/jx_convert"}, {"-v", "ver2"},
       "ROOT/base/ver2/bin/jx_convert"},
      {"R/D before R/D/bin", "base/ver1/bin/jx_convert",
       {"base/ver2/jx_convert", "base/ver2/bin/jx_convert"}, {"-v", "ver2"},
       "ROOT/base/ver2/jx_convert"},
      {"no bin directory", "base/ver1/jx_convert", {"base/ver2/bin/jx_convert"}, {"-v", "ver2"},
       "ROOT/base/ver2/bin/jx_convert"},
      {"D below the current directory first", "base/ver1/bin/jx_convert",
       {"work/ver2/jx_convert", "base/ver2/bin/jx_convert"}, {"v", "ver2"}, "ver2/jx_convert"},
      {"D/bin", "base/ver1/bin/jx_convert", {"work/ver2/bin/jx_convert", "base/ver2/jx_convert"},
       {"-v", "ver2"}, "ver2/bin/jx_convert"},
      {"home", "base/ver1/bin/jx_convert", {"home/ver2/bin/jx_convert"}, {"-v", "ver2"},
       "ROOT/home/ver2/bin/jx_convert"},
      {"absolute, later -v wins", "base/ver1/bin/jx_convert", {"other/bin/jx_convert"},
       {"-v", "nothing", "-v", "ROOT/other"}, "ROOT/other/bin/jx_convert"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Tree t;
    // Only the four letters of ROOT are replaced and the slash is kept. For example, "ROOT/other"
    // becomes root() + "/other".
    auto expand = [&](std::string s) {
      if (s.rfind("ROOT/", 0) == 0) s = t.root() + s.substr(4);
      return s;
    };
    std::string exe = t.install_jx(c.exe);
    for (const char* s : c.scripts) t.install_script(s);
    // The space inside the first argument checks that it reaches the new program as one argument.
    std::vector<std::string> args = {"in name.ugrid"};
    for (const auto& v : c.version) args.push_back(expand(v));
    args.push_back("out.ugrid");
    const std::string found = expand(c.found);

    auto r = t.run(exe, args);
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.err, "");
    // The JX RERUN line shows the chosen executable followed by the remaining arguments. The -v
    // pair is dropped from what is passed on, and the script's exit status 5 becomes the run's
    // status.
    EXPECT_EQ(r.out, "JX RERUN : " + found + " in name.ugrid out.ugrid\n" + "ran " + found +
                         "\n[in name.ugrid]\n[out.ugrid]\n");
  }
}

TEST(Rerun, MissingVersionDirectory) {
  Tree t;
  std::string exe = t.install_jx("base/ver1/bin/jx_convert");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"a.ugrid", "-v"}, std::vector<std::string>{"v"}}) {
    auto r = t.run(exe, args);
    // Only the low eight bits of an error number survive as an exit status, so 416 shows up as
    // 160.
    EXPECT_EQ(r.status, 416 & 0xFF);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "*** ERROR 416 : command line argument v or -v require a version directory path "
              "name ***\n");
  }
}

TEST(Rerun, NoCandidateListsEveryDirectoryTried) {
  Tree t;
  std::string exe = t.install_jx("base/ver1/bin/jx_convert");
  // Only a file with the running program's own name counts as a candidate, so this file is passed
  // over.
  t.install_script("base/ver2/bin/other_name");  // another program's name is no hit
  auto r = t.run(exe, {"-v", "ver2", "a.ugrid"});
  EXPECT_EQ(r.status, 419 & 0xFF);
  EXPECT_EQ(r.out, "");
  const std::string base = t.path("base"), home = t.path("home");
  // All six directories are listed in search order. Relative names stay relative, while the base
  // and home entries are absolute.
  EXPECT_EQ(r.err,
            "JX RERUN : unable to find executable in any of the following directories\n"
            "         : ver2\n"
            "         : ver2/bin\n"
            "         : " + base + "/ver2\n"
            "         : " + base + "/ver2/bin\n"
            "         : " + home + "/ver2\n"
            "         : " + home + "/ver2/bin\n"
            "*** ERROR 419 : unable to find new executbale ***\n");
}

// The file has the right name but is neither a program nor executable (mode 0644). It is still
// chosen, as the JX RERUN line shows, and the failure comes only when running it, giving 420,
// which is status 164.
TEST(Rerun, NotAnExecutable) {
  Tree t;
  std::string exe = t.install_jx("base/ver1/bin/jx_convert");
  fs::create_directories(t.path("base/ver2/bin"));
  jxt::write_file(t.path("base/ver2/bin/jx_convert"), "not a program\n");
  ::chmod(t.path("base/ver2/bin/jx_convert").c_str(), 0644);
  auto r = t.run(exe, {"-v", "ver2"});
  EXPECT_EQ(r.status, 420 & 0xFF);
  EXPECT_EQ(r.out, "JX RERUN : " + t.path("base/ver2/bin/jx_convert") + "\n");
  EXPECT_EQ(r.err, "*** ERROR 420 : error attempting to run new executable ***\n");
}

TEST(Rerun, WithoutVersionDirectoryNothingHappens) {
  // "-verbose" and "vv" merely contain a v; only an exact v or -v asks for a rerun, so nothing is
  // printed and 0 is returned. The second call, with a count of 1, sees only the program name.
  const char* args[] = {"jx_convert", "a.ugrid", "b.ugrid", "-verbose", "vv"};
  CaptureStdout();
  CaptureStderr();
  EXPECT_EQ(jx_rerun(1, 5, const_cast<char**>(args)), 0);
  EXPECT_EQ(jx_rerun(1, 1, const_cast<char**>(args)), 0);
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_EQ(GetCapturedStderr(), "");
}

}  // namespace

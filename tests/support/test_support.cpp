/*
 * Scratch directories, a process runner and small file helpers for the tests. TempDir creates a
 * unique directory and deletes it recursively when destroyed. run forks a child, sends its
 * standard output and error into files in its own TempDir, optionally changes directory and adds
 * environment entries, then execs the program with no shell. The parent waits and reads both files
 * back. run_jx and the compress helpers build on run.
 */
#include "support/test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace jxt {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/jx_test_XXXXXX";
  // mkdtemp replaces the trailing XXXXXX in place, so tmpl then holds the path it created.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

RunResult run(const std::string& program, const std::vector<std::string>& args,
              const std::string& cwd, const std::vector<std::string>& env) {
  RunResult r;
  // io outlives the child, and its capture files are removed only after the parent has read them.
  TempDir io;
  std::string out_path = io.file("out"), err_path = io.file("err");
  pid_t pid = fork();
  // If fork fails, the result keeps status -1 and empty output.
  if (pid < 0) return r;
  if (pid == 0) {
    int o = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Exit code 127 reports a failed redirection, chdir or exec to the parent as a status.
    if (o < 0 || e < 0) _exit(127);
    dup2(o, 1);
    dup2(e, 2);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    // putenv keeps the pointer itself, which stays valid because env lives until execv replaces
    // the process.
    for (const auto& kv : env) putenv(const_cast<char*>(kv.c_str()));
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  // A child killed by a signal maps to 128 plus the signal number, so SIGKILL (9) gives 137.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  r.out = read_file(out_path);
  r.err = read_file(err_path);
  return r;
}

// JX_CONVERT_BIN in the environment names another build of the program
// (e.g. one with the sanitizers) for the end-to-end tests.
RunResult run_jx(const std::vector<std::string>& args, const std::string& cwd) {
  const char* other = std::getenv("JX_CONVERT_BIN");
  // A non-empty JX_CONVERT_BIN overrides the compiled-in path.
  return run(other != nullptr && *other != '\0' ? other : JX_CONVERT_BIN, args, cwd);
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> dir_entries(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error_code overload, a missing directory gives an empty list instead of throwing.
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool file_exists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  // A trailing newline adds no empty last line, while "a\n\nb" gives "a", "", "b".
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      out.push_back(text.substr(start));
      break;
    }
    out.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return out;
}

std::string data_path(const std::string& rel) { return std::string(JX_TEST_DATA_DIR) + "/" + rel; }
std::string source_path(const std::string& rel) { return std::string(JX_SOURCE_DIR) + "/" + rel; }

std::string system_decompress(const std::string& path) {
  // The length test needs more than 4 characters, so a bare ".bz2" goes to gzip.
  const bool bz2 = path.size() > 4 && path.compare(path.size() - 4, 4, ".bz2") == 0;
  RunResult r = run(bz2 ? "/bin/bzip2" : "/bin/gzip", {"-dc", path});
  // A failing tool and an empty output both return "".
  return r.status == 0 ? r.out : std::string();
}

std::string system_compress(const std::string& tool, const std::string& path) {
  RunResult r = run(tool, {"-c", path});
  return r.status == 0 ? r.out : std::string();
}

std::string case_name(const std::string& text) {
  std::string name;
  for (char c : text)
    name += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_';
  return name.empty() ? "empty" : name;
}

}  // namespace jxt

// Shared helpers of the test suites: scratch directories, running the real
// jx_convert binary, and file contents.
#pragma once

#include <string>
#include <vector>

namespace jxt {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct RunResult {
  int status = -1;      // exit status as the shell shows it (0..255)
  std::string out;      // standard output
  std::string err;      // standard error
};

// Runs a program with arguments (no shell) in directory cwd (empty: the
// current one), with optional extra environment entries "NAME=value".
RunResult run(const std::string& program, const std::vector<std::string>& args,
              const std::string& cwd = "", const std::vector<std::string>& env = {});

// Runs the jx_convert binary of this build.
RunResult run_jx(const std::vector<std::string>& args, const std::string& cwd = "");

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);
// Every entry of a directory (hidden ones too), sorted; empty when there is
// no such directory.
std::vector<std::string> dir_entries(const std::string& dir);

// Splits text into lines (without their line ends).
std::vector<std::string> lines(const std::string& text);

// The bytes of a compressed file as the system's own gzip or bzip2 (by the
// name's suffix) decompresses them ("" when the tool fails), and a file
// compressed by the system's tool with its default level.
std::string system_decompress(const std::string& path);
std::string system_compress(const std::string& tool, const std::string& path);

// A test case name made of text: every byte other than a letter or digit
// becomes "_", and an empty text "empty" (parameterised tests name their
// rows with it, so that a failure says which row failed).
std::string case_name(const std::string& text);

// Path of a file in tests/data and in the source tree.
std::string data_path(const std::string& rel);
std::string source_path(const std::string& rel);

}  // namespace jxt

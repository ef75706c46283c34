// A set of output files with fixed names written together (polyMesh, the
// CFD++ files): each goes through the safe-output path (written beside its
// final name), and all are put in place, each old file kept as
// "<name>.bak", only once every one of them is complete.  A failed set
// leaves the old files as they were.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct JxOutput;

class JxOutputSet {
 public:
  JxOutputSet() = default;
  ~JxOutputSet();  // abandons what was not committed
  JxOutputSet(const JxOutputSet&) = delete;
  JxOutputSet& operator=(const JxOutputSet&) = delete;

  // Starts the file path; null after printing open_error_line and the
  // reason.  write_error_line is the file's line for a failed write.
  FILE* open(const std::string& path, const char* open_error_line, const char* write_error_line);
  // Puts every file in place when all streams are sound; else, or when a
  // rename fails, prints the file's write error line (and the reason), gives
  // up the files not yet in place and returns 1.
  int commit();
  // Abandons every file not yet committed.
  void abort();

 private:
  struct File {
    std::string final_name;
    JxOutput* out = nullptr;
    const char* write_error = nullptr;
  };
  std::vector<File> files_;
};

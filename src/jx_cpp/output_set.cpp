// Fixed-name output sets (see jx_cpp_output.h).
//
// Each file is written to a hidden temporary name in its own directory and
// renamed over its final name at commit; an old file is first linked (or,
// where links are not possible, renamed) to "<name>.bak".
#include "jx_cpp/jx_cpp_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "jx/jx_message.h"

namespace {

void say_why(const std::string& path, int errnum) {
  if (errnum != 0) jx_error_message_f("*** %s: %s ***", path.c_str(), std::strerror(errnum));
}

std::string temp_beside(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return dir + "." + base.substr(0, 12) + "XXXXXX";
}

// Keeps an existing regular file as name.bak; 0 or errno.
int back_up(const std::string& name) {
  struct stat st;
  if (stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  const std::string bak = name + ".bak";
  std::string tmp = temp_beside(bak);
  int fd = mkstemp(tmp.data());
  if (fd < 0) return errno;
  close(fd);
  unlink(tmp.c_str());
  if (link(name.c_str(), tmp.c_str()) != 0) {
    // No hard links here: copying would not be atomic; keep the old file by
    // renaming it (the new file takes its place right after).
    return rename(name.c_str(), bak.c_str()) != 0 ? errno : 0;
  }
  if (rename(tmp.c_str(), bak.c_str()) != 0) {
    const int e = errno;
    unlink(tmp.c_str());
    return e;
  }
  return 0;
}

}  // namespace

JxOutputSet::~JxOutputSet() { abort(); }

FILE* JxOutputSet::open(const std::string& path, const char* open_error_line,
                        const char* write_error_line) {
  File f;
  f.final_name = path;
  f.temp_name = temp_beside(path);
  f.write_error = write_error_line;
  const int fd = mkstemp(f.temp_name.data());
  if (fd < 0) {
    const int e = errno;
    jx_error_message(open_error_line);
    say_why(path, e);
    return nullptr;
  }
  // New files get the usual permissions (0666 less the umask).
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  f.stream = fdopen(fd, "wb");
  if (f.stream == nullptr) {
    const int e = errno;
    close(fd);
    unlink(f.temp_name.c_str());
    jx_error_message(open_error_line);
    say_why(path, e);
    return nullptr;
  }
  files_.push_back(f);
  return f.stream;
}

int JxOutputSet::commit() {
  // Every stream complete first: nothing is put in place otherwise.
  for (File& f : files_) {
    errno = 0;
    const bool bad = std::fflush(f.stream) != 0 || std::ferror(f.stream) != 0;
    const int e = errno;
    const bool closed_bad = std::fclose(f.stream) != 0;
    f.stream = nullptr;
    if (bad || closed_bad) {
      const char* line = f.write_error;
      const std::string name = f.final_name;
      abort();
      jx_error_message(line);
      say_why(name, bad ? e : errno);
      return 1;
    }
  }
  for (size_t i = 0; i < files_.size(); ++i) {
    File& f = files_[i];
    int e = back_up(f.final_name);
    if (e == 0 && rename(f.temp_name.c_str(), f.final_name.c_str()) != 0) e = errno;
    if (e != 0) {
      jx_error_message(f.write_error);
      say_why(f.final_name, e);
      for (size_t j = i; j < files_.size(); ++j) unlink(files_[j].temp_name.c_str());
      files_.clear();
      return 1;
    }
  }
  files_.clear();
  return 0;
}

void JxOutputSet::abort() {
  for (File& f : files_) {
    if (f.stream != nullptr) std::fclose(f.stream);
    unlink(f.temp_name.c_str());
  }
  files_.clear();
}

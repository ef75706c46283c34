// Fixed-name output sets (see jx_cpp_output.h), each file through the
// safe-output path.
#include "jx_cpp/jx_cpp_output.h"

#include <cerrno>
#include <cstdio>

#include "jx/jx_message.h"
#include "jx/jx_output.h"

JxOutputSet::~JxOutputSet() { abort(); }

FILE* JxOutputSet::open(const std::string& path, const char* open_error_line,
                        const char* write_error_line) {
  File f;
  f.final_name = path;
  f.write_error = write_error_line;
  if (jx_output_begin(path.c_str(), 0, &f.out) != 0) {
    jx_error_message(open_error_line);
    jx_output_say_why();
    return nullptr;
  }
  files_.push_back(f);
  // The writers of a set fill blocks of their own: the stream hands them
  // straight on instead of copying them through a buffer of its own.
  FILE* stream = jx_output_stream(f.out);
  std::setvbuf(stream, nullptr, _IONBF, 0);
  return stream;
}

int JxOutputSet::commit() {
  // Every stream complete first: nothing is put in place otherwise.
  for (File& f : files_) {
    FILE* stream = jx_output_stream(f.out);
    errno = 0;
    const bool bad = std::fflush(stream) != 0 || std::ferror(stream) != 0;
    const int e = errno;
    if (bad) {
      const char* line = f.write_error;
      const std::string name = f.final_name;
      abort();
      jx_error_message(line);
      if (e != 0) jx_say_why(name.c_str(), e);
      return 1;
    }
  }
  for (size_t i = 0; i < files_.size(); ++i) {
    File& f = files_[i];
    JxOutput* out = f.out;
    f.out = nullptr;
    if (jx_output_commit(out, 1) != 0) {
      jx_error_message(f.write_error);
      jx_output_say_why();
      abort();
      return 1;
    }
  }
  files_.clear();
  return 0;
}

void JxOutputSet::abort() {
  for (File& f : files_)
    if (f.out != nullptr) jx_output_abort(f.out);
  files_.clear();
}

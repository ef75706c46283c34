// Side files written beside a main output: temporary file, then rename.
#include "jx_io/formats/side_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "jx/jx_message.h"

namespace {
std::string temporary_name(const std::string& name) { return name + ".XXXXXX"; }

// Permissions of a newly created file (0666 less the umask).
mode_t new_file_mode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}
}  // namespace

int jx_io_side_file_open(const std::string& name, const char* open_error, SideFile& side) {
  side = SideFile();
  side.Name = name;
  side.Temp_Name = temporary_name(name);
  int fd = ::mkstemp(side.Temp_Name.data());
  if (fd >= 0) {
    ::fchmod(fd, new_file_mode());
    side.Stream = ::fdopen(fd, "wb");
    if (side.Stream == nullptr) {
      ::close(fd);
      ::unlink(side.Temp_Name.c_str());
    }
  }
  if (side.Stream == nullptr) {
    jx_error_message(open_error);
    return 1;
  }
  return 0;
}

int jx_io_side_file_close(SideFile& side, bool ok, const char* write_error) {
  if (side.Stream == nullptr) return 1;
  const std::string& tmp = side.Temp_Name;
  const std::string& name = side.Name;
  bool written = std::fflush(side.Stream) == 0 && !std::ferror(side.Stream);
  if (std::fclose(side.Stream) != 0) written = false;
  side.Stream = nullptr;
  if (ok && written && jx_backup_file(name.c_str()) != -2 &&
      std::rename(tmp.c_str(), name.c_str()) == 0)
    return 0;
  ::unlink(tmp.c_str());
  if (ok) jx_error_message(write_error);
  return 1;
}

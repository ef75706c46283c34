// Process environment: re-running from a version directory, the system type,
// path tests, separator lists and temporary files.
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "jx/jx_alloc.h"
#include "jx/jx_env.h"
#include "jx/jx_message.h"

namespace {

// Longest item a separator list may hold (items live in 512-character slots
// in the list's own format).
constexpr size_t kMaxItem = 511;

// Directory and file name of a path: the file name is the text after the
// last "/", the directory the text before it ("/" for a file in the root,
// empty without any "/").
void split_dir(const std::string& path, std::string& dir, std::string& file) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    dir.clear();
    file = path;
    return;
  }
  dir = slash == 0 ? std::string("/") : path.substr(0, slash);
  file = path.substr(slash + 1);
}

// Base name and extension of a file name: the extension starts at the last
// "." (a name that is only a leading "." has no extension).
void split_ext(const std::string& file, std::string& base, std::string& ext) {
  size_t dot = file.rfind('.');
  if (dot == std::string::npos || dot == 0) {
    base = file;
    ext.clear();
    return;
  }
  base = file.substr(0, dot);
  ext = file.substr(dot);
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The running executable's full path.  The kernel's own record comes first,
// so that a caller-chosen first argument cannot move the version tree; the
// first argument (absolute, relative, or a name found on PATH) is the
// fallback.  Returns false when neither finds a regular file.
bool locate_executable(const char* argv0, std::string& found) {
  std::vector<char> buf(4096);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) break;
    if (static_cast<size_t>(n) < buf.size()) {
      found.assign(buf.data(), static_cast<size_t>(n));
      if (jx_is_file(found.c_str()) == 0) return true;
      break;
    }
    buf.resize(buf.size() * 2);
  }

  std::string arg0 = argv0 ? argv0 : "";
  if (arg0.empty()) return false;
  if (arg0.find('/') != std::string::npos) {
    if (jx_is_file(arg0.c_str()) != 0) return false;
    char* real = ::realpath(arg0.c_str(), nullptr);
    if (!real) return false;
    found = real;
    std::free(real);
    return true;
  }
  // A bare name was found on PATH by whoever started us.
  std::string hit;
  if (jx_find_in_path_list(arg0.c_str(), std::getenv("PATH"), hit) != 0) return false;
  char* real = ::realpath(hit.c_str(), nullptr);
  found = real ? std::string(real) : hit;
  std::free(real);
  return true;
}

// Home directory for the last two candidates: HOME, else the password
// entry; empty when neither is known.
std::string home_dir() {
  const char* h = std::getenv("HOME");
  if (h && *h) return h;
  struct passwd* pw = ::getpwuid(::getuid());
  if (pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  return std::string();
}

}  // namespace

namespace {

bool is_version_option(const char* arg) {
  return std::strcmp(arg, "v") == 0 || std::strcmp(arg, "-v") == 0;
}

// The version directory given with "v" or "-v" (null when none is given) and
// the number of other arguments.  Returns 0 or 416.
int version_dir_argument(int argc, char** argv, const char*& version_dir, int& kept) {
  version_dir = nullptr;
  kept = 0;
  for (int i = 1; i < argc; ++i) {
    if (!is_version_option(argv[i])) {
      ++kept;
      continue;
    }
    if (i + 1 >= argc) {
      jx_error_message(
          "*** ERROR 416 : command line argument v or -v require a version directory path "
          "name ***");
      return 416;
    }
    version_dir = argv[++i];
  }
  return 0;
}

// The directories searched for version d of an executable in exe_dir, in
// order: d, d/bin, then d and d/bin under the base of the executable's tree
// (its directory without the last component, or without the last two when
// the last is "bin"), then under the home directory.  Returns 0, 418 or the
// list split's error.
int version_candidates(const std::string& d, const std::string& exe_dir,
                       std::vector<std::string>& candidates) {
  candidates.push_back(d);
  candidates.push_back(join(d, "bin"));

  if (exe_dir.find('/') == std::string::npos) {
    jx_error_message(
        "*** ERROR 418 : current executable directory path does not follow standard naming "
        "***");
    return 418;
  }
  std::vector<std::string> parts;
  int split = jx_split_list(exe_dir.c_str(), "/", parts);
  if (split > 0) {
    jx_error_message_f("*** ERROR %i: error parsing current executable directory path ***", split);
    return split;
  }
  if (split == 0 && !parts.empty()) {
    size_t drop = parts.back() == "bin" ? 2 : 1;
    size_t keep = parts.size() > drop ? parts.size() - drop : 0;
    std::string root = exe_dir[0] == '/' ? "/" : "";
    for (size_t i = 0; i < keep; ++i) root = join(root, parts[i]);
    candidates.push_back(join(root, d));
    candidates.push_back(join(join(root, d), "bin"));
  }

  std::string home = home_dir();
  if (!home.empty()) {
    candidates.push_back(join(home, d));
    candidates.push_back(join(join(home, d), "bin"));
  }
  return 0;
}

// The executable of version directory d: the running executable's base
// name B (and extension E) looked up as C/B, then C/B+E, in every candidate
// directory C.  Returns 0 (found set), 417, 418, 419 or a list split error.
int locate_new_executable(const char* argv0, const std::string& d, std::string& found) {
  // No extension is added on this platform, so E is usually empty and every
  // candidate is tried as C/B only.
  std::string exe;
  if (!locate_executable(argv0, exe)) {
    jx_error_message("*** ERROR 417 : unable to find current executable ***");
    return 417;
  }
  std::string exe_dir, exe_file, base, ext;
  split_dir(exe, exe_dir, exe_file);
  split_ext(exe_file, base, ext);

  std::vector<std::string> candidates;
  if (int err = version_candidates(d, exe_dir, candidates)) return err;

  for (const std::string& c : candidates) {
    std::string p = join(c, base);
    if (jx_is_file(p.c_str()) == 0 || (!ext.empty() && jx_is_file((p += ext).c_str()) == 0)) {
      found = p;
      return 0;
    }
  }

  std::string tried;
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (i) tried += '\n';
    tried += "         : " + candidates[i];
  }
  jx_error_message("JX RERUN : unable to find executable in any of the following directories");
  jx_error_message(tried);
  jx_error_message("*** ERROR 419 : unable to find new executbale ***");
  return 419;
}

// Runs found with the arguments of argv other than the version option, in
// new_argv (room for them, the name and the final null).  Returns only on
// failure: 420.
int run_new_executable(int print_flag, std::string found, int argc, char** argv,
                       char** new_argv) {
  if (found.find('/') == std::string::npos) found = "./" + found;
  int n = 0;
  new_argv[n++] = found.data();
  for (int i = 1; i < argc; ++i) {
    if (is_version_option(argv[i])) {
      ++i;
      continue;
    }
    new_argv[n++] = argv[i];
  }
  new_argv[n] = nullptr;

  if (print_flag) {
    std::string line = "JX RERUN :";
    for (int i = 0; i < n; ++i) {
      line += ' ';
      line += new_argv[i];
    }
    jx_message(line);
  }

  // The path always holds a "/", so execv runs exactly this file and never
  // searches PATH; no shell is involved.
  std::fflush(nullptr);
  ::execv(found.c_str(), new_argv);
  jx_error_message("*** ERROR 420 : error attempting to run new executable ***");
  return 420;
}

}  // namespace

int jx_rerun(int print_flag, int argc, char** argv) {
  const char* version_dir = nullptr;
  int kept = 0;
  if (int err = version_dir_argument(argc, argv, version_dir, kept)) return err;
  if (!version_dir) return 0;

  int err = 0;
  char** new_argv = static_cast<char**>(
      jx_malloc(&err, static_cast<int64_t>(kept + 2) * static_cast<int64_t>(sizeof(char*))));
  if (err > 0 || !new_argv) {
    jx_error_message("*** ERROR 100411 : unable to allocate space for new argument vector ***");
    return 100411;
  }

  int result = 0;
  try {
    std::string found;
    result = locate_new_executable(argc > 0 ? argv[0] : nullptr, version_dir, found);
    if (result == 0) result = run_new_executable(print_flag, found, argc, argv, new_argv);
  } catch (const std::bad_alloc&) {
    jx_error_message("*** ERROR 100411 : unable to allocate space for new argument vector ***");
    result = 100411;
  }
  jx_free(new_argv);
  return result;
}

int jx_system_type_from(const std::string& sysname, const std::string& machine,
                        std::string& bits, std::string& width, std::string& platform,
                        std::string& family, std::string& suffix, std::string& full) {
  struct Row {
    const char* sys1;
    const char* sys2;    // second system name alternative, or null
    const char* arch1;   // null: any architecture
    const char* arch2;
    const char* bits;
    const char* width;
    const char* platform;
    const char* family;
    const char* suffix;
  };
  // Tested in order: "CYGWIN" before "WIN".  The last Linux row takes any
  // other architecture (ARM, POWER, ...) and names the platform after it.
  static const Row rows[] = {
      {"CYGWIN", "MINGW", nullptr, nullptr, "", "64", "CYGWIN", "CYGWIN", ""},
      {"Linux", nullptr, "i386", "x86_64", "", "-64", "Linux-x86", "Linux", "-64"},
      {"Linux", nullptr, "ia64", nullptr, "", "", "Linux-ia64", "Linux", ""},
      {"Linux", nullptr, nullptr, nullptr, "", "", nullptr, "Linux", ""},
      {"Darwin", nullptr, "i386", nullptr, "", "-64", "MacOSX-x86", "MacOSX", ""},
      {"Darwin", nullptr, "x86_64", nullptr, "", "-64", "MacOSX-x86", "MacOSX", "-64"},
      {"IRIX", "IRIX64", nullptr, nullptr, "", "-64", "IRIX", "IRIX", ""},
      {"SunOS", nullptr, nullptr, nullptr, "", "-64", "SunOS", "SunOS", ""},
      {"WIN", nullptr, nullptr, nullptr, "32", "64", "WIN", "WIN", "32"},
  };
  auto has = [](const std::string& s, const char* t) {
    return t != nullptr && s.find(t) != std::string::npos;
  };

  bits.clear(); width.clear(); platform.clear();
  family.clear(); suffix.clear(); full.clear();
  for (const Row& r : rows) {
    if (!has(sysname, r.sys1) && !has(sysname, r.sys2)) continue;
    if (r.arch1 && !has(machine, r.arch1) && !has(machine, r.arch2)) continue;
    bits = r.bits;
    width = r.width;
    platform = r.platform ? std::string(r.platform) : "Linux-" + machine;
    family = r.family;
    suffix = r.suffix;
    full = platform + suffix;
    return 0;
  }
  return -1;
}

int jx_system_type(std::string& bits, std::string& width, std::string& platform,
                   std::string& family, std::string& suffix, std::string& full) {
  struct utsname u {};
  if (::uname(&u) != 0) {
    bits.clear(); width.clear(); platform.clear();
    family.clear(); suffix.clear(); full.clear();
    return -1;
  }
  return jx_system_type_from(u.sysname, u.machine, bits, width, platform, family, suffix, full);
}

int jx_file_exists(const char* path, int repeat_code) {
  if (!path) return -1;
  int attempts = repeat_code == 1 ? 1000 : repeat_code >= 2 ? repeat_code : 1;
  struct stat st {};
  for (int i = 0; i < attempts; ++i)
    if (::stat(path, &st) == 0) return 0;
  return -1;
}

int jx_is_directory(const char* path) {
  struct stat st {};
  if (!path || ::stat(path, &st) != 0) return -1;
  return S_ISDIR(st.st_mode) ? 0 : -1;
}

int jx_is_file(const char* path) {
  struct stat st {};
  if (!path || ::stat(path, &st) != 0) return -1;
  return S_ISREG(st.st_mode) ? 0 : -1;
}

int jx_split_list(const char* text, const char* separator, std::vector<std::string>& items) {
  items.clear();
  if (!text || !separator || !*separator) return -1;
  const std::string s = text;
  const std::string sep = separator;
  if (s.find(sep) == std::string::npos) return -1;

  try {
    size_t start = 0;
    for (;;) {
      size_t at = s.find(sep, start);
      size_t end = at == std::string::npos ? s.size() : at;
      if (end > start) {
        if (end - start > kMaxItem) {
          items.clear();
          jx_error_message("*** ERROR 414 : character string too long ***");
          return 414;
        }
        items.emplace_back(s, start, end - start);
      }
      if (at == std::string::npos) break;
      start = at + sep.size();
    }
  } catch (const std::bad_alloc&) {
    items.clear();
    jx_error_message("*** ERROR 100408 : unable to allocate space for items in list ***");
    return 100408;
  }
  return 0;
}

int jx_find_in_path_list(const char* file_name, const char* list, std::string& path) {
  if (!file_name || !*file_name || !list) return -1;
  // A list without any ":" is one directory; empty entries are skipped
  // rather than taken as the current directory.
  std::vector<std::string> dirs;
  int r = jx_split_list(list, ":", dirs);
  if (r == -1) {
    if (!*list) return -1;
    dirs.assign(1, list);
  } else if (r != 0) {
    return -1;
  }
  for (const std::string& d : dirs) {
    std::string p = join(d, file_name);
    if (jx_is_file(p.c_str()) == 0) {
      path = p;
      return 0;
    }
  }
  return -1;
}

const char* jx_getcwd() {
  static std::string cwd;
  std::vector<char> buf(512);
  for (;;) {
    if (::getcwd(buf.data(), buf.size())) {
      cwd = buf.data();
      break;
    }
    if (errno != ERANGE) {
      cwd.clear();
      break;
    }
    buf.resize(buf.size() * 2);
  }
  return cwd.c_str();
}

int jx_absolute_dir(const char* dir, std::string& absolute) {
  if (!dir || !*dir) return -1;
  // Resolved by name, never by changing the current directory.
  if (jx_is_directory(dir) != 0) return -2;
  char* real = ::realpath(dir, nullptr);
  if (!real) return -2;
  absolute = real;
  std::free(real);
  return 0;
}

const char* jx_tmp_dir_from_env() {
  for (const char* name : {"TMP", "TEMP", "TMPDIR"}) {
    const char* v = std::getenv(name);
    if (v && *v) return v;
  }
  return "/tmp";
}

FILE* jx_open_unique_tmp(std::string& path_template) {
  // mkstemp creates the file exclusively (mode 0600), so nobody can plant a
  // link under the chosen name; the name is removed at once and the file
  // lives only as long as the stream.
  int fd = ::mkstemp(path_template.data());
  if (fd < 0) return nullptr;
  ::unlink(path_template.c_str());
  FILE* f = ::fdopen(fd, "w+b");
  if (!f) ::close(fd);
  return f;
}

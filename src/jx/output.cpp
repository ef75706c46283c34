// Safe output (see jx_output.h): temporary file beside the final name,
// rename into place, backup by link, removal of the temporary file on
// failure and on SIGINT, SIGTERM and SIGHUP.
#include "jx/jx_output.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "jx/jx_alloc.h"
#include "jx/jx_message.h"

struct JxOutput {
  std::string Final_Name;   // as given
  std::string Target;       // the file replaced (a symlink's target)
  std::string Dir;          // directory of Target
  std::string Tmp_Path;     // named temporary file ("" while unnamed)
  int Named = 0;            // named form
  int Direct = 0;           // device or FIFO written directly
  int Unnamed = 0;          // O_TMPFILE: no name until commit
  int Fd = -1;              // descriptor of the temporary file (stream form)
  int Slot = -1;            // signal cleanup slot of Tmp_Path
  mode_t Mode = 0666;       // permission bits of the result
  int Seen = 0;             // a regular file was at Target at begin
  dev_t Seen_Dev = 0;       // and its identity
  ino_t Seen_Ino = 0;
  FILE* File = nullptr;     // file stream (stream form)
  FILE* Wrapper = nullptr;  // stream put in front of File, or null
  char* Buffer = nullptr;   // stdio buffer of File
};

namespace {

// The output stream's buffer: items swapped into it are still in the core's
// cache when the kernel copies them out.
constexpr size_t kStreamBuffer = size_t{256} << 10;
constexpr int kNameMax = 255;   // longest name of one directory entry
constexpr int kShortName = 12;  // bytes of the final name in a hidden name
constexpr int kMaxLinks = 40;   // symlinks followed before ELOOP

// ---- signal cleanup ------------------------------------------------------
// Paths of the named temporary files, removed by the handler.  A slot is
// filled before it is marked used and unmarked before it is reused, so the
// handler only ever sees whole paths.

constexpr int kSlots = 32;
char g_slot_path[kSlots][PATH_MAX];
volatile sig_atomic_t g_slot_used[kSlots];
bool g_handlers_set = false;
int g_use_unnamed = 1;

extern "C" void remove_temporaries(int sig) {
  for (int i = 0; i < kSlots; ++i)
    if (g_slot_used[i]) ::unlink(g_slot_path[i]);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void set_handlers() {
  if (g_handlers_set) return;
  g_handlers_set = true;
  const int sigs[] = {SIGINT, SIGTERM, SIGHUP};
  for (int sig : sigs) {
    struct sigaction old{};
    if (::sigaction(sig, nullptr, &old) != 0) continue;
    // An ignored signal cannot end the process; a handler of someone else
    // stays in charge.
    if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
    struct sigaction act{};
    act.sa_handler = remove_temporaries;
    sigemptyset(&act.sa_mask);
    for (int s : sigs) sigaddset(&act.sa_mask, s);
    ::sigaction(sig, &act, nullptr);
  }
}

// Holds off the three signals while a file is created and its slot
// claimed, so the handler never sees a slot without its file or a file
// without its slot.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    ::sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

int claim_slot(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (g_slot_used[i]) continue;
    std::memcpy(g_slot_path[i], path.c_str(), path.size() + 1);
    g_slot_used[i] = 1;
    return i;
  }
  return -1;
}

void release_slot(int& slot) {
  if (slot >= 0) g_slot_used[slot] = 0;
  slot = -1;
}

// ---- names ---------------------------------------------------------------

std::string dir_of(const std::string& path) {
  size_t k = path.rfind('/');
  if (k == std::string::npos) return ".";
  if (k == 0) return "/";
  return path.substr(0, k);
}

std::string base_of(const std::string& path) {
  size_t k = path.rfind('/');
  return k == std::string::npos ? path : path.substr(k + 1);
}

// "<dir>/.<start of name>" : the fixed front of a hidden name.
std::string hidden_front(const std::string& target) {
  std::string base = base_of(target);
  size_t first = base.find_first_not_of('.');
  std::string start = first == std::string::npos ? std::string() : base.substr(first, kShortName);
  return dir_of(target) + "/." + start;
}

// The last suffix of the name (".meshb"), kept by the named form so that a
// library that picks its layout by suffix writes the right one.
std::string last_suffix(const std::string& target) {
  std::string base = base_of(target);
  size_t k = base.rfind('.');
  if (k == std::string::npos || k == 0 || base.size() - k > 16) return "";
  return base.substr(k);
}

unsigned next_random() {
  static unsigned state = 0;
  if (state == 0)
    state = static_cast<unsigned>(::getpid()) * 2654435761u ^
            static_cast<unsigned>(std::time(nullptr)) ^ 0x9e3779b9u;
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

std::string random_tail() {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string t(6, 'x');
  for (char& c : t) c = kChars[next_random() % 62];
  return t;
}

// Gives existing a second, hidden name in its directory (a fresh one), in
// a cleanup slot.  Returns 0 or errno.
int link_hidden(const std::string& existing, const std::string& front, int follow,
                std::string& hidden, int& slot) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = front + random_tail();
    SignalsHeld held;
    int rc = follow ? ::linkat(AT_FDCWD, existing.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW)
                    : ::link(existing.c_str(), name.c_str());
    if (rc == 0) {
      hidden = name;
      slot = claim_slot(name);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

mode_t process_umask() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// Follows symlinks from name to the file they end at (which need not
// exist).  Returns 0 with target and, when it exists, its status in st
// (exists 1), or errno.
int resolve_target(const std::string& name, std::string& target, struct stat& st, int& exists) {
  std::string p = name;
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    if (::lstat(p.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      target = p;
      exists = 0;
      return 0;
    }
    if (!S_ISLNK(st.st_mode)) {
      target = p;
      exists = 1;
      return 0;
    }
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
    ssize_t n = ::readlink(p.c_str(), link.data(), link.size());
    if (n < 0) return errno;
    if (static_cast<size_t>(n) >= link.size()) return ENAMETOOLONG;
    link.resize(static_cast<size_t>(n));
    p = (!link.empty() && link[0] == '/') ? link : dir_of(p) + "/" + link;
  }
  return ELOOP;
}

// ---- failure reasons -----------------------------------------------------

std::string g_why_path;
int g_why_errno = 0;
int g_backup_failed = 0;

int fail(const JxOutput* out, const std::string& path, int e) {
  (void)out;
  if (e == 0) e = EIO;
  g_why_path = path;
  g_why_errno = e;
  return e;
}

// The name as shown on the terminal: non-printable bytes become "?".
std::string printable(const std::string& text) {
  std::string s = text;
  for (char& c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) c = '?';
  }
  return s;
}

void free_output(JxOutput* out) {
  release_slot(out->Slot);
  jx_free(out->Buffer);
  delete out;
}

// Closes the wrapper and the file stream; 0 or errno of the first failure.
int close_streams(JxOutput* out) {
  int e = 0;
  if (out->Wrapper != nullptr) {
    errno = 0;
    if (std::fclose(out->Wrapper) != 0) e = errno ? errno : EIO;
    out->Wrapper = nullptr;
  }
  if (out->File != nullptr) {
    errno = 0;
    if (std::fflush(out->File) != 0 && e == 0) e = errno ? errno : EIO;
    if (std::ferror(out->File) && e == 0) e = EIO;
    errno = 0;
    if (std::fclose(out->File) != 0 && e == 0) e = errno ? errno : EIO;
    out->File = nullptr;
    out->Fd = -1;
  }
  return e;
}

// Keeps the file at target as target.bak: a second name by link, then a
// rename over the old backup (a rename replaces a symlink planted under
// the backup name instead of writing through it).  Without hard links the
// old file is renamed to the backup name.
int make_backup(const std::string& target) {
  const std::string bak = target + ".bak";
  if (base_of(bak).size() > static_cast<size_t>(kNameMax)) return ENAMETOOLONG;
  std::string hidden;
  int slot = -1;
  int e = link_hidden(target, hidden_front(target), 0, hidden, slot);
  if (e == 0) {
    if (std::rename(hidden.c_str(), bak.c_str()) != 0) {
      e = errno;
      ::unlink(hidden.c_str());
    }
    release_slot(slot);
    return e;
  }
  if (e == EPERM || e == EOPNOTSUPP || e == EMLINK || e == ENOSYS) {
    if (std::rename(target.c_str(), bak.c_str()) != 0) return errno;
    return 0;
  }
  return e;
}

// The backup and replace step of one directory runs under an exclusive
// advisory lock on the directory itself (no lock file), so that two outputs
// of the same name never interleave their backup and rename.  Returns the
// descriptor to unlock with (-1 where the directory cannot be locked: the
// step then runs unlocked).
int lock_directory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    ::close(fd);
    return -1;
  }
  return fd;
}

void unlock_directory(int fd) {
  if (fd >= 0) ::close(fd);  // closing the descriptor releases the lock
}

// 1 when the file at the target is no longer the one there at begin and
// the backup already holds that one: another output of the same name was
// put in place meanwhile and kept the older file.  The backup then stays
// (it holds the file that was there before this output), and the other
// output's file is replaced without being kept.
int kept_by_another(const JxOutput* out, const struct stat& now) {
  if (!out->Seen || (now.st_dev == out->Seen_Dev && now.st_ino == out->Seen_Ino)) return 0;
  struct stat bak{};
  if (::lstat((out->Target + ".bak").c_str(), &bak) != 0) return 0;
  return bak.st_dev == out->Seen_Dev && bak.st_ino == out->Seen_Ino;
}

int begin_direct(JxOutput* out) {
  out->Direct = 1;
  if (out->Named) return 0;
  out->File = std::fopen(out->Target.c_str(), "wb");
  if (out->File == nullptr) return fail(out, out->Final_Name, errno);
  return 0;
}

int begin_temporary(JxOutput* out) {
  const std::string front = hidden_front(out->Target);
  const std::string suffix = out->Named ? last_suffix(out->Target) : std::string();

  // Stream form: an unnamed file where the file system has them; its
  // content is reached through /proc at commit to give it a name.
  if (!out->Named && g_use_unnamed && ::access("/proc/self/fd", X_OK) == 0) {
    int fd = ::open(out->Dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      out->Fd = fd;
      out->Unnamed = 1;
    }
  }
  if (out->Fd < 0) {
    int fd = -1;
    std::string path;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      path = front + random_tail() + suffix;
      SignalsHeld held;
      fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
      if (fd >= 0) out->Slot = claim_slot(path);
      else if (errno != EEXIST) break;
    }
    if (fd < 0) return fail(out, out->Final_Name, errno);
    out->Tmp_Path = path;
    if (out->Named) {
      ::close(fd);
      return 0;
    }
    out->Fd = fd;
  }
  out->File = ::fdopen(out->Fd, "wb");
  if (out->File == nullptr) {
    int e = errno;
    ::close(out->Fd);
    out->Fd = -1;
    if (!out->Tmp_Path.empty()) ::unlink(out->Tmp_Path.c_str());
    return fail(out, out->Final_Name, e);
  }
  // A buffer mapped on its own: the writer of a big file maps all its
  // pages in one call (jx_stream_prefault) instead of a fault per page.
  out->Buffer = static_cast<char*>(jx_malloc_buffer(kStreamBuffer));
  if (out->Buffer != nullptr) std::setvbuf(out->File, out->Buffer, _IOFBF, kStreamBuffer);
  return 0;
}

}  // namespace

int jx_output_begin(const char* final_name, int named, JxOutput** out_ptr) {
  *out_ptr = nullptr;
  g_why_errno = 0;
  JxOutput* out = new (std::nothrow) JxOutput;
  if (out == nullptr) return fail(nullptr, final_name, ENOMEM);
  out->Final_Name = final_name;
  out->Named = named ? 1 : 0;

  // Where the output goes and what is there now.
  struct stat st{};
  int exists = 0;
  if (int e = resolve_target(out->Final_Name, out->Target, st, exists)) {
    delete out;
    return fail(nullptr, final_name, e);
  }
  out->Dir = dir_of(out->Target);
  int e = 0;
  if (exists && S_ISDIR(st.st_mode)) {
    e = fail(out, out->Final_Name, EISDIR);
  } else if (exists && S_ISSOCK(st.st_mode)) {
    e = fail(out, out->Final_Name, ENXIO);
  } else if (exists && !S_ISREG(st.st_mode)) {
    e = begin_direct(out);
  } else {
    out->Mode = exists ? (st.st_mode & 07777) : (0666 & ~process_umask());
    out->Seen = exists;
    out->Seen_Dev = st.st_dev;
    out->Seen_Ino = st.st_ino;
    set_handlers();
    e = begin_temporary(out);
  }
  if (e != 0) {
    free_output(out);
    return e;
  }
  *out_ptr = out;
  return 0;
}

FILE* jx_output_stream(JxOutput* out) {
  if (out == nullptr) return nullptr;
  return out->Wrapper != nullptr ? out->Wrapper : out->File;
}

FILE* jx_output_file_stream(JxOutput* out) { return out == nullptr ? nullptr : out->File; }

void jx_output_set_stream(JxOutput* out, FILE* wrapper) {
  if (out != nullptr) out->Wrapper = wrapper;
}

const char* jx_output_path(JxOutput* out) {
  if (out == nullptr) return "";
  if (out->Named && !out->Direct) return out->Tmp_Path.c_str();
  return out->Direct ? out->Target.c_str() : out->Final_Name.c_str();
}

int jx_output_is_direct(JxOutput* out) { return out != nullptr && out->Direct; }

int jx_output_commit(JxOutput* out, int backup) {
  if (out == nullptr) return 0;
  g_why_errno = 0;
  g_backup_failed = 0;

  // A device or FIFO: only the stream to close.
  if (out->Direct) {
    int e = close_streams(out);
    if (e != 0) fail(out, out->Final_Name, e);
    free_output(out);
    return e;
  }

  // Finish the content: close the streams, set the permission bits, and
  // give an unnamed file its hidden name.
  int e = 0;
  if (out->Wrapper != nullptr) {
    errno = 0;
    if (std::fclose(out->Wrapper) != 0) e = errno ? errno : EIO;
    out->Wrapper = nullptr;
  }
  if (e == 0 && out->File != nullptr) {
    errno = 0;
    if (std::fflush(out->File) != 0) e = errno ? errno : EIO;
    else if (std::ferror(out->File)) e = EIO;
  }
  if (e == 0 && out->Fd >= 0 && ::fchmod(out->Fd, out->Mode) != 0) e = errno;
  if (e == 0 && out->Named && ::chmod(out->Tmp_Path.c_str(), out->Mode) != 0) e = errno;
  if (e == 0 && out->Unnamed) {
    const std::string proc = "/proc/self/fd/" + std::to_string(out->Fd);
    e = link_hidden(proc, hidden_front(out->Target), 1, out->Tmp_Path, out->Slot);
  }
  if (int c = close_streams(out); e == 0) e = c;

  // The old file to the backup, the new one into place, under the lock of
  // the directory.
  const int lock = e == 0 ? lock_directory(out->Dir) : -1;
  if (e == 0 && backup) {
    struct stat st{};
    if (::lstat(out->Target.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        !kept_by_another(out, st)) {
      e = make_backup(out->Target);
      if (e != 0) {
        unlock_directory(lock);
        g_backup_failed = 1;
        fail(out, out->Target + ".bak", e);
        if (!out->Tmp_Path.empty()) ::unlink(out->Tmp_Path.c_str());
        free_output(out);
        return e;
      }
    }
  }
  if (e == 0 && std::rename(out->Tmp_Path.c_str(), out->Target.c_str()) != 0) e = errno;
  unlock_directory(lock);
  if (e != 0) {
    fail(out, out->Final_Name, e);
    if (!out->Tmp_Path.empty()) ::unlink(out->Tmp_Path.c_str());
  }
  free_output(out);
  return e;
}

void jx_output_use_unnamed(int on) { g_use_unnamed = on ? 1 : 0; }

int jx_output_backup_failed() { return g_backup_failed; }

void jx_output_abort(JxOutput* out) {
  if (out == nullptr) return;
  const int saved = errno;
  close_streams(out);
  if (!out->Direct && !out->Tmp_Path.empty()) ::unlink(out->Tmp_Path.c_str());
  free_output(out);
  errno = saved;
}

void jx_output_say_why() {
  if (g_why_errno == 0) return;
  jx_say_why(g_why_path.c_str(), g_why_errno);
  g_why_errno = 0;
}

void jx_say_why(const char* path, int errnum) {
  jx_error_message_f("*** %s: %s ***", printable(path).c_str(), std::strerror(errnum));
}

int jx_check_input_regular(const char* name, int family) {
  struct stat st{};
  if (::stat(name, &st) != 0 || S_ISREG(st.st_mode)) return 0;
  const char* kind = S_ISDIR(st.st_mode)    ? "directory"
                     : S_ISFIFO(st.st_mode) ? "FIFO"
                     : S_ISCHR(st.st_mode)  ? "character device"
                     : S_ISBLK(st.st_mode)  ? "block device"
                     : S_ISSOCK(st.st_mode) ? "socket"
                                            : "special file";
  if (family != 0)
    jx_error_message_f("*** ERROR %i : input file %s is a %s, not a regular file ***", family,
                       printable(name).c_str(), kind);
  else
    jx_error_message_f("*** ERROR : input file %s is a %s, not a regular file ***",
                       printable(name).c_str(), kind);
  return family != 0 ? family : 1;
}

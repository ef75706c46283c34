// Message output, paragraphs, CPU time, date texts and backup copies.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "jx/jx_message.h"
#include "jx/jx_env.h"

namespace {
// Set to 1 by the text "TURN_OFF_jx_error_message_OUTPUT" and back to 0 by
// "TURN_ON_jx_error_message_OUTPUT"; while it is 1, jx_error_message prints nothing.
int g_error_off = 0;
int g_message_off = 0;
// A negative mark means jx_cpu_time has not run yet, so its first call measures from itself and
// reports 0.
double g_cpu_mark = -1.0;

// Formats into a 512-byte stack buffer first. A longer result, say 600 characters, gets n = 600 ≥
// 512, so the string is resized to 600 and formatted again from the copy ap2, because the first
// vsnprintf used up ap.
std::string vformat(const char* format, va_list ap) {
  va_list ap2;
  va_copy(ap2, ap);
  char small[512];
  int n = std::vsnprintf(small, sizeof small, format, ap);
  std::string out;
  // A negative count is a formatting error; the caller then gets an empty string.
  if (n < 0) {
    va_end(ap2);
    return out;
  }
  if (static_cast<size_t>(n) < sizeof small) {
    out.assign(small, static_cast<size_t>(n));
  } else {
    out.resize(static_cast<size_t>(n));
    // The size given is out.size() + 1 so that vsnprintf's terminating NUL lands on the string's
    // own end and not past it.
    std::vsnprintf(out.data(), out.size() + 1, format, ap2);
  }
  va_end(ap2);
  return out;
}
}  // namespace

int jx_error_message(const char* text) {
  // The two control texts only switch the output flag and are never printed themselves.
  if (std::strcmp(text, "TURN_OFF_jx_error_message_OUTPUT") == 0) {
    g_error_off = 1;
    return 0;
  }
  if (std::strcmp(text, "TURN_ON_jx_error_message_OUTPUT") == 0) {
    g_error_off = 0;
    return 0;
  }
  if (g_error_off) return 0;
  std::fputs(text, stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  return 0;
}

// Same switching and printing as jx_error_message, but to stdout with its own flag and control
// texts.
int jx_message(const char* text) {
  if (std::strcmp(text, "TURN_OFF_jx_message_OUTPUT") == 0) {
    g_message_off = 1;
    return 0;
  }
  if (std::strcmp(text, "TURN_ON_jx_message_OUTPUT") == 0) {
    g_message_off = 0;
    return 0;
  }
  if (g_message_off) return 0;
  std::fputs(text, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  return 0;
}

std::string jx_format(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string s = vformat(format, ap);
  va_end(ap);
  return s;
}

int jx_message_f(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string s = vformat(format, ap);
  va_end(ap);
  return jx_message(s.c_str());
}

int jx_error_message_f(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string s = vformat(format, ap);
  va_end(ap);
  return jx_error_message(s.c_str());
}

// Wraps the words of text into lines of at most about 80 columns, each starting with indent
// spaces. A lone ";" forces a break before the next word. A lone "^" switches on or off three
// extra spaces on the lines that start after a break.
void jx_message_paragraph(int indent, const char* text) {
  if (indent < 0) indent = 0;
  const std::string base(static_cast<size_t>(indent), ' ');
  const char* extra = "   ";

  std::string line = base;
  int column = indent;
  bool extra_on = false;
  bool pending = false;

  const char* p = text;
  while (*p) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    const char* w = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    size_t len = static_cast<size_t>(p - w);

    // A column counts each word plus the one space after it, so every printed line ends with a
    // space.
    column += static_cast<int>(len) + 1;
    bool width_break = column > 80;
    // break_due is taken before this token's marker handling, so a pending ";" still breaks at a
    // following "^". For indent 2 and "a ; b", "a" brings the column to 4, ";" sets pending, and
    // "b" breaks the line: "  a " is printed and "  b " starts.
    bool break_due = width_break || pending;

    if (len == 1 && *w == ';') {
      // A ";" that overflows the width already breaks here, so it does not also force a second
      // break.
      if (!width_break) pending = true;
      len = 0;
    } else if (len == 1 && *w == '^') {
      extra_on = !extra_on;
      pending = false;
      len = 0;
    } else {
      pending = false;
    }

    if (break_due) {
      jx_message(line.c_str());
      line = base;
      column = indent + static_cast<int>(len) + 1;
      if (extra_on) {
        line += extra;
        column += 3;
      }
    }
    if (len != 0) {
      line.append(w, len);
      line += ' ';
    }
  }
  // With indent 0 and no words the line stays empty and nothing is printed.
  if (!line.empty()) jx_message(line.c_str());
}

void jx_cpu_time(const char* label) {
  // clock() gives the process's CPU time, not wall time.
  double now = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
  if (g_cpu_mark < 0.0) g_cpu_mark = now;
  double dt = now - g_cpu_mark;
  // A negative difference, which clock() wrapping round could give, is shown as 0.
  if (dt < 0.0) dt = 0.0;
  g_cpu_mark = now;
  // A null or empty label only moves the mark, which starts a new interval without printing.
  if (label == nullptr || label[0] == '\0') return;
  // The unit follows the size: 42 s prints as 42.000 seconds, 90 s as 1.500 minutes, and 7200 s as
  // 2.000 hours.
  if (dt < 60.0)
    jx_message_f("%s CPU Time          =%10.3f   seconds", label, dt);
  else if (dt < 3600.0)
    jx_message_f("%s CPU Time          =%10.3f   minutes", label, dt / 60.0);
  else
    jx_message_f("%s CPU Time          =%10.3f     hours", label, dt / 3600.0);
}

// date receives "dd Mon yyyy" (11 characters plus NUL) and time_text "hh:mm:ss" (8 plus NUL).
void jx_date_time(char date[12], char time_text[9]) {
  static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::time_t t = std::time(nullptr);
  std::tm tmv{};
  localtime_r(&t, &tmv);
  // Formatted in full, then cut to the 12- and 9-character fields.
  std::string d = jx_format("%02i %s %i", tmv.tm_mday, months[tmv.tm_mon % 12], tmv.tm_year + 1900);
  std::string tt = jx_format("%02i:%02i:%02i", tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
  // substr keeps at most 11 characters, so a year longer than four digits is cut instead of
  // overflowing date.
  std::snprintf(date, 12, "%s", d.substr(0, 11).c_str());
  std::snprintf(time_text, 9, "%s", tt.substr(0, 8).c_str());
}

// Returns 0 once file_name.bak holds a copy. It returns -1 when jx_file_exists or jx_is_file
// reports a nonzero result for the file, and -2 when opening, copying, closing or renaming fails.
int jx_backup_file(const char* file_name) {
  std::string bak = std::string(file_name) + ".bak";
  if (jx_file_exists(file_name, 0) != 0) return -1;
  // Only regular files are copied: a device or a FIFO named as output has
  // nothing to keep, and copying /dev/zero would never end.
  if (jx_is_file(file_name) != 0) return -1;

  // Copy into a scratch name beside the backup, then rename it over the
  // backup: a failed copy never leaves a short .bak in place of a good one.
  int in = ::open(file_name, O_RDONLY);
  if (in < 0) return -2;
  // mkstemp replaces the six X's and creates the file with mode 0600 in the same directory as the
  // backup, so the rename below stays on one file system.
  std::string tmp = bak + ".XXXXXX";
  int out = ::mkstemp(tmp.data());
  if (out < 0) {
    ::close(in);
    return -2;
  }
  bool ok = true;
  // The 64 KiB copy buffer is static, so it is not placed on the stack.
  static char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0) { ok = false; break; }
    if (n == 0) break;
    ssize_t off = 0;
    // write may take only part of the block; the loop keeps writing until all n bytes are out.
    while (off < n) {
      ssize_t m = ::write(out, buf + off, static_cast<size_t>(n - off));
      if (m <= 0) { ok = false; break; }
      off += m;
    }
    if (!ok) break;
  }
  struct stat st{};
  // The copy takes the source's permission bits in place of mkstemp's 0600.
  if (::fstat(in, &st) == 0) ::fchmod(out, st.st_mode & 07777);
  ::close(in);
  // An error at close can report data that failed to reach the file, so it counts as a failed
  // copy.
  if (::close(out) != 0) ok = false;
  // rename replaces any old .bak in one step. On any failure the scratch file is removed, and the
  // old backup is left untouched.
  if (!ok || std::rename(tmp.c_str(), bak.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return -2;
  }
  // Returns 0 as soon as jx_file_exists reports the backup with a zero result, checking at most
  // 1000 times.
  for (int i = 0; i < 1000; ++i)
    if (jx_file_exists(bak.c_str(), 0) == 0) return 0;
  return -2;
}

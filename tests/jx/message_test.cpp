// Message switches, wrapped paragraphs, CPU time lines and backup copies.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "jx/jx_message.h"
#include "support/test_support.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// Messages and error messages are switched off and on separately, and the switch texts themselves
// are never printed. An error still appears while messages are off. Only the exact switch text
// counts; a trailing blank makes it an ordinary line.
TEST(Message, SwitchesAreNeverPrintedAndAreIndependent) {
  CaptureStdout();
  CaptureStderr();
  jx_message("one");
  jx_message("TURN_OFF_jx_message_OUTPUT");
  jx_message("hidden");
  jx_error_message("*** ERROR 609 : still shown ***");
  jx_message("TURN_ON_jx_message_OUTPUT");
  jx_message("two");
  jx_error_message("TURN_OFF_jx_error_message_OUTPUT");
  jx_error_message("*** ERROR 610 : hidden ***");
  jx_message("three");
  jx_error_message("TURN_ON_jx_error_message_OUTPUT");
  jx_error_message("*** ERROR 611 : shown ***");
  // Only the exact texts switch: a look-alike is an ordinary line.
  jx_message("TURN_OFF_something");
  jx_message("TURN_OFF_jx_message_OUTPUT ");
  // Outside text is never a format.
  jx_message_f("%s", "100%s %n");
  std::string out = GetCapturedStdout();
  std::string err = GetCapturedStderr();
  EXPECT_EQ(out,
            "one\ntwo\nthree\nTURN_OFF_something\nTURN_OFF_jx_message_OUTPUT \n100%s %n\n");
  EXPECT_EQ(err, "*** ERROR 609 : still shown ***\n*** ERROR 611 : shown ***\n");
}

// An argument of 3000 characters comes out whole, followed by one newline.
TEST(Message, FormattedLinesAreNeverCut) {
  std::string long_name(3000, 'x');
  CaptureStdout();
  jx_message_f("JX_IO    : Grid File Name    = %s", long_name.c_str());
  EXPECT_EQ(GetCapturedStdout(), "JX_IO    : Grid File Name    = " + long_name + "\n");
}

struct ParagraphCase {
  const char* name;
  int indent;
  std::string text;
  std::vector<std::string> lines;
};

// Builds a run of n copies of c.
std::string word(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// ";" forces a line break, and "; ;" gives an empty line. Runs of blanks and tabs collapse, and
// each word is followed by one space. A line holds at most 80 columns, counting that space:
// 39+1+39+1 = 80 fits, while 39+1+40+1 = 81 breaks. The indent counts too: 27+2+51+1 = 81, so the
// y word moves to the next line. "^" switches a three-column indent on and off for the lines after
// it, and takes two columns even when it causes no break. A word longer than the line is never
// cut.
TEST(Message, ParagraphWrapping) {
  const std::string a39 = word('a', 39), b39 = word('b', 39), b40 = word('b', 40);
  const std::string i27 = word(' ', 27);
  const std::vector<ParagraphCase> cases = {
      {"break", 0, "a ; b", {"a ", "b "}},
      {"empty line", 0, "a ; ; b", {"a ", "", "b "}},
      {"blanks and tabs", 0, "  a \t b  ", {"a b "}},
      // 40 + 40 columns fill the line exactly; one more column breaks it.
      {"exactly 80", 0, a39 + " " + b39, {a39 + " " + b39 + " "}},
      {"81 breaks", 0, a39 + " " + b40, {a39 + " ", b40 + " "}},
      {"indent counts", 27, "x " + word('y', 51), {i27 + "x ", i27 + word('y', 51) + " "}},
      // A marker that causes no break still takes two columns.
      {"marker fits", 0, a39 + " ^ " + word('b', 37), {a39 + " " + word('b', 37) + " "}},
      {"marker columns", 0, a39 + " ^ " + word('b', 38),
       {a39 + " ", "   " + word('b', 38) + " "}},
      {"indent on", 27, "a ; ^ b ; c ^ ; d",
       {i27 + "a ", i27 + "   b ", i27 + "   c ", i27 + "d "}},
      // "; ; ^" at the end: an empty line, then an indented line.
      {"closing ^", 0, "a ; ; ^", {"a ", "", "   "}},
      {"long word", 0, "a " + word('w', 100), {"a ", word('w', 100) + " "}},
      {"empty", 0, "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CaptureStdout();
    jx_message_paragraph(c.indent, c.text.c_str());
    EXPECT_EQ(jxt::lines(GetCapturedStdout()), c.lines);
  }
}

// An empty label prints nothing and only sets the mark. The next line then shows 0.000 seconds.
// The value field is ten characters wide with three decimals.
TEST(Message, CpuTimeLines) {
  CaptureStdout();
  jx_cpu_time("");  // sets the mark only
  jx_cpu_time("JX_IO    :");
  // Burn a little CPU so that the next interval is above 0.
  volatile double x = 0;
  // Burns about a twentieth of a second of CPU. The volatile variable keeps the loop from being
  // optimized away.
  std::clock_t start = std::clock();
  while (std::clock() - start < CLOCKS_PER_SEC / 20) x = x + 1.0;
  jx_cpu_time("JX3      :");
  std::vector<std::string> l = jxt::lines(GetCapturedStdout());
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0], "JX_IO    : CPU Time          =     0.000   seconds");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(l[1], m, std::regex(R"(JX3      : CPU Time          =( *[0-9]+\.[0-9]{3})   seconds)")));
  EXPECT_EQ(m[1].str().size(), 10u);
  EXPECT_GT(std::stod(m[1].str()), 0.0);
}

TEST(Message, DateTimeTexts) {
  // The buffers hold "DD Mon YYYY" and "HH:MM:SS", each with its terminating zero.
  char date[12], time_text[9];
  jx_date_time(date, time_text);
  EXPECT_TRUE(std::regex_match(std::string(date),
                               std::regex(R"([0-3][0-9] (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9]{4})")))
      << date;
  EXPECT_TRUE(std::regex_match(std::string(time_text), std::regex(R"([0-2][0-9]:[0-5][0-9]:[0-6][0-9])")))
      << time_text;
}

// A missing file gives -1 and leaves the directory empty.
TEST(Backup, MissingFileMakesNoBackup) {
  jxt::TempDir t;
  EXPECT_EQ(jx_backup_file(t.file("none.ugrid").c_str()), -1);
  EXPECT_TRUE(jxt::dir_entries(t.path()).empty());
}

// The backup goes to the name plus ".bak" and replaces any earlier backup. The 200000 patterned
// bytes would show a copy that is cut short or altered. The original file stays unchanged.
TEST(Backup, CopiesAndReplacesEarlierBackup) {
  jxt::TempDir t;
  const std::string f = t.file("case.b8.ugrid");
  std::string bytes(200000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  jxt::write_file(f, bytes);
  jxt::write_file(f + ".bak", "older backup");
  EXPECT_EQ(jx_backup_file(f.c_str()), 0);
  EXPECT_EQ(jxt::read_file(f + ".bak"), bytes);
  EXPECT_EQ(jxt::read_file(f), bytes);
  EXPECT_EQ(jxt::dir_entries(t.path()), (std::vector<std::string>{"case.b8.ugrid", "case.b8.ugrid.bak"}));
}

TEST(Backup, FailedCopyKeepsOldBackup) {
  // The copy cannot replace the backup (a directory stands in its place):
  // the old backup stays and no scratch copy is left behind.
  jxt::TempDir t;
  const std::string f = t.file("out.ugrid");
  jxt::write_file(f, "new data");
  ASSERT_EQ(::mkdir((f + ".bak").c_str(), 0755), 0);
  jxt::write_file(f + ".bak/kept", "good old copy");
  // The failure gives -2. The exact directory listing below shows that no scratch copy is left
  // behind.
  EXPECT_EQ(jx_backup_file(f.c_str()), -2);
  EXPECT_EQ(jxt::read_file(f + ".bak/kept"), "good old copy");
  EXPECT_EQ(jxt::dir_entries(t.path()), (std::vector<std::string>{"out.ugrid", "out.ugrid.bak"}));
}

TEST(Backup, OnlyRegularFilesAreCopied) {
  // A directory or a device named as output is not copied.
  jxt::TempDir t;
  const std::string d = t.file("dir.ugrid");
  ASSERT_EQ(::mkdir(d.c_str(), 0755), 0);
  EXPECT_EQ(jx_backup_file(d.c_str()), -1);
  // A device named as output gives -1, the same result as a directory.
  EXPECT_EQ(jx_backup_file("/dev/zero"), -1);
  EXPECT_EQ(jxt::dir_entries(t.path()), (std::vector<std::string>{"dir.ugrid"}));
}

}  // namespace

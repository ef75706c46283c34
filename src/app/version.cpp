// Version records of the seven modules and the version listing.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app.h"
#include "jx/jx_message.h"
#include "jx_io/jx_io_version.h"

#ifndef JX_COMPILE_OS
// Fallback when the build supplies no compile OS name.
#define JX_COMPILE_OS "unknown"
#endif

namespace {
// Sums of the major, minor and patch numbers of each library listed since the last build-number
// line.
int g_build_major = 0;
int g_build_minor = 0;
int g_build_patch = 0;

// Compile date of this file in the record's form "12/15/26 @ 08:25AM",
// taken from the compiler's __DATE__ ("Dec 15 2026") and __TIME__.
std::string compile_date() {
  // The month is found by comparing the first three characters of __DATE__ with each three-letter
  // slice; it stays 1 if none matches.
  static const char* const months = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const char* d = __DATE__;
  const char* t = __TIME__;
  int month = 1;
  for (int m = 0; m < 12; ++m)
    if (std::strncmp(months + 3 * m, d, 3) == 0) month = m + 1;
  // __DATE__ pads a one-digit day with a space, which atoi skips.
  int day = std::atoi(d + 4);
  int year = std::atoi(d + 7) % 100;
  int hour = std::atoi(t);
  int minute = std::atoi(t + 3);
  const char* ampm = hour < 12 ? "AM" : "PM";
  // Hour 0 gives 12AM, and 13:05 gives 01:05PM.
  int hour12 = hour % 12 == 0 ? 12 : hour % 12;
  return jx_format("%02i/%02i/%02i @ %02i:%02i%s", month, day, year, hour12, minute, ampm);
}

// Record texts live in 41-character buffers: longer texts are cut at 40.
std::string cut40(const char* s) { return std::string(s).substr(0, 40); }

void fill(VersionRecord& r, const char* version_date, const char* version_number) {
  r.compile_date = cut40(compile_date().c_str());
  r.compile_os = cut40(JX_COMPILE_OS);
  r.version_date = cut40(version_date);
  r.version_number = cut40(version_number);
}

// Listing lines are formatted into 81 characters.
void line81(const std::string& s) { jx_message(s.substr(0, 80)); }
}  // namespace

void jx_io_version(VersionRecord& r) { fill(r, JX_IO_VERSION_DATE, JX_IO_VERSION_NUMBER); }
void jx_cpp_version(VersionRecord& r) { fill(r, "11/20/22 @ 07:14PM", "1.4.4"); }
void jx3_version(VersionRecord& r) { fill(r, "09/08/25 @ 02:20PM", "5.0.2"); }
void jx2_version(VersionRecord& r) { fill(r, "04/22/24 @ 01:31AM", "3.52.10"); }
void jx_version(VersionRecord& r) { fill(r, "10/02/25 @ 12:39AM", "4.52.21"); }
void cgns_version(VersionRecord& r) { fill(r, "02/20/16 @ 12:22AM", "3.2.3"); }
void mesh_jx_io_version(VersionRecord& r) { fill(r, "09/08/25 @ 02:21PM", "7.80.3"); }

void jx_list_version(const char* name, VersionFunc func) {
  // Prints the summed build number and resets the sums, so the next series of listings starts
  // again from zero.
  if (std::strcmp(name, "Build_Number") == 0) {
    line81(" ");
    line81(jx_format("Executable   : Build Number   %i.%i.%i", g_build_major, g_build_minor,
                     g_build_patch));
    g_build_major = g_build_minor = g_build_patch = 0;
    return;
  }
  // The starred name prints only the bare numbers, with no label line.
  if (std::strcmp(name, "*Build_Number") == 0) {
    line81(jx_format("%i.%i.%i", g_build_major, g_build_minor, g_build_patch));
    g_build_major = g_build_minor = g_build_patch = 0;
    return;
  }
  VersionRecord r;
  // With no func the record keeps its default-constructed fields and adds nothing to the sums.
  if (func) func(r);
  line81(" ");
  line81(jx_format("Lib Info     : Library Name   %s", name));
  line81(jx_format("Lib Info     : Version Number %-50s", r.version_number.c_str()));
  line81(jx_format("Lib Info     : Version Date   %-50s", r.version_date.c_str()));
  line81(jx_format("Lib Info     : Compile OS     %-50s", r.compile_os.c_str()));
  line81(jx_format("Lib Info     : Compile Date   %-50s", r.compile_date.c_str()));
  int major = 0, minor = 0, patch = 0;
  // Parts that do not parse stay 0; version 3.52.10 adds 3, 52 and 10 to the sums.
  std::sscanf(r.version_number.c_str(), "%i.%i.%i", &major, &minor, &patch);
  g_build_major += major;
  g_build_minor += minor;
  g_build_patch += patch;
}

// Message output: every line the user sees goes through jx_error_message
// (standard error) or jx_message (standard output).  Callers format the
// whole line first and hand it over without a line end.
#pragma once

#include <string>

// Error line to standard error.  The texts "TURN_OFF_jx_error_message_OUTPUT"
// and "TURN_ON_jx_error_message_OUTPUT" switch error output off and on.
int jx_error_message(const char* text);
inline int jx_error_message(const std::string& text) { return jx_error_message(text.c_str()); }

// Informational line to standard output.  "TURN_OFF_jx_message_OUTPUT" and
// "TURN_ON_jx_message_OUTPUT" switch informational output off and on.
int jx_message(const char* text);
inline int jx_message(const std::string& text) { return jx_message(text.c_str()); }

// printf-style helpers: the format is always a literal of the caller, never
// outside text; outside text goes in through "%s".  The line is never cut.
std::string jx_format(const char* format, ...) __attribute__((format(printf, 1, 2)));
int jx_message_f(const char* format, ...) __attribute__((format(printf, 1, 2)));
int jx_error_message_f(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Word-wrapped paragraph of at most 80 columns.  ";" requests a line break,
// "^" toggles an extra indentation of 3 blanks; indent is 0 or 27 in practice.
void jx_message_paragraph(int indent, const char* text);

// CPU time since the previous call.  An empty label only sets the mark;
// otherwise "<label> CPU Time          =%10.3f   seconds" (or minutes, hours).
void jx_cpu_time(const char* label);

// Current local date ("05 Mar 2025", 12 characters) and time ("14:03:59",
// 9 characters).
void jx_date_time(char date[12], char time[9]);

// Copies an existing file to "<name>.bak" before it is overwritten.
// Returns 0, -1 when there is no such file, -2 when the copy cannot be seen.
int jx_backup_file(const char* file_name);

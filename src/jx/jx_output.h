// Safe output: every output file is written under a temporary name in the
// directory of its final name and put in place by rename only once it is
// complete, so a reader of the final name sees the old file or the new one,
// never a mix.  A failed or interrupted write (SIGINT, SIGTERM, SIGHUP)
// removes the temporary file and leaves the old output untouched.
//
// Use:
//   JxOutput* out = nullptr;
//   if (jx_output_begin(name, 0, &out) != 0) {               // stream form
//     jx_error_message("*** ERROR nnn : unable to open ... ***");
//     jx_output_say_why();                                   // "*** name: reason ***"
//     return nnn;
//   }
//   ... write through jx_output_stream(out) ...
//   if (jx_output_commit(out, backup) != 0) { own line; jx_output_say_why(); }
//   (or jx_output_abort(out) after a failed write)
//
// The routines print nothing themselves: the caller prints its own error
// line and then jx_output_say_why() adds the path and the system's reason.
//
// Where the temporary file lives:
// - the final name is a symlink: the temporary file is made beside the file
//   the link points to, and that file is replaced (the link stays);
// - the final name is a device or a FIFO: it is written directly, without
//   a temporary file or backup;
// - otherwise: an unnamed O_TMPFILE where the file system has it (named
//   only at commit), else a short hidden name ".<start of name>XXXXXX" that
//   fits beside a final name of any allowed length.
// A replaced file keeps its permission bits; a new file gets 0666 less the
// umask.  The backup "final_name.bak" is made by linking the old file (or,
// where the file system has no hard links, by renaming it), never by copying.
// Backup and rename run under an advisory lock on the directory (flock, no
// lock file), and the backup holds the file that was there when the output
// began: two outputs of one name written at once leave the older file as
// the backup, not the result of the first one to finish.
//
// Libraries that open and close files by path themselves (CGNS, GMF) ask
// for the named form (named = 1): no stream is opened; the library writes
// to jx_output_path(out) (a hidden name that ends in the final name's last
// suffix, such as ".meshb") and the caller commits after the library closed
// it.
#pragma once

#include <cstdio>

struct JxOutput;

// Starts an output of final_name.  Returns 0 and sets *out, or the
// system's error number (errno) with *out null; nothing is printed.
int jx_output_begin(const char* final_name, int named, JxOutput** out);
// The stream to write to (null in the named form): the wrapper set by
// jx_output_set_stream when there is one, else the file stream.
FILE* jx_output_stream(JxOutput* out);
// The file stream itself (null in the named form), for a wrapper to write to.
FILE* jx_output_file_stream(JxOutput* out);
// Puts a stream in front of the file stream (a compressing stream that
// writes into jx_output_file_stream(out)).  Commit closes it first, then the
// file stream; abort closes both.  The output owns the wrapper from here on.
void jx_output_set_stream(JxOutput* out, FILE* wrapper);
// The temporary path (named form) or the final name (stream form).
const char* jx_output_path(JxOutput* out);
// 1 when the output is written directly (a device or FIFO), else 0.
int jx_output_is_direct(JxOutput* out);
// Flushes and closes the stream (stream form), keeps the old file as
// "final_name.bak" when backup is 1 and an old file exists, and renames the
// temporary file into place.  Frees out.  Returns 0 or the system's error
// number; on failure the temporary file is removed and the old output and
// its backup are as they were.
int jx_output_commit(JxOutput* out, int backup);
// 1 when the last failed commit failed in making the backup (the new file
// was not put in place), else 0.
int jx_output_backup_failed();
// Removes the temporary file and frees out; the old output is untouched.
void jx_output_abort(JxOutput* out);

// The reason of the last failed begin or commit as a second error line,
// "*** <path>: <system's reason> ***"; nothing when there is none.  The
// reason is cleared once shown.
void jx_output_say_why();
// The same line for any path and error number (errno) a caller has.
void jx_say_why(const char* path, int errnum);

// Tests: 0 makes the stream form use a hidden name even where the file
// system has unnamed files (1, the default, uses them where it can).
void jx_output_use_unnamed(int on);

// Refuses an input that is not a regular file (FIFO, device, directory,
// socket), following symlinks: 0 for a regular file or a name that does not
// exist (the open then fails with the caller's line), else prints
// "*** ERROR <family> : input file <name> is a <kind>, not a regular file ***"
// (no number when family is 0) and returns family (1 when family is 0).
int jx_check_input_regular(const char* name, int family = 0);

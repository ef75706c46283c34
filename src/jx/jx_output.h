// Safe output: every output file is written under a temporary name in the
// directory of its final name and put in place by rename only once it is
// complete, so a reader of the final name sees the old file or the new one,
// never a mix.  A failed or interrupted write (SIGINT, SIGTERM, SIGHUP)
// removes the temporary file and leaves the old output untouched.
//
// Use:
//   JxOutput* out = nullptr;
//   if (int e = jx_output_begin(name, 0, &out)) return e;   // stream form
//   ... write through jx_output_stream(out) ...
//   return jx_output_commit(out, backup);                  // or jx_output_abort(out)
//
// Libraries that open and close files by path themselves (CGNS, GMF) ask
// for the named form (named = 1): no stream is opened; the library writes
// to jx_output_path(out) and the caller commits after the library closed it.
#pragma once

#include <cstdio>

struct JxOutput;

// Starts an output of final_name.  Returns 0 and sets *out, or an error
// number (an error line, with the system's reason, is already printed).
int jx_output_begin(const char* final_name, int named, JxOutput** out);
// The stream to write to (null in the named form).
FILE* jx_output_stream(JxOutput* out);
// The temporary path (named form) or the final name (stream form).
const char* jx_output_path(JxOutput* out);
// Flushes and closes the stream (stream form), keeps the old file as
// "final_name.bak" when backup is 1 and an old file exists, and renames the
// temporary file into place.  Frees out.  Returns 0 or an error number.
int jx_output_commit(JxOutput* out, int backup);
// Removes the temporary file and frees out; the old output is untouched.
void jx_output_abort(JxOutput* out);

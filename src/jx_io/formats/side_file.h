// Side files that a writer opens by name next to its main output (VGRID
// boundary and patch map files, Ensight node map, case and variable files).
// Each goes through the safe-output path: written beside its name and put
// in place by rename only when complete, the file it replaces kept as
// "<name>.bak".  A failed write leaves the old file untouched.
#pragma once

#include <cstdio>
#include <string>

struct JxOutput;

struct SideFile {
  std::string Name;         // final name
  JxOutput* Out = nullptr;  // the output until it is put in place
  FILE* Stream = nullptr;   // written through this stream
};

// Starts the side file name.  Returns 0, or 1 after open_error (the
// writer's own line) and the system's reason when the file cannot be
// created.
int jx_io_side_file_open(const std::string& name, const char* open_error, SideFile& side);

// Finishes a side file: with ok true, flushes, checks and puts it in place
// (backing up the old file); returns 0, or 1 after write_error (and the
// system's reason) when any write, the close or the rename failed.  With ok
// false (or after a failure) the temporary file is removed and 1 returned
// without a further line.
int jx_io_side_file_close(SideFile& side, bool ok, const char* write_error);

// Side files that a writer opens by name next to its main output (VGRID
// boundary and patch map files, Ensight node map, case and variable files).
// Each is written under a temporary name in its directory and put in place
// by rename only when complete; the file it replaces is kept as
// "<name>.bak".  A failed write leaves the old file untouched.
#pragma once

#include <cstdio>
#include <string>

struct SideFile {
  std::string Name;       // final name
  std::string Temp_Name;  // written under this name until complete
  FILE* Stream = nullptr;
};

// Starts the side file name.  Returns 0, or 1 after open_error (the
// writer's own line) when the file cannot be created.
int jx_io_side_file_open(const std::string& name, const char* open_error, SideFile& side);

// Finishes a side file: with ok true, flushes, checks and puts it in place
// (backing up the old file); returns 0, or 1 after write_error when any
// write or the close failed.  With ok false (or after a failure) the
// temporary file is removed and 1 returned without a further line.
int jx_io_side_file_close(SideFile& side, bool ok, const char* write_error);

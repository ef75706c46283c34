// Converter application: program entry pieces, drivers, options and edit.
#pragma once

#include <string>

// Version record of a module: four texts of at most 40 characters.
struct VersionRecord {
  std::string compile_date;
  std::string compile_os;
  std::string version_date;
  std::string version_number;
};
using VersionFunc = void (*)(VersionRecord&);

void jx_io_version(VersionRecord& r);
void jx_cpp_version(VersionRecord& r);
void jx3_version(VersionRecord& r);
void jx2_version(VersionRecord& r);
void jx_version(VersionRecord& r);
void cgns_version(VersionRecord& r);
void mesh_jx_io_version(VersionRecord& r);

// Lists one module ("Lib Info" block) and adds its version to the build
// number sums; with the names "Build_Number" / "*Build_Number" (and no
// function) prints the long / short build number and resets the sums.
void jx_list_version(const char* name, VersionFunc func);

// Program entry without the process exit: returns the run's result (0, an
// error number, or -1).
int jx_convert_main(int argc, char** argv);

// Maps a run's result to a process exit status: the low 8 bits, and 1 where
// those are 0 for a non-zero result.
int jx_exit_status(int result);

// Fills the optional format slots (CGNS, MESH) that this build has.
void jx_fill_format_slots();

// 3D conversion driver; its result is the exit status.
int jx_convert_3d(int argc, char** argv);
// 2D conversion driver (mode 2).
int jx_convert_2d(int argc, char** argv);

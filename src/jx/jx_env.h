// Process environment: re-running from a version directory, the system type,
// path tests, separator lists and temporary files.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Re-run check of the program entry.  Looks for "-v"/"v" <dir>; without one
// returns 0.  With one, finds the executable of that version directory and
// replaces the process with it (execv, the argument vector passed as is,
// never through a shell).  Returns an error number (416..420, 100411) when
// that fails; does not return when the new executable starts.
int jx_rerun(int print_flag, int argc, char** argv);

// System type from the platform's identification (uname).  Fills bits, width
// suffix, platform name, family, platform suffix and full platform name
// (e.g. family "Linux", full name "Linux-x86-64").  Returns 0 or -1 when the
// system is not recognised (all outputs empty).
int jx_system_type(std::string& bits, std::string& width, std::string& platform,
                   std::string& family, std::string& suffix, std::string& full);
// The row lookup behind jx_system_type, for a given system and machine name.
int jx_system_type_from(const std::string& sysname, const std::string& machine,
                        std::string& bits, std::string& width, std::string& platform,
                        std::string& family, std::string& suffix, std::string& full);

// 0 if a status query of path succeeds (repeated up to 1000 times for code 1,
// up to code times for codes >= 2, once otherwise), -1 otherwise.
int jx_file_exists(const char* path, int repeat_code);
// 0 if path is a directory / a regular file, -1 otherwise.
int jx_is_directory(const char* path);
int jx_is_file(const char* path);

// Splits text at separator into its non-empty items.  Returns 0, -1 when the
// separator does not occur, 414 for an item of 512 characters or more.
int jx_split_list(const char* text, const char* separator, std::vector<std::string>& items);

// Looks for file_name as a regular file in the directories of list
// (separated by the platform's list separator ':'; a list without one is a
// single directory; empty entries are skipped); list may be null.
// Returns 0 with the path, or -1.
int jx_find_in_path_list(const char* file_name, const char* list, std::string& path);

// The current directory.
const char* jx_getcwd();

// Absolute form of a directory, resolved by name (the current directory is
// never changed).  Returns 0, -1 (no directory given) or -2 (not an existing
// directory).
int jx_absolute_dir(const char* dir, std::string& absolute);

// Directory for scratch files: the first of TMP, TEMP, TMPDIR that is set
// and not empty, else "/tmp".  Never null.
const char* jx_tmp_dir_from_env();

// Opens a unique file from a template ending in XXXXXX (rewritten in place)
// for reading and writing; its name is removed at once, so the file
// disappears when the stream is closed.  Null on failure.
FILE* jx_open_unique_tmp(std::string& path_template);

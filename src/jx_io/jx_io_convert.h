// Checks and file handling shared by the 3D and 2D conversion drivers and by
// the read and write dispatch operations of every data kind.
//
// Every routine prints its own error line and returns 0 or an error number.
#pragma once

#include <cstdio>
#include <string>

// Both names must be given: "*** ERROR 602 : both input and output file names
// must be specified ***", 602.
int jx_io_check_file_names_given(const std::string& Input_File_Name,
                                 const std::string& Output_File_Name);

// Case-name substitution: when the case name of the output name is exactly
// "@", the output name becomes the input's case name (directory part kept)
// followed by the output's mode, format, type and compression suffixes; so
// the input wing.lb8.ugrid with the output @.surf gives wing.surf.  Both
// names are split with 2D and 3D types known and no existence check; a
// splitting error is returned unchanged.  Output_File_Name may change.
int jx_io_substitute_case_name(const std::string& Input_File_Name,
                               std::string& Output_File_Name);

// 32-bit-integer format check of the input name, then of the output name:
// 0 or 433 (the file I/O layer prints the line).
int jx_io_check_32bit_names(const std::string& Input_File_Name,
                            const std::string& Output_File_Name);

// Error number of the TMP-mode refusal below.
constexpr int JX_IO_TMP_MODE_ERROR = 617;

// A one-shot conversion cannot use TMP mode: a scratch file exists only while
// this process keeps it open, so a TMP output would vanish at close and a TMP
// input could never hold data.  mode_code is the mode code of the split name
// (0 standard, 1 TMP).  Returns 0, or prints "*** ERROR 617 : TMP file mode
// is not available for command-line conversion ***" and the name on a second
// line, and returns 617.
int jx_io_refuse_tmp_mode(const std::string& File_Name, int mode_code);

// Input data file check for a name with a compression suffix (nothing is
// checked when compression_suffix is empty).  Compressed files are never
// uncompressed by this program; the data file read is the name without the
// suffix.  When that data file is missing but the compressed file exists,
// prints "*** ERROR <family> : compressed input files are not supported;
// uncompress <File_Name> first ***" and returns family.  The dispatch reports
// the data file it used with jx_io_report_data_file_name.
int jx_io_check_input_data_file(const std::string& File_Name,
                                const std::string& Data_File_Name,
                                const std::string& compression_suffix, int family);

// For a name with a compression suffix, prints
// "JX_IO    : Data File Name    = <Data_File_Name>": the file actually read
// or written.  Nothing for a name without one.
void jx_io_report_data_file_name(const std::string& Data_File_Name,
                                 const std::string& compression_suffix);

// Backs up the data file about to be overwritten (the name without its
// compression suffix) to "<Data_File_Name>.bak".  Only regular files are
// copied (a device or a directory is left alone).  A failed copy prints
// "*** ERROR <family> : unable to back up existing output file ***" and
// returns family; the output has not been touched then.
int jx_io_backup_output_file(const std::string& Data_File_Name, int family);

// Closes an output stream opened by a dispatch (null is ignored) and checks
// it: a stream error or a failed close (full disk, I/O error) prints
// "*** ERROR <family> : error writing output <what> ***" (what is, e.g.,
// "grid file") and returns family.
int jx_io_close_output_file(FILE* stream, int family, const char* what);

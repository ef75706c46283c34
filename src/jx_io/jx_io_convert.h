// Checks and file handling shared by the 3D and 2D conversion drivers and by
// the read and write dispatch operations of every data kind.
//
// Every routine prints its own error line and returns 0 or an error number.
#pragma once

#include <cstdio>
#include <string>

#include "jx_io/jx_io_name.h"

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

// Closes an output stream opened by a dispatch (null is ignored) and checks
// it: a stream error or a failed close (full disk, I/O error) prints
// "*** ERROR <family> : error writing output <what> ***" (what is, e.g.,
// "grid file") and returns family.
int jx_io_close_output_file(FILE* stream, int family, const char* what);

// One kind of data a conversion can carry: the type codes of the kind (0
// ends the list) and the error of an output of another kind, printed as
// "*** ERROR <Error> : if input is a <Noun> file then output must be also
// ***".
struct ConvertKindRule {
  int Codes[3];
  int Error;
  const char* Noun;
};

// The kinds a driver converts: its rules, and the line and number for an
// input of none of them.
struct ConvertKinds {
  int Dimension;                  // 3 or 2: the types known to the split
  const ConvertKindRule* Rules;
  int Number_of_Rules;
  int Unknown_Error;
  const char* Unknown_Line;       // "file is not a ... data type"
};

// The name checks of one conversion, before any file is read or touched:
// both names given (602), the "@" case name, the split of both names with
// the driver's types known, input and output of the same kind, the
// 32-bit-integer names (433), TMP mode (617), and a type without a reader or
// writer in the dispatch tables.  Output_File_Name may change by the "@"
// rule, and both names lose a trailing "." as the split drops it; the two
// splits are returned.  Returns 0 or the first error number.
int jx_io_check_conversion_names(std::string& Input_File_Name,
                                 std::string& Output_File_Name, const ConvertKinds& kinds,
                                 FileNameParts& in_parts, FileNameParts& out_parts);

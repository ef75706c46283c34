// Name checks and output-file handling shared by the conversion drivers and
// the read and write dispatch operations.

#include <cstdio>
#include <string>

#include "jx/jx_file.h"
#include "jx/jx_message.h"
#include "jx_io/jx_io_convert.h"
#include "jx_io/jx_io_frame.h"
#include "jx_io/jx_io_name.h"

int jx_io_check_file_names_given(const std::string& Input_File_Name,
                                 const std::string& Output_File_Name) {
  if (Input_File_Name.empty() || Output_File_Name.empty()) {
    jx_error_message("*** ERROR 602 : both input and output file names must be specified ***");
    return 602;
  }
  return 0;
}

// Replaces an output case name of exactly "@" with the input's case name, keeping the output's own
// mode, format, type and compression suffixes. Any other output name is left as it is and returns
// 0. A split error is returned unchanged.
int jx_io_substitute_case_name(const std::string& Input_File_Name,
                               std::string& Output_File_Name) {
  FileNameParts out_parts;
  int err = jx_io_split_file_name(Output_File_Name, out_parts, 0, 0);
  if (err != 0 || out_parts.Case_Name != "@") return err;
  // The split takes a modifiable string, so the const input name is split from a copy.
  std::string input = Input_File_Name;
  FileNameParts in_parts;
  err = jx_io_split_file_name(input, in_parts, 0, 0);
  if (err != 0) return err;
  err = jx_io_split_file_name(Output_File_Name, out_parts, 0, 0);
  if (err != 0) return err;
  Output_File_Name = in_parts.Case_Name + out_parts.Mode_Suffix + out_parts.Format_Suffix +
                     out_parts.Type_Suffix + out_parts.Compression_Suffix;
  return 0;
}

int jx_io_check_32bit_names(const std::string& Input_File_Name,
                            const std::string& Output_File_Name) {
  // The output name is checked only when the input passes, so at most one error comes back.
  int err = jx_check_32bit_int(Input_File_Name.c_str());
  if (err == 0) err = jx_check_32bit_int(Output_File_Name.c_str());
  return err;
}

int jx_io_refuse_tmp_mode(const std::string& File_Name, int mode_code) {
  if (mode_code == 0) return 0;
  jx_error_message_f("*** ERROR %i : TMP file mode is not available for command-line conversion ***",
                     JX_IO_TMP_MODE_ERROR);
  jx_error_message_f("*** %s ***", File_Name.c_str());
  return JX_IO_TMP_MODE_ERROR;
}

// Closes an output stream and reports any lost data. A null stream means nothing was opened and
// returns 0. Otherwise the flush, the error flag and the close are each checked, so the stream is
// still closed after a failed flush. Any failure prints one line and returns family.
int jx_io_close_output_file(FILE* stream, int family, const char* what) {
  if (stream == nullptr) return 0;
  bool failed = std::fflush(stream) != 0;
  if (std::ferror(stream)) failed = true;
  if (jx_fclose(stream) != 0) failed = true;
  if (failed) {
    jx_error_message_f("*** ERROR %i : error writing output %s ***", family, what);
    return family;
  }
  return 0;
}

namespace {

// Checks the rules in table order. The first rule whose codes hold the input decides: the output
// must be in that same rule, or the rule's error is printed and returned. Zero entries pad a rule
// and never match, so an input code 0, or one in no rule, gives Unknown_Error.
int check_kinds(int input, int output, const ConvertKinds& kinds) {
  for (int r = 0; r < kinds.Number_of_Rules; ++r) {
    const ConvertKindRule& rule = kinds.Rules[r];
    auto in_rule = [&rule](int code) {
      for (int c : rule.Codes)
        if (c != 0 && c == code) return true;
      return false;
    };
    if (!in_rule(input)) continue;
    if (in_rule(output)) return 0;
    jx_error_message_f("*** ERROR %i : if input is a %s file then output must be also ***",
                       rule.Error, rule.Noun);
    return rule.Error;
  }
  jx_error_message_f("*** ERROR %i : %s ***", kinds.Unknown_Error, kinds.Unknown_Line);
  return kinds.Unknown_Error;
}

}  // namespace

int jx_io_check_conversion_names(std::string& Input_File_Name,
                                 std::string& Output_File_Name, const ConvertKinds& kinds,
                                 FileNameParts& in_parts, FileNameParts& out_parts) {
  // Each step runs only while every earlier one returned 0, so the first failure is the one
  // returned. The "@" substitution comes before the splits, so every later check sees the final
  // output name.
  int result = jx_io_check_file_names_given(Input_File_Name, Output_File_Name);
  if (result == 0) result = jx_io_substitute_case_name(Input_File_Name, Output_File_Name);
  if (result != 0) return result;

  result = jx_io_split_file_name(Input_File_Name, in_parts, 0, kinds.Dimension);
  if (result == 0) result = jx_io_split_file_name(Output_File_Name, out_parts, 0, kinds.Dimension);
  if (result == 0) result = check_kinds(in_parts.Type_Code, out_parts.Type_Code, kinds);
  if (result == 0) result = jx_io_check_32bit_names(Input_File_Name, Output_File_Name);

  // A scratch file lives only as long as this process keeps it open.
  if (result == 0) result = jx_io_refuse_tmp_mode(Input_File_Name, in_parts.Mode_Code);
  if (result == 0) result = jx_io_refuse_tmp_mode(Output_File_Name, out_parts.Mode_Code);

  // A type without a reader or writer in the dispatch tables is refused
  // before any file is read or touched.
  if (result == 0) result = jx_io_refuse_unbuilt_type(in_parts, 0);
  if (result == 0) result = jx_io_refuse_unbuilt_type(out_parts, 1);
  return result;
}

// Name checks and output-file handling shared by the conversion drivers and
// the read and write dispatch operations.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "jx/jx_file.h"
#include "jx/jx_message.h"
#include "jx_io/jx_io_convert.h"
#include "jx_io/jx_io_name.h"

int jx_io_check_file_names_given(const std::string& Input_File_Name,
                                 const std::string& Output_File_Name) {
  if (Input_File_Name.empty() || Output_File_Name.empty()) {
    jx_error_message("*** ERROR 602 : both input and output file names must be specified ***");
    return 602;
  }
  return 0;
}

int jx_io_substitute_case_name(const std::string& Input_File_Name,
                               std::string& Output_File_Name) {
  FileNameParts out_parts;
  int err = jx_io_split_file_name(Output_File_Name, out_parts, 0, 0);
  if (err != 0 || out_parts.Case_Name != "@") return err;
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

namespace {
bool path_exists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}
}  // namespace

int jx_io_check_input_data_file(const std::string& File_Name,
                                const std::string& Data_File_Name,
                                const std::string& compression_suffix, int family) {
  if (compression_suffix.empty()) return 0;
  if (!path_exists(Data_File_Name) && path_exists(File_Name)) {
    jx_error_message_f(
        "*** ERROR %i : compressed input files are not supported; uncompress %s first ***",
        family, File_Name.c_str());
    return family;
  }
  return 0;  // neither exists: the open fails with the caller's own line
}

void jx_io_report_data_file_name(const std::string& Data_File_Name,
                                 const std::string& compression_suffix) {
  if (!compression_suffix.empty())
    jx_message_f("JX_IO    : Data File Name    = %s", Data_File_Name.c_str());
}

int jx_io_backup_output_file(const std::string& Data_File_Name, int family) {
  // Only a regular file is copied: a device such as /dev/full or a FIFO
  // named as output would never end a copy.
  struct stat st{};
  if (::stat(Data_File_Name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  if (jx_backup_file(Data_File_Name.c_str()) == -2) {
    jx_error_message_f("*** ERROR %i : unable to back up existing output file ***", family);
    return family;
  }
  return 0;
}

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

// Function file dispatch: name split, report lines, three-pass reading.
#include <cstring>

#include "jx/jx_file.h"
#include "jx/jx_message.h"
#include "jx3/jx3_func.h"
#include "jx3/jx3_mesh_slots.h"
#include "jx_io/jx_io_convert.h"
#include "jx_io/jx_io_func.h"
#include "jx_io/jx_io_name.h"

namespace {

bool is_sfunc(JxFileType t) { return t == JX_FT_SFUNC || t == JX_FT_SFUNC_2D; }
bool is_ufunc(JxFileType t) { return t == JX_FT_UFUNC || t == JX_FT_UFUNC_2D; }
bool is_sol(JxFileType t) {
  return t == JX_FT_SOL || t == JX_FT_SOLB || t == JX_FT_SOL_2D || t == JX_FT_SOLB_2D;
}

int expected_code(int dimension) {
  return dimension == 2 ? JX_IO_CODE_FUNC_2D : JX_IO_CODE_FUNC_3D;
}

void report_counts(const FuncData& f, int nodes_line, int matrices, int metrics) {
  if (nodes_line) jx_message_f("JX_IO    : Nodes             =%10i", f.Number_of_Nodes);
  jx_message_f("JX_IO    : Scalar Variables  =%10i", f.Number_of_Scalars);
  jx_message_f("JX_IO    : Vector Variables  =%10i", f.Number_of_Vectors);
  jx_message_f("JX_IO    : Matrix Variables  =%10i", matrices);
  jx_message_f("JX_IO    : Metric Variables  =%10i", metrics);
}

void report_labels(const char* kind, const JxArray<Label21>& labels, int count) {
  if (!labels.present()) return;
  for (int v = 0; v < count; ++v) {
    std::string text(labels[v + 1].data(), strnlen(labels[v + 1].data(), 20));
    jx_message_f("JX_IO    : %s Label %-4i = %s", kind, v, text.c_str());
  }
}

}  // namespace

int jx_io_read_func_file(const std::string& File_Name, int msg, int dimension, FuncData& f) {
  // Check the name.
  std::string name = File_Name;
  FileNameParts parts;
  int err = jx_io_split_file_name(name, parts, 0, dimension);
  if (err) return err;
  if (parts.Type_Code != expected_code(dimension)) return -1;
  int format = parts.Format_Code < 0 ? -parts.Format_Code : parts.Format_Code;
  std::string data_name = parts.data_file_name();

  if (msg > 0) {
    jx_message(" ");
    jx_message("JX_IO    : INPUT FUNCTION FIELD");
    jx_message(" ");
    jx_message("JX_IO    : Reading data");
    jx_message(" ");
    jx_cpu_time("");
  }

  if (jx_uncompress_file(name.c_str()) != 0) {
    jx_error_message("*** ERROR 608 : unable to uncompress function file ***");
    return 608;
  }
  err = jx_io_check_input_data_file(name, data_name, parts.Compression_Suffix, 608);
  if (err) return err;

  f.Dimension = dimension;
  f.Number_of_Nodes = f.Number_of_Scalars = f.Number_of_Vectors = 0;
  f.Number_of_Matrices = f.Number_of_Metrics = 0;
  int full_kinds = is_sfunc(parts.Type_ID) ? 1 : 0;

  int result = 0;
  for (int pass = 1; pass <= 3 && result == 0; ++pass) {
    // Allocate what this pass fills.
    if (pass == 2) {
      err = jx_io_malloc_func_labels(f);
      if (err) return err;
      Label21 blank;
      std::memset(blank.data(), ' ', 20);
      blank[20] = '\0';
      f.Scalar_Labels.fill(blank);
      f.Vector_Labels.fill(blank);
      f.Matrix_Labels.fill(blank);
      f.Metric_Labels.fill(blank);
    } else if (pass == 3) {
      err = jx_io_malloc_func_values(f);
      if (err) return err;
    }

    if (is_sol(parts.Type_ID)) {
      result = jx3_read_mesh_sol_file(data_name.c_str(), pass, dimension, f);
    } else if (is_sfunc(parts.Type_ID) || is_ufunc(parts.Type_ID)) {
      FILE* stream = jx_fopen(data_name.c_str(), "r");
      if (!stream) {
        jx_error_message("*** ERROR 608 : unable to open function file ***");
        return 608;
      }
      result = jx3_read_sfunc_file(stream, format, pass, full_kinds, f);
      jx_fclose(stream);
    } else {
      jx_error_message("*** ERROR 608 : unknown input function file type ***");
      return 608;
    }

    if (pass == 1 && result == 0 && msg > 0) {
      jx_message_f("JX_IO    : Function File Name= %s", name.c_str());
      jx_io_report_data_file_name(data_name, parts.Compression_Suffix);
      report_counts(f, 1, f.Number_of_Matrices, f.Number_of_Metrics);
    }
  }
  if (result > 0) return 608;
  if (result != 0) return result;

  if (msg > 0) {
    report_labels("Scalar", f.Scalar_Labels, f.Number_of_Scalars);
    report_labels("Vector", f.Vector_Labels, f.Number_of_Vectors);
    report_labels("Matrix", f.Matrix_Labels, f.Number_of_Matrices);
    report_labels("Metric", f.Metric_Labels, f.Number_of_Metrics);
    jx_message(" ");
    jx_cpu_time("JX_IO    :");
  }
  return 0;
}

int jx_io_write_func_file(const std::string& File_Name, int msg, int dimension,
                          const FuncData& f) {
  // Check the name.
  std::string name = File_Name;
  FileNameParts parts;
  int err = jx_io_split_file_name(name, parts, 0, dimension);
  if (err) return err;
  if (parts.Type_Code != expected_code(dimension)) return -1;
  int format = parts.Format_Code < 0 ? -parts.Format_Code : parts.Format_Code;
  std::string data_name = parts.data_file_name();

  if (msg > 0) {
    jx_message(" ");
    jx_message("JX_IO    : OUTPUT FUNCTION FIELD");
    jx_message(" ");
    jx_message("JX_IO    : Writing Data");
    jx_message(" ");
    jx_cpu_time("");
  }

  // UFUNC (and Ensight) files carry scalars and vectors only.
  int full_kinds = (parts.Type_ID == JX_FT_UFUNC || parts.Type_ID == JX_FT_UFUNC_2D ||
                    parts.Type_ID == JX_FT_EFUNC)
                       ? 0
                       : 1;
  if (!is_sfunc(parts.Type_ID) && !is_ufunc(parts.Type_ID) && !is_sol(parts.Type_ID)) {
    jx_error_message("*** ERROR 614 : unknown output function file type ***");
    return 614;
  }

  err = jx_io_backup_output_file(data_name, 614);
  if (err) return err;

  int result = 0;
  if (is_sol(parts.Type_ID)) {
    result = jx3_write_mesh_sol_file(data_name.c_str(), dimension, f);
  } else {
    FILE* stream = jx_fopen(data_name.c_str(), "w");
    if (!stream) {
      jx_error_message("*** ERROR 614 : unable to open output function file ***");
      return 614;
    }
    result = jx3_write_sfunc_file(stream, format, full_kinds, f);
    int close_err = jx_io_close_output_file(stream, 614, "function file");
    if (result == 0 && close_err) return close_err;
  }
  if (result != 0) return 614;

  if (msg > 0) {
    jx_message_f("JX_IO    : Function File Name= %s", name.c_str());
    jx_io_report_data_file_name(data_name, parts.Compression_Suffix);
    // The counts written: a kind without values, and the matrices and
    // metrics of a UFUNC file, are written as 0.
    int scalars = f.Scalar_Values.present() ? f.Number_of_Scalars : 0;
    int vectors = f.Vector_Values.present() ? f.Number_of_Vectors : 0;
    int matrices = full_kinds && f.Matrix_Values.present() ? f.Number_of_Matrices : 0;
    int metrics = full_kinds && f.Metric_Values.present() ? f.Number_of_Metrics : 0;
    jx_message_f("JX_IO    : Scalar Variables  =%10i", scalars);
    jx_message_f("JX_IO    : Vector Variables  =%10i", vectors);
    jx_message_f("JX_IO    : Matrix Variables  =%10i", matrices);
    jx_message_f("JX_IO    : Metric Variables  =%10i", metrics);
    report_labels("Scalar", f.Scalar_Labels, scalars);
    report_labels("Vector", f.Vector_Labels, vectors);
    if (full_kinds) {
      report_labels("Matrix", f.Matrix_Labels, matrices);
      report_labels("Metric", f.Metric_Labels, metrics);
    }
    jx_message(" ");
    jx_cpu_time("JX_IO    :");
  }
  jx_compress_file(0, parts.Compression_Suffix.c_str(), data_name.c_str());
  return 0;
}

// Function file dispatch: the table of function file types, the three-pass
// read and the write, inside the shared dispatch frame.
#include <cstring>

#include "jx/jx_file.h"
#include "jx/jx_message.h"
#include "jx3/jx3_func.h"
#include "jx3/jx3_mesh_slots.h"
#include "jx_io/formats/ensight.h"
#include "jx_io/jx_io_convert.h"
#include "jx_io/jx_io_func.h"
#include "jx_io/jx_io_frame.h"
#include "jx_io/jx_io_name.h"

namespace {

// What a function reader or writer adapter is given.
struct FuncCall {
  FILE* Stream;                // null for rows that open their own files
  const char* Data_File_Name;  // the name without compression suffix
  int Format;                  // 1..5 (the byte order is already set)
  int Pass;                    // reads: 1 counts, 2 labels, 3 values
  int Dimension;               // 2 or 3
  int Full_Kinds;              // 1: matrices and metrics too
};

// One row per function file type.
struct FuncFileTypeRow {
  JxFileType Type_ID;
  int Opens_Own_Files;  // 1: the adapters open their files by name
  int Full_Kinds;       // 0: scalars and vectors only (UFUNC)
  int (*Read)(const FuncCall& c, FuncData& f);
  int (*Write)(const FuncCall& c, const FuncData& f);
};

int read_sfunc(const FuncCall& c, FuncData& f) {
  return jx3_read_sfunc_file(c.Stream, c.Format, c.Pass, c.Full_Kinds, f);
}
int write_sfunc(const FuncCall& c, const FuncData& f) {
  return jx3_write_sfunc_file(c.Stream, c.Format, c.Full_Kinds, f);
}
int read_sol(const FuncCall& c, FuncData& f) {
  return jx3_read_mesh_sol_file(c.Data_File_Name, c.Pass, c.Dimension, f);
}
int write_sol(const FuncCall& c, const FuncData& f) {
  return jx3_write_mesh_sol_file(c.Data_File_Name, c.Dimension, f) != 0 ? 1 : 0;
}

// Ensight Gold variable files: named from the case name, beside the grid's
// node map; no file of the given name is written.
int write_efunc(const FuncCall& c, const FuncData& f) {
  std::string case_name = c.Data_File_Name;
  const std::string suffix = ".efunc";
  if (case_name.size() >= suffix.size() &&
      case_name.compare(case_name.size() - suffix.size(), suffix.size(), suffix) == 0)
    case_name.resize(case_name.size() - suffix.size());
  return jx_io_write_ensight_function_files(case_name, f);
}

// Type             own files  full kinds  reader      writer
const FuncFileTypeRow kFuncTable[] = {
    {JX_FT_UFUNC,    0,         0,          read_sfunc, write_sfunc},
    {JX_FT_EFUNC,    1,         0,          nullptr,    write_efunc},
    {JX_FT_SFUNC,    0,         1,          read_sfunc, write_sfunc},
    {JX_FT_SOL,      1,         1,          read_sol,   write_sol},
    {JX_FT_SOLB,     1,         1,          read_sol,   write_sol},
    {JX_FT_UFUNC_2D, 0,         0,          read_sfunc, write_sfunc},
    {JX_FT_SFUNC_2D, 0,         1,          read_sfunc, write_sfunc},
    {JX_FT_SOL_2D,   1,         1,          read_sol,   write_sol},
    {JX_FT_SOLB_2D,  1,         1,          read_sol,   write_sol},
};

const FuncFileTypeRow* func_row(JxFileType Type_ID, int output) {
  return jx_io_table_row(kFuncTable, Type_ID, output);
}

int func_code(int dimension) { return dimension == 2 ? JX_IO_CODE_FUNC_2D : JX_IO_CODE_FUNC_3D; }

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
    // Label bytes come from the file: any byte other than printable ASCII
    // is shown as "?" (the file keeps it).
    std::string text(labels[v + 1].data(), strnlen(labels[v + 1].data(), 20));
    for (char& c : text)
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) c = '?';
    jx_message_f("JX_IO    : %s Label %-4i = %s", kind, v, text.c_str());
  }
}

}  // namespace

int jx_io_func_table_has(JxFileType Type_ID, int output) {
  const FuncFileTypeRow* row = func_row(Type_ID, output);
  if (row == nullptr) return 0;
  return row->Opens_Own_Files ? 2 : 1;
}

int jx_io_read_func_file(const std::string& File_Name, int msg, int dimension, FuncData& f) {
  const DispatchKind& kind = *jx_io_dispatch_kind(func_code(dimension), 0);
  DispatchFrame fr;
  if (int err = jx_io_frame_begin(kind, File_Name, msg, fr)) return err;
  const FuncFileTypeRow* row = func_row(fr.Parts.Type_ID, 0);
  if (row == nullptr) return jx_io_frame_unknown_type(kind);
  if (int err = jx_io_frame_input_begin(fr)) return err;

  f.Dimension = dimension;
  f.Number_of_Nodes = f.Number_of_Scalars = f.Number_of_Vectors = 0;
  f.Number_of_Matrices = f.Number_of_Metrics = 0;

  int result = 0;
  for (int pass = 1; pass <= 3 && result == 0; ++pass) {
    // Allocate what this pass fills.
    int err = 0;
    if (pass == 2) {
      err = jx_io_malloc_func_labels(f);
      if (err == 0) {
        Label21 blank;
        std::memset(blank.data(), ' ', 20);
        blank[20] = '\0';
        f.Scalar_Labels.fill(blank);
        f.Vector_Labels.fill(blank);
        f.Matrix_Labels.fill(blank);
        f.Metric_Labels.fill(blank);
      }
    } else if (pass == 3) {
      err = jx_io_malloc_func_values(f);
    }
    if (err != 0) {
      jx_io_frame_input_end(fr);
      return err;
    }

    result = jx_io_frame_read_pass(fr, !row->Opens_Own_Files, [&](FILE* stream) {
      FuncCall call{stream, fr.Data_File_Name.c_str(), fr.Format, pass, dimension, row->Full_Kinds};
      return row->Read(call, f);
    });

    if (pass == 1 && result == 0) {
      jx_io_frame_name_lines(fr, "Function File Name");
      if (msg > 0) report_counts(f, 1, f.Number_of_Matrices, f.Number_of_Metrics);
    }
  }
  jx_io_frame_input_end(fr);
  if (result > 0) return kind.Family;
  if (result != 0) return result;

  if (msg > 0) {
    report_labels("Scalar", f.Scalar_Labels, f.Number_of_Scalars);
    report_labels("Vector", f.Vector_Labels, f.Number_of_Vectors);
    report_labels("Matrix", f.Matrix_Labels, f.Number_of_Matrices);
    report_labels("Metric", f.Metric_Labels, f.Number_of_Metrics);
  }
  jx_io_frame_end_lines(fr);
  return 0;
}

int jx_io_write_func_file(const std::string& File_Name, int msg, int dimension,
                          const FuncData& f) {
  const DispatchKind& kind = *jx_io_dispatch_kind(func_code(dimension), 1);
  DispatchFrame fr;
  if (int err = jx_io_frame_begin(kind, File_Name, msg, fr)) return err;
  const FuncFileTypeRow* row = func_row(fr.Parts.Type_ID, 1);
  if (row == nullptr) return jx_io_frame_unknown_type(kind);

  // UFUNC files carry scalars and vectors only.
  const int full_kinds = row->Full_Kinds;
  int err = jx_io_frame_write(fr, !row->Opens_Own_Files, [&](FILE* stream) {
    FuncCall call{stream, fr.Data_File_Name.c_str(), fr.Format, 0, dimension, full_kinds};
    return row->Write(call, f);
  });
  if (err != 0) return err;

  if (msg > 0) {
    jx_io_frame_name_lines(fr, "Function File Name");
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
  }
  jx_io_frame_end_lines(fr);
  jx_io_frame_output_end(fr);
  return 0;
}

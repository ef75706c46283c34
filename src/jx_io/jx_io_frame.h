// The frame every read and write dispatch runs around its format's reader or
// writer: split the name, print the report header, run the compression
// hooks, check the input data file, back up, open and close the stream.
// The grid, 2D grid, node data, 2D node data and function dispatch differ
// only in the DispatchKind they pass and in what they do between the passes.
//
// Every routine prints its own error line and returns 0 or an error number.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "jx_io/jx_io_name.h"

// Error families: the number a failed read or write of a data kind returns.
constexpr int JX_IO_ERR_GRID_2D_READ = 606;
constexpr int JX_IO_ERR_NODE_2D_READ = 607;
constexpr int JX_IO_ERR_FUNC_READ = 608;
constexpr int JX_IO_ERR_GRID_READ = 609;
constexpr int JX_IO_ERR_NODE_READ = 610;
constexpr int JX_IO_ERR_UNKNOWN_TYPE = 611;
constexpr int JX_IO_ERR_GRID_2D_WRITE = 612;
constexpr int JX_IO_ERR_NODE_2D_WRITE = 613;
constexpr int JX_IO_ERR_FUNC_WRITE = 614;
constexpr int JX_IO_ERR_GRID_WRITE = 615;
constexpr int JX_IO_ERR_NODE_WRITE = 616;

// What the frame does with the stream of a writer that failed (the writer
// printed its own line): close it unchecked, close it checked (a stream
// error adds the "error writing output ..." line), or close it and print
// the "error writing output ..." line once in any case.
constexpr int JX_IO_FAIL_CLOSE_SILENT = 0;
constexpr int JX_IO_FAIL_CLOSE_CHECKED = 1;
constexpr int JX_IO_FAIL_CLOSE_LINE = 2;

// One data kind in one direction.
struct DispatchKind {
  int Family;             // JX_IO_ERR_*
  int Output;             // 0 read, 1 write
  int Dimension;          // types the name split knows: 2 or 3
  int Type_Code;          // JX_IO_CODE_* of the kind ...
  int Type_Code_Also;     // ... and a second one, or 0
  const char* Title;      // report header: "INPUT GRID", "OUTPUT NODE DATA"
  const char* Action;     // "Reading Data", "Writing Data"
  const char* Noun;       // in the error lines: "grid file", "2D node data file"
  int Fail_Close;         // JX_IO_FAIL_CLOSE_* (writes)
};

// The kind of a type code in a direction (output 0 read, 1 write; the
// function kinds by their 2D and 3D codes), or null for a code without a
// dispatch (SPLIT, geometry and support files).
const DispatchKind* jx_io_dispatch_kind(int Type_Code, int output);

// The state of one dispatch call.
struct DispatchFrame {
  const DispatchKind* Kind = nullptr;
  std::string File_Name;       // the name as given (split: trailing "." dropped)
  FileNameParts Parts;
  std::string Data_File_Name;  // the name without its compression suffix
  int Format = 1;              // absolute format code (the byte order is set)
  int Tmp_Mode = 0;            // 1 for a ".tmp" name
  int Message_Flag = 0;        // report lines when above 0
};

// Splits File_Name with the kind's dimension; a name of another kind gives
// -1 (no message).  Prints the report header when Message_Flag is above 0.
// Returns 0, -1 or a name split error.
int jx_io_frame_begin(const DispatchKind& kind, const std::string& File_Name, int Message_Flag,
                      DispatchFrame& fr);

// The two steps of jx_io_frame_begin, for a dispatch that checks the name
// before the header is printed: the split (0, -1 or the split's error) ...
int jx_io_frame_name(const DispatchKind& kind, const std::string& File_Name, int Message_Flag,
                     DispatchFrame& fr);
// ... and the report header.
void jx_io_frame_header(const DispatchFrame& fr);

// "*** ERROR <family> : unknown input <noun> type ***" (or output); returns
// the family.
int jx_io_frame_unknown_type(const DispatchKind& kind);

// Input side: for a name with a compression suffix, Data_File_Name becomes
// the decompressed copy the passes read (or, with an uncompress hook command
// set, the hook runs and the data file must be there).
int jx_io_frame_input_begin(DispatchFrame& fr);

// One read pass: opens the data file (unless open_stream is 0: the reader
// opens its own files and is given null), runs read and closes the stream.
// Returns the family after its line when the open fails, else read's result.
int jx_io_frame_read_pass(const DispatchFrame& fr, int open_stream,
                          const std::function<int(FILE*)>& read);

// Input side done: the compress hook for names with a compression suffix.
void jx_io_frame_input_end(const DispatchFrame& fr);

// The write: backs up the data file about to be replaced (not in TMP mode),
// opens it (unless open_stream is 0), runs write and closes and checks the
// stream.  Returns 0, the family (write returned a positive number, or the
// open failed) or the close check's error.
int jx_io_frame_write(const DispatchFrame& fr, int open_stream,
                      const std::function<int(FILE*)>& write);

// Output side done: the compress hook for names with a compression suffix.
void jx_io_frame_output_end(const DispatchFrame& fr);

// "JX_IO    : <label>= <File_Name>" and, for a compressed name, the data file
// line (only when Message_Flag is above 0).
void jx_io_frame_name_lines(const DispatchFrame& fr, const char* label);

// The closing blank line and CPU time of a report (Message_Flag above 0).
void jx_io_frame_end_lines(const DispatchFrame& fr);

// Refusal before anything is read or written: a name whose type the
// registry lists for its direction but whose dispatch table has no reader
// (output 0) or writer (output 1) prints the dispatch's own "unknown input
// ... type" / "unknown output ... type" line and returns its family.  Names
// of kinds without a table (SPLIT) pass.  An output name ending in ".Z"
// is refused too (that format is not written), and so is a ".gz" or ".bz2"
// name, either way, of a type whose adapters open their own files (the
// compression is done on the streams the dispatch opens).  Returns 0 or the
// family.
int jx_io_refuse_unbuilt_type(const FileNameParts& parts, int output);

// Whether the dispatch tables hold a reader (output 0) or writer (output 1)
// for a registry row; -1 when the row's kind has no dispatch table.
int jx_io_dispatch_has(int Type_Code, JxFileType Type_ID, int output);

// The tables behind jx_io_dispatch_has, one per dispatch: 1 when the table
// has a row for Type_ID with a reader (output 0) or writer (output 1), 2
// when that row's adapters open their own files by name.
int jx_io_grid_table_has(JxFileType Type_ID, int output);
int jx_io_grid_2d_table_has(JxFileType Type_ID, int output);
int jx_io_node_table_has(JxFileType Type_ID, int output);
int jx_io_node_2d_table_has(JxFileType Type_ID, int output);
int jx_io_func_table_has(JxFileType Type_ID, int output);

// The row of Type_ID in a dispatch table whose rows hold Type_ID, Read and
// Write: the one with a reader (output 0) or a writer (output 1), or null.
template <class Row, size_t K>
const Row* jx_io_table_row(const Row (&table)[K], JxFileType Type_ID, int output) {
  for (const Row& row : table)
    if (row.Type_ID == Type_ID && (output ? row.Write != nullptr : row.Read != nullptr))
      return &row;
  return nullptr;
}

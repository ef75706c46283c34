// The shared frame of the read and write dispatch (see jx_io_frame.h).
#include <cerrno>
#include <cstdlib>
#include <string>

#include "jx/jx_compress.h"
#include "jx/jx_file.h"
#include "jx/jx_message.h"
#include "jx/jx_output.h"
#include "jx_io/jx_io_convert.h"
#include "jx_io/jx_io_frame.h"

namespace {

bool is_compressed(const DispatchFrame& fr) { return !fr.Parts.Compression_Suffix.empty(); }

// A compressed output written in process: the file named is written
// through a compressing stream (with a compress hook command set, the hook
// compresses the data file instead, after it is written).
bool compressed_in_process(const DispatchFrame& fr) {
  return is_compressed(fr) && !jx_uncompress_hook_set() &&
         jx_compression_of_name(fr.File_Name.c_str()) != JX_COMPRESSION_Z;
}

int fail_line(const DispatchKind& kind, const char* what) {
  jx_error_message_f("*** ERROR %i : %s %s ***", kind.Family, what, kind.Noun);
  return kind.Family;
}

// Family        out dim type codes                               title                    action          noun                 failed writer
const DispatchKind kKinds[] = {
    {JX_IO_ERR_GRID_READ,     0, 3, JX_IO_CODE_SURF_GRID, JX_IO_CODE_VOL_GRID, "INPUT GRID",  "Reading Data", "grid file", 0},
    {JX_IO_ERR_GRID_WRITE,    1, 3, JX_IO_CODE_SURF_GRID, JX_IO_CODE_VOL_GRID, "OUTPUT GRID", "Writing Data", "grid file", JX_IO_FAIL_CLOSE_LINE},
    {JX_IO_ERR_GRID_2D_READ,  0, 2, JX_IO_CODE_BEDGE_2D,  JX_IO_CODE_GRID_2D,  "INPUT GRID",  "Reading Data", "grid file", 0},
    {JX_IO_ERR_GRID_2D_WRITE, 1, 2, JX_IO_CODE_BEDGE_2D,  JX_IO_CODE_GRID_2D,  "OUTPUT GRID", "Writing Data", "grid file", JX_IO_FAIL_CLOSE_CHECKED},
    {JX_IO_ERR_NODE_READ,     0, 3, JX_IO_CODE_NODE_3D,   0, "INPUT NODE DATA",     "Reading Data", "node data file", 0},
    {JX_IO_ERR_NODE_WRITE,    1, 3, JX_IO_CODE_NODE_3D,   0, "OUTPUT NODE DATA",    "Writing Data", "node data file", JX_IO_FAIL_CLOSE_SILENT},
    {JX_IO_ERR_NODE_2D_READ,  0, 2, JX_IO_CODE_NODE_2D,   0, "INPUT 2D NODE DATA",  "Reading Data", "node data file", 0},
    {JX_IO_ERR_NODE_2D_WRITE, 1, 2, JX_IO_CODE_NODE_2D,   0, "OUTPUT 2D NODE DATA", "Writing Data", "2D node data file", JX_IO_FAIL_CLOSE_CHECKED},
    {JX_IO_ERR_FUNC_READ,     0, 3, JX_IO_CODE_FUNC_3D,   0, "INPUT FUNCTION FIELD",  "Reading data", "function file", 0},
    {JX_IO_ERR_FUNC_READ,     0, 2, JX_IO_CODE_FUNC_2D,   0, "INPUT FUNCTION FIELD",  "Reading data", "function file", 0},
    {JX_IO_ERR_FUNC_WRITE,    1, 3, JX_IO_CODE_FUNC_3D,   0, "OUTPUT FUNCTION FIELD", "Writing Data", "function file", JX_IO_FAIL_CLOSE_CHECKED},
    {JX_IO_ERR_FUNC_WRITE,    1, 2, JX_IO_CODE_FUNC_2D,   0, "OUTPUT FUNCTION FIELD", "Writing Data", "function file", JX_IO_FAIL_CLOSE_CHECKED},
};

}  // namespace

const DispatchKind* jx_io_dispatch_kind(int Type_Code, int output) {
  for (const DispatchKind& k : kKinds)
    if (Type_Code != 0 && k.Output == output &&
        (k.Type_Code == Type_Code || k.Type_Code_Also == Type_Code))
      return &k;
  return nullptr;
}

int jx_io_frame_name(const DispatchKind& kind, const std::string& File_Name, int Message_Flag,
                     DispatchFrame& fr) {
  fr.Kind = &kind;
  fr.File_Name = File_Name;
  fr.Message_Flag = Message_Flag;
  int result = jx_io_split_file_name(fr.File_Name, fr.Parts, 0, kind.Dimension);
  if (result != 0) return result;
  if (fr.Parts.Type_Code != kind.Type_Code &&
      (kind.Type_Code_Also == 0 || fr.Parts.Type_Code != kind.Type_Code_Also))
    return -1;
  fr.Data_File_Name = fr.Parts.data_file_name();
  fr.Format = std::abs(fr.Parts.Format_Code);
  fr.Tmp_Mode = fr.Parts.Mode_Code != 0 ? 1 : 0;
  return 0;
}

void jx_io_frame_header(const DispatchFrame& fr) {
  if (fr.Message_Flag <= 0) return;
  jx_message(" ");
  jx_message_f("JX_IO    : %s", fr.Kind->Title);
  jx_message(" ");
  jx_message_f("JX_IO    : %s", fr.Kind->Action);
  jx_message(" ");
  jx_cpu_time("");
}

int jx_io_frame_begin(const DispatchKind& kind, const std::string& File_Name, int Message_Flag,
                      DispatchFrame& fr) {
  int result = jx_io_frame_name(kind, File_Name, Message_Flag, fr);
  if (result == 0) jx_io_frame_header(fr);
  return result;
}

int jx_io_frame_unknown_type(const DispatchKind& kind) {
  jx_error_message_f("*** ERROR %i : unknown %s %s type ***", kind.Family,
                     kind.Output ? "output" : "input", kind.Noun);
  return kind.Family;
}

int jx_io_frame_input_begin(DispatchFrame& fr) {
  // A FIFO or device would hang or never end the passes of a reader.
  return jx_prepare_input_data_file(fr.File_Name, fr.Data_File_Name, fr.Tmp_Mode ? 0 : 1,
                                    fr.Kind->Family, fr.Kind->Family, fr.Kind->Noun);
}

int jx_io_frame_read_pass(const DispatchFrame& fr, int open_stream,
                          const std::function<int(FILE*)>& read) {
  FILE* stream = nullptr;
  if (open_stream) {
    stream = jx_fopen(fr.Data_File_Name.c_str(), fr.Tmp_Mode ? "r_tmp" : "r");
    if (stream == nullptr) return fail_line(*fr.Kind, "unable to open");
  }
  int result = read(stream);
  if (stream != nullptr) jx_fclose(stream);
  return result;
}

void jx_io_frame_input_end(const DispatchFrame& fr) {
  if (is_compressed(fr))
    jx_compress_file(0, fr.Parts.Compression_Suffix.c_str(), fr.Data_File_Name.c_str());
}

namespace {

// A writer's allocation failure (100nnn, its line printed where the number
// belongs) is passed up as it is, as the dispatch passes its own.
bool is_allocation_error(int result) { return result >= 100000 && result <= 199999; }

// A stream that lost data: a failed flush or an error flag.  The reason of
// a failed flush is kept in *errnum (0 when unknown).
bool stream_failed(FILE* stream, int* errnum) {
  errno = 0;
  bool failed = std::fflush(stream) != 0;
  *errnum = failed ? errno : 0;
  return std::ferror(stream) != 0 || failed;
}

// A writer that opens its own files puts each of them in place through the
// safe-output path with its backup; the name given (for some types a
// nominal name such as "case.foam" that no writer writes) is not touched
// here.
// The write of a scratch file (TMP mode) or of a writer that opens its own
// files: the stream, if any, is the file itself.
int write_in_place(const DispatchFrame& fr, int open_stream,
                   const std::function<int(FILE*)>& write) {
  const DispatchKind& kind = *fr.Kind;
  FILE* stream = nullptr;
  if (open_stream) {
    stream = jx_fopen(fr.Data_File_Name.c_str(), "tmp");
    if (stream == nullptr) return fail_line(kind, "unable to open output");
  }
  const int writer_result = write(stream);
  if (is_allocation_error(writer_result)) {
    if (stream != nullptr) jx_fclose(stream);
    return writer_result;
  }
  if (writer_result > 0 && kind.Fail_Close == JX_IO_FAIL_CLOSE_SILENT) {
    if (stream != nullptr) jx_fclose(stream);
    return kind.Family;
  }
  std::string what = kind.Noun;
  const int close_result = jx_io_close_output_file(stream, kind.Family, what.c_str());
  if (writer_result > 0) {
    if (kind.Fail_Close == JX_IO_FAIL_CLOSE_LINE && close_result == 0)
      fail_line(kind, "error writing output");
    return kind.Family;
  }
  return close_result;
}

}  // namespace

int jx_io_frame_write(const DispatchFrame& fr, int open_stream,
                      const std::function<int(FILE*)>& write) {
  const DispatchKind& kind = *fr.Kind;
  if (fr.Tmp_Mode || !open_stream) return write_in_place(fr, open_stream, write);

  // Open: a temporary file beside the output (or the device named).  A
  // compressed name is the file written, through a compressing stream.
  const bool zipped = compressed_in_process(fr);
  const std::string& name = zipped ? fr.File_Name : fr.Data_File_Name;
  JxOutput* out = nullptr;
  if (jx_output_begin(name.c_str(), 0, &out) != 0) {
    fail_line(kind, "unable to open output");
    jx_output_say_why();
    return kind.Family;
  }
  // The file of the conversion is usually big: its buffer's pages are
  // mapped in one call rather than faulted in one by one.
  jx_stream_prefault(jx_output_file_stream(out));
  if (zipped) {
    FILE* packer =
        jx_compress_stream_open(jx_compression_of_name(name.c_str()), jx_output_file_stream(out));
    if (packer == nullptr) {
      jx_output_abort(out);
      return fail_line(kind, "unable to open output");
    }
    jx_output_set_stream(out, packer);
  }

  // Write; a failed writer leaves the old output as it was.
  errno = 0;
  const int writer_result = write(jx_output_stream(out));
  const int writer_errno = errno;  // the reason of a failed write, if it was the last call
  if (writer_result > 0) {
    int errnum = 0;
    const bool lost =
        kind.Fail_Close != JX_IO_FAIL_CLOSE_SILENT && stream_failed(jx_output_stream(out), &errnum);
    if (lost && errnum == 0) errnum = writer_errno;
    jx_output_abort(out);
    if (is_allocation_error(writer_result)) return writer_result;
    if (lost || kind.Fail_Close == JX_IO_FAIL_CLOSE_LINE) {
      fail_line(kind, "error writing output");
      if (errnum != 0) jx_say_why(name.c_str(), errnum);
    }
    return kind.Family;
  }

  // Close, keep the old file as the backup, and put the new one in place.
  if (jx_output_commit(out, 1) != 0) {
    if (jx_output_backup_failed())
      jx_error_message_f("*** ERROR %i : unable to back up existing output file ***", kind.Family);
    else
      fail_line(kind, "error writing output");
    jx_output_say_why();
    return kind.Family;
  }
  return 0;
}

void jx_io_frame_output_end(const DispatchFrame& fr) {
  if (is_compressed(fr))
    jx_compress_file(1, fr.Parts.Compression_Suffix.c_str(), fr.Data_File_Name.c_str());
}

void jx_io_frame_name_lines(const DispatchFrame& fr, const char* label) {
  if (fr.Message_Flag <= 0) return;
  jx_message_f("JX_IO    : %s= %s", label, fr.File_Name.c_str());
  jx_report_data_file_name(fr.Parts.data_file_name(), fr.Parts.Compression_Suffix);
}

void jx_io_frame_end_lines(const DispatchFrame& fr) {
  if (fr.Message_Flag <= 0) return;
  jx_message(" ");
  jx_cpu_time("JX_IO    :");
}

int jx_io_dispatch_has(int Type_Code, JxFileType Type_ID, int output) {
  switch (Type_Code) {
    case JX_IO_CODE_SURF_GRID:
    case JX_IO_CODE_VOL_GRID:
      return jx_io_grid_table_has(Type_ID, output);
    case JX_IO_CODE_BEDGE_2D:
    case JX_IO_CODE_GRID_2D:
      return jx_io_grid_2d_table_has(Type_ID, output);
    case JX_IO_CODE_NODE_3D:
      return jx_io_node_table_has(Type_ID, output);
    case JX_IO_CODE_NODE_2D:
      return jx_io_node_2d_table_has(Type_ID, output);
    case JX_IO_CODE_FUNC_2D:
    case JX_IO_CODE_FUNC_3D:
      return jx_io_func_table_has(Type_ID, output);
    default:
      return -1;
  }
}

int jx_io_refuse_unbuilt_type(const FileNameParts& parts, int output) {
  const DispatchKind* kind = jx_io_dispatch_kind(parts.Type_Code, output);
  if (output && parts.Compression_Suffix == ".Z") {
    const int family = kind ? kind->Family : JX_IO_ERR_GRID_WRITE;
    jx_error_message_f("*** ERROR %i : .Z compressed output is not written (an obsolete format); "
                       "use .gz or .bz2 ***",
                       family);
    return family;
  }
  if (kind == nullptr || jx_io_dispatch_has(parts.Type_Code, parts.Type_ID, output) != 0) return 0;
  return jx_io_frame_unknown_type(*kind);
}

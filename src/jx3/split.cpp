// SPLIT data files: reader and writer.
#include "jx3/jx3_split.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "jx/jx_compress.h"
#include "jx/jx.h"
#include "jx/jx_output.h"
#include "jx/jx_text.h"

namespace {

constexpr int kEntryInts = 11;
// Binary entries move through a fixed buffer of this many entries, so that
// a large file is read and written in a few big blocks without a second copy
// of the whole data.
constexpr int kBlockEntries = 2048;

int read_error(FILE* f) {
  jx_fclose(f);
  jx_error_message("*** ERROR 367 : error reading SPLIT data file ***");
  return 367;
}

// The file name without its directory, cut to 50 characters.
std::string display_name(const std::string& file_name) {
  size_t slash = file_name.rfind('/');
  std::string base = slash == std::string::npos ? file_name : file_name.substr(slash + 1);
  if (base.size() > 50) base.resize(50);
  return base;
}

int64_t regular_file_size(FILE* file) {
  struct stat st{};
  if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

// Name checks shared by both directions: the 32-bit-integer check, then the
// format lookup.  *skip is set when the name is not a SPLIT file.
int look_up(const std::string& File_Name, int& format, std::string& data_file_name,
            std::string& compression_suffix, bool& skip) {
  if (int err = jx_check_32bit_int(File_Name.c_str())) return err;
  int tmp_flag = 0;
  std::string type_suffix;
  format = jx_file_format_lookup(File_Name, &tmp_flag, type_suffix, data_file_name);
  skip = type_suffix != ".split";
  compression_suffix = File_Name.size() > data_file_name.size()
                           ? File_Name.substr(data_file_name.size())
                           : std::string();
  return 0;
}

void copy_out(const int* e, SplitData& s, int i) {
  s.Split_Int_1[i] = e[0];
  s.Split_Int_2[i] = e[1];
  std::copy(e + 2, e + kEntryInts, s.Split_Int_9[i].begin());
}

void copy_in(const SplitData& s, int i, int* e) {
  e[0] = s.Split_Int_1[i];
  e[1] = s.Split_Int_2[i];
  std::copy(s.Split_Int_9[i].begin(), s.Split_Int_9[i].end(), e + 2);
}

}  // namespace

int jx3_read_split_data_file(const std::string& File_Name, int Message_Flag, SplitData& s) {
  // Name checks.
  int format = 1;
  bool skip = false;
  std::string data_file_name, compression_suffix;
  if (int err = look_up(File_Name, format, data_file_name, compression_suffix, skip)) return err;
  if (skip) return 0;

  if (Message_Flag > 0) {
    jx_message(" ");
    jx_message("JX3      : INPUT SPLIT DATA");
    jx_message(" ");
    jx_message_f("JX3      : Split File Name   = %s", display_name(File_Name).c_str());
    jx_report_data_file_name(data_file_name, compression_suffix);
  }

  // Open.
  if (int err = jx_prepare_input_data_file(File_Name, data_file_name, 1, 366, 367,
                                            "SPLIT data file"))
    return err;
  FILE* f = jx_fopen(data_file_name.c_str(), "r");
  if (!f) {
    jx_error_message("*** ERROR 366 : error opening SPLIT data file ***");
    return 366;
  }

  // Count.  A count the file cannot hold is refused before anything is
  // allocated for it: binary entries take exactly 44 bytes, ASCII values at
  // least a digit and a separator each.
  std::optional<JxTextReader> text;
  if (format == 1) text.emplace(f);
  int count = 0;
  bool got = text ? text->read_int(count) : jx_fread(&count, 4, 1, f) == 1;
  if (!got) return read_error(f);
  if (Message_Flag > 0) jx_message_f("JX3      : Hex-Split-Faces   =%10i", count);
  if (count < 0) return read_error(f);
  const int64_t size = regular_file_size(f);
  const int64_t need = text ? 2 * kEntryInts * static_cast<int64_t>(count)
                            : 4 + 4 * kEntryInts * static_cast<int64_t>(count);
  if (size >= 0 && need > size) return read_error(f);

  // Arrays.
  s.Split_Int_1.release();
  s.Split_Int_2.release();
  s.Split_Int_9.release();
  s.Number_of_Split_Faces = count;
  int err = 0;
  if (count > 0) {
    s.Split_Int_1.alloc(&err, static_cast<int64_t>(count) + 1);
    s.Split_Int_2.alloc(&err, static_cast<int64_t>(count) + 1);
    s.Split_Int_9.alloc(&err, static_cast<int64_t>(count) + 1);
  }
  if (err > 0) {
    jx_fclose(f);
    jx_error_message("*** ERROR 100344 : unable to allocate required memory ***");
    return 100344;
  }

  // Entries, in file order.
  if (text) {
    int e[kEntryInts];
    for (int i = 1; i <= count; ++i) {
      for (int& v : e)
        if (!text->read_int(v)) return read_error(f);
      copy_out(e, s, i);
    }
  } else {
    int block[kBlockEntries * kEntryInts];
    for (int first = 1; first <= count; first += kBlockEntries) {
      const int n = std::min(kBlockEntries, count - first + 1);
      const size_t items = static_cast<size_t>(n) * kEntryInts;
      if (jx_fread(block, 4, items, f) != items) return read_error(f);
      for (int k = 0; k < n; ++k) copy_out(block + k * kEntryInts, s, first + k);
    }
  }
  jx_fclose(f);
  return 0;
}

int jx3_write_split_data_file(const std::string& File_Name, int Message_Flag,
                              const SplitData& s) {
  // A count of 0 writes a file of no entries, so that an older file of the
  // name never stands for this conversion's result.
  const int count = std::max(s.Number_of_Split_Faces, 0);

  // Name checks.
  int format = 1;
  bool skip = false;
  std::string data_file_name, compression_suffix;
  if (int err = look_up(File_Name, format, data_file_name, compression_suffix, skip)) return err;
  if (skip) return 0;

  const int64_t entries = static_cast<int64_t>(count) + 1;
  if (count > 0 && (s.Split_Int_1.size() < entries || s.Split_Int_2.size() < entries ||
                    s.Split_Int_9.size() < entries)) {
    jx_error_message("*** ERROR 347 : error writing SPLIT data file ***");
    return 347;
  }

  // Open a temporary file beside the output.  A compressed name is the
  // file written, through a compressing stream (unless a compress hook
  // command compresses the data file afterwards).
  const int packing = compression_suffix.empty() || jx_uncompress_hook_set()
                          ? JX_COMPRESSION_NONE
                          : jx_compression_of_name(File_Name.c_str());
  const std::string& name = packing != JX_COMPRESSION_NONE ? File_Name : data_file_name;
  JxOutput* output = nullptr;
  if (jx_output_begin(name.c_str(), 0, &output) != 0) {
    jx_error_message("*** ERROR 346 : error opening SPLIT data file ***");
    jx_output_say_why();
    return 346;
  }
  if (packing != JX_COMPRESSION_NONE) {
    FILE* packer = jx_compress_stream_open(packing, jx_output_file_stream(output));
    if (packer == nullptr) {
      jx_output_abort(output);
      jx_error_message("*** ERROR 346 : error opening SPLIT data file ***");
      return 346;
    }
    jx_output_set_stream(output, packer);
  }
  FILE* f = jx_output_stream(output);

  if (Message_Flag > 0) {
    jx_message(" ");
    jx_message("JX3      : OUTPUT SPLIT DATA");
    jx_message(" ");
    jx_message_f("JX3      : Split File Name   = %s", display_name(File_Name).c_str());
    jx_report_data_file_name(data_file_name, compression_suffix);
    jx_message_f("JX3      : Hex-Split-Faces   =%10i", count);
  }

  // Count and entries.
  bool ok = true;
  int e[kEntryInts];
  errno = 0;
  if (format == 1) {
    JxTextWriter out(f);
    out.put_int(count);
    out.put_char('\n');
    for (int i = 1; i <= count; ++i) {
      copy_in(s, i, e);
      for (int k = 0; k < kEntryInts; ++k) {
        if (k > 0) out.put_char(' ');
        out.put_int(e[k]);
      }
      out.put_char('\n');
    }
    ok = out.finish();
  } else {
    ok = jx_fwrite(&count, 4, 1, f) == 1;
    int block[kBlockEntries * kEntryInts];
    for (int first = 1; ok && first <= count; first += kBlockEntries) {
      const int n = std::min(kBlockEntries, count - first + 1);
      const size_t items = static_cast<size_t>(n) * kEntryInts;
      for (int k = 0; k < n; ++k) copy_in(s, first + k, block + k * kEntryInts);
      ok = jx_fwrite(block, 4, items, f) == items;
    }
  }

  // Close and put in place, keeping the old file as the backup; a full disk
  // often shows only when the buffers are flushed.
  if (!ok) {
    const int errnum = errno;  // the reason of the failed write
    jx_output_abort(output);
    jx_error_message("*** ERROR 347 : error writing SPLIT data file ***");
    if (errnum != 0) jx_say_why(name.c_str(), errnum);
    return 347;
  }
  if (jx_output_commit(output, 1) != 0) {
    if (jx_output_backup_failed()) {
      jx_error_message("*** ERROR 346 : unable to back up existing output file ***");
      jx_output_say_why();
      return 346;
    }
    jx_error_message("*** ERROR 347 : error writing SPLIT data file ***");
    jx_output_say_why();
    return 347;
  }
  return 0;
}

// SFUNC and UFUNC function files.
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "jx/jx_file.h"
#include "jx/jx_message.h"
#include "jx/jx_record.h"
#include "jx/jx_text.h"
#include "jx3/jx3_func.h"

namespace {

const char* const kReadError = "*** ERROR : error reading SFUNC function file ***";
const char* const kWriteError = "*** ERROR : error writing SFUNC function file ***";

// Components per node of the four kinds, in file order.
void components(int d, int64_t k[4]) {
  k[0] = 1;
  k[1] = d;
  k[2] = static_cast<int64_t>(d) * d;
  k[3] = 3 * static_cast<int64_t>(d) - 3;
}

using jxrec::is_fortran;

int counts_of(const FuncData& f, int i) {
  switch (i) {
    case 0: return f.Number_of_Scalars;
    case 1: return f.Number_of_Vectors;
    case 2: return f.Number_of_Matrices;
    default: return f.Number_of_Metrics;
  }
}

const JxArray<Label21>& labels_of(const FuncData& f, int i) {
  switch (i) {
    case 0: return f.Scalar_Labels;
    case 1: return f.Vector_Labels;
    case 2: return f.Matrix_Labels;
    default: return f.Metric_Labels;
  }
}

JxArray<Label21>& labels_of(FuncData& f, int i) {
  return const_cast<JxArray<Label21>&>(labels_of(static_cast<const FuncData&>(f), i));
}

const JxArray<double>& values_of(const FuncData& f, int i) {
  switch (i) {
    case 0: return f.Scalar_Values;
    case 1: return f.Vector_Values;
    case 2: return f.Matrix_Values;
    default: return f.Metric_Values;
  }
}

JxArray<double>& values_of(FuncData& f, int i) {
  return const_cast<JxArray<double>&>(values_of(static_cast<const FuncData&>(f), i));
}

// A label ends at its first white-space byte of any kind or NUL.
bool ends_label(char c) {
  return c == '\0' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The length of a label text: up to its end and at most 20 characters.
size_t label_length(const char* text, size_t len) {
  size_t n = 0;
  while (n < len && n < 20 && !ends_label(text[n])) ++n;
  return n;
}

// Stores a label word: cut at its first white-space byte (or NUL) and at
// 20 characters.
void store_label(Label21& slot, const char* text, size_t len) {
  size_t n = label_length(text, len);
  std::memcpy(slot.data(), text, n);
  slot[n] = '\0';
}

int64_t file_size(FILE* file) {
  struct stat st{};
  if (::fstat(fileno(file), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

// The smallest file that can hold the given counts: exact for the binary
// layouts, two bytes per item for ASCII.  Counts are non-negative here.
int64_t minimum_size(int format, int full_kinds, int d, const int64_t c[5]) {
  int64_t k[4];
  components(d, k);
  int kinds = full_kinds ? 4 : 2;
  int64_t labels = 0, values = 0;
  int64_t n = c[0];
  for (int i = 0; i < kinds; ++i) {
    labels += c[i + 1];
    int64_t v = 0;
    // Counts below 2^31 and k <= 9 can still overflow the product: such a
    // file can never be big enough.
    if (__builtin_mul_overflow(c[i + 1] * k[i], n, &v) || __builtin_add_overflow(values, v, &values))
      return INT64_MAX;
  }
  if (values > INT64_MAX / 16) return INT64_MAX;
  if (format == 1) return 2 * (labels + values);
  int64_t rs = jxrec::real_size(format);
  int64_t size = 4 * (full_kinds ? 5 : 3) + 21 * labels + rs * values;
  if (is_fortran(format)) size += 8 + 8 * labels + 8 * (values > 0 ? 1 : 0);
  return size;
}

// Header counts of a pass.  Pass 1 refuses negative counts and counts the
// file cannot hold, then stores them; later passes must find the same.
int header_counts(FILE* file, int format, int pass, int full_kinds, const int64_t c[5],
                  FuncData& f) {
  if (pass == 1) {
    for (int i = 0; i < 5; ++i)
      if (c[i] < 0) return 1;
    int64_t size = file_size(file);
    if (size >= 0 && size < minimum_size(format, full_kinds, f.Dimension, c)) return 1;
    f.Number_of_Nodes = static_cast<int>(c[0]);
    f.Number_of_Scalars = static_cast<int>(c[1]);
    f.Number_of_Vectors = static_cast<int>(c[2]);
    f.Number_of_Matrices = static_cast<int>(c[3]);
    f.Number_of_Metrics = static_cast<int>(c[4]);
    return 0;
  }
  if (c[0] != f.Number_of_Nodes || c[1] != f.Number_of_Scalars || c[2] != f.Number_of_Vectors ||
      c[3] != f.Number_of_Matrices || c[4] != f.Number_of_Metrics)
    return 1;
  return 0;
}

// ---------------------------------------------------------------- reading

// Reads one FORTRAN record marker and checks it against the expected length.
bool read_marker(FILE* file, int64_t expected) {
  return jxrec::check_marker(file, expected) == jxrec::Mark::ok;
}

int read_header_binary(FILE* file, int format, int full_kinds, int64_t c[5]) {
  int nh = full_kinds ? 5 : 3;
  int32_t h[5] = {0, 0, 0, 0, 0};
  if (is_fortran(format) && !read_marker(file, 4 * nh)) return 1;
  if (jx_fread(h, 4, static_cast<size_t>(nh), file) != static_cast<size_t>(nh)) return 1;
  if (is_fortran(format) && !read_marker(file, 4 * nh)) return 1;
  for (int i = 0; i < 5; ++i) c[i] = h[i];
  return 0;
}

int read_binary(FILE* file, int format, int pass, int full_kinds, FuncData& f) {
  int64_t c[5];
  if (read_header_binary(file, format, full_kinds, c) != 0) return 1;
  if (header_counts(file, format, pass, full_kinds, c, f) != 0) return 1;
  if (pass == 1) return 0;

  int kinds = full_kinds ? 4 : 2;
  // Labels: stored on pass 2, skipped on pass 3.
  for (int i = 0; i < kinds; ++i) {
    int count = counts_of(f, i);
    JxArray<Label21>& labels = labels_of(f, i);
    for (int v = 0; v < count; ++v) {
      char raw[21];
      if (is_fortran(format) && !read_marker(file, 21)) return 1;
      if (jx_fread(raw, 1, 21, file) != 21) return 1;
      if (is_fortran(format) && !read_marker(file, 21)) return 1;
      if (pass == 2 && labels.present()) store_label(labels[v + 1], raw, 21);
    }
  }
  if (pass == 2) return 0;

  int64_t k[4];
  components(f.Dimension, k);
  int64_t n = f.Number_of_Nodes;
  int64_t rs = jxrec::real_size(format);
  for (int i = 0; i < kinds; ++i) {
    int count = counts_of(f, i);
    JxArray<double>& values = values_of(f, i);
    int64_t block = n * k[i];
    if (count > 0 && block > 0 && !values.present()) return 1;
    for (int v = 0; v < count; ++v) {
      // No nodes: FORTRAN files hold an empty record per variable (files
      // that end before them are accepted).
      if (block == 0) {
        if (!is_fortran(format)) continue;
        jxrec::Mark m = jxrec::check_marker(file, 0);
        if (m == jxrec::Mark::short_read) return 0;
        if (m != jxrec::Mark::ok || !read_marker(file, 0)) return 1;
        continue;
      }
      double* dst = values.data() + static_cast<int64_t>(v) * k[i] * (n + 1) + k[i];
      if (is_fortran(format) && !read_marker(file, rs * block)) return 1;
      if (jxrec::read_real_count(file, dst, block, static_cast<int>(rs)) != block) return 1;
      if (is_fortran(format) && !read_marker(file, rs * block)) return 1;
    }
  }
  return 0;
}

int read_ascii(FILE* file, int pass, int full_kinds, FuncData& f) {
  JxTextReader in(file);
  int64_t c[5] = {0, 0, 0, 0, 0};
  int nh = full_kinds ? 5 : 3;
  for (int i = 0; i < nh; ++i) {
    int v = 0;
    if (!in.read_int(v)) return 1;
    c[i] = v;
  }
  if (header_counts(file, 1, pass, full_kinds, c, f) != 0) return 1;
  if (pass == 1) return 0;

  int kinds = full_kinds ? 4 : 2;
  for (int i = 0; i < kinds; ++i) {
    int count = counts_of(f, i);
    JxArray<Label21>& labels = labels_of(f, i);
    for (int v = 0; v < count; ++v) {
      std::string_view word;
      if (!in.read_word(word)) return 1;
      if (pass == 2 && labels.present()) store_label(labels[v + 1], word.data(), word.size());
    }
  }
  if (pass == 2) return 0;

  int64_t k[4];
  components(f.Dimension, k);
  int64_t n = f.Number_of_Nodes;
  for (int i = 0; i < kinds; ++i) {
    int count = counts_of(f, i);
    JxArray<double>& values = values_of(f, i);
    if (count > 0 && n > 0 && !values.present()) return 1;
    int64_t block = n * k[i];
    for (int v = 0; v < count; ++v) {
      double* dst = values.data() + static_cast<int64_t>(v) * k[i] * (n + 1) + k[i];
      for (int64_t j = 0; j < block; ++j)
        if (!in.read_double(dst[j])) return 1;
    }
  }
  return 0;
}

// ---------------------------------------------------------------- writing

// The count written for a kind: 0 when its values are absent.
int written_count(const FuncData& f, int i) {
  return values_of(f, i).present() ? counts_of(f, i) : 0;
}

using jxrec::write_marker;

// The label written for variable v of a kind: its label cut at its first
// white-space byte, so that it reads back as one word.  Null when there is
// no label array or the cut label is empty: the default label is written.
std::string_view written_label(const JxArray<Label21>& labels, int v) {
  if (!labels.present()) return {};
  const Label21& l = labels[v + 1];
  return std::string_view(l.data(), label_length(l.data(), 20));
}

// The label text of variable v of a kind: its label, or the default.
void binary_label(const JxArray<Label21>& labels, int v, char out[21]) {
  std::memset(out, 0, 21);
  std::string_view label = written_label(labels, v);
  if (!label.empty()) {
    std::memcpy(out, label.data(), label.size());
  } else {
    // "Func-" and the number in four columns, then blanks, 18 characters in
    // all for numbers below 10000; the field keeps at most 20.
    char text[40];
    int len = std::snprintf(text, sizeof text, "Func-%-4i         ", v);
    std::memcpy(out, text, static_cast<size_t>(std::min(len, 20)));
  }
}

int write_binary(FILE* file, int format, int full_kinds, const FuncData& f) {
  int kinds = full_kinds ? 4 : 2;
  int64_t k[4];
  components(f.Dimension, k);
  int64_t n = f.Number_of_Nodes;
  int64_t rs = jxrec::real_size(format);
  int32_t h[5] = {f.Number_of_Nodes, written_count(f, 0), written_count(f, 1), written_count(f, 2),
                  written_count(f, 3)};
  int nh = full_kinds ? 5 : 3;

  // A FORTRAN record cannot be longer than its 4-byte marker can say.
  if (is_fortran(format))
    for (int i = 0; i < kinds; ++i)
      if (h[i + 1] > 0 && rs * n * k[i] > INT32_MAX) return 1;

  if (is_fortran(format) && !write_marker(file, 4 * nh)) return 1;
  if (jx_fwrite(h, 4, static_cast<size_t>(nh), file) != static_cast<size_t>(nh)) return 1;
  if (is_fortran(format) && !write_marker(file, 4 * nh)) return 1;

  for (int i = 0; i < kinds; ++i) {
    for (int v = 0; v < h[i + 1]; ++v) {
      char raw[21];
      binary_label(labels_of(f, i), v, raw);
      if (is_fortran(format) && !write_marker(file, 21)) return 1;
      if (jx_fwrite(raw, 1, 21, file) != 21) return 1;
      if (is_fortran(format) && !write_marker(file, 21)) return 1;
    }
  }

  for (int i = 0; i < kinds; ++i) {
    int64_t block = n * k[i];
    const JxArray<double>& values = values_of(f, i);
    for (int v = 0; v < h[i + 1]; ++v) {
      // No nodes: an empty record in FORTRAN files, nothing in C binary.
      if (block == 0) {
        if (is_fortran(format) && (!write_marker(file, 0) || !write_marker(file, 0))) return 1;
        continue;
      }
      const double* src = values.data() + static_cast<int64_t>(v) * k[i] * (n + 1) + k[i];
      if (is_fortran(format) && !write_marker(file, rs * block)) return 1;
      if (!jxrec::write_real_block(file, src, block, static_cast<int>(rs))) return 1;
      if (is_fortran(format) && !write_marker(file, rs * block)) return 1;
    }
  }
  return 0;
}

int write_ascii(FILE* file, int full_kinds, const FuncData& f) {
  int kinds = full_kinds ? 4 : 2;
  int64_t k[4];
  components(f.Dimension, k);
  int64_t n = f.Number_of_Nodes;
  int h[5] = {f.Number_of_Nodes, written_count(f, 0), written_count(f, 1), written_count(f, 2),
              written_count(f, 3)};

  JxTextWriter out(file);
  out.put_int(h[0]);
  out.put_char(' ');
  out.put_int(h[1]);
  out.put_char(' ');
  out.put_int(h[2]);
  if (full_kinds) {
    out.put_char(' ');
    out.put_int(h[3]);
    out.put_char(' ');
    out.put_int(h[4]);
  }
  out.put_char('\n');

  for (int i = 0; i < kinds; ++i) {
    const JxArray<Label21>& labels = labels_of(f, i);
    for (int v = 0; v < h[i + 1]; ++v) {
      std::string_view label = written_label(labels, v);
      if (!label.empty()) {
        out.put_text(label);
      } else {
        out.put_text("Func-");
        out.put_int(v);
      }
      out.put_char('\n');
    }
  }

  for (int i = 0; i < kinds; ++i) {
    const JxArray<double>& values = values_of(f, i);
    for (int v = 0; v < h[i + 1]; ++v) {
      const double* src = values.data() + static_cast<int64_t>(v) * k[i] * (n + 1);
      for (int64_t j = 1; j <= n; ++j) {
        for (int64_t c = 0; c < k[i]; ++c) {
          out.put_char(' ');
          out.put_g15(src[j * k[i] + c]);
        }
        out.put_char('\n');
      }
    }
  }
  return out.finish() ? 0 : 1;
}

}  // namespace

int jx3_read_sfunc_file(FILE* file, int format, int pass, int full_kinds, FuncData& f) {
  if (format < 0) format = -format;
  if (pass == 1) {
    f.Number_of_Nodes = f.Number_of_Scalars = f.Number_of_Vectors = 0;
    f.Number_of_Matrices = f.Number_of_Metrics = 0;
  }
  int r = (format == 1) ? read_ascii(file, pass, full_kinds, f)
                        : read_binary(file, format, pass, full_kinds, f);
  if (r != 0) {
    jx_error_message(kReadError);
    return 1;
  }
  return 0;
}

int jx3_write_sfunc_file(FILE* file, int format, int full_kinds, const FuncData& f) {
  if (format < 0) format = -format;
  int r = (format == 1) ? write_ascii(file, full_kinds, f) : write_binary(file, format, full_kinds, f);
  if (r != 0) {
    jx_error_message(kWriteError);
    return 1;
  }
  return 0;
}

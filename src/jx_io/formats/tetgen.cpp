// TetGen file sets (layout in tetgen.h).
#include "jx_io/formats/tetgen.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <string_view>

#include "jx/jx_file.h"
#include "jx/jx_message.h"
#include "jx/jx_output.h"
#include "jx/jx_text.h"
#include "jx_io/jx_io_convert.h"

namespace {

// ------------------------------------------------------------- reading --

// The data lines of one file: comments ("#" to the end of the line) and
// blank lines are passed over; each line is split into tokens.
class DataLines {
 public:
  explicit DataLines(FILE* f) : in_(f) {}

  // Next data line into tokens; false at the end of the file.
  bool next() {
    std::string_view line;
    while (in_.read_line(line)) {
      const size_t hash = line.find('#');
      if (hash != std::string_view::npos) line = line.substr(0, hash);
      n_ = 0;
      size_t i = 0;
      while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        size_t j = i;
        while (j < line.size() && !is_blank(line[j])) ++j;
        if (j > i && n_ < kMax) tok_[n_++] = line.substr(i, j - i);
        i = j;
      }
      if (n_ > 0) return true;
    }
    return false;
  }
  int count() const { return n_; }
  bool get_int(int k, int& v) const { return k < n_ && jx_parse_int(tok_[k], v); }
  bool get_double(int k, double& v) const { return k < n_ && jx_parse_double(tok_[k], v); }

 private:
  static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
  static constexpr int kMax = 64;
  JxTextReader in_;
  std::string_view tok_[kMax];
  int n_ = 0;
};

// A header: its first value is the count, the others default to def[k]
// when the line is shorter.
bool read_header(DataLines& lines, int k, const int* def, int* h) {
  if (!lines.next()) return false;
  for (int j = 0; j < k; ++j) {
    if (j >= lines.count()) h[j] = def[j];
    else if (!lines.get_int(j, h[j])) return false;
  }
  return true;
}

int64_t file_size(FILE* f) {
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

// A file holds at least two bytes per value of its records.  Checked
// without forming the product, which counts of any size could overflow.
bool room_for(FILE* f, int64_t records, int64_t values_each) {
  const int64_t size = file_size(f);
  if (size < 0 || records <= 0 || values_each <= 0) return true;
  return records <= (size + 1) / 2 / values_each;
}

// A node number of a set numbered from 0, moved to 1-based; false when the
// result does not fit an int.
bool shift_node(int& v, int shift) {
  if (shift > 0 && v > INT_MAX - shift) return false;
  v += shift;
  return true;
}

struct FileCloser {
  FILE* f;
  ~FileCloser() {
    if (f) jx_fclose(f);
  }
};

int fail(const char* line) {
  jx_error_message(line);
  return 1;
}

const char kNodeRead[] = "*** ERROR : error reading TETGEN .node grid file ***";
const char kEleRead[] = "*** ERROR : error reading TETGEN .ele grid file ***";
const char kFaceRead[] = "*** ERROR : error reading TETGEN .face grid file ***";

template <class T>
bool fits(const JxArray<T>& a, int64_t count) {
  return count <= 0 || (a.present() && a.size() >= count + 1);
}

// Node file; *shift receives 1 when the set is numbered from 0.
int read_nodes(const std::string& name, int pass, GridArrays& g, int* shift) {
  FILE* f = jx_fopen(name.c_str(), "r");
  if (!f) return fail("*** ERROR : unable to open TETGEN .node grid file ***");
  FileCloser closer{f};
  DataLines lines(f);
  const int def[4] = {0, 3, 0, 0};
  int h[4];
  if (!read_header(lines, 4, def, h)) return fail(kNodeRead);
  const int64_t n = h[0];
  if (n < 0 || h[1] != 3 || h[2] < 0 || (h[3] != 0 && h[3] != 1) ||
      !room_for(f, n, 4 + int64_t{h[2]} + h[3]))
    return fail(kNodeRead);
  if (pass == 1) {
    g.Number_of_Nodes = static_cast<int>(n);
    return 0;
  }
  if (n != g.Number_of_Nodes || !fits(g.Coordinates, n)) return fail(kNodeRead);
  const int64_t values = 4 + int64_t{h[2]} + h[3];
  int number = 0;
  for (int64_t i = 1; i <= n; ++i) {
    Dbl3& x = g.Coordinates[i];
    if (!lines.next() || lines.count() < values || !lines.get_int(0, number) ||
        !lines.get_double(1, x[0]) || !lines.get_double(2, x[1]) || !lines.get_double(3, x[2]))
      return fail(kNodeRead);
    if (i == 1) *shift = number == 0 ? 1 : 0;
  }
  return 0;
}

// Element file: absent means no tets.
int read_tets(const std::string& name, int pass, int shift, GridArrays& g) {
  FILE* f = jx_fopen(name.c_str(), "r");
  if (!f) {
    if (pass == 1) g.Number_of_Vol_Tets = 0;
    return 0;
  }
  FileCloser closer{f};
  DataLines lines(f);
  const int def[3] = {0, 4, 0};
  int h[3];
  if (!read_header(lines, 3, def, h)) return fail(kEleRead);
  const int64_t n = h[0];
  if (n < 0 || h[1] != 4 || h[2] < 0 || !room_for(f, n, 5 + int64_t{h[2]})) return fail(kEleRead);
  if (pass == 1) {
    g.Number_of_Vol_Tets = static_cast<int>(n);
    return 0;
  }
  // A count set to 0 after the first pass (boundary-only reading) keeps
  // nothing.
  if (g.Number_of_Vol_Tets == 0) return 0;
  if (n != g.Number_of_Vol_Tets || !fits(g.Vol_Tet_Connectivity, n)) return fail(kEleRead);
  const int64_t values = 5 + int64_t{h[2]};
  for (int64_t i = 1; i <= n; ++i) {
    Int4& t = g.Vol_Tet_Connectivity[i];
    if (!lines.next() || lines.count() < values) return fail(kEleRead);
    for (int j = 0; j < 4; ++j) {
      if (!lines.get_int(j + 1, t[static_cast<size_t>(j)]) || !shift_node(t[static_cast<size_t>(j)], shift))
        return fail(kEleRead);
    }
  }
  return 0;
}

int read_faces(const std::string& name, int pass, int shift, GridArrays& g) {
  FILE* f = jx_fopen(name.c_str(), "r");
  if (!f) return fail("*** ERROR : unable to open TETGEN .face grid file ***");
  FileCloser closer{f};
  DataLines lines(f);
  const int def[2] = {0, 0};
  int h[2];
  if (!read_header(lines, 2, def, h)) return fail(kFaceRead);
  const int64_t n = h[0];
  if (n < 0 || (h[1] != 0 && h[1] != 1) || !room_for(f, n, 4 + int64_t{h[1]}))
    return fail(kFaceRead);
  if (pass == 1) {
    g.Number_of_Surf_Trias = static_cast<int>(n);
    return 0;
  }
  if (n != g.Number_of_Surf_Trias || !fits(g.Surf_Tria_Connectivity, n) ||
      (g.Surf_ID.present() && !fits(g.Surf_ID, n)))
    return fail(kFaceRead);
  const bool markers = h[1] == 1;
  for (int64_t i = 1; i <= n; ++i) {
    Int3& t = g.Surf_Tria_Connectivity[i];
    if (!lines.next() || lines.count() < 4 + h[1]) return fail(kFaceRead);
    for (int j = 0; j < 3; ++j) {
      if (!lines.get_int(j + 1, t[static_cast<size_t>(j)]) || !shift_node(t[static_cast<size_t>(j)], shift))
        return fail(kFaceRead);
    }
    int id = 1;
    if (markers && !lines.get_int(4, id)) return fail(kFaceRead);
    if (g.Surf_ID.present()) g.Surf_ID[i] = id;
  }
  return 0;
}

// ------------------------------------------------------------- writing --

// One output file of the set, through the safe-output path: written beside
// its name and put in place at close with the old file kept as ".bak", or
// removed when the write failed (the old file stays).
class SetFile {
 public:
  SetFile(const std::string& name, const char* open_error, const char* write_error)
      : name_(name), open_error_(open_error), write_error_(write_error) {}
  ~SetFile() {
    delete out_;
    if (file_) jx_output_abort(file_);
  }
  SetFile(const SetFile&) = delete;
  SetFile& operator=(const SetFile&) = delete;

  bool open() {
    if (jx_output_begin(name_.c_str(), 0, &file_) != 0) {
      jx_error_message(open_error_);
      jx_output_say_why();
      return false;
    }
    out_ = new JxTextWriter(jx_output_stream(file_));
    return true;
  }
  JxTextWriter& out() { return *out_; }
  // Flushes, closes and puts the file in place; a failed write, close or
  // rename prints the write error and the system's reason.
  bool close() {
    errno = 0;
    const bool ok = out_->finish();
    const int write_errno = errno;
    delete out_;
    out_ = nullptr;
    JxOutput* file = file_;
    file_ = nullptr;
    if (!ok) {
      jx_output_abort(file);
      jx_error_message(write_error_);
      if (write_errno != 0) jx_say_why(name_.c_str(), write_errno);
      return false;
    }
    if (jx_output_commit(file, 1) != 0) {
      jx_error_message(write_error_);
      jx_output_say_why();
      return false;
    }
    return true;
  }

 private:
  std::string name_;
  const char* open_error_;
  const char* write_error_;
  JxOutput* file_ = nullptr;
  JxTextWriter* out_ = nullptr;
};

void put_ints(JxTextWriter& out, const int* v, int k) {
  for (int j = 0; j < k; ++j) {
    out.put_char(' ');
    out.put_int(v[j]);
  }
}

}  // namespace

int jx_io_read_tetgen_grid_files(const std::string& Case_Name, int pass, GridArrays& g) {
  int shift = 0;
  if (read_nodes(Case_Name + ".node", pass, g, &shift) != 0) return 1;
  if (read_tets(Case_Name + ".ele", pass, shift, g) != 0) return 1;
  return read_faces(Case_Name + ".face", pass, shift, g);
}

int jx_io_write_tetgen_grid_files(const std::string& Case_Name, const GridArrays& g) {
  const int64_t n = g.Number_of_Nodes, t = g.Number_of_Surf_Trias, e = g.Number_of_Vol_Tets;
  const bool arrays_ok = n >= 0 && t >= 0 && e >= 0 && fits(g.Coordinates, n) &&
                         fits(g.Surf_Tria_Connectivity, t) && fits(g.Vol_Tet_Connectivity, e) &&
                         (!g.Surf_ID.present() || fits(g.Surf_ID, t));

  // Node file.
  {
    SetFile file(Case_Name + ".node", "*** ERROR : error opening TETGEN .node grid file ***",
                 "*** ERROR : error writing TETGEN .node grid file ***");
    if (!arrays_ok) return fail("*** ERROR : error writing TETGEN .node grid file ***");
    if (!file.open()) return 1;
    JxTextWriter& out = file.out();
    out.put_int(n);
    out.put_text(" 3 0 0\n");
    for (int64_t i = 1; i <= n; ++i) {
      out.put_int(i);
      for (double v : g.Coordinates[i]) {
        out.put_char(' ');
        out.put_g15(v);
      }
      out.put_char('\n');
    }
    if (!file.close()) return 1;
  }

  // Element file, only with tets.
  if (e > 0) {
    SetFile file(Case_Name + ".ele", "*** ERROR : error opening TETGEN .ele grid file ***",
                 "*** ERROR : error writing TETGEN .ele grid file ***");
    if (!file.open()) return 1;
    JxTextWriter& out = file.out();
    out.put_int(e);
    out.put_text(" 4 0\n");
    for (int64_t i = 1; i <= e; ++i) {
      out.put_int(i);
      put_ints(out, g.Vol_Tet_Connectivity[i].data(), 4);
      out.put_char('\n');
    }
    if (!file.close()) return 1;
  }

  // Face file, the surface IDs as boundary markers.
  SetFile file(Case_Name + ".face", "*** ERROR : unable to open TETGEN .face grid file ***",
               "*** ERROR : error writing TETGEN .face grid file ***");
  if (!file.open()) return 1;
  JxTextWriter& out = file.out();
  out.put_int(t);
  out.put_text(" 1\n");
  for (int64_t i = 1; i <= t; ++i) {
    out.put_int(i);
    put_ints(out, g.Surf_Tria_Connectivity[i].data(), 3);
    out.put_char(' ');
    out.put_int(g.Surf_ID.present() ? g.Surf_ID[i] : 1);
    out.put_char('\n');
  }
  return file.close() ? 0 : 1;
}

int jx_io_tetgen_read_adapter(const GridReadCall& call, GridArrays& g) {
  int result = jx_io_read_tetgen_grid_files(call.Case_Name, call.Pass, g);
  if (result == 0 && call.Pass == 1) *call.File_Number_of_Nodes = g.Number_of_Nodes;
  return result;
}

int jx_io_tetgen_write_adapter(const GridWriteCall& call, const GridArrays& g) {
  return jx_io_write_tetgen_grid_files(call.Case_Name, g);
}

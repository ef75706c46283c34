// Splitting file names into case name and suffixes, path splitting, and the
// format lookup without the registry.
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "jx/jx_file.h"
#include "jx/jx_message.h"
#include "jx_io/jx_io_name.h"

namespace {

// A suffix matches when it is followed by "." somewhere in the name, or
// when the name ends with it.  Only the last path component is searched, so
// a directory such as "run.b8.old/" cannot lend its dots to the file name.
bool suffix_matches(const std::string& name, size_t base, const char* suffix) {
  const std::string s(suffix);
  if (s.empty()) return false;
  if (name.size() - base >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0)
    return true;
  return name.find(s + ".", base) != std::string::npos;
}

bool path_exists(const std::string& path, bool* is_dir, bool* is_file) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  if (is_dir) *is_dir = S_ISDIR(st.st_mode);
  if (is_file) *is_file = S_ISREG(st.st_mode);
  return true;
}

std::string current_dir() {
  std::string buf(256, '\0');
  for (;;) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) {
      buf.resize(std::char_traits<char>::length(buf.c_str()));
      return buf;
    }
    if (buf.size() > (1u << 20)) return ".";
    buf.resize(buf.size() * 2);
  }
}

// Opens and closes a name through the file I/O layer.  A FIFO counts as
// there without being opened (an open would wait for a writer); the reader
// refuses it afterwards.
bool can_open(const std::string& name) {
  struct stat st{};
  if (::stat(name.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) return true;
  FILE* f = jx_fopen(name.c_str(), "r");
  if (!f) return false;
  jx_fclose(f);
  return true;
}

// Last suffix of a file name (".x" from "a.x"); a name that is a lone "."
// has none.
void last_suffix(std::string file_name, std::string& stem, std::string& suffix) {
  size_t dot = file_name.rfind('.');
  if (dot == std::string::npos || (dot == 0 && file_name.size() == 1)) {
    stem = file_name;
    suffix.clear();
    return;
  }
  stem = file_name.substr(0, dot);
  suffix = file_name.substr(dot);
}

}  // namespace

int jx_io_split_file_name(std::string& file_name, FileNameParts& parts, int probe, int dimension) {
  parts = FileNameParts();

  // Check the name.
  if (file_name.empty()) {
    jx_error_message("*** ERROR 600 : file name is empty ***");
    return 600;
  }
  // A name typed with a trailing point ("case.ugrid.") means the same file.
  if (file_name.back() == '.') file_name.pop_back();

  FileTypeRegistry registry;
  int err = jx_io_build_file_type_registry(jx_io_registry_filter(dimension, 1), registry);
  if (err != 0) return err;

  const std::string& name = file_name;
  const size_t slash = name.rfind('/');
  const size_t base = slash == std::string::npos ? 0 : slash + 1;

  // Type: the first matching row wins.
  const FileTypeEntry* type = nullptr;
  for (const FileTypeEntry& e : registry.Types) {
    if (suffix_matches(name, base, e.Suffix)) {
      type = &e;
      break;
    }
  }
  if (!type) {
    if (probe != 2) {
      jx_error_message("*** ERROR 611 : file has an unknown file type ***");
      jx_error_message("*** " + name + " ***");
    }
    return 611;
  }

  // Format, mode and compression: the empty-suffix row is the default.
  const FileFormatEntry* format = &registry.Formats.front();
  for (const FileFormatEntry& e : registry.Formats)
    if (suffix_matches(name, base, e.Suffix)) {
      format = &e;
      break;
    }
  const FileModeEntry* mode = &registry.Modes.front();
  for (const FileModeEntry& e : registry.Modes)
    if (suffix_matches(name, base, e.Suffix)) {
      mode = &e;
      break;
    }
  const FileCompressionEntry* compression = &registry.Compressions.front();
  for (const FileCompressionEntry& e : registry.Compressions)
    if (suffix_matches(name, base, e.Suffix)) {
      compression = &e;
      break;
    }

  parts.Type_Suffix = type->Suffix;
  parts.Type_Code = type->Type_Code;
  parts.Type_Flag = type->Type_Flag;
  parts.Type_ID = type->Type_ID;
  parts.Format_Suffix = format->Suffix;
  parts.Format_Code = format->Format_Code;
  parts.Mode_Suffix = mode->Suffix;
  parts.Mode_Code = mode->Mode_Code;
  parts.Compression_Suffix = compression->Suffix;
  parts.Compression_Flag = parts.Compression_Suffix.empty() ? 0 : 1;

  // The suffixes must follow one another in order at the end of the name:
  // the name has to be rebuilt exactly from case name and suffixes.
  const size_t suffix_length = parts.Mode_Suffix.size() + parts.Format_Suffix.size() +
                               parts.Type_Suffix.size() + parts.Compression_Suffix.size();
  bool in_order = suffix_length <= name.size();
  if (in_order) {
    parts.Case_Name = name.substr(0, name.size() - suffix_length);
    in_order = parts.Case_Name + parts.Mode_Suffix + parts.Format_Suffix + parts.Type_Suffix +
                   parts.Compression_Suffix ==
               name;
  }
  if (!in_order) {
    jx_error_message("*** ERROR 633 : file has an unknown file type, format, and/or mode ***");
    jx_error_message("*** " + name + " ***");
    return 633;
  }
  const size_t case_slash = parts.Case_Name.rfind('/');
  if (case_slash != std::string::npos)
    parts.Directory = case_slash == 0 ? "/" : parts.Case_Name.substr(0, case_slash);

  // Flag checks.
  if ((parts.Type_Flag & JX_IO_TYPE_FORMAT) == 0 && parts.Format_Code != 1) {
    jx_error_message_f("*** ERROR 634 : %s files must use a fixed file format ***",
                       type->Description);
    return 634;
  }
  if ((parts.Type_Flag & JX_IO_TYPE_TMP) == 0 && parts.Mode_Code != 0) {
    jx_error_message_f("*** ERROR 635 : %s must use standard mode ***", type->Description);
    return 635;
  }
  if ((parts.Type_Flag & JX_IO_TYPE_TMP) != 0 && parts.Mode_Code != 0 && parts.Format_Code != 4) {
    jx_error_message_f("*** ERROR 636 : %s files must use C binary double file format ***",
                       mode->Description);
    return 636;
  }

  // Existence probe: the name itself, else the name with a compression
  // suffix appended.
  if (probe != 0 && parts.Mode_Code == 0 && !can_open(name)) {
    bool found = false;
    if (parts.Compression_Flag == 0) {
      for (const FileCompressionEntry& e : registry.Compressions) {
        if (e.Suffix[0] == '\0') continue;
        if (can_open(name + e.Suffix)) {
          file_name += e.Suffix;
          parts.Compression_Suffix = e.Suffix;
          parts.Compression_Flag = 1;
          found = true;
          break;
        }
      }
    }
    if (!found) {
      jx_error_message("*** ERROR 637 : unable to open input file ***");
      jx_error_message("*** " + file_name + " ***");
      return 637;
    }
  }

  jx_set_file_byte_order(parts.Format_Code);
  return 0;
}

int jx_io_split_path(const std::string& path, PathParts& parts) {
  parts = PathParts();

  // Directory and file name, split at the last "/".
  const size_t slash = path.rfind('/');
  std::string file;
  if (slash == std::string::npos) {
    file = path;
  } else {
    file = path.substr(slash + 1);
    parts.Directory = slash == 0 ? "/" : path.substr(0, slash);
  }

  // "." and ".." on their own name the current directory and its parent.
  if (parts.Directory.empty() && (file == "." || file == "..")) {
    parts.Directory = file == "." ? current_dir() : current_dir() + "/..";
    file.clear();
  }

  // A path naming a directory is all directory; a plain name of an existing
  // file lies in the current directory.
  bool is_dir = false, is_file = false;
  if (!file.empty() && path_exists(path, &is_dir, &is_file) && is_dir) {
    if (parts.Directory.empty())
      parts.Directory = file;
    else if (parts.Directory == "/")
      parts.Directory = "/" + file;
    else
      parts.Directory += "/" + file;
    file.clear();
  } else if (parts.Directory.empty() && is_file) {
    parts.Directory.assign(1, '.');  // (not = ".": g++ 12 -O3 warns falsely, -Wrestrict)
  }

  // An existing directory is given in its absolute form.
  if (!parts.Directory.empty() && path_exists(parts.Directory, &is_dir, nullptr) && is_dir) {
    char* real = ::realpath(parts.Directory.c_str(), nullptr);
    if (real) {
      parts.Directory = real;
      ::free(real);
    }
  }

  last_suffix(file, parts.File_Name, parts.Suffix);
  return 0;
}

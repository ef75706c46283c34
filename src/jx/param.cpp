// Parameter registry: records, definition, name lookup, get and set.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "jx/jx_message.h"
#include "jx/jx_param.h"

namespace {

// Each section starts with room for 100 entries. Entries are numbered from 1, and index 0 is never
// used.
constexpr int kInitialCapacity = 100;
// jx_param_add_def_routine returns 1 instead of adding a routine once 50 are registered.
constexpr int kMaxDefRoutines = 50;

// Entries registered before the last jx_param_reset_defaults, per section.
int g_reset_str = 0;
// Entries with an index at or below these marks are skipped by the next jx_param_reset_defaults,
// which resets only the ones added after it.
int g_reset_dbl = 0;
int g_reset_int = 0;

// The definition routines are called by jx_param_setup in the order they were registered.
ParamDefRoutine g_def_routines[kMaxDefRoutines];
int g_def_routine_count = 0;

// Every failure prints the same text, told apart only by its number.
void alloc_error(int number) {
  jx_error_message_f("*** ERROR %i : unable to allocate required memory ***", number);
}

// Sizes every array of a section to capacity + 1 entries; new entries get
// the initial values (empty texts, group 5, kind 1, scalar, numbers 0).
void size_section(ParamStringSection& s, int capacity) {
  // One more than capacity, because index 0 is unused and entries run from 1 to capacity.
  size_t n = static_cast<size_t>(capacity) + 1;
  s.Short_Desc.resize(n);
  s.Long_Desc.resize(n);
  s.Name.resize(n);
  s.Synonyms.resize(n);
  s.Value.resize(n);
  s.Default.resize(n);
  s.Group.resize(n, 5);
  s.Kind.resize(n, JX_PARAM_STRING);
  s.capacity = capacity;
}

template <class T>
void size_section(ParamNumberSection<T>& s, int capacity) {
  size_t n = static_cast<size_t>(capacity) + 1;
  s.Short_Desc.resize(n);
  s.Long_Desc.resize(n);
  s.Name.resize(n);
  s.Synonyms.resize(n);
  s.Group.resize(n, 5);
  // A Vector_Length of -1 marks a scalar entry; 0 or more marks a vector whose values sit in
  // Vector_Pool at Vector_Offset.
  s.Vector_Length.resize(n, -1);
  s.Vector_Offset.resize(n, 0);
  s.Value.resize(n, T(0));
  s.Default.resize(n, T(0));
  s.Input.resize(n, T(0));
  s.Maximum.resize(n, T(0));
  s.Minimum.resize(n, T(0));
  s.capacity = capacity;
}

// Grows a section whose count has passed its capacity by a quarter
// (100, 125, 156, 195, ...).  Returns false when memory runs out.
template <class S>
bool grow_if_full(S& s) {
  if (s.count <= s.capacity) return true;
  // Grows by a quarter, rounded: 100 becomes 125, 125 becomes 156 (from 156.25), and 156 becomes
  // 195. The next line makes sure the new capacity covers count.
  int capacity = static_cast<int>(std::lround(s.capacity * 1.25));
  if (capacity < s.count) capacity = s.count;
  try {
    // capacity is set only at the end of size_section, so after a bad_alloc it still holds the old
    // value.
    size_section(s, capacity);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Appends an entry to one section: the count goes up first, then every
// section past its capacity grows.  Returns the new entry or 0 (error
// printed, count restored).
template <class S>
int append_entry(S& s, ParamStruct* param, int grow_error) {
  // The count is raised first so that grow_if_full sees count > capacity; for example, the 101st
  // int entry makes Int.count 101 > 100, and Int grows to 125. The other two sections return at
  // once unless they are also over capacity.
  ++s.count;
  bool ok = grow_if_full(param->Str) && grow_if_full(param->Dbl) && grow_if_full(param->Int);
  if (!ok) {
    --s.count;
    alloc_error(grow_error);
    return 0;
  }
  return s.count;
}

// Splits "name@suffix" into its suffix ("@def" ...), or "" without "@".
std::string suffix_of(const std::string& candidate) {
  // The suffix keeps its "@" ("hmax@def" gives "@def"), and it is compared in that form by the
  // getters and setters.
  size_t at = candidate.find('@');
  return at == std::string::npos ? std::string() : candidate.substr(at);
}

template <class S>
int find_in(const std::string& candidate, const S& s) {
  // Searches in order of definition, so when two entries match, the one defined first wins.
  // Returns 0 when none matches.
  for (int i = 1; i <= s.count; ++i)
    if (jx_param_name_match(candidate, s.Name[i], s.Synonyms[i])) return i;
  return 0;
}

template <class T>
T clamp_value(const ParamNumberSection<T>& s, int i, T v) {
  // Clamps only when Minimum < Maximum; equal bounds, such as the both-zero initial values, turn
  // clamping off. With a minimum of 0 and a maximum of 10, a value of 12 becomes 10.
  if (s.Minimum[i] < s.Maximum[i]) {
    if (v < s.Minimum[i]) return s.Minimum[i];
    if (v > s.Maximum[i]) return s.Maximum[i];
  }
  return v;
}

// Echo lines are cut to 80 columns on purpose.
void echo_line(const std::string& line) { jx_message(line.substr(0, 80)); }

// Names are padded to 24 columns so that the "=" signs of all echo lines line up.
void echo_number(const std::string& name, int v) {
  echo_line(jx_format("JX PARAM : %-24s    = %-10i", name.c_str(), v));
}
void echo_number(const std::string& name, double v) {
  echo_line(jx_format("JX PARAM : %-24s    = %-10g", name.c_str(), v));
}
void echo_element(const std::string& name, int k, int v) {
  echo_line(jx_format("JX PARAM : %-24s[%2i]= %-10i", name.c_str(), k, v));
}
void echo_element(const std::string& name, int k, double v) {
  echo_line(jx_format("JX PARAM : %-24s[%2i]= %-10g", name.c_str(), k, v));
}

template <class T>
int def_number(const char* name, const char* synonyms, const char* short_desc,
               const char* long_desc, int group, int vector_flag, T default_value, T minimum,
               T maximum, ParamStruct* param, ParamNumberSection<T>& s, int grow_error,
               int desc_error) {
  // append_entry has already printed the error when it returns 0, so this only passes the number
  // up.
  int i = append_entry(s, param, grow_error);
  if (i == 0) return grow_error;
  // Only the long description's assignment is guarded; it gets its own error number, separate from
  // the growth error.
  try {
    s.Long_Desc[i] = long_desc ? long_desc : "";
  } catch (const std::bad_alloc&) {
    alloc_error(desc_error);
    return desc_error;
  }
  s.Name[i] = name ? name : "";
  s.Synonyms[i] = synonyms ? synonyms : "";
  s.Short_Desc[i] = short_desc ? short_desc : "";
  s.Group[i] = group;
  // A vector entry starts empty (length 0); any other entry is a scalar (-1).
  s.Vector_Length[i] = vector_flag ? 0 : -1;
  s.Vector_Offset[i] = 0;
  s.Default[i] = default_value;
  s.Minimum[i] = minimum;
  s.Maximum[i] = maximum;
  s.Input[i] = T(0);
  return 0;
}

// Value of an entry or of the field named by its suffix.
template <class T>
int get_number(const std::string& candidate, const ParamNumberSection<T>& s, T* value) {
  // Returns 1 on success, -1 when the name is unknown or the suffix is not one of @def, @inp, @max
  // or @min, and -3 when a plain name is used to read a vector entry.
  int i = find_in(candidate, s);
  if (i == 0) return -1;
  std::string suffix = suffix_of(candidate);
  if (suffix.empty()) {
    // Vectors are read through get_vector, not as one number.
    if (s.Vector_Length[i] >= 0) return -3;
    *value = clamp_value(s, i, s.Value[i]);
  } else if (suffix == "@def") {
    *value = s.Default[i];
  } else if (suffix == "@inp") {
    *value = s.Input[i];
  } else if (suffix == "@max") {
    *value = s.Maximum[i];
  } else if (suffix == "@min") {
    *value = s.Minimum[i];
  } else {
    return -1;
  }
  return 1;
}

template <class T>
int store_number(ParamNumberSection<T>& s, int i, const std::string& suffix, T v, int echo) {
  // Returns -1 for an index out of range or an unknown suffix, and -3 for a plain value stored
  // into a vector entry.
  if (i < 1 || i > s.count) return -1;
  if (suffix.empty()) {
    if (s.Vector_Length[i] >= 0) return -3;
    // Storing the default into an entry that already holds it changes nothing and prints no echo.
    if (v == s.Default[i] && v == s.Value[i]) return 1;
    // A plain value is clamped on store; values stored through a suffix are kept as given and
    // never echoed.
    s.Value[i] = clamp_value(s, i, v);
    // Group 0 entries are never echoed.
    if (echo > 0 && s.Group[i] != 0) echo_number(s.Name[i], s.Value[i]);
  } else if (suffix == "@def") {
    s.Default[i] = v;
  } else if (suffix == "@inp") {
    s.Input[i] = v;
  } else if (suffix == "@max") {
    s.Maximum[i] = v;
  } else if (suffix == "@min") {
    s.Minimum[i] = v;
  } else {
    return -1;
  }
  return 1;
}

template <class T>
int store_vector(ParamNumberSection<T>& s, int i, int count, const T* values, int echo,
                 int pool_error) {
  // Appends count values at the end of the section's shared pool and points the entry at them. The
  // pool only grows here: storing again appends fresh values and moves the offset.
  if (i < 1 || i > s.count) return -1;
  if (s.Vector_Length[i] < 0) return -3;
  // A negative count stores an empty vector whose offset is the current end of the pool.
  if (count < 0) count = 0;
  int offset = s.Vector_Pool_Used;
  if (count > 0) {
    int err = 0;
    int64_t want = static_cast<int64_t>(offset) + count;
    // The new pool size is worked out in 64 bits, and a size past INT32_MAX is refused before
    // resize is called. resize reports its own failure through err.
    if (want > INT32_MAX) {
      ++err;
    } else {
      s.Vector_Pool.resize(&err, want);
    }
    if (err > 0) {
      alloc_error(pool_error);
      return pool_error;
    }
    for (int k = 0; k < count; ++k) s.Vector_Pool[offset + k] = values[k];
    s.Vector_Pool_Used = offset + count;
  }
  s.Vector_Offset[i] = offset;
  s.Vector_Length[i] = count;
  if (echo > 0 && s.Group[i] != 0) {
    for (int k = 0; k < count; ++k)
      if (k < 100 || k == count - 1) echo_element(s.Name[i], k, values[k]);
  }
  return 1;
}

template <class T>
int get_vector(const std::string& candidate, const ParamNumberSection<T>& s, int* length,
               const T** values) {
  int i = find_in(candidate, s);
  // A vector is named without a suffix; any suffix counts as not found.
  if (i == 0 || !suffix_of(candidate).empty()) return -1;
  if (s.Vector_Length[i] < 0) return -3;
  *length = s.Vector_Length[i];
  *values = *length > 0 ? s.Vector_Pool.data() + s.Vector_Offset[i] : nullptr;
  return 1;
}

}  // namespace

// ---------------------------------------------------------------- records

int jx_param_create(ParamStruct** param) {
  *param = nullptr;
  // The error numbers 100413 and 100414 tell a failed registry allocation from a failed section
  // allocation.
  ParamStruct* p = new (std::nothrow) ParamStruct;
  if (p == nullptr) {
    alloc_error(100413);
    return 100413;
  }
  try {
    size_section(p->Str, kInitialCapacity);
    size_section(p->Dbl, kInitialCapacity);
    size_section(p->Int, kInitialCapacity);
  } catch (const std::bad_alloc&) {
    delete p;
    alloc_error(100414);
    return 100414;
  }
  // A null registry only zeroes the reset marks, so the next reset with this registry sets every
  // entry to its default.
  jx_param_reset_defaults(nullptr);
  *param = p;
  return 0;
}

void jx_param_free(ParamStruct* param) { delete param; }

int jx_param_def_string(const char* name, const char* synonyms, const char* short_desc,
                        const char* long_desc, const char* default_value, int group, int kind,
                        ParamStruct* param) {
  // A null registry gives -2 across the whole interface.
  if (param == nullptr) return -2;
  ParamStringSection& s = param->Str;
  // The new entry's index comes back from append_entry; 0 means growth failed and the error was
  // already printed.
  int i = append_entry(s, param, 100415);
  if (i == 0) return 100415;
  try {
    s.Long_Desc[i] = long_desc ? long_desc : "";
  } catch (const std::bad_alloc&) {
    alloc_error(100418);
    return 100418;
  }
  s.Name[i] = name ? name : "";
  s.Synonyms[i] = synonyms ? synonyms : "";
  s.Short_Desc[i] = short_desc ? short_desc : "";
  s.Default[i] = default_value ? default_value : "";
  s.Group[i] = group;
  s.Kind[i] = kind;
  return 0;
}

int jx_param_def_int(const char* name, const char* synonyms, const char* short_desc,
                     const char* long_desc, int group, int vector_flag, int default_value,
                     int minimum, int maximum, ParamStruct* param) {
  if (param == nullptr) return -2;
  return def_number<int>(name, synonyms, short_desc, long_desc, group, vector_flag,
                         default_value, minimum, maximum, param, param->Int, 100417, 100420);
}

int jx_param_def_double(const char* name, const char* synonyms, const char* short_desc,
                        const char* long_desc, int group, int vector_flag, double default_value,
                        double minimum, double maximum, ParamStruct* param) {
  if (param == nullptr) return -2;
  return def_number<double>(name, synonyms, short_desc, long_desc, group, vector_flag,
                            default_value, minimum, maximum, param, param->Dbl, 100416, 100419);
}

// Sets Value to Default only for entries added since the previous call, and skips vector entries.
// For example, with 10 ints reset earlier and 3 added since, only ints 11 to 13 are set.
void jx_param_reset_defaults(ParamStruct* param) {
  if (param == nullptr) {
    g_reset_str = g_reset_dbl = g_reset_int = 0;
    return;
  }
  for (int i = g_reset_str + 1; i <= param->Str.count; ++i)
    param->Str.Value[i] = param->Str.Default[i];
  for (int i = g_reset_dbl + 1; i <= param->Dbl.count; ++i)
    if (param->Dbl.Vector_Length[i] < 0) param->Dbl.Value[i] = param->Dbl.Default[i];
  for (int i = g_reset_int + 1; i <= param->Int.count; ++i)
    if (param->Int.Vector_Length[i] < 0) param->Int.Value[i] = param->Int.Default[i];
  // The marks are shared by every registry, since they are globals in this file.
  g_reset_str = param->Str.count;
  g_reset_dbl = param->Dbl.count;
  g_reset_int = param->Int.count;
}

// ------------------------------------------------------------------ lookup

bool jx_param_name_match(const std::string& candidate, const std::string& name,
                         const std::string& synonyms) {
  // An entry with an empty name never matches anything.
  if (name.empty()) return false;
  if (candidate == name) return true;
  // A single leading "-" is accepted, so "-hmax" matches "hmax".
  if (candidate.size() == name.size() + 1 && candidate[0] == '-' &&
      candidate.compare(1, std::string::npos, name) == 0)
    return true;

  size_t at = candidate.find('@');
  if (at != std::string::npos) {
    // A name with "@" matches only the entry's own name, never a synonym, and is refused when it
    // is longer than 28 characters or its name part exceeds JX_PARAM_NAME_LENGTH. "hmax@def"
    // matches "hmax" because "@" is at 4, which equals the name's length.
    if (at > static_cast<size_t>(JX_PARAM_NAME_LENGTH) || candidate.size() > 28) return false;
    return candidate.compare(0, at, name) == 0 && at == name.size();
  }

  // synonyms is a list separated by spaces; each word matches exactly or with one leading "-".
  size_t p = 0;
  while (p < synonyms.size()) {
    while (p < synonyms.size() && synonyms[p] == ' ') ++p;
    size_t q = p;
    while (q < synonyms.size() && synonyms[q] != ' ') ++q;
    if (q > p) {
      size_t len = q - p;
      if (candidate.size() == len && synonyms.compare(p, len, candidate) == 0) return true;
      if (candidate.size() == len + 1 && candidate[0] == '-' &&
          synonyms.compare(p, len, candidate, 1, len) == 0)
        return true;
    }
    p = q;
  }
  return false;
}

// These return the entry's index, or 0 when nothing matches or the registry is null.
int jx_param_find_string(const std::string& candidate, const ParamStruct* param) {
  return param ? find_in(candidate, param->Str) : 0;
}
int jx_param_find_int(const std::string& candidate, const ParamStruct* param) {
  return param ? find_in(candidate, param->Int) : 0;
}
int jx_param_find_double(const std::string& candidate, const ParamStruct* param) {
  return param ? find_in(candidate, param->Dbl) : 0;
}

// ----------------------------------------------------------------- getters

int jx_param_get_string(const char* name, std::string& value, ParamStruct* param) {
  if (param == nullptr) return -2;
  std::string candidate = name ? name : "";
  int i = find_in(candidate, param->Str);
  if (i == 0) return -1;
  std::string suffix = suffix_of(candidate);
  if (suffix.empty()) {
    value = param->Str.Value[i];
  } else if (suffix == "@def") {
    value = param->Str.Default[i];
  } else {
    return -1;
  }
  // A value of "?" returns -3 even though value has been filled in.
  return value == "?" ? -3 : 1;
}

int jx_param_get_int(const char* name, int* value, ParamStruct* param) {
  if (param == nullptr) return -2;
  return get_number<int>(name ? name : "", param->Int, value);
}

int jx_param_get_double(const char* name, double* value, ParamStruct* param) {
  if (param == nullptr) return -2;
  return get_number<double>(name ? name : "", param->Dbl, value);
}

int jx_param_get_int_vector(const char* name, int* length, const int** values,
                            ParamStruct* param) {
  if (param == nullptr) return -2;
  return get_vector<int>(name ? name : "", param->Int, length, values);
}

int jx_param_get_double_vector(const char* name, int* length, const double** values,
                               ParamStruct* param) {
  if (param == nullptr) return -2;
  return get_vector<double>(name ? name : "", param->Dbl, length, values);
}

// ----------------------------------------------------------------- setters

int jx_param_store_string(int entry, const std::string& text, int echo, ParamStruct* param) {
  if (param == nullptr) return -2;
  ParamStringSection& s = param->Str;
  if (entry < 1 || entry > s.count) return -1;
  // A text longer than JX_PARAM_VALUE_LENGTH returns -4 and leaves the value as it was.
  if (text.size() > static_cast<size_t>(JX_PARAM_VALUE_LENGTH)) return -4;
  // Storing the default into an entry that already holds it changes nothing and prints no echo.
  if (text == s.Default[entry] && text == s.Value[entry]) return 1;
  s.Value[entry] = text;
  // The echoed value is cut to 39 characters, and echo_line then cuts the whole line to 80.
  if (echo > 0 && s.Group[entry] != 0)
    echo_line(jx_format("JX PARAM : %-24s    = %-39.39s", s.Name[entry].c_str(),
                        s.Value[entry].c_str()));
  return 1;
}

int jx_param_store_int(int entry, const std::string& suffix, int value, int echo,
                       ParamStruct* param) {
  if (param == nullptr) return -2;
  return store_number<int>(param->Int, entry, suffix, value, echo);
}

int jx_param_store_double(int entry, const std::string& suffix, double value, int echo,
                          ParamStruct* param) {
  if (param == nullptr) return -2;
  return store_number<double>(param->Dbl, entry, suffix, value, echo);
}

int jx_param_store_int_vector(int entry, int count, const int* values, int echo,
                              ParamStruct* param) {
  if (param == nullptr) return -2;
  return store_vector<int>(param->Int, entry, count, values, echo, 100407);
}

int jx_param_store_double_vector(int entry, int count, const double* values, int echo,
                                 ParamStruct* param) {
  if (param == nullptr) return -2;
  return store_vector<double>(param->Dbl, entry, count, values, echo, 100406);
}

int jx_param_set_string(const char* name, const char* text, ParamStruct* param) {
  if (param == nullptr) return -2;
  std::string candidate = name ? name : "";
  int i = find_in(candidate, param->Str);
  // String entries take no suffix, while the numeric setters below pass theirs on, so "hmax@max"
  // sets a bound.
  if (i == 0 || !suffix_of(candidate).empty()) return -1;
  // The named setters always pass echo 0, so they never print.
  return jx_param_store_string(i, text ? text : "", 0, param);
}

int jx_param_set_int(const char* name, int value, ParamStruct* param) {
  if (param == nullptr) return -2;
  std::string candidate = name ? name : "";
  int i = find_in(candidate, param->Int);
  if (i == 0) return -1;
  return store_number<int>(param->Int, i, suffix_of(candidate), value, 0);
}

int jx_param_set_double(const char* name, double value, ParamStruct* param) {
  if (param == nullptr) return -2;
  std::string candidate = name ? name : "";
  int i = find_in(candidate, param->Dbl);
  if (i == 0) return -1;
  return store_number<double>(param->Dbl, i, suffix_of(candidate), value, 0);
}

int jx_param_set_int_vector(const char* name, int count, const int* values, ParamStruct* param) {
  if (param == nullptr) return -2;
  std::string candidate = name ? name : "";
  int i = find_in(candidate, param->Int);
  if (i == 0 || !suffix_of(candidate).empty()) return -1;
  return jx_param_store_int_vector(i, count, values, 0, param);
}

int jx_param_set_double_vector(const char* name, int count, const double* values,
                               ParamStruct* param) {
  if (param == nullptr) return -2;
  std::string candidate = name ? name : "";
  int i = find_in(candidate, param->Dbl);
  if (i == 0 || !suffix_of(candidate).empty()) return -1;
  return jx_param_store_double_vector(i, count, values, 0, param);
}

// ----------------------------------------------------- definition routines

int jx_param_add_def_routine(ParamDefRoutine routine) {
  // A null or already registered routine is not added, yet still returns 0.
  if (routine == nullptr) return 0;
  for (int k = 0; k < g_def_routine_count; ++k)
    if (g_def_routines[k] == routine) return 0;
  if (g_def_routine_count >= kMaxDefRoutines) return 1;
  g_def_routines[g_def_routine_count++] = routine;
  return 0;
}

int jx_param_def_routine_count() { return g_def_routine_count; }

// Only empties the routine list; registries that already exist keep what those routines defined.
void jx_param_clear_def_routines() { g_def_routine_count = 0; }

// Builds a registry in a fixed order: create, program parameters, each registered routine, then
// the command line. It stops at the first nonzero result. On failure the registry is freed and
// *param is set to null.
int jx_param_setup(char** argv, int argc, int ignore_errors, int echo, ParamStruct** param) {
  // Create the registry.
  int err = jx_param_create(param);
  if (err != 0) return err;

  // Program parameters, then the application's definitions in order.
  err = jx_param_def_program(*param);
  for (int k = 0; err == 0 && k < g_def_routine_count; ++k) err = g_def_routines[k](*param);

  // Values from the command line.
  if (err == 0) err = jx_param_process_argv(argv, argc, ignore_errors, echo, *param);

  if (err != 0) {
    jx_param_free(*param);
    *param = nullptr;
  }
  return err;
}

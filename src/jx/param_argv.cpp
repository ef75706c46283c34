// Argument vector processing: sets registry parameters by name from the
// command line.
//
// Forms accepted: name=value, name value, -name value; flags, which stand
// for a setting text of one or more name=value words; flags taking a value,
// whose setting prefix gets the value appended; integer and floating-point
// vectors as a comma list ("3,5,9", "4," for a single value, ranges such as
// "2-4" for integers) or as a count followed by the values in the next
// arguments ("3 4 5 6").  A word with "#" is a comment.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "jx/jx_message.h"
#include "jx/jx_param.h"

namespace {

// Match states.
constexpr int kNone = 0;
constexpr int kString = 1;
constexpr int kDouble = 2;
constexpr int kInt = 3;
constexpr int kDoubleVector = 4;
constexpr int kIntVector = 5;
constexpr int kFlag = 6;
constexpr int kFlagValue = 7;
constexpr int kFillDouble = -4;  // values of a double vector still to come
constexpr int kFillInt = -5;     // values of an integer vector still to come

// Largest number of values one vector may hold: far more than any list of
// IDs needs, small enough that a range such as 1-2000000000 on the command
// line is refused at once instead of filling memory.
constexpr int64_t kMaxVectorValues = 10000000;

// Match state, kept from one word to the next.
int g_state = kNone;
int g_entry = 0;
std::string g_suffix;       // "@..." part of the matched name
std::string g_vector_name;  // name of the vector being filled
std::vector<int> g_ivec;
std::vector<double> g_dvec;
int64_t g_vector_count = 0;  // expected values of the vector being filled

bool filling() { return g_state == kFillDouble || g_state == kFillInt; }

void clear_state() {
  g_state = kNone;
  g_entry = 0;
  g_suffix.clear();
  g_vector_name.clear();
  g_ivec.clear();
  g_dvec.clear();
  g_vector_count = 0;
}

void step_error(int number, int quiet) {
  if (!quiet) jx_error_message_f("*** ERROR %i : error processing input parameters ***", number);
}

// A failure line of the walk, cut to 80 columns like the other fixed-width
// lines.
void report(const std::string& name, const char* what) {
  std::string line = jx_format("JX PARAM : %-28s= %s", name.c_str(), what);
  jx_error_message(line.substr(0, 80));
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads an integer the way "%i" does (leading blanks, sign, 0x hexadecimal,
// 0 octal, decimal) and reports where it stopped.  Values outside the int
// range fail.
bool scan_int(const char* p, const char** end, int* value) {
  errno = 0;
  char* e = nullptr;
  long v = std::strtol(p, &e, 0);
  if (e == p || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  *value = static_cast<int>(v);
  *end = e;
  return true;
}

bool scan_double(const char* p, const char** end, double* value) {
  char* e = nullptr;
  double v = std::strtod(p, &e);
  if (e == p) return false;
  *value = v;
  *end = e;
  return true;
}

// One integer item of a list: a single integer or a range a-b (a leading
// "-" belongs to the first number, so -3--1 is -3, -2, -1).  Appends the
// values; a range whose end is below its start adds none.  False when the
// item cannot be read or the vector would grow past limit values.
bool add_int_item(const std::string& item, std::vector<int>& out, int64_t limit) {
  const char* p = item.c_str();
  const char* e = nullptr;
  int a = 0;
  if (!scan_int(p, &e, &a)) return false;
  int b = a;
  if (*e == '-') {
    const char* q = e + 1;
    if (!scan_int(q, &e, &b)) return false;
  }
  if (*e != '\0') return false;
  if (b < a) return true;
  int64_t n = static_cast<int64_t>(b) - a + 1;
  if (static_cast<int64_t>(out.size()) + n > limit) return false;
  for (int64_t v = a; v <= b; ++v) out.push_back(static_cast<int>(v));
  return true;
}

bool add_double_item(const std::string& item, std::vector<double>& out, int64_t limit) {
  const char* e = nullptr;
  double v = 0.0;
  if (!scan_double(item.c_str(), &e, &v) || *e != '\0') return false;
  if (static_cast<int64_t>(out.size()) + 1 > limit) return false;
  out.push_back(v);
  return true;
}

// Splits a comma list into its non-empty items.
std::vector<std::string> list_items(const std::string& value) {
  std::vector<std::string> items;
  size_t p = 0;
  while (p <= value.size()) {
    size_t q = value.find(',', p);
    if (q == std::string::npos) q = value.size();
    if (q > p) items.push_back(value.substr(p, q - p));
    p = q + 1;
  }
  return items;
}

// Candidate split: the name and value of "name value" or "name=value".
// Returns 0, -1 (comment or nothing), -2 (empty name), -4 (a name alone) or
// -5 (nothing after "=").
int split_candidate(const std::string& candidate, std::string& name, std::string& value) {
  name.clear();
  value.clear();
  if (candidate.find('#') != std::string::npos) return -1;

  std::string items[2];
  int n = 0;
  size_t p = 0;
  while (n < 2) {
    while (p < candidate.size() && is_blank(candidate[p])) ++p;
    if (p >= candidate.size()) break;
    size_t q = p;
    while (q < candidate.size() && !is_blank(candidate[q])) ++q;
    items[n++] = candidate.substr(p, q - p);
    p = q;
  }
  if (n == 0) return -1;
  if (n == 2) {
    name = items[0];
    value = items[1];
    return 0;
  }
  size_t eq = items[0].find('=');
  if (eq == std::string::npos) {
    name = items[0];
    return -4;
  }
  name = items[0].substr(0, eq);
  if (name.empty()) return -2;
  value = items[0].substr(eq + 1);
  if (value.empty()) return -5;
  return 0;
}

// Stores the vector that has just been completed.
int store_pending(int echo, ParamStruct* param) {
  int r;
  if (g_state == kFillInt || g_state == kIntVector)
    r = jx_param_store_int_vector(g_entry, static_cast<int>(g_ivec.size()), g_ivec.data(), echo,
                                  param);
  else
    r = jx_param_store_double_vector(g_entry, static_cast<int>(g_dvec.size()), g_dvec.data(),
                                     echo, param);
  return r > 0 && r != 1 ? r : 0;
}

// The value of a vector parameter: a complete list, or the count of values
// that the following arguments supply.
int start_vector(const std::string& word, const std::string& value, int echo, int quiet,
                 std::string& report_name, ParamStruct* param) {
  bool is_int = g_state == kIntVector;
  bool list = value.find(',') != std::string::npos ||
              (is_int && value.find('-') != std::string::npos);
  g_ivec.clear();
  g_dvec.clear();
  if (list) {
    try {
      for (const std::string& item : list_items(value)) {
        bool ok = is_int ? add_int_item(item, g_ivec, kMaxVectorValues)
                         : add_double_item(item, g_dvec, kMaxVectorValues);
        if (!ok) {
          step_error(410, quiet);
          return 410;
        }
      }
    } catch (const std::bad_alloc&) {
      jx_error_message_f("*** ERROR %i : unable to allocate space for parameter list ***",
                         is_int ? 100431 : 100430);
      return is_int ? 100431 : 100430;
    }
    size_t n = is_int ? g_ivec.size() : g_dvec.size();
    if (n == 0) {
      report_name = word;
      return -4;
    }
    return store_pending(echo, param);
  }

  // Count form: the values follow as separate arguments.
  const char* e = nullptr;
  int n = 0;
  if (!scan_int(value.c_str(), &e, &n) || n < 0 || n > kMaxVectorValues) {
    step_error(410, quiet);
    return 410;
  }
  if (n == 0) {
    report_name = word;
    return -4;
  }
  g_vector_count = n;
  g_state = is_int ? kFillInt : kFillDouble;
  return 0;
}

// One value argument of a vector given in count form.
int fill_vector(const std::string& value, int echo, int quiet, ParamStruct* param) {
  bool is_int = g_state == kFillInt;
  bool ok;
  try {
    ok = is_int ? add_int_item(value, g_ivec, g_vector_count)
                : add_double_item(value, g_dvec, g_vector_count);
  } catch (const std::bad_alloc&) {
    jx_error_message("*** ERROR 100409 : unable to allocate space for parameter vector ***");
    return 100409;
  }
  if (!ok) {
    step_error(410, quiet);
    return 410;
  }
  size_t n = is_int ? g_ivec.size() : g_dvec.size();
  if (static_cast<int64_t>(n) < g_vector_count) return 0;
  g_state = is_int ? kIntVector : kDoubleVector;
  return store_pending(echo, param);
}

}  // namespace

void jx_param_clear_arg_state() { clear_state(); }

int jx_param_process_arg(const std::string& word, const std::string& companion,
                         int expansion_active, int echo, int quiet, int* expansion_mode,
                         std::string& expansion_text, std::string& report_name,
                         ParamStruct* param) {
  report_name = word;

  // "RESET" is reserved.
  if (word == "RESET") {
    if (g_state != kNone) {
      step_error(409, quiet);
      clear_state();
      return 409;
    }
    clear_state();
    return 0;
  }

  if (!filling()) clear_state();

  // The candidate: the word alone, or the word and its companion.  A
  // comment is never taken as a value.
  bool use_companion = word.find('=') == std::string::npos && !companion.empty() &&
                       !filling() && companion.find('#') == std::string::npos;
  std::string candidate = use_companion ? word + " " + companion : word;

  std::string name, value;
  int result;
  if (filling()) {
    // Inside a vector given in count form a word is one value.
    if (candidate.find('#') != std::string::npos) return -1;
    size_t p = candidate.find_first_not_of(" \t");
    if (p == std::string::npos) return -1;
    size_t q = candidate.find_last_not_of(" \t");
    value = candidate.substr(p, q - p + 1);
    result = 0;
  } else {
    result = split_candidate(candidate, name, value);
    if (result == -1) return -1;
    report_name = name.empty() ? word : name;
    if (result == -2) return -2;

    // Look the name up: strings and flags, then floating-point values, then
    // integers.
    int i;
    if ((i = jx_param_find_string(name, param)) != 0) {
      int kind = param->Str.Kind[i];
      g_state = kind == JX_PARAM_FLAG ? kFlag : kind == JX_PARAM_FLAG_VALUE ? kFlagValue : kString;
    } else if ((i = jx_param_find_double(name, param)) != 0) {
      g_state = param->Dbl.Vector_Length[i] >= 0 ? kDoubleVector : kDouble;
    } else if ((i = jx_param_find_int(name, param)) != 0) {
      g_state = param->Int.Vector_Length[i] >= 0 ? kIntVector : kInt;
    } else {
      return -3;
    }
    g_entry = i;
    size_t at = name.find('@');
    g_suffix = at == std::string::npos ? std::string() : name.substr(at);
    g_vector_name = name;
    // A text "@suffix" reaches only the numeric fields.
    if (!g_suffix.empty() && (g_state == kString || g_state == kFlag || g_state == kFlagValue ||
                              g_state == kIntVector || g_state == kDoubleVector)) {
      clear_state();
      return -3;
    }

    // A flag needs no value.
    if (g_state == kFlag && (result == -4 || result == -5)) result = 0;
    if (result < 0) return result;
  }

  // Read and store the value.
  int r = 0;
  switch (g_state) {
    case kString:
      r = jx_param_store_string(g_entry, value, echo, param);
      r = r == -4 ? -7 : 0;
      break;
    case kInt: {
      const char* e = nullptr;
      int v = 0;
      if (!scan_int(value.c_str(), &e, &v)) {
        step_error(410, quiet);
        clear_state();
        return 410;
      }
      r = jx_param_store_int(g_entry, g_suffix, v, echo, param) == 1 ? 0 : -3;
      break;
    }
    case kDouble: {
      const char* e = nullptr;
      double v = 0.0;
      if (!scan_double(value.c_str(), &e, &v)) {
        step_error(410, quiet);
        clear_state();
        return 410;
      }
      r = jx_param_store_double(g_entry, g_suffix, v, echo, param) == 1 ? 0 : -3;
      break;
    }
    case kIntVector:
    case kDoubleVector:
      r = start_vector(word, value, echo, quiet, report_name, param);
      break;
    case kFillInt:
    case kFillDouble:
      r = fill_vector(value, echo, quiet, param);
      break;
    case kFlag:
      if (expansion_active) {
        clear_state();
        return 411;
      }
      *expansion_mode = 2;
      expansion_text = param->Str.Default[g_entry];
      use_companion = false;  // a flag never takes the following argument
      break;
    case kFlagValue:
      if (expansion_active) {
        clear_state();
        return 411;
      }
      *expansion_mode = 3;
      expansion_text = param->Str.Default[g_entry] + value;
      break;
    default:
      break;
  }

  if (!filling() || r != 0) clear_state();
  if (r == 0 && use_companion) return -6;
  // A refused value was still the value: the following argument is used.
  if (r == -7 && use_companion) return -8;
  return r;
}

int jx_param_process_argv(char** argv, int argc, int ignore_errors, int echo,
                          ParamStruct* param) {
  if (param == nullptr || argc <= 1) return 0;

  if (echo > 0) {
    jx_message(" ");
    jx_message("JX PARAM : SETTING INPUT PARAMETERS FROM ARGUMENT VECTOR");
    jx_message(" ");
  }

  int error_count = 0;
  int result = 0;
  for (int i = 1; i < argc && result <= 0; ++i) {
    int mode = 0;             // expansion mode: 0 none, 2 flag, 3 flag with value
    std::string text;         // the rest of the setting text being applied
    int words_taken = 0;      // words taken from the setting text
    for (;;) {
      std::string word, companion;
      bool last_word = false;
      if (mode != 0) {
        // The next word of the setting text; it ends at the last word.
        size_t b = text.find(' ');
        if (b == std::string::npos) {
          word = text;
          text.clear();
          last_word = true;
        } else {
          word = text.substr(0, b);
          text.erase(0, b + 1);
          if (text.empty()) last_word = true;
        }
        ++words_taken;
      } else {
        word = argv[i] ? argv[i] : "";
        if (i + 1 < argc && argv[i + 1]) companion = argv[i + 1];
      }
      if (word.empty()) break;

      std::string report_name;
      int r = jx_param_process_arg(word, companion, mode != 0, echo, ignore_errors, &mode, text,
                                   report_name, param);
      if (ignore_errors) r = 0;

      // The following argument was the value.
      if (r == -6 && (mode == 0 || (mode == 3 && words_taken == 0))) {
        ++i;
        r = 0;
      }
      if (r == -8) {
        ++i;
        r = -7;
      }

      if (r == -2) report(report_name, "UNREADABLE PARAMETER STRING");
      if (r == -3) report(report_name, "UNKNOWN PARAMETER NAME");
      if (r == -4 || r == -5) report(report_name, "PARAMETER VALUE MISSING");
      if (r == -7) report(report_name, "PARAMETER VALUE TOO LONG");
      if (r < -1) ++error_count;
      if (r < 0) r = 0;
      result = r;
      if (result != 0 || mode == 0 || last_word) break;
    }
  }

  if (result > 0) {
    clear_state();
    return result;
  }

  // A vector given in count form whose values never came.
  if (filling()) {
    if (!ignore_errors) {
      report(g_vector_name, "PARAMETER VALUE MISSING");
      ++error_count;
    }
  }
  clear_state();

  if (error_count > 0) {
    jx_error_message("*** ERROR 434: error in input parameters ***");
    return 434;
  }
  return 0;
}

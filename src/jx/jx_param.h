// Parameter registry, argument vector processing and help output.
//
// Every option of the program is a named parameter held in one registry
// record, ParamStruct: string and flag parameters, floating-point
// parameters and integer parameters, each in its own section.  The registry
// is built at every run: the program parameters first, then each
// definition routine the application registered, then the command line is
// processed and sets values by name.  The application reads the final
// values back by name; the help output lists the same records.
//
// Entries of a section are numbered 1..count in registration order (entry
// 0 unused).  All operations take the registry as their last argument.
//
// Lookup results: 1 found; -1 unknown name (or unsupported "@" suffix);
// -2 no registry; -3 wrong shape (a scalar asked for as a vector or the
// reverse; for strings a value of "?"); -4 value longer than a slot
// (jx_param_set_string only, nothing is stored).
#pragma once

#include <string>
#include <vector>

#include "jx/jx_alloc.h"

// Slot sizes of the registry: names hold at most 24 characters, short
// descriptions 80, values, defaults and synonym lists 511.  Longer values
// from the command line are refused, never cut.
constexpr int JX_PARAM_NAME_LENGTH = 24;
constexpr int JX_PARAM_DESC_LENGTH = 80;
constexpr int JX_PARAM_VALUE_LENGTH = 511;

// Kinds of entries of the string section.
constexpr int JX_PARAM_STRING = 1;      // string parameter
constexpr int JX_PARAM_FLAG = 2;        // flag: its default is a setting text
constexpr int JX_PARAM_FLAG_VALUE = 3;  // flag taking a value: default is a prefix

// String and flag parameters.
struct ParamStringSection {
  int capacity = 0;
  int count = 0;
  std::vector<std::string> Short_Desc;
  std::vector<std::string> Long_Desc;
  std::vector<std::string> Name;
  std::vector<std::string> Synonyms;  // blank-separated, may be empty
  std::vector<std::string> Value;
  std::vector<std::string> Default;   // a flag's setting text or prefix
  std::vector<int> Group;             // listing group, 5 until set
  std::vector<int> Kind;              // JX_PARAM_STRING, _FLAG, _FLAG_VALUE
};

// Integer (T = int) or floating-point (T = double) parameters.
template <class T>
struct ParamNumberSection {
  int capacity = 0;
  int count = 0;
  int Vector_Pool_Used = 0;           // values used in Vector_Pool
  std::vector<std::string> Short_Desc;
  std::vector<std::string> Long_Desc;
  std::vector<std::string> Name;
  std::vector<std::string> Synonyms;
  std::vector<int> Group;
  std::vector<int> Vector_Length;     // -1 scalar; else values held (0 empty)
  std::vector<int> Vector_Offset;     // first value in Vector_Pool
  std::vector<T> Value;
  std::vector<T> Default;
  std::vector<T> Input;               // spare slot, reached only by "@inp"
  std::vector<T> Maximum;
  std::vector<T> Minimum;
  JxArray<T> Vector_Pool;             // values of all vectors, none until set
};

struct ParamStruct {
  ParamStringSection Str;
  ParamNumberSection<double> Dbl;
  ParamNumberSection<int> Int;
};

using ParamDefRoutine = int (*)(ParamStruct*);

// ---------------------------------------------------------------- registry

// Allocates a registry with room for 100 entries in each section and
// forgets the memory of jx_param_reset_defaults.  Returns 0, 100413 (the
// record) or 100414 (its arrays); *param stays null on failure.
int jx_param_create(ParamStruct** param);

// Releases the registry; null is ignored.
void jx_param_free(ParamStruct* param);

// Appends a string parameter (kind 1) or flag parameter (kind 2 or 3).
// Returns 0, -2 (no registry), 100415 (section cannot grow) or 100418.
int jx_param_def_string(const char* name, const char* synonyms, const char* short_desc,
                        const char* long_desc, const char* default_value, int group, int kind,
                        ParamStruct* param);

// Appends an integer parameter; a non-zero vector_flag makes it a vector of
// length 0.  Bounds apply only when minimum < maximum.  Returns 0, -2,
// 100417 or 100420.
int jx_param_def_int(const char* name, const char* synonyms, const char* short_desc,
                     const char* long_desc, int group, int vector_flag, int default_value,
                     int minimum, int maximum, ParamStruct* param);

// Floating-point counterpart of jx_param_def_int.  Returns 0, -2, 100416 or
// 100419.
int jx_param_def_double(const char* name, const char* synonyms, const char* short_desc,
                        const char* long_desc, int group, int vector_flag, double default_value,
                        double minimum, double maximum, ParamStruct* param);

// Sets every entry registered since the previous call to its default
// (vectors are left alone).  Null forgets the previous call.
void jx_param_reset_defaults(ParamStruct* param);

// Getters.  "@def" gives the default (strings and numbers); "@inp", "@max"
// and "@min" the input slot, maximum and minimum (numbers).  A numeric
// value without suffix is clamped into its bounds.
int jx_param_get_string(const char* name, std::string& value, ParamStruct* param);
int jx_param_get_int(const char* name, int* value, ParamStruct* param);
int jx_param_get_double(const char* name, double* value, ParamStruct* param);

// A view into the vector pool, valid until the next vector is set.  A
// vector never set gives length 0 and a null pointer.
int jx_param_get_int_vector(const char* name, int* length, const int** values,
                            ParamStruct* param);
int jx_param_get_double_vector(const char* name, int* length, const double** values,
                               ParamStruct* param);

// Setters (they echo nothing).  A text or number equal to both the
// default and the current value changes nothing.  Numbers are clamped into
// their bounds; "@def", "@inp", "@max", "@min" set those fields instead.
// A text longer than JX_PARAM_VALUE_LENGTH gives -4 and stores nothing.
int jx_param_set_string(const char* name, const char* text, ParamStruct* param);
int jx_param_set_int(const char* name, int value, ParamStruct* param);
int jx_param_set_double(const char* name, double value, ParamStruct* param);

// Stores a new vector of count values (appended to the pool; earlier
// values stay there unused).  Returns 1, a lookup code, or 100407 (int) /
// 100406 (double) when the pool cannot grow.
int jx_param_set_int_vector(const char* name, int count, const int* values, ParamStruct* param);
int jx_param_set_double_vector(const char* name, int count, const double* values,
                               ParamStruct* param);

// Remembers a definition routine (at most 50; the same routine once).
// Returns 0, or 1 when the list is full.
int jx_param_add_def_routine(ParamDefRoutine routine);
// Number of remembered routines; forgetting them all is for tests.
int jx_param_def_routine_count();
void jx_param_clear_def_routines();

// Creates the registry, defines the program parameters, calls the
// remembered definition routines and processes the argument vector.  On
// any error the registry is released, *param is null and the error is
// returned; otherwise 0.
int jx_param_setup(char** argv, int argc, int ignore_errors, int echo, ParamStruct** param);

// Defines the program parameters (help switches, message and output
// flags, temporary directory, output grid name) and applies their
// defaults.  Returns 0 or a definition error.
int jx_param_def_program(ParamStruct* param);

// -------------------------------------------------------- lookup helpers

// Name matching: the name, "-" + name, "name@suffix" (name part at most 24
// and whole text at most 28 characters; synonyms not tried), a synonym or
// "-" + a synonym.
bool jx_param_name_match(const std::string& candidate, const std::string& name,
                         const std::string& synonyms);

// Entry number (1..count) of the first match in a section, or 0.
int jx_param_find_string(const std::string& candidate, const ParamStruct* param);
int jx_param_find_int(const std::string& candidate, const ParamStruct* param);
int jx_param_find_double(const std::string& candidate, const ParamStruct* param);

// Stores into entry 1..count of a section with an echo level (the line
// "JX PARAM : name = value" when echo > 0 and the group is not 0).  The
// numeric ones take the "@" suffix of the name as given ("" for the
// value).  Results as for the setters, by entry.
int jx_param_store_string(int entry, const std::string& text, int echo, ParamStruct* param);
int jx_param_store_int(int entry, const std::string& suffix, int value, int echo,
                       ParamStruct* param);
int jx_param_store_double(int entry, const std::string& suffix, double value, int echo,
                          ParamStruct* param);
int jx_param_store_int_vector(int entry, int count, const int* values, int echo,
                              ParamStruct* param);
int jx_param_store_double_vector(int entry, int count, const double* values, int echo,
                                 ParamStruct* param);

// ------------------------------------------------- argument processing

// Walks argv[1..argc-1] and sets parameters by name.  Accepts
// "name=value", "name value", "-name value", flags (which apply their
// setting text), flags taking a value, comments (a word with "#"), and
// integer or floating-point vectors as a comma list (integer ranges a-b)
// or as a count followed by the values.  Each bad argument gets a line;
// processing goes on and ends with 434.  Returns 0, 409, 410, 411, 434 or
// 100nnn.  With ignore_errors every step counts as done: nothing is
// printed and 0 is returned.
int jx_param_process_argv(char** argv, int argc, int ignore_errors, int echo,
                          ParamStruct* param);

// One step of the walk, kept visible for tests.  word: the current word;
// companion: the following argument ("" when none or inside a setting
// text); expansion_active: a setting text is being applied.  On a flag it
// sets *expansion_mode (2 flag, 3 flag taking a value) and expansion_text;
// report_name receives the text shown by a failure line.  quiet suppresses
// the error lines of this step.  Returns 0, a positive error, -1 ignored,
// -2 unreadable, -3 unknown name, -4/-5 value missing, -6 done with the
// companion used as the value, -7 value too long (-8 when the companion
// was that value).
int jx_param_process_arg(const std::string& word, const std::string& companion,
                         int expansion_active, int echo, int quiet, int* expansion_mode,
                         std::string& expansion_text, std::string& report_name,
                         ParamStruct* param);

// Forgets a pending vector and the match state of jx_param_process_arg.
void jx_param_clear_arg_state();

// ---------------------------------------------------------------- help

// Usage line, program description (levels 2 and 4) and the parameter
// listing for help level -1 (overview), 1 (summary), 2 (documentation), 3
// and 4 (as 1 and 2 with the "do not change" group).  Level 0 prints
// nothing.  Returns 0 or an error number.
int jx_param_help(int level, char** argv, int argc, const char* usage, const char* description);

// The parameter listing alone.  Returns 0, 100421 or 100422.
int jx_param_help_list(int level, ParamStruct* param);

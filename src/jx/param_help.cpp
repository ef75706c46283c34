// Help and documentation output: the usage line and the parameter
// listings (overview, summary and documentation levels).
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "jx/jx_message.h"
#include "jx/jx_param.h"

namespace {

// Introduction of the documentation levels, laid out by the paragraph
// writer (";" breaks the line, "^" switches the extra indent).
constexpr const char* kPreamble =
    "_______________________________________________________________________________ ; ; "
    "Input Parameters ; ; "
    "Input parameters are specified on the command line in any one of the following "
    "forms. ; ; "
    "^ param_name=param_value ; param_name param_value ; -param_name param_value ; ^ ; "
    "Many parameters also have synonymous names, which are listed with the parameter and "
    "may be used in place of the parameter name in any of the forms above. ; ; "
    "There are four types of parameters. ; ; "
    "Flag Parameters are option flags that are equivalent to setting one or more other "
    "parameters. A flag parameter is specified by itself, unless it requires a parameter "
    "value. ; ; "
    "Option or ID Parameters are integer values that select an option, or lists of integer "
    "values such as surface IDs. A list is specified as values separated by commas, without "
    "blanks, and a range of values may be given as first-last, for example 2-4. If there is "
    "only one parameter in a list then it must be terminated with a comma. A list may also be "
    "specified as the number of values followed by the values as separate arguments. ; ; "
    "Numeric Parameters are floating-point values or lists of floating-point values, "
    "specified in the same way as option parameters. ; ; "
    "String Parameters are text values such as file names. ; ; "
    "Program parameters, which control the program itself and its input and output, are "
    "listed first.";

const char* group_frequency(int group) {
  switch (group) {
    case 1: return " (OFTEN USED)";
    case 2: return " (SOMETIMES USED)";
    case 3: return " (SELDOM USED)";
    case 4: return " (RARELY USED)";
    case 5: return " (DO NOT CHANGE)";
    default: return "";
  }
}

// Section of the listing: flags, integers, floating-point values, strings.
enum Section { kFlags, kInts, kDoubles, kStrings };

const char* section_name(Section s) {
  switch (s) {
    case kFlags: return "FLAG PARAMETERS";
    case kInts: return "OPTION PARAMETERS";
    case kDoubles: return "NUMERIC PARAMETERS";
    default: return "STRING PARAMETERS";
  }
}

// Levels 2 and 4 are the documentation form, with the preamble, underlined headings and full
// paragraphs. Levels 1 and 3 are the summary form, and -1 is the one-line overview form handled in
// print_entry. Levels 3 and 4 also list group 5 (see the group loop).
bool documentation(int level) { return level == 2 || level == 4; }

// Group -1 always gets the program-control title whatever the section, so each non-empty section
// of that group repeats the same heading. The summary indent of 27 columns matches the description
// column: a 24-wide name plus " : ".
void print_heading(int level, int group, Section s) {
  std::string text = group == -1 ? std::string("PROGRAM CONTROL & I/O PARAMETERS")
                                 : std::string(section_name(s)) + group_frequency(group);
  jx_message("");
  if (documentation(level)) {
    jx_message(text);
    jx_message(std::string(80, '_'));
  } else {
    jx_message(std::string(27, ' ') + text);
  }
  jx_message(" ");
}

// Only declared here; the int and double specializations below supply the text, and no other type
// is used.
template <class T>
std::string number_value_text(const ParamNumberSection<T>& s, int i);

template <>
std::string number_value_text(const ParamNumberSection<int>& s, int i) {
  // Vector parameters (Vector_Length >= 0) get no value text, so the summary form falls back to a
  // bare "default=". Min and max are shown only when Minimum < Maximum; equal or reversed bounds
  // show the default alone.
  if (s.Vector_Length[i] >= 0) return "";
  if (s.Minimum[i] < s.Maximum[i])
    return jx_format("default=%-10i   min=%-10i   max=%-10i", s.Default[i], s.Minimum[i],
                     s.Maximum[i]);
  return jx_format("default=%-10i", s.Default[i]);
}

template <>
std::string number_value_text(const ParamNumberSection<double>& s, int i) {
  if (s.Vector_Length[i] >= 0) return "";
  if (s.Minimum[i] < s.Maximum[i])
    return jx_format("default=%-10g   min=%-10g   max=%-10g", s.Default[i], s.Minimum[i],
                     s.Maximum[i]);
  return jx_format("default=%-10g", s.Default[i]);
}

// The summary forms show the setting text cut to 484 characters. The documentation forms wrap it,
// cut to 420, before a sentence chosen by kind: for example, any kind other than JX_PARAM_FLAG
// gets the "must be specified" sentence. An empty setting yields the sentence alone.
std::string flag_value_text(int level, const std::string& setting, int kind) {
  if (!documentation(level)) return setting.substr(0, 484);
  const char* sentence = kind == JX_PARAM_FLAG
                             ? "No parameter value should be specified."
                             : "Parameter value must be specified for the last equivalent "
                               "parameter value.";
  if (setting.empty()) return sentence;
  return "Equivalent to " + setting.substr(0, 420) + " ; " + sentence;
}

// One entry of the listing.
void print_entry(int level, const std::string& name, const std::string& synonyms,
                 const std::string& short_desc, const std::string& long_desc,
                 const std::string& value_text, bool flag) {
  // The overview form prints one line for the name and, when there are synonyms, a second line
  // with the same short description. No value text is printed.
  if (level == -1) {
    jx_message(jx_format("%-24s : %s", name.c_str(), short_desc.c_str()));
    if (!synonyms.empty())
      jx_message(jx_format("%-24s : %s", synonyms.c_str(), short_desc.c_str()));
    return;
  }
  if (documentation(level)) {
    // The underline takes the length of the formatted head, so with no synonyms it also covers the
    // trailing space.
    std::string head = jx_format("%-s %-s", name.c_str(), synonyms.c_str());
    jx_message(head);
    jx_message(std::string(head.size(), '-'));
    jx_message_paragraph(0, short_desc.c_str());
    jx_message_paragraph(0, long_desc.c_str());
    if (!value_text.empty()) jx_message_paragraph(0, value_text.c_str());
    jx_message(" ");
    return;
  }
  jx_message(jx_format("%-24s : %s", name.c_str(), short_desc.c_str()));
  if (!synonyms.empty()) jx_message(jx_format("%-24s : synonymous names", synonyms.c_str()));
  // A non-flag with empty value text (a vector) still prints "default=". A flag prints whatever
  // flag_value_text gave, even if empty.
  if (value_text.empty() && !flag)
    jx_message_paragraph(27, "default=");
  else
    jx_message_paragraph(27, value_text.c_str());
}

// Entry numbers 1..count of a section sorted by name (byte order).
template <class S>
void sort_names(const S& s, std::vector<int>& order) {
  // Registry entries are numbered from 1, so order holds 1..count, not 0..count-1. stable_sort
  // keeps registry order among equal names. The shared vector is refilled on every call because
  // each section has its own names.
  order.resize(static_cast<size_t>(s.count));
  for (int i = 0; i < s.count; ++i) order[static_cast<size_t>(i)] = i + 1;
  std::stable_sort(order.begin(), order.end(),
                   [&s](int a, int b) { return s.Name[a] < s.Name[b]; });
}

// Lists one section of one group; the heading only when it has entries.
template <class S, class Pick, class Print>
void list_section(int level, int group, Section section, const S& s, std::vector<int>& order,
                  Pick pick, Print print) {
  // The scan stops at the first entry of this group that passes pick. Sorting and the heading
  // happen only when something will be printed, so empty sections leave no trace.
  bool any = false;
  for (int i = 1; i <= s.count && !any; ++i) any = s.Group[i] == group && pick(i);
  if (!any) return;
  sort_names(s, order);
  print_heading(level, group, section);
  for (int i : order)
    if (s.Group[i] == group && pick(i)) print(i);
}

}  // namespace

int jx_param_help_list(int level, ParamStruct* param) {
  if (param == nullptr) return 0;
  // Only -1 and 1 to 4 are accepted; any other level returns 0 and prints nothing.
  if (level != -1 && (level < 1 || level > 4)) return 0;

  // Sorting order, one int per entry of the largest section.
  std::vector<int> order;
  // Capacity for the largest section, and at least 1, is reserved up front. Later resizes in
  // sort_names then stay within it, so an allocation failure is caught only here and reported as
  // 100422.
  try {
    order.reserve(static_cast<size_t>(
        std::max({param->Str.count, param->Int.count, param->Dbl.count, 1})));
  } catch (const std::bad_alloc&) {
    jx_error_message("*** ERROR 100422 : unable to allocate required memory ***");
    return 100422;
  }

  if (documentation(level)) {
    jx_message_paragraph(0, kPreamble);
  } else {
    jx_message("PARAMETER NAME             DESCRIPTION");
    jx_message("________________________   _____________________________________________________");
  }

  const ParamStringSection& str = param->Str;
  const ParamNumberSection<int>& in = param->Int;
  const ParamNumberSection<double>& db = param->Dbl;
  // Program parameters (group -1) come first, then groups 1 to 5 by increasing rarity. Within a
  // group the order is flags, options, numerics, then strings. The string section is walked twice:
  // flag kinds first, plain strings last.
  const int groups[] = {-1, 1, 2, 3, 4, 5};
  for (int group : groups) {
    if (group == 5 && level != 3 && level != 4) continue;

    list_section(level, group, kFlags, str, order,
                 [&](int i) { return str.Kind[i] != JX_PARAM_STRING; },
                 [&](int i) {
                   print_entry(level, str.Name[i], str.Synonyms[i], str.Short_Desc[i],
                               str.Long_Desc[i], flag_value_text(level, str.Default[i], str.Kind[i]),
                               true);
                 });
    list_section(level, group, kInts, in, order, [](int) { return true; }, [&](int i) {
      print_entry(level, in.Name[i], in.Synonyms[i], in.Short_Desc[i], in.Long_Desc[i],
                  number_value_text(in, i), false);
    });
    list_section(level, group, kDoubles, db, order, [](int) { return true; }, [&](int i) {
      print_entry(level, db.Name[i], db.Synonyms[i], db.Short_Desc[i], db.Long_Desc[i],
                  number_value_text(db, i), false);
    });
    list_section(level, group, kStrings, str, order,
                 [&](int i) { return str.Kind[i] == JX_PARAM_STRING; },
                 [&](int i) {
                   // String defaults are cut to 503 characters before being shown.
                   print_entry(level, str.Name[i], str.Synonyms[i], str.Short_Desc[i],
                               str.Long_Desc[i], "default=" + str.Default[i].substr(0, 503),
                               false);
                 });
  }
  return 0;
}

int jx_param_help(int level, char** argv, int argc, const char* usage, const char* description) {
  // Level 0 means no help was requested: nothing is printed and 0 is returned.
  if (level == 0) return 0;

  // Usage line: the program's file name, the usage text and the options.
  std::string program = argc > 0 && argv && argv[0] ? argv[0] : "";
  // Only the part after the last '/' of argv[0] is kept. With no argv[0] the line starts with an
  // empty name.
  size_t slash = program.find_last_of('/');
  if (slash != std::string::npos) program.erase(0, slash + 1);
  jx_message(" ");
  jx_message(program + " " + (usage ? usage : "") + " [param_options]");
  jx_message(" ");

  if (documentation(level)) jx_message_paragraph(0, description ? description : "");

  // With no definition routines there is nothing to list, so the output stops after the usage line
  // and, at the documentation levels, the description.
  if (jx_param_def_routine_count() == 0) return 0;

  // A registry of its own, built with errors ignored, so that the listing
  // shows the definitions untouched by bad arguments.
  ParamStruct* param = nullptr;
  // A nonzero setup result is returned as is, with no listing. Otherwise the listing's own result
  // is returned after the registry built here is freed.
  int err = jx_param_setup(argv, argc, 1, 0, &param);
  if (err != 0) return err;
  err = jx_param_help_list(level, param);
  jx_param_free(param);
  return err;
}

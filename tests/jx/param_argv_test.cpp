// Argument vector processing: the argument forms, flags, vectors, the
// failure lines and their final error, and the ignore-errors mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jx/jx_param.h"

namespace {

// Parameters of the test besides the program parameters: an integer
// vector, a bounded double, a double vector, a string with a flag that
// takes a value, and a flag whose setting text holds another flag.
int def_test_params(ParamStruct* p) {
  int err = jx_param_def_string("-in", "-input", "", "", "In_Name=", 1, JX_PARAM_FLAG_VALUE, p);
  if (!err) err = jx_param_def_string("-both", "", "", "", "-h Message_Flag=2", 1, JX_PARAM_FLAG, p);
  if (!err) err = jx_param_def_string("-two", "", "", "", "Help_Flag=2 Message_Flag=0", 1,
                                      JX_PARAM_FLAG, p);
  if (!err) err = jx_param_def_string("In_Name", "", "", "", "", 5, JX_PARAM_STRING, p);
  if (!err) err = jx_param_def_int("Rm_Surf_IDs", "", "", "", 4, 1, 0, 0, 0, p);
  if (!err) err = jx_param_def_double("Ratio", "", "", "", 3, 0, 0.5, 0.0, 1.0, p);
  if (!err) err = jx_param_def_double("Weights", "", "", "", 3, 1, 0.0, 0.0, 0.0, p);
  jx_param_reset_defaults(p);
  return err;
}

struct Walk {
  int result = 0;
  std::string out, err;
  ParamStruct* p = nullptr;
};

Walk process(const std::vector<std::string>& args, int ignore_errors = 0, int echo = 0) {
  Walk r;
  EXPECT_EQ(jx_param_create(&r.p), 0);
  EXPECT_EQ(jx_param_def_program(r.p), 0);
  EXPECT_EQ(def_test_params(r.p), 0);
  std::vector<std::string> words = {"prog"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  r.result = jx_param_process_argv(argv.data(), static_cast<int>(words.size()), ignore_errors,
                                   echo, r.p);
  r.err = testing::internal::GetCapturedStderr();
  r.out = testing::internal::GetCapturedStdout();
  return r;
}

int get_int(ParamStruct* p, const char* name) {
  int v = -999;
  EXPECT_EQ(jx_param_get_int(name, &v, p), 1) << name;
  return v;
}

std::vector<int> get_ids(ParamStruct* p) {
  int n = 0;
  const int* v = nullptr;
  EXPECT_EQ(jx_param_get_int_vector("Rm_Surf_IDs", &n, &v, p), 1);
  return std::vector<int>(v, v + n);
}

std::string miss(const std::string& name, const char* what) {
  std::string padded = name;
  if (padded.size() < 28) padded.resize(28, ' ');
  return "JX PARAM : " + padded + "= " + what + "\n";
}
const char* kFinal = "*** ERROR 434: error in input parameters ***\n";
const char* k410 = "*** ERROR 410 : error processing input parameters ***\n";

// One row: the arguments, the result, the error output, and the integer
// values expected afterwards.
struct Case {
  const char* title;
  std::vector<std::string> args;
  int result;
  std::string err;
  std::vector<std::pair<const char*, int>> ints;
};

class ArgForms : public ::testing::TestWithParam<Case> {};

TEST_P(ArgForms, SetValuesAndReport) {
  const Case& c = GetParam();
  Walk r = process(c.args);
  EXPECT_EQ(r.result, c.result);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.out, "");
  for (const auto& [name, value] : c.ints) EXPECT_EQ(get_int(r.p, name), value) << name;
  jx_param_free(r.p);
}

const std::string kUnknown2 = miss("foo", "UNKNOWN PARAMETER NAME") +
                              miss("bar", "UNKNOWN PARAMETER NAME") + kFinal;

INSTANTIATE_TEST_SUITE_P(
    Table, ArgForms,
    ::testing::Values(
        Case{"equals", {"Message_Flag=2"}, 0, "", {{"Message_Flag", 2}}},
        // The value after the name is not processed again.
        Case{"two_words", {"Message_Flag", "2"}, 0, "", {{"Message_Flag", 2}}},
        Case{"dash_name", {"-Message_Flag", "0"}, 0, "", {{"Message_Flag", 0}}},
        Case{"synonym", {"mmsg=2"}, 0, "", {{"Message_Flag", 2}}},
        Case{"dash_synonym", {"-mmsg", "-1"}, 0, "", {{"Message_Flag", -1}}},
        Case{"clamped", {"Message_Flag=7"}, 0, "", {{"Message_Flag", 2}}},
        Case{"hexadecimal", {"Help_Flag=0x2"}, 0, "", {{"Help_Flag", 2}}},
        Case{"octal", {"Help_Flag=03"}, 0, "", {{"Help_Flag", 3}}},
        Case{"at_field", {"Message_Flag@max=0", "Message_Flag=2"}, 0, "", {{"Message_Flag", 0}}},
        Case{"flag_synonym", {"-log"}, 0, "", {{"Output_File_Flag", 1}}},
        // A flag never takes the following word.
        Case{"flag_then_value", {"-h", "Message_Flag=2"}, 0, "",
             {{"Help_Flag", 1}, {"Message_Flag", 2}}},
        Case{"flag_text", {"-two"}, 0, "", {{"Help_Flag", 2}, {"Message_Flag", 0}}},
        Case{"comment", {"#note", "Message_Flag=2"}, 0, "", {{"Message_Flag", 2}}},
        Case{"blanked", {"", "Message_Flag=2", ""}, 0, "", {{"Message_Flag", 2}}},
        // A comment is not taken as the value of the word before it.
        Case{"comment_not_value", {"-h", "#note"}, 0, "", {{"Help_Flag", 1}}},
        Case{"comment_after_name", {"Message_Flag", "#x"}, 434,
             miss("Message_Flag", "PARAMETER VALUE MISSING") + kFinal, {{"Message_Flag", 1}}},
        Case{"two_unknown", {"foo", "bar"}, 434, kUnknown2, {}},
        // A failed unknown name consumes nothing.
        Case{"unknown_then_setting", {"foo", "Message_Flag=0"}, 434,
             miss("foo", "UNKNOWN PARAMETER NAME") + kFinal, {{"Message_Flag", 0}}},
        Case{"name_alone", {"Message_Flag"}, 434,
             miss("Message_Flag", "PARAMETER VALUE MISSING") + kFinal, {}},
        Case{"name_equals", {"Message_Flag="}, 434,
             miss("Message_Flag", "PARAMETER VALUE MISSING") + kFinal, {}},
        Case{"empty_name", {"=5"}, 434, miss("=5", "UNREADABLE PARAMETER STRING") + kFinal, {}},
        // 410 stops the walk: "foo" is never looked at.
        Case{"bad_number", {"Message_Flag=abc", "foo"}, 410, k410, {{"Message_Flag", 1}}},
        Case{"bad_double", {"Ratio=x"}, 410, k410, {}},
        Case{"reset_idle", {"RESET", "Message_Flag=2"}, 0, "", {{"Message_Flag", 2}}},
        Case{"reset_filling", {"Rm_Surf_IDs", "3", "4", "RESET"}, 409,
             "*** ERROR 409 : error processing input parameters ***\n", {}},
        Case{"reset_after_failed_name", {"Message_Flag=", "RESET"}, 409,
             miss("Message_Flag", "PARAMETER VALUE MISSING") +
                 "*** ERROR 409 : error processing input parameters ***\n",
             {}},
        Case{"flag_in_flag", {"-both"}, 411, "", {}},
        Case{"long_unknown", {std::string(100, 'z')}, 434,
             ("JX PARAM : " + std::string(69, 'z') + "\n") + kFinal, {}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.title); });

// Integer vectors as lists (ranges, the trailing comma) and in count form.
struct VectorCase {
  std::vector<std::string> args;
  int result;
  std::vector<int> ids;
  std::string err;
};

TEST(ArgVectors, ListAndCountForms) {
  const std::string missing_word = miss("Rm_Surf_IDs=,", "PARAMETER VALUE MISSING") + kFinal;
  const VectorCase rows[] = {
      {{"Rm_Surf_IDs=3,5,9"}, 0, {3, 5, 9}, ""},
      {{"Rm_Surf_IDs=4,"}, 0, {4}, ""},
      {{"Rm_Surf_IDs=,4,,"}, 0, {4}, ""},
      {{"Rm_Surf_IDs=2-4,7"}, 0, {2, 3, 4, 7}, ""},
      {{"Rm_Surf_IDs=-3--1"}, 0, {-3, -2, -1}, ""},
      {{"Rm_Surf_IDs=-3"}, 0, {-3}, ""},
      {{"Rm_Surf_IDs=0x10,"}, 0, {16}, ""},
      {{"Rm_Surf_IDs", "3,5"}, 0, {3, 5}, ""},
      {{"Rm_Surf_IDs", "3", "4", "5", "6"}, 0, {4, 5, 6}, ""},
      {{"Rm_Surf_IDs", "3", "#c", "4", "5-6"}, 0, {4, 5, 6}, ""},
      {{"Rm_Surf_IDs=3", "-7", "Message_Flag", "8"}, 410, {}, k410},
      {{"-rm", "x"}, 434, {}, miss("-rm", "UNKNOWN PARAMETER NAME") +
                                  miss("x", "UNKNOWN PARAMETER NAME") + kFinal},
      {{"Rm_Surf_IDs=5-3,"}, 434, {},
       miss("Rm_Surf_IDs=5-3,", "PARAMETER VALUE MISSING") + kFinal},
      {{"Rm_Surf_IDs=,"}, 434, {}, missing_word},
      // A failed step leaves the following word to be read on its own.
      {{"Rm_Surf_IDs", "0"}, 434, {},
       miss("Rm_Surf_IDs", "PARAMETER VALUE MISSING") + miss("0", "UNKNOWN PARAMETER NAME") +
           kFinal},
      // A count whose values never come is reported, not dropped.
      {{"Rm_Surf_IDs=3"}, 434, {}, miss("Rm_Surf_IDs", "PARAMETER VALUE MISSING") + kFinal},
      {{"Rm_Surf_IDs", "2", "4", "5-6"}, 410, {}, k410},  // range past the count
      {{"Rm_Surf_IDs=1,x"}, 410, {}, k410},
      {{"Rm_Surf_IDs=1-"}, 410, {}, k410},
      {{"Rm_Surf_IDs", "-2"}, 0, {-2}, ""},  // a "-" makes a list
  };
  for (const VectorCase& c : rows) {
    std::string title;
    for (const std::string& a : c.args) title += a + " ";
    SCOPED_TRACE(title);
    Walk r = process(c.args);
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.err, c.err);
    if (c.result == 0) {
      EXPECT_EQ(get_ids(r.p), c.ids);
    }
    jx_param_free(r.p);
  }
}

TEST(ArgVectors, DoubleVectorsAndScalars) {
  Walk r = process({"Weights=0.5,1e3", "Ratio", "3"});
  EXPECT_EQ(r.result, 0);
  int n = 0;
  const double* v = nullptr;
  ASSERT_EQ(jx_param_get_double_vector("Weights", &n, &v, r.p), 1);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(v[0], 0.5);
  EXPECT_EQ(v[1], 1000.0);
  double d = 0;
  EXPECT_EQ(jx_param_get_double("Ratio", &d, r.p), 1);
  EXPECT_EQ(d, 1.0);  // clamped
  jx_param_free(r.p);

  r = process({"Weights", "2", "1.5", "-2.5"});
  EXPECT_EQ(r.result, 0);
  ASSERT_EQ(jx_param_get_double_vector("Weights", &n, &v, r.p), 1);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(v[1], -2.5);
  jx_param_free(r.p);

  r = process({"Weights", "-2"});  // a negative count
  EXPECT_EQ(r.result, 410);
  jx_param_free(r.p);
}

TEST(ArgFlags, FlagTakingAValue) {
  std::string name;
  Walk r = process({"-in", "case.ugrid", "Message_Flag=2"});
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(jx_param_get_string("In_Name", name, r.p), 1);
  EXPECT_EQ(name, "case.ugrid");
  EXPECT_EQ(get_int(r.p, "Message_Flag"), 2);
  jx_param_free(r.p);

  r = process({"-input=b.ugrid"});
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(jx_param_get_string("In_Name", name, r.p), 1);
  EXPECT_EQ(name, "b.ugrid");
  jx_param_free(r.p);

  // Given last, with nothing after it.
  r = process({"-in"});
  EXPECT_EQ(r.result, 434);
  EXPECT_EQ(r.err, miss("-in", "PARAMETER VALUE MISSING") + kFinal);
  jx_param_free(r.p);
}

TEST(ArgLimits, OverlongValueIsRefused) {
  std::string value(JX_PARAM_VALUE_LENGTH + 1, 'q');
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"TMP_File_Dir=" + value}, {"-tmp", value}, {"-in", value}}) {
    Walk r = process(args);
    EXPECT_EQ(r.result, 434);
    // The name as given, or the one the flag sets; the value is not read
    // again as a name.
    std::string shown = args[0] == "-in" ? "In_Name" : args[0] == "-tmp" ? "-tmp" : "TMP_File_Dir";
    std::string name = args[0] == "-in" ? "In_Name" : "TMP_File_Dir";
    EXPECT_EQ(r.err, miss(shown, "PARAMETER VALUE TOO LONG") + kFinal);
    std::string got;
    jx_param_get_string(name.c_str(), got, r.p);
    EXPECT_NE(got.size(), value.size());
    jx_param_free(r.p);
  }
  Walk ok = process({"TMP_File_Dir=" + value.substr(1)});
  EXPECT_EQ(ok.result, 0);
  jx_param_free(ok.p);
}

TEST(ArgModes, IgnoreErrorsPrintsNothing) {
  Walk r = process({"foo", "bar", "=3", "Message_Flag=abc", "RESET", "-both", "Help_Flag", "2",
                   "Rm_Surf_IDs=4"},
                  1);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
  // The value is set, but the companion is not skipped: "2" then stands
  // alone as an unknown name, silently.
  EXPECT_EQ(get_int(r.p, "Help_Flag"), 2);
  jx_param_free(r.p);
  // The state of a pending vector does not leak into the next walk.
  r = process({"RESET"});
  EXPECT_EQ(r.result, 0);
  jx_param_free(r.p);
}

TEST(ArgModes, EchoLines) {
  Walk r = process({"Message_Flag", "2", "Rm_Surf_IDs=7,"}, 0, 1);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.out,
            " \nJX PARAM : SETTING INPUT PARAMETERS FROM ARGUMENT VECTOR\n \n"
            "JX PARAM : Message_Flag                = 2         \n"
            "JX PARAM : Rm_Surf_IDs             [ 0]= 7         \n");
  jx_param_free(r.p);
  // Nothing to walk: no heading either.
  r = process({}, 0, 1);
  EXPECT_EQ(r.out, "");
  jx_param_free(r.p);
}

}  // namespace

// Parameter registry: definitions, name matching, clamping, "@" fields,
// vectors, section growth, reset of defaults, echo lines and setup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jx/jx_alloc.h"
#include "jx/jx_param.h"

namespace {

// A registry with the program parameters and a few of the test's own.
class Registry : public ::testing::Test {
 protected:
  // Free_Int has bounds 0 and 0, so it is unbounded; Id_List is an integer vector with the synonym
  // "ids"; Ratio is bounded to 0..1.
  void SetUp() override {
    ASSERT_EQ(jx_param_create(&p), 0);
    ASSERT_EQ(jx_param_def_program(p), 0);
    ASSERT_EQ(jx_param_def_int("Free_Int", "", "", "", 2, 0, 7, 0, 0, p), 0);
    ASSERT_EQ(jx_param_def_int("Id_List", "ids", "", "", 4, 1, 0, 0, 0, p), 0);
    ASSERT_EQ(jx_param_def_double("Ratio", "", "", "", 3, 0, 0.5, 0.0, 1.0, p), 0);
    jx_param_reset_defaults(p);
  }
  void TearDown() override { jx_param_free(p); }
  ParamStruct* p = nullptr;
};

// Setting outside the bounds stores the nearest bound.
TEST_F(Registry, IntegersAreClampedOnlyWhenBounded) {
  int v = 0;
  // Message_Flag has the bounds -1..2.
  EXPECT_EQ(jx_param_set_int("Message_Flag", 7, p), 1);
  EXPECT_EQ(jx_param_get_int("Message_Flag", &v, p), 1);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(jx_param_set_int("Message_Flag", -9, p), 1);
  EXPECT_EQ(jx_param_get_int("Message_Flag", &v, p), 1);
  EXPECT_EQ(v, -1);
  // Minimum and maximum both 0: any value is kept.
  EXPECT_EQ(jx_param_set_int("Free_Int", -123456, p), 1);
  EXPECT_EQ(jx_param_get_int("Free_Int", &v, p), 1);
  EXPECT_EQ(v, -123456);
  // Doubles mirror the integers.
  double d = 0.0;
  // 3.5 is above Ratio's maximum of 1.0, so 1.0 is read back.
  EXPECT_EQ(jx_param_set_double("Ratio", 3.5, p), 1);
  EXPECT_EQ(jx_param_get_double("Ratio", &d, p), 1);
  EXPECT_EQ(d, 1.0);
}

TEST_F(Registry, AtSuffixesReachTheOtherFields) {
  struct Row {
    const char* name;
    int expected;
  };
  // "@def", "@min" and "@max" read the other fields of the entry; "@inp" starts at 0.
  const Row rows[] = {{"Message_Flag@def", 1}, {"Message_Flag@max", 2},
                      {"Message_Flag@min", -1}, {"Message_Flag@inp", 0},
                      {"Help_Flag@max", 4},     {"Help_Flag@min", -1}};
  for (const Row& r : rows) {
    int v = 99;
    EXPECT_EQ(jx_param_get_int(r.name, &v, p), 1) << r.name;
    EXPECT_EQ(v, r.expected) << r.name;
  }
  int v = 0;
  // An unknown suffix gives -1, the same as an unknown name.
  EXPECT_EQ(jx_param_get_int("Message_Flag@xyz", &v, p), -1);
  EXPECT_EQ(jx_param_set_int("Message_Flag@inp", 42, p), 1);
  EXPECT_EQ(jx_param_get_int("Message_Flag@inp", &v, p), 1);
  EXPECT_EQ(v, 42);
  // Lowering the maximum clamps the value read back.
  EXPECT_EQ(jx_param_set_int("Message_Flag", 2, p), 1);
  EXPECT_EQ(jx_param_set_int("Message_Flag@max", 0, p), 1);
  EXPECT_EQ(jx_param_get_int("Message_Flag", &v, p), 1);
  EXPECT_EQ(v, 0);
  std::string s;
  EXPECT_EQ(jx_param_get_string("TMP_File_Dir@def", s, p), 1);
  EXPECT_EQ(s, "_null_");
}

// One leading dash is optional and two are not; synonyms are whole space-separated words; a
// synonym written with a dash also matches with one more dash, and one written with a dash does
// not match without it.
TEST(ParamNameMatch, FormsOfOneName) {
  struct Row {
    const char* candidate;
    const char* name;
    const char* synonyms;
    bool match;
  };
  const std::string n24 = "ABCDEFGHIJKLMNOPQRSTUVWX";   // 24 characters
  const std::string n25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25 characters
  const Row rows[] = {
      {"Message_Flag", "Message_Flag", "mmsg", true},
      {"-Message_Flag", "Message_Flag", "mmsg", true},
      {"--Message_Flag", "Message_Flag", "mmsg", false},
      {"mmsg", "Message_Flag", "mmsg", true},
      {"-mmsg", "Message_Flag", "mmsg", true},
      {"mmsg@def", "Message_Flag", "mmsg", false},  // synonyms take no suffix
      {"Message_Flag@anything", "Message_Flag", "", true},
      {"-log", "-out", "-log", true},
      {"--log", "-out", "-log", true},
      {"-og", "Output_Grid_File_Name", "-o -ogrid", false},
      {"-ogrid", "Output_Grid_File_Name", "-o -ogrid", true},
      {"ogrid", "Output_Grid_File_Name", "-o -ogrid", false},
      {"Message", "Message_Flag", "", false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(jx_param_name_match(r.candidate, r.name, r.synonyms), r.match) << r.candidate;
  // The name part may be at most 24 characters and the whole word at most 28, suffix included.
  EXPECT_TRUE(jx_param_name_match(n24 + "@def", n24, ""));     // 28 characters in all
  EXPECT_FALSE(jx_param_name_match(n24 + "@defx", n24, ""));   // 29
  EXPECT_FALSE(jx_param_name_match(n25 + "@def", n25, ""));    // name part of 25
}

TEST_F(Registry, VectorsAndShapes) {
  int len = -1;
  const int* vals = nullptr;
  int v = 0;
  // -3 reports a shape mismatch: a scalar asked for as a vector, or a vector used as a scalar.
  EXPECT_EQ(jx_param_get_int_vector("Message_Flag", &len, &vals, p), -3);
  EXPECT_EQ(jx_param_get_int("Id_List", &v, p), -3);
  EXPECT_EQ(jx_param_set_int("Id_List", 3, p), -3);
  // A vector defined with no values reads back with length 0.
  EXPECT_EQ(jx_param_get_int_vector("Id_List", &len, &vals, p), 1);
  EXPECT_EQ(len, 0);

  const int a[] = {4, 5, 6};
  const int b[] = {9};
  EXPECT_EQ(jx_param_set_int_vector("Id_List", 3, a, p), 1);
  // Setting through the synonym replaces the whole vector, leaving one value.
  EXPECT_EQ(jx_param_set_int_vector("ids", 1, b, p), 1);
  EXPECT_EQ(jx_param_get_int_vector("Id_List", &len, &vals, p), 1);
  ASSERT_EQ(len, 1);
  EXPECT_EQ(vals[0], 9);
  // Earlier values stay in the pool.
  EXPECT_EQ(p->Int.Vector_Pool_Used, 4);

  // The pool cannot grow: 100407, the vector keeps its old values.
  jx_alloc_fail_after(1);
  // When the pool cannot grow, 100407 is returned and the vector keeps its previous single value.
  EXPECT_EQ(jx_param_set_int_vector("Id_List", 3, a, p), 100407);
  jx_alloc_fail_after(0);
  EXPECT_EQ(jx_param_get_int_vector("Id_List", &len, &vals, p), 1);
  EXPECT_EQ(len, 1);
}

TEST_F(Registry, UnknownNamesAndNoRegistry) {
  int v = 0;
  std::string s;
  EXPECT_EQ(jx_param_get_int("No_Such", &v, p), -1);
  // Each type has its own section, so an integer's name is unknown to the string getter.
  EXPECT_EQ(jx_param_get_string("Message_Flag", s, p), -1);  // only its own section
  // A null registry gives -2; free and reset below accept null without effect.
  EXPECT_EQ(jx_param_get_int("Message_Flag", &v, nullptr), -2);
  EXPECT_EQ(jx_param_set_string("TMP_File_Dir", "x", nullptr), -2);
  EXPECT_EQ(jx_param_set_string("TMP_File_Dir", "?", p), 1);
  EXPECT_EQ(jx_param_get_string("TMP_File_Dir", s, p), -3);
  jx_param_free(nullptr);
  jx_param_reset_defaults(nullptr);
}

TEST_F(Registry, OverlongValuesAreRefusedNotCut) {
  // Exactly JX_PARAM_VALUE_LENGTH characters are accepted; one more gives -4 and the stored value
  // is not replaced.
  std::string s(JX_PARAM_VALUE_LENGTH, 'a');
  EXPECT_EQ(jx_param_set_string("TMP_File_Dir", s.c_str(), p), 1);
  std::string longer = s + "b";
  EXPECT_EQ(jx_param_set_string("TMP_File_Dir", longer.c_str(), p), -4);
  std::string got;
  EXPECT_EQ(jx_param_get_string("TMP_File_Dir", got, p), 1);
  EXPECT_EQ(got, s);
}

TEST(ParamSections, GrowByAQuarterAndKeepEntries) {
  ParamStruct* p = nullptr;
  ASSERT_EQ(jx_param_create(&p), 0);
  // Each section starts with room for 100 entries.
  EXPECT_EQ(p->Str.capacity, 100);
  // Entries to register, and the capacity they lead to.
  const int rows[][2] = {{100, 100}, {101, 125}, {126, 156}, {157, 195}};
  int n = 0;
  for (const auto& row : rows) {
    for (; n < row[0]; ++n) {
      std::string name = "S" + std::to_string(n);
      std::string def = "v" + std::to_string(n);
      ASSERT_EQ(jx_param_def_string(name.c_str(), "", "", "", def.c_str(), 1, 1, p), 0);
    }
    jx_param_reset_defaults(p);
    EXPECT_EQ(p->Str.capacity, row[1]) << row[0];
  }
  EXPECT_EQ(p->Str.capacity, 195);
  // Only the string section grew; the integer section keeps 100.
  EXPECT_EQ(p->Int.capacity, 100);
  std::string v;
  // The first and last entries keep their values, so growing copies existing entries.
  EXPECT_EQ(jx_param_get_string("S0", v, p), 1);
  EXPECT_EQ(v, "v0");
  EXPECT_EQ(jx_param_get_string("S156", v, p), 1);
  EXPECT_EQ(v, "v156");
  jx_param_free(p);
}

// Reset loads defaults only into entries defined since the previous reset.
TEST(ParamSections, ResetCoversOnlyNewEntries) {
  ParamStruct* p = nullptr;
  ASSERT_EQ(jx_param_create(&p), 0);
  ASSERT_EQ(jx_param_def_int("A", "", "", "", 1, 0, 5, 0, 0, p), 0);
  jx_param_reset_defaults(p);
  ASSERT_EQ(jx_param_set_int("A", 8, p), 1);
  ASSERT_EQ(jx_param_def_int("B", "", "", "", 1, 0, 6, 0, 0, p), 0);
  jx_param_reset_defaults(p);
  int a = 0, b = 0;
  jx_param_get_int("A", &a, p);
  jx_param_get_int("B", &b, p);
  EXPECT_EQ(a, 8);  // registered before the previous reset: untouched
  EXPECT_EQ(b, 6);
  jx_param_free(p);
}

TEST_F(Registry, EchoLines) {
  int s = jx_param_find_string("TMP_File_Dir", p);
  int m = jx_param_find_int("Message_Flag", p);
  int ids = jx_param_find_int("Id_List", p);
  int file_status = jx_param_find_int("File_Status_Monitor_Flag", p);  // group 0
  // A found entry has a positive index.
  ASSERT_GT(s, 0);

  testing::internal::CaptureStdout();
  // With echo on, nothing is printed when the new value equals both the default and the current
  // value, nor for a group 0 entry.
  jx_param_store_string(s, "_null_", 1, p);  // equal to default and value: nothing
  jx_param_store_int(m, "", 1, 1, p);        // likewise
  jx_param_store_int(file_status, "", 1, 1, p);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  std::vector<int> many(102);
  for (int k = 0; k < 102; ++k) many[static_cast<size_t>(k)] = k * 10;
  testing::internal::CaptureStdout();
  // The 50-character value is echoed cut to 39 characters.
  jx_param_store_string(s, std::string(50, 'd'), 1, p);
  // 9 is clamped to Message_Flag's maximum, so the echo shows 2.
  jx_param_store_int(m, "", 9, 1, p);
  // With 102 elements the echo shows the first 100 and the last one; index 101 widens the bracket
  // by one character.
  jx_param_store_int_vector(ids, 102, many.data(), 1, p);
  std::string out = testing::internal::GetCapturedStdout();

  std::vector<std::string> lines;
  size_t a = 0;
  for (size_t b; (b = out.find('\n', a)) != std::string::npos; a = b + 1)
    lines.push_back(out.substr(a, b - a));
  ASSERT_EQ(lines.size(), 2u + 101u);  // 100 first elements and the last
  EXPECT_EQ(lines[0], "JX PARAM : TMP_File_Dir                = " + std::string(39, 'd'));
  EXPECT_EQ(lines[1], "JX PARAM : Message_Flag                = 2         ");
  EXPECT_EQ(lines[2], "JX PARAM : Id_List                 [ 0]= 0         ");
  EXPECT_EQ(lines[101], "JX PARAM : Id_List                 [99]= 990       ");
  EXPECT_EQ(lines[102], "JX PARAM : Id_List                 [101]= 1010      ");
}

int g_calls = 0;
// Counts its calls so the test can show that setup runs it once even though it was added twice.
int def_a(ParamStruct* p) {
  ++g_calls;
  return jx_param_def_int("Def_A", "", "", "", 1, 0, 1, 0, 0, p);
}
// A routine that fails with its own number, which setup must pass back.
int def_fail(ParamStruct*) { return 100420; }

TEST(ParamSetup, DefinitionRoutines) {
  jx_param_clear_def_routines();
  EXPECT_EQ(jx_param_add_def_routine(def_a), 0);
  EXPECT_EQ(jx_param_add_def_routine(def_a), 0);
  // Adding the same routine twice keeps one entry.
  EXPECT_EQ(jx_param_def_routine_count(), 1);

  char prog[] = "prog";
  char arg[] = "Def_A=4";
  char* argv[] = {prog, arg, nullptr};
  ParamStruct* p = nullptr;
  g_calls = 0;
  // Setup creates the registry, runs the definition routines and then processes the arguments, so
  // "Def_A=4" sets the value.
  ASSERT_EQ(jx_param_setup(argv, 2, 0, 0, &p), 0);
  EXPECT_EQ(g_calls, 1);
  int v = 0;
  EXPECT_EQ(jx_param_get_int("Def_A", &v, p), 1);
  EXPECT_EQ(v, 4);
  jx_param_free(p);

  // A failing definition routine: its number, and no registry left.
  jx_param_add_def_routine(def_fail);
  p = nullptr;
  EXPECT_EQ(jx_param_setup(argv, 2, 0, 0, &p), 100420);
  // After a failing routine, setup leaves no registry behind.
  EXPECT_EQ(p, nullptr);
  // Clearing here keeps the failing routine out of later tests that call setup.
  jx_param_clear_def_routines();
}

}  // namespace

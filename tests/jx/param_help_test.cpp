// Help listing rules that the converter's own parameters do not reach:
// floating-point sections, groups 2 and 3, vectors, and help without any
// definition routine.
#include <gtest/gtest.h>

#include <string>

#include "jx/jx_param.h"

namespace {

// Captures everything the help listing at one level prints to stdout, after checking that it
// returned 0.
std::string list(int level, ParamStruct* p) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(jx_param_help_list(level, p), 0);
  return testing::internal::GetCapturedStdout();
}

TEST(HelpList, SectionsAndValueTexts) {
  ParamStruct* p = nullptr;
  ASSERT_EQ(jx_param_create(&p), 0);
  // Ratio's bounds appear as min and max; Scale has both bounds 0, so its line shows only the
  // default.
  ASSERT_EQ(jx_param_def_double("Ratio", "", "Ratio.", "", 3, 0, 0.25, 0.0, 1.5, p), 0);
  ASSERT_EQ(jx_param_def_double("Scale", "", "Scale.", "", 3, 0, 2.0, 0.0, 0.0, p), 0);
  ASSERT_EQ(jx_param_def_double("Weights", "w", "Weights.", "", 3, 1, 0.0, 0.0, 0.0, p), 0);
  // The listing puts "B_name" before "b_name", so upper case sorts first; Hidden, in group 0, is
  // never listed.
  ASSERT_EQ(jx_param_def_string("b_name", "", "Lower.", "", "x", 2, JX_PARAM_STRING, p), 0);
  ASSERT_EQ(jx_param_def_string("B_name", "", "Upper.", "", "y", 2, JX_PARAM_STRING, p), 0);
  ASSERT_EQ(jx_param_def_string("Hidden", "", "Never.", "", "", 0, JX_PARAM_STRING, p), 0);
  jx_param_reset_defaults(p);

  // Continuation lines are indented 27 spaces to line up under the description column.
  const std::string pad27(27, ' ');
  // Level 1 lists strings before numerics, group 2 as SOMETIMES USED and group 3 as SELDOM USED;
  // the vector's synonym gets its own line and its default text is empty.
  EXPECT_EQ(list(1, p),
            "PARAMETER NAME             DESCRIPTION\n"
            "________________________   _____________________________________________________\n"
            "\n" + pad27 + "STRING PARAMETERS (SOMETIMES USED)\n \n"
            "B_name                   : Upper.\n" + pad27 + "default=y \n"
            "b_name                   : Lower.\n" + pad27 + "default=x \n"
            "\n" + pad27 + "NUMERIC PARAMETERS (SELDOM USED)\n \n"
            "Ratio                    : Ratio.\n" + pad27 + "default=0.25 min=0 max=1.5 \n"
            "Scale                    : Scale.\n" + pad27 + "default=2 \n"
            "Weights                  : Weights.\n"
            "w                        : synonymous names\n" + pad27 + "default= \n");

  // Documentation level: the vector has no value text at all.
  std::string doc = list(2, p);
  EXPECT_NE(doc.find("\nNUMERIC PARAMETERS (SELDOM USED)\n" + std::string(80, '_') + "\n \n"),
            std::string::npos);
  EXPECT_NE(doc.find("\nWeights w\n---------\nWeights. \n \n"), std::string::npos);
  EXPECT_EQ(doc.find("Hidden"), std::string::npos);
  EXPECT_EQ(doc.find("FLAG PARAMETERS"), std::string::npos);
  // Level 0 prints nothing at all.
  EXPECT_EQ(list(0, p), "");
  jx_param_free(p);
}

TEST(Help, UsageOnlyWithoutDefinitionRoutines) {
  // With no definition routines registered, help prints only the usage text.
  jx_param_clear_def_routines();
  // Only the last path component, "prog.x", appears in the usage line.
  char prog[] = "/opt/tools/bin/prog.x";
  char* argv[] = {prog, nullptr};
  testing::internal::CaptureStdout();
  // The "; " splits the description into separate lines, each ending in a space.
  EXPECT_EQ(jx_param_help(2, argv, 1, "[file]", "Does things. ; Twice."), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " \nprog.x [file] [param_options]\n \nDoes things. \nTwice. \n");
}

}  // namespace

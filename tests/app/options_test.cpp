// Argument intake of the converter: file names in every form, the flags,
// the list of surface IDs to remove, help and error results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"
#include "jx/jx_alloc.h"
#include "jx/jx_param.h"

namespace {

struct Intake {
  int result = 0;
  ConvertOptions opts;
  std::string out, err;
  std::vector<std::string> argv_after;
};

Intake intake(const std::vector<std::string>& args) {
  Intake r;
  std::vector<std::string> words = {"jx_convert"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  r.result = jx_convert_intake(static_cast<int>(words.size()), argv.data(), r.opts);
  r.err = testing::internal::GetCapturedStderr();
  r.out = testing::internal::GetCapturedStdout();
  for (char* a : argv)
    if (a) r.argv_after.emplace_back(a);
  jx_param_clear_def_routines();
  return r;
}

std::vector<int> ids(const ConvertOptions& o) {
  std::vector<int> v;
  for (int k = 1; k <= o.Number_of_Rm_Surf_IDs; ++k) v.push_back(o.Rm_Surf_IDs[k]);
  return v;
}

TEST(Intake, EveryFormOfTheFileNamesAgrees) {
  const std::vector<std::vector<std::string>> forms = {
      {"a.ugrid", "b.cgns"},
      {"-i", "a.ugrid", "-o", "b.cgns"},
      {"-o", "b.cgns", "-i", "a.ugrid"},
      {"-ifile", "a.ugrid", "-ofile", "b.cgns"},
      {"-ofile=b.cgns", "-ifile=a.ugrid"},
      {"-i=a.ugrid", "-o=b.cgns"},
      {"-o", "b.cgns", "a.ugrid"},
      {"a.ugrid", "-o", "b.cgns"},
      {"-i", "a.ugrid", "b.cgns"},
      {"-b", "a.ugrid", "-no_quad", "b.cgns"},
  };
  for (const auto& args : forms) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    Intake r = intake(args);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.opts.Input_File_Name, "a.ugrid");
    EXPECT_EQ(r.opts.Output_File_Name, "b.cgns");
  }
  // The caller's argument vector is left as it was.
  Intake r = intake({"a.ugrid", "b.cgns"});
  EXPECT_EQ(r.argv_after, (std::vector<std::string>{"jx_convert", "a.ugrid", "b.cgns"}));
}

TEST(Intake, NamesMissingOrMisplaced) {
  // One name only: the other stays empty (the driver reports it).
  Intake r = intake({"a.ugrid"});
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.opts.Input_File_Name, "a.ugrid");
  EXPECT_EQ(r.opts.Output_File_Name, "");
  // A setting placed before the names is taken as a file name; the word
  // after the output name is then read as a parameter.
  r = intake({"Message_Flag=2", "a.ugrid", "b.cgns"});
  EXPECT_EQ(r.result, 434);
  EXPECT_EQ(r.opts.Input_File_Name, "");
  EXPECT_EQ(r.err,
            "JX PARAM : b.cgns                      = UNKNOWN PARAMETER NAME\n"
            "*** ERROR 434: error in input parameters ***\n");
  r = intake({"a.ugrid", "b.cgns", "Message_Flag=2"});
  EXPECT_EQ(r.result, 0);
  // -i with nothing after it.
  r = intake({"a.ugrid", "b.cgns", "-i"});
  EXPECT_EQ(r.result, 434);
  EXPECT_EQ(r.err,
            "JX PARAM : -i                          = PARAMETER VALUE MISSING\n"
            "*** ERROR 434: error in input parameters ***\n");
}

TEST(Intake, FlagsAndBounds) {
  struct Row {
    std::vector<std::string> args;
    std::vector<int ConvertOptions::*> set_to_1;
    std::vector<int ConvertOptions::*> set_to_0;
    int mode;
  };
  using O = ConvertOptions;
  const Row rows[] = {
      {{}, {}, {}, 3},
      {{"-b", "-no_quad", "-idr", "-vol_id"},
       {&O::Bnd_Only_Flag, &O::No_Quad_Flag, &O::Renumber_ID_Flag, &O::Set_Vol_ID_Flag},
       {},
       3},
      {{"-br", "-nq"}, {&O::Bnd_Only_Flag, &O::Separate_by_ID_Flag, &O::No_Quad_Flag}, {}, 3},
      {{"-rm_quad", "-rm_tria", "-rm_hex", "-rm_pyramid", "-rm_prism", "-rm_tet"},
       {},
       {&O::Surf_Quad_Flag, &O::Surf_Tria_Flag, &O::Vol_Hex_Flag, &O::Vol_Pent_5_Flag,
        &O::Vol_Pent_6_Flag, &O::Vol_Tet_Flag},
       3},
      {{"-2d"}, {}, {}, 2},
      {{"-2"}, {}, {}, 2},
      // Out-of-range values are brought into the bounds.
      {{"Bnd_Only_Flag=5", "Vol_Tet_Flag=-4", "Mode_Flag=9"}, {&O::Bnd_Only_Flag},
       {&O::Vol_Tet_Flag}, 3},
      {{"Mode_Flag=0"}, {}, {}, 2},
  };
  for (const Row& row : rows) {
    std::vector<std::string> args = {"a.ugrid", "b.ugrid"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    SCOPED_TRACE(row.args.empty() ? "defaults" : row.args[0]);
    Intake r = intake(args);
    ASSERT_EQ(r.result, 0);
    ConvertOptions expected;
    for (auto m : row.set_to_1) expected.*m = 1;
    for (auto m : row.set_to_0) expected.*m = 0;
    expected.Mode_Flag = row.mode;
    for (auto m : {&O::Bnd_Only_Flag, &O::Mode_Flag, &O::No_Quad_Flag, &O::Renumber_ID_Flag,
                   &O::Separate_by_ID_Flag, &O::Set_Vol_ID_Flag, &O::Surf_Quad_Flag,
                   &O::Surf_Tria_Flag, &O::Vol_Hex_Flag, &O::Vol_Pent_5_Flag,
                   &O::Vol_Pent_6_Flag, &O::Vol_Tet_Flag})
      EXPECT_EQ(r.opts.*m, expected.*m);
    EXPECT_EQ(r.opts.Number_of_Rm_Surf_IDs, 0);
    EXPECT_FALSE(r.opts.Rm_Surf_IDs.present());
  }
}

TEST(Intake, SurfaceIdsToRemove) {
  struct Row {
    std::vector<std::string> args;
    std::vector<int> ids;
  };
  const Row rows[] = {
      {{"-rm_ids", "3,"}, {3}},
      {{"-rm_ids", "3,5,9"}, {3, 5, 9}},
      {{"-rm_ids", "2-4,7"}, {2, 3, 4, 7}},
      {{"-rm_ids=6,"}, {6}},
      {{"Rm_Surf_IDs", "3", "4", "5", "6"}, {4, 5, 6}},
      {{"-rm_ids", "2", "8", "9"}, {8, 9}},
  };
  for (const Row& row : rows) {
    std::vector<std::string> args = {"a.ugrid", "b.ugrid"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    SCOPED_TRACE(row.args[0] + " " + row.args.back());
    Intake r = intake(args);
    ASSERT_EQ(r.result, 0) << r.err;
    EXPECT_EQ(ids(r.opts), row.ids);
    EXPECT_EQ(r.opts.Rm_Surf_IDs.size(), static_cast<int64_t>(row.ids.size()) + 1);
  }
  // A single ID without its comma is a count whose values never come.
  Intake r = intake({"a.ugrid", "b.ugrid", "-rm_ids", "3"});
  EXPECT_EQ(r.result, 434);
  EXPECT_EQ(r.err,
            "JX PARAM : Rm_Surf_IDs                 = PARAMETER VALUE MISSING\n"
            "*** ERROR 434: error in input parameters ***\n");
}

TEST(Intake, HugeIdRangeIsRefusedAtOnce) {
  // A range of half a billion IDs would fill memory for minutes (found by
  // fuzzing the argument intake); it is refused as a bad value.
  Intake r = intake({"a.ugrid", "b.ugrid", "-rm_ids", "2,1-555555555"});
  EXPECT_EQ(r.result, 410);
  EXPECT_EQ(r.err, "*** ERROR 410 : error processing input parameters ***\n");
  // A large but sensible range still works.
  Intake ok = intake({"a.ugrid", "b.ugrid", "-rm_ids", "1-100000"});
  ASSERT_EQ(ok.result, 0) << ok.err;
  EXPECT_EQ(ok.opts.Number_of_Rm_Surf_IDs, 100000);
}

TEST(Intake, IdListAllocationFailure) {
  // The first request grows the registry's vector pool, the second is the
  // list handed to the caller.
  jx_alloc_fail_after(2);
  Intake r = intake({"a.ugrid", "b.ugrid", "-rm_ids", "3,5"});
  jx_alloc_fail_after(0);
  EXPECT_EQ(r.result, 100619);
  EXPECT_EQ(r.err, "*** ERROR 100619 : unable to allocate space for list of IDs to remove ***\n");
  EXPECT_EQ(r.opts.Number_of_Rm_Surf_IDs, 0);
}

TEST(Intake, HelpAndErrors) {
  Intake r = intake({});
  EXPECT_EQ(r.result, -1);
  EXPECT_NE(r.out.find("jx_convert [input_file] [output_file] [param_options]"), std::string::npos);

  r = intake({"a.ugrid", "b.ugrid", "-h"});
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.opts.Input_File_Name, "");  // nothing returned after help

  r = intake({"a.ugrid", "b.ugrid", "Message_Flag=abc", "-h"});
  EXPECT_EQ(r.result, 410);
  EXPECT_EQ(r.out, "");  // a setup error prints no help

  // Names longer than a registry slot are refused, not cut.
  std::string long_name(JX_PARAM_VALUE_LENGTH + 1, 'n');
  r = intake({long_name, "b.ugrid"});
  EXPECT_EQ(r.result, 434);
  EXPECT_EQ(r.err,
            "JX PARAM : Input_File_Name             = PARAMETER VALUE TOO LONG\n"
            "*** ERROR 434: error in input parameters ***\n");
  r = intake({"a.ugrid", "-o", long_name + ".ugrid"});
  EXPECT_EQ(r.result, 434);
  r = intake({long_name.substr(1), "b.ugrid"});
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.opts.Input_File_Name, long_name.substr(1));
}

}  // namespace

// File-name help: the listings at levels 1 and 2, in process and through
// "jx_convert -h_io" / "-help_io".
//
// The golden files hold the 3D listings of a build whose CGNS, MESH and SOL
// slots are all filled.  A build that leaves a pair of slots empty does not
// list those types, so the end-to-end comparison drops their entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "jx/jx_message.h"
#include "jx2/jx2_mesh_slots.h"
#include "jx3/jx3_mesh_slots.h"
#include "jx_io/jx_io_name.h"
#include "jx_io/jx_io_slots.h"
#include "support/test_support.h"

namespace {

// Each of these returns 0 without touching its arguments; installing them through the slot setters
// is what makes the registry, and so the help listing, include the CGNS, MESH and SOL types.
int cgns_read(const char*, int, int*, GridArrays&) { return 0; }
int cgns_write(const char*, const char*, const GridArrays&) { return 0; }
int mesh3_read(const char*, int, int*, GridArrays&) { return 0; }
int mesh3_write(const char*, const GridArrays&) { return 0; }
int sol_read(const char*, int, int, FuncData&) { return 0; }
int sol_write(const char*, int, const FuncData&) { return 0; }
int mesh2_read(const char*, int, int*, Grid2DArrays&) { return 0; }
int mesh2_write(const char*, const Grid2DArrays&) { return 0; }

// Sets both directions of all four pairs together, so no pair is ever half-filled; a half-filled
// pair would change the flag sentences of the level 2 listing.
void set_all_slots(bool filled) {
  jx_io_set_cgns_slots(filled ? cgns_read : nullptr, filled ? cgns_write : nullptr);
  jx3_set_mesh_grid_slots(filled ? mesh3_read : nullptr, filled ? mesh3_write : nullptr);
  jx3_set_mesh_sol_slots(filled ? sol_read : nullptr, filled ? sol_write : nullptr);
  jx2_set_mesh_grid_slots(filled ? mesh2_read : nullptr, filled ? mesh2_write : nullptr);
}

// Captures what the help prints on stdout and checks that the call returned 0, which it must do
// even for levels that print nothing.
std::string help_text(int dimension, int level) {
  testing::internal::CaptureStdout();
  int result = jx_io_file_name_help(dimension, level);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, 0);
  return out;
}

// The slots are set through free functions and keep their values after a test ends, so TearDown
// empties them; otherwise a test that filled them would change the listings that later tests see.
class FileNameHelp : public testing::Test {
 protected:
  void TearDown() override { set_all_slots(false); }
};

// The golden files hold the listing with every slot filled, so the slots are filled first; with
// them empty the .cgns, .mesh, .meshb, .sol and .solb entries would be absent.
TEST_F(FileNameHelp, ThreeDimensionalListingsMatchTheGoldenFiles) {
  set_all_slots(true);
  EXPECT_EQ(help_text(3, 1), jxt::read_file(jxt::data_path("help/h_io.txt")));
  EXPECT_EQ(help_text(3, 2), jxt::read_file(jxt::data_path("help/help_io.txt")));
}

// Only levels 1 and 2 produce a listing; other levels, negative ones included, print nothing yet
// still return 0, which help_text checks.
TEST_F(FileNameHelp, OtherLevelsPrintNothing) {
  EXPECT_EQ(help_text(3, 0), "");
  EXPECT_EQ(help_text(3, 3), "");
  EXPECT_EQ(help_text(3, -1), "");
}

// Lines between a heading and the blank line that ends its table.
std::vector<std::string> table_after(const std::string& text, const std::string& heading) {
  // Skips to the heading, then past it and the line under it (the i += 2), and collects lines
  // until the first one that is a single space, which the listing uses as its blank line; if the
  // heading is absent the result is empty.
  std::vector<std::string> all = jxt::lines(text), out;
  size_t i = 0;
  while (i < all.size() && all[i] != heading) ++i;
  for (i += 2; i < all.size() && all[i] != " "; ++i) out.push_back(all[i]);
  return out;
}

TEST_F(FileNameHelp, TwoDimensionalListingHasOnlyTwoDimensionalGridTypes) {
  // Slots are filled so that the 2D MESH and SOL rows appear; the expected table still holds no
  // 3D-only type such as .surf or .cgns.
  set_all_slots(true);
  EXPECT_EQ(table_after(help_text(2, 1), "Type Suffix            Description"),
            (std::vector<std::string>{
                ".snode2d             : SNODE 2D source node data file.",
                ".mnode2d             : MNODE 2D metric source node data file.",
                ".bedge               : BEDGE 2D B-Edge Grid File.",
                ".fgrid               : FGRID 2D unstructured grid file.",
                ".mesh                : MESH 2D unstructured grid file.",
                ".meshb               : Binary MESH 2D unstructured grid file.",
                ".ugrid               : UGRID 2D Unstructured Grid File.",
                ".ufunc               : UFUNC 2D function file.",
                ".sfunc               : SFUNC 2D function file.",
                ".sol                 : MESH SOL 2D unstructured function file.",
                ".solb                : Binary MESH SOL 2D unstructured function file.",
            }));

  // The ";" of the 2D MESH text breaks the line; the flag sentences follow.
  std::vector<std::string> l = jxt::lines(help_text(2, 2));
  size_t i = 0;
  while (i < l.size() && l[i] != ".mesh") ++i;
  // Nine lines from the .mesh heading must exist before the vector is built; if .mesh is absent, i
  // equals the size and this assertion stops the test instead of reading past the end.
  ASSERT_LT(i + 9, l.size());
  const auto first = l.begin() + static_cast<std::ptrdiff_t>(i);
  EXPECT_EQ(std::vector<std::string>(first, first + 9),
            (std::vector<std::string>{
                ".mesh",
                "-----",
                "MESH 2D unstructured grid file. ",
                "A MESH file contains a boundary edge grid and (optionally) a tria/quad face ",
                "planar grid. ",
                "This file type is supported by the Gamma Project of INRIA. ",
                "This file type uses a fixed file format and the [.format] File Format Suffix is ",
                "not applicable. ",
                " ",
            }));
}

// ---------------------------------------------------------------------------
// End to end.

// The golden text without the entries of the given suffixes.
std::string without_entries(const std::string& golden, int level,
                            const std::vector<std::string>& suffixes) {
  std::vector<std::string> in = jxt::lines(golden);
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    bool drop = false;
    for (const std::string& s : suffixes) {
      // A level 1 entry is one line that starts with the suffix padded to 20 columns followed by "
      // : "; rfind at position 0 is a starts-with test.
      if (level == 1 && in[i].rfind(jx_format("%-20s : ", s.c_str()), 0) == 0) drop = true;
      // A level 2 entry starts with the suffix alone on a line followed by a line of dashes; i is
      // left on the entry's closing " " line and drop keeps that line out as well.
      if (level == 2 && in[i] == s && i + 1 < in.size() &&
          in[i + 1].find_first_not_of('-') == std::string::npos) {
        while (i < in.size() && in[i] != " ") ++i;  // through the entry's closing blank line
        drop = true;
      }
    }
    if (!drop) out += in[i] + "\n";
  }
  return out;
}

// The slot-type suffixes that the binary does not list (all or nothing per
// pair of slots; a half-filled pair would change the flag sentences).
std::vector<std::string> unlisted_slot_types() {
  // Starts from empty slots so that only what jx_fill_format_slots fills is counted, reads the
  // availability words, then empties the slots again so the state matches what TearDown leaves.
  set_all_slots(false);
  jx_fill_format_slots();
  int cgns = jx_io_cgns_availability();
  int mesh = jx3_mesh_availability();
  int mesh3 = mesh & (JX3_MESH_READ | JX3_MESH_WRITE);
  int sol = mesh & (JX3_SOL_READ | JX3_SOL_WRITE);
  set_all_slots(false);
  // Each pair must be all or nothing: CGNS availability 3 or 0, MESH grid bits 3 or 0, SOL bits 12
  // or 0; a half-filled pair changes flag sentences that without_entries cannot remove.
  EXPECT_TRUE(cgns == 0 || cgns == 3) << cgns;
  EXPECT_TRUE(mesh3 == 0 || mesh3 == 3) << mesh3;
  EXPECT_TRUE(sol == 0 || sol == 12) << sol;
  std::vector<std::string> gone;
  if (cgns == 0) gone.push_back(".cgns");
  if (mesh3 == 0) gone.insert(gone.end(), {".mesh", ".meshb"});
  if (sol == 0) gone.insert(gone.end(), {".sol", ".solb"});
  return gone;
}

TEST_F(FileNameHelp, ConverterPrintsTheListingsForHioAndHelpio) {
  // Computed first, because the converter lists only the types whose slots its own
  // jx_fill_format_slots call fills.
  const std::vector<std::string> gone = unlisted_slot_types();
  struct Row {
    const char* option;
    int level;
    const char* golden;
  };
  const Row rows[] = {{"-h_io", 1, "help/h_io.txt"}, {"-help_io", 2, "help/help_io.txt"}};
  jxt::TempDir dir;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.option);
    jxt::RunResult run = jxt::run_jx({r.option}, dir.path());
    EXPECT_EQ(run.status, 255);  // help only: result -1
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, without_entries(jxt::read_file(jxt::data_path(r.golden)), r.level, gone));
  }
}

// Checks the filter itself: the full in-process listing with every slot suffix removed must equal
// the listing printed with all slots empty, at both levels, so the end-to-end comparison drops
// exactly what empty slots omit.
TEST_F(FileNameHelp, EntryFilterDropsWholeEntries) {
  set_all_slots(true);
  std::string full1 = help_text(3, 1), full2 = help_text(3, 2);
  set_all_slots(false);
  const std::vector<std::string> all = {".cgns", ".mesh", ".meshb", ".sol", ".solb"};
  EXPECT_EQ(without_entries(full1, 1, all), help_text(3, 1));
  EXPECT_EQ(without_entries(full2, 2, all), help_text(3, 2));
}

}  // namespace

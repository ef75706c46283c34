// File names: the split table, the registry with its slot rows, the
// existence probe, path splitting and the SPLIT format lookup.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "jx/jx_file.h"
#include "jx2/jx2_mesh_slots.h"
#include "jx3/jx3_mesh_slots.h"
#include "jx_io/jx_io_name.h"
#include "jx_io/jx_io_slots.h"
#include "support/test_support.h"

namespace {

// Slot functions that only answer; enough to make the registry list the
// slot types.
int cgns_read(const char*, int, int*, GridArrays&) { return 0; }
int cgns_write(const char*, const char*, const GridArrays&) { return 0; }
int mesh3_read(const char*, int, int*, GridArrays&) { return 0; }
int mesh3_write(const char*, const GridArrays&) { return 0; }
int sol_read(const char*, int, int, FuncData&) { return 0; }
int sol_write(const char*, int, const FuncData&) { return 0; }
// The 2D MESH pair takes Grid2DArrays; the SOL pair serves both the 3D and the 2D function rows,
// as SlotRowsFollowTheFilledSlots shows.
int mesh2_read(const char*, int, int*, Grid2DArrays&) { return 0; }
int mesh2_write(const char*, const Grid2DArrays&) { return 0; }

// With both directions null a pair's availability is 0 and its rows leave the registry, so .cgns,
// .mesh, .meshb, .sol and .solb split as unknown types (error 611).
void empty_all_slots() {
  jx_io_set_cgns_slots(nullptr, nullptr);
  jx3_set_mesh_grid_slots(nullptr, nullptr);
  jx3_set_mesh_sol_slots(nullptr, nullptr);
  jx2_set_mesh_grid_slots(nullptr, nullptr);
}

// Fills every pair in both directions; the full registry then lists all five slot suffixes with
// the flag words that RegistryOrderCodesAndFlags expects.
void fill_all_slots() {
  jx_io_set_cgns_slots(cgns_read, cgns_write);
  jx3_set_mesh_grid_slots(mesh3_read, mesh3_write);
  jx3_set_mesh_sol_slots(sol_read, sol_write);
  jx2_set_mesh_grid_slots(mesh2_read, mesh2_write);
}

// The slots are global state that outlives a test, so every test that fills one derives from this
// fixture; tests outside it, and SplitTable rows with slots false, rely on the slots being empty.
class SlotsReset : public testing::Test {
 protected:
  void TearDown() override { empty_all_slots(); }
};

// ---------------------------------------------------------------------------
// Name split table.

struct SplitRow {
  // Copied into a std::string before the split, because the split may rewrite the caller's name in
  // place (trailing point, probe suffix).
  const char* name;
  int dimension;
  bool slots;  // fill every slot first
  int error;
  // On success:
  const char* case_name;
  const char* mode;
  const char* format;
  const char* type;
  const char* compression;
  // Type, format and mode codes expected on success; a negative format code marks the .lb and .lr
  // format suffixes, e.g. ".lb8" gives -4 and ".lr4" gives -3.
  int type_code;
  int format_code;
  int mode_code;
  // On failure: the expected error output (lines joined by "\n").
  const char* err_text;
};

// Success rows are read across, e.g. "file.tmp.b8.ugrid.gz" splits into case "file", mode ".tmp",
// format ".b8", type ".ugrid", compression ".gz", with codes 4, 4 and 1; a name with no format
// suffix gets format code 1, the code of the empty format row.
const SplitRow kSplitRows[] = {
    {"case.lb8.ugrid", 3, false, 0, "case", "", ".lb8", ".ugrid", "", 4, -4, 0, ""},
    {"case.ugrid.", 3, false, 0, "case", "", "", ".ugrid", "", 4, 1, 0, ""},
    {"case.tmp.b8.ugrid", 3, false, 0, "case", ".tmp", ".b8", ".ugrid", "", 4, 4, 1, ""},
    {"file.tmp.b8.ugrid.gz", 3, false, 0, "file", ".tmp", ".b8", ".ugrid", ".gz", 4, 4, 1, ""},
    {"dir/case.ugrid.bz2", 3, false, 0, "dir/case", "", "", ".ugrid", ".bz2", 4, 1, 0, ""},
    {"/case.r8.ugrid.Z", 3, false, 0, "/case", "", ".r8", ".ugrid", ".Z", 4, 2, 0, ""},
    {"case.lr4.ugrid", 3, false, 0, "case", "", ".lr4", ".ugrid", "", 4, -3, 0, ""},
    {"case.cobalt.grd", 3, false, 0, "case", "", "", ".cobalt.grd", "", 4, 1, 0, ""},
    {"a.fluent.cas", 3, false, 0, "a", "", "", ".fluent.cas", "", 4, 1, 0, ""},
    {"case.lb4.stl", 3, false, 0, "case", "", ".lb4", ".stl", "", 3, -5, 0, ""},
    {"case.b8.split", 3, false, 0, "case", "", ".b8", ".split", "", 14, 4, 0, ""},
    {"case.tmp.b8.sfunc", 3, false, 0, "case", ".tmp", ".b8", ".sfunc", "", 6, 4, 1, ""},
    {"wing.igs", 3, false, 0, "wing", "", "", ".igs", "", 7, 1, 0, ""},
    {"case.snode", 0, false, 0, "case", "", "", ".snode", "", 8, 1, 0, ""},
    {"case.snode2d", 0, false, 0, "case", "", "", ".snode2d", "", 9, 1, 0, ""},
    // The same suffix in 3D and 2D: the dimension filter decides, and with
    // both the 3D row wins because it comes first.
    {"case.fgrid", 3, false, 0, "case", "", "", ".fgrid", "", 4, 1, 0, ""},
    {"case.fgrid", 2, false, 0, "case", "", "", ".fgrid", "", 2, 1, 0, ""},
    {"case.fgrid", 0, false, 0, "case", "", "", ".fgrid", "", 4, 1, 0, ""},
    {"case.bedge", 2, false, 0, "case", "", "", ".bedge", "", 1, 1, 0, ""},
    {"case.ufunc", 2, false, 0, "case", "", "", ".ufunc", "", 5, 1, 0, ""},
    // ".meshb" never matches ".mesh": neither followed by "." nor at the end.
    {"case.meshb", 3, true, 0, "case", "", "", ".meshb", "", 4, 1, 0, ""},
    {"case.mesh", 2, true, 0, "case", "", "", ".mesh", "", 2, 1, 0, ""},
    {"case.solb", 3, true, 0, "case", "", "", ".solb", "", 6, 1, 0, ""},
    {"case.cgns", 3, true, 0, "case", "", "", ".cgns", "", 4, 1, 0, ""},
    // A directory with dots does not lend its suffixes to the file name.
    {"run.b8.old/case.ugrid", 3, false, 0, "run.b8.old/case", "", "", ".ugrid", "", 4, 1, 0, ""},
    {"x.surf.d/case.tmp.b8.ugrid", 3, false, 0, "x.surf.d/case", ".tmp", ".b8", ".ugrid", "", 4,
     4, 1, ""},

    {"", 3, false, 600, "", "", "", "", "", 0, 0, 0, "*** ERROR 600 : file name is empty ***"},
    {"case.xyz", 3, false, 611, "", "", "", "", "", 0, 0, 0,
     "*** ERROR 611 : file has an unknown file type ***\n*** case.xyz ***"},
    {"case.UGRID", 3, false, 611, "", "", "", "", "", 0, 0, 0,
     "*** ERROR 611 : file has an unknown file type ***\n*** case.UGRID ***"},
    {"case.bedge", 3, false, 611, "", "", "", "", "", 0, 0, 0,
     "*** ERROR 611 : file has an unknown file type ***\n*** case.bedge ***"},
    {"case.snode", 2, false, 611, "", "", "", "", "", 0, 0, 0,
     "*** ERROR 611 : file has an unknown file type ***\n*** case.snode ***"},
    // Slot types are unknown while their slots are empty.
    {"case.cgns", 3, false, 611, "", "", "", "", "", 0, 0, 0,
     "*** ERROR 611 : file has an unknown file type ***\n*** case.cgns ***"},
    {"case.meshb", 3, false, 611, "", "", "", "", "", 0, 0, 0,
     "*** ERROR 611 : file has an unknown file type ***\n*** case.meshb ***"},
    {"case.sol", 0, false, 611, "", "", "", "", "", 0, 0, 0,
     "*** ERROR 611 : file has an unknown file type ***\n*** case.sol ***"},
    {"case.ugrid.b8", 3, false, 633, "", "", "", "", "", 0, 0, 0,
     "*** ERROR 633 : file has an unknown file type, format, and/or mode ***\n"
     "*** case.ugrid.b8 ***"},
    {"case.b8.tmp.ugrid", 3, false, 633, "", "", "", "", "", 0, 0, 0,
     "*** ERROR 633 : file has an unknown file type, format, and/or mode ***\n"
     "*** case.b8.tmp.ugrid ***"},
    {"case.gz.ugrid", 3, false, 633, "", "", "", "", "", 0, 0, 0,
     "*** ERROR 633 : file has an unknown file type, format, and/or mode ***\n"
     "*** case.gz.ugrid ***"},
    // ".surf" comes before ".ugrid" in the registry and matches first.
    {"a.surf.x.ugrid", 3, false, 633, "", "", "", "", "", 0, 0, 0,
     "*** ERROR 633 : file has an unknown file type, format, and/or mode ***\n"
     "*** a.surf.x.ugrid ***"},
    {"case.b8.surf", 3, false, 634, "", "", "", "", "", 0, 0, 0,
     "*** ERROR 634 : SURF 3D unstructured b-surf grid file. files must use a fixed file "
     "format ***"},
    {"case.lr8.nas", 3, false, 634, "", "", "", "", "", 0, 0, 0,
     "*** ERROR 634 : NASTRAN 3D unstructured grid file. files must use a fixed file format ***"},
    {"case.tmp.surf", 3, false, 635, "", "", "", "", "", 0, 0, 0,
     "*** ERROR 635 : SURF 3D unstructured b-surf grid file. must use standard mode ***"},
    {"case.tmp.b8.stl", 3, false, 635, "", "", "", "", "", 0, 0, 0,
     "*** ERROR 635 : A 3D stereo-lithography b-surf grid file. must use standard mode ***"},
    {"case.tmp.lb8.ugrid", 3, false, 636, "", "", "", "", "", 0, 0, 0,
     "*** ERROR 636 : Binary TMP file mode. files must use C binary double file format ***"},
    {"case.tmp.ugrid", 3, false, 636, "", "", "", "", "", 0, 0, 0,
     "*** ERROR 636 : Binary TMP file mode. files must use C binary double file format ***"},
};

// The fixture part empties the slots after each row, so a row with slots set to true cannot make a
// later slot-type row succeed.
class SplitTable : public SlotsReset, public testing::WithParamInterface<SplitRow> {};

TEST_P(SplitTable, SplitsOrFailsWithItsLines) {
  const SplitRow& r = GetParam();
  // Only the rows for .meshb, .mesh, .solb and .cgns need this; the same names with slots false
  // expect error 611.
  if (r.slots) fill_all_slots();
  std::string name = r.name;
  // Start from the opposite byte order so that the split must set it.
  jx_set_file_byte_order(r.format_code < 0 ? 1 : -1);
  FileNameParts p;
  testing::internal::CaptureStderr();
  // Probe argument 0 opens nothing, so these names need not exist; dimension 0 accepts rows of
  // both dimensions, which is how "case.fgrid" at dimension 0 gets the 3D code 4.
  int result = jx_io_split_file_name(name, p, 0, r.dimension);
  std::string err = testing::internal::GetCapturedStderr();

  // The captured error text is streamed into the failure so that a wrong code shows what the split
  // printed.
  ASSERT_EQ(result, r.error) << err;
  if (r.error != 0) {
    EXPECT_EQ(err, std::string(r.err_text) + "\n");
    return;
  }
  EXPECT_EQ(err, "");
  EXPECT_EQ(p.Case_Name, r.case_name);
  EXPECT_EQ(p.Mode_Suffix, r.mode);
  EXPECT_EQ(p.Format_Suffix, r.format);
  EXPECT_EQ(p.Type_Suffix, r.type);
  EXPECT_EQ(p.Compression_Suffix, r.compression);
  // The flag is 1 exactly when the row names a compression suffix, e.g. ".gz", ".bz2" or ".Z".
  EXPECT_EQ(p.Compression_Flag, r.compression[0] ? 1 : 0);
  EXPECT_EQ(p.Type_Code, r.type_code);
  EXPECT_EQ(p.Format_Code, r.format_code);
  EXPECT_EQ(p.Mode_Code, r.mode_code);
  // A negative format code must leave byte order 1234 and any other 4321, e.g. the ".lb8" row (-4)
  // expects 1234 while ".b8" (4) expects 4321; the opposite start set above makes this check
  // meaningful.
  EXPECT_EQ(jx_file_byte_order(), r.format_code < 0 ? 1234 : 4321);
  // The data file is the name without its compression suffix.
  EXPECT_EQ(p.data_file_name() + p.Compression_Suffix, name);
}

// The index is appended because name plus dimension repeats: "case.cgns" at 3 appears once with
// slots filled and once without, and "case.bedge" at 3 and 2 differ only in dimension.
INSTANTIATE_TEST_SUITE_P(Names, SplitTable, testing::ValuesIn(kSplitRows),
    [](const testing::TestParamInfo<SplitRow>& i) { return jxt::case_name(std::string(i.param.name) + "_" + std::to_string(i.param.dimension) + "d") + "_" + std::to_string(i.index); });

// The split edits the caller's string: "dir/case.b8.ugrid." loses its trailing point, and the
// directory part is "dir" without its slash.
TEST(SplitFileName, TrailingPointIsDroppedFromTheCallersName) {
  std::string name = "dir/case.b8.ugrid.";
  FileNameParts p;
  ASSERT_EQ(jx_io_split_file_name(name, p, 0, 3), 0);
  EXPECT_EQ(name, "dir/case.b8.ugrid");
  EXPECT_EQ(p.Directory, "dir");
  EXPECT_EQ(p.Type_ID, JX_FT_UGRID);
}

TEST(SplitFileName, TypeFlagsAndIdentityComeFromTheMatchedRow) {
  struct Row {
    const char* name;
    int dimension;
    JxFileType id;
    bool in, out;
  };
  const Row rows[] = {
      {"a.poly", 3, JX_FT_POLY, false, true},
      {"a.tags", 3, JX_FT_TAGS, true, false},
      {"a.ugrid", 3, JX_FT_UGRID, true, true},
      {"a.ugrid", 2, JX_FT_UGRID_2D, true, true},
      {"a.bdf", 3, JX_FT_BDF, true, true},
      {"a.efunc", 3, JX_FT_EFUNC, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string name = r.name;
    FileNameParts p;
    ASSERT_EQ(jx_io_split_file_name(name, p, 0, r.dimension), 0);
    EXPECT_EQ(p.Type_ID, r.id);
    EXPECT_EQ(jx_io_can_read(p), r.in);
    EXPECT_EQ(jx_io_can_write(p), r.out);
  }
}

// ---------------------------------------------------------------------------
// Existence probe.

TEST(SplitFileName, ProbeFindsTheFileOrACompressedOne) {
  jxt::TempDir dir;
  jxt::write_file(dir.file("plain.ugrid"), "x");
  jxt::write_file(dir.file("packed.ugrid.gz"), "x");
  jxt::write_file(dir.file("both.ugrid.Z"), "x");
  jxt::write_file(dir.file("both.ugrid.bz2"), "x");

  // With probe 1 an existing plain file keeps its name and gets no compression.
  std::string name = dir.file("plain.ugrid");
  FileNameParts p;
  ASSERT_EQ(jx_io_split_file_name(name, p, 1, 3), 0);
  EXPECT_EQ(name, dir.file("plain.ugrid"));
  EXPECT_EQ(p.Compression_Flag, 0);

  // For a name that does not exist as written, the probe finds the compressed file and appends its
  // suffix to the caller's name, here ".gz", setting the flag.
  name = dir.file("packed.ugrid");
  ASSERT_EQ(jx_io_split_file_name(name, p, 1, 3), 0);
  EXPECT_EQ(name, dir.file("packed.ugrid.gz"));
  EXPECT_EQ(p.Compression_Suffix, ".gz");
  EXPECT_EQ(p.Compression_Flag, 1);

  // Compression suffixes are tried in table order: .bz2 before .Z.
  name = dir.file("both.ugrid");
  ASSERT_EQ(jx_io_split_file_name(name, p, 1, 3), 0);
  EXPECT_EQ(p.Compression_Suffix, ".bz2");

  // With probe 2 a file found under no compression suffix fails with 637, and the message repeats
  // the full name on its second line.
  name = dir.file("none.ugrid");
  testing::internal::CaptureStderr();
  EXPECT_EQ(jx_io_split_file_name(name, p, 2, 3), 637);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "*** ERROR 637 : unable to open input file ***\n*** " + name + " ***\n");

  // Without a probe nothing is opened.
  EXPECT_EQ(jx_io_split_file_name(name, p, 0, 3), 0);
}

// Probe 2 still returns 611 for an unknown type but prints nothing, whereas a split with probe 0
// prints both 611 lines (see the "case.xyz" row of the split table).
TEST(SplitFileName, ProbeTwoIsSilentAboutUnknownTypes) {
  std::string name = "case.xyz";
  FileNameParts p;
  testing::internal::CaptureStderr();
  EXPECT_EQ(jx_io_split_file_name(name, p, 2, 3), 611);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// ---------------------------------------------------------------------------
// Registry contents and slot rows.

std::string row_text(const FileTypeEntry& e) {
  // One registry row as "suffix code flag", e.g. ".ugrid 4 15".
  return std::string(e.Suffix) + " " + std::to_string(e.Type_Code) + " " +
         std::to_string(e.Type_Flag);
}

// Order matters to the split: .surf precedes .ugrid, which makes "a.surf.x.ugrid" fail with 633,
// and the 3D .fgrid row precedes the 2D one, which makes dimension 0 pick code 4. The flags also
// match the split errors: .surf (3) lacks the format-suffix bit, hence 634 for "case.b8.surf", and
// .stl (11) lacks the TMP bit, hence 635 for "case.tmp.b8.stl".
TEST_F(SlotsReset, RegistryOrderCodesAndFlags) {
  fill_all_slots();
  FileTypeRegistry r;
  ASSERT_EQ(jx_io_build_file_type_registry(JX_IO_FILTER_ALL, r), 0);
  // suffix, type code, flag word (1 in, 2 out, 4 TMP, 8 format suffix).
  const std::vector<std::string> expected = {
      ".igs 7 1",        ".iges 7 1",    ".egads 7 3",   ".step 7 1",    ".stp 7 1",
      ".brep 7 1",       ".xy 10 3",     ".snode 8 3",   ".mnode 8 3",   ".snode2d 9 3",
      ".mnode2d 9 3",    ".tags 11 1",   ".split 14 11", ".snsdata 12 1", ".psdata 13 1",
      ".poly 3 2",       ".stl 3 11",    ".surf 3 3",    ".tri 3 11",    ".cfd++ 4 2",
      ".cgns 4 3",       ".cobalt.grd 4 2", ".cogsg 4 11", ".egrid 4 2", ".face 4 3",   ".fgrid 4 11",
      ".fluent.cas 4 2", ".foam 4 10",   ".fvuns 4 10",  ".gambit 4 2",  ".mcell 4 11",
      ".mesh 4 3",       ".meshb 4 3",   ".bdf 4 3",     ".nas 4 3",     ".ufast 4 11",
      ".ugrid 4 15",     ".bedge 1 1",   ".fgrid 2 11",  ".mesh 2 3",    ".meshb 2 3",
      ".ugrid 2 11",     ".efunc 6 2",   ".ufunc 6 15",  ".sfunc 6 15",  ".sol 6 3",
      ".solb 6 3",       ".ufunc 5 15",  ".sfunc 5 15",  ".sol 5 3",     ".solb 5 3",
  };
  std::vector<std::string> got;
  for (const FileTypeEntry& e : r.Types) got.push_back(row_text(e));
  EXPECT_EQ(got, expected);

  std::vector<std::string> formats;
  for (const FileFormatEntry& e : r.Formats)
    formats.push_back(std::string(e.Suffix) + " " + std::to_string(e.Format_Code));
  // The first format row has an empty suffix and code 1, which is the code of names with no format
  // suffix; each .l-prefixed suffix has the negated code of its plain form.
  EXPECT_EQ(formats, (std::vector<std::string>{" 1", ".b8 4", ".b4 5", ".lb8 -4", ".lb4 -5",
                                               ".r8 2", ".r4 3", ".lr8 -2", ".lr4 -3"}));
  ASSERT_EQ(r.Modes.size(), 2u);
  EXPECT_STREQ(r.Modes[1].Suffix, ".tmp");
  EXPECT_EQ(r.Modes[1].Mode_Code, 1);
  std::vector<std::string> compressions;
  for (const FileCompressionEntry& e : r.Compressions) compressions.push_back(e.Suffix);
  // The compression rows begin with the empty suffix and go .bz2, .gz, .Z; this order is the probe
  // order, so .bz2 wins over .Z in ProbeFindsTheFileOrACompressedOne.
  EXPECT_EQ(compressions, (std::vector<std::string>{"", ".bz2", ".gz", ".Z"}));
}

TEST_F(SlotsReset, FiltersSelectDimensionAndGroup) {
  FileTypeRegistry r;
  // The 2D filter keeps only 2D rows; the expected list has no .mesh, .meshb, .sol or .solb, so it
  // holds only while every slot is empty.
  ASSERT_EQ(jx_io_build_file_type_registry(jx_io_registry_filter(2, 0), r), 0);
  std::vector<std::string> got;
  for (const FileTypeEntry& e : r.Types) got.push_back(row_text(e));
  EXPECT_EQ(got, (std::vector<std::string>{".snode2d 9 3", ".mnode2d 9 3", ".bedge 1 1",
                                           ".fgrid 2 11", ".ugrid 2 11", ".ufunc 5 15",
                                           ".sfunc 5 15"}));
  // Filter bits combine with OR; 3D with the geometry group leaves only the type-code 7 rows, in
  // registry order.
  ASSERT_EQ(jx_io_build_file_type_registry(JX_IO_FILTER_3D | JX_IO_FILTER_GEOMETRY, r), 0);
  got.clear();
  for (const FileTypeEntry& e : r.Types) got.push_back(e.Suffix);
  EXPECT_EQ(got, (std::vector<std::string>{".igs", ".iges", ".egads", ".step", ".stp", ".brep"}));
}

// Flag words of the slot rows for one combination of filled slots.
std::vector<std::string> slot_rows() {
  // Builds the full registry from the slots as they stand and keeps only the five slot suffixes,
  // in registry order, so each step of the slot test can compare them.
  FileTypeRegistry r;
  jx_io_build_file_type_registry(JX_IO_FILTER_ALL, r);
  std::vector<std::string> got;
  for (const FileTypeEntry& e : r.Types) {
    std::string s = e.Suffix;
    if (s == ".cgns" || s == ".mesh" || s == ".meshb" || s == ".sol" || s == ".solb")
      got.push_back(row_text(e));
  }
  return got;
}

TEST_F(SlotsReset, SlotRowsFollowTheFilledSlots) {
  EXPECT_EQ(slot_rows(), std::vector<std::string>{});

  // CGNS availability is 1 with only the read slot filled and 2 with only the write slot, and the
  // .cgns flag word follows it: "4 1", then "4 2".
  jx_io_set_cgns_slots(cgns_read, nullptr);
  EXPECT_EQ(jx_io_cgns_availability(), 1);
  EXPECT_EQ(slot_rows(), std::vector<std::string>{".cgns 4 1"});
  jx_io_set_cgns_slots(nullptr, cgns_write);
  EXPECT_EQ(jx_io_cgns_availability(), 2);
  EXPECT_EQ(slot_rows(), std::vector<std::string>{".cgns 4 2"});
  jx_io_set_cgns_slots(nullptr, nullptr);

  // The text rows take their directions from the slots; the binary rows
  // are listed with both.
  jx3_set_mesh_grid_slots(mesh3_read, nullptr);
  EXPECT_EQ(slot_rows(), (std::vector<std::string>{".mesh 4 1", ".meshb 4 3"}));
  jx3_set_mesh_grid_slots(nullptr, nullptr);

  // For 2D MESH the write-only slot gives availability 2 and the text row ".mesh 2 2", while the
  // binary row stays "2 3".
  jx2_set_mesh_grid_slots(nullptr, mesh2_write);
  EXPECT_EQ(jx2_mesh_availability(), 2);
  EXPECT_EQ(slot_rows(), (std::vector<std::string>{".mesh 2 2", ".meshb 2 3"}));
  jx2_set_mesh_grid_slots(nullptr, nullptr);

  // One SOL write slot adds rows to both the 3D (code 6) and the 2D (code 5) function groups, the
  // text rows write-only and the binary rows with both directions; TearDown empties it afterwards.
  jx3_set_mesh_sol_slots(nullptr, sol_write);
  EXPECT_EQ(jx3_mesh_availability(), JX3_SOL_WRITE);
  EXPECT_EQ(slot_rows(),
            (std::vector<std::string>{".sol 6 2", ".solb 6 3", ".sol 5 2", ".solb 5 3"}));
}

// ---------------------------------------------------------------------------
// Slot entries.

int g_calls = 0;
std::string g_last_name;
// Records each call and writes pass times 10 into the node count, so the test can tell which call
// came last: the second call passes 1 and leaves 10, not the 20 of the first.
int read_records(const char* file_name, int pass, int* bnd, GridArrays& g) {
  ++g_calls;
  g_last_name = file_name;
  g.Number_of_Nodes = pass * 10;
  *bnd = 7;
  return 0;
}

// Each empty slot prints its own single line and returns 1; the CGNS entries name the direction,
// the MESH entries say the type is not available. The lambdas share g, g2, f and bnd by reference.
TEST_F(SlotsReset, EmptySlotsReportAndFailWithOne) {
  GridArrays g;
  Grid2DArrays g2;
  FuncData f;
  int bnd = 0;
  struct Row {
    const char* line;
    std::function<int()> call;
  };
  const Row rows[] = {
      {"*** ERROR : unknown input grid file type ***",
       [&] { return jx_io_read_cgns_grid_file("a.cgns", 1, &bnd, g); }},
      {"*** ERROR : unknown output grid file type ***",
       [&] { return jx_io_write_cgns_grid_file("a", "a.cgns", g); }},
      {"*** ERROR : MESH grid file type is not available ***",
       [&] { return jx3_read_mesh_grid_file("a.mesh", 1, &bnd, g); }},
      {"*** ERROR : MESH grid file type is not available ***",
       [&] { return jx3_write_mesh_grid_file("a.mesh", g); }},
      {"*** ERROR : MESH grid file type is not available ***",
       [&] { return jx2_read_mesh_grid_file("a.mesh", 1, &bnd, g2); }},
      {"*** ERROR : MESH grid file type is not available ***",
       [&] { return jx2_write_mesh_grid_file("a.mesh", g2); }},
      {"*** ERROR : MESH function file type is not available ***",
       [&] { return jx3_read_mesh_sol_file("a.sol", 1, 3, f); }},
      {"*** ERROR : MESH function file type is not available ***",
       [&] { return jx3_write_mesh_sol_file("a.sol", 3, f); }},
  };
  for (const Row& r : rows) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(r.call(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(r.line) + "\n");
  }
}

TEST_F(SlotsReset, FilledSlotReceivesTheCall) {
  // Both read slots get the same function, which fits because the CGNS and 3D MESH read slots
  // share one signature.
  jx_io_set_cgns_slots(read_records, nullptr);
  jx3_set_mesh_grid_slots(read_records, nullptr);
  GridArrays g;
  int bnd = -1;
  g_calls = 0;
  // Both calls reach read_records with the name as given; the last name and the node count of 10
  // prove the MESH call ran second.
  EXPECT_EQ(jx_io_read_cgns_grid_file("x/a.cgns", 2, &bnd, g), 0);
  EXPECT_EQ(jx3_read_mesh_grid_file("x/a.meshb", 1, &bnd, g), 0);
  EXPECT_EQ(g_calls, 2);
  EXPECT_EQ(g_last_name, "x/a.meshb");
  EXPECT_EQ(g.Number_of_Nodes, 10);
  EXPECT_EQ(bnd, 7);
}

// ---------------------------------------------------------------------------
// Path splitting.

TEST(SplitPath, LexicalAndFileSystemCases) {
  jxt::TempDir dir;
  jxt::write_file(dir.file("grid.b8.ugrid"), "x");
  // A directory whose name contains a point, to show that an existing directory is split as all
  // directory, with no file name or suffix.
  ASSERT_EQ(::mkdir(dir.file("sub.d").c_str(), 0700), 0);
  // The expected directories use the resolved absolute path of the temporary directory, because
  // existing paths are returned in that form.
  char* real = ::realpath(dir.path().c_str(), nullptr);
  ASSERT_NE(real, nullptr);
  const std::string abs = real;
  ::free(real);

  struct Row {
    std::string path, directory, file, suffix;
  };
  // Names that do not exist are split only by text; existing paths are resolved, so
  // "sub.d/../sub.d" comes back as abs plus "/sub.d".
  const Row rows[] = {
      // Names that do not exist are split as written.
      {"no/such/case.lb8.ugrid", "no/such", "case.lb8", ".ugrid"},
      {"/case.ugrid", "/", "case", ".ugrid"},
      {"case", "", "case", ""},
      {"a:b\\c.x", "", "a:b\\c", ".x"},  // ":" and "\" are ordinary characters
      {"no/such/", "no/such", "", ""},
      // Existing file: the directory is made absolute.
      {dir.file("grid.b8.ugrid"), abs, "grid.b8", ".ugrid"},
      // A path naming a directory is all directory.
      {dir.file("sub.d"), abs + "/sub.d", "", ""},
      {dir.path() + "/sub.d/../sub.d", abs + "/sub.d", "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    PathParts p;
    ASSERT_EQ(jx_io_split_path(r.path, p), 0);
    // Drive is expected empty for every row, including the one that contains ":".
    EXPECT_EQ(p.Drive, "");
    EXPECT_EQ(p.Directory, r.directory);
    EXPECT_EQ(p.File_Name, r.file);
    EXPECT_EQ(p.Suffix, r.suffix);
  }

  // "." and ".." name the current directory and its parent.
  char* cwd = ::getcwd(nullptr, 0);
  ASSERT_NE(cwd, nullptr);
  PathParts p;
  ASSERT_EQ(jx_io_split_path(".", p), 0);
  char* cwd_real = ::realpath(cwd, nullptr);
  EXPECT_EQ(p.Directory, cwd_real);
  EXPECT_EQ(p.File_Name, "");
  ASSERT_EQ(jx_io_split_path("..", p), 0);
  char* parent = ::realpath((std::string(cwd) + "/..").c_str(), nullptr);
  EXPECT_EQ(p.Directory, parent);
  ::free(cwd);
  ::free(cwd_real);
  ::free(parent);
}

}  // namespace

// The file-type registry: one static table of type, format, mode and
// compression suffixes, filtered on use, and the file-name help printed
// from it.
//
// Row order matters: a name is matched against the rows in this order and
// the first match wins (so the 3D rows come before the 2D rows with the same
// suffix, and ".surf" before ".ugrid").
#include <string>

#include "jx/jx_message.h"
#include "jx2/jx2_mesh_slots.h"
#include "jx3/jx3_mesh_slots.h"
#include "jx_io/jx_io_name.h"
#include "jx_io/jx_io_slots.h"

namespace {

// Flag bits of a type row. jx_io_split_file_name tests the tmp and format bits, and the help
// output turns all four into sentences.
constexpr int kIn = JX_IO_TYPE_INPUT;
constexpr int kOut = JX_IO_TYPE_OUTPUT;
constexpr int kTmp = JX_IO_TYPE_TMP;
constexpr int kFmt = JX_IO_TYPE_FORMAT;

// Filter bits. Each type row carries one dimension bit and one group bit, and a caller's filter
// word turns each dimension and group on or off.
constexpr int k2D = JX_IO_FILTER_2D;
constexpr int k3D = JX_IO_FILTER_3D;
constexpr int kFunction = JX_IO_FILTER_FUNCTION;
constexpr int kGeometry = JX_IO_FILTER_GEOMETRY;
constexpr int kGrid = JX_IO_FILTER_GRID;
constexpr int kNode = JX_IO_FILTER_NODE;
// Mask that splits a filter word into its dimension part and its group part, so the builder can
// test the two parts separately.
constexpr int kDimensions = k2D | k3D;

// Which optional slots decide whether a row is listed.  A slot row whose
// flag word has neither the input nor the output bit takes both bits from
// its slots (readable when the reader is filled, writable when the writer
// is); otherwise its own bits stand once the row is listed.
enum SlotKind { kSlotNone, kSlotCgns, kSlotMesh3D, kSlotMesh2D, kSlotSol };

// One static row of the type table. The builder copies it into a FileTypeEntry, leaving out the
// filter and slot fields, after it decides whether the row is listed and what its final flag word
// is.
struct TypeRow {
  const char* suffix;
  const char* description;
  const char* long_description;
  // Type code copied as it stands into FileNameParts::Type_Code by jx_io_split_file_name.
  int type_code;
  // Input, output, tmp and format bits. Zero on a slot row means the slot supplies the input and
  // output bits.
  int flags;
  int filter;  // one dimension bit and one group bit
  // kSlotNone rows are always listed once the filter passes. Any other kind is dropped when
  // slot_availability returns 0.
  SlotKind slot;
  JxFileType id;
};

// clang-format off
const TypeRow kTypeRows[] = {
    {".igs", "IGES geometry data file.",
     "An IGES file contains geometry definition data.",
     JX_IO_CODE_GEOMETRY, kIn, k3D | kGeometry, kSlotNone, JX_FT_IGS},
    {".iges", "IGES geometry data file.",
     "An IGES file contains geometry definition data.",
     JX_IO_CODE_GEOMETRY, kIn, k3D | kGeometry, kSlotNone, JX_FT_IGES},
    {".egads", "EGADS fgeometry data file.",
     "An EGADS file contains geometry definition data.",
     JX_IO_CODE_GEOMETRY, kIn | kOut, k3D | kGeometry, kSlotNone, JX_FT_EGADS},
    {".step", "STEP geometry data file.",
     "A STEP file contains geometry definition data.",
     JX_IO_CODE_GEOMETRY, kIn, k3D | kGeometry, kSlotNone, JX_FT_STEP},
    {".stp", "STEP geometry data file.",
     "A STEP file contains geometry definition data.",
     JX_IO_CODE_GEOMETRY, kIn, k3D | kGeometry, kSlotNone, JX_FT_STP},
    {".brep", "BRep geometry data file.",
     "An OpenCASCADE BRep file contains geometry definition data.",
     JX_IO_CODE_GEOMETRY, kIn, k3D | kGeometry, kSlotNone, JX_FT_BREP},
    {".xy", "XY 2D geometry data file.",
     "An XY file contains x,y coordinate geometry definition data.",
     JX_IO_CODE_GEOMETRY_2D, kIn | kOut, k2D | kGeometry, kSlotNone, JX_FT_XY},
    {".snode", "SNODE 3D source node data file.",
     "An SNODE file contains a list of node coordinates and spacing function.",
     JX_IO_CODE_NODE_3D, kIn | kOut, k3D | kNode, kSlotNone, JX_FT_SNODE},
    {".mnode", "MNODE 3D metric source node data file.",
     "A MNODE file contains a list of node coordinates and symmetric metric.",
     JX_IO_CODE_NODE_3D, kIn | kOut, k3D | kNode, kSlotNone, JX_FT_MNODE},
    {".snode2d", "SNODE 2D source node data file.",
     "An SNODE file contains a list of node coordinates and spacing function.",
     JX_IO_CODE_NODE_2D, kIn | kOut, k2D | kNode, kSlotNone, JX_FT_SNODE_2D},
    {".mnode2d", "MNODE 2D metric source node data file.",
     "A MNODE file contains a list of node coordinates and symmetric metric.",
     JX_IO_CODE_NODE_2D, kIn | kOut, k2D | kNode, kSlotNone, JX_FT_MNODE_2D},
    {".tags", "TAGS surface tags data file.",
     "A TAGS file contains a list of surface IDs and surface BC properties.",
     JX_IO_CODE_TAGS, kIn, k3D | kGrid, kSlotNone, JX_FT_TAGS},
    {".split", "SPLIT split-face hex-element data file.",
     "A SPLIT file contains a list of hex-elements with 2:1 split faces.",
     JX_IO_CODE_SPLIT, kIn | kOut | kFmt, k3D | kGrid, kSlotNone, JX_FT_SPLIT},
    {".snsdata", "SNS specified normal spacing data file.",
     "An SNS file contains the specified normal spacing data for BL grid generation.",
     JX_IO_CODE_SNS, kIn, k3D | kGrid, kSlotNone, JX_FT_SNSDATA},
    {".psdata", "PSDATA periodic surface definition data file.",
     "A PSDATA file contains the definitions for periodic surface pairs.",
     JX_IO_CODE_PERIODIC, kIn, k3D | kGrid, kSlotNone, JX_FT_PSDATA},
    {".poly", "POLY unstructured b-surf grid file.",
     "A POLY file contains a tria/quad face boundary surface grid. This file type is used by "
     "TetGen.",
     JX_IO_CODE_SURF_GRID, kOut, k3D | kGrid, kSlotNone, JX_FT_POLY},
    {".stl", "A 3D stereo-lithography b-surf grid file.",
     "A STL file contains a tria face boundary surface grid.",
     JX_IO_CODE_SURF_GRID, kIn | kOut | kFmt, k3D | kGrid, kSlotNone, JX_FT_STL},
    {".surf", "SURF 3D unstructured b-surf grid file.",
     "A SURF file contains a tria/quad face boundary surface grid.",
     JX_IO_CODE_SURF_GRID, kIn | kOut, k3D | kGrid, kSlotNone, JX_FT_SURF},
    {".tri", "Cart3D TRI unstructured b-surf grid file.",
     "A Cart3D TRI file contains a tria face boundary surface grid. This file type is "
     "generated by the Cart3D system.",
     JX_IO_CODE_SURF_GRID, kIn | kOut | kFmt, k3D | kGrid, kSlotNone, JX_FT_TRI},
    {".cfd++", "CFD++ grid file set.",
     "A CFD++ grid file set contains a tria/quad face boundary surface grid and a polyhedral "
     "element volume grid. This file type uses multiple files for coordinates (nodesin.bin), "
     "elements (cellsin.bin), and surface faces (exbcsin.bin).",
     JX_IO_CODE_VOL_GRID, kOut, k3D | kGrid, kSlotNone, JX_FT_CFDPP},
    {".cgns", "CGNS data file.",
     "A CGNS data file contains a tria/quad face boundary surface grid and (optionally) a "
     "polyhedral element volume grid.",
     JX_IO_CODE_VOL_GRID, 0, k3D | kGrid, kSlotCgns, JX_FT_CGNS},
    {".cobalt.grd", "Cobalt grid file.",
     "A Cobalt grid file contains a tria/quad face boundary surface grid and a polyhedral "
     "element volume grid.",
     JX_IO_CODE_VOL_GRID, kOut, k3D | kGrid, kSlotNone, JX_FT_COBALT},
    {".cogsg", "VGRID 3D unstructured grid file.",
     "A VGRID grid file set contains a triangulated boundary surface grid and a tetrahedral "
     "volume grid. This file type uses the grid file (.cogsg) for coordinates and elements and "
     "the boundary file (case_name.bc) for the boundary faces and their surface IDs, and "
     "writes an additional patch map file (case_name.mapbc). The format suffix only selects "
     "the byte order: none or .r8 for big endian, .lr8 for little endian.",
     JX_IO_CODE_VOL_GRID, kIn | kOut | kFmt, k3D | kGrid, kSlotNone, JX_FT_COGSG},
    {".egrid", "Ensight Gold grid file.",
     "An Ensight Gold grid file contains a tria/quad face boundary surface grid and a "
     "polyhedral element volume grid. This file type writes an additional case file "
     "(case_name.case).",
     JX_IO_CODE_VOL_GRID, kOut, k3D | kGrid, kSlotNone, JX_FT_EGRID},
    {".face", "TETGEN 3D unstructured grid file set.",
     "A TETGEN file set contains a tria face boundary surface grid and (optionally) a "
     "tetrahedral volume grid. This file type uses multiple files for coordinates (.node), "
     "elements (.ele), and faces (.face). This file type is used by TetGen.",
     JX_IO_CODE_VOL_GRID, kIn | kOut, k3D | kGrid, kSlotNone, JX_FT_FACE},
    {".fgrid", "FGRID 3D unstructured grid file.",
     "An FGRID file contains a triangulated boundary surface grid and (optionally) a "
     "tetrahedral volume grid. The FGRID file type is derived from the FAST (PLOT3D) "
     "unstructured grid file type. FGRID and FAST files are the same except for optional FGRID "
     "boundary reconnection, boundary condition, and initial normal spacing data records.",
     JX_IO_CODE_VOL_GRID, kIn | kOut | kFmt, k3D | kGrid, kSlotNone, JX_FT_FGRID},
    {".fluent.cas", "Fluent grid file.",
     "A Fluent grid file contains a tria/quad face boundary surface grid and a polyhedral "
     "element volume grid.",
     JX_IO_CODE_VOL_GRID, kOut, k3D | kGrid, kSlotNone, JX_FT_FLUENT},
    {".foam", "OpenFOAM polyMesh grid files",
     "A cellShape file contains a volume grid that is comprised of points and polyhedral "
     "elements defined by faces.",
     JX_IO_CODE_VOL_GRID, kOut | kFmt, k3D | kGrid, kSlotNone, JX_FT_FOAM},
    {".fvuns", "Fieldview frid file.",
     "A Fieldview grid file contains boundary surface grid and (optionally) a polyhedral "
     "element volume grid.",
     JX_IO_CODE_VOL_GRID, kOut | kFmt, k3D | kGrid, kSlotNone, JX_FT_FVUNS},
    {".gambit", "GAMBIT (Fluent) neutral file.",
     "A GAMBIT Neutral file contains a tria/quad  face boundary surface grid and (optionally) "
     "a polyhedral element volume grid.",
     JX_IO_CODE_VOL_GRID, kOut, k3D | kGrid, kSlotNone, JX_FT_GAMBIT},
    {".mcell", "NSU3D grid file.",
     "A NSU3D grid file contains a tria/quad boundary surface grid and (optionally) a "
     "polyhedral element volume grid.",
     JX_IO_CODE_VOL_GRID, kIn | kOut | kFmt, k3D | kGrid, kSlotNone, JX_FT_MCELL},
    {".mesh", "MESH 3D unstructured grid file.",
     "A MESH file contains a tria/quad face boundary surface grid and (optionally) a "
     "polyhedral element volume grid. This file type is supported by the Gamma Project of "
     "INRIA.",
     JX_IO_CODE_VOL_GRID, 0, k3D | kGrid, kSlotMesh3D, JX_FT_MESH},
    {".meshb", "Binary MESH 3D unstructured grid file.",
     "A MESH file contains a tria/quad face boundary surface grid and (optionally) a "
     "polyhedral element volume grid. This file type is supported by the Gamma Project of "
     "INRIA.",
     JX_IO_CODE_VOL_GRID, kIn | kOut, k3D | kGrid, kSlotMesh3D, JX_FT_MESHB},
    {".bdf", "NASTRAN 3D unstructured grid file.",
     "A NASTRAN file contains a tria/quad face boundary surface grid and (optionally) a "
     "polyhedral element volume grid. The suffix .nas and .bdf are equivalent.",
     JX_IO_CODE_VOL_GRID, kIn | kOut, k3D | kGrid, kSlotNone, JX_FT_BDF},
    {".nas", "NASTRAN 3D unstructured grid file.",
     "A NASTRAN file contains a tria/quad face boundary surface grid and (optionally) a "
     "polyhedral element volume grid. The suffix .nas and .bdf are equivalent.",
     JX_IO_CODE_VOL_GRID, kIn | kOut, k3D | kGrid, kSlotNone, JX_FT_NAS},
    {".ufast", "UFAST 3D unstructured grid file.",
     "A UFAST file contains a triangulated boundary surface grid and (optionally) a "
     "tetrahedral volume grid. The UFAST file type is identical to the FAST (PLOT3D) "
     "unstructured grid file type.",
     JX_IO_CODE_VOL_GRID, kIn | kOut | kFmt, k3D | kGrid, kSlotNone, JX_FT_UFAST},
    {".ugrid", "UGRID 3D unstructured grid file.",
     "A UGRID file contains a tria/quad face boundary surface grid and (optionally) a "
     "polyhedral element volume grid.",
     JX_IO_CODE_VOL_GRID, kIn | kOut | kTmp | kFmt, k3D | kGrid, kSlotNone, JX_FT_UGRID},
    {".bedge", "BEDGE 2D B-Edge Grid File.",
     "A BEDGE file contains a boundary edge grid.",
     JX_IO_CODE_BEDGE_2D, kIn, k2D | kGrid, kSlotNone, JX_FT_BEDGE_2D},
    {".fgrid", "FGRID 2D unstructured grid file.",
     "An FGRID file contains a boundary edge grid and (optionally) a tria face planar grid. "
     "The FGRID 2D file type is derived from the 3D FGRID file type. Differences include "
     "additional boundary edge grid data, no volume elements, and all z-coordinates are zero.",
     JX_IO_CODE_GRID_2D, kIn | kOut | kFmt, k2D | kGrid, kSlotNone, JX_FT_FGRID_2D},
    {".mesh", "MESH 2D unstructured grid file.",
     "A MESH file contains a boundary edge grid and (optionally) a tria/quad face planar grid. "
     "; This file type is supported by the Gamma Project of INRIA.",
     JX_IO_CODE_GRID_2D, 0, k2D | kGrid, kSlotMesh2D, JX_FT_MESH_2D},
    {".meshb", "Binary MESH 2D unstructured grid file.",
     "A MESH file contains a boundary edge grid and (optionally) a tria/quad face planar grid. "
     "; This file type is supported by the Gamma Project of INRIA.",
     JX_IO_CODE_GRID_2D, kIn | kOut, k2D | kGrid, kSlotMesh2D, JX_FT_MESHB_2D},
    {".ugrid", "UGRID 2D Unstructured Grid File.",
     "A UGRID file contains a boundary edge grid and (optionally) a mixed tria/quad face "
     "planar grid. The UGRID 2D file type is derived from the 3D UGRID file type. Differences "
     "include additional boundary edge grid data, no volume elements, and all z-coordinates "
     "are zero.",
     JX_IO_CODE_GRID_2D, kIn | kOut | kFmt, k2D | kGrid, kSlotNone, JX_FT_UGRID_2D},
    {".efunc", "Ensight Gold function file.",
     "An Ensight Gold function file contains field function data (scalar and/or vector). This "
     "file type assumes that a grid data file will also be written out. It also writes to an "
     "additional case file (case_name.case).",
     JX_IO_CODE_FUNC_3D, kOut, k3D | kFunction, kSlotNone, JX_FT_EFUNC},
    {".ufunc", "UFUNC 3D function file.",
     "A UFUNC file contains field function data (scalar and/or vector).",
     JX_IO_CODE_FUNC_3D, kIn | kOut | kTmp | kFmt, k3D | kFunction, kSlotNone, JX_FT_UFUNC},
    {".sfunc", "SFUNC 3D function file.",
     "An SFUNC file contains field function data (scalar, vector, matrix, and/or symmetric "
     "metric).",
     JX_IO_CODE_FUNC_3D, kIn | kOut | kTmp | kFmt, k3D | kFunction, kSlotNone, JX_FT_SFUNC},
    {".sol", "MESH SOL 3D unstructured function file.",
     "A MESH SOL file contains field function data (scalar, vector, matrix, and/or symmetric "
     "metric). This file type is supported by the Gamma Project of INRIA.",
     JX_IO_CODE_FUNC_3D, 0, k3D | kFunction, kSlotSol, JX_FT_SOL},
    {".solb", "Binary MESH SOL 3D unstructured function file.",
     "A MESH SOL file contains field function data (scalar, vector, matrix, and/or symmetric "
     "metric). This file type is supported by the Gamma Project of INRIA.",
     JX_IO_CODE_FUNC_3D, kIn | kOut, k3D | kFunction, kSlotSol, JX_FT_SOLB},
    {".ufunc", "UFUNC 2D function file.",
     "A UFUNC file contains field function data (scalar and/or vector).",
     JX_IO_CODE_FUNC_2D, kIn | kOut | kTmp | kFmt, k2D | kFunction, kSlotNone, JX_FT_UFUNC_2D},
    {".sfunc", "SFUNC 2D function file.",
     "An SFUNC file contains field function data (scalar, vector, matrix, and/or symmetric "
     "metric).",
     JX_IO_CODE_FUNC_2D, kIn | kOut | kTmp | kFmt, k2D | kFunction, kSlotNone, JX_FT_SFUNC_2D},
    {".sol", "MESH SOL 2D unstructured function file.",
     "A MESH SOL file contains field function data (scalar, vector, matrix, and/or symmetric "
     "metric). This file type is supported by the Gamma Project of INRIA.",
     JX_IO_CODE_FUNC_2D, 0, k2D | kFunction, kSlotSol, JX_FT_SOL_2D},
    {".solb", "Binary MESH SOL 2D unstructured function file.",
     "A MESH SOL file contains field function data (scalar, vector, matrix, and/or symmetric "
     "metric). This file type is supported by the Gamma Project of INRIA.",
     JX_IO_CODE_FUNC_2D, kIn | kOut, k2D | kFunction, kSlotSol, JX_FT_SOLB_2D},
};
// clang-format on

const FileFormatEntry kFormatRows[] = {
    {"", "Formatted ASCII file or binary format specific to file type.", "", 1},
    {".b8", "C Binary double file format with big endian ordering.", "", 4},
    {".b4", "C Binary float file format with big endian ordering.", "", 5},
    {".lb8", "C Binary double file format with little endian ordering.", "", -4},
    {".lb4", "C Binary float file format with little endian ordering.", "", -5},
    {".r8", "FORTRAN unformatted real*8 file format with big endian ordering.", "", 2},
    {".r4", "FORTRAN unformatted real*4 file format with big endian ordering.", "", 3},
    {".lr8", "FORTRAN unformatted real*8 file format with little endian ordering.", "", -2},
    {".lr4", "FORTRAN unformatted real*4 file format with little endian ordering.", "", -3},
};

// The first row has the empty suffix and mode 0, and it is the default that jx_io_split_file_name
// takes through front(). A ".tmp" name gives mode 1. That is accepted only for types with the tmp
// bit and a format code of 4 (".b8"); otherwise errors 635 or 636 follow.
const FileModeEntry kModeRows[] = {
    {"", "Standard file mode.", "", 0},
    {".tmp", "Binary TMP file mode.",
     "Binary TMP files are not directly accessible and exist only temporarily in computer disk "
     "scratch space.",
     1},
};

// The first row means no compression and is the default through front(). When a probed name cannot
// be opened, jx_io_split_file_name tries appending each non-empty suffix in this row order, so
// ".bz2" is tried before ".gz" and ".Z".
const FileCompressionEntry kCompressionRows[] = {
    {"", "No file compression.", ""},
    {".bz2", "BZIP2 file compression.",
     "Read and written in process. Types whose files are read or written by name (CGNS, "
     "MESH/MESHB/SOL, OpenFOAM, CFD++, TetGen) refuse it."},
    {".gz", "GZIP file compression.",
     "Read and written in process; files of several members (pigz, cat) are read whole. Types "
     "whose files are read or written by name (CGNS, MESH/MESHB/SOL, OpenFOAM, CFD++, TetGen) "
     "refuse it."},
    {".Z", "COMPRESS file compression.",
     "Not read or written: decompress such files with gzip -d first."},
};

// Read (bit 1) and write (bit 2) availability of a slot kind.
int slot_availability(SlotKind slot) {
  // The result is a bit pair: 1 for read, 2 for write. For example, a 3D mesh slot that reports
  // only JX3_MESH_READ yields 1, and its row becomes input-only.
  switch (slot) {
    case kSlotNone:
      // Rows without a slot count as both readable and writable, so their own flag word decides.
      return 3;
    case kSlotCgns:
      // The CGNS and 2D mesh slots return their value unchanged, so it is used directly as the
      // read/write pair.
      return jx_io_cgns_availability();
    case kSlotMesh3D: {
      int a = jx3_mesh_availability();
      return ((a & JX3_MESH_READ) ? 1 : 0) | ((a & JX3_MESH_WRITE) ? 2 : 0);
    }
    case kSlotMesh2D:
      return jx2_mesh_availability();
    // SOL rows ask the same 3D mesh slot as the 3D MESH rows but test its SOL bits, so ".sol" can
    // be listed while ".mesh" is not.
    case kSlotSol: {
      int a = jx3_mesh_availability();
      return ((a & JX3_SOL_READ) ? 1 : 0) | ((a & JX3_SOL_WRITE) ? 2 : 0);
    }
  }
  // Reached only for a value outside the enum. That value counts as unavailable, and the row is
  // dropped.
  return 0;
}

}  // namespace

// Builds a filter word with the function, grid and node groups always on. Geometry is added only
// when with_geometry is exactly 1. Dimension 2 or 3 selects one dimension bit, and any other value
// selects both. Example: (3, 0) gives FUNCTION|GRID|NODE|3D, so ".igs" (3D|GEOMETRY) is not
// listed.
int jx_io_registry_filter(int dimension, int with_geometry) {
  int filter = JX_IO_FILTER_FUNCTION | JX_IO_FILTER_GRID | JX_IO_FILTER_NODE;
  if (with_geometry == 1) filter |= JX_IO_FILTER_GEOMETRY;
  // With both dimensions on, duplicate suffixes such as ".ugrid" match the 3D row first, because
  // those rows come earlier in kTypeRows.
  if (dimension == 2)
    filter |= JX_IO_FILTER_2D;
  else if (dimension == 3)
    filter |= JX_IO_FILTER_3D;
  else
    filter |= JX_IO_FILTER_2D | JX_IO_FILTER_3D;
  return filter;
}

// Fills the registry from the static tables. Type rows are filtered and their flags finished.
// Format, mode and compression rows are copied whole. Returns 0, or 100603 with an empty registry
// if building throws.
int jx_io_build_file_type_registry(int filter, FileTypeRegistry& registry) {
  // Resetting first means a reused registry never keeps rows from an earlier call.
  registry = FileTypeRegistry();
  try {
    // Type rows whose dimension and group switches are on, in table order.
    for (const TypeRow& row : kTypeRows) {
      // The row's dimension bit must be on in the filter. Example: a 2D row under a 3D-only filter
      // gives 0 here and is skipped.
      if ((row.filter & kDimensions & filter) == 0) continue;
      // The row's group bit must also be on. This is how geometry rows are left out when the
      // filter lacks JX_IO_FILTER_GEOMETRY, as in the help output.
      if ((row.filter & ~kDimensions & filter) == 0) continue;
      int flags = row.flags;
      if (row.slot != kSlotNone) {
        int available = slot_availability(row.slot);
        // An unavailable slot drops the row entirely, so jx_io_split_file_name then reports error
        // 611 for that suffix, or matches a later row with the same suffix if one is listed.
        if (available == 0) continue;
        // Only rows with neither the input nor the output bit take their bits from the slot.
        // ".meshb" and ".solb" already carry both bits and keep them even if the slot can only
        // read.
        if ((flags & (kIn | kOut)) == 0) {
          if (available & 1) flags |= kIn;
          if (available & 2) flags |= kOut;
        }
      }
      // Entries keep pointers to the static row strings, so the registry's entries point at static
      // storage rather than copies of the text.
      registry.Types.push_back(
          {row.suffix, row.description, row.long_description, row.type_code, flags, row.id});
    }
    // The whole format table is copied regardless of the filter. Its first row must stay the
    // empty-suffix default, because suffix_matches never matches an empty suffix and front() is
    // the only way to reach it.
    registry.Formats.assign(std::begin(kFormatRows), std::end(kFormatRows));
    registry.Modes.assign(std::begin(kModeRows), std::end(kModeRows));
    registry.Compressions.assign(std::begin(kCompressionRows), std::end(kCompressionRows));
  } catch (...) {
    // Cleared so the caller never sees a partly built table alongside the error code.
    registry = FileTypeRegistry();
    jx_error_message("*** ERROR 100603 : unable to allocate space for JX_IO parameter structure ***");
    return 100603;
  }
  return 0;
}

namespace {

// Full-width rule of 80 underscores, used under level-2 headings and in place of the null lines of
// the introduction.
const std::string kRule(80, '_');

// One help entry: a line at level 1; suffix, dashes and paragraphs at
// level 2.
void help_entry(int level, const char* suffix, const char* description,
                const char* long_description) {
  // Level 1 gives one line per row: the suffix left-justified in 20 columns, then " : ", then at
  // most 56 characters of the short description. Longer descriptions are cut, not wrapped.
  if (level == 1) {
    jx_message(jx_format("%-20s : %.56s", suffix, description));
    return;
  }
  // Level 2 gives a block: the suffix, an underline, and both descriptions as paragraphs. The
  // caller adds the blank line after it.
  std::string s(suffix);
  jx_message(s);
  // The underline matches the suffix length but is never shorter than 3. ".Z" gets "---", and
  // ".ugrid" gets six dashes.
  jx_message(std::string(s.size() < 3 ? 3 : s.size(), '-'));
  jx_message_paragraph(0, description);
  // Rows with an empty long description, such as every format row, still pass it to
  // jx_message_paragraph.
  jx_message_paragraph(0, long_description);
}

// Level-2 heading of a table.
void long_heading(const char* title) {
  // Title, full rule, then a blank line, used for each level-2 table.
  jx_message(title);
  jx_message(kRule);
  jx_message(" ");
}

}  // namespace

// Prints file-name help for the given dimension at level 1 (one line per suffix) or level 2 (full
// blocks). Any other level prints nothing and returns 0. Geometry types are never listed, because
// the filter is built with with_geometry 0.
int jx_io_file_name_help(int dimension, int level) {
  if (level != 1 && level != 2) return 0;

  FileTypeRegistry registry;
  // Builds its own registry, so the listing reflects slot availability at the time of the call.
  int err = jx_io_build_file_type_registry(jx_io_registry_filter(dimension, 0), registry);
  if (err != 0) return err;

  // Introduction.
  static const char* const intro[] = {
      " ",
      nullptr,  // rule
      " ",
      "JX_IO File Names",
      nullptr,  // rule
      " ",
      "JX_IO file names are specified as",
      " ",
      "   case_name[.format].type[.compression]",
      " ",
      "where [ ] encloses an optional suffix and where",
      " ",
      "   case_name is the required file case name",
      "   .format is the optional file format suffix",
      "   .type is the required file type suffix",
      "   .compression is the optional file compression suffix",
      " ",
  };
  // Null entries stand for the full rule, so the introduction has rules above and below its title.
  for (const char* line : intro) jx_message(line ? line : kRule.c_str());

  // Level-1 header rules: 20 underscores under the suffix column, a gap, then a rule under the
  // description column. Types use the longer one.
  const char* const short_rule_76 =
      "____________________   _____________________________________________________";
  const char* const short_rule_80 =
      "____________________   _________________________________________________________";

  // Formats.
  if (level == 1) {
    jx_message("Format Suffix          Description");
    jx_message(short_rule_76);
  } else {
    long_heading("File Format Suffix and Description");
  }
  // Every format row is listed, including the empty-suffix default, whose suffix column is blank.
  for (const FileFormatEntry& e : registry.Formats) {
    help_entry(level, e.Suffix, e.Description, e.Long_Description);
    if (level == 2) jx_message(" ");
  }

  // Types, with the sentences that follow from their flag words.
  jx_message(" ");
  if (level == 1) {
    jx_message("Type Suffix            Description");
    jx_message(short_rule_80);
  } else {
    long_heading("File Type Suffix and Description");
  }
  // Types appear in registry order, so suffixes present in both dimensions are listed twice when
  // the dimension selects both.
  for (const FileTypeEntry& e : registry.Types) {
    help_entry(level, e.Suffix, e.Description, e.Long_Description);
    // The flag sentences below are printed only at level 2.
    if (level != 2) continue;
    // These sentences use the final flag word after slot merging. So a CGNS row whose slot can
    // only read is described as input-only.
    if ((e.Type_Flag & JX_IO_TYPE_FORMAT) == 0)
      jx_message_paragraph(0,
                           "This file type uses a fixed file format and the [.format] File "
                           "Format Suffix is not applicable.");
    // Matches the tmp-mode rule in jx_io_split_file_name, which accepts a mode suffix only with
    // format code 4.
    if (e.Type_Flag & JX_IO_TYPE_TMP)
      jx_message_paragraph(0,
                           "This file type can use socket or TMP file mode if a C binary double "
                           "file format is also used.");
    // A row with neither the input nor the output bit would print both sentences. Slot rows avoid
    // this because the builder drops them when availability is 0.
    if ((e.Type_Flag & JX_IO_TYPE_INPUT) == 0)
      jx_message_paragraph(0, "This file type may only be used for output files.");
    if ((e.Type_Flag & JX_IO_TYPE_OUTPUT) == 0)
      jx_message_paragraph(0, "This file type may only be used for input files.");
    jx_message(" ");
  }

  // Compressions (the mode table is not listed).
  jx_message(" ");
  if (level == 1) {
    jx_message("Compression Suffix     Description");
    jx_message(short_rule_76);
  } else {
    long_heading("File Compression Suffix and Description");
  }
  // All four compression rows are printed, including the empty "no compression" row. The mode
  // table has no section of its own.
  for (const FileCompressionEntry& e : registry.Compressions) {
    help_entry(level, e.Suffix, e.Description, e.Long_Description);
    if (level == 2) jx_message(" ");
  }
  // Returns 0 once all three tables have been printed. Only a registry build failure returns
  // nonzero.
  return 0;
}

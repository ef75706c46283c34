// File names and the file-type registry.
//
// Every file is named
//
//   case_name[.tmp][.format].type[.compression]
//
// The type suffix picks the reader or writer, the format suffix the layout
// and byte order, ".tmp" the scratch-file mode, and a compression suffix is
// recognised and stripped from the name of the data file.  The registry is
// one static table of type, format, mode and compression rows, filtered on
// use; the name split, the file-name help, the availability of the slot
// types (CGNS, MESH, SOL) and the dispatch all read that table.
#pragma once

#include <string>
#include <vector>

// Type flag word bits.
constexpr int JX_IO_TYPE_INPUT = 1;   // the type can be read
constexpr int JX_IO_TYPE_OUTPUT = 2;  // the type can be written
constexpr int JX_IO_TYPE_TMP = 4;     // TMP mode allowed (with C binary double)
constexpr int JX_IO_TYPE_FORMAT = 8;  // takes a format suffix

// Type codes.
constexpr int JX_IO_CODE_BEDGE_2D = 1;     // 2D boundary edge grid
constexpr int JX_IO_CODE_GRID_2D = 2;      // 2D grid
constexpr int JX_IO_CODE_SURF_GRID = 3;    // 3D boundary surface grid
constexpr int JX_IO_CODE_VOL_GRID = 4;     // 3D volume grid
constexpr int JX_IO_CODE_FUNC_2D = 5;      // 2D function file
constexpr int JX_IO_CODE_FUNC_3D = 6;      // 3D function file
constexpr int JX_IO_CODE_GEOMETRY = 7;     // geometry file
constexpr int JX_IO_CODE_NODE_3D = 8;      // 3D node file
constexpr int JX_IO_CODE_NODE_2D = 9;      // 2D node file
constexpr int JX_IO_CODE_GEOMETRY_2D = 10; // 2D geometry file
constexpr int JX_IO_CODE_TAGS = 11;        // tags file
constexpr int JX_IO_CODE_SNS = 12;         // specified normal spacing file
constexpr int JX_IO_CODE_PERIODIC = 13;    // periodic surface file
constexpr int JX_IO_CODE_SPLIT = 14;       // SPLIT file

// Registry filter switches (bit word).  A type row is listed when its
// dimension switch and its group switch are both on.
constexpr int JX_IO_FILTER_2D = 1;
constexpr int JX_IO_FILTER_3D = 2;
constexpr int JX_IO_FILTER_FUNCTION = 4;
constexpr int JX_IO_FILTER_GEOMETRY = 8;
constexpr int JX_IO_FILTER_GRID = 16;  // grid and grid-support files
constexpr int JX_IO_FILTER_NODE = 32;
constexpr int JX_IO_FILTER_ALL = 63;

// Identity of a type row, so that callers can dispatch on an enum rather
// than compare suffix texts.  One value per row of the type table, in table
// order.  Rows that share a reader (.igs/.iges, .bdf/.nas) keep separate
// values; the dispatch groups them.
enum JxFileType : int {
  JX_FT_NONE = 0,
  JX_FT_IGS, JX_FT_IGES, JX_FT_EGADS, JX_FT_STEP, JX_FT_STP, JX_FT_BREP,
  JX_FT_XY,
  JX_FT_SNODE, JX_FT_MNODE, JX_FT_SNODE_2D, JX_FT_MNODE_2D,
  JX_FT_TAGS, JX_FT_SPLIT, JX_FT_SNSDATA, JX_FT_PSDATA,
  JX_FT_POLY, JX_FT_STL, JX_FT_SURF, JX_FT_TRI,
  JX_FT_CFDPP, JX_FT_CGNS, JX_FT_COBALT, JX_FT_EGRID, JX_FT_FACE, JX_FT_FGRID,
  JX_FT_FLUENT, JX_FT_FOAM, JX_FT_FVUNS, JX_FT_GAMBIT, JX_FT_MCELL,
  JX_FT_MESH, JX_FT_MESHB, JX_FT_BDF, JX_FT_NAS, JX_FT_UFAST, JX_FT_UGRID, JX_FT_COGSG,
  JX_FT_BEDGE_2D, JX_FT_FGRID_2D, JX_FT_MESH_2D, JX_FT_MESHB_2D, JX_FT_UGRID_2D,
  JX_FT_EFUNC, JX_FT_UFUNC, JX_FT_SFUNC, JX_FT_SOL, JX_FT_SOLB,
  JX_FT_UFUNC_2D, JX_FT_SFUNC_2D, JX_FT_SOL_2D, JX_FT_SOLB_2D,
};

// A split file name.  Suffixes keep their leading "." and are empty when
// absent.
struct FileNameParts {
  std::string Case_Name;           // directory part included
  std::string Directory;           // directory part of Case_Name ("" if none)
  std::string Mode_Suffix;         // "" or ".tmp"
  std::string Format_Suffix;       // "" or ".b8", ".lb4", ...
  std::string Type_Suffix;         // ".ugrid", ".cobalt.grd", ...
  std::string Compression_Suffix;  // "" or ".bz2", ".gz", ".Z"
  int Type_Code = 0;               // JX_IO_CODE_*
  int Type_Flag = 0;               // flag word of the type row (JX_IO_TYPE_*)
  JxFileType Type_ID = JX_FT_NONE;
  int Format_Code = 1;             // signed: negative little endian
  int Mode_Code = 0;               // 0 standard, 1 TMP
  int Compression_Flag = 0;        // 1 when a compression suffix is present

  // The data file actually read or written: the name without its
  // compression suffix.
  std::string data_file_name() const {
    return Case_Name + Mode_Suffix + Format_Suffix + Type_Suffix;
  }
};

inline bool jx_io_can_read(const FileNameParts& p) { return (p.Type_Flag & JX_IO_TYPE_INPUT) != 0; }
inline bool jx_io_can_write(const FileNameParts& p) { return (p.Type_Flag & JX_IO_TYPE_OUTPUT) != 0; }

// Splits file_name.
//   probe:     0 none; 1 check that the file can be opened for reading (trying
//              the compression suffixes when none is given, and appending the
//              one found to file_name); 2 as 1 but an unknown type gives no
//              611 message.
//   dimension: 2 only 2D types, 3 only 3D types, anything else both.
// A trailing "." is dropped from file_name.  On success the file byte order
// of the file I/O layer is set from the signed format code.
// Returns 0, 600 (empty name), 611 (unknown type), 633 (suffixes out of
// order or unknown), 634 (format suffix on a fixed-format type), 635 (TMP
// mode on a type without it), 636 (TMP mode without C binary double) or
// 637 (probe found no file).  Every error prints its lines.
int jx_io_split_file_name(std::string& file_name, FileNameParts& parts, int probe, int dimension);

// Registry rows as they apply now (slot availability resolved).
struct FileTypeEntry {
  const char* Suffix;
  const char* Description;
  const char* Long_Description;
  int Type_Code;
  int Type_Flag;
  JxFileType Type_ID;
};
struct FileFormatEntry {
  const char* Suffix;
  const char* Description;
  const char* Long_Description;
  int Format_Code;
};
struct FileModeEntry {
  const char* Suffix;
  const char* Description;
  const char* Long_Description;
  int Mode_Code;
};
struct FileCompressionEntry {
  const char* Suffix;
  const char* Description;
  const char* Long_Description;
};

// The registry built for one use: the type rows that pass the filter, in
// table order, and every format, mode and compression row (each table
// begins with its empty-suffix default).
struct FileTypeRegistry {
  std::vector<FileTypeEntry> Types;
  std::vector<FileFormatEntry> Formats;
  std::vector<FileModeEntry> Modes;
  std::vector<FileCompressionEntry> Compressions;
};

// Builds the registry for a filter word (JX_IO_FILTER_*).  The CGNS and
// MESH/SOL rows appear only when their slots are filled, with the read and
// write bits of the filled slots.  Returns 0, or 100603 when the registry
// cannot be allocated.
int jx_io_build_file_type_registry(int filter, FileTypeRegistry& registry);

// Filter word used by the name split and the help for a dimension switch
// (2, 3, anything else both); geometry files are included only when
// with_geometry is 1.
int jx_io_registry_filter(int dimension, int with_geometry);

// File-name help at level 1 (one line per suffix) or 2 (long texts), for
// dimension 2 (2D types), 3 (3D types) or both; geometry files are left
// out.  Other levels print nothing.  Returns 0 or a registry error.
int jx_io_file_name_help(int dimension, int level);

// Path splitting with "/" as the only separator (no drives).
//   Directory: the text before the last "/" ("/" for the root), made
//              absolute when it exists; an existing directory named by the
//              whole path is the directory itself, and a plain name of an
//              existing file gets the current directory.
//   File_Name: the last component without its last suffix.
//   Suffix:    the last suffix with its "." (a name "." has none).
struct PathParts {
  std::string Drive;  // always empty on this platform
  std::string Directory;
  std::string File_Name;
  std::string Suffix;
};
int jx_io_split_path(const std::string& path, PathParts& parts);

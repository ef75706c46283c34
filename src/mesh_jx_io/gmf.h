// GMF (Gamma Mesh Format) files: .mesh and .sol in text form, .meshb and
// .solb in binary form, versions 1 to 4, dimension 2 or 3.
//
// One keyword table (code, name, line count, solution type table, line
// layout in reals and integers) drives reading, writing, sizing and
// skipping in both forms.  A file is a header (version, dimension) and a
// sequence of keyword blocks; a reader opens the file, asks for the line
// count of a keyword (gmf_stat), goes to it (gmf_goto) and reads its lines
// one at a time or in blocks.  A writer declares each keyword with its line
// count (gmf_set_kwd) and then gives exactly that many lines.
//
// Lines are exchanged as plain arrays: the reals of a line (coordinates or
// solution values, as doubles) and its integers (vertex numbers, then the
// reference), both in file order.  Integers are 32-bit in memory; a version
// 4 file's 64-bit integers are narrowed and a value that does not fit is a
// read error.
//
// Binary files are read in either byte order and written in the machine's
// with code word 1.  Every routine returns GMF_OK or a GMF_ERR_* number and
// prints nothing; the caller chooses the message.
#pragma once

#include <cstdint>

struct GmfFile;

// Results.
constexpr int GMF_OK = 0;
constexpr int GMF_ERR_OPEN = 1;   // missing file, not a GMF file, bad header
constexpr int GMF_ERR_READ = 2;   // damaged keyword chain, bad or missing data
constexpr int GMF_ERR_WRITE = 3;  // output failed or a keyword was misused
constexpr int GMF_ERR_MEMORY = 4; // a work buffer could not be obtained

// Keyword codes used by the system.
constexpr int GMF_MESH_VERSION_FORMATTED = 1;
constexpr int GMF_DIMENSION = 3;
constexpr int GMF_VERTICES = 4;
constexpr int GMF_EDGES = 5;
constexpr int GMF_TRIANGLES = 6;
constexpr int GMF_QUADRILATERALS = 7;
constexpr int GMF_TETRAHEDRA = 8;
constexpr int GMF_PRISMS = 9;
constexpr int GMF_HEXAHEDRA = 10;
constexpr int GMF_PYRAMIDS = 49;
constexpr int GMF_END = 54;
constexpr int GMF_SOL_AT_VERTICES = 62;

// Solution field types and the most fields a solution keyword may declare.
constexpr int GMF_SCALAR = 1;
constexpr int GMF_VECTOR = 2;
constexpr int GMF_SYM_MATRIX = 3;
constexpr int GMF_MATRIX = 4;
constexpr int GMF_MAX_FIELDS = 1000;

// Values a field of the type occupies in a line of dimension d (0 for a
// type outside 1..4).
int gmf_field_size(int type, int dimension);

// The version a writer uses for an estimated file size in bytes: 2, or 3
// (64-bit positions) when the size times 2^-30 exceeds 1.95.
int gmf_pick_version(int64_t estimated_bytes);

// Opens a file for reading.  binary: 1 for .meshb/.solb, 0 for .mesh/.sol.
// Reads the header and indexes the keywords (the last block of a keyword
// that appears twice wins).  GMF_ERR_OPEN for a file that cannot be opened
// or whose header is not a GMF header (code word, version 1..4, Dimension
// first in binary, dimension 2 or 3); GMF_ERR_READ when the keyword chain or
// a line count does not fit the file.
int gmf_open_read(const char* path, int binary, int* version, int* dimension, GmfFile** out);

// Opens (creates) a file for writing with the given version (1..4) and
// dimension (2 or 3) and writes its header.
int gmf_open_write(const char* path, int binary, int version, int dimension, GmfFile** out);

// Closes a file.  For a written file: checks that the last keyword got all
// of its lines, writes End, flushes and checks every write and the close.
// Always frees f (null is ignored).
int gmf_close(GmfFile* f);

// Line count of a keyword in a file opened for reading (0 when absent).
// For solution keywords also the number of fields and their types (types
// holds GMF_MAX_FIELDS entries; either pointer may be null).
int64_t gmf_stat(GmfFile* f, int code, int* number_of_fields = nullptr, int* types = nullptr);

// Reals and integers of one line of a keyword in file f (solution keywords:
// from their declared fields).
int gmf_line_reals(const GmfFile* f, int code);
int gmf_line_ints(const GmfFile* f, int code);

// Positions the reading at the first line of a keyword.  GMF_ERR_READ when
// the file has no such keyword.
int gmf_goto(GmfFile* f, int code);

// With on = 1, the next text files opened for reading take their keyword
// index from the last text file scanned when it is the same unchanged file
// (a later pass of one read); with 0 (the default) every open scans.
void gmf_reuse_text_index(int on);

// 1 when the file is binary (line and block writes give the same bytes).
int gmf_is_binary(const GmfFile* f);

// Reads the next line of the keyword gone to last: gmf_line_reals values
// into reals and gmf_line_ints values into ints.
int gmf_get_line(GmfFile* f, int code, double* reals, int* ints);

// Reads the next count lines, packed: count * reals-per-line doubles and
// count * ints-per-line ints (either may be null when the line has none).
int gmf_get_block(GmfFile* f, int code, int64_t count, double* reals, int* ints);

// Declares the next keyword with its line count (solution keywords: with
// their field types).  Keywords without data (End) are not declared.
int gmf_set_kwd(GmfFile* f, int code, int64_t count, int number_of_fields = 0,
                const int* types = nullptr);

// Writes the next line of the keyword declared last.  In text form every
// value is followed by a blank.
int gmf_set_line(GmfFile* f, int code, const double* reals, const int* ints);

// Writes the next count lines from packed arrays.  In text form the values
// of a line are separated by single blanks.
int gmf_set_block(GmfFile* f, int code, int64_t count, const double* reals, const int* ints);

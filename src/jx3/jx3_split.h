// SPLIT data files: hex elements with 2:1 split faces, one entry per split
// face.  An entry is eleven 32-bit integers: two single integers followed by
// a group of nine.  The converter copies the entries unchanged from one
// format to another; nothing here interprets them.
//
// Layouts, chosen by the format suffix in front of ".split":
//   none (ASCII):  the count on the first line, then one line per entry with
//                  its eleven integers separated by blanks;
//   .b8 .b4 .r8 .r4 (big endian), .lb8 .lb4 .lr8 .lr4 (little endian):
//                  the count and the entries as a plain stream of 4-byte
//                  integers, without FORTRAN record lengths.
// A compression suffix (".gz", ".bz2", ".Z") after ".split" is set aside:
// the data file read or written is the name without it.
#pragma once

#include <array>
#include <string>

#include "jx/jx_alloc.h"

using Int9 = std::array<int, 9>;

// The three arrays of a SPLIT file, 1-based (count + 1 entries, entry 0
// unused); absent while the count is 0.
struct SplitData {
  int Number_of_Split_Faces = 0;
  JxArray<int> Split_Int_1;    // first column
  JxArray<int> Split_Int_2;    // second column
  JxArray<Int9> Split_Int_9;   // the group of nine
};

// Reads a whole SPLIT file into s (any arrays it held are released first).
// Lines are printed when Message_Flag is above 0.  A name whose type suffix
// is not ".split" is left alone (0 is returned, nothing read).
// Returns 0, 433 (64-bit-integer format), 366 (cannot open, or not a
// regular file), 367 (count
// missing, negative or larger than the file can hold, or an entry missing
// or malformed), 100344 (allocation).  After a failure the arrays obtained
// stay in s.
int jx3_read_split_data_file(const std::string& File_Name, int Message_Flag, SplitData& s);

// Writes s as a SPLIT file.  A count of 0 or less writes a file of count 0
// and no entries.  A name whose type suffix is not ".split" is left alone.
// The file is written beside its name and put in place when complete; an
// existing file becomes its ".bak".
// Returns 0, 433, 346 (cannot open or back up), 347 (arrays missing or
// short, or a failed write).
int jx3_write_split_data_file(const std::string& File_Name, int Message_Flag,
                              const SplitData& s);

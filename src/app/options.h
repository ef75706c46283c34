// Converter options: the converter's own parameter definitions and the
// argument intake that the 3D and 2D conversion drivers call first.
#pragma once

#include <string>

#include "jx/jx_alloc.h"

struct ParamStruct;

// Result of the argument intake: the two file names and the converter flags,
// each already brought into its bounds by the parameter registry.
struct ConvertOptions {
  std::string Input_File_Name;   // empty when not given
  std::string Output_File_Name;  // empty when not given

  int Bnd_Only_Flag = 0;        // -b, -br: keep only the boundary grid
  int Mode_Flag = 3;            // 3 for 3D, 2 for 2D (-2d)
  int No_Quad_Flag = 0;         // -no_quad: split quads into trias
  int Renumber_ID_Flag = 0;     // -idr: renumber surface IDs 1,2,3...
  int Separate_by_ID_Flag = 0;  // -br: separate surfaces by ID
  int Set_Vol_ID_Flag = 0;      // -vol_id: allocate, read, set, write volume IDs
  int Surf_Quad_Flag = 1;       // 0 with -rm_quad
  int Surf_Tria_Flag = 1;       // 0 with -rm_tria
  int Vol_Hex_Flag = 1;         // 0 with -rm_hex
  int Vol_Pent_5_Flag = 1;      // 0 with -rm_pyramid
  int Vol_Pent_6_Flag = 1;      // 0 with -rm_prism
  int Vol_Tet_Flag = 1;         // 0 with -rm_tet

  // Surface IDs to remove (-rm_ids / Rm_Surf_IDs): 1-based, entries
  // 1..Number_of_Rm_Surf_IDs, entry 0 unused; absent when the count is 0.
  int Number_of_Rm_Surf_IDs = 0;
  JxArray<int> Rm_Surf_IDs;
};

// Argument intake.  Takes the input and output names from the command line
// (the first two words that do not begin with "-", or the words after
// -i/-ifile and -o/-ofile), builds the parameter registry from the other
// arguments, prints help when asked, and fills opts.  argv is not modified.
// Returns 0, -1 when help was printed (no arguments at all, or a help
// option), a registry setup error (409, 410, 411, 434, 100nnn), or 100619
// when the list of IDs cannot be allocated.
int jx_convert_intake(int argc, char** argv, ConvertOptions& opts);

// The converter's parameter-definition routine (registered with
// jx_param_add_def_routine by the intake).  Returns 0 or an error number.
int jx_convert_def_params(ParamStruct* param);

// 2D conversion driver: name checks, then read, write and release of one 2D
// grid, 2D node data or 2D function file.  There is no grid edit in 2D.
#include <string>

#include "app/options.h"
#include "jx/jx_message.h"
#include "jx_io/jx_io_2d.h"
#include "jx_io/jx_io_convert.h"
#include "jx_io/jx_io_frame.h"
#include "jx_io/jx_io_func.h"
#include "jx_io/jx_io_name.h"

namespace {

// The split of a name with only the 2D types known.
int kind_of(const std::string& File_Name, FileNameParts& parts) {
  std::string name = File_Name;
  return jx_io_split_file_name(name, parts, 0, 2);
}

int check_kinds(int input, int output) {
  const bool input_grid = input == JX_IO_CODE_BEDGE_2D || input == JX_IO_CODE_GRID_2D;
  const bool output_grid = output == JX_IO_CODE_BEDGE_2D || output == JX_IO_CODE_GRID_2D;
  if (input_grid) {
    if (output_grid) return 0;
    jx_error_message("*** ERROR 626 : if input is a grid file then output must be also ***");
    return 626;
  }
  if (input == JX_IO_CODE_NODE_2D) {
    if (output == JX_IO_CODE_NODE_2D) return 0;
    jx_error_message("*** ERROR 627 : if input is a node file then output must be also ***");
    return 627;
  }
  if (input == JX_IO_CODE_FUNC_2D) {
    if (output == JX_IO_CODE_FUNC_2D) return 0;
    jx_error_message("*** ERROR 628 : if input is a function file then output must be also ***");
    return 628;
  }
  jx_error_message("*** ERROR 629 : file is not a 2d grid, node or function data type ***");
  return 629;
}

int convert_grid(const ConvertOptions& opts) {
  Grid2DArrays g;  // every array is released when g goes out of scope
  int result = jx_io_read_2d_grid_file(
      opts.Input_File_Name, /*Message_Flag=*/1, /*BL_Thickness_Flag=*/1,
      /*Initial_Normal_Spacing_Flag=*/1, /*Bnd_Edge_Grid_BC_Flag_Flag=*/1, /*Bnd_Edge_ID_Flag=*/1,
      opts.Bnd_Only_Flag, opts.No_Quad_Flag, g);
  if (result == 0) result = jx_io_write_2d_grid_file(opts.Output_File_Name, 1, g);
  return result;
}

int convert_node_data(const ConvertOptions& opts) {
  NodeData2D n;
  int result = jx_io_read_2d_node_data_file(opts.Input_File_Name, 1, n);
  if (result == 0) result = jx_io_write_2d_node_data_file(opts.Output_File_Name, 1, n);
  return result;
}

int convert_function(const ConvertOptions& opts) {
  FuncData f;
  int result = jx_io_read_func_file(opts.Input_File_Name, 1, 2, f);
  if (result == 0) result = jx_io_write_func_file(opts.Output_File_Name, 1, 2, f);
  return result;
}

}  // namespace

int jx_io_convert_2d(ConvertOptions& opts) {
  // The mode was set to 2 by a named parameter rather than by "-2"/"-2d".
  if (opts.Mode_Flag != 2) return -1;

  int result = jx_io_check_file_names_given(opts.Input_File_Name, opts.Output_File_Name);
  if (result == 0) result = jx_io_substitute_case_name(opts.Input_File_Name, opts.Output_File_Name);
  if (result != 0) return result;

  // Kinds, with only the 2D types known.
  FileNameParts in_parts, out_parts;
  result = kind_of(opts.Input_File_Name, in_parts);
  if (result == 0) result = kind_of(opts.Output_File_Name, out_parts);
  if (result == 0) result = check_kinds(in_parts.Type_Code, out_parts.Type_Code);
  if (result == 0) result = jx_io_refuse_tmp_mode(opts.Input_File_Name, in_parts.Mode_Code);
  if (result == 0) result = jx_io_refuse_tmp_mode(opts.Output_File_Name, out_parts.Mode_Code);
  if (result == 0) result = jx_io_check_32bit_names(opts.Input_File_Name, opts.Output_File_Name);
  // A type without a reader or writer in the dispatch tables is refused
  // before any file is read or touched.
  if (result == 0) result = jx_io_refuse_unbuilt_type(in_parts, 0);
  if (result == 0) result = jx_io_refuse_unbuilt_type(out_parts, 1);
  if (result != 0) return result;

  if (in_parts.Type_Code == JX_IO_CODE_NODE_2D) return convert_node_data(opts);
  if (in_parts.Type_Code == JX_IO_CODE_FUNC_2D) return convert_function(opts);
  return convert_grid(opts);
}

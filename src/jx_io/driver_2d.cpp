// 2D conversion driver: name checks, then read, write and release of one 2D
// grid, 2D node data or 2D function file.  There is no grid edit in 2D.
#include <string>

#include "jx/jx_message.h"
#include "jx_io/jx_io_2d.h"
#include "jx_io/jx_io_convert.h"
#include "jx_io/jx_io_frame.h"
#include "jx_io/jx_io_func.h"
#include "jx_io/jx_io_name.h"

namespace {

// The kinds of data a 2D conversion carries.
const ConvertKindRule kKindRules[] = {
    {{JX_IO_CODE_BEDGE_2D, JX_IO_CODE_GRID_2D, 0}, 626, "grid"},
    {{JX_IO_CODE_NODE_2D, 0, 0},                   627, "node"},
    {{JX_IO_CODE_FUNC_2D, 0, 0},                   628, "function"},
};
const ConvertKinds kKinds = {2, kKindRules, 3, 629,
                             "file is not a 2d grid, node or function data type"};

int convert_grid(const std::string& input, const std::string& output, int Bnd_Only_Flag,
                 int No_Quad_Flag) {
  Grid2DArrays g;  // every array is released when g goes out of scope
  int result = jx_io_read_2d_grid_file(
      input, /*Message_Flag=*/1, /*BL_Thickness_Flag=*/1, /*Initial_Normal_Spacing_Flag=*/1,
      /*Bnd_Edge_Grid_BC_Flag_Flag=*/1, /*Bnd_Edge_ID_Flag=*/1, Bnd_Only_Flag, No_Quad_Flag, g);
  if (result == 0) result = jx_io_write_2d_grid_file(output, 1, g);
  return result;
}

int convert_node_data(const std::string& input, const std::string& output) {
  NodeData2D n;
  int result = jx_io_read_2d_node_data_file(input, 1, n);
  if (result == 0) result = jx_io_write_2d_node_data_file(output, 1, n);
  return result;
}

int convert_function(const std::string& input, const std::string& output) {
  FuncData f;
  int result = jx_io_read_func_file(input, 1, 2, f);
  if (result == 0) result = jx_io_write_func_file(output, 1, 2, f);
  return result;
}

}  // namespace

int jx_io_convert_2d(std::string& Input_File_Name, std::string& Output_File_Name, int Mode_Flag,
                     int Bnd_Only_Flag, int No_Quad_Flag) {
  // The mode was set to 2 by a named parameter rather than by "-2"/"-2d".
  if (Mode_Flag != 2) return -1;

  FileNameParts in_parts, out_parts;
  if (int result = jx_io_check_conversion_names(Input_File_Name, Output_File_Name, kKinds,
                                                in_parts, out_parts))
    return result;

  if (in_parts.Type_Code == JX_IO_CODE_NODE_2D)
    return convert_node_data(Input_File_Name, Output_File_Name);
  if (in_parts.Type_Code == JX_IO_CODE_FUNC_2D)
    return convert_function(Input_File_Name, Output_File_Name);
  return convert_grid(Input_File_Name, Output_File_Name, Bnd_Only_Flag, No_Quad_Flag);
}

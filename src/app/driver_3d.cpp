// 3D conversion driver: argument intake, name and kind checks, then read,
// edit, write and release for one kind of data.
#include <string>

#include "app/app.h"
#include "app/grid_edit.h"
#include "app/options.h"
#include "jx/jx_message.h"
#include "jx3/jx3_split.h"
#include "jx_io/jx_io_convert.h"
#include "jx_io/jx_io_dispatch.h"
#include "jx_io/jx_io_frame.h"
#include "jx_io/jx_io_func.h"
#include "jx_io/jx_io_grid.h"
#include "jx_io/jx_io_name.h"
#include "jx_io/jx_io_node.h"

namespace {

// The kinds of data a 3D conversion carries.
const ConvertKindRule kKindRules[] = {
    {{JX_IO_CODE_SURF_GRID, JX_IO_CODE_VOL_GRID, 0}, 603, "grid"},
    {{JX_IO_CODE_NODE_3D, 0, 0},                     604, "node"},
    {{JX_IO_CODE_FUNC_3D, 0, 0},                     605, "function"},
    {{JX_IO_CODE_SPLIT, 0, 0},                       605, "function"},
};
const ConvertKinds kKinds = {3, kKindRules, 4, 624,
                             "file is not a grid, node or function data type"};

// Grid: read with every optional array, edit, write.  The arrays are
// released when g goes out of scope, also after a failure.
int convert_grid(const std::string& input, const std::string& output, ConvertOptions& o) {
  GridArrays g;
  int result = jx_io_read_grid_file(input, /*Message_Flag=*/1, /*BL_Thickness_Flag=*/1,
                                    /*Initial_Normal_Spacing_Flag=*/1, /*Surf_Grid_BC_Flag_Flag=*/1,
                                    /*Surf_ID_Flag=*/1, /*Surf_Reconnection_Flag_Flag=*/1,
                                    /*Vol_ID_Flag=*/o.Set_Vol_ID_Flag, o.Bnd_Only_Flag,
                                    o.No_Quad_Flag, o.Renumber_ID_Flag, o.Separate_by_ID_Flag, g);
  if (result == 0)
    result = jx_io_edit_grid(o.Number_of_Rm_Surf_IDs,
                             o.Rm_Surf_IDs.present() ? o.Rm_Surf_IDs.data() : nullptr,
                             o.Surf_Quad_Flag, o.Surf_Tria_Flag, o.Vol_Hex_Flag, o.Vol_Pent_5_Flag,
                             o.Vol_Pent_6_Flag, o.Vol_Tet_Flag, g);
  o.Rm_Surf_IDs.release();
  o.Number_of_Rm_Surf_IDs = 0;
  if (result == 0) result = jx_io_write_grid_file(output, 1, g);
  return result;
}

// 3D node data files (SNODE, MNODE): read in two passes, written once.
int convert_node_data(const std::string& input, const std::string& output) {
  NodeData3D n;
  int result = jx_io_read_node_data_file(input, 1, n);
  if (result == 0) result = jx_io_write_node_data_file(output, 1, n);
  return result;
}

// 3D function files: read in three passes, written once.
int convert_function(const std::string& input, const std::string& output) {
  FuncData f;
  int result = jx_io_read_func_file(input, 1, 3, f);
  if (result == 0) result = jx_io_write_func_file(output, 1, 3, f);
  return result;
}

// SPLIT data files: the entries are copied unchanged.
int convert_split_data(const std::string& input, const std::string& output) {
  SplitData s;
  int result = jx3_read_split_data_file(input, 1, s);
  if (result == 0) result = jx3_write_split_data_file(output, 1, s);
  return result;
}

}  // namespace

int jx_convert_3d(int argc, char** argv) {
  ConvertOptions o;
  int result = jx_convert_intake(argc, argv, o);
  if (result == 0 && o.Mode_Flag != 3) result = -1;

  std::string input = o.Input_File_Name;
  std::string output = o.Output_File_Name;
  FileNameParts in_parts, out_parts;
  if (result == 0)
    result = jx_io_check_conversion_names(input, output, kKinds, in_parts, out_parts);

  if (result == 0) {
    switch (in_parts.Type_Code) {
      case JX_IO_CODE_SURF_GRID:
      case JX_IO_CODE_VOL_GRID:
        result = convert_grid(input, output, o);
        break;
      case JX_IO_CODE_NODE_3D:
        result = convert_node_data(input, output);
        break;
      case JX_IO_CODE_FUNC_3D:
        result = convert_function(input, output);
        break;
      case JX_IO_CODE_SPLIT:
        result = convert_split_data(input, output);
        break;
      default:
        break;
    }
  }
  return result;
}

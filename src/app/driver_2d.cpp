// 2D mode entry: the converter's argument intake, then the 2D conversion
// driver of the jx_io library.
#include "app/app.h"
#include "app/options.h"
#include "jx_io/jx_io_2d.h"

int jx_convert_2d(int argc, char** argv) {
  ConvertOptions opts;
  int result = jx_convert_intake(argc, argv, opts);
  if (result != 0) return result;
  return jx_io_convert_2d(opts.Input_File_Name, opts.Output_File_Name, opts.Mode_Flag,
                          opts.Bnd_Only_Flag, opts.No_Quad_Flag);
}

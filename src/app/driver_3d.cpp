// PENDING (until the name split links): the argument intake only.
#include "app/app.h"
#include "app/options.h"
int jx_convert_3d(int argc, char** argv) {
  ConvertOptions opts;
  int result = jx_convert_intake(argc, argv, opts);
  if (result == 0 && opts.Mode_Flag != 3) result = -1;
  return result;
}

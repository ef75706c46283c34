// jx_convert: converts one grid, node, function or SPLIT file into another
// file type, format or mode.
#include "app/app.h"

int main(int argc, char** argv) { return jx_exit_status(jx_convert_main(argc, argv)); }

// Converter options: parameter definitions and argument intake.
#include "app/options.h"

int jx_convert_intake(int, char**, ConvertOptions&) { return -1; }

int jx_convert_def_params(ParamStruct*) { return 0; }

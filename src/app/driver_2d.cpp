// PENDING: replaced by the 2D conversion driver.
#include "app/app.h"
int jx_convert_2d(int, char**) { return -1; }

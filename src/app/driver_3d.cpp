// PENDING: replaced by the 3D conversion driver.
#include "app/app.h"
int jx_convert_3d(int, char**) { return -1; }

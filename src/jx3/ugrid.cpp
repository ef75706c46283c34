// UGRID 3D grid files (work in progress: full reader and writer follow).
#include "jx3/jx3_ugrid.h"

#include "jx/jx.h"

int jx3_read_ugrid_grid_file(FILE*, int, int, int*, GridArrays&) {
  jx_error_message("*** ERROR : error reading UGRID grid file ***");
  return 1;
}
int jx3_write_ugrid_grid_file(FILE*, int, const GridArrays&) { return 1; }
int jx3_read_surf_bnd_data(FILE*, int, int, int, int, GridArrays&) { return 0; }
int jx3_write_surf_bnd_data(FILE*, int, int, int, int, const GridArrays&) { return 1; }

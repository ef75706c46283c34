// Optional format slots: the modules this build has fill theirs; the
// registry lists a slot type only while its slot is filled.
#include "app/app.h"

#ifdef JX_WITH_CGNS
#include "cgns/cgns.h"
#include "jx_io/jx_io_slots.h"
#endif
#ifdef JX_WITH_MESH_MODULE
#include "mesh_jx_io/mesh_jx_io.h"
#endif

void jx_fill_format_slots() {
#ifdef JX_WITH_CGNS
  jx_io_set_cgns_slots(cgns_read_grid_file, cgns_write_grid_file);
#endif
#ifdef JX_WITH_MESH_MODULE
  mesh_jx_io_fill_slots();
#endif
}

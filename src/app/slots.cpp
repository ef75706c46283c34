// Optional format slots: the MESH/SOL module when this build has it.
#include "app/app.h"

#ifdef JX_WITH_MESH_MODULE
#include "mesh_jx_io/mesh_jx_io.h"
#endif

void jx_fill_format_slots() {
#ifdef JX_WITH_MESH_MODULE
  mesh_jx_io_fill_slots();
#endif
}

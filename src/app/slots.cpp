// Optional format slots.  This build has neither the CGNS nor the MESH
// module, so every slot stays empty and the registry does not list those
// types.
#include "app/app.h"

void jx_fill_format_slots() {}

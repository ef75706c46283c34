// Optional MESH/MESHB 2D grid slots.
#include "jx2/jx2_mesh_slots.h"

#include "jx/jx_message.h"

namespace {
// Both slots stay empty until jx2_set_mesh_grid_slots fills them, and each read or write call
// checks only its own slot.
Jx2MeshReadFunc g_mesh_reader = nullptr;
Jx2MeshWriteFunc g_mesh_writer = nullptr;

int grid_not_available() {
  jx_error_message("*** ERROR : MESH grid file type is not available ***");
  return 1;
}
}  // namespace

// Either argument may be null, which empties that slot again.
void jx2_set_mesh_grid_slots(Jx2MeshReadFunc reader, Jx2MeshWriteFunc writer) {
  g_mesh_reader = reader;
  g_mesh_writer = writer;
}

// Bit flags: 1 means a reader is set and 2 a writer, so only a writer gives 2 and both give 3.
int jx2_mesh_availability() { return (g_mesh_reader ? 1 : 0) + (g_mesh_writer ? 2 : 0); }

int jx2_read_mesh_grid_file(const char* file_name, int pass, int* bnd_node_value,
                            Grid2DArrays& g) {
  if (!g_mesh_reader) return grid_not_available();
  return g_mesh_reader(file_name, pass, bnd_node_value, g);
}

int jx2_write_mesh_grid_file(const char* file_name, const Grid2DArrays& g) {
  if (!g_mesh_writer) return grid_not_available();
  return g_mesh_writer(file_name, g);
}

// Optional MESH/MESHB 3D grid and SOL/SOLB function slots.
#include "jx3/jx3_mesh_slots.h"

#include "jx/jx_message.h"

namespace {
// Empty until a set call fills them; each entry point below then prints its "not available" error
// and returns 1.
Jx3MeshReadFunc g_mesh_reader = nullptr;
Jx3MeshWriteFunc g_mesh_writer = nullptr;
Jx3SolReadFunc g_sol_reader = nullptr;
Jx3SolWriteFunc g_sol_writer = nullptr;

// Returns 1 so callers can pass it straight back as their failure result.
int grid_not_available() {
  jx_error_message("*** ERROR : MESH grid file type is not available ***");
  return 1;
}

int function_not_available() {
  jx_error_message("*** ERROR : MESH function file type is not available ***");
  return 1;
}
}  // namespace

// A null argument makes that direction unavailable; each call replaces both slots.
void jx3_set_mesh_grid_slots(Jx3MeshReadFunc reader, Jx3MeshWriteFunc writer) {
  g_mesh_reader = reader;
  g_mesh_writer = writer;
}

void jx3_set_mesh_sol_slots(Jx3SolReadFunc reader, Jx3SolWriteFunc writer) {
  g_sol_reader = reader;
  g_sol_writer = writer;
}

// One flag bit per filled slot; 0 when nothing is installed.
int jx3_mesh_availability() {
  return (g_mesh_reader ? JX3_MESH_READ : 0) | (g_mesh_writer ? JX3_MESH_WRITE : 0) |
         (g_sol_reader ? JX3_SOL_READ : 0) | (g_sol_writer ? JX3_SOL_WRITE : 0);
}

// Arguments go through unchanged, so pass and boundary-node handling belong to the installed
// reader.
int jx3_read_mesh_grid_file(const char* file_name, int pass, int* bnd_node_value, GridArrays& g) {
  if (!g_mesh_reader) return grid_not_available();
  return g_mesh_reader(file_name, pass, bnd_node_value, g);
}

int jx3_write_mesh_grid_file(const char* file_name, const GridArrays& g) {
  if (!g_mesh_writer) return grid_not_available();
  return g_mesh_writer(file_name, g);
}

// With no SOL reader installed, the result is the function-file error, not the grid one.
int jx3_read_mesh_sol_file(const char* file_name, int pass, int dimension, FuncData& f) {
  if (!g_sol_reader) return function_not_available();
  return g_sol_reader(file_name, pass, dimension, f);
}

int jx3_write_mesh_sol_file(const char* file_name, int dimension, const FuncData& f) {
  if (!g_sol_writer) return function_not_available();
  return g_sol_writer(file_name, dimension, f);
}

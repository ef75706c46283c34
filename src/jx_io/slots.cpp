// Optional CGNS slots of the 3D grid dispatch.
#include "jx_io/jx_io_slots.h"

#include "jx/jx_message.h"

namespace {
// Both slots start empty, so availability reports 0 and both dispatch entries print their error
// until jx_io_set_cgns_slots fills them.
JxCgnsReadFunc g_cgns_reader = nullptr;
JxCgnsWriteFunc g_cgns_writer = nullptr;
}  // namespace

void jx_io_set_cgns_slots(JxCgnsReadFunc reader, JxCgnsWriteFunc writer) {
  g_cgns_reader = reader;
  g_cgns_writer = writer;
}

JxCgnsReadFunc jx_io_cgns_read_slot() { return g_cgns_reader; }
JxCgnsWriteFunc jx_io_cgns_write_slot() { return g_cgns_writer; }

// Each slot adds its own bit: the reader adds 1 and the writer adds 2, so a filled writer alone
// gives 0 + 2 = 2.
int jx_io_cgns_availability() {
  return (g_cgns_reader ? 1 : 0) + (g_cgns_writer ? 2 : 0);
}

int jx_io_read_cgns_grid_file(const char* file_name, int pass, int* bnd_node_value,
                              GridArrays& g) {
  // With no reader the call returns 1, the same code a reader returns after printing its own line,
  // so callers handle both failures alike.
  if (!g_cgns_reader) {
    jx_error_message("*** ERROR : unknown input grid file type ***");
    return 1;
  }
  return g_cgns_reader(file_name, pass, bnd_node_value, g);
}

int jx_io_write_cgns_grid_file(const char* case_name, const char* file_name,
                               const GridArrays& g) {
  // With no writer the call returns 1, matching a writer's own failure code.
  if (!g_cgns_writer) {
    jx_error_message("*** ERROR : unknown output grid file type ***");
    return 1;
  }
  return g_cgns_writer(case_name, file_name, g);
}

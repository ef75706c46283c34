// The grid file-type table of the 3D read and write dispatch: one row per
// type suffix with its reader and writer adapters.  A type without a row is
// an unknown input and output grid type.
#include <cstdio>
#include <iterator>

#include "jx/jx_file.h"
#include "jx3/jx3_mesh_slots.h"
#include "jx3/jx3_surf.h"
#include "jx3/jx3_ugrid.h"
#include "jx_io/formats/ensight.h"
#include "jx_io/formats/fieldview.h"
#include "jx_io/formats/gambit.h"
#include "jx_io/formats/vgrid.h"
#include "jx_io/formats/stl.h"
#include "jx_io/jx_io_dispatch.h"
#include "jx_io/formats/nastran.h"
#include "jx_io/formats/cart3d.h"
#include "jx_io/formats/cfdpp.h"
#include "jx_io/formats/cobalt.h"
#include "jx_io/formats/fgrid.h"
#include "jx_io/formats/fluent.h"
#include "jx_io/formats/foam.h"
#include "jx_io/formats/nsu3d.h"
#include "jx_io/formats/poly.h"
#include "jx_io/formats/tetgen.h"
#include "jx_io/jx_io_slots.h"

namespace {

int element_total(const GridArrays& g) {
  return g.Number_of_Vol_Tets + g.Number_of_Vol_Pents_5 + g.Number_of_Vol_Pents_6 +
         g.Number_of_Vol_Hexs;
}

// UGRID.  A surface file (no volume elements in its own header) may carry
// the boundary data records after the grid; they are read on pass 2.
int read_ugrid(const GridReadCall& c, GridArrays& g) {
  if (c.Pass == 1 && *c.Bnd_Node_Value == -1) {
    // Learn the file's own node count from the header first, so that the
    // boundary-node value found next can be checked against it.
    int whole = 0;
    if (jx3_read_ugrid_grid_file(c.Stream, c.Format, 1, &whole, g) != 0) return 1;
    *c.File_Number_of_Nodes = g.Number_of_Nodes;
    jx_rewind(c.Stream);
  }
  if (jx3_read_ugrid_grid_file(c.Stream, c.Format, c.Pass, c.Bnd_Node_Value, g) != 0) return 1;
  if (c.Pass == 1 && *c.File_Number_of_Nodes < 0 && *c.Bnd_Node_Value == 0)
    *c.File_Number_of_Nodes = g.Number_of_Nodes;
  if (c.Pass == 2 && element_total(g) == 0)
    return jx3_read_surf_bnd_data(c.Stream, c.Format, g.Number_of_Nodes, g.Number_of_Surf_Quads,
                                  g.Number_of_Surf_Trias, g);
  return 0;
}

int write_ugrid(const GridWriteCall& c, const GridArrays& g) {
  if (jx3_write_ugrid_grid_file(c.Stream, c.Format, g) != 0) return 1;
  if (element_total(g) == 0)
    return jx3_write_surf_bnd_data(c.Stream, c.Format, g.Number_of_Nodes, g.Number_of_Surf_Quads,
                                   g.Number_of_Surf_Trias, g);
  return 0;
}

// MESH and MESHB (through the MESH slots; they open their own files).
// Boundary-only reading first learns the file's own node count, so that the
// boundary-node value found next can be checked against it.
int read_mesh(const GridReadCall& c, GridArrays& g) {
  if (c.Pass == 1 && *c.Bnd_Node_Value == -1) {
    int whole = 0;
    if (jx3_read_mesh_grid_file(c.Data_File_Name.c_str(), 1, &whole, g) != 0) return 1;
    *c.File_Number_of_Nodes = g.Number_of_Nodes;
  }
  if (jx3_read_mesh_grid_file(c.Data_File_Name.c_str(), c.Pass, c.Bnd_Node_Value, g) != 0) return 1;
  if (c.Pass == 1 && *c.File_Number_of_Nodes < 0 && *c.Bnd_Node_Value == 0)
    *c.File_Number_of_Nodes = g.Number_of_Nodes;
  return 0;
}

// CGNS, through its slots: the library opens the file by name.  With the
// boundary only, the whole-grid pass 1 first gives the file's vertex count,
// so that a boundary node number above it is refused.
int read_cgns(const GridReadCall& c, GridArrays& g) {
  const char* name = c.Data_File_Name.c_str();
  if (c.Pass == 1 && *c.Bnd_Node_Value == -1) {
    int whole = 0;
    if (jx_io_read_cgns_grid_file(name, 1, &whole, g) != 0) return 1;
    *c.File_Number_of_Nodes = g.Number_of_Nodes;
  }
  if (jx_io_read_cgns_grid_file(name, c.Pass, c.Bnd_Node_Value, g) != 0) return 1;
  if (c.Pass == 1 && *c.File_Number_of_Nodes < 0 && *c.Bnd_Node_Value == 0)
    *c.File_Number_of_Nodes = g.Number_of_Nodes;
  return 0;
}

int write_mesh(const GridWriteCall& c, const GridArrays& g) {
  return jx3_write_mesh_grid_file(c.Data_File_Name.c_str(), g) != 0 ? 1 : 0;
}

// FGRID, UFAST and TetGen sets hold trias and tets only.
constexpr int kFgridZero =
    JX_IO_ZERO_QUADS | JX_IO_ZERO_HEXS | JX_IO_ZERO_PENTS_5 | JX_IO_ZERO_PENTS_6;

// The boundary-layer count, flags, volume IDs and node data have no place
// in the written layout.
int write_cgns(const GridWriteCall& c, const GridArrays& g) {
  return jx_io_write_cgns_grid_file(c.Case_Name.c_str(), c.Data_File_Name.c_str(), g);
}

// SURF.  The written node count is handed on for the report.
int read_surf(const GridReadCall& c, GridArrays& g) {
  const int result = jx3_read_surf_grid_file(c.Stream, c.Pass, g);
  if (result == 0 && c.Pass == 1) *c.File_Number_of_Nodes = g.Number_of_Nodes;
  return result;
}

int write_surf(const GridWriteCall& c, const GridArrays& g) {
  return jx3_write_surf_grid_file(c.Stream, *c.Number_of_Nodes_Written, g);
}

// Type            own files  reader       writer       counts not written  formats  format error
const GridFileTypeRow kGridTable[] = {
    {JX_FT_UGRID,   0,        read_ugrid,  write_ugrid, 0,                  0,       nullptr},
    {JX_FT_SURF,    0,        read_surf,   write_surf,
                                                           JX_IO_ZERO_ELEMENTS, 0,       nullptr},
    {JX_FT_FLUENT,  0,        nullptr,     jx_io_fluent_write_adapter,  0,   0,       nullptr},
    {JX_FT_COBALT,  0,        nullptr,     jx_io_cobalt_write_adapter,  0,   0,       nullptr},
    {JX_FT_FOAM,    1,        nullptr,     jx_io_foam_write_adapter,    0,   0,       nullptr},
    {JX_FT_CFDPP,   1,        nullptr,     jx_io_cfdpp_write_adapter,   0,   0,       nullptr},
    {JX_FT_BDF,     0,        jx_io_nastran_read_adapter, jx_io_nastran_write_adapter,
                                                           0,                  0,       nullptr},
    {JX_FT_NAS,     0,        jx_io_nastran_read_adapter, jx_io_nastran_write_adapter,
                                                           0,                  0,       nullptr},
    {JX_FT_MESH,    1,        read_mesh,   write_mesh,  0,                  0,       nullptr},
    {JX_FT_MESHB,   1,        read_mesh,   write_mesh,  0,                  0,       nullptr},
    {JX_FT_FGRID,   0,        jx_io_fgrid_read_adapter, jx_io_fgrid_write_adapter,
                                                           kFgridZero,          0,       nullptr},
    {JX_FT_UFAST,   0,        jx_io_ufast_read_adapter, jx_io_ufast_write_adapter,
                                                           kFgridZero,          0,       nullptr},
    {JX_FT_TRI,     0,        jx_io_cart3d_read_adapter, jx_io_cart3d_write_adapter,
                                        JX_IO_ZERO_QUADS | JX_IO_ZERO_ELEMENTS, 0,       nullptr},
    {JX_FT_MCELL,   0,        jx_io_nsu3d_read_adapter, jx_io_nsu3d_write_adapter,
                                                           0,                   0,       nullptr},
    {JX_FT_FACE,    1,        jx_io_tetgen_read_adapter, jx_io_tetgen_write_adapter,
                                                           kFgridZero,          0,       nullptr},
    {JX_FT_POLY,    0,        nullptr,     jx_io_poly_write_adapter,
                                                           JX_IO_ZERO_ELEMENTS, 0,       nullptr},
    {JX_FT_CGNS,    1,        read_cgns,   write_cgns,  0,                  0,       nullptr},
    {JX_FT_GAMBIT,  0,        nullptr,     jx_io_gambit_write_adapter, 0,   0,       nullptr},
    {JX_FT_EGRID,   0,        nullptr,     jx_io_ensight_write_adapter, 0,  0,       nullptr},
    {JX_FT_FVUNS,   0,        nullptr,     jx_io_fieldview_write_adapter, 0,
                              jx_io_format_bit(1) | jx_io_format_bit(5), JX_IO_FIELDVIEW_FORMAT_ERROR},
    {JX_FT_COGSG,   0,        jx_io_vgrid_read_adapter, jx_io_vgrid_write_adapter, JX_IO_ZERO_QUADS |
                              JX_IO_ZERO_HEXS | JX_IO_ZERO_PENTS_5 | JX_IO_ZERO_PENTS_6,
                              jx_io_format_bit(1) | jx_io_format_bit(2), JX_IO_VGRID_FORMAT_ERROR},
    {JX_FT_STL,     0,        jx_io_stl_read_adapter, jx_io_stl_write_adapter,
                                                           JX_IO_ZERO_ELEMENTS,
     jx_io_format_bit(1) | jx_io_format_bit(5),
     "*** ERROR 615 : STL surface grid files must use ASCII formatted or binary float file format ***"},
};

}  // namespace

const GridFileTypeRow* jx_io_grid_file_type_row(JxFileType Type_ID) {
  for (const GridFileTypeRow& row : kGridTable)
    if (row.Type_ID == Type_ID) return &row;
  return nullptr;
}

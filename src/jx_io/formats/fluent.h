// Fluent case files (write only): nodes, one fluid cell zone, one interior
// face zone and one boundary face zone per surface ID, ASCII section headers
// with binary data in the machine's own byte order.
#pragma once

#include <cstdio>
#include <string>

#include "jx_io/jx_io_call.h"
#include "jx_io/jx_io_grid.h"

// Writes g as a Fluent case file to the open stream.  Zone m is surface ID m
// (IDs must be 1..N without gaps), the interior zone N + 1, the fluid zone
// N + 2.  Boundary zones are named and typed from "<Case_Name>.fluent.bc" if
// it exists, else from "<Case_Name>.tags", else left as walls (or interior
// where Surf_Grid_BC_Flag says so).  Every face's right-hand normal points
// into its c0 cell; boundary faces are turned against their cell.
// Returns 0, or 1 after printing its line.
int jx_io_write_fluent_grid_file(FILE* stream, const std::string& Case_Name, const GridArrays& g);

// The same with a given system type name (the machine line and the Windows
// refusal depend on it) and machine byte order (1234 or 4321).
int jx_io_write_fluent_grid_file_for(const std::string& System_Name, int Machine_Byte_Order,
                                     FILE* stream, const std::string& Case_Name,
                                     const GridArrays& g);

// The zone type number of a boundary-condition name, or -1.
int jx_io_fluent_bc_type(const std::string& name);

// Grid table adapter: the dispatch's stream and case name.
int jx_io_fluent_write_adapter(const GridWriteCall& c, const GridArrays& g);

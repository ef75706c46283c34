// Standard CGNS layouts of other tools, read around the writer's own one.
//
// Adapted, each said in an informational line: a zone cell count of the
// cells of the highest dimension only; parent data (ignored); BAR_2 and
// NODE sections (skipped); MIXED sections (split by element type code, the
// faces of a section taking its ordinal as surface ID); a base of cell
// dimension 2 (a surface grid); several zones (read in order, volume ID =
// zone ordinal, nodes merged through their 1-to-1 vertex interfaces); zones
// without face sections whose BCs list vertices (the boundary: the exterior
// faces of their cells, outward, ID = ordinal of the first BC holding all
// the face's nodes, else the next ID).
#pragma once

#include "jx_io/jx_io_grid.h"

// Scans the open file fn.  Returns 0 with *part_layout 1 when the file is in
// the writer's own layout (read as such) or 0 when it needs the standard
// reading; 1 after the refusal line of a file neither reading takes (several
// bases, structured zones, quadratic or polyhedral sections, ...), followed
// by a line saying what the file holds.
int cgns_scan_standard(int fn, int* part_layout);

// Reads the open file fn (file_name for its size) in the standard layout,
// one pass as cgns_read_grid_file does.  report_lines 1 prints what was
// adapted (pass 1).  A boundary-only read gets all nodes (the boundary
// nodes of other tools' files need not come first): *bnd_node_value
// becomes 0.  Returns 0, or 1 after its error line.
int cgns_read_standard(int fn, const char* file_name, int pass, int report_lines,
                       int* bnd_node_value, GridArrays& g);

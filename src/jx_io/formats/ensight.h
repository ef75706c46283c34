// Ensight Gold files (written only), "C Binary" layout: the geometry file
// (case.egrid), one variable file per function variable
// (case.<name>.efunc), the case file (case.case) and a private node map
// (case.ensight.nmap) through which the geometry writer tells the function
// writer how nodes were distributed over the parts.
//
// Parts: for each surface ID in ascending order, one part of its trias and
// one of its quads (each only when there are such faces), holding only the
// nodes of its faces, numbered locally in grid order; then, with volume
// elements, the part "Entire Mesh" with all nodes and elements.
#pragma once

#include <cstdio>
#include <string>

#include "jx_io/jx_io_call.h"
#include "jx_io/jx_io_grid.h"

// Writes the geometry of g into file and creates case_name.ensight.nmap
// and case_name.case (the model line names the geometry file without its
// directory).  Returns 0, or 1 after the failing file's line, or an
// allocation number after its line.
int jx_io_write_ensight_grid_file(FILE* file, const std::string& case_name, const GridArrays& g);

// Writes one variable file per scalar and vector of f (3D), the values at
// the nodes of each part of the node map of the same case, and rewrites the
// case file with its variables.  Variable names become part of file names:
// characters other than letters, digits and "_+-." become "_", as does a
// leading ".".  Returns 0 or 1 after its line.
int jx_io_write_ensight_function_files(const std::string& case_name, const FuncData& f);

// Writer adapter of the grid file-type table.
int jx_io_ensight_write_adapter(const GridWriteCall& call, const GridArrays& g);

// A function variable name as it appears in file names and the case file.
std::string jx_io_ensight_variable_name(const Label21& label);

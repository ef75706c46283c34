// Grid records shared by every reader, edit and writer.
//
// Layering: the readers and writers (jx2, jx3, jx_io/formats, jx_cpp, cgns,
// mesh_jx_io) include this header of jx_io only, never a dispatch, driver or app
// header; the dispatch tables hold the adapters that call them.
//
// Conventions:
//  - counts are int; node numbers are 1-based ints;
//  - every array holds count + 1 entries, entry 0 is never used;
//  - an array that was not requested, or whose count is 0, is absent
//    (JxArray::present() is false); writers substitute their defaults;
//  - per-face arrays list the trias first, then the quads; per-element
//    arrays list tets, pyramids, prisms, hexes;
//  - element node order: pyramid base quad 1-2-5-4 with apex 3; prism trias
//    (1,2,3) and (4,5,6); hex bottom 1-2-3-4, top 5-6-7-8.
#pragma once

#include <array>

#include "jx/jx_alloc.h"

using Int2 = std::array<int, 2>;
using Int3 = std::array<int, 3>;
using Int4 = std::array<int, 4>;
using Int5 = std::array<int, 5>;
using Int6 = std::array<int, 6>;
using Int8 = std::array<int, 8>;
using Dbl2 = std::array<double, 2>;
using Dbl3 = std::array<double, 3>;
using Dbl6 = std::array<double, 6>;
// A function variable label: 20 characters and a terminator.
using Label21 = std::array<char, 21>;

// 3D grid.
struct GridArrays {
  int Number_of_Nodes = 0;
  int Number_of_Surf_Trias = 0;
  int Number_of_Surf_Quads = 0;
  int Number_of_Vol_Tets = 0;
  int Number_of_Vol_Pents_5 = 0;  // pyramids
  int Number_of_Vol_Pents_6 = 0;  // prisms
  int Number_of_Vol_Hexs = 0;
  int Number_of_BL_Vol_Tets = 0;
  int Number_of_Surf_Edges = 0;

  JxArray<Dbl3> Coordinates;
  JxArray<Int3> Surf_Tria_Connectivity;
  JxArray<Int4> Surf_Quad_Connectivity;
  JxArray<int> Surf_ID;                 // per face
  JxArray<int> Surf_Grid_BC_Flag;       // per face
  JxArray<int> Surf_Reconnection_Flag;  // per face, 0..7
  JxArray<Int4> Vol_Tet_Connectivity;
  JxArray<Int5> Vol_Pent_5_Connectivity;
  JxArray<Int6> Vol_Pent_6_Connectivity;
  JxArray<Int8> Vol_Hex_Connectivity;
  JxArray<int> Vol_ID;                  // per element
  JxArray<double> Initial_Normal_Spacing;  // per node
  JxArray<double> BL_Thickness;            // per node
  JxArray<Int2> Surf_Edge_Connectivity;
  JxArray<int> Surf_Edge_ID;

  // Set by the read dispatch when its node-number check found every node
  // used by a face, element or edge, so that the grid edit run right after
  // it need not look for unused nodes.  A caller that changes the
  // connectivity or the node count before the edit clears it.
  bool Every_Node_Used = false;
};

// True when the read found every node in use and nothing but faces uses
// nodes (no edges, no elements): every node is then a node of some face,
// and a surface writer needs no pass of its own to find the used ones.
inline bool jx_io_every_node_on_faces(const GridArrays& g) {
  return g.Every_Node_Used && g.Number_of_Surf_Edges == 0 && g.Number_of_Vol_Tets == 0 &&
         g.Number_of_Vol_Pents_5 == 0 && g.Number_of_Vol_Pents_6 == 0 && g.Number_of_Vol_Hexs == 0;
}

// 2D planar grid.  Bnd_Edge_Connectivity and Coordinates_2D are always
// allocated by the 2D allocation (count + 1 entries, even for count 0).
struct Grid2DArrays {
  int Number_of_Bnd_Edges = 0;
  int Number_of_Nodes = 0;
  int Number_of_Quads = 0;
  int Number_of_Trias = 0;

  JxArray<Int2> Bnd_Edge_Connectivity;
  JxArray<int> Bnd_Edge_Grid_BC_Flag;
  JxArray<int> Bnd_Edge_ID;
  JxArray<Int4> Quad_Connectivity;
  JxArray<Int3> Tria_Connectivity;
  JxArray<Dbl2> Coordinates_2D;
  JxArray<double> Initial_Normal_Spacing;
  JxArray<double> BL_Thickness;
};

// 3D node data (SNODE spacing or MNODE metric m11 m12 m13 m22 m23 m33).
struct NodeData3D {
  int Number_of_Nodes = 0;
  JxArray<Dbl3> Coordinates;
  JxArray<double> Spacing;
  JxArray<Dbl6> Metric;
};

// 2D node data (metric m11 m12 m22).
struct NodeData2D {
  int Number_of_Nodes = 0;
  JxArray<Dbl2> Coordinates;
  JxArray<double> Spacing;
  JxArray<Dbl3> Metric;
};

// Function data of dimension 2 or 3.  Value layout (see the function file
// formats): a variable with k components occupies one block of
// k * (nodes + 1) doubles.
struct FuncData {
  int Dimension = 3;
  int Number_of_Nodes = 0;
  int Number_of_Scalars = 0;
  int Number_of_Vectors = 0;
  int Number_of_Matrices = 0;
  int Number_of_Metrics = 0;
  JxArray<Label21> Scalar_Labels;
  JxArray<Label21> Vector_Labels;
  JxArray<Label21> Matrix_Labels;
  JxArray<Label21> Metric_Labels;
  JxArray<double> Scalar_Values;
  JxArray<double> Vector_Values;
  JxArray<double> Matrix_Values;
  JxArray<double> Metric_Values;
};

// Allocation routines.  A flag requests its array when it equals 1.  Arrays
// are left uninitialised; on failure the routine prints its line once and
// returns its number, leaving what was obtained with the caller.

// 3D grid arrays: 100609.
int jx_io_malloc_grid_arrays(int BL_Thickness_Flag, int Initial_Normal_Spacing_Flag,
                             int Surf_Grid_BC_Flag_Flag, int Surf_ID_Flag,
                             int Surf_Reconnection_Flag_Flag, int Vol_ID_Flag, GridArrays& g);
// 2D grid arrays: 100605.
int jx_io_malloc_2d_grid_arrays(int BL_Thickness_Flag, int Initial_Normal_Spacing_Flag,
                                int Bnd_Edge_Grid_BC_Flag_Flag, int Bnd_Edge_ID_Flag,
                                Grid2DArrays& g);
// 2D node arrays: 100606.
int jx_io_malloc_2d_node_arrays(int Spacing_Flag, int Metric_Flag, NodeData2D& n);
// 3D node arrays: 100610.
int jx_io_malloc_node_arrays(int Spacing_Flag, int Metric_Flag, NodeData3D& n);
// Function values: 100607.
int jx_io_malloc_func_values(FuncData& f);
// Function labels: 100608.
int jx_io_malloc_func_labels(FuncData& f);

// The first of count nodes (1-based, dim reals each, starting at node 1 of
// xyz) with a coordinate that is not finite (NaN or infinite), or 0.
int jx_io_first_nonfinite_node(const double* xyz, int count, int dim);

// The face extraction entry of the face-based writers of jx_io.
#include "jx_io/formats/cell_faces.h"

// Forwards every count and connectivity array, unchanged and in the same order, to
// jx_cpp_extract_cell_faces and returns its result. The face counts come back through the three
// int pointers, and the ID tables and face entries through the JxArray references. The Cobalt
// writer in this set reads the tria and quad arrays two entries per face and treats any nonzero
// result as a failed extraction.
int jx_io_extract_cell_faces(int Number_of_Surf_Quads, int Number_of_Surf_Trias,
                             int Number_of_Vol_Hexs, int Number_of_Vol_Pents_5,
                             int Number_of_Vol_Pents_6, int Number_of_Vol_Tets, const int* Surf_ID,
                             const Int4* Surf_Quad_Connectivity, const Int3* Surf_Tria_Connectivity,
                             const Int8* Vol_Hex_Connectivity, const Int5* Vol_Pent_5_Connectivity,
                             const Int6* Vol_Pent_6_Connectivity, const Int4* Vol_Tet_Connectivity,
                             int* Number_of_Tria_Faces, int* Number_of_Quad_Faces,
                             int* Number_of_Surf_IDs, JxArray<int>& Surf_ID_Value,
                             JxArray<int>& Surf_ID_Face_Count, JxArray<TriaFaceEntry>& Tria_Faces,
                             JxArray<QuadFaceEntry>& Quad_Faces) {
  return jx_cpp_extract_cell_faces(
      Number_of_Surf_Quads, Number_of_Surf_Trias, Number_of_Vol_Hexs, Number_of_Vol_Pents_5,
      Number_of_Vol_Pents_6, Number_of_Vol_Tets, Surf_ID, Surf_Quad_Connectivity,
      Surf_Tria_Connectivity, Vol_Hex_Connectivity, Vol_Pent_5_Connectivity,
      Vol_Pent_6_Connectivity, Vol_Tet_Connectivity, Number_of_Tria_Faces, Number_of_Quad_Faces,
      Number_of_Surf_IDs, Surf_ID_Value, Surf_ID_Face_Count, Tria_Faces, Quad_Faces);
}

#!/usr/bin/python3
"""Prints what VTK's CGNS reader finds in a file: the points and the cells
of each VTK cell type, summed over all blocks."""
import sys
from collections import Counter

import vtk

reader = vtk.vtkCGNSReader()
reader.SetFileName(sys.argv[1])
reader.UpdateInformation()
reader.EnableAllBases()
reader.Update()
points = 0
cells = Counter()
it = reader.GetOutput().NewIterator()
it.InitTraversal()
while not it.IsDoneWithTraversal():
    ds = it.GetCurrentDataObject()
    points += ds.GetNumberOfPoints()
    for i in range(ds.GetNumberOfCells()):
        cells[ds.GetCellType(i)] += 1
    it.GoToNextItem()
names = {vtk.VTK_TRIANGLE: "tria", vtk.VTK_QUAD: "quad", vtk.VTK_TETRA: "tet",
         vtk.VTK_PYRAMID: "pyramid", vtk.VTK_WEDGE: "prism", vtk.VTK_HEXAHEDRON: "hex"}
print("points", points)
for t, n in sorted(cells.items()):
    print(names.get(t, "type%d" % t), n)

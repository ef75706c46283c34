#!/usr/bin/python3
"""polyMesh files written by jx_convert, checked by OpenFOAM and VTK.

For each grid (one tet, and the mixed example block with every cell kind):
  - checkMesh on the case reports "Mesh OK.";
  - VTK's OpenFOAM reader finds the grid's cells and one patch per surface
    ID holding that ID's faces;
  - gmshToFoam, given the same grid as a gmsh 2.2 file written by meshio,
    makes the same number of faces and internal faces.

usage: foam_interop.py JX_CONVERT SOURCE_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

JX, SRC = sys.argv[1], sys.argv[2]
ENV = dict(os.environ, WM_PROJECT_DIR="/usr/share/openfoam")
ONE_TET = """4 4 0 1 0 0 0
0 0 0
1 0 0
0 0 1
0 1 0
1 2 3
1 3 4
1 4 2
2 4 3
1 2 3 4
1 2 4 3
"""
failures = []


def fail(msg):
    failures.append(msg)
    print("FAIL:", msg)


def parse_ugrid(text):
    v = text.split()
    n, t, q, tets, pyr, pri, hexs = (int(x) for x in v[:7])
    at = 7 + 3 * n + 3 * t + 4 * q
    ids = [int(x) for x in v[at:at + t + q]]
    return tets + pyr + pri + hexs, ids


def note(path):
    with open(path) as f:
        m = re.search(r"nFaces:\s*(\d+)\s+nInternalFaces:\s*(\d+)", f.read())
    return (int(m.group(1)), int(m.group(2))) if m else None


def run(cmd, cwd):
    return subprocess.run(cmd, cwd=cwd, env=ENV, capture_output=True, text=True)


def check_grid(name, ugrid_text, tmp):
    cells, ids = parse_ugrid(ugrid_text)
    work = os.path.join(tmp, name)
    case = os.path.join(work, "case")
    shutil.copytree(os.path.join(SRC, "tests/data/foam_case"), case)
    os.makedirs(os.path.join(case, "constant/polyMesh"))
    with open(os.path.join(work, "grid.ugrid"), "w") as f:
        f.write(ugrid_text)
    r = run([JX, "grid.ugrid", "case/constant/polyMesh/grid.foam"], work)
    if r.returncode != 0:
        fail(f"{name}: jx_convert failed: {r.stderr}")
        return
    if os.path.exists(os.path.join(case, "constant/polyMesh/grid.foam")):
        fail(f"{name}: the nominal output name was written")

    r = run(["checkMesh", "-case", case], work)
    if r.returncode != 0 or "Mesh OK." not in r.stdout:
        fail(f"{name}: checkMesh did not report Mesh OK:\n{r.stdout[-3000:]}")

    # VTK's reader: cells and patch sizes.
    import vtk
    open(os.path.join(case, "case.foam"), "w").close()
    rd = vtk.vtkOpenFOAMReader()
    rd.SetFileName(os.path.join(case, "case.foam"))
    rd.UpdateInformation()
    for i in range(rd.GetNumberOfPatchArrays()):
        rd.SetPatchArrayStatus(rd.GetPatchArrayName(i), 1)
    rd.Update()
    out = rd.GetOutput()
    found_cells, patches = None, {}
    it = out.NewIterator()
    it.InitTraversal()
    while not it.IsDoneWithTraversal():
        block = it.GetCurrentDataObject()
        label = it.GetCurrentMetaData().Get(vtk.vtkCompositeDataSet.NAME())
        if label == "internalMesh":
            found_cells = block.GetNumberOfCells()
        else:
            patches[label] = block.GetNumberOfCells()
        it.GoToNextItem()
    if found_cells != cells:
        fail(f"{name}: VTK finds {found_cells} cells, the grid has {cells}")
    want = {}
    for i in ids:
        key = "fixedWalls" if len(set(ids)) == 1 else f"fixedWalls_{i}"
        want[key] = want.get(key, 0) + 1
    if patches != want:
        fail(f"{name}: VTK patches {sorted(patches.items())}, expected {sorted(want.items())}")

    # The same grid through gmshToFoam.
    import meshio
    m = meshio.read(os.path.join(work, "grid.ugrid"))
    phys = []
    for block, data in zip(m.cells, m.cell_data.get("ugrid:ref", [])):
        phys.append([int(x) for x in data])
    m2 = meshio.Mesh(m.points, m.cells,
                     cell_data={"gmsh:physical": phys, "gmsh:geometrical": phys})
    gcase = os.path.join(work, "gcase")
    shutil.copytree(os.path.join(SRC, "tests/data/foam_case"), gcase)
    meshio.write(os.path.join(work, "grid.msh"), m2, file_format="gmsh22", binary=False)
    r = run(["gmshToFoam", "-case", gcase, os.path.join(work, "grid.msh")], work)
    if r.returncode != 0:
        fail(f"{name}: gmshToFoam failed: {r.stdout[-2000:]} {r.stderr[-2000:]}")
        return
    ours = note(os.path.join(case, "constant/polyMesh/owner"))
    theirs = note(os.path.join(gcase, "constant/polyMesh/owner"))
    if ours is None or theirs is None or ours != theirs:
        fail(f"{name}: faces/internal faces {ours}, gmshToFoam {theirs}")


with tempfile.TemporaryDirectory() as tmp:
    check_grid("one_tet", ONE_TET, tmp)
    with open(os.path.join(SRC, "examples/mixed_block.ugrid")) as f:
        check_grid("mixed_block", f.read(), tmp)

if failures:
    sys.exit(1)
print("polyMesh interop: all checks passed")

#!/usr/bin/python3
"""GAMBIT neutral files written by jx_convert, read by independent tools.

usage: gambit_interop.py vtk|foam <jx_convert> <grid.ugrid> <work dir>

vtk:  VTK's GAMBIT reader reads the file without any error or warning
      output and gives the grid's cells (kind and corner coordinates, in
      element order) and nodes; every cell has a positive volume once its
      GAMBIT node order is put in VTK's (the reader keeps the file's order).
foam: OpenFOAM's gambitToFoam converts the file and checkMesh reports
      "Mesh OK."; every patch holds exactly the boundary faces of its set
      (same size, same corner coordinates).  gambitToFoam cannot read set
      names holding blanks, so the blanks of the 32-column name field are
      turned into "_" first.

Prints one summary line and exits 0, or prints what differs and exits 1.
"""
import os
import re
import subprocess
import sys


def fail(msg):
    print("FAIL: " + msg)
    sys.exit(1)


def read_ugrid(path):
    tok = open(path).read().split()
    at = 0

    def take(n, conv):
        nonlocal at
        v = [conv(t) for t in tok[at:at + n]]
        at += n
        return v

    nodes, trias, quads, tets, pyrs, pris, hexs = take(7, int)
    xyz = [tuple(take(3, float)) for _ in range(nodes)]
    conn = lambda n, k: [take(k, int) for _ in range(n)]
    g = {"xyz": xyz, "tria": conn(trias, 3), "quad": conn(quads, 4)}
    g["id"] = take(trias + quads, int)
    g["tet"], g["pyr"], g["pri"], g["hex"] = conn(tets, 4), conn(pyrs, 5), conn(pris, 6), conn(hexs, 8)
    return g


def corners(xyz, nodes):
    """A cell or face as the sorted coordinates of its corners (1-based nodes)."""
    return tuple(sorted(tuple(round(c, 9) for c in xyz[n - 1]) for n in nodes))


def convert(jx, grid, work, name):
    out = os.path.join(work, name)
    r = subprocess.run([jx, grid, out], capture_output=True, text=True)
    if r.returncode != 0:
        fail("jx_convert failed: " + r.stdout + r.stderr)
    return out


def check_vtk(jx, grid, work):
    import vtk
    from vtk.util import numpy_support as ns

    g = read_ugrid(grid)
    path = convert(jx, grid, work, "grid.gambit")
    messages = vtk.vtkStringOutputWindow()
    vtk.vtkOutputWindow.SetInstance(messages)
    reader = vtk.vtkGAMBITReader()
    reader.SetFileName(path)
    reader.Update()
    if messages.GetOutput().strip():
        fail("VTK printed: " + messages.GetOutput())
    ug = reader.GetOutput()

    expected = []
    for kind, vtk_type in (("tet", 10), ("pyr", 14), ("pri", 13), ("hex", 12)):
        expected += [(vtk_type, corners(g["xyz"], e)) for e in g[kind]]
    if ug.GetNumberOfPoints() != len(g["xyz"]):
        fail("points %d, expected %d" % (ug.GetNumberOfPoints(), len(g["xyz"])))
    if ug.GetNumberOfCells() != len(expected):
        fail("cells %d, expected %d" % (ug.GetNumberOfCells(), len(expected)))

    # GAMBIT node order -> VTK node order of the same cell.
    to_vtk = {10: [0, 1, 2, 3], 14: [0, 1, 3, 2, 4], 13: [0, 2, 1, 3, 5, 4],
              12: [0, 1, 3, 2, 4, 5, 7, 6]}
    pts = ug.GetPoints()
    fixed = vtk.vtkUnstructuredGrid()
    fixed.SetPoints(pts)
    for i in range(ug.GetNumberOfCells()):
        cell = ug.GetCell(i)
        ids = [cell.GetPointId(j) for j in range(cell.GetNumberOfPoints())]
        t = ug.GetCellType(i)
        got = (t, tuple(sorted(tuple(round(c, 9) for c in pts.GetPoint(k)) for k in ids)))
        if got != expected[i]:
            fail("cell %d: %s, expected %s" % (i + 1, got, expected[i]))
        fixed.InsertNextCell(t, len(ids), [ids[k] for k in to_vtk[t]])
    sizes = vtk.vtkCellSizeFilter()
    sizes.SetInputData(fixed)
    sizes.ComputeVolumeOn()
    sizes.Update()
    vol = ns.vtk_to_numpy(sizes.GetOutput().GetCellData().GetArray("Volume"))
    bad = [i + 1 for i, v in enumerate(vol) if not v > 0]
    if bad:
        fail("cells without positive volume: %s" % bad[:10])
    print("VTK GAMBIT reader: %d cells, %d points, volumes positive" %
          (ug.GetNumberOfCells(), ug.GetNumberOfPoints()))


def foam_list(text):
    """The entries of an OpenFOAM list file: the lines between the list's
    outer parentheses."""
    body = text[text.index("(", text.index("\n", text.index("}"))) + 1:text.rindex(")")]
    return [l.strip() for l in body.strip().splitlines() if l.strip()]


def check_foam(jx, grid, work):
    g = read_ugrid(grid)
    path = convert(jx, grid, work, "grid.gambit")
    case = os.path.join(work, "case")
    os.makedirs(os.path.join(case, "system"))
    os.makedirs(os.path.join(case, "constant"))
    head = "FoamFile { version 2.0; format ascii; class dictionary; object %s; }\n"
    files = {
        "controlDict": "application simpleFoam; startFrom startTime; startTime 0; stopAt endTime;"
                       " endTime 1; deltaT 1; writeControl timeStep; writeInterval 1;"
                       " writeFormat ascii; writePrecision 17; writeCompression off;\n",
        "fvSchemes": "ddtSchemes { default steadyState; } gradSchemes { default Gauss linear; }"
                     " divSchemes { default none; } laplacianSchemes { default Gauss linear"
                     " corrected; } interpolationSchemes { default linear; } snGradSchemes"
                     " { default corrected; }\n",
        "fvSolution": "",
    }
    for name, body in files.items():
        with open(os.path.join(case, "system", name), "w") as f:
            f.write(head % name + body)
    # Set names: blanks of the name field become "_".
    sets = []
    with open(path) as src, open(os.path.join(case, "grid.neu"), "w") as dst:
        for line in src:
            if line.startswith("BOUNDARY SURFACE"):
                name = line[:32].replace(" ", "_")
                m = re.match(r"BOUNDARY_SURFACE_+(-?\d+)_(TRIAS|QUADS)", name)
                sets.append((name, int(m.group(1)), m.group(2), int(line[42:52])))
                line = name + line[32:]
            dst.write(line)
    env = "source /usr/share/openfoam/etc/bashrc >/dev/null 2>&1 || true; "
    for cmd in ("gambitToFoam grid.neu", "checkMesh"):
        r = subprocess.run(["bash", "-c", env + cmd], cwd=case, capture_output=True, text=True)
        if r.returncode != 0:
            fail(cmd + " failed:\n" + r.stdout[-3000:] + r.stderr[-3000:])
    if "Mesh OK." not in r.stdout:
        fail("checkMesh:\n" + r.stdout[-3000:])

    mesh = os.path.join(case, "constant", "polyMesh")
    points = [tuple(float(v) for v in l.strip("()").split())
              for l in foam_list(open(os.path.join(mesh, "points")).read())]
    faces = [[int(v) + 1 for v in l[l.index("(") + 1:-1].split()]
             for l in foam_list(open(os.path.join(mesh, "faces")).read())]
    boundary = open(os.path.join(mesh, "boundary")).read()
    patches = re.findall(r"(\S+)\s*\{[^}]*?nFaces\s+(\d+);\s*startFace\s+(\d+);", boundary)
    found = {name: (int(n), int(s)) for name, n, s in patches}
    trias = len(g["tria"])
    for name, sid, kind, count in sets:
        if name not in found:
            fail("no patch " + name)
        n, start = found[name]
        if n != count:
            fail("patch %s has %d faces, set %d" % (name, n, count))
        got = sorted(corners(points, f) for f in faces[start:start + n])
        if kind == "TRIAS":
            want = [corners(g["xyz"], t) for t, i in zip(g["tria"], g["id"]) if i == sid]
        else:
            want = [corners(g["xyz"], q) for q, i in zip(g["quad"], g["id"][trias:]) if i == sid]
        if got != sorted(want):
            fail("patch %s does not hold the faces of its set: %s" % (name, [x for x in got if x not in want][:3]))
    if len(found) != len(sets):
        fail("patches %s, sets %s" % (sorted(found), [s[0] for s in sets]))
    print("gambitToFoam + checkMesh: Mesh OK, %d patches equal to their sets" % len(sets))


def main():
    mode, jx, grid, work = sys.argv[1:5]
    {"vtk": check_vtk, "foam": check_foam}[mode](jx, grid, work)


if __name__ == "__main__":
    main()

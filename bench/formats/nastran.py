"""NASTRAN deck rows: writing a deck from lb8, reading gmsh's small-field deck
and reading our own deck, each against gmsh (and meshio for writing) on the
same grid in the same run.

Peer inputs are prepared untimed: gmsh gets the grid as .mesh (its fastest
input) and writes its small-field deck from it; meshio converts the lb8 file.
"""
import os
import subprocess

from __main__ import arrays_mb, ratio, fmt

MESHIO_TO_BDF = r"""
import sys, meshio
m = meshio.read(sys.argv[1], file_format="ugrid")
m = meshio.Mesh(m.points, [(c.type, c.data) for c in m.cells])
meshio.write(sys.argv[2], m, file_format="nastran")
"""

GRIDS = {"smoke": [("mixed", 6)], "1M": [("tet", 55)], "6M": [("tet", 100)]}


def prepare(bench, cmd, output):
    path = os.path.join(bench.work, output)
    if not os.path.exists(path):
        r = subprocess.run(cmd, cwd=bench.work, capture_output=True, text=True)
        if r.returncode != 0 or not os.path.exists(path):
            bench.failures.append("nastran prep %s: %s" % (" ".join(cmd), r.stderr.strip()[-300:]))
            return False
    return True


def run(bench, sizes, emit, checks):
    emit("## NASTRAN decks")
    emit()
    emit("| grid | conversion | jx wall s | jx cpu s | peak MB | arrays MB | peak/arrays | "
         "gmsh wall s | gmsh/jx wall | gmsh/jx cpu | meshio wall s | meshio/jx wall | "
         "meshio/jx cpu | targets |")
    emit("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    for size in sizes:
        for kind, n in GRIDS.get(size, []):
            stem, names = bench.generate(kind, n, ascii=False)
            lb8 = names["lb8"]
            counts = bench.header_counts(os.path.join(bench.work, lb8))
            grid = "%s %s (%d nodes, %d cells)" % (size, kind, counts[0], sum(counts[3:]))
            amb = arrays_mb(counts, False)

            # Untimed inputs.
            mesh = stem + ".mesh"
            ours = stem + ".bdf"
            gmsh_deck = stem + "_gmsh.bdf"
            prepare(bench, [bench.jx, lb8, mesh], mesh)
            prepare(bench, [bench.jx, lb8, ours], ours)
            if bench.gmsh:
                prepare(bench, [bench.gmsh, mesh, "-0", "-setnumber", "Mesh.BdfFieldFormat", "1",
                                "-o", gmsh_deck], gmsh_deck)

            rows = [
                ("lb8 -> .bdf", [lb8, "w.bdf"],
                 [bench.gmsh, mesh, "-0", "-setnumber", "Mesh.BdfFieldFormat", "1", "-o",
                  "g.bdf"], "g.bdf", True),
                ("gmsh small-field .bdf -> lb8", [gmsh_deck, "r.lb8.ugrid"],
                 [bench.gmsh, gmsh_deck, "-0", "-format", "msh22", "-o", "g1.msh"], "g1.msh",
                 False),
                ("our .bdf -> lb8", [ours, "o.lb8.ugrid"],
                 [bench.gmsh, ours, "-0", "-format", "msh22", "-o", "g2.msh"], "g2.msh", False),
            ]
            for label, jx_args, gmsh_cmd, gmsh_out, with_meshio in rows:
                if not bench.gmsh and jx_args[0] == gmsh_deck:
                    continue
                programs = {"jx": ([bench.jx] + jx_args, [jx_args[1]])}
                if bench.gmsh:
                    programs["gmsh"] = (gmsh_cmd, [gmsh_out])
                if bench.meshio and with_meshio:
                    programs["meshio"] = ([bench.python, "-c", MESHIO_TO_BDF, lb8, "m.bdf"],
                                          ["m.bdf"])
                res = bench.measure(programs)
                jx = res.get("jx")
                jx_t, jx_peak, jx_c = (jx[0], jx[1], jx[2]) if jx else (None, None, None)
                gm = res.get("gmsh")
                me = res.get("meshio")
                r_gmsh = ratio(gm[0] if gm else None, jx_t)
                r_gmsh_c = ratio(gm[2] if gm else None, jx_c)
                r_mesh = ratio(me[0] if me else None, jx_t)
                r_mesh_c = ratio(me[2] if me else None, jx_c)
                r_mem = ratio(jx_peak, amb)
                # Targets hold for the real sizes; the smoke grid only shows
                # that every program runs.
                targets = ["gmsh/jx >= 10", "peak/arrays <= 1.3"]
                if with_meshio:
                    targets.append("meshio/jx >= 30")
                if size != "smoke":
                    checks.append((grid + " " + label + " gmsh/jx", r_gmsh, r_gmsh_c, 10.0, "min"))
                    checks.append((grid + " " + label + " peak/arrays", r_mem, None, 1.3, "max"))
                    if with_meshio:
                        checks.append((grid + " " + label + " meshio/jx", r_mesh, r_mesh_c, 30.0,
                                       "min"))
                emit("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
                    grid, label, fmt(jx_t), fmt(jx_c), fmt(jx_peak, 0), fmt(amb, 0), fmt(r_mem, 2),
                    fmt(gm[0] if gm else None), fmt(r_gmsh, 1), fmt(r_gmsh_c, 1),
                    fmt(me[0] if me else None), fmt(r_mesh, 1), fmt(r_mesh_c, 1),
                    ", ".join(targets)))

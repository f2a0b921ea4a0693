#!/usr/bin/python3
"""The cut-plane peer: VTK's vtkCutter through the same Kuhn cubes of P1 tetrahedra that
bench/engine/CutPlaneBench cuts (6 n^3 cells, planes z = 0.47 and x + y + z = 1.4), timed as
the best of a few rounds, per source cell. Run beside CutPlaneBench and compare the per-cell
times as a ratio:

  /usr/bin/python3 bench/peers/cut_vs_vtk.py 26 55
  build/bench/CutPlaneBench --benchmark_filter='order:1'
"""
import sys
import time

import numpy as np
from vtkmodules.util.numpy_support import numpy_to_vtk, numpy_to_vtkIdTypeArray
from vtkmodules.vtkCommonCore import vtkPoints
from vtkmodules.vtkCommonDataModel import VTK_TETRA, vtkCellArray, vtkPlane, vtkUnstructuredGrid
from vtkmodules.vtkFiltersCore import vtkCutter


def kuhn_cube(n):
    g = np.arange(n + 1) / n
    z, y, x = np.meshgrid(g, g, g, indexing="ij")
    points = np.column_stack([x.ravel(), y.ravel(), z.ravel()])

    def node(i, j, k):
        return (k * (n + 1) + j) * (n + 1) + i

    i, j, k = np.meshgrid(np.arange(n), np.arange(n), np.arange(n), indexing="ij")
    i, j, k = i.ravel(), j.ravel(), k.ravel()
    tets = []
    for p in ((0, 1, 2), (0, 2, 1), (1, 0, 2), (1, 2, 0), (2, 0, 1), (2, 1, 0)):
        x = [i.copy(), j.copy(), k.copy()]
        v = [node(*x)]
        for s in range(3):
            x[p[s]] = x[p[s]] + 1
            v.append(node(*x))
        tets.append(np.column_stack(v))
    cells = np.vstack(tets)
    grid = vtkUnstructuredGrid()
    pts = vtkPoints()
    pts.SetData(numpy_to_vtk(points, deep=True))
    grid.SetPoints(pts)
    conn = np.column_stack([np.full(len(cells), 4), cells]).astype(np.int64).ravel()
    array = vtkCellArray()
    array.SetCells(len(cells), numpy_to_vtkIdTypeArray(conn, deep=True))
    grid.SetCells(VTK_TETRA, array)
    return grid, len(cells)


def cut(grid, normal, origin):
    plane = vtkPlane()
    plane.SetNormal(*normal)
    plane.SetOrigin(*origin)
    cutter = vtkCutter()
    cutter.SetCutFunction(plane)
    cutter.SetInputData(grid)
    cutter.Update()
    return cutter.GetOutput().GetNumberOfCells()


def main():
    sizes = [int(a) for a in sys.argv[1:]] or [26, 55]
    planes = {"z=0.47": ((0, 0, 1), (0, 0, 0.47)), "x+y+z=1.4": ((1, 1, 1), (1.4 / 3, 1.4 / 3, 1.4 / 3))}
    print(f"{'n':>4} {'cells':>9} {'plane':>10} {'triangles':>9} {'best ms':>8} {'ns/cell':>8}")
    for n in sizes:
        grid, count = kuhn_cube(n)
        for name, (normal, origin) in planes.items():
            best, triangles = 1e300, 0
            for _ in range(3):
                t = time.perf_counter()
                triangles = cut(grid, normal, origin)
                best = min(best, time.perf_counter() - t)
            print(f"{n:>4} {count:>9} {name:>10} {triangles:>9} {best * 1e3:>8.1f} {best / count * 1e9:>8.1f}")


if __name__ == "__main__":
    main()

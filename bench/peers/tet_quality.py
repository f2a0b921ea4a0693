#!/usr/bin/env python3
"""The 3D meshing benchmarks' one reader: reads tetrahedral meshes with meshio (a .msh, .mesh
or .vtk file, or the .node/.ele pair of a base name given without a suffix) and prints for
each the tetrahedron count, the smallest dihedral angle in degrees, the share of slivers (a
dihedral angle below 10 degrees) and the total volume, measured the same way for every
mesher."""
import contextlib
import os
import sys

import meshio
import numpy as np


def read(path):
    if not os.path.splitext(path)[1] or not os.path.exists(path):
        path += ".ele"
    # meshio's readers may print notes; the measures alone go to standard output.
    with contextlib.redirect_stdout(sys.stderr):
        mesh = meshio.read(path)
    tets = [block.data for block in mesh.cells if block.type == "tetra"]
    tets = np.concatenate(tets) if tets else np.zeros((0, 4), dtype=np.int64)
    return np.asarray(mesh.points, dtype=float)[:, :3], tets


def dihedrals(xyz, tets):
    p = xyz[tets]  # (m, 4, 3)
    normals = []
    for k in range(4):
        a, b, d = p[:, (k + 1) % 4], p[:, (k + 2) % 4], p[:, (k + 3) % 4]
        w = np.cross(b - a, d - a)
        side = np.einsum("ij,ij->i", w, p[:, k] - a)
        w = w * np.where(side > 0, -1.0, 1.0)[:, None]  # outward
        normals.append(w / np.linalg.norm(w, axis=1)[:, None])
    least = np.full(len(tets), 180.0)
    for i in range(4):
        for j in range(i + 1, 4):
            dot = np.clip(np.einsum("ij,ij->i", normals[i], normals[j]), -1, 1)
            least = np.minimum(least, 180 - np.degrees(np.arccos(dot)))
    volume = np.abs(np.einsum("ij,ij->i", np.cross(p[:, 1] - p[:, 0], p[:, 2] - p[:, 0]), p[:, 3] - p[:, 0])) / 6
    return least, volume.sum()


def main():
    for path in sys.argv[1:]:
        xyz, tets = read(path)
        least, volume = dihedrals(xyz, tets)
        print(f"{len(tets)} {least.min():.6g} {np.mean(least < 10):.6f} {volume:.12f}")


if __name__ == "__main__":
    main()

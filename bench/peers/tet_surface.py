#!/usr/bin/env python3
"""Writes the boundary of a tetrahedral mesh (its faces that belong to one tetrahedron only)
as a tetgen .poly file and an STL file, so that the peer meshers fill the very triangles the
engine's mesh was grown from.

usage: tet_surface.py MESH OUT_BASE   (writes OUT_BASE.poly and OUT_BASE.stl)"""
import sys

import meshio
import numpy as np

from tet_quality import read


def boundary(tets):
    faces = np.concatenate([tets[:, [1, 2, 3]], tets[:, [0, 3, 2]], tets[:, [0, 1, 3]], tets[:, [0, 2, 1]]])
    key = np.sort(faces, axis=1)
    _, first, count = np.unique(key, axis=0, return_index=True, return_counts=True)
    return faces[first[count == 1]]


def main():
    xyz, tets = read(sys.argv[1])
    out = sys.argv[2]
    tri = boundary(tets)
    used, tri = np.unique(tri, return_inverse=True)
    tri = tri.reshape(-1, 3)
    points = xyz[used]
    with open(out + ".poly", "w") as f:
        f.write(f"{len(points)} 3 0 0\n")
        for i, (x, y, z) in enumerate(points, 1):
            f.write(f"{i} {x:.17g} {y:.17g} {z:.17g}\n")
        f.write(f"{len(tri)} 0\n")
        for a, b, c in tri + 1:
            f.write(f"1\n3 {a} {b} {c}\n")
        f.write("0\n0\n")
    meshio.write_points_cells(out + ".stl", points, [("triangle", tri)], file_format="stl", binary=False)
    print(len(tri))


if __name__ == "__main__":
    main()

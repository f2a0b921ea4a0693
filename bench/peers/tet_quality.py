#!/usr/bin/env python3
"""The 3D refinement benchmark's one reader: reads a tetrahedral mesh in the .node/.ele text
format (the peer mesher's output and the engine's benchmark dump; '#' starts a comment; node
numbers from 0 or 1) and prints the tetrahedron count, the smallest dihedral angle in degrees,
the share of slivers (a dihedral angle below 10 degrees) and the total volume, measured the
same way for every mesher."""
import sys

import numpy as np


def rows(path):
    out = []
    with open(path) as f:
        for line in f:
            line = line.split("#", 1)[0].split()
            if line:
                out.append(line)
    return out


def read(base):
    nodes = rows(base + ".node")
    n = int(nodes[0][0])
    ids = np.array([int(r[0]) for r in nodes[1:1 + n]])
    xyz = np.array([[float(v) for v in r[1:4]] for r in nodes[1:1 + n]])
    where = np.zeros(ids.max() + 1, dtype=np.int64)
    where[ids] = np.arange(n)
    cells = rows(base + ".ele")
    m = int(cells[0][0])
    tets = np.array([[int(v) for v in r[1:5]] for r in cells[1:1 + m]])
    return xyz, where[tets]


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
    for base in sys.argv[1:]:
        xyz, tets = read(base)
        least, volume = dihedrals(xyz, tets)
        print(f"{len(tets)} {least.min():.4f} {np.mean(least < 10):.6f} {volume:.12f}")


if __name__ == "__main__":
    main()

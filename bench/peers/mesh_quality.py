#!/usr/bin/env python3
"""The meshing benchmark's one reader: reads a triangle mesh in gmsh's ASCII format 2 or in the
plain "nv nt nbe / vertices / triangles" format (the peer's savemesh and the engine's benchmark
dump), and prints the triangle count, the smallest angle in degrees and the size ratio
sqrt(largest / smallest triangle area), measured the same way for every mesher."""
import math
import sys


def read_gmsh(lines):
    nodes, tris = {}, []
    i = 0
    while i < len(lines):
        word = lines[i].strip()
        if word == "$Nodes":
            n = int(lines[i + 1])
            for line in lines[i + 2:i + 2 + n]:
                f = line.split()
                nodes[int(f[0])] = (float(f[1]), float(f[2]))
            i += n + 2
        elif word == "$Elements":
            n = int(lines[i + 1])
            for line in lines[i + 2:i + 2 + n]:
                f = line.split()
                if f[1] == "2":
                    tags = int(f[2])
                    tris.append([int(v) for v in f[3 + tags:6 + tags]])
            i += n + 2
        else:
            i += 1
    return nodes, tris


def read_plain(lines):
    nv, nt = (int(w) for w in lines[0].split()[:2])
    nodes = {}
    for k in range(nv):
        f = lines[1 + k].split()
        nodes[k + 1] = (float(f[0]), float(f[1]))
    tris = [[int(w) for w in lines[1 + nv + k].split()[:3]] for k in range(nt)]
    return nodes, tris


def measure(path):
    with open(path) as f:
        lines = f.read().splitlines()
    nodes, tris = read_gmsh(lines) if lines and lines[0].startswith("$MeshFormat") else read_plain(lines)
    least, lo, hi = 180.0, math.inf, 0.0
    for t in tris:
        p = [nodes[v] for v in t]
        area = 0.5 * abs((p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[1][1] - p[0][1]) * (p[2][0] - p[0][0]))
        lo, hi = min(lo, area), max(hi, area)
        for j in range(3):
            a, b, c = p[j], p[(j + 1) % 3], p[(j + 2) % 3]
            ux, uy, vx, vy = b[0] - a[0], b[1] - a[1], c[0] - a[0], c[1] - a[1]
            cosine = (ux * vx + uy * vy) / math.sqrt((ux * ux + uy * uy) * (vx * vx + vy * vy))
            least = min(least, math.degrees(math.acos(max(-1.0, min(1.0, cosine)))))
    ratio = math.sqrt(hi / lo) if lo > 0 else 0.0
    return len(tris), least, ratio


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: mesh_quality.py MESHFILE")
    count, angle, ratio = measure(sys.argv[1])
    print(f"{count} {angle:.2f} {ratio:.3f}")

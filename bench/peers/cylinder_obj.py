#!/usr/bin/env python3
"""Writes a closed cylinder surface (axis z, radius R, from z = 0 to z = H) as an OBJ file in
the groups 'bottom', 'top' and 'wall', every triangle wound counter-clockwise seen from
outside, and the same triangles as a .off file for tetgen. The wall has M segments round and
as many layers as keep its quads near square; each cap is a set of concentric rings whose
spacing matches the wall's, so the whole surface has one spacing h = 2 pi R / M.

usage: cylinder_obj.py M OUT_BASE [R H]   (writes OUT_BASE.obj and OUT_BASE.off)"""
import math
import sys


def cap_rings(m, radius):
    """Rings from the rim inwards: (radius, segments), the last a single centre point."""
    h = 2 * math.pi * radius / m
    count = max(1, round(radius / h))
    rings = []
    for i in range(count):
        r = radius * (count - i) / count
        rings.append((r, max(3, round(m * (count - i) / count))))
    rings.append((0.0, 1))
    return rings


def build(m, radius, height):
    points, groups = [], {"bottom": [], "top": [], "wall": []}
    h = 2 * math.pi * radius / m
    layers = max(1, round(height / h))

    def add(x, y, z):
        points.append((x, y, z))
        return len(points)

    # Wall: layer k is the rim ring at z = k H / layers; the two rims are shared with the caps.
    wall = []
    for k in range(layers + 1):
        z = height * k / layers
        wall.append([add(radius * math.cos(2 * math.pi * j / m), radius * math.sin(2 * math.pi * j / m), z)
                     for j in range(m)])
    for k in range(layers):
        lo, hi = wall[k], wall[k + 1]
        for j in range(m):
            a, b, c, d = lo[j], lo[(j + 1) % m], hi[(j + 1) % m], hi[j]
            groups["wall"] += [(a, b, c), (a, c, d)]

    for name, z, rim in (("bottom", 0.0, wall[0]), ("top", height, wall[-1])):
        rings = cap_rings(m, radius)
        ids = [rim]
        for r, n in rings[1:]:
            ids.append([add(r * math.cos(2 * math.pi * j / n), r * math.sin(2 * math.pi * j / n), z)
                        for j in range(n)])
        tris = []
        for outer, inner in zip(ids, ids[1:]):
            no, ni = len(outer), len(inner)
            if ni == 1:
                tris += [(outer[j], outer[(j + 1) % no], inner[0]) for j in range(no)]
                continue
            # March round both rings by angle, always advancing the ring whose next point
            # comes first, so the strip between them is a fan-free band of triangles.
            i = j = 0
            while i < no or j < ni:
                ao = (i + 1) / no
                ai = (j + 1) / ni
                if j >= ni or (i < no and ao <= ai):
                    tris.append((outer[i % no], outer[(i + 1) % no], inner[j % ni]))
                    i += 1
                else:
                    tris.append((outer[i % no], inner[(j + 1) % ni], inner[j % ni]))
                    j += 1
        # Seen from outside the top is seen from +z (counter-clockwise as built); the bottom
        # is seen from -z, so its triangles are reversed.
        if name == "bottom":
            tris = [(a, c, b) for a, b, c in tris]
        groups[name] = tris
    return points, groups


def main():
    m = int(sys.argv[1])
    out = sys.argv[2]
    radius = float(sys.argv[3]) if len(sys.argv) > 3 else 1.0
    height = float(sys.argv[4]) if len(sys.argv) > 4 else 2.0
    points, groups = build(m, radius, height)
    with open(out + ".obj", "w") as f:
        f.write(f"# closed cylinder, radius {radius:g}, height {height:g}, {m} segments round\n")
        f.writelines(f"v {x:.15g} {y:.15g} {z:.15g}\n" for x, y, z in points)
        # Each group is named under its object, as the importer reads an "o" line first.
        for name, tris in groups.items():
            f.write(f"o cylinder\ng {name}\n")
            f.writelines(f"f {a} {b} {c}\n" for a, b, c in tris)
    every = [t for tris in groups.values() for t in tris]
    with open(out + ".off", "w") as f:
        f.write(f"OFF\n{len(points)} {len(every)} 0\n")
        f.writelines(f"{x:.15g} {y:.15g} {z:.15g}\n" for x, y, z in points)
        f.writelines(f"3 {a - 1} {b - 1} {c - 1}\n" for a, b, c in every)
    print(len(points), len(every))


if __name__ == "__main__":
    main()

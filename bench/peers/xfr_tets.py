#!/usr/bin/env python3
"""Writes the tetrahedra of a Varnoke 3D transfer file (its NODES and CELLS tables: node
positions, and each cell's four corner nodes) as a tetgen .node/.ele pair, which the mesh
reader tet_quality.py measures like any peer's output.

usage: xfr_tets.py TRANSFER_FILE OUT_BASE   (writes OUT_BASE.node and OUT_BASE.ele)"""
import sys


def table(lines, start, keyword):
    """The row count of the first table line 'N KEYWORD ...' at or after start, and the index
    of its first row."""
    for i in range(start, len(lines)):
        words = lines[i].split()
        if len(words) >= 2 and words[1] == keyword and words[0].isdigit():
            return int(words[0]), i + 1
    sys.exit(f"{sys.argv[1]}: no {keyword} table")


def main():
    lines = open(sys.argv[1]).read().split("\n")
    count, first = table(lines, 0, "DIMENSIONS")
    if count != 3:
        sys.exit(f"{sys.argv[1]}: a {count}D mesh, not a 3D one")
    nodes, first = table(lines, first, "NODES")
    points = [lines[first + k].split()[1:4] for k in range(nodes)]
    cells, first = table(lines, first + nodes, "CELLS")
    # A cell row: number, flags, then its four corner nodes.
    tets = [lines[first + k].split()[2:6] for k in range(cells)]
    out = sys.argv[2]
    with open(out + ".node", "w") as f:
        f.write(f"{nodes} 3 0 0\n")
        f.writelines(f"{k + 1} {' '.join(p)}\n" for k, p in enumerate(points))
    with open(out + ".ele", "w") as f:
        f.write(f"{cells} 4 0\n")
        f.writelines(f"{k + 1} {' '.join(t)}\n" for k, t in enumerate(tets))
    print(nodes, cells)


if __name__ == "__main__":
    main()

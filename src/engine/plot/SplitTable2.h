// The sub-cell tables of triangle linearization: the lattice of a triangle of order n with
// its points, sub-sides and sub-triangles numbered locally, one constant table per order.
#pragma once

// Lattice of n segments per side, barycentric weights (lambda1, lambda2, lambda3): rows
// r = 0..n from vertex 1, in row r the points c = r..0 with weights ((n-r)/n, c/n, (r-c)/n),
// numbered r(r+1)/2 + (r-c) + 1. Side k lies opposite vertex k; side 1 runs from vertex 2 to
// vertex 3, side 2 from 3 to 1, side 3 from 1 to 2. Sub-side k of a sub-cell lies opposite
// its point k.
struct SplitTable2 {
  int n;                     // segments per side
  int cells;                 // sub-cells per cell
  int points;                // lattice points per cell
  int sides;                 // sub-sides per cell
  int vertex_point[3];       // lattice point of each vertex
  int side_points[3][4];     // lattice points of each side, from its first vertex (n + 1)
  int side_sides[3][3];      // sub-sides of each side, in the side's direction (n)
  int cell_points[9][3];     // the three lattice points of each sub-cell
  int cell_sides[9][3];      // the three sub-sides of each sub-cell

  static const SplitTable2 quadratic;
  static const SplitTable2 cubic;
};

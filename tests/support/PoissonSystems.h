// Test helper: the Poisson problem on the unit square with quadratic (6-node) triangles on a
// structured grid, for the solver tests and benchmarks: element stiffness and load, the full
// stiffness matrix and the Dirichlet system with the boundary nodes eliminated, in lattice order
// or with the vertices numbered first as the engine numbers them.
#pragma once

#include <functional>
#include <vector>

#include "vector/DVector.h"
#include "base/RTException.h"
#include "sparse/SparseMatrix.h"
#include "support/AssembledLayout.h"

namespace poisson_systems {

// The grid: m x m squares of side h = 1/m, each cut along its rising diagonal into two
// triangles. The quadratic nodes (vertices and edge midpoints) form a (2m+1) x (2m+1) lattice
// of spacing h/2; lattice point (I, J), 0 <= I, J <= 2m, lies at (I h/2, J h/2).
//
// Local node order of a triangle: vertices 0, 1, 2 counter-clockwise, then the midpoints of
// edges 01, 12 and 20 as 3, 4 and 5.

// Nodes per side of the lattice.
inline int p2_side(int m) { return 2 * m + 1; }

// Row of lattice point (I, J) in the full system: I + J (2m+1) + 1.
inline int p2_full_row(int m, int I, int J) { return I + J * p2_side(m) + 1; }

// Row of an inner lattice point (1 <= I, J <= 2m-1) in the Dirichlet system, 0 on the
// boundary: (I-1) + (J-1)(2m-1) + 1.
inline int p2_inner_row(int m, int I, int J) {
  const int n = 2 * m - 1;
  if (I < 1 || J < 1 || I > n || J > n) return 0;
  return (I - 1) + (J - 1) * n + 1;
}

// Coordinate of lattice line I (one formula everywhere, so that a node has one position).
inline double p2_coordinate(int m, int I) { return I * (0.5 / m); }

// Coordinates of row `row` of the Dirichlet system.
inline void p2_inner_point(int m, int row, double& x, double& y) {
  const int n = 2 * m - 1;
  x = p2_coordinate(m, (row - 1) % n + 1);
  y = p2_coordinate(m, (row - 1) / n + 1);
}

// The exact stiffness matrix K(a, b) = integral of grad phi_a . grad phi_b over the triangle
// with vertices (x[k], y[k]). The gradients of the quadratic basis are linear, so their
// products are of degree 2 and the edge-midpoint rule (weights area/3) integrates them
// exactly. phi_k = l_k (2 l_k - 1) at vertex k and 4 l_i l_j at the midpoint of edge ij, with
// the barycentric coordinates l_k.
inline void p2_element_stiffness(const double x[3], const double y[3], double K[6][6]) {
  const double det = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
  // Gradients of the barycentric coordinates.
  const double gx[3] = {(y[1] - y[2]) / det, (y[2] - y[0]) / det, (y[0] - y[1]) / det};
  const double gy[3] = {(x[2] - x[1]) / det, (x[0] - x[2]) / det, (x[1] - x[0]) / det};
  const int edge[3][2] = {{0, 1}, {1, 2}, {2, 0}};
  for (int a = 0; a < 6; ++a)
    for (int b = 0; b < 6; ++b) K[a][b] = 0.0;
  for (int q = 0; q < 3; ++q) {
    // Barycentric coordinates of the midpoint of edge q.
    double l[3] = {0.0, 0.0, 0.0};
    l[edge[q][0]] = l[edge[q][1]] = 0.5;
    double px[6], py[6];
    for (int k = 0; k < 3; ++k) {
      px[k] = (4.0 * l[k] - 1.0) * gx[k];
      py[k] = (4.0 * l[k] - 1.0) * gy[k];
    }
    for (int e = 0; e < 3; ++e) {
      const int i = edge[e][0], j = edge[e][1];
      px[3 + e] = 4.0 * (l[i] * gx[j] + l[j] * gx[i]);
      py[3 + e] = 4.0 * (l[i] * gy[j] + l[j] * gy[i]);
    }
    for (int a = 0; a < 6; ++a)
      for (int b = 0; b < 6; ++b) K[a][b] += px[a] * px[b] + py[a] * py[b];
  }
  const double weight = 0.5 * (det < 0 ? -det : det) / 3.0;
  for (int a = 0; a < 6; ++a)
    for (int b = 0; b < 6; ++b) K[a][b] *= weight;
}

// The exact load of a constant source f: the vertex functions integrate to 0, the midpoint
// functions to area/3.
inline void p2_element_load(const double x[3], const double y[3], double f, double F[6]) {
  const double det = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
  const double third = 0.5 * (det < 0 ? -det : det) / 3.0;
  for (int k = 0; k < 3; ++k) {
    F[k] = 0.0;
    F[3 + k] = f * third;
  }
}

namespace detail {

// Visits every triangle of the grid with its lattice nodes (I[k], J[k]) in local order and
// its element matrix. Every triangle of one orientation is a translate of the first, so the
// two element matrices are computed once; that also keeps the sums bitwise symmetric.
template <class Visit>
void for_each_triangle(int m, Visit&& visit) {
  // Lattice offsets of the vertices (in half steps): lower-right and upper-left triangle.
  const int vi[2][3] = {{0, 2, 2}, {0, 2, 0}};
  const int vj[2][3] = {{0, 0, 2}, {0, 2, 2}};
  double K[2][6][6];
  for (int t = 0; t < 2; ++t) {
    double x[3], y[3];
    for (int k = 0; k < 3; ++k) {
      x[k] = p2_coordinate(m, vi[t][k]);
      y[k] = p2_coordinate(m, vj[t][k]);
    }
    p2_element_stiffness(x, y, K[t]);
  }
  const int edge[3][2] = {{0, 1}, {1, 2}, {2, 0}};
  int I[6], J[6];
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i)
      for (int t = 0; t < 2; ++t) {
        for (int k = 0; k < 3; ++k) {
          I[k] = 2 * i + vi[t][k];
          J[k] = 2 * j + vj[t][k];
        }
        for (int e = 0; e < 3; ++e) {
          I[3 + e] = (I[edge[e][0]] + I[edge[e][1]]) / 2;
          J[3 + e] = (J[edge[e][0]] + J[edge[e][1]]) / 2;
        }
        visit(I, J, K[t]);
      }
}

}  // namespace detail

// The full stiffness matrix of the Laplacian on all (2m+1)^2 lattice nodes, no boundary
// conditions: symmetric, positive semi-definite, the constants in its kernel. Rows in order,
// as assembly lays them.
inline void p2_stiffness_2d(SparseMatrix& K, int m) {
  if (m < 1) trap("poisson_systems: the grid needs at least one square");
  const int n = p2_side(m) * p2_side(m);
  SparseMatrix grown(n, n);
  detail::for_each_triangle(m, [&](const int* I, const int* J, const double (*E)[6]) {
    int rows[6];
    for (int a = 0; a < 6; ++a) rows[a] = p2_full_row(m, I[a], J[a]);
    for (int a = 0; a < 6; ++a)
      for (int b = 0; b < 6; ++b) grown.add_element(rows[a], rows[b], 0, E[a][b]);
  });
  assembled_layout::lay_out(K, grown);
}

// The Dirichlet problem -Laplace(u) = f (f constant), u = g on the boundary of the unit
// square, on the (2m-1)^2 inner nodes: the boundary nodes are eliminated, their known values
// moved to the right side b. A is symmetric positive definite. A null g means g = 0; a null
// b skips the right side. A's rows are grown pair by pair, so they lie scattered in memory;
// p2_dirichlet_2d lays them out in order.
inline void p2_dirichlet_2d_grown(SparseMatrix& A, DVector* b, int m, double f,
                                  const std::function<double(double, double)>& g) {
  if (m < 1) trap("poisson_systems: the grid needs at least one square");
  const int n = (2 * m - 1) * (2 * m - 1);
  A.construct1(n, n);
  if (b) {
    b->resize(n, -1);
    b->fill(0.0);
  }
  detail::for_each_triangle(m, [&](const int* I, const int* J, const double (*E)[6]) {
    int rows[6];
    for (int a = 0; a < 6; ++a) rows[a] = p2_inner_row(m, I[a], J[a]);
    for (int a = 0; a < 6; ++a) {
      if (rows[a] == 0) continue;
      for (int b2 = 0; b2 < 6; ++b2)
        if (rows[b2] != 0) A.add_element(rows[a], rows[b2], 0, E[a][b2]);
    }
    if (!b) return;
    double x[3], y[3], F[6];
    for (int k = 0; k < 3; ++k) {
      x[k] = p2_coordinate(m, I[k]);
      y[k] = p2_coordinate(m, J[k]);
    }
    p2_element_load(x, y, f, F);
    for (int a = 0; a < 6; ++a) {
      if (rows[a] == 0) continue;
      double s = F[a];
      if (g)
        for (int c = 0; c < 6; ++c)
          if (rows[c] == 0) s -= E[a][c] * g(p2_coordinate(m, I[c]), p2_coordinate(m, J[c]));
      (*b)[rows[a]] += s;
    }
  });
}

// The same system with A's rows in order, as assembly lays them.
inline void p2_dirichlet_2d(SparseMatrix& A, DVector* b, int m, double f,
                            const std::function<double(double, double)>& g) {
  SparseMatrix grown;
  p2_dirichlet_2d_grown(grown, b, m, f, g);
  assembled_layout::lay_out(A, grown);
}

// The matrix of the Dirichlet problem alone, rows in order, and with its rows grown pair by
// pair (scattered), the layout a matrix built element by element without a pattern has.
inline void p2_poisson_2d(SparseMatrix& A, int m) { p2_dirichlet_2d(A, nullptr, m, 0.0, {}); }
inline void p2_poisson_2d_grown(SparseMatrix& A, int m) {
  p2_dirichlet_2d_grown(A, nullptr, m, 0.0, {});
}

// The same matrix with the unknowns numbered as the engine's meshes number their nodes: the
// inner vertices first (lattice points with I and J even, in lattice order), then the inner
// edge midpoints in the order the triangles first meet them. A vertex row holds about 19
// pairs and a midpoint row about 9, so the leading quarter of the rows holds about two fifths
// of the pairs. Rows in order, as assembly lays them.
inline void p2_poisson_2d_vertices_first(SparseMatrix& A, int m) {
  if (m < 1) trap("poisson_systems: the grid needs at least one square");
  const int side = 2 * m - 1;
  const int n = side * side;
  // renumber[old inner row] = new row.
  std::vector<int> renumber(static_cast<size_t>(n) + 1, 0);
  int next = 0;
  for (int J = 2; J <= 2 * m - 2; J += 2)
    for (int I = 2; I <= 2 * m - 2; I += 2)
      renumber[static_cast<size_t>(p2_inner_row(m, I, J))] = ++next;
  detail::for_each_triangle(m, [&](const int* I, const int* J, const double (*)[6]) {
    for (int a = 3; a < 6; ++a) {
      const int row = p2_inner_row(m, I[a], J[a]);
      if (row != 0 && renumber[static_cast<size_t>(row)] == 0)
        renumber[static_cast<size_t>(row)] = ++next;
    }
  });
  SparseMatrix grown(n, n);
  detail::for_each_triangle(m, [&](const int* I, const int* J, const double (*E)[6]) {
    int rows[6];
    for (int a = 0; a < 6; ++a) {
      const int row = p2_inner_row(m, I[a], J[a]);
      rows[a] = row == 0 ? 0 : renumber[static_cast<size_t>(row)];
    }
    for (int a = 0; a < 6; ++a) {
      if (rows[a] == 0) continue;
      for (int b = 0; b < 6; ++b)
        if (rows[b] != 0) grown.add_element(rows[a], rows[b], 0, E[a][b]);
    }
  });
  assembled_layout::lay_out(A, grown);
}

}  // namespace poisson_systems

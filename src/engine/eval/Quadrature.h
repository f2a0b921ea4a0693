// Numerical integration rules over reference cells in barycentric coordinates: the single
// point, Gauss rules on [0, 1], triangle and tetrahedron rules, and the global rule table.
#pragma once

#include <cstdio>

#include <memory>

#include "problem/PDEData.h"
#include "vector/DVector.h"

// 1-based rows of five reals; row i column k (1..4) is the barycentric coordinate k of
// point i, column 0 unused. Storage grows only.
struct PointArray {
  int count = 0;
  int capacity = 0;
  double (*rows)[5] = nullptr;

  PointArray() = default;
  PointArray(const PointArray&) = delete;
  PointArray& operator=(const PointArray&) = delete;
  ~PointArray() { free(); }
  // Count n; storage for max(n, capacity) rows, fresh and zeroed when it must grow.
  void resize(int n, int capacity);
  void free();
  double* operator[](int i) { return rows[i]; }
  const double* operator[](int i) const { return rows[i]; }
};

// One rule: the family selector and n points with normalised weights (they sum to 1).
class Quadrature {
public:
  enum Family : int { point_family = 0, gauss_family = 1, triangle_family = 2, tetra_family = 3 };

  int selector = 0;
  PointArray points;
  DVector weights;

  Quadrature() = default;
  Quadrature(int selector, int n);
  // Rebuilds only when (selector, n) differs from the current rule; negative selectors ignored.
  void select(int selector, int n);
  // Fills the rule; a count the family lacks raises "Illegal Quadrature selector".
  void build(int selector, int n);
  void resize_points(int n, int capacity) { points.resize(n, capacity); }
  void free_points() { points.free(); }
  int size() const { return weights.length; }
  // One "QUADAC[i]=(...) W=w" line per point.
  void print(FILE* file) const;

  // Creates the global table and presets row 0 with one rule per geometry basis kind.
  static void build_table();

private:
  static void fill_table();
  void point_rule();
  void gauss_rule(int n);
  void triangle_rule(int n);
  void tetra_rule(int n);
};

constexpr int quadrature_table_size = 11;
// The global rules [0..10][0..10]; row 0 column k is the rule of geometry basis kind k.
// Null until Quadrature::build_table has run.
extern Quadrature (*QuadratureTable)[quadrature_table_size];

// Selects a rule of the problem record, creating it on first use (Quadrature::select).
void select_rule(std::unique_ptr<Quadrature, QuadratureRelease>& slot, int selector, int n);

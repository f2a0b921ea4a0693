// Barrier-energy relaxation of one interior node of a triangle or tetrahedron mesh: the node
// moves to the minimum of a sum of per-side energies exp(-b d) + k d^2, d the distance to a
// facing side (2D) or face (3D) in units of the local spacing. The energy has its minimum at
// one spacing and rises steeply towards a side, so a relaxed node never collapses a cell.
// The smoothing passes make one solver per call and step every movable node with it.
#pragma once

#include <vector>

#include "dense/DMatrix.h"
#include "geometry/DGeom.h"
#include "geometry/DPoint.h"
#include "vector/DVector.h"
#include "vector/LVector.h"

class CoreMesh;

class MeshRelax {
public:
  // Dimension 2 or 3 and the shape parameter p (4.0 in the smoothing passes).
  MeshRelax(int dimension, double p);
  MeshRelax(const MeshRelax&) = delete;
  MeshRelax& operator=(const MeshRelax&) = delete;

  // Moves node q of the bound mesh in x and y; node scales may be empty (every side then
  // starts at length 1). Factor x scales the convergence length.
  void relax_node2(int q, const DVector* scales, double x);
  // Moves node q in x, y and z; node scales are required. Factor x scales the face lengths.
  void relax_node3(int q, const DVector& scales, double x);

  CoreMesh* mesh = nullptr;  // bound by the caller; not owned
  int dimension = 2;
  double p = 4.0;
  double b = 0;  // exponent of the barrier
  double k = 0;  // weight of the quadratic term, 0.5 b exp(-b)
  int construction_steps = 0;  // Newton steps taken to find b
  int last_steps = 0;          // Newton steps of the last node step
  // Newton steps of one node step at most, and the smallest side length (relative to the
  // convergence length) a ring's geometry may lower a side to.
  static constexpr int max_steps = 50;
  static constexpr double min_length = 1e-3;

  // The per-side energy and its first derivative at distance d (in spacings).
  double phi(double d) const;
  double dphi(double d) const;

private:
  // Distinct vertices of the facing sides or faces.
  LVector ring;
  // Per facing side or face: its vertices, unit normal, offset (n . x = c) and length.
  LVector first, second, third;
  std::vector<DPoint3> normals;
  DVector offsets, h;
  DMatrix hessian{3, 3};
  // Newton iteration from the present position; the step is taken only as far as the ring
  // stays positive (halved up to five times, else the node goes back).
  void minimise(int q, double a, int dims);
  // Empties the facing lists, then calls visit(cell, place of q) for each live cell around q.
  template <class Visit>
  void each_ring_cell(int q, Visit visit);
  double mean_length() const;
  // Lowers and floors the side lengths, then minimises with convergence length a (nothing
  // without facing sides or with a length that is not a positive number).
  void settle(int q, double a, int dims);
  // Each side's length lowered to the spread of the ring's other nodes about its line
  // (plane), when there are any.
  void lower_lengths(int dims);
};

// The hierarchical bases of lines, triangles and tetrahedra: node tables of every basis kind,
// the fixed reference points, and the closed-form functions with their reference derivatives.
// The descriptor rows themselves are the mesh's table (mesh/BasisDescriptor.h).
#pragma once

#include "dense/DMatrix.h"
#include "mesh/BasisDescriptor.h"
#include "vector/DVector.h"

// Barycentric coordinates of a fixed point, 1-based (c[1..4]; c[0] unused).
struct ReferencePoint {
  double c[5];
};

// Orientation constant of the odd cubic side and leg functions: 1/(0.21 * 0.79 * 0.58).
constexpr double basis_C = 10.392633701232565;

// Second-derivative slots pp, pq, pr, qq, qr, rr and third-derivative slots ppp, ppq, ppr,
// pqq, pqr, prr, qqq, qqr, qrr, rrr; a dimension uses the slots of its coordinates only.
constexpr int basis_second_slots = 6;
constexpr int basis_third_slots = 10;
// Slot of the reference pair (m, n) or triple (m, n, o), axes 1..3 in any order.
int second_slot(int m, int n);
int third_slot(int m, int n, int o);

// The inputs the basis tables of a point were last made from: the tables are a function of
// the kind, the coordinates and (for kinds with odd functions) the orientation factors alone,
// so a point placed again at the same reference coordinates of a cell like the last one
// keeps its tables instead of remaking them to the same bits.
struct BasisInputs {
  int kind = -1;  // -1: nothing kept
  double lambda[4] = {};
  double factors[6] = {};
  int oriented = 0;      // the highest orientation factor the kind reads (0: none)
  bool no_factors = false;  // made without factors (the odd functions' +C)
  void forget() { kind = -1; }
};

class Basis {
public:
  // Fills the node and reversed-node rows of kinds 1..10 and the reference points.
  static void init_tables();
  static void free_tables();
  // "Basis Table mismatch" unless rows[k] carries kind k for k = 1..10.
  static void check_kinds(const BasisDescriptor* rows);

  // lambda: barycentric coordinates 1-based; s: orientation factors s[1..6] (may be null
  // for kinds without odd functions, then +C is used).
  static double function_value(const double* lambda, const double* s, int kind, int i);
  // b[1..Ndof].
  static void values(int kind, const double* lambda, const double* s, DVector& b);
  // bp(m, i): derivative of function i along reference coordinate m = 1..Dim.
  static void first(int kind, const double* lambda, const double* s, DMatrix& bp);
  // values and first into b and bp, unless last shows they were made from these same inputs
  // (and b and bp still have the kind's shape); last then holds the inputs.
  static void values_and_first(int kind, const double* lambda, const double* s, DVector& b, DMatrix& bp,
                               BasisInputs& last);
  static void second(int kind, const double* lambda, const double* s, DVector* out[basis_second_slots]);
  static void third(int kind, const double* lambda, const double* s, DVector* out[basis_third_slots]);

  // Reference points (1-based tables): vertices 1..4, side midpoints (2D) 1..3, leg
  // midpoints (3D) 1..6, face centres (3D) 1..4, centroids by dimension 1..3.
  static ReferencePoint vertex_points[5];
  static ReferencePoint side_midpoints[4];
  static ReferencePoint leg_midpoints[7];
  static ReferencePoint face_centres[5];
  static ReferencePoint centroids[4];
  // Row i (1..Ndof) of the nodes, or the reversed nodes, of a kind; null before init_tables.
  static const double* node(int kind, int i, bool reversed = false);
};

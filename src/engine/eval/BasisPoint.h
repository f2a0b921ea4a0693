// An evaluation point inside the loaded cell of a cell element: barycentric coordinates,
// physical position, the Jacobian of the cell map and its inverse, and on demand the values
// and physical derivatives of every basis function of the cell there.
#pragma once

#include <cstdio>

#include "dense/DMatrix.h"
#include "eval/Basis.h"
#include "geometry/DPoint.h"
#include "geometry/DPoint3Vector.h"
#include "vector/DVector.h"

class CellElement;

// Radius and angle in [0, 2 pi) of a point about the x axis ('x') or the y axis ('y');
// (0, 0) for any other axis.
void cylinder_coords(double out[2], const DPoint3& p, int axis);
// Octal derivative code of axes a, b, c (zeros skipped, first axis highest); returns how
// many axes were given.
int derivative_code(int& out, int a, int b, int c);

// Small operations on 1-based coordinate rows (entries 1..4) and points.
// out = a (1 - t) + b t for entries 1..4.
void lerp4(double* out, const double* a, const double* b, double t);
// Divides values[0..n] by their sum (left alone when the sum is 0).
void normalize_sum(double* values, int n);
// out = sum of weight k times point k, weights lambda[1..3] or w[1..4].
void combine3(const double* lambda, DPoint3& out, const DPoint3& p1, const DPoint3& p2, const DPoint3& p3);
void combine4(const double* w, DPoint3& out, const DPoint3& p1, const DPoint3& p2, const DPoint3& p3,
              const DPoint3& p4);
// Sum of values[i] c[i] over the common length.
double coefficient_dot(const DVector& values, const DVector& c);
class BasisPoint;
// Euclidean (squared) distance of coordinates 1..d+1 of two points.
double coord_distance(const BasisPoint& a, const BasisPoint& b, int d);
double coord_distance2(const BasisPoint& a, const BasisPoint& b, int d);

// Straight barycentric coordinates out[1..3] of p in the plane triangle (x, y only); a
// triangle of no area gives -1.0e37 (single-precision) for all three, far outside.
void triangle_coords(double* out, const DPoint3& p1, const DPoint3& p2, const DPoint3& p3, const DPoint3& p);
double triangle_min_coordinate(double* out, const DPoint3& p1, const DPoint3& p2, const DPoint3& p3,
                               const DPoint3& p);
// The same for a tetrahedron, out[1..4]; a tetrahedron of no volume gets the triangle's guard.
void tetra_coords(double* out, const DPoint3& p1, const DPoint3& p2, const DPoint3& p3, const DPoint3& p4,
                  const DPoint3& p);
double tetra_min_coordinate(double* out, const DPoint3& p1, const DPoint3& p2, const DPoint3& p3,
                            const DPoint3& p4, const DPoint3& p);
// 1D coordinates (t, 1 - t) of p along the segment from a to b.
void segment_coords(double* out, const DPoint3& a, const DPoint3& b, const DPoint3& p);
double segment_min_coordinate(double* out, const DPoint3& a, const DPoint3& b, const DPoint3& p);
// The far-outside coordinate of a degenerate cell: 1.0e37 rounded to single precision.
constexpr double far_coordinate = static_cast<double>(1.0e37f);

class BasisPoint {
public:
  double lambda[5] = {};  // 1-based barycentric coordinates
  const double* factors = nullptr;  // the element's orientation factors s[1..6]
  CellElement* element = nullptr;
  uint8_t side = 0, leg = 0, vertex = 0;
  uint8_t normal_valid = 0, tangent_valid = 0;
  uint8_t values_valid = 0, derivs_valid = 0;
  DPoint3 point, normal, tangent;
  double radius = 0, angle = 0;
  double det = 0;
  double measure = 0;  // det/2 in 2D, det/6 in 3D, |dx/dp| in 1D
  double weight = 0;
  DPoint3 weighted_normal;
  double J[4][5] = {};        // J[row x,y,z][column lambda 1..4]
  double inverse[5][4] = {};  // inverse[k][axis] = d lambda_k / d x_axis
  double row_norm[4] = {}, row_square[4] = {};
  DVector b, bx, by, bz;
  DMatrix bprime;
  DVector xb;
  DMatrix xbprime;
  DVector second[basis_second_slots];  // bpp, bpq, bpr, bqq, bqr, brr
  DVector third[basis_third_slots];
  DVector test_values, upwind_part, weighted_test;
  DVector work;  // physical higher derivatives of every function
  BasisPoint* neighbour = nullptr;

  // Binds to an element and sizes the value lists to its coefficients.
  void attach(CellElement& e);
  // Places the point at barycentric coordinates c[1..4], mapped through the element.
  void set_reference(const double* c);
  // The same with the physical position given.
  void set_reference_at(const double* c, const DPoint3& p);
  // Placement at the centroid with the basis values computed.
  void at_centroid();
  void copy_coords(const BasisPoint& other);

  // Fills xb, xbprime, J, det, measure, inverse and row norms for a geometry basis.
  void jacobian(const BasisDescriptor& geometry);
  // Derivatives of the measure data with respect to each geometry node's x, y, z.
  void djacobian(DVector& ox, DVector& oy, DVector& oz);
  // Outward unit normal of side k (-grad lambda_k); side 0 or beyond: zero, not valid.
  const DPoint3& side_normal(int k);
  // Unit tangent of leg k (3D) or side k (1D, 2D).
  const DPoint3& tangent_of(int k);
  void set_normal(const DPoint3& v);
  void set_tangent(const DPoint3& v);
  // The normal (x, y, z), normalised.
  void set_normal_xyz(double x, double y, double z) { set_normal(DPoint3{x, y, z}); }

  void compute_values();
  void compute_derivs();
  // out[i] = sum_m ref(m, i) * d lambda_m / d x_axis, for n functions.
  void physical_derivs(DVector& out, int n, const DMatrix& ref, int axis) const;
  // Physical second (third) derivatives of every function by octal code; unserved codes 0.
  void second_derivs(DVector& out, int code);
  void third_derivs(DVector& out, int code);

  double value(const DVector& c);
  double value_global(const DVector& v);
  double value_of_degree(const DVector& c, int degree);
  double first_value(const DVector& c, int axis);
  double second_value(const DVector& c, int code);
  double third_value(const DVector& c, int code);
  double derivative_value(int a, int b, int c, const DVector& slice);
  DPoint3 gradient(const DVector& c);

  // Vertex-weighted position sum b_k positions[node of vertex k] over the vertices (x, y).
  void node_point(DPoint3& out, const DPoint3Vector& positions);
  double coefficient_dot_global(const DVector& values, const DVector& v) const;
  double weighted_sum3(double a, double b1, double c) const {
    return a * lambda[1] + b1 * lambda[2] + c * lambda[3];
  }
  double weighted_sum4(double a, double b1, double c, double d) const {
    return weighted_sum3(a, b1, c) + d * lambda[4];
  }

  // Places the point at a physical position in the element's current cell (curved cells by
  // a damped Newton iteration); the caller reads the coordinates.
  void localize(const DPoint3& p);
  // localize, then margin = smallest coordinate + tolerance, inside = margin > 0.
  bool localize_inside(const DPoint3& p, double tolerance, double& margin);
  // localize, then every coordinate of the dimension exceeds -tolerance.
  bool inside_test(const DPoint3& p, double tolerance);

  double min_coordinate(int d) const { return tet_min_coordinate(lambda, d); }
  int nearest_side(int d) const;
  int least_coordinate(int d) const;

  // Debug name of a derivative code ("UXY"), "illegal" for others.
  static const char* derivative_name(int code);

  // Debug output: "prefix(l1,l2[,l3[,l4]])suffix"; the point with its element; the rows of
  // the inverse Jacobian to the thread's log.
  void print_coords(FILE* file, int d, const char* prefix, const char* suffix) const;
  void print(FILE* file, const char* title) const;
  void print_gradients() const;

private:
  // What xb and xbprime, and b and bprime, were last made from (kept while unchanged).
  BasisInputs geometry_inputs, value_inputs;
  void place(const double* c);
  // Newton inversion of the curved map from the current coordinates; true when converged.
  bool newton_localize(const DPoint3& p, int iterations, double limit);
  void straight_coords(const DPoint3& p);
  void ensure_values() {
    if (!values_valid) compute_values();
  }
  int dim() const;
};

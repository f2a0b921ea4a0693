// Placement, Jacobian, basis values and physical derivatives of the evaluation point.
#include "eval/BasisPoint.h"

#include <cmath>
#include <cstring>

#include "eval/CellElement.h"
#include "problem/FrontEnd.h"

namespace {

constexpr double two_pi = 6.283185307179586;

// A zero vector is left as it is, so a degenerate cell yields a zero direction rather than a
// division by zero.
void normalise(DPoint3& v) {
  const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (n > 0) {
    v.x /= n;
    v.y /= n;
    v.z /= n;
  }
}

// Axes are 1 for x and 2 for y; every other number selects z.
const DVector& slice_of(const CellElement& e, int axis) {
  return axis == 1 ? e.xslice : axis == 2 ? e.yslice : e.zslice;
}

}  // namespace

void cylinder_coords(double out[2], const DPoint3& p, int axis) {
  double a, b;
  if (axis == 'x') {
    a = p.y;
    b = p.z;
  } else if (axis == 'y') {
    a = p.x;
    b = p.z;
  } else {
    out[0] = out[1] = 0;
    return;
  }
  out[0] = std::sqrt(a * a + b * b);
  double t = std::atan2(b, a);
  // atan2 gives negative angles for the lower half plane, which are shifted by a full turn: about
  // the x axis, y = 0 and z = -1 give -pi/2 and so 3 pi/2.
  if (t < 0) t += two_pi;
  out[1] = t;
}

// Each axis 1..3 takes one octal digit, so (1, 0, 2) gives 1 * 8 + 2 = 10 and returns 2. The order
// of the axes is kept: (2, 1, 0) gives 17, a different code from 10.
int derivative_code(int& out, int a, int b, int c) {
  out = 0;
  int n = 0;
  for (int axis : {a, b, c})
    if (axis) {
      out = out * 8 + axis;
      ++n;
    }
  return n;
}

int BasisPoint::dim() const { return element ? element->ndim : 0; }

void BasisPoint::attach(CellElement& e) {
  element = &e;
  const int n = e.ncof, d = e.ndim;
  // A resized table can have the shape the kind needs without holding its values. The kept inputs
  // must be forgotten with it, or values_and_first could take the new table for a finished one.
  if (b.length != n) {
    b.resize(n, 0);
    value_inputs.forget();
  }
  if (d > 0 && n > 0 && (bprime.I != d || bprime.J != n)) {
    bprime.Resize(d, n, 0);
    value_inputs.forget();
  }
  // This is a borrowed pointer, so the orientation factors must outlive the binding.
  factors = e.orientation;
  side = leg = vertex = 0;
  normal_valid = tangent_valid = values_valid = derivs_valid = 0;
}

// Reads c[1..4] in every dimension, so the row needs all five entries even for a triangle. The
// member point must be set before the call, because radius and angle are taken from it and not
// from c.
void BasisPoint::place(const double* c) {
  std::memcpy(lambda + 1, c + 1, 4 * sizeof(double));
  if (element->axial == 'x' || element->axial == 'y') {
    double rc[2];
    cylinder_coords(rc, point, element->axial);
    radius = rc[0];
    angle = rc[1];
  }
  // The curved geometry basis is used only for a cell marked curved; otherwise the map is
  // differentiated through lbasis, even if the element has an egbasis.
  const bool use_geometry = element->curved && element->egbasis;
  jacobian(use_geometry ? *element->egbasis : *element->lbasis);
}

void BasisPoint::set_reference(const double* c) {
  point = element->map_point(c);
  place(c);
  vertex = side = leg = 0;
  values_valid = derivs_valid = normal_valid = tangent_valid = 0;
}

// The position is taken on trust: nothing checks that p is the image of c, and the map is not
// evaluated.
void BasisPoint::set_reference_at(const double* c, const DPoint3& p) {
  point = p;
  place(c);
  vertex = side = leg = 0;
  values_valid = derivs_valid = normal_valid = tangent_valid = 0;
}

void BasisPoint::at_centroid() {
  const int d = dim();
  const double* c = Basis::centroids[d >= 1 && d <= 3 ? d : 1].c;
  point = element->map_point(c);
  place(c);
  // The values must follow place, which sets the coordinates they are evaluated at. This call also
  // sets values_valid, so only the other flags are cleared below.
  compute_values();
  derivs_valid = normal_valid = tangent_valid = 0;
}

// Copies the coordinates alone. The position, J and inverse remain those of the previous
// placement, while the cleared flags make the next reader recompute values and derivatives.
void BasisPoint::copy_coords(const BasisPoint& other) {
  std::memcpy(lambda, other.lambda, sizeof lambda);
  values_valid = derivs_valid = 0;
}

void BasisPoint::jacobian(const BasisDescriptor& g) {
  const int d = element ? element->ndim : 0;
  if (d < 1 || d > 3) Exec_Error("ILLEGAL JACOBIAN");
  Basis::values_and_first(g.id, lambda, factors, xb, xbprime, geometry_inputs);
  const int n = g.Ndof;
  // D[axis][m]: derivative of coordinate axis along reference coordinate m.
  double D[4][4] = {};
  for (int axis = 1; axis <= 3; ++axis) {
    const DVector& x = slice_of(*element, axis);
    // The sum stops at the shorter of the coordinate list and the basis, so neither is read past
    // its end.
    const int nx = x.length < n ? x.length : n;
    for (int m = 1; m <= d; ++m) {
      double s = 0;
      for (int i = 1; i <= nx; ++i) s += x[i] * xbprime(m, i);
      D[axis][m] = s;
    }
  }
  std::memset(J, 0, sizeof J);
  std::memset(inverse, 0, sizeof inverse);
  std::memset(row_norm, 0, sizeof row_norm);
  std::memset(row_square, 0, sizeof row_square);
  // The last barycentric coordinate is one minus the others, so its column is minus the sum of the
  // columns before it and each row of J adds up to zero: a 2D row starting 2, 3 ends with -5.
  for (int axis = 1; axis <= 3; ++axis) {
    double last = 0;
    for (int m = 1; m <= d; ++m) {
      J[axis][m] = D[axis][m];
      last -= D[axis][m];
    }
    J[axis][d + 1] = last;
  }
  // In 1D only x counts. With a = -3, det is 3, measure is 3, and the gradients of the two
  // coordinates are -1/3 and 1/3.
  if (d == 1) {
    const double a = D[1][1];
    det = -a;
    measure = std::fabs(a);
    row_norm[1] = std::fabs(a);
    row_square[1] = a * a;
    if (a != 0) {
      inverse[1][1] = 1 / a;
      inverse[2][1] = -1 / a;
    } else {
      // A segment of no length gets finite unit gradients in place of a division by zero.
      inverse[1][1] = -1;
      inverse[2][1] = 1;
    }
    return;
  }
  for (int axis = 1; axis <= 3; ++axis) {
    row_square[axis] = D[axis][1] * D[axis][1] + D[axis][2] * D[axis][2];
    row_norm[axis] = std::sqrt(row_square[axis]);
  }
  if (d == 2) {
    det = D[1][1] * D[2][2] - D[1][2] * D[2][1];
    // Unlike the 3D measure, this one keeps the sign of det. The triangle (0,0), (1,0), (0,1) with
    // a linear basis has D rows (0, 1) and (-1, -1), hence det 1 and measure 0.5; swapping two
    // vertices makes both negative.
    measure = det / 2;
    // With a zero determinant the factor is 1, so the inverse holds the bare cofactors and stays
    // finite.
    const double h = det != 0 ? 1 / det : 1;
    inverse[1][1] = h * D[2][2];
    inverse[1][2] = -h * D[1][2];
    inverse[2][1] = -h * D[2][1];
    inverse[2][2] = h * D[1][1];
    // The barycentric coordinates sum to one everywhere, so their gradients sum to zero and the
    // last row follows from the others.
    for (int a = 1; a <= 2; ++a) inverse[3][a] = -(inverse[1][a] + inverse[2][a]);
    return;
  }
  // 3D: the inverse of M (rows x, y, z; columns p, q, r) by cofactors over the signed
  // determinant, so that both orientations of a tetrahedron give the same gradients.
  const auto& M = D;
  // The cofactors of the x row serve twice: they expand det along that row and, scaled by h, form
  // the x column of the inverse.
  const double c11 = M[2][2] * M[3][3] - M[2][3] * M[3][2];
  const double c12 = M[2][3] * M[3][1] - M[2][1] * M[3][3];
  const double c13 = M[2][1] * M[3][2] - M[2][2] * M[3][1];
  det = M[1][1] * c11 + M[1][2] * c12 + M[1][3] * c13;
  // The columns run from vertex 4, so det has the opposite sign of the cell's signed volume
  // in its listed order (straight_measure): the measure factor is unsigned, and integration
  // weights are positive whatever the orientation.
  measure = std::fabs(det) / 6;
  const double h = det != 0 ? 1 / det : 1;
  // inverse[m][axis] = cofactor(axis, m) / det.
  inverse[1][1] = h * c11;
  inverse[2][1] = h * c12;
  inverse[3][1] = h * c13;
  inverse[1][2] = h * (M[1][3] * M[3][2] - M[1][2] * M[3][3]);
  inverse[2][2] = h * (M[1][1] * M[3][3] - M[1][3] * M[3][1]);
  inverse[3][2] = h * (M[1][2] * M[3][1] - M[1][1] * M[3][2]);
  inverse[1][3] = h * (M[1][2] * M[2][3] - M[1][3] * M[2][2]);
  inverse[2][3] = h * (M[1][3] * M[2][1] - M[1][1] * M[2][3]);
  inverse[3][3] = h * (M[1][1] * M[2][2] - M[1][2] * M[2][1]);
  for (int a = 1; a <= 3; ++a) inverse[4][a] = -(inverse[1][a] + inverse[2][a] + inverse[3][a]);
}

// Works from the xbprime, J, det and inverse left by the last jacobian call, which must therefore
// come first. The outputs have one entry per geometry node. In 2D they are derivatives of det / 2,
// whereas in 3D they are derivatives of the signed det itself, without the factor 1/6.
void BasisPoint::djacobian(DVector& ox, DVector& oy, DVector& oz) {
  const int d = dim();
  if (d < 1 || d > 3) Exec_Error("ILLEGAL DJACOBIAN");
  const int n = xbprime.J;
  for (DVector* v : {&ox, &oy, &oz})
    if (v->length != n) v->resize(n, 0);
  for (int i = 1; i <= n; ++i) {
    if (d == 1) {
      ox[i] = xbprime(1, i);
      oy[i] = oz[i] = 0;
    } else if (d == 2) {
      ox[i] = (xbprime(1, i) * J[2][2] - xbprime(2, i) * J[2][1]) / 2;
      oy[i] = (J[1][1] * xbprime(2, i) - J[1][2] * xbprime(1, i)) / 2;
      oz[i] = 0;
    } else {
      double g[4] = {};
      // The derivative of a determinant is the determinant times the trace of the inverse times
      // the changed matrix; moving node i along axis a reduces that trace to g[a].
      for (int a = 1; a <= 3; ++a)
        for (int m = 1; m <= 3; ++m) g[a] += xbprime(m, i) * inverse[m][a];
      ox[i] = det * g[1];
      oy[i] = det * g[2];
      oz[i] = det * g[3];
    }
  }
}

// Coordinate k grows from zero on side k towards the opposite vertex, so its negated gradient
// points outward. The result refers to the member normal, which the next call overwrites.
const DPoint3& BasisPoint::side_normal(int k) {
  if (k >= 1 && k <= 4 && k <= dim() + 1) {
    normal = DPoint3{-inverse[k][1], -inverse[k][2], -inverse[k][3]};
    normalise(normal);
    normal_valid = 1;
  } else {
    normal = DPoint3{};
    normal_valid = 0;
  }
  return normal;
}

const DPoint3& BasisPoint::tangent_of(int k) {
  const int d = dim();
  tangent = DPoint3{};
  tangent_valid = 0;
  if (d == 3 && k >= 1 && k <= 6) {
    // Column pairs along legs 1..3; legs 4..6 run along columns 1, 2, 3.
    constexpr int from[7] = {0, 2, 3, 1, 0, 0, 0}, to[7] = {0, 3, 1, 2, 1, 2, 3};
    // On a straight cell column m is vertex m minus vertex 4. Leg 1 thus runs from vertex 2 to
    // vertex 3 (column 3 minus column 2), and leg 4 from vertex 4 to vertex 1.
    for (int a = 1; a <= 3; ++a) {
      const double v = J[a][to[k]] - (from[k] ? J[a][from[k]] : 0);
      (a == 1 ? tangent.x : a == 2 ? tangent.y : tangent.z) = v;
    }
  } else if ((d == 1 || d == 2) && k >= 1 && k <= 3) {
    // The gradient turned by a quarter turn lies along the side. For the triangle (0,0), (1,0),
    // (0,1), side 1 has gradient (-1, -1) and tangent (-1, 1), from vertex 2 to vertex 3.
    tangent = DPoint3{inverse[k][2], -inverse[k][1], 0};
  } else {
    return tangent;
  }
  normalise(tangent);
  tangent_valid = 1;
  return tangent;
}

void BasisPoint::set_normal(const DPoint3& v) {
  normal = v;
  normalise(normal);
  normal_valid = 1;
}

void BasisPoint::set_tangent(const DPoint3& v) {
  tangent = v;
  normalise(tangent);
  tangent_valid = 1;
}

void BasisPoint::compute_values() {
  const int kind = element->sbasis ? element->sbasis->id : 0;
  Basis::values_and_first(kind, lambda, factors, b, bprime, value_inputs);
  values_valid = 1;
}

void BasisPoint::physical_derivs(DVector& out, int n, const DMatrix& ref, int axis) const {
  const int d = ref.I;
  if (out.length != n) out.resize(n, 0);
  for (int i = 1; i <= n; ++i) {
    double s = 0;
    // Chain rule over the independent coordinates only: the reference derivatives already account
    // for the dependent last one, so its row of the inverse must not be added.
    for (int m = 1; m <= d; ++m) s += ref(m, i) * inverse[m][axis];
    out[i] = s;
  }
}

void BasisPoint::compute_derivs() {
  ensure_values();
  const int d = dim(), n = b.length;
  physical_derivs(bx, n, bprime, 1);
  // In lower dimensions by and bz are not refreshed, so readers must check the axis against the
  // dimension, as first_value does.
  if (d >= 2) physical_derivs(by, n, bprime, 2);
  if (d >= 3) physical_derivs(bz, n, bprime, 3);
  derivs_valid = 1;
}

void BasisPoint::second_derivs(DVector& out, int code) {
  const int d = dim(), n = element->ncof;
  if (out.length != n) out.resize(n, 0);
  for (int i = 1; i <= n; ++i) out[i] = 0;
  const int a = code / 8, c = code % 8;
  // Code 10 splits into axes 1 and 2. A code with an axis beyond the dimension leaves the zeros
  // written above. Both orders of a mixed pair are accepted, 10 as well as 17.
  if (code < 9 || code > 63 || a < 1 || a > d || c < 1 || c > d) return;
  DVector* slots[basis_second_slots];
  for (int k = 0; k < basis_second_slots; ++k) slots[k] = &second[k];
  Basis::second(element->sbasis->id, lambda, factors, slots);
  // The loop visits (m, q) and (q, m) separately although they share one slot, which supplies the
  // factor two of the mixed terms. The inverse enters as a constant, as it is on a straight cell.
  for (int m = 1; m <= d; ++m)
    for (int q = 1; q <= d; ++q) {
      const double f = inverse[m][a] * inverse[q][c];
      if (f == 0) continue;
      const DVector& s = second[second_slot(m, q)];
      for (int i = 1; i <= n; ++i) out[i] += f * s[i];
    }
}

void BasisPoint::third_derivs(DVector& out, int code) {
  const int d = dim(), n = element->ncof;
  if (out.length != n) out.resize(n, 0);
  for (int i = 1; i <= n; ++i) out[i] = 0;
  int a = code / 64, b2 = (code / 8) % 8, c = code % 8;
  if (code < 64 || code > 511) return;
  // In 1D every code from 64 to 511 means the third x derivative. In 2D and 3D the axes must
  // ascend: 83 (1, 2, 3) is served in 3D, while 81 (1, 2, 1) leaves zeros.
  if (d == 1) {
    a = b2 = c = 1;
  } else if (!(a >= 1 && a <= b2 && b2 <= c && c <= d)) {
    return;
  }
  DVector* slots[basis_third_slots];
  for (int k = 0; k < basis_third_slots; ++k) slots[k] = &third[k];
  Basis::third(element->sbasis->id, lambda, factors, slots);
  for (int m = 1; m <= d; ++m)
    for (int q = 1; q <= d; ++q)
      for (int r = 1; r <= d; ++r) {
        const double f = inverse[m][a] * inverse[q][b2] * inverse[r][c];
        if (f == 0) continue;
        const DVector& s = third[third_slot(m, q, r)];
        for (int i = 1; i <= n; ++i) out[i] += f * s[i];
      }
}

namespace {
double dot(const DVector& u, const DVector& c) { return coefficient_dot(u, c); }
}  // namespace

double BasisPoint::value(const DVector& c) {
  ensure_values();
  return dot(b, c);
}

double BasisPoint::value_global(const DVector& v) {
  ensure_values();
  return coefficient_dot_global(b, v);
}

double BasisPoint::value_of_degree(const DVector& c, int degree) {
  ensure_values();
  const int16_t* codes = element->sbasis ? element->sbasis->entries : nullptr;
  double s = 0;
  for (int i = 1; codes && i <= b.length && i <= c.length; ++i)
    if (((codes[i - 1] >> 8) & 3) == degree) s += b[i] * c[i];
  return s;
}

double BasisPoint::first_value(const DVector& c, int axis) {
  if (!derivs_valid) compute_derivs();
  if (axis < 1 || axis > dim()) return 0;
  return dot(axis == 1 ? bx : axis == 2 ? by : bz, c);
}

// The list work is shared with third_value and remade on each call, so it holds only the
// derivative asked for last.
double BasisPoint::second_value(const DVector& c, int code) {
  ensure_values();
  second_derivs(work, code);
  return dot(work, c);
}

double BasisPoint::third_value(const DVector& c, int code) {
  ensure_values();
  third_derivs(work, code);
  return dot(work, c);
}

// Zero axes are dropped wherever they stand: (2, 0, 1) becomes code 17. Three axes must be passed
// in ascending order in 2D and 3D, since third_derivs gives zero for other orders.
double BasisPoint::derivative_value(int a, int b2, int c, const DVector& slice) {
  ensure_values();
  int axes[3], n = 0;
  for (int axis : {a, b2, c})
    if (axis) axes[n++] = axis;
  switch (n) {
    case 0: return value(slice);
    case 1: return first_value(slice, axes[0]);
    case 2: return second_value(slice, 8 * axes[0] + axes[1]);
    default: return third_value(slice, 64 * axes[0] + 8 * axes[1] + axes[2]);
  }
}

DPoint3 BasisPoint::gradient(const DVector& c) {
  const int d = dim();
  return DPoint3{first_value(c, 1), d >= 2 ? first_value(c, 2) : 0, d >= 3 ? first_value(c, 3) : 0};
}

// Ties go to the higher index. Absolute values are compared, so (-0.4, 0.1, 1.3) gives side 2,
// whereas least_coordinate gives 1 for the same point.
int BasisPoint::nearest_side(int d) const {
  if (d < 1 || d > 3) return 0;
  int k = 1;
  for (int j = 2; j <= d + 1; ++j)
    if (std::fabs(lambda[j]) <= std::fabs(lambda[k])) k = j;
  return k;
}

int BasisPoint::least_coordinate(int d) const {
  if (d < 1 || d > 3) return 0;
  int k = 1;
  for (int j = 2; j <= d + 1; ++j)
    if (lambda[j] <= lambda[k]) k = j;
  return k;
}

const char* BasisPoint::derivative_name(int code) {
  static constexpr struct {
    int code;
    const char* name;
  } names[] = {{0, "U"},      {1, "UX"},     {2, "UY"},     {3, "UZ"},     {9, "UXX"},    {10, "UXY"},
               {11, "UXZ"},   {17, "UYX"},   {18, "UYY"},   {19, "UYZ"},   {25, "UZX"},   {26, "UZY"},
               {27, "UZZ"},   {73, "UXXX"},  {74, "UXXY"},  {75, "UXXZ"},  {82, "UXYY"},  {83, "UXYZ"},
               {91, "UXZZ"},  {146, "UYYY"}, {147, "UYYZ"}, {155, "UYZZ"}, {219, "UZZZ"}};
  for (const auto& n : names)
    if (n.code == code) return n.name;
  return "illegal";
}

// Small coordinate operations of the evaluation point and its debug listings.
#include <cmath>

#include "base/BString.h"
#include "base/ProgramLog.h"
#include "eval/BasisPoint.h"
#include "eval/CellElement.h"

// Arrays here count from 1, so entries 1 to 4 are written and out[0] stays as it was. With t =
// 0.25 an entry going from 0 to 8 becomes 2.
void lerp4(double* out, const double* a, const double* b, double t) {
  for (int k = 1; k <= 4; ++k) out[k] = a[k] * (1 - t) + b[k] * t;
}

// The sum includes values[0], unlike the other helpers, which start at 1. With n = 2, {1, 1, 2}
// becomes {0.25, 0.25, 0.5}. A zero sum leaves the array unchanged instead of dividing by it.
void normalize_sum(double* values, int n) {
  double s = 0;
  for (int k = 0; k <= n; ++k) s += values[k];
  if (s == 0) return;
  for (int k = 0; k <= n; ++k) values[k] /= s;
}

void combine3(const double* lambda, DPoint3& out, const DPoint3& p1, const DPoint3& p2, const DPoint3& p3) {
  out = lambda[1] * p1 + lambda[2] * p2 + lambda[3] * p3;
}

void combine4(const double* w, DPoint3& out, const DPoint3& p1, const DPoint3& p2, const DPoint3& p3,
              const DPoint3& p4) {
  out = w[1] * p1 + w[2] * p2 + w[3] * p3 + w[4] * p4;
}

double coefficient_dot(const DVector& values, const DVector& c) {
  const int n = values.length < c.length ? values.length : c.length;
  double s = 0;
  for (int i = 1; i <= n; ++i) s += values[i] * c[i];
  return s;
}

// Squared distance in barycentric coordinates, not in physical space: two different corners of a
// triangle are 2 apart however large the cell is. A dimension d uses d + 1 coordinates, capped at
// the four that are compared.
double coord_distance2(const BasisPoint& a, const BasisPoint& b, int d) {
  double s = 0;
  for (int k = 1; k <= d + 1 && k <= 4; ++k) {
    const double t = a.lambda[k] - b.lambda[k];
    s += t * t;
  }
  return s;
}

double coord_distance(const BasisPoint& a, const BasisPoint& b, int d) {
  return std::sqrt(coord_distance2(a, b, d));
}

// Takes v through the element's coefficient list, so values[i] is paired with v[ecofix[i]].
// Entries whose index falls outside v add nothing. The element pointer is read without a test, so
// the point must be attached first.
double BasisPoint::coefficient_dot_global(const DVector& values, const DVector& v) const {
  const LVector& ix = element->ecofix;
  double s = 0;
  for (int i = 1; i <= values.length && i <= ix.length; ++i) {
    const int g = ix[i];
    if (g >= 1 && g <= v.length) s += values[i] * v[g];
  }
  return s;
}

void BasisPoint::node_point(DPoint3& out, const DPoint3Vector& positions) {
  // The weights in b must belong to the current position before they are used below.
  ensure_values();
  out = DPoint3{};
  const CellElement& e = *element;
  for (int k = 1; k <= e.ndim + 1 && k <= b.length && k <= e.enodix.length; ++k) {
    const int n = e.enodix[k];
    // A node without a position is skipped and the other weights are not rescaled.
    if (n < 1 || n > positions.length) continue;
    out.x += b[k] * positions[n].x;
    out.y += b[k] * positions[n].y;
  }
}

void BasisPoint::print_coords(FILE* file, int d, const char* prefix, const char* suffix) const {
  BString text;
  fputs(prefix ? prefix : "", file);
  // The opening parenthesis comes with the first coordinate and a comma with each later one, so d
  // = 2 prints three numbers.
  for (int k = 1; k <= d + 1 && k <= 4; ++k) {
    text.set_real(lambda[k]);
    fprintf(file, k == 1 ? "(%s" : ",%s", text.c_str());
  }
  fputc(')', file);
  fputs(suffix ? suffix : "", file);
}

void BasisPoint::print(FILE* file, const char* title) const {
  fprintf(file, "LOCATOR %p %s\n", static_cast<const void*>(this), title ? title : "");
  if (element)
    element->print(file, title, false);
  else
    fprintf(file, "EP=%p\n", static_cast<const void*>(element));
  // Without an element the dimension is unknown, so all four coordinates are printed.
  print_coords(file, element ? element->ndim : 3, "AC", "\n");
}

void BasisPoint::print_gradients() const {
  const auto& g = inverse;
  // Each row of the matrix is printed as one gradient with one column per axis, so two dimensions
  // give three rows of two. Other dimensions print nothing.
  switch (dim()) {
    case 1: log_line(" Localize: GradP=(%g) GradQ=(%g\n", g[1][1], g[2][1]); break;
    case 2:
      log_line(" Localize: GradP=(%g,%g) GradQ=(%g,%g) GradR=(%g,%g)\n", g[1][1], g[1][2], g[2][1], g[2][2],
               g[3][1], g[3][2]);
      break;
    case 3:
      log_line(" Localize: GradP=(%g,%g,%g) GradQ=(%g,%g,%g) GradR=(%g,%g,%g) GradS=(%g,%g,%g)\n", g[1][1],
               g[1][2], g[1][3], g[2][1], g[2][2], g[2][3], g[3][1], g[3][2], g[3][3], g[4][1], g[4][2],
               g[4][3]);
      break;
    default: break;
  }
}

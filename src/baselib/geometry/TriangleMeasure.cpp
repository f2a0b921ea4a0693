// Triangle measures: sides, radii with a floor for flat triangles, areas and centres.
#include "geometry/TriangleMeasure.h"

#include <cmath>

using DPoint::cross;
using DPoint::dot;

namespace {

// Shared by the plane and space forms: p1..p3 as space points (z = 0 for the plane form).
void measure(TriangleMeasure& t, const DPoint3& p1, const DPoint3& p2, const DPoint3& p3) {
  double* side = t.side;
  side[1] = DPoint::length(p2 - p3);
  side[2] = DPoint::length(p1 - p3);
  side[3] = DPoint::length(p1 - p2);

  // Equal first two sides make 2 the shortest.
  t.longest = t.shortest = 1;
  if (side[2] > side[1])
    t.longest = 2;
  else
    t.shortest = 2;
  if (side[3] > side[1] && side[3] > side[2]) t.longest = 3;
  if (side[3] < side[1] && side[3] < side[2]) t.shortest = 3;

  const double P = side[1] + side[2] + side[3];
  const double s = P / 2;
  // Heron; rounding can make the product of a nearly flat triangle slightly negative,
  // which counts as 0 and so falls to the floor below.
  const double heron = (s - side[1]) * s * (s - side[2]) * (s - side[3]);
  const double K = heron > 0 ? std::sqrt(heron) : 0;
  // The floor keeps the radii of a flat triangle finite.
  double F = 0.001 * s * s;
  if (K > F) F = K;
  t.Rin = F / s;
  t.Rout = 0.25 * side[1] * side[2] * side[3] / F;
  t.ratio = t.Rout / t.Rin;

  t.Cin = (side[1] * p1 + side[2] * p2 + side[3] * p3) / P;
}

// Circumcentre p1 + (|e2|^2 (n x e1) + |e1|^2 (e2 x n)) / (2 |n|^2).
DPoint3 circumcentre(const DPoint3& p1, const DPoint3& e1, const DPoint3& e2, const DPoint3& n) {
  const DPoint3 v = dot(e2, e2) * cross(n, e1) + dot(e1, e1) * cross(e2, n);
  return p1 + v / (2 * dot(n, n));
}

}  // namespace

void TriangleMeasure::compute(const DPoint2& q1, const DPoint2& q2, const DPoint2& q3) {
  const DPoint3 p1{q1.x, q1.y, 0}, p2{q2.x, q2.y, 0}, p3{q3.x, q3.y, 0};
  measure(*this, p1, p2, p3);
  const DPoint3 e1 = p2 - p1, e2 = p3 - p1;
  const DPoint3 n{0, 0, e1.x * e2.y - e1.y * e2.x};
  Cout = circumcentre(p1, e1, e2, n);
  Cin.z = Cout.z = 0;
  area = zarea = 0.5 * n.z;
}

void TriangleMeasure::compute3(const DPoint3& p1, const DPoint3& p2, const DPoint3& p3) {
  measure(*this, p1, p2, p3);
  const DPoint3 e1 = p2 - p1, e2 = p3 - p1;
  const DPoint3 n = cross(e1, e2);
  Cout = circumcentre(p1, e1, e2, n);
  area = 0.5 * DPoint::length(n);
  zarea = 0.5 * n.z;
}

void TriangleMeasureVector::copy(const TriangleMeasureVector& other) {
  if (&other == this) return;
  resize(other.length(), other.limit());
  for (int i = 1; i <= other.length(); ++i) (*this)[i] = other[i];
}

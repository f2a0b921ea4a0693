// Tetrahedron measures and the solid angle at a corner.
#include "geometry/TetraMeasure.h"

#include <cmath>

#include "geometry/DGeom.h"

using DPoint::cross;
using DPoint::dot;
using DPoint::length;

void TetraMeasure::compute(const DPoint3& p1, const DPoint3& p2, const DPoint3& p3,
                           const DPoint3& p4) {
  // Row 0 is a filler, so row k matches edge number k and the loops can run from 1 to 6.
  const DPoint3* ends[7][2] = {{&p1, &p1}, {&p2, &p3}, {&p1, &p3}, {&p1, &p2},
                               {&p1, &p4}, {&p2, &p4}, {&p3, &p4}};
  for (int k = 1; k <= 6; ++k) {
    const DPoint3 e = *ends[k][1] - *ends[k][0];
    edge2[k] = dot(e, e);
  }
  longest = shortest = 1;
  for (int k = 2; k <= 6; ++k) {
    if (edge2[k] > edge2[longest]) longest = k;
    if (edge2[k] < edge2[shortest]) shortest = k;
  }

  const DPoint3 a = p3 - p1, b = p4 - p1, c = p2 - p1;
  // Multiplying out (a - c) x (b - c) gives ab + bc + ca, so the face opposite p1 needs no edge
  // vectors of its own.
  const DPoint3 ab = cross(a, b), bc = cross(b, c), ca = cross(c, a);
  const double L = dot(c, ab);  // six times the signed volume
  // Twice the face areas, opposite p2, p3, p4 and p1.
  const double K1 = length(ab), K2 = length(bc), K3 = length(ca), K4 = length(ab + bc + ca);
  const double S = K1 + K2 + K3 + K4;
  volume = std::fabs(L) / 6;
  // A volume is a third of Rin times the surface; L is six volumes and S twice the surface, which
  // leaves L / S. With p1 at the origin and the others at 1 on the axes, L = 1 and S = 4.732, so
  // Rin = 0.211.
  Rin = L / S;
  // Each corner is weighted by the area of its opposite face. Positions are relative to p1, so
  // p1's own weight K4 appears only in S.
  Cin = (K1 * c + K2 * a + K3 * b) / S;
  const DPoint3 v = dot(a, a) * bc + dot(b, b) * ca + dot(c, c) * ab;
  Cout = v * (0.5 / L);
  Rout = length(v) * (0.5 / L);
  for (int k = 1; k <= 6; ++k) edge[k] = std::sqrt(edge2[k]);
  // Both radii carry the sign of L, which cancels here.
  ratio = Rout / Rin;
}

double TetraMeasure::solid_angle(const DPoint3& p1, const DPoint3& p2, const DPoint3& p3,
                                 const DPoint3& p4) {
  auto unit = [&](const DPoint3& q) {
    const DPoint3 e = q - p1;
    const double l = length(e);
    return l > 0 ? e / l : e;
  };
  const DPoint3 a = unit(p2), b = unit(p3), c = unit(p4);
  const double ab = dot(a, b), ac = dot(a, c), bc = dot(b, c);
  // Nearly parallel edges have a cross product close to zero, and corner divides by these lengths.
  if (std::fabs(bc) > 0.999999 || std::fabs(ac) > 0.999999 || std::fabs(ab) > 0.999999) return 0;
  // Angles of the spherical triangle a, b, c by the spherical law of cosines.
  auto corner = [](double opposite, double d1, double d2, double s1, double s2) {
    double k = (opposite - d1 * d2) / (s1 * s2);
    // Rounding can carry k just past -1 or 1, where acos gives NaN.
    if (k < -1) k = -1;
    if (k > 1) k = 1;
    return std::acos(k);
  };
  const double sab = length(cross(a, b)), sac = length(cross(a, c)), sbc = length(cross(b, c));
  const double A = corner(bc, ab, ac, sab, sac);
  const double B = corner(ac, ab, bc, sab, sbc);
  const double C = corner(ab, ac, bc, sac, sbc);
  // The angle sum beyond pi is the triangle's area on the unit sphere. Three perpendicular edges
  // give 3 * pi/2 - pi = pi/2, hence 1/8.
  return (A + B + C - DGeom::pi) / (4 * DGeom::pi);
}

void TetraMeasure::assign(const TetraMeasure& other) {
  Rin = other.Rin;
  Rout = other.Rout;
  ratio = other.ratio;
  volume = other.volume;
  Cin = other.Cin;
  Cout = other.Cout;
}

void TetraMeasure::print(FILE* file, int index) const {
  fprintf(file, "%d Rin=%g Rout=%g Ratio=%g Vol=%g Cin=(%g,%g,%g) Cout=%g,%g,%g)\n", index, Rin,
          Rout, ratio, volume, Cin.x, Cin.y, Cin.z, Cout.x, Cout.y, Cout.z);
}

void TetraMeasureVector::copy(const TetraMeasureVector& other) {
  if (&other == this) return;
  resize(other.length(), other.limit());
  for (int i = 1; i <= other.length(); ++i) (*this)[i].assign(other[i]);
}

// 3-D affine map with a simple perspective projection attached, used by the 3D views to
// take plot points to the page and by the domain code for its periodic maps.
#pragma once

#include <cstdio>

#include "geometry/DPoint.h"

class DPoint2Vector;
class DPoint3Vector;

// Rows 1-3 hold x' = m11 x + m12 y + m13 z + t1 and so on; row 4 holds the viewing
// distance d (0 or negative: no perspective) and the horizontal perspective centre c,
// then two zeros. Views take x' as the page's horizontal axis, z' as its vertical axis
// and y' as the depth, growing away from the viewer. Angles are in radians.
//
// Every operation that changes the map acts on its output side: the new map is the
// operation applied after the old one, so identity, translate, scale, rotate_z, rotate_x
// maps a point by the translation first and the x rotation last. compose is the
// exception: its argument is applied first, before the old map.
class DTransform {
public:
  double m[4][4] = {};

  double distance() const { return m[3][0]; }
  double perspective_centre() const { return m[3][1]; }
  // Sets row 4: viewing distance d and horizontal perspective centre c.
  void set_perspective(double d, double c) {
    m[3][0] = d;
    m[3][1] = c;
    m[3][2] = m[3][3] = 0;
  }

  // Rows 1-3 the identity with zero translation; row 4 all zero.
  void identity();
  // t -= (a, b, c): the point (a, b, c) of the old output goes to the origin.
  void translate(double a, double b, double c);
  // Row 1 (translation included) times a, row 2 times b, row 3 times c.
  void scale(double a, double b, double c);
  // Rotation in the y'/z' plane: a quarter turn takes y' to z and z' to -y.
  void rotate_x_sc(double s, double c);
  void rotate_x(double angle);
  // rotate_x_sc(b / r, a / r) with r = sqrt(a^2 + b^2).
  void rotate_x_to(double a, double b);
  // Rotation in the z'/x' plane.
  void rotate_y_sc(double s, double c);
  void rotate_y(double angle);
  // rotate_y_sc(a / r, b / r): here a is the sine and b the cosine, unlike the x and z forms.
  void rotate_y_to(double a, double b);
  // Rotation in the x'/y' plane: a quarter turn takes x' to y and y' to -x.
  void rotate_z_sc(double s, double c);
  void rotate_z(double angle);
  // rotate_z_sc(b / r, a / r).
  void rotate_z_to(double a, double b);
  // Row 1 += cos(angle) * row 2, all four columns.
  void shear_x(double angle);
  // Row 2 += cos(angle) * row 1, all four columns.
  void shear_y(double angle);
  // This becomes this after other: 3x3 part A * B, translation A * b + a; row 4 stays.
  void compose(const DTransform& other);

  // Writes the inverse of src into dst and returns 1; returns 0 and leaves dst untouched
  // when the determinant of the 3x3 part is exactly 0. dst takes src's d and c. dst may be src.
  static int invert(DTransform& dst, const DTransform& src);
  // Frame of a triangle: (u, v, w) -> p0 + u (p1 - p0) / a + v (p2 - p0) / b + w n with
  // n = (p1 - p0) x (p2 - p0); row 4 = (1000000, 0, 0, 0).
  static void frame_from_triangle(DTransform& dst, const DPoint3& p0, const DPoint3& p1,
                                  const DPoint3& p2, double a, double b);
  // Frame of a tetrahedron: column k is p_k - p0 with its x, y, z components times a, b, c;
  // translation p0; row 4 = (1000000, 0, 0, 0).
  static void frame_from_tetra(DTransform& dst, const DPoint3& p0, const DPoint3& p1,
                               const DPoint3& p2, const DPoint3& p3, double a, double b,
                               double c);
  // invert of frame_from_tetra; returns invert's result.
  static int inverse_frame_from_tetra(DTransform& dst, const DPoint3& p0, const DPoint3& p1,
                                      const DPoint3& p2, const DPoint3& p3, double a, double b,
                                      double c);

  // dst = the affine image of src; dst may be src.
  void apply(DPoint3& dst, const DPoint3& src) const;
  // Replaces every element of v by its image.
  void apply_all(DPoint3Vector& v) const;
  // Perspective projection of p to the page; returns the depth D = y' + d, smaller nearer
  // the viewer. With d > 0 the factor f = d / D scales about (c, 0); a point on or behind
  // the eye plane (f not above 0), and every point when d <= 0, is drawn with f = 1.
  double project(DPoint2& q, const DPoint3& p) const;
  // Projects every element of p into the same index of q (q resized to p when needed);
  // true when d > 0 and every factor was above 0.
  bool project_all(DPoint2Vector& q, const DPoint3Vector& p) const;
  // Title line (a bare newline for a null title), then the four rows.
  void print(FILE* file, const char* title) const;

private:
  // The projection factor of p and its page coordinates; returns false when the point
  // was drawn without perspective although d > 0.
  bool project_point(DPoint2& q, const DPoint3& p, double& depth) const;
};

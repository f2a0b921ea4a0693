// View transform: building the map row by row, composition, inversion, frames and the
// perspective projection.
#include "geometry/DTransform.h"

#include <cmath>

#include "geometry/DPoint2Vector.h"
#include "geometry/DPoint3Vector.h"

// Builds, combines, inverts and applies a view map whose rows 1 to 3 are affine and whose row 4
// carries the perspective settings. The editing steps work on whole rows, so the translation
// column follows the rest of the map. Since this method also clears row 4, set_perspective has to
// come after it. Single and bulk projection share project_point, which applies the affine rows
// first and the perspective factor second.
void DTransform::identity() {
  for (auto& row : m)
    for (double& v : row) v = 0;
  m[0][0] = m[1][1] = m[2][2] = 1;
}

void DTransform::translate(double a, double b, double c) {
  // Only the translation column changes, because the shift acts on the output: t1 = 5 with a = 2
  // becomes 3.
  m[0][3] -= a;
  m[1][3] -= b;
  m[2][3] -= c;
}

void DTransform::scale(double a, double b, double c) {
  for (int j = 0; j < 4; ++j) {
    m[0][j] *= a;
    m[1][j] *= b;
    m[2][j] *= c;
  }
}

namespace {
// The rotation rule shared by the three axes: rows p and q (whole four-value rows) become
// c*p + s*q and c*q - s*p, both from the old values.
inline void rotate_rows(double (&p)[4], double (&q)[4], double s, double c) {
  // Column 4 is included, so the translation turns with the axes.
  for (int j = 0; j < 4; ++j) {
    // Both old values are saved first, since p[j] is overwritten before q[j] is computed from it.
    const double pj = p[j], qj = q[j];
    p[j] = c * pj + s * qj;
    q[j] = c * qj - s * pj;
  }
}
}  // namespace

void DTransform::rotate_x_sc(double s, double c) { rotate_rows(m[1], m[2], s, c); }
// The row pairs run in a cycle, y-z, z-x, x-y; passing x before z here would reverse the turn.
void DTransform::rotate_y_sc(double s, double c) { rotate_rows(m[2], m[0], s, c); }
void DTransform::rotate_z_sc(double s, double c) { rotate_rows(m[0], m[1], s, c); }

void DTransform::rotate_x(double angle) { rotate_x_sc(std::sin(angle), std::cos(angle)); }
void DTransform::rotate_y(double angle) { rotate_y_sc(std::sin(angle), std::cos(angle)); }
void DTransform::rotate_z(double angle) { rotate_z_sc(std::sin(angle), std::cos(angle)); }

// Turns the output direction y' = a, z' = b onto the positive y' axis: (3, 4) becomes (5, 0). a
// and b must not both be 0, or the division by r puts non-numbers into the map.
void DTransform::rotate_x_to(double a, double b) {
  const double r = std::sqrt(a * a + b * b);
  rotate_x_sc(b / r, a / r);
}

void DTransform::rotate_y_to(double a, double b) {
  const double r = std::sqrt(a * a + b * b);
  // Sine and cosine trade places because z' is the first row of this pair: x' = 3, z' = 4 becomes
  // x' = 0, z' = 5.
  rotate_y_sc(a / r, b / r);
}

void DTransform::rotate_z_to(double a, double b) {
  const double r = std::sqrt(a * a + b * b);
  rotate_z_sc(b / r, a / r);
}

void DTransform::shear_x(double angle) {
  // The factor is the cosine, so a right angle means practically no shear and 60 degrees adds half
  // of row 2.
  const double k = std::cos(angle);
  for (int j = 0; j < 4; ++j) m[0][j] += k * m[1][j];
}

void DTransform::shear_y(double angle) {
  const double k = std::cos(angle);
  for (int j = 0; j < 4; ++j) m[1][j] += k * m[0][j];
}

void DTransform::compose(const DTransform& other) {
  // The product is gathered aside because the old rows of m are needed until the last entry, and
  // other may be this same object.
  double r[3][4];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      r[i][j] = m[i][0] * other.m[0][j] + m[i][1] * other.m[1][j] + m[i][2] * other.m[2][j];
    // The other map's shift passes through this 3x3 part before this shift is added: scale 2 and
    // shift 1 after shift 3 give 2 * 3 + 1 = 7.
    r[i][3] = m[i][0] * other.m[0][3] + m[i][1] * other.m[1][3] + m[i][2] * other.m[2][3] + m[i][3];
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) m[i][j] = r[i][j];
}

int DTransform::invert(DTransform& dst, const DTransform& src) {
  const auto& a = src.m;
  const double c11 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
  // Stored without its cofactor sign, which is why it is subtracted in det and negated in the
  // inverse.
  const double c12 = a[1][0] * a[2][2] - a[1][2] * a[2][0];
  const double c13 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  const double det = a[0][0] * c11 - a[0][1] * c12 + a[0][2] * c13;
  if (det == 0) return 0;
  // Built aside because dst may be src, whose entries are read to the end.
  DTransform r;
  // Inverse by cofactors: entry (i, j) is the cofactor of (j, i) over the determinant.
  r.m[0][0] = c11 / det;
  r.m[0][1] = -(a[0][1] * a[2][2] - a[0][2] * a[2][1]) / det;
  r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
  r.m[1][0] = -c12 / det;
  r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
  r.m[1][2] = -(a[0][0] * a[1][2] - a[0][2] * a[1][0]) / det;
  r.m[2][0] = c13 / det;
  r.m[2][1] = -(a[0][0] * a[2][1] - a[0][1] * a[2][0]) / det;
  r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
  // Needs the finished 3x3 inverse, as the new shift is minus that inverse times the old shift: x'
  // = 2x + 6 turns into x = 0.5x' - 3.
  for (int i = 0; i < 3; ++i)
    r.m[i][3] = -(r.m[i][0] * a[0][3] + r.m[i][1] * a[1][3] + r.m[i][2] * a[2][3]);
  r.m[3][0] = a[3][0];
  r.m[3][1] = a[3][1];
  dst = r;
  return 1;
}

void DTransform::frame_from_triangle(DTransform& dst, const DPoint3& p0, const DPoint3& p1,
                                     const DPoint3& p2, double a, double b) {
  const DPoint3 e1 = p1 - p0, e2 = p2 - p0;
  const DPoint3 n = DPoint::cross(e1, e2);
  // a and b must not be 0. Dividing by them makes u = a, v = 0 land on p1 and u = 0, v = b on p2;
  // n keeps its full length, twice the triangle's area.
  const DPoint3 c1 = e1 / a, c2 = e2 / b;
  dst.m[0][0] = c1.x, dst.m[0][1] = c2.x, dst.m[0][2] = n.x, dst.m[0][3] = p0.x;
  dst.m[1][0] = c1.y, dst.m[1][1] = c2.y, dst.m[1][2] = n.y, dst.m[1][3] = p0.y;
  dst.m[2][0] = c1.z, dst.m[2][1] = c2.z, dst.m[2][2] = n.z, dst.m[2][3] = p0.z;
  dst.set_perspective(1000000, 0);
}

void DTransform::frame_from_tetra(DTransform& dst, const DPoint3& p0, const DPoint3& p1,
                                  const DPoint3& p2, const DPoint3& p3, double a, double b,
                                  double c) {
  const DPoint3 e[3] = {p1 - p0, p2 - p0, p3 - p0};
  for (int k = 0; k < 3; ++k) {
    // The factors belong to the components, not to the edges: a multiplies the x of all three
    // edges. The translation p0 is not scaled.
    dst.m[0][k] = e[k].x * a;
    dst.m[1][k] = e[k].y * b;
    dst.m[2][k] = e[k].z * c;
  }
  dst.m[0][3] = p0.x;
  dst.m[1][3] = p0.y;
  dst.m[2][3] = p0.z;
  dst.set_perspective(1000000, 0);
}

int DTransform::inverse_frame_from_tetra(DTransform& dst, const DPoint3& p0, const DPoint3& p1,
                                         const DPoint3& p2, const DPoint3& p3, double a,
                                         double b, double c) {
  DTransform frame;
  frame_from_tetra(frame, p0, p1, p2, p3, a, b, c);
  // Gives 0 with dst unchanged when the frame's determinant comes out as 0, as with a zero factor
  // or coinciding points.
  return invert(dst, frame);
}

void DTransform::apply(DPoint3& dst, const DPoint3& src) const {
  // Copies are taken because dst may be src, and writing dst.x would otherwise spoil the y and z
  // sums.
  const double x = src.x, y = src.y, z = src.z;
  dst.x = m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3];
  dst.y = m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3];
  dst.z = m[2][0] * x + m[2][1] * y + m[2][2] * z + m[2][3];
}

bool DTransform::project_point(DPoint2& q, const DPoint3& p, double& depth) const {
  const double x = m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3];
  const double y = m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3];
  const double z = m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3];
  const double d = m[3][0], c = m[3][1];
  depth = y + d;
  double f = 1;
  bool scaled = true;
  if (d > 0) {
    // With d = 10 and y' = 10 the depth is 20 and f is 0.5; for c = 2, x' = 6 lands at 4 and z' =
    // 8 at 4.
    f = d / depth;
    // The negated test also catches a factor that is not a number. Depth -5 with d = 10 gives f =
    // -2, which would mirror the point about the centre, so it is drawn unscaled.
    if (!(f > 0)) {
      f = 1;
      scaled = false;
    }
  }
  q.x = (x - c) * f + c;
  q.y = z * f;
  return scaled;
}

double DTransform::project(DPoint2& q, const DPoint3& p) const {
  double depth;
  project_point(q, p, depth);
  return depth;
}

void DTransform::print(FILE* file, const char* title) const {
  if (title)
    fprintf(file, "%s\n", title);
  else
    fprintf(file, "\n");
  for (const auto& row : m) fprintf(file, "%10.6e %10.6e %10.6e %10.6e \n", row[0], row[1], row[2], row[3]);
}

void DTransform::apply_all(DPoint3Vector& v) const {
  // Passing the same element twice relies on apply copying its input first.
  for (int i = 1; i <= v.length; ++i) apply(v[i], v[i]);
}

bool DTransform::project_all(DPoint2Vector& q, const DPoint3Vector& p) const {
  if (q.length != p.length || q.limit() < p.limit()) q.resize(p.length, p.limit());
  // Starts from d because project_point returns true when no perspective is set; for an empty p
  // this value is the result.
  bool scaled = m[3][0] > 0;
  double depth;
  for (int i = 1; i <= p.length; ++i)
    if (!project_point(q[i], p[i], depth)) scaled = false;
  return scaled;
}

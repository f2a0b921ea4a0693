// Localisation of the evaluation point: the barycentric coordinates of a physical point in
// the element's current cell, straight cells inverted directly, curved cells by a damped
// Newton iteration on the quadratic map with restarts at smaller step limits.
#include <cmath>

#include "eval/BasisPoint.h"
#include "eval/CellElement.h"
#include "geometry/DGeom.h"

namespace {

// Side (2D) and leg (3D) end vertices, 1-based.
constexpr int side_ends[4][2] = {{0, 0}, {2, 3}, {1, 3}, {1, 2}};
constexpr int leg_ends[7][2] = {{0, 0}, {2, 3}, {1, 3}, {1, 2}, {1, 4}, {2, 4}, {3, 4}};

// The values are negative, so a degenerate cell fails every inside test with an ordinary
// tolerance.
void set_far(double* out, int n) {
  for (int k = 1; k <= n; ++k) out[k] = -far_coordinate;
}

double min_of(const double* out, int n) {
  double m = out[1];
  for (int k = 2; k <= n; ++k)
    if (out[k] < m) m = out[k];
  return m;
}

}  // namespace

void triangle_coords(double* out, const DPoint3& p1, const DPoint3& p2, const DPoint3& p3, const DPoint3& p) {
  const DPoint2 a{p1.x, p1.y}, b{p2.x, p2.y}, c{p3.x, p3.y}, q{p.x, p.y};
  const double A = DPoint::area2(a, b, c);
  // The negated comparison also catches an area that is not a number.
  if (!(std::fabs(A) > 0)) {
    set_far(out, 3);
    return;
  }
  // Each coordinate is the signed area opposite its vertex over the whole, so the vertex order
  // cancels out. In the triangle (0,0), (1,0), (0,1) the point (0.25, 0.25) gets 0.5, 0.25, 0.25.
  out[1] = DPoint::area2(b, c, q) / A;
  out[2] = DPoint::area2(c, a, q) / A;
  out[3] = DPoint::area2(a, b, q) / A;
}

double triangle_min_coordinate(double* out, const DPoint3& p1, const DPoint3& p2, const DPoint3& p3,
                               const DPoint3& p) {
  triangle_coords(out, p1, p2, p3, p);
  return min_of(out, 3);
}

void tetra_coords(double* out, const DPoint3& p1, const DPoint3& p2, const DPoint3& p3, const DPoint3& p4,
                  const DPoint3& p) {
  // Face k lies opposite vertex k; each plane carries its unit normal and twice its area.
  DPlane face[5];
  // The four faces are wound consistently, so their signed distances agree in sign for an inside
  // point. Reversing one face would flip its coordinate.
  face[1].set(p2, p4, p3);
  face[2].set(p3, p4, p1);
  face[3].set(p1, p4, p2);
  face[4].set(p1, p2, p3);
  const double V = face[4].distance(p4) * face[4].A;
  if (!(std::fabs(V) > 0) || !std::isfinite(V)) {
    set_far(out, 4);
    return;
  }
  for (int k = 1; k <= 4; ++k) out[k] = face[k].distance(p) * face[k].A / V;
}

double tetra_min_coordinate(double* out, const DPoint3& p1, const DPoint3& p2, const DPoint3& p3,
                            const DPoint3& p4, const DPoint3& p) {
  tetra_coords(out, p1, p2, p3, p4, p);
  return min_of(out, 4);
}

void segment_coords(double* out, const DPoint3& a, const DPoint3& b, const DPoint3& p) {
  const double t = DGeom::segment_param(p, a, b);
  out[1] = t;
  out[2] = 1 - t;
}

double segment_min_coordinate(double* out, const DPoint3& a, const DPoint3& b, const DPoint3& p) {
  segment_coords(out, a, b, p);
  return out[1] < out[2] ? out[1] : out[2];
}

// In 2D lambda[4] is not written, so localize clears the unused coordinates beforehand.
void BasisPoint::straight_coords(const DPoint3& p) {
  const CellElement& e = *element;
  if (e.ndim == 2)
    triangle_coords(lambda, e.pos[1], e.pos[2], e.pos[3], p);
  else
    tetra_coords(lambda, e.pos[1], e.pos[2], e.pos[3], e.pos[4], p);
}

// Starts from the current lambda and changes it in place. On failure it holds the last iterate, so
// the caller must reset it before another try.
bool BasisPoint::newton_localize(const DPoint3& p, int iterations, double limit) {
  CellElement& e = *element;
  const int d = e.ndim, nv = d + 1;
  const auto& ends = d == 2 ? side_ends : leg_ends;
  const int nb = d == 2 ? 3 : 6;
  DMatrix& m = e.work_matrix;
  if (m.I < nv || m.J < nv) m.Resize(nv, nv, 0);
  double step[5] = {};
  for (int it = 1; it <= iterations; ++it) {
    // Columns: derivative of the map along lambda_k; the last row keeps the sum at 1.
    double col[5][3];
    for (int k = 1; k <= nv; ++k) {
      col[k][0] = e.pos[k].x;
      col[k][1] = e.pos[k].y;
      col[k][2] = e.pos[k].z;
    }
    const DPoint3 x = e.map_point(lambda);
    for (int s = 1; s <= nb && s <= e.bulge.length; ++s) {
      const int i = ends[s][0], j = ends[s][1];
      const DPoint3& B = e.bulge[s];
      for (int a = 0; a < 3; ++a) {
        const double b = a == 0 ? B.x : a == 1 ? B.y : B.z;
        // These are the derivatives of 4 B lambda_i lambda_j, a term equal to B at the midpoint,
        // where 4 * 0.5 * 0.5 = 1.
        col[i][a] += 4 * b * lambda[j];
        col[j][a] += 4 * b * lambda[i];
      }
    }
    for (int k = 1; k <= nv; ++k) {
      for (int a = 0; a < d; ++a) m(a + 1, k) = col[k][a];
      // With -1 here and sum - 1 on the right, a full step restores the sum: at 1.2 the right side
      // is 0.2 and the steps add up to -0.2.
      m(nv, k) = -1;
    }
    double sum = 0;
    for (int k = 1; k <= nv; ++k) sum += lambda[k];
    const double r[4] = {p.x - x.x, p.y - x.y, p.z - x.z, sum - 1};
    // A singular system keeps the previous step (zero at first).
    if (d == 2)
      m.Solve3(r[0], r[1], r[3], step[1], step[2], step[3]);
    else
      m.Solve4(r[0], r[1], r[2], r[3], step[1], step[2], step[3], step[4]);
    double len = 0;
    for (int k = 1; k <= nv; ++k) len += step[k] * step[k];
    len = std::sqrt(len);
    // A step longer than limit is shortened but keeps its direction: length 4 with limit 1 gives
    // 0.25. The limits localize passes stay far above 1e-6, so a shortened step never counts as
    // converged.
    const double f = len > limit ? limit / len : 1;
    for (int k = 1; k <= nv; ++k) lambda[k] += f * step[k];
    if (len * f < 1e-6) {
      // The Jacobian is remade after the last step so that J and inverse belong to the final
      // coordinates.
      jacobian(*e.egbasis);
      return true;
    }
  }
  return false;
}

// Without a loaded cell only the position, the cylinder coordinates and the flags change; lambda
// keeps its old values.
void BasisPoint::localize(const DPoint3& p) {
  CellElement& e = *element;
  point = p;
  if (e.axial == 'x' || e.axial == 'y') {
    double rc[2];
    cylinder_coords(rc, p, e.axial);
    radius = rc[0];
    angle = rc[1];
  }
  const int d = e.ndim;
  if (e.cell > 0 && d >= 1 && d <= 3) {
    if (d == 1) {
      lambda[1] = lambda[2] = 0.5;
      lambda[3] = lambda[4] = 0;
      jacobian(*e.egbasis);
      // With ends at x = 2 and x = 5 the inverse is -1/3, so p.x = 3 gives (3 - 5) * (-1/3) = 2/3
      // and then 1/3.
      lambda[1] = (p.x - e.pos[2].x) * inverse[1][1];
      lambda[2] = 1 - lambda[1];
    } else {
      const int nv = d + 1;
      for (int k = nv + 1; k <= 4; ++k) lambda[k] = 0;
      straight_coords(p);
      jacobian(*e.lbasis);
      double s2 = 0;
      for (int k = 1; k <= nv; ++k) s2 += lambda[k] * lambda[k];
      // Newton runs only where the straight coordinates have a norm below 5. Points farther out,
      // and the far coordinates of a degenerate cell, keep the straight result.
      if (e.curved && e.nbulge > 0 && s2 < 25) {
        int n = 10;
        double h = d == 2 ? 1.0 : 0.5;
        // Each retry restarts from the straight coordinates with twice the iterations and a fifth
        // of the step limit: 10 at 1, 20 at 0.2, and so on in 2D.
        while (!newton_localize(p, n, h)) {
          if (h <= 0.001) {
            // After the last failed try the final iterate is kept and the Jacobian is made to
            // match it; the caller gets no sign of the failure.
            jacobian(*e.egbasis);
            break;
          }
          straight_coords(p);
          n *= 2;
          h *= 0.2;
        }
      }
    }
  }
  side = leg = vertex = 0;
  normal_valid = tangent_valid = values_valid = derivs_valid = 0;
}

bool BasisPoint::localize_inside(const DPoint3& p, double tolerance, double& margin) {
  localize(p);
  // A smallest coordinate of -0.004 with tolerance 0.01 leaves a margin of 0.006 and counts as
  // inside; a margin of exactly zero does not.
  margin = min_coordinate(dim()) + tolerance;
  return margin > 0;
}

bool BasisPoint::inside_test(const DPoint3& p, double tolerance) {
  localize(p);
  const int d = dim();
  for (int k = 1; k <= d + 1; ++k)
    if (!(lambda[k] > -tolerance)) return false;
  return d >= 1 && d <= 3;
}

// Integration points and weights of the loaded cell: the problem's cell, side and leg rules
// placed on it with physical weights, weighted normals or tangents and the Galerkin weight
// vectors, and the small geometric helpers of the upwind weights and Jacobian blocks.
#include <cmath>

#include "base/TraceGuard.h"
#include "eval/BasisPointArray.h"
#include "eval/CellElement.h"
#include "eval/EvaluatorTexts.h"
#include "eval/Quadrature.h"
#include "mesh/CoreMesh.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "vector/LVector.h"

namespace {
constexpr const char* no_quadrature_text = "Quadrature has not been initialized!";
constexpr const char* illegal_coord_text = "Illegal Coord";

// Column k (1..4) of the point's forward Jacobian: the derivatives of x, y, z along lambda k.
DPoint3 column(const BasisPoint& p, int k) { return {p.J[1][k], p.J[2][k], p.J[3][k]}; }

DPoint3 cross(const DPoint3& a, const DPoint3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

void start_galerkin(BasisPoint& p) {
  p.compute_values();
  p.test_values.copy(p.b);
  p.weighted_test.copy(p.b);
  if (p.upwind_part.length != p.b.length) p.upwind_part.resize(p.b.length, 0);
  p.upwind_part.fill(0.0);
}

const Quadrature* rule_of(const PDEData* p, int which) {
  if (!p) return nullptr;
  return which == 0 ? p->cell_rule.get() : which == 1 ? p->side_rule.get() : p->leg_rule.get();
}
}  // namespace

void Evaluator::volume_weights() {
  TRACE_ROUTINE("Evaluator::volume_weights");
  const Quadrature* rule = rule_of(pde(), 0);
  const int n = rule ? rule->size() : 0;
  if (n <= 0) Fatal_Error(no_quadrature_text);
  vq_count = static_cast<uint8_t>(n);
  BasisPointArray& points = quadloc[0];
  if (points.count < n) points.resize(n, 0);
  cell->curved_area = 0;
  for (int j = 1; j <= n; ++j) {
    BasisPoint& q = points[j];
    q.attach(*cell);
    q.set_reference(rule->points[j]);
    q.weight = rule->weights[j] * q.measure;
    cell->curved_area += q.weight;
    start_galerkin(q);
  }
}

void Evaluator::surface_weights() {
  TRACE_ROUTINE("Evaluator::surface_weights");
  const Quadrature* rule = rule_of(pde(), 1);
  const int n = rule ? rule->size() : 0;
  if (n <= 0) Fatal_Error(no_quadrature_text);
  sq_count = static_cast<uint8_t>(n);
  const int d = cell->ndim;
  for (int i = 1; i <= d + 1; ++i) {
    BasisPointArray& points = quadloc[i + 1];
    if (points.count < n) points.resize(n, 0);
    for (int j = 1; j <= n; ++j) {
      BasisPoint& q = points[j];
      q.attach(*cell);
      // Coordinate i is 0; the others take the rule's coordinates in order.
      double c[5] = {0, 0, 0, 0, 0};
      const double* row = rule->points[j];
      for (int k = 1, r = 1; k <= d + 1; ++k)
        if (k != i) c[k] = row[r++];
      q.set_reference(c);
      surfw(q, i, d, rule->weights[j]);
      q.compute_values();
      q.side = static_cast<uint8_t>(i);
    }
  }
}

void Evaluator::surfw(BasisPoint& q, int side, int dimension, double w) {
  DPoint3& n = q.weighted_normal;
  if (dimension == 1) {
    n.x = w;
    q.weight = w;
    return;
  }
  const DPoint3 c1 = column(q, 1), c2 = column(q, 2);
  if (dimension == 2) {
    switch (side) {
      case 1: n = {-w * c2.y, w * c2.x, 0}; break;
      case 2: n = {w * c1.y, -w * c1.x, 0}; break;
      default: n = {w * (c2.y - c1.y), w * (c1.x - c2.x), 0}; break;
    }
  } else {
    const DPoint3 c3 = column(q, 3);
    DPoint3 a;
    switch (side) {
      case 1: a = cross(c2, c3); break;
      case 2: a = cross(c3, c1); break;
      case 3: a = cross(c1, c2); break;
      default: a = cross(c3 - c1, c2 - c1); break;
    }
    n = {0.5 * w * a.x, 0.5 * w * a.y, 0.5 * w * a.z};
  }
  // The weight keeps the sign of the rule weight, so that rules with a negative weight still
  // sum to the side's measure.
  q.weight = std::copysign(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), w);
}

void Evaluator::leg_weights(int t) {
  TRACE_ROUTINE("Evaluator::leg_weights");
  const Quadrature* rule = rule_of(pde(), 2);
  const int n = rule ? rule->size() : 0;
  if (n < 1) Fatal_Error(no_quadrature_text);
  if (t < 1 || t > 6) Exec_Error("Illegal leg number");
  lq_count = static_cast<uint8_t>(n);
  BasisPointArray& points = quadloc[t + 6];
  if (points.count < n) points.resize(n, 0);
  for (int j = 1; j <= n; ++j) {
    BasisPoint& q = points[j];
    q.attach(*cell);
    const double s = rule->points[j][1], r = rule->points[j][2];
    double c[5] = {0, 0, 0, 0, 0};
    switch (t) {
      case 1: c[2] = s, c[3] = r, c[4] = 1 - s - r; break;
      case 2: c[1] = s, c[3] = r, c[4] = 1 - s - r; break;
      case 3: c[1] = s, c[2] = r, c[4] = 1 - s - r; break;
      case 4: c[1] = s, c[4] = 1 - s; break;
      case 5: c[2] = s, c[4] = 1 - s; break;
      default: c[3] = s, c[4] = 1 - s; break;
    }
    q.set_reference(c);
    DPoint3 tangent;
    switch (t) {
      case 1: tangent = column(q, 3) - column(q, 2); break;
      case 2: tangent = column(q, 1) - column(q, 3); break;
      case 3: tangent = column(q, 2) - column(q, 1); break;
      default: tangent = column(q, t - 3); break;
    }
    const double w = rule->weights[j];
    q.weight = std::sqrt(tangent.x * tangent.x + tangent.y * tangent.y + tangent.z * tangent.z) * w;
    q.weighted_normal = {tangent.x * w, tangent.y * w, tangent.z * w};
    q.compute_values();
    q.leg = static_cast<uint8_t>(t);
  }
}

void Evaluator::galerkin_weights(DVector& out, const Tree* node) {
  switch (node->dc1) {
    case 0:
      switch (node->index) {
        case 1: out.copy(point->test_values); break;
        case 2: out.copy(point->upwind_part); break;
        case 3: out.copy(point->weighted_test); break;
        default: break;
      }
      return;
    case 1: case 2: case 3:
      if (!point->derivs_valid) point->compute_derivs();
      out.copy(node->dc1 == 1 ? point->bx : node->dc1 == 2 ? point->by : point->bz);
      return;
    default: Exec_Error(illegal_coord_text);
  }
}

double Evaluator::alpha_opt(double k, double v, double h, double dt) {
  if (h <= 0 || v <= static_cast<double>(1.0e-37f)) return 0;
  double alpha;
  if (v * h > 10 * std::fabs(k)) {
    alpha = 1 - 2 * std::fabs(k) / (v * h);
  } else {
    const double pe = v * h / (2 * k), P = std::fabs(pe);
    if (P < 0.1) {
      alpha = (1 - pe * pe / 15) * P / 3;
    } else {
      const double e = std::exp(2 * P);
      alpha = (e + 1) / (e - 1) - 1 / P;
    }
  }
  if (dt > 0) alpha = std::min(alpha, v * dt / h);
  return alpha;
}

double Evaluator::vsize(const DPoint3& d) const {
  const int nv = cell->ndim + 1;
  double h = 0;
  for (int a = 1; a <= nv; ++a)
    for (int b = a + 1; b <= nv; ++b) {
      const DPoint3 e = cell->pos[a] - cell->pos[b];
      h = std::max(h, std::fabs(e.x * d.x + e.y * d.y + e.z * d.z));
    }
  return h;
}

void Evaluator::colrow(DMatrix& m, const DVector& a, const DVector& b) {
  if (m.I != a.length || m.J != b.length) m.Resize(a.length, b.length, 0);
  m.name = "JM";
  for (int i = 1; i <= a.length; ++i)
    for (int j = 1; j <= b.length; ++j) m(i, j) = a[i] * b[j];
}

// The sign of a line integral along an oriented boundary piece: the orientation list holds the
// boundary numbers of the pieces with the sign of their direction; a side numbered there takes
// the listed sign. The direction test against the boundary's own end points needs the domain's
// edge geometry and the legs' boundary numbers, which the mesh does not hand out yet: legs keep
// the caller's sign and D.E is reported as 0.
double Evaluator::tangent_setup(int leg, int side) {
  const CoreMesh* m = cell->mesh;
  int feature = 0;
  if (m && cell->cell > 0 && leg < 1 && side >= 1) feature = m->side_bdid(cell->cell, side);
  if (orientation && feature != 0) {
    for (int i = 1; i <= orientation->length; ++i) {
      const int f = (*orientation)[i];
      if (std::abs(f) == std::abs(feature)) {
        tangent_sign = f > 0 ? 1.0 : -1.0;
        break;
      }
    }
  }
  return 0;
}

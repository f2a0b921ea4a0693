// Galerkin integrals of weight forms over the loaded cell (one entry per basis function),
// boundary forms on sides and legs, plain cell, side and leg integrals, parameter values and
// the streamline-upwind test functions.
#include <cmath>
#include <cstdio>

#include "base/TraceGuard.h"
#include "eval/BasisPointArray.h"
#include "eval/CellElement.h"
#include "eval/EvaluatorTexts.h"
#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "problem/IDRecord.h"
#include "problem/PDEData.h"
#include "symbolic/Formulas.h"

using namespace treeop;

namespace {
// Vectors here count from 1. Length 1 stands for a value that holds for the whole set of basis
// functions, and callers spread it. The storage is kept when the length already fits.
void set_single(DVector& v, double x) {
  if (v.length != 1) v.resize(1, 0);
  v[1] = x;
}

void resize_zero(DVector& v, int n) {
  if (v.length != n) v.resize(n, 0);
  v.fill(0.0);
}

// Puts the evaluator's work-stack depth, current point and context back when an integral ends,
// also when it raises.
struct IntegralScope {
  Evaluator& e;
  int depth;
  IntegralScope(Evaluator& ev, const Tree* context) : e(ev), depth(ev.store->work_vectors_used) {
    // The destructor clears the context to null rather than to an earlier value, so a caller that
    // needs its own context afterwards must set it again.
    ev.context = context;
  }
  ~IntegralScope() {
    e.store->work_vectors_used = depth;
    // The loops leave point inside quadloc; code that runs after the integral expects the cell's
    // own point.
    e.point = &e.cell->point;
    e.context = nullptr;
    // side_or_leg_integrate may change the sign through tangent_setup, so it goes back to 1 here,
    // also after an exception.
    e.tangent_sign = 1.0;
  }
  IntegralScope(const IntegralScope&) = delete;
  IntegralScope& operator=(const IntegralScope&) = delete;
};
}  // namespace

// With 4 slots in use and a form of 10 nodes, need is 4 + 30 + 8 = 42. Call it before a WorkVector
// is taken: vg keeps references to held slots while it recurses, and growing the stack then would
// move them.
void Evaluator::reserve_work(const Tree* tree) {
  // Each node of a form or derivative tree holds at most three slots while its operands are
  // evaluated; room for all of them keeps the headers of held slots in place.
  const int need = store->work_vectors_used + 3 * Tree::count_nodes(tree) + 8;
  if (store->work_vectors.lim < need) store->work_vectors.Resize(store->work_vectors.length, need);
}

// dc1 picks the factor of a boundary integral: 0 the scalar point weight, 1 to 3 one component of
// the weighted normal. The quadrature weight is thus already inside the factor, and callers must
// not multiply by it again.
double Evaluator::boundary_weight(const Tree* node) {
  const DPoint3& w = point->weighted_normal;
  switch (node->dc1) {
    case 0: return point->weight;
    case 1: return w.x;
    case 2: return w.y;
    case 3: return w.z;
    case 4: case 5: {
      // r and phi are no components of a weighted normal: an internal error wherever met.
      PDEData* p = pde();
      const char* name = p && p->coordinate_names.length() >= node->dc1 ? p->coordinate_names[node->dc1].c_str() : "?";
      char text[160];
      snprintf(text, sizeof text, "Illegal coordinate \"%s\" in eval_sg", name);
      Exec_Error(text);
    }
    default: return 0;
  }
}

// Entry for a single evaluation at the current point. vol_galerkin calls vg directly, because it
// reserves once before its loop over the points.
void Evaluator::eval_vg(DVector& result, const Tree* form) {
  reserve_work(form);
  vg(result, form);
}

// The result has one of three shapes: length 1 for a value common to the basis functions, ncof for
// one value per function, or 0 for no contribution. A null form gives a single 0.
void Evaluator::vg(DVector& result, const Tree* form) {
  set_single(result, 0);
  if (!form) return;
  CurrentNode guard(*this, form);
  WorkVector slot(*this);
  switch (form->op) {
    case realzero: case realval: result[1] = form->val; return;
    case negateop: case passive: case treeop::square: case treeop::abs:
      vg(result, form->left);
      for (int j = 1; j <= result.length; ++j) {
        double& x = result[j];
        x = form->op == negateop ? -x : form->op == treeop::square ? x * x : form->op == treeop::abs ? std::fabs(x) : x;
      }
      return;
    case addop: case subop: {
      // The left operand is built in result and the right one in this level's slot, so a chain of
      // sums needs one slot per level.
      vg(result, form->left);
      DVector& r = slot.v;
      vg(r, form->right);
      const double sign = form->op == addop ? 1 : -1;
      const int L = result.length, R = r.length;
      // A single value is spread over the longer operand: 2 minus (1, 3) gives (1, -1).
      if (L == 1 && R == 1) {
        result[1] += sign * r[1];
      } else if (L == 1 && R > 1) {
        // Saved first, since the copy overwrites result[1].
        const double l = result[1];
        result.copy(r);
        for (int j = 1; j <= R; ++j) result[j] = l + sign * r[j];
      } else if (R == 1 && L > 1) {
        for (int j = 1; j <= L; ++j) result[j] += sign * r[1];
      } else if (L == R) {
        for (int j = 1; j <= L; ++j) result[j] += sign * r[j];
      } else if (L == 0) {
        result.copy(r);
      } else if (R != 0) {
        vector_mismatch(form, result, r);
      }
      return;
    }
    case integral: {
      // The integrand is a scalar at the current point; it scales the vector that galerkin_weights
      // delivers.
      const double a = eval(form->left);
      galerkin_weights(result, form);
      for (int j = 1; j <= result.length; ++j) result[j] *= a;
      return;
    }
    default: illegal_op(form);
  }
}

// Sums weight times vg over the volume points into ncof entries. The scope is declared before the
// slot, so the slot is released first and the stack depth is restored last.
void Evaluator::vol_galerkin(DVector& result, const Tree* form) {
  TRACE_ROUTINE("Evaluator::vol_galerkin");
  IntegralScope scope(*this, form);
  reserve_work(form);
  WorkVector slot(*this);
  const int n = cell->ncof;
  resize_zero(result, n);
  for (int i = 1; i <= vq_count; ++i) {
    quad_index = i;
    // Row 0 of quadloc holds the volume points, row side + 1 those of a side and row leg + 6 those
    // of a leg, so sides take rows 2 to 5 and legs rows 7 to 12.
    point = &quadloc[0][i];
    vg(slot.v, form);
    const DVector& g = slot.v;
    const double w = point->weight;
    if (g.length == 0) continue;
    if (g.length == 1) {
      // With weight 0.5, a single value 4 adds 2 to each of the n entries.
      for (int j = 1; j <= n; ++j) result[j] += w * g[1];
    } else {
      // Tested before the loop, which reads g up to n.
      if (g.length != n) vector_mismatch(form, result, g);
      for (int j = 1; j <= n; ++j) result[j] += w * g[j];
    }
  }
}

// Scalar counterpart of vg for boundary forms: the basis functions stay out of it and
// boundary_galerkin multiplies them in. A volume integral node ends in illegal_op.
double Evaluator::eval_sg(const Tree* form) {
  if (!form) return 0;
  CurrentNode guard(*this, form);
  switch (form->op) {
    case realzero: case realval: return form->val;
    case negateop: return -eval_sg(form->left);
    case passive: return eval_sg(form->left);
    case addop: return eval_sg(form->left) + eval_sg(form->right);
    case subop: return eval_sg(form->left) - eval_sg(form->right);
    case bintegral: {
      const double w = boundary_weight(form);
      // With a zero weight the integrand is not evaluated, so a domain error in it is not reported
      // at such a point.
      return w == 0 ? 0 : eval(form->left) * w;
    }
    default: illegal_op(form);
  }
}

// Adds v times each basis value. No point weight appears, since boundary_weight has put it into v.
// With count 0 the result is still sized to ncof and zeroed.
void Evaluator::boundary_galerkin(DVector& result, const Tree* form, int array, int count) {
  IntegralScope scope(*this, form);
  const int n = cell->ncof;
  resize_zero(result, n);
  for (int i = 1; i <= count; ++i) {
    point = &quadloc[array][i];
    const double v = eval_sg(form);
    const DVector& b = point->b;
    for (int j = 1; j <= n && j <= b.length; ++j) result[j] += v * b[j];
  }
}

// A side outside 1 to 4 gets count 0, so quadloc is not read at a bad row and the result is a zero
// vector.
void Evaluator::surf_galerkin(DVector& result, const Tree* form, int side) {
  TRACE_ROUTINE("Evaluator::surf_galerkin");
  boundary_galerkin(result, form, side + 1, side >= 1 && side <= 4 ? sq_count : 0);
}

void Evaluator::leg_galerkin(DVector& result, const Tree* form, int leg) {
  TRACE_ROUTINE("Evaluator::leg_galerkin");
  boundary_galerkin(result, form, leg + 6, leg >= 1 && leg <= 6 ? lq_count : 0);
}

double Evaluator::vol_integrate(const Tree* tree, bool weighted) {
  TRACE_ROUTINE("Evaluator::vol_integrate");
  IntegralScope scope(*this, tree);
  double s = 0;
  for (int i = 1; i <= vq_count; ++i) {
    quad_index = i;
    point = &quadloc[0][i];
    const double v = eval(tree);
    s += weighted ? v * point->weight : v;
  }
  return s;
}

// Both sums come from one evaluation per point. Weights 0.5 and 0.5 with values 1 and 3 give s1 =
// 2 and s2 = 5.
void Evaluator::square_integrate(double& s1, double& s2, const Tree* tree) {
  TRACE_ROUTINE("Evaluator::square_integrate");
  IntegralScope scope(*this, tree);
  s1 = s2 = 0;
  for (int i = 1; i <= vq_count; ++i) {
    quad_index = i;
    point = &quadloc[0][i];
    const double v = eval(tree), w = point->weight;
    s1 += w * v;
    s2 += w * v * v;
  }
}

double Evaluator::side_or_leg_integrate(const Tree* tree, int array, int count, bool weighted, int leg,
                                        int side) {
  IntegralScope scope(*this, tree);
  tangent_sign = 1.0;
  // Done after the scope is set up, so that the scope's destructor takes back the sign. The
  // callers pass 0 for whichever of leg and side does not apply.
  if (orientation) tangent_setup(leg, side);
  double s = 0;
  for (int i = 1; i <= count; ++i) {
    point = &quadloc[array][i];
    const double v = eval(tree);
    s += weighted ? v * point->weight : v;
  }
  return s;
}

double Evaluator::side_integrate(const Tree* tree, int side, bool weighted) {
  TRACE_ROUTINE("Evaluator::side_integrate");
  return side_or_leg_integrate(tree, side + 1, side >= 1 && side <= 4 ? sq_count : 0, weighted, 0, side);
}

double Evaluator::leg_integrate(const Tree* tree, int leg, bool weighted) {
  TRACE_ROUTINE("Evaluator::leg_integrate");
  return side_or_leg_integrate(tree, leg + 6, leg >= 1 && leg <= 6 ? lq_count : 0, weighted, leg, 0);
}

// When the number is below 1 or there are no formulas, 0 is returned and *out is left untouched.
double Evaluator::eval_param(int number, const Tree** out) {
  if (number < 1) return 0;
  PDEData* p = pde();
  if (!p || !p->formulas) return 0;
  Parameter& params = p->formulas->params;
  const ParamDef* entry = params.entry(number);
  // A staged parameter has its stages at consecutive numbers: number 7 at stage 3 reads definition
  // 9, and stage 1 reads 7 itself.
  if (entry && entry->symbol && entry->symbol->kind == StagedParameterId && p->stage > 0) number += p->stage - 1;
  const Tree* tree = params.get_definition(number, 0, 0);
  const double v = eval(tree);
  if (out) *out = tree;
  return v;
}

// Averages V over the cell's vertices, derives one tau for the cell and adds tau times the
// streamline derivative of each basis function to its test value.
void Evaluator::upwind_weights(const Tree* D, const Tree* V, bool time_flag, double s) {
  TRACE_ROUTINE("Evaluator::upwind_weights");
  if (!V) return;
  struct PointBack {
    Evaluator& e;
    ~PointBack() { e.point = &e.cell->point; }
  } back{*this};
  point = &cell->point;
  const int d = cell->ndim;
  DPoint3 mean{0, 0, 0};
  for (int k = 0; k <= d; ++k) {
    double c[5] = {0, 0, 0, 0, 0};
    // Visits the d + 1 vertices by setting one reference coordinate to 1; index 0 stays unused.
    c[k + 1] = 1;
    point->set_reference(c);
    DPoint3 v{0, 0, 0};
    eval_vec(v, V);
    mean = mean + v;
  }
  mean = (1.0 / (d + 1)) * mean;
  const double q = std::sqrt(mean.x * mean.x + mean.y * mean.y + mean.z * mean.z);
  // Without flow there is no direction to divide out; the upwind arrays then keep what they held.
  if (q == 0) return;
  const DPoint3 u = (1.0 / q) * mean;
  const double h = vsize(u);
  DPoint3 dv{0, 0, 0};
  if (D) eval_vec(dv, D);
  // D projected on the flow direction, or 0 when no D is given.
  const double k = dv.x * u.x + dv.y * u.y + dv.z * u.z;
  PDEData* p = pde();
  const double cap = time_flag && p ? p->dt_try : 0;
  const double alpha = alpha_opt(k, q, h, cap);
  const double upfactor = p ? p->settings.UPFACTOR : 1.0;
  // With s = 1, UPFACTOR 1, h = 0.2, alpha = 1, q = 2 and d = 2, tau is 0.025.
  const double tau = s * 0.5 * upfactor * h * alpha / q / d;
  for (int i = 1; i <= vq_count; ++i) {
    BasisPoint& at = quadloc[0][i];
    // The gradients bx, by and bz are filled on demand and are read just below.
    if (!at.derivs_valid) at.compute_derivs();
    const int n = at.b.length;
    if (at.upwind_part.length != n) at.upwind_part.resize(n, 0);
    if (at.weighted_test.length != n) at.weighted_test.resize(n, 0);
    for (int j = 1; j <= n; ++j) {
      // The mean velocity is used at full length here, not the unit vector; tau already carries
      // the division by q.
      double w2 = mean.x * at.bx[j];
      if (d >= 2) w2 += mean.y * at.by[j];
      if (d == 3) w2 += mean.z * at.bz[j];
      at.upwind_part[j] = tau * w2;
      at.weighted_test[j] = at.test_values[j] + at.upwind_part[j];
    }
  }
}

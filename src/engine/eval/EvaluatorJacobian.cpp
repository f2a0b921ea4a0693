// Element Jacobians of the loaded cell: dense blocks of test functions (rows) by basis
// functions (columns) summed over the quadrature points, from weight forms whose integrands
// are derivative trees; with the moving-mesh blocks and the couplings to global variables.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "base/ProgramLog.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "eval/BasisPointArray.h"
#include "eval/CellElement.h"
#include "eval/EvaluatorTexts.h"
#include "expr/Tree.h"
#include "problem/FrontEnd.h"

using namespace treeop;

namespace {
constexpr const char* vol_mismatch_text = "VOL_JACOBIAN Array size mismatch";

// Reallocates when the shape differs and clears in both cases, so callers may add into the block
// at once.
void shape_zero(DMatrix& m, int rows, int columns) {
  if (m.I != rows || m.J != columns) m.Resize(rows, columns, 0);
  m.Fill(0.0);
}

// Recognizes a missing form or a realzero node. A realval node that holds 0 does not count and
// goes through the full loop.
bool is_zero_form(const Tree* form) { return !form || form->op == realzero; }

// Puts the work stacks, the current point and the context back when a Jacobian ends.
struct JacobianScope {
  Evaluator& e;
  // Depths of both work stacks at entry; the destructor sets them back after a normal end or an
  // exception.
  int vectors, matrices;
  JacobianScope(Evaluator& ev, const Tree* context)
      : e(ev), vectors(ev.store->work_vectors_used), matrices(ev.store->work_matrices_used) {
    ev.context = context;
  }
  ~JacobianScope() {
    e.store->work_vectors_used = vectors;
    e.store->work_matrices_used = matrices;
    e.point = &e.cell->point;
    e.context = nullptr;
  }
  JacobianScope(const JacobianScope&) = delete;
  JacobianScope& operator=(const JacobianScope&) = delete;
};
}  // namespace

// Reserves for the whole tree before vj takes slots. volume_blocks does the same once ahead of its
// loop and then calls vj directly.
void Evaluator::eval_vj(DMatrix& result, const Tree* form) {
  reserve_work(form);
  vj(result, form);
}

// Builds the block at the current point without the quadrature weight, rows by test function and
// columns by basis function. Constants give 1 x 1.
void Evaluator::vj(DMatrix& result, const Tree* form) {
  CurrentNode guard(*this, form);
  WorkVector array(*this), test(*this);
  // A null form is mapped to realzero, so form is not read through a null pointer.
  switch (form ? int(form->op) : int(realzero)) {
    case realzero: case realval:
      shape_zero(result, 1, 1);
      result(1, 1) = form ? form->val : 0;
      return;
    case negateop:
      vj(result, form->left);
      result.Negate();
      return;
    case passive: vj(result, form->left); return;
    case addop: case subop: {
      vj(result, form->left);
      WorkMatrix right(*store);
      vj(right.m, form->right);
      const DMatrix& r = right.m;
      const double sign = form->op == addop ? 1 : -1;
      // A 1 x 1 operand is not spread over a 4 x 4 one, unlike in vg: its value goes to entry (1,
      // 1) alone.
      if (r.I != result.I || r.J != result.J) {
        // Blocks of different shapes combine in the larger shape, each at its own (i, j).
        const int I = std::max(r.I, result.I), J = std::max(r.J, result.J);
        if (result.I != I || result.J != J) result.Reshape(I, J, 0);
      }
      for (int i = 1; i <= r.I; ++i)
        for (int j = 1; j <= r.J; ++j) result(i, j) += sign * r(i, j);
      return;
    }
    case integral: {
      // The block is a product of two vectors: the test weights give the rows, the derivatives of
      // the integrand the columns.
      ba(array.v, form->left);
      test.v.resize(0, 0);
      galerkin_weights(test.v, form);
      colrow(result, test.v, array.v);
      return;
    }
    // Boundary terms have no share in a volume block; sj handles them on sides and legs.
    case bintegral: shape_zero(result, 1, 1); return;
    default: illegal_op(form);
  }
}

// Calls add once per volume point with the weight and the block. The block is overwritten at the
// next point, so add must use it at once and not keep the reference.
void Evaluator::volume_blocks(const Tree* form, const std::function<void(double, const DMatrix&)>& add) {
  reserve_work(form);
  WorkMatrix block(*store);
  DMatrix& jw = block.m;
  for (int i = 1; i <= vq_count; ++i) {
    quad_index = i;
    point = &quadloc[0][i];
    vj(jw, form);
    add(point->weight, jw);
  }
}

// Sums the n x n blocks. A block of another shape is passed over if it has a single column or
// holds zeros throughout; otherwise it is logged and reported.
void Evaluator::vol_jacobian(DMatrix& jm, const Tree* form) {
  TRACE_ROUTINE("Evaluator::vol_jacobian");
  JacobianScope scope(*this, form);
  const int n = cell->ncof;
  shape_zero(jm, n, n);
  if (is_zero_form(form)) return;
  volume_blocks(form, [&](double w, const DMatrix& jw) {
    if (jw.J == n && jw.I == n) {
      for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) jm(r, c) += w * jw(r, c);
      return;
    }
    // A single column (a derivative without basis functions) adds nothing.
    if (jw.J <= 1) return;
    // A zero block of the wrong shape would change nothing, so it is no error; the search stops at
    // the first nonzero entry.
    bool nonzero = false;
    for (int r = 1; r <= jw.I && !nonzero; ++r)
      for (int c = 1; c <= jw.J && !nonzero; ++c) nonzero = jw(r, c) != 0;
    if (!nonzero) return;
    ThreadRecord* t = find_thread_record(-1);
    // The dump is written when the thread has a log file, and flushed before report, which may not
    // return.
    if (FILE* log = t ? t->log_file : nullptr) {
      Tree::print_tree(form, log, "VOL_JACOBIAN");
      fprintf(log, "%s\n", vol_mismatch_text);
      jm.Print(log, "JM", 10, 10);
      jw.Print(log, "JW", 10, 10);
      fflush(log);
    }
    report(form, vol_mismatch_text);
  });
}

namespace {

// Adds w g_r db_k to row r, column k of an n x n motion block: g holds the form's value per
// test function (one value stands for all rows), db the basis gradients in one coordinate.
void add_gradient_columns(DMatrix& m, const DVector& g, const DVector& db, double w, int n) {
  for (int r = 1; r <= n; ++r) {
    // A single value serves for the n rows; rows beyond a shorter g get 0 and are skipped.
    const double gr = g.length == 1 ? g[1] : r <= g.length ? g[r] : 0;
    if (gr == 0) continue;
    for (int k = 1; k <= n && k <= db.length; ++k) m(r, k) += w * gr * db[k];
  }
}

}  // namespace

// Derivatives by the node coordinates: each block given gets the form's vg values times the basis
// gradients in its coordinate. A null pointer leaves that coordinate out.
void Evaluator::motion_jacobian(DMatrix* jx, DMatrix* jy, DMatrix* jz, const Tree* form) {
  TRACE_ROUTINE("Evaluator::motion_jacobian");
  JacobianScope scope(*this, form);
  const int n = cell->ncof;
  DMatrix* m[3] = {jx, jy, jz};
  for (DMatrix* x : m)
    if (x) shape_zero(*x, n, n);
  // Comes after the blocks are cleared, so a zero form still yields zero n x n blocks.
  if (is_zero_form(form)) return;
  reserve_work(form);
  WorkVector slot(*this);
  DVector& g = slot.v;
  for (int i = 1; i <= vq_count; ++i) {
    quad_index = i;
    point = &quadloc[0][i];
    vg(g, form);
    // vg need not have computed the gradients, and they are read just below.
    if (!point->derivs_valid) point->compute_derivs();
    const double w = point->weight;
    // Coordinates beyond the cell's dimension keep their zero block.
    for (int c = 0; c < 3 && c < cell->ndim; ++c)
      if (m[c]) add_gradient_columns(*m[c], g, c == 0 ? point->bx : c == 1 ? point->by : point->bz, w, n);
  }
}

// Adds the shear terms, with the gradient coordinate l free of the block's coordinate c.
void Evaluator::motion_shear_jacobian(DMatrix* const m[3], const Tree* const shear[9]) {
  TRACE_ROUTINE("Evaluator::motion_shear_jacobian");
  const int n = cell->ncof;
  for (int c = 0; c < 3 && c < cell->ndim; ++c) {
    if (!m[c]) continue;
    DMatrix& jm = *m[c];
    // A block that already is n x n keeps its contents and is added to, so this can follow
    // motion_jacobian on the same blocks. To start from zero the caller must clear them.
    if (jm.I != n || jm.J != n) shape_zero(jm, n, n);
    for (int l = 0; l < 3 && l < cell->ndim; ++l) {
      // Rows of three by block coordinate: c = 1 and l = 2 reads shear[5].
      const Tree* form = shear[c * 3 + l];
      if (is_zero_form(form)) continue;
      // One scope per form, so that the context names the form being evaluated if it raises.
      JacobianScope scope(*this, form);
      reserve_work(form);
      WorkVector slot(*this);
      DVector& g = slot.v;
      for (int i = 1; i <= vq_count; ++i) {
        quad_index = i;
        point = &quadloc[0][i];
        vg(g, form);
        if (!point->derivs_valid) point->compute_derivs();
        const double w = point->weight;
        add_gradient_columns(jm, g, l == 0 ? point->bx : l == 1 ? point->by : point->bz, w, n);
      }
    }
  }
}

// A global variable has one column, hence the n x 1 result. Columns of a block after the first are
// ignored.
void Evaluator::field_global_jacobian(DMatrix& result, const Tree* form) {
  TRACE_ROUTINE("Evaluator::field_global_jacobian");
  JacobianScope scope(*this, form);
  const int n = cell->ncof;
  shape_zero(result, n, 1);
  if (is_zero_form(form)) return;
  volume_blocks(form, [&](double w, const DMatrix& jw) {
    if (jw.I == n && jw.J >= 1) {
      for (int r = 1; r <= n; ++r) result(r, 1) += w * jw(r, 1);
    } else if (jw.I == 1 && jw.J == 1) {
      // A 1 x 1 block is taken as the value for each test function and added to the n rows.
      for (int r = 1; r <= n; ++r) result(r, 1) += w * jw(1, 1);
    } else {
      Exec_Error("MATRIX MISMATCH");
    }
  });
}

void Evaluator::eval_sj(DVector& result, const Tree* form) {
  reserve_work(form);
  sj(result, form);
}

// Boundary counterpart of vj: a vector by basis function at the current point, with the boundary
// weight included. The test functions come in later, in boundary_jacobian.
void Evaluator::sj(DVector& result, const Tree* form) {
  if (result.length != 1) result.resize(1, 0);
  result[1] = 0;
  if (!form) return;
  CurrentNode guard(*this, form);
  switch (form->op) {
    case realzero: case realval: result[1] = form->val; return;
    case negateop:
      sj(result, form->left);
      for (int k = 1; k <= result.length; ++k) result[k] = -result[k];
      return;
    case passive: sj(result, form->left); return;
    case addop: case subop: {
      sj(result, form->left);
      WorkVector slot(*this);
      DVector& r = slot.v;
      sj(r, form->right);
      const double sign = form->op == addop ? 1 : -1;
      const int L = result.length, R = r.length;
      if (L == 1 && R > 1) {
        // Kept aside because the resize and the loop overwrite result[1]. A left 5 plus (1, 2)
        // gives (6, 7).
        const double l = result[1];
        result.resize(R, 0);
        for (int k = 1; k <= R; ++k) result[k] = l + sign * r[k];
      } else if (R == 1) {
        for (int k = 1; k <= L; ++k) result[k] += sign * r[1];
      } else if (L == R) {
        for (int k = 1; k <= L; ++k) result[k] += sign * r[k];
      } else {
        vector_mismatch(form, result, r);
      }
      return;
    }
    case bintegral: {
      // The same factor as in eval_sg, so residual and Jacobian of a boundary term carry the same
      // weight.
      const double w = boundary_weight(form);
      ba(result, form->left);
      for (int k = 1; k <= result.length; ++k) result[k] *= w;
      return;
    }
    // A volume integral adds nothing on a side or leg, the mirror of bintegral in vj.
    case integral: result[1] = 0; return;
    default: illegal_op(form);
  }
}

// Adds s[k] b[j] to row j, column k at each point; the weight is already in s. With count 0 the
// block stays zero.
void Evaluator::boundary_jacobian(DMatrix& jm, const Tree* form, int array, int count) {
  JacobianScope scope(*this, form);
  const int n = cell->ncof;
  shape_zero(jm, n, n);
  if (is_zero_form(form)) return;
  reserve_work(form);
  WorkVector slot(*this);
  DVector& s = slot.v;
  for (int i = 1; i <= count; ++i) {
    point = &quadloc[array][i];
    sj(s, form);
    // A single entry does not depend on the basis functions: it adds nothing, as in the
    // volume Jacobian.
    if (s.length <= 1) continue;
    if (s.length != n) vector_test_mismatch(form, s, n);
    const DVector& b = point->b;
    for (int j = 1; j <= n && j <= b.length; ++j)
      for (int k = 1; k <= n; ++k) jm(j, k) += s[k] * b[j];
  }
}

// The row and count follow surf_galerkin: a side outside 1 to 4 gives a zero block.
void Evaluator::surf_jacobian(DMatrix& jm, const Tree* form, int side) {
  TRACE_ROUTINE("Evaluator::surf_jacobian");
  boundary_jacobian(jm, form, side + 1, side >= 1 && side <= 4 ? sq_count : 0);
}

void Evaluator::leg_jacobian(DMatrix& jm, const Tree* form, int leg) {
  TRACE_ROUTINE("Evaluator::leg_jacobian");
  boundary_jacobian(jm, form, leg + 6, leg >= 1 && leg <= 6 ? lq_count : 0);
}

// Evaluates at the point current on entry, with no quadrature loop and no weight; region_set is in
// force just for this call.
void Evaluator::global_field_jacobian(DVector& result, const Tree* tree, const BitVector* regions) {
  TRACE_ROUTINE("Evaluator::global_field_jacobian");
  JacobianScope scope(*this, tree);
  const BitVector* saved = region_set;
  region_set = regions;
  // Restores the caller's region set also when eval_ba raises.
  struct Restore {
    Evaluator& e;
    const BitVector* s;
    ~Restore() { e.region_set = s; }
  } restore{*this, saved};
  eval_ba(result, tree);
}

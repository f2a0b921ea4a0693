// The Krylov methods of SparseCG, phase by phase (Orthomin, Lanczos, Lanczos2, Vandenberg,
// BiCGstab, QMRCGstab and restarted flexible GMRES), the preconditioned operators they are
// built from, the work vectors and the shadow vector.
#include <cmath>

#include "vector/DVectorPool.h"
#include "sparse/KrylovKernels.h"
#include "math/RANTABLE.h"
#include "base/RTException.h"
#include "sparse/SparseCG.h"
#include "sparse/SparseMatrix.h"
#include "sparse/SparseRows.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"

using krylov_kernels::NormSum;

namespace {

// Guard of the Orthomin divisions (a single-precision constant, widened).
constexpr double epsilon = static_cast<double>(1e-37f);

double sign_of(double x) { return x < 0 ? -1.0 : 1.0; }

// The random source of RT = 1 when the strategy gives none.
RANTABLE& fallback_table() {
  static RANTABLE table;
  return table;
}

// Team for a pass over n elements: the team when it pays, else none (the serial forms).
ServiceThreadVector* team_for(ServiceThreadVector* team, int n) {
  return krylov_kernels::use_team(team, n) ? team : nullptr;
}

// y = a x element-wise.
void scaled_copy(DVector& y, const DVector& x, double a, ServiceThreadVector* team) {
  if (y.length != x.length) y.resize(x.length, -1);
  double* out = y.data;
  const double* in = x.data;
  auto body = [&](int first, int last, int) {
    for (int i = first; i <= last; ++i) out[i] = a * in[i];
  };
  krylov_kernels::run(team, x.length, "SparseCG::scale", body);
}

double dot(const DVector& a, const DVector& b, ServiceThreadVector* team) {
  return a.dot(b, 0, team);
}

double euclid(const DVector& a, ServiceThreadVector* team) {
  return std::sqrt(a.selfdot(0, team));
}

}  // namespace

SymOrtho sym_ortho(double a, double b) {
  SymOrtho r;
  if (b == 0) {
    r.c = sign_of(a);
    r.s = 0;
    r.r = std::fabs(a);
  } else if (a == 0) {
    r.c = 0;
    r.s = sign_of(b);
    r.r = std::fabs(b);
  } else if (std::fabs(b) > std::fabs(a)) {
    const double t = a / b;
    r.s = sign_of(b) / std::sqrt(1 + t * t);
    r.c = r.s * t;
    r.r = b / r.s;
  } else {
    const double t = b / a;
    r.c = sign_of(a) / std::sqrt(1 + t * t);
    r.s = r.c * t;
    r.r = a / r.c;
  }
  return r;
}

// ---- Work vectors, products, shadow.

void SparseCG::take_work(int n) {
  return_work();
  const int rows = matrix_->nrows();
  for (int k = 1; k <= n; ++k) {
    DVector& v = pool_->get_work(rows, rows);
    v.fill(0.0);
    work_.push_back(&v);
  }
}

void SparseCG::return_work() {
  for (size_t k = 1; k < work_.size(); ++k)
    if (pool_) pool_->free_work(*work_[k]);
  work_.resize(1);
}

void SparseCG::mv(DVector& y, const DVector& x) const { matrix_->mvthread(y, x, workers_); }

void SparseCG::mtv(DVector& y, const DVector& x) const { transposed_->mvthread(y, x, workers_); }

void SparseCG::build_transposed() {
  if (!transposed_) transposed_ = std::make_unique<SparseMatrix>();
  transposed_->transpose(*matrix_);
}

void SparseCG::check_square() const {
  const int n = matrix_->nrows();
  if (matrix_->ncols() != n) SparseMatrix::vector_length_error(n, matrix_->ncols());
  for (int i = 1; i <= n; ++i) {
    const LDVector& r = matrix_->row(i);
    if (r.length > 0 && r.keys[r.length] > n)
      SparseMatrix::vector_length_error(n, r.keys[r.length]);
  }
}

void SparseCG::choose_shadow(DVector& out, const DVector& r) {
  const int n = r.length;
  int rt = RT_;
  if (rt == 0) {
    int zeros = 0;
    for (int i = 1; i <= n; ++i) zeros += r[i] == 0.0;
    // Mostly-zero residuals (a right side on a few rows) give a poor shadow: use a random one.
    const int64_t floor98 = static_cast<int64_t>(n) * 98 / 100;
    if (zeros == n || zeros < floor98) {
      out.copy(r, team_for(workers_, n));
      return;
    }
    rt = 1;
  }
  if (rt == 1) {
    RANTABLE& table = random_ ? *random_ : fallback_table();
    if (out.length != n) out.resize(n, -1);
    for (int i = 1; i <= n; ++i) out[i] = Rnorm_ * table.ranf();
  } else if (rt == 2) {
    if (out.length != n) out.resize(n, -1);
    out.fill(1.0);
  }
}

// ---- Preconditioned operators.

void SparseCG::apply_precon(DVector& out, DVector* temp, const DVector& in) {
  if (!active_) Preconditioner::illegal();
  active_->apply(out, in, temp);
}

void SparseCG::split_product(DVector& out, DVector& temp, const DVector& in) {
  if (!active_ || !active_->split_form()) Preconditioner::illegal();
  active_->apply_right(out, in);
  mv(temp, out);
  active_->apply_left(out, temp);
}

void SparseCG::left_product(DVector& out, DVector& temp, const DVector& in) {
  if (!active_) Preconditioner::illegal();
  mv(temp, in);
  active_->apply(out, temp, nullptr);
}

void SparseCG::right_product(DVector& out, DVector& temp, const DVector& in) {
  if (!active_) Preconditioner::illegal();
  active_->apply(temp, in, nullptr);
  mv(out, temp);
}

void SparseCG::transposed_product(DVector& out, DVector& temp, const DVector& in) {
  if (!active_) Preconditioner::illegal();
  active_->apply_transposed(temp, in, nullptr);
  mtv(out, temp);
}

bool SparseCG::bundle_precon(SparseMatrix& M) {
  if (!active_) Preconditioner::illegal();
  M.pattern_like(*matrix_);
  return active_->bundle(M, *matrix_);
}

void SparseCG::print_precon(FILE* file) const {
  if (active_) active_->print(file);
}

void SparseCG::method_phase(int phase) {
  switch (method_) {
    case krylov_codes::orthomin:
      orthomin(phase);
      return;
    case krylov_codes::lanczos:
      lanczos(phase);
      return;
    case krylov_codes::lanczos2:
      lanczos2(phase);
      return;
    case krylov_codes::vandenberg:
      vandenberg(phase);
      return;
    case krylov_codes::bicgstab:
      bicgstab(phase);
      return;
    case krylov_codes::qmrcgstab:
      qmrcgstab(phase);
      return;
    case krylov_codes::fgmres:
      fgmres(phase);
      return;
    default:
      return;
  }
}

// ---- Orthomin: conjugate gradients on ML^-1 A MR^-1 y = ML^-1 b, x = MR^-1 y.
// Slots: 1 r, 2 p, 3 q, 4 temporary.

void SparseCG::orthomin(int phase) {
  if (active_ && active_->diagonal_form()) {
    orthomin_fused(phase);
    return;
  }
  ServiceThreadVector* T = team_for(workers_, matrix_ ? matrix_->nrows() : 0);
  switch (phase) {
    case 0:
      if (!active_ || !active_->split_form()) Preconditioner::illegal();
      take_work(4);
      return;
    case 1: {
      DVector &r = w(1), &p = w(2);
      active_->apply_left(r, *b_);
      p.copy(r, T);
      s_.rho = dot(r, r, T);
      Rnorm0_ = Rnorm_ = vector_norm(r);
      return;
    }
    case 2: {
      DVector &r = w(1), &p = w(2), &q = w(3), &t = w(4);
      DVector& x = *x_;
      split_product(q, t, p);
      const double pi = dot(p, q, T);
      s_.alpha = std::fabs(pi) > epsilon * std::fabs(s_.rho) ? s_.rho / pi : 1;
      x.addw(p, s_.alpha, T);
      r.subw(q, s_.alpha, T);
      const double rho_old = s_.rho;
      s_.rho = dot(r, r, T);
      s_.beta = std::fabs(rho_old) > epsilon * std::fabs(s_.rho) ? s_.rho / rho_old : 1;
      p.zaxpy(r, p, s_.beta, T);
      Rnorm_ = vector_norm(r);
      return;
    }
    case 3: {
      DVector& t = w(4);
      active_->apply_right(t, *x_);
      x_->copy(t, T);
      return;
    }
    case 4:
      return_work();
      return;
    default:
      return;
  }
}

// Orthomin for "No", "DInv" and "AtA" in two passes per iteration, each one service on the
// team. The direction update p = r + beta p of one iteration is formed inside the product of
// the next: every row of q = d o A (d o p) computes the new p of its columns on the fly from
// r and the old p (the same rounding as a stored update) where the column lies outside its
// own rows, and writes its own rows' new p into the other of two p slots first, so that no
// worker reads a p another worker is writing. The second
// pass updates x and r and forms r . r and the norms of r and x. The values are those of the
// unfused sequence; only the grouping of the sums over the workers differs.
// Slots: 1 r, 2 and 4 p (alternating), 3 q.
void SparseCG::orthomin_fused(int phase) {
  const int n = matrix_ ? matrix_->nrows() : 0;
  ServiceThreadVector* T = team_for(workers_, n);
  const DVector* d = active_->scaling();
  switch (phase) {
    case 0:
      check_square();
      take_work(4);
      return;
    case 1: {
      DVector &r = w(1), &p = w(2);
      if (d)
        r.prod(*d, *b_, T);
      else
        r.copy(*b_, T);
      p.copy(r, T);
      s_.p_slot = 2;
      s_.p_pending = false;
      s_.rho = dot(r, r, T);
      Rnorm0_ = Rnorm_ = vector_norm(r);
      return;
    }
    case 2: {
      DVector &r = w(1), &q = w(3);
      const DVector& p_old = w(s_.p_slot);
      const bool pending = s_.p_pending;
      DVector& p = pending ? w(6 - s_.p_slot) : w(s_.p_slot);
      const SparseMatrix& M = *matrix_;
      const int parts = krylov_kernels::partial_count(T, n);
      const double* dd = d ? d->data : nullptr;
      // p = r + beta p (when pending) and q = d o A (d o p), with p . q.
      long double pi_part[vector_ops::partial_slots] = {};
      {
        const long double beta = s_.beta;
        const double* rr = r.data;
        const double* po = p_old.data;
        double* pn = p.data;
        double* qq = q.data;
        auto body = [&](int first, int last, int worker) {
          // The new p of the own rows first; columns outside them are formed on the fly.
          if (pending)
            for (int i = first; i <= last; ++i)
              pn[i] = static_cast<double>(rr[i] + beta * po[i]);
          long double sum = 0;
          const LDVector* rows = &M.row(0);
          for (int i = first; i <= last; ++i) {
            sparse_rows::prefetch_row(rows, i, last);
            const LDVector& row = rows[i];
            const int len = row.length;
            const int32_t* k = row.keys;
            const double* v = row.values;
            long double s = 0;
            for (int e = 1; e <= len; ++e) {
              const int j = k[e];
              double pj;
              if (!pending || (j >= first && j <= last))
                pj = pn[j];
              else
                pj = static_cast<double>(rr[j] + beta * po[j]);
              if (dd) pj = dd[j] * pj;
              s += static_cast<long double>(v[e]) * pj;
            }
            double qi = static_cast<double>(s);
            if (dd) qi = dd[i] * qi;
            qq[i] = qi;
            sum += static_cast<long double>(pn[i]) * qi;
          }
          pi_part[worker] = sum;
        };
        krylov_kernels::run(T, n, "SparseCG::orthomin", body);
      }
      if (pending) {
        s_.p_slot = 6 - s_.p_slot;
        s_.p_pending = false;
      }
      long double pi_sum = 0;
      for (int k = 1; k <= parts; ++k) pi_sum += pi_part[k];
      const double pi = static_cast<double>(pi_sum);
      s_.alpha = std::fabs(pi) > epsilon * std::fabs(s_.rho) ? s_.rho / pi : 1;
      // x += alpha p, r -= alpha q, with r . r and the norms of r and x.
      long double rho_part[vector_ops::partial_slots] = {};
      NormSum rn[vector_ops::partial_slots], xn[vector_ops::partial_slots];
      {
        const double alpha = s_.alpha;
        const int rows = norm_rows_;
        const int pw = norm_power_;
        double* x = x_->data;
        double* rr = r.data;
        const double* pp = p.data;
        const double* qq = q.data;
        auto body = [&](int first, int last, int worker) {
          long double sum = 0;
          NormSum nr, nx;
          nr.p = nx.p = pw;
          for (int i = first; i <= last; ++i) {
            // In double, as the vector kernels' addw and subw.
            const double xi = pp[i] * alpha + x[i];
            const double ri = rr[i] - qq[i] * alpha;
            x[i] = xi;
            rr[i] = ri;
            sum += static_cast<long double>(ri) * ri;
            if (i <= rows) {
              nr.add(ri);
              nx.add(xi);
            }
          }
          rho_part[worker] = sum;
          rn[worker] = nr;
          xn[worker] = nx;
        };
        krylov_kernels::run(T, n, "SparseCG::orthomin", body);
      }
      NormSum rt, xt;
      rt.p = xt.p = norm_power_;
      long double rho_sum = 0;
      for (int k = 1; k <= parts; ++k) {
        rho_sum += rho_part[k];
        rt.combine(rn[k]);
        xt.combine(xn[k]);
      }
      const double rho_old = s_.rho;
      s_.rho = static_cast<double>(rho_sum);
      s_.beta = std::fabs(rho_old) > epsilon * std::fabs(s_.rho) ? s_.rho / rho_old : 1;
      s_.p_pending = true;
      Rnorm_ = rt.result(norm_rows_);
      Xnorm_ = xt.result(norm_rows_);
      xnorm_fresh_ = true;
      return;
    }
    case 3:
      if (d) x_->mul(*d, T);
      return;
    case 4:
      return_work();
      return;
    default:
      return;
  }
}

// ---- Lanczos: biconjugate gradients on M^-1 A with the dual sequence on A^T M^-T.
// Slots: 1 r, 2 p, 3 q, 4 r~, 5 p~, 6 q~, 7 temporary.

void SparseCG::lanczos(int phase) {
  ServiceThreadVector* T = team_for(workers_, matrix_ ? matrix_->nrows() : 0);
  switch (phase) {
    case 0:
      take_work(7);
      build_transposed();
      return;
    case 1: {
      DVector &r = w(1), &p = w(2), &rt = w(4), &pt = w(5), &t = w(7);
      apply_precon(r, &t, *b_);
      p.copy(r, T);
      Rnorm0_ = Rnorm_ = vector_norm(r);
      choose_shadow(rt, r);
      pt.copy(rt, T);
      s_.rho = dot(rt, r, T);
      s_.sigma = 0;
      s_.alpha = 0;
      return;
    }
    case 2: {
      DVector &r = w(1), &p = w(2), &q = w(3), &rt = w(4), &pt = w(5), &qt = w(6), &t = w(7);
      transposed_product(qt, t, pt);
      left_product(q, t, p);
      s_.sigma = dot(pt, q, T);
      if (s_.sigma != 0)
        s_.alpha = s_.rho / s_.sigma;
      else
        s_.sigma = 1;
      if (s_.alpha == 0) s_.alpha = 0.01;
      x_->addw(p, s_.alpha, T);
      r.subw(q, s_.alpha, T);
      rt.subw(qt, s_.alpha, T);
      const double rho_old = s_.rho == 0 ? 1 : s_.rho;
      s_.rho = dot(rt, r, T);
      s_.beta = s_.rho / rho_old;
      if (s_.beta == 0) s_.beta = 1;
      p.zaxpy(r, p, s_.beta, T);
      pt.zaxpy(rt, pt, s_.beta, T);
      Rnorm_ = vector_norm(r);
      return;
    }
    case 4:
      return_work();
      return;
    default:
      return;
  }
}

// ---- Lanczos2: two-sided Lanczos with normalised Lanczos vectors on M^-1 A.
// Slots: 1 r, 2 v, 3 z, 4 g, 5 u, 6 r~, 7 v~, 8 z~, 9 g~, 10 u~, 11 temporary.

void SparseCG::lanczos2(int phase) {
  ServiceThreadVector* T = team_for(workers_, matrix_ ? matrix_->nrows() : 0);
  switch (phase) {
    case 0:
      take_work(11);
      build_transposed();
      return;
    case 1: {
      DVector &r = w(1), &v = w(2), &z = w(3), &u = w(5), &rt = w(6), &vt = w(7), &zt = w(8),
              &ut = w(10), &t = w(11);
      apply_precon(r, &t, *b_);
      Rnorm0_ = Rnorm_ = vector_norm(r);
      choose_shadow(rt, r);
      left_product(u, t, r);
      s_.delta = 2 * dot(u, rt, T);
      s_.sign = s_.delta < 0 ? -1 : 1;
      s_.sigma = std::sqrt(std::fabs(s_.delta));
      const double c = s_.sigma == 0 ? 1 : 1 / s_.sigma;
      scaled_copy(v, r, c, T);
      scaled_copy(vt, rt, c, T);
      left_product(z, t, v);
      transposed_product(zt, t, vt);
      u.copy(z, T);
      ut.copy(zt, T);
      return;
    }
    case 2: {
      DVector &r = w(1), &v = w(2), &z = w(3), &g = w(4), &u = w(5), &rt = w(6), &vt = w(7),
              &zt = w(8), &gt = w(9), &ut = w(10), &t = w(11);
      s_.tau = s_.sign * (dot(rt, v, T) + dot(r, vt, T));
      x_->addw(v, s_.tau, T);
      r.subw(u, s_.tau, T);
      rt.subw(ut, s_.tau, T);
      s_.kappa = dot(ut, z, T) + dot(u, zt, T);
      g.zaxpy(z, v, -s_.kappa * s_.sign, T);
      gt.zaxpy(zt, vt, -s_.kappa * s_.sign, T);
      left_product(u, t, g);
      s_.delta = 2 * dot(u, gt, T);
      const double sign_old = s_.sign;
      s_.sign = s_.delta < 0 ? -1 : 1;
      s_.sigma = std::sqrt(std::fabs(s_.delta));
      const double f = -s_.sigma * sign_old * s_.sign;
      scaled_copy(z, v, f, T);
      scaled_copy(zt, vt, f, T);
      const double c = s_.sigma == 0 ? 1 : 1 / s_.sigma;
      scaled_copy(v, g, c, T);
      scaled_copy(vt, gt, c, T);
      left_product(u, t, v);
      transposed_product(ut, t, vt);
      z.add(u, T);
      zt.add(ut, T);
      Rnorm_ = vector_norm(r);
      return;
    }
    case 4:
      return_work();
      return;
    default:
      return;
  }
}

// ---- Vandenberg: conjugate gradients on the normal equations, z = P^T A^T r, directions P z.
// Slots: 1 r, 2 p, 3 z, 4 w.

void SparseCG::vandenberg(int phase) {
  ServiceThreadVector* T = team_for(workers_, matrix_ ? matrix_->nrows() : 0);
  const bool plain = active_ && active_->code() == krylov_codes::no_precon;
  switch (phase) {
    case 0:
      if (!active_ || !active_->normal_form()) Preconditioner::illegal();
      take_work(4);
      build_transposed();
      return;
    case 1: {
      DVector &r = w(1), &p = w(2), &z = w(3), &wv = w(4);
      s_.sigma = 0;
      s_.rho = 1;
      r.copy(*b_, T);
      mtv(wv, r);
      if (plain) {
        s_.rho = dot(wv, wv, T);
        p.copy(wv, T);
      } else {
        active_->normal_factor_transposed(z, wv, nullptr);
        active_->normal_factor(p, z, nullptr);
        s_.rho = dot(z, z, T);
      }
      Rnorm0_ = Rnorm_ = vector_norm(r);
      return;
    }
    case 2: {
      DVector &r = w(1), &p = w(2), &z = w(3), &wv = w(4);
      mv(wv, p);
      s_.sigma = dot(wv, wv, T);
      s_.alpha = s_.sigma == 0 ? s_.rho : s_.rho / s_.sigma;
      x_->addw(p, s_.alpha, T);
      r.subw(wv, s_.alpha, T);
      Rnorm_ = vector_norm(r);
      const double rho_old = s_.rho == 0 ? 1 : s_.rho;
      mtv(wv, r);
      if (plain) {
        s_.rho = dot(wv, wv, T);
      } else {
        active_->normal_factor_transposed(z, wv, nullptr);
        active_->normal_factor(wv, z, nullptr);
        s_.rho = dot(z, z, T);
      }
      s_.beta = s_.rho / rho_old;
      p.zaxpy(wv, p, s_.beta, T);
      return;
    }
    case 4:
      return_work();
      return;
    default:
      return;
  }
}

// The direction step shared by BiCGstab and QMRCGstab: rho = r~ . r, beta = (rho/rho_old)
// (alpha/omega), g = p - omega v, p = r + beta g, v = A M^-1 p (temp = M^-1 p), sigma = r~ . v,
// alpha = rho/sigma (rho when sigma = 0). guarded: BiCGstab's guards of beta's two quotients
// (1 for a zero rho_old, alpha for a zero omega).
void SparseCG::bicg_direction(DVector& r, DVector& p, DVector& v, DVector& g, const DVector& rt,
                              DVector& temp, bool guarded) {
  ServiceThreadVector* T = team_for(workers_, matrix_ ? matrix_->nrows() : 0);
  const double rho_old = s_.rho;
  s_.rho = dot(rt, r, T);
  if (guarded)
    s_.beta = (rho_old == 0 ? 1 : s_.rho / rho_old) *
              (s_.omega == 0 ? s_.alpha : s_.alpha / s_.omega);
  else
    s_.beta = (s_.rho / rho_old) * (s_.alpha / s_.omega);
  g.zaxpy(p, v, -s_.omega, T);
  p.zaxpy(r, g, s_.beta, T);
  right_product(v, temp, p);
  s_.sigma = dot(rt, v, T);
  s_.alpha = s_.sigma == 0 ? s_.rho : s_.rho / s_.sigma;
}

// ---- BiCGstab, right-preconditioned: x is updated with the preconditioned directions.
// Slots: 1 r, 2 p, 3 v, 4 g, 5 r~, 6 s, 7 t, 8 M^-1 p and then M^-1 s, 9 h.

void SparseCG::bicgstab(int phase) {
  ServiceThreadVector* T = team_for(workers_, matrix_ ? matrix_->nrows() : 0);
  switch (phase) {
    case 0:
      take_work(9);
      return;
    case 1: {
      DVector &r = w(1), &p = w(2), &v = w(3), &rt = w(5);
      r.copy(*b_, T);
      Rnorm0_ = Rnorm_ = vector_norm(r);
      choose_shadow(rt, r);
      p.fill(0.0);
      v.fill(0.0);
      s_.rho = s_.alpha = s_.omega = 1;
      return;
    }
    case 2: {
      DVector &r = w(1), &p = w(2), &v = w(3), &g = w(4), &rt = w(5), &s = w(6), &t = w(7),
              &ph = w(8), &h = w(9);
      DVector& x = *x_;
      bicg_direction(r, p, v, g, rt, ph, true);
      h.zaxpy(x, ph, s_.alpha, T);
      s.zaxpy(r, v, -s_.alpha, T);
      right_product(t, ph, s);
      const double tt = dot(t, t, T);
      if (tt == 0) {
        x.copy(h, T);
        Rnorm_ = 0;
        return;
      }
      s_.omega = dot(t, s, T) / tt;
      x.zaxpy(h, ph, s_.omega, T);
      r.zaxpy(s, t, -s_.omega, T);
      Rnorm_ = vector_norm(r);
      return;
    }
    case 4:
      return_work();
      return;
    default:
      return;
  }
}

// ---- QMRCGstab: quasi-minimal residual smoothing of BiCGstab on A M^-1, x = M^-1 y at the
// end. Slots: 1 r, 2 p, 3 v, 4 d, 5 r~, 6 s, 7 t, 8 g, 9 temporary.

void SparseCG::qmrcgstab(int phase) {
  ServiceThreadVector* T = team_for(workers_, matrix_ ? matrix_->nrows() : 0);
  switch (phase) {
    case 0:
      take_work(9);
      return;
    case 1: {
      DVector &r = w(1), &p = w(2), &v = w(3), &d = w(4), &rt = w(5);
      r.copy(*b_, T);
      Rnorm0_ = Rnorm_ = vector_norm(r);
      choose_shadow(rt, r);
      p.fill(0.0);
      d.fill(0.0);
      v.fill(0.0);
      s_.theta = 0;
      s_.eta = 0;
      s_.rho = s_.alpha = s_.omega = 1;
      s_.tau = Rnorm0_;
      return;
    }
    case 2: {
      DVector &r = w(1), &p = w(2), &v = w(3), &d = w(4), &rt = w(5), &s = w(6), &t = w(7),
              &g = w(8), &tmp = w(9);
      DVector& x = *x_;
      bicg_direction(r, p, v, g, rt, tmp, false);
      s.zaxpy(r, v, -s_.alpha, T);
      // First smoothing.
      const double snorm = vector_norm(s);
      const double theta1 = s_.tau == 0 ? snorm : snorm / s_.tau;
      double c = 1 / std::sqrt(1 + theta1 * theta1);
      const double tau1 = s_.tau * theta1 * c;
      const double eta1 = c * c * s_.alpha;
      d.zaxpy(p, d, s_.theta * s_.theta * s_.eta / s_.alpha, T);
      x.addw(d, eta1, T);
      right_product(t, tmp, s);
      const double tt = dot(t, t, T);
      if (tt == 0) {
        // s = 0: the smoothed iterate equals the BiCGstab one, which solves the system.
        r.copy(s, T);
        Rnorm_ = 0;
        return;
      }
      s_.omega = dot(t, s, T) / tt;
      r.zaxpy(s, t, -s_.omega, T);
      Rnorm_ = vector_norm(r);
      // Second smoothing.
      s_.theta = Rnorm_ / tau1;
      c = 1 / std::sqrt(1 + s_.theta * s_.theta);
      s_.tau = tau1 * s_.theta * c;
      s_.eta = c * c * s_.omega;
      d.zaxpy(s, d, theta1 * theta1 * eta1 / s_.omega, T);
      x.addw(d, s_.eta, T);
      return;
    }
    case 3: {
      DVector &g = w(8), &tmp = w(9);
      apply_precon(tmp, &g, *x_);
      x_->copy(tmp, T);
      return;
    }
    case 4:
      return_work();
      return;
    default:
      return;
  }
}

// ---- FGMRes: restarted flexible GMRES, right-preconditioned. One iteration is one Arnoldi
// step (classical Gram-Schmidt, applied twice). The iterate is kept current at every step
// through the direction vectors D = Z R^-1 (x += g_j d_j), so that the driver's tests on the
// iterate's norm see its progress; the residual reported is the rotated right side's last
// entry, scaled to the driver's norm. A full cycle restarts from the true residual.
// Slots: 1..m+1 the Krylov basis v, m+2..2m+1 the directions d, 2m+2 a temporary.

void SparseCG::fgmres_start_cycle(double rnorm2) {
  std::fill(g_.begin(), g_.end(), 0.0);
  g_[1] = rnorm2;
  s_.step = 0;
}

void SparseCG::fgmres(int phase) {
  constexpr int m = fgmres_restart;
  const int n = matrix_ ? matrix_->nrows() : 0;
  ServiceThreadVector* T = team_for(workers_, n);
  DVector* const* V = work_.data();          // V[k] = slot k
  DVector* const* D = work_.data() + m + 1;  // D[k] = slot m + 1 + k
  switch (phase) {
    case 0:
      take_work(2 * m + 2);
      hessenberg_.assign(m + 2, 0.0);
      rot_c_.assign(m + 1, 0.0);
      rot_s_.assign(m + 1, 0.0);
      g_.assign(m + 2, 0.0);
      return;
    case 1: {
      DVector& v1 = *V[1];
      Rnorm0_ = Rnorm_ = vector_norm(*b_);
      s_.beta0 = euclid(*b_, T);
      s_.scale = s_.beta0 > 0 ? Rnorm0_ / s_.beta0 : 0;
      scaled_copy(v1, *b_, s_.beta0 > 0 ? 1 / s_.beta0 : 0, T);
      fgmres_start_cycle(s_.beta0);
      return;
    }
    case 2: {
      DVector& x = *x_;
      DVector& temp = w(2 * m + 2);
      if (s_.step == m) {
        // Restart from the true residual.
        DVector& v1 = *V[1];
        mv(temp, x);
        v1.diff(*b_, temp, T);
        const double beta = euclid(v1, T);
        if (beta == 0) {
          Rnorm_ = 0;
          return;
        }
        v1.mulc(1 / beta, T);
        fgmres_start_cycle(beta);
      }
      const int j = ++s_.step;
      DVector& z = *D[j];
      DVector& wv = *V[j + 1];
      apply_precon(z, &temp, *V[j]);
      mv(wv, z);
      double* h = hessenberg_.data();
      double again[krylov_kernels::max_vectors + 1];
      krylov_kernels::multi_dot(wv, V, j, n, h, T);
      krylov_kernels::multi_subtract(wv, V, h, j, n, T);
      krylov_kernels::multi_dot(wv, V, j, n, again, T);
      krylov_kernels::multi_subtract(wv, V, again, j, n, T);
      for (int i = 1; i <= j; ++i) h[i] += again[i];
      const double hn = euclid(wv, T);
      if (hn > 0) wv.mulc(1 / hn, T);
      h[j + 1] = hn;
      for (int i = 1; i < j; ++i) {
        const double a = rot_c_[i] * h[i] + rot_s_[i] * h[i + 1];
        h[i + 1] = -rot_s_[i] * h[i] + rot_c_[i] * h[i + 1];
        h[i] = a;
      }
      const SymOrtho rot = sym_ortho(h[j], h[j + 1]);
      rot_c_[j] = rot.c;
      rot_s_[j] = rot.s;
      h[j] = rot.r;
      h[j + 1] = 0;
      g_[j + 1] = -rot.s * g_[j];
      g_[j] = rot.c * g_[j];
      if (h[j] == 0) {
        // The basis has become dependent without reducing the residual: restart.
        z.fill(0.0);
        s_.step = m;
      } else {
        // d_j = (z_j - sum over i < j of R_ij d_i) / R_jj, then x += g_j d_j.
        krylov_kernels::multi_subtract(z, D, h, j - 1, n, T);
        z.mulc(1 / h[j], T);
        x.addw(z, g_[j], T);
      }
      Rnorm_ = s_.scale * std::fabs(g_[j + 1]);
      return;
    }
    case 4:
      return_work();
      return;
    default:
      return;
  }
}

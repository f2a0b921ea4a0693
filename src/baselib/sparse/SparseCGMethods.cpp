// The Krylov methods of SparseCG, phase by phase (Orthomin, Lanczos, Lanczos2, Vandenberg,
// BiCGstab, QMRCGstab and restarted flexible GMRES), the preconditioned operators they are
// built from, the work vectors and the shadow vector.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>

#include <immintrin.h>

#include "vector/DVectorPool.h"
#include "sparse/HandoffPasses.h"
#include "sparse/HookedProduct.h"
#include "sparse/KrylovKernels.h"
#include "sparse/OrderedRows.h"
#include "math/RANTABLE.h"
#include "base/RTException.h"
#include "sparse/SparseCG.h"
#include "sparse/SparseMatrix.h"
#include "sparse/SparseRows.h"
#include "sparse/WorkSplit.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"

namespace {

// Guard of the Orthomin divisions (a single-precision constant, widened).
constexpr double epsilon = static_cast<double>(1e-37f);

double sign_of(double x) { return x < 0 ? -1.0 : 1.0; }

// Seed of the random shadow when the strategy gives no table. Each shadow starts this stream
// afresh, so a solve depends only on its system: a table seeded from the clock, or one that
// other code draws from in between, would change the iterates and the converged answer from
// run to run.
constexpr uint32_t shadow_seed = 1;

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
      out.copy(r, team());
      return;
    }
    rt = 1;
  }
  if (rt == 1) {
    if (out.length != n) out.resize(n, -1);
    if (random_) {
      for (int i = 1; i <= n; ++i) out[i] = Rnorm_ * random_->ranf();
    } else {
      RANTABLE table;
      table.seed(shadow_seed);
      for (int i = 1; i <= n; ++i) out[i] = Rnorm_ * table.ranf();
    }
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

ServiceThreadVector* SparseCG::team() const {
  if (active_ && active_->serial_actions()) return nullptr;
  return team_for(workers_, matrix_ ? matrix_->nrows() : 0);
}

// ---- The phase shell.

const SparseCG::MethodSteps* SparseCG::method_steps() const {
  using S = SparseCG;
  // By method code; keep in step with krylov_codes.
  static constexpr MethodSteps table[] = {
      // Orthomin (split preconditioner)
      {4, false, &S::prepare_split, &S::residual_left, 0, &S::orthomin_start, &S::orthomin_step,
       &S::orthomin_finish},
      // Lanczos
      {7, true, nullptr, &S::residual_precon, 4, &S::lanczos_start, &S::lanczos_step, nullptr},
      // Lanczos2
      {11, true, nullptr, &S::residual_precon, 6, &S::lanczos2_start, &S::lanczos2_step,
       nullptr},
      // Vandenberg
      {4, true, &S::prepare_normal, &S::residual_b, 0, &S::vandenberg_start,
       &S::vandenberg_step, nullptr},
      // BiCGstab
      {9, false, nullptr, &S::residual_b, 5, &S::bicgstab_start, &S::bicgstab_step, nullptr},
      // QMRCGstab
      {9, false, nullptr, &S::residual_b, 5, &S::qmrcgstab_start, &S::qmrcgstab_step,
       &S::qmrcgstab_finish},
      // FGMRes
      {2 * fgmres_restart + 2, false, &S::prepare_fgmres, &S::residual_none, 0, &S::fgmres_start,
       &S::fgmres_step, nullptr},
  };
  static constexpr MethodSteps orthomin_fused = {
      5, false, &S::prepare_fused, &S::residual_scaled, 0, &S::orthomin_fused_start,
      &S::orthomin_fused_step, &S::orthomin_fused_finish};
  static_assert(std::size(table) == krylov_codes::fgmres + 1);
  if (method_ == krylov_codes::orthomin && active_ && active_->diagonal_form())
    return &orthomin_fused;
  if (method_ < 0 || method_ > krylov_codes::fgmres) return nullptr;
  return &table[method_];
}

void SparseCG::method_phase(int phase) {
  const MethodSteps* m = method_steps();
  if (!m) return;
  switch (phase) {
    case 0:
      if (m->prepare) (this->*m->prepare)();
      take_work(m->work);
      if (m->transposed) build_transposed();
      return;
    case 1: {
      const DVector& r = (this->*m->residual)();
      Rnorm0_ = Rnorm_ = vector_norm(r);
      if (m->shadow) choose_shadow(w(m->shadow), r);
      (this->*m->start)();
      return;
    }
    case 2:
      (this->*m->step)();
      return;
    case 3:
      if (m->finish) (this->*m->finish)();
      return;
    case 4:
      return_work();
      return;
    default:
      return;
  }
}

void SparseCG::prepare_split() {
  if (!active_ || !active_->split_form()) Preconditioner::illegal();
}

void SparseCG::prepare_normal() {
  if (!active_ || !active_->normal_form()) Preconditioner::illegal();
}

// The fused kernels read x at every stored column.
void SparseCG::prepare_fused() { check_square(); }

// r = b (slot 1).
const DVector& SparseCG::residual_b() {
  w(1).copy(*b_, team());
  return w(1);
}

// r = M^-1 b (slot 1, the last slot as the temporary).
const DVector& SparseCG::residual_precon() {
  apply_precon(w(1), &w(work_count()), *b_);
  return w(1);
}

// r = ML^-1 b (slot 1).
const DVector& SparseCG::residual_left() {
  active_->apply_left(w(1), *b_);
  return w(1);
}

// r = d o b, or b without a scaling (slot 1).
const DVector& SparseCG::residual_scaled() {
  const DVector* d = active_->scaling();
  if (d)
    w(1).prod(*d, *b_, team());
  else
    w(1).copy(*b_, team());
  return w(1);
}

// The residual of x = 0 is b itself.
const DVector& SparseCG::residual_none() { return *b_; }

// ---- Orthomin: conjugate gradients on ML^-1 A MR^-1 y = ML^-1 b, x = MR^-1 y.
// Slots: 1 r, 2 p, 3 q, 4 temporary.

void SparseCG::orthomin_start() {
  ServiceThreadVector* T = team();
  DVector &r = w(1), &p = w(2);
  p.copy(r, T);  // p = r
  s_.p_pending = false;
  s_.rho = dot(r, r, T);
  // The matrix's values may have changed since the last run: laid out again for this one,
  // unless the layout was made for the kept copy's rows and this run has them too.
  const bool wanted = split_fusion() & split_product_form;
  if (wanted && split_bound_ && bound_to_copy_ && kept_build_) return;
  split_bound_ = wanted && active_->bind_split_product(*matrix_);
  bound_to_copy_ = split_bound_ && run_on_copy_;
}

void SparseCG::orthomin_step() {
  ServiceThreadVector* T = team();
  DVector &r = w(1), &p = w(2), &q = w(3), &t = w(4);
  DVector& x = *x_;
  // p = r + beta p when the last step left it to this product, q = ML^-1 A MR^-1 p, pi = p . q
  double pi = 0;
  const Preconditioner::DirectionUpdate update{&r, s_.beta};
  const bool pending = s_.p_pending;
  s_.p_pending = false;
  if (!split_bound_ || !active_->split_product(q, t, p, &pi, pending ? &update : nullptr)) {
    if (pending) p.zaxpy(r, p, s_.beta, T);
    split_product(q, t, p);
    pi = dot(p, q, T);
  }
  s_.alpha = std::fabs(pi) > epsilon * std::fabs(s_.rho) ? s_.rho / pi : 1;
  const double rho_old = s_.rho;
  const int n = r.length;
  // On a team the fused pass forms the norms in the pass's own chunks: only when they are
  // formed over all rows are those the chunks of the separate norms.
  const bool serial_passes = krylov_kernels::partial_count(T, n) == 1;
  const bool fused_team = n < fused_team_rows || split_bound_ || (active_ && active_->fused_updates());
  if ((split_fusion() & split_vectors) && (serial_passes || (fused_team && norm_rows_ == n))) {
    // x += alpha p, r -= alpha q, r . r and the norms of r and x in one pass: on the caller,
    // or on a team for a system of fewer than fused_team_rows rows, where the wake-ups of
    // the separate passes cost more than their rows, whenever the direction update is left
    // to the preconditioner's own product, or when the preconditioner asks for it (its own
    // actions are short team passes). On a larger system with serial triangular solves the
    // separate passes measured faster, the direction update after them included. The same
    // bits either way.
    const krylov_kernels::UpdateSums sums =
        krylov_kernels::update_pass(x, r, p, q, s_.alpha, true, norm_power_, norm_rows_, T);
    s_.rho = sums.rr;
    Rnorm_ = sums.rnorm;
    Xnorm_ = sums.xnorm;
    xnorm_fresh_ = true;
  } else {
    x.addw(p, s_.alpha, T);  // x += alpha p
    r.subw(q, s_.alpha, T);  // r -= alpha q
    s_.rho = dot(r, r, T);
    Rnorm_ = vector_norm(r);
  }
  s_.beta = std::fabs(rho_old) > epsilon * std::fabs(s_.rho) ? s_.rho / rho_old : 1;
  // p = r + beta p: with the preconditioner's own product, formed inside the next one.
  if (split_bound_)
    s_.p_pending = true;
  else
    p.zaxpy(r, p, s_.beta, T);
}

void SparseCG::orthomin_finish() {
  DVector& t = w(4);
  active_->apply_right(t, *x_);  // x = MR^-1 y
  x_->copy(t, team());
}

// ---- Orthomin for "No", "DInv" and "AtA" (M^-1 = D o D with a scaling d, or none), in two
// passes per iteration, both in one service on the team (handoff_passes). The direction
// update p = r + beta p of one iteration is formed inside the product of the next
// (DirectionProduct). The second pass updates x and r and forms r . r and the norms of r and
// x, each chunk as soon as every chunk's product is done. The values are those of the
// unfused sequence; only the grouping of the sums over the workers differs.
// Slots: 1 r, 2 and 4 p (alternating), 3 q, 5 d o p (with a scaling).

namespace {

// The hook of Orthomin's fused product q = d o A (d o p) with p . q. When the update
// p = r + beta p is pending, each chunk writes the new p of its own rows into the other p slot
// and forms the new p of columns outside them on the fly from r and the old p (the same
// rounding as a stored update), so that no chunk reads a p another chunk is writing. A chunk
// prepares its own rows (the new p, and d o p with a scaling) a window at a time just ahead
// of the rows that read them, so they are read back from cache. The values d o p are needed
// only by the rows around their own, so a chunk keeps them for a stretch of its rows at a
// time, in the leading entries of its own rows of the d o p slot: they stay in cache, and no
// vector of them goes to memory and back.
struct DirectionProduct {
  const double* r;
  const double* p_old;
  double* p;  // the new p when pending, else the p in use
  double* q;
  const double* d;  // the scaling, or null
  double* dp;       // room for d o p of the chunks' own rows (with d)
  long double beta;
  bool pending;
  long double* pq_part;  // per-worker p . q
  // q goes straight to memory, past the caches: set for systems whose pass over the matrix
  // sweeps the caches anyway, so that no line of q is read in before it is written over.
  bool stream_q;

  // A chunk's view: its own copy of the fields, its rows and its part of p . q.
  struct Range;
  Range range(int first, int last, int worker) const;
};

struct DirectionProduct::Range {
  // Rows a window prepares at least: a few pages of each vector, well inside the cache.
  static constexpr int window_rows = 512;
  // Rows of d o p a chunk keeps at once: 128 KiB, in the core's own cache, and many times
  // the reach of a banded row's columns.
  static constexpr int held_rows = 16384;

  DirectionProduct h;
  int first, last, worker;
  int ready;  // own rows first..ready are prepared
  double* held = nullptr;  // d o p of own rows base..ready at held[j - base] (with d)
  int base = 0;
  int span = 0;  // rows held at most: held_rows, or the chunk's rows when fewer
  long double pq = 0;

  // Column j of d o p: an own column from its prepared p, another chunk's formed here, with
  // the same operations either way.
  double x(int j) const {
    const bool own = j >= first && j <= last;
    double pj;
    if (!h.pending || own)
      pj = h.p[j];
    else
      pj = static_cast<double>(h.r[j] + h.beta * h.p_old[j]);
    if (h.d) pj = h.d[j] * pj;
    return pj;
  }
  const double* window(int low, int high) {
    if (high > ready) prepare(low, std::min(last, std::max(high, ready + window_rows)));
    if (!h.pending && !h.d) return h.p;  // every column reads p as it is
    if (low < first || high > last) return nullptr;
    if (!h.d) return h.p;
    return low >= base ? held - base : nullptr;
  }
  void row(int i, long double s) {
    double qi = static_cast<double>(s);
    if (h.d) qi = h.d[i] * qi;
    if (h.stream_q)
      _mm_stream_si64(reinterpret_cast<long long*>(h.q + i), std::bit_cast<long long>(qi));
    else
      h.q[i] = qi;
    pq += static_cast<long double>(h.p[i]) * qi;
  }
  void done() {
    if (h.stream_q) _mm_sfence();  // the streamed q is seen by whoever reads it next
    h.pq_part[worker] = pq;
  }

private:
  // Own rows ready+1..to: the new p when pending, d o p with a scaling. The held rows move
  // up when to would pass them, keeping those from low on that still fit.
  void prepare(int low, int to) {
    double* p = h.p;
    if (h.pending)
      for (int i = ready + 1; i <= to; ++i)
        p[i] = static_cast<double>(h.r[i] + h.beta * h.p_old[i]);
    if (h.d) {
      if (to - base + 1 > span) {
        const int from = std::max(std::clamp(low, base, ready + 1), to - span + 1);
        if (from <= ready)
          std::memmove(held, held + (from - base),
                       sizeof(double) * static_cast<size_t>(ready - from + 1));
        base = from;
      }
      // Rows before base (a step of more than span rows) are not held: no window reaches them.
      for (int i = std::max(ready + 1, base); i <= to; ++i) held[i - base] = h.d[i] * p[i];
    }
    ready = to;
  }
};

// Bytes of matrix pairs from which q is streamed: well past the last-level cache, so that
// q would be gone from it before the update reads it.
constexpr int64_t stream_pair_bytes = int64_t{64} << 20;

// Whether the product streams q: always when the switch says so, else for a matrix read
// through its in-order copy (a team's solve), whose pair count the copy keeps, with that many
// bytes of pairs.
bool streams_q(const SparseMatrix& A) {
  if (SparseCG::split_fusion() & SparseCG::streamed_q_always) return true;
  const OrderedRows* copy = A.ordered_copy();
  if (!copy) return false;
  const int64_t pairs = copy->starts()[copy->rows() + 1];
  return pairs * static_cast<int64_t>(sizeof(double) + sizeof(int32_t)) >= stream_pair_bytes;
}

DirectionProduct::Range DirectionProduct::range(int first, int last, int worker) const {
  const bool prepares = pending || d;
  Range out{*this, first, last, worker, prepares ? first - 1 : last};
  if (d) {
    out.held = dp + first;
    out.base = first;
    out.span = std::max(1, std::min(Range::held_rows, last - first + 1));
  }
  return out;
}

}  // namespace

void SparseCG::orthomin_fused_start() {
  ServiceThreadVector* T = team();
  DVector &r = w(1), &p = w(2);
  p.copy(r, T);  // p = r
  s_.p_slot = 2;
  s_.p_pending = false;
  s_.rho = dot(r, r, T);
}

void SparseCG::orthomin_fused_step() {
  const int n = matrix_->nrows();
  ServiceThreadVector* T = team();
  const DVector* d = active_->scaling();
  DVector &r = w(1), &q = w(3);
  const DVector& p_old = w(s_.p_slot);
  const bool pending = s_.p_pending;
  DVector& p = pending ? w(6 - s_.p_slot) : w(s_.p_slot);
  const int parts = krylov_kernels::partial_count(T, n);
  // p = r + beta p (when pending); q = d o A (d o p); pi = p . q.
  long double pi_part[vector_ops::partial_slots] = {};
  const DirectionProduct product{r.data,
                                 p_old.data,
                                 p.data,
                                 q.data,
                                 d ? d->data : nullptr,
                                 w(5).data,
                                 static_cast<long double>(s_.beta),
                                 pending,
                                 pi_part,
                                 streams_q(*matrix_)};
  // alpha = rho / pi; x += alpha p, r -= alpha q, with r . r and the norms of r and x.
  DVector& x = *x_;
  krylov_kernels::UpdatePart parts_of[vector_ops::partial_slots];
  double alpha = 0;
  const double rho = s_.rho;
  auto between = [&](int chunks) {
    long double pi_sum = 0;
    for (int k = 1; k <= chunks; ++k) pi_sum += pi_part[k];
    const double pi = static_cast<double>(pi_sum);
    alpha = std::fabs(pi) > epsilon * std::fabs(rho) ? rho / pi : 1;
  };
  auto update = [&](int first, int last, int chunk) {
    parts_of[chunk] =
        krylov_kernels::update_rows(x, r, p, q, alpha, norm_power_, norm_rows_, first, last);
  };
  krylov_kernels::UpdateSums sums;
  if (split_fusion() & diagonal_one_service) {
    // The product's chunks cut by its rows' work as hooked_product cuts them, the update's
    // by count.
    product_rows::visit(*matrix_, [&](const auto& rows) {
      auto multiply = [&](int first, int last, int chunk) {
        sparse_products::hooked_rows(rows, product, first, last, chunk);
      };
      WorkSplit split;
      const bool by_work = sparse_products::cut_by_work(T, rows, n, split);
      handoff_passes::run(T, n, "SparseCG::orthomin", multiply, between, update,
                          by_work ? &split : nullptr);
    });
    sums = krylov_kernels::add_update_parts(parts_of, parts, norm_power_, norm_rows_, n);
  } else {
    sparse_products::hooked_product(*matrix_, product, T, "SparseCG::orthomin");
    between(parts);
    sums = krylov_kernels::update_in_order(x, r, p, q, alpha, norm_power_, norm_rows_, T);
  }
  if (pending) {
    s_.p_slot = 6 - s_.p_slot;
    s_.p_pending = false;
  }
  s_.alpha = alpha;
  const double rho_old = s_.rho;
  s_.rho = sums.rr;
  s_.beta = std::fabs(rho_old) > epsilon * std::fabs(s_.rho) ? s_.rho / rho_old : 1;
  s_.p_pending = true;
  Rnorm_ = sums.rnorm;
  Xnorm_ = sums.xnorm;
  xnorm_fresh_ = true;
}

void SparseCG::orthomin_fused_finish() {
  if (const DVector* d = active_->scaling()) x_->mul(*d, team());  // x = d o y
}

// ---- Lanczos: biconjugate gradients on M^-1 A with the dual sequence on A^T M^-T.
// Slots: 1 r, 2 p, 3 q, 4 r~, 5 p~, 6 q~, 7 temporary.

void SparseCG::lanczos_start() {
  ServiceThreadVector* T = team();
  DVector &r = w(1), &p = w(2), &rt = w(4), &pt = w(5);
  p.copy(r, T);
  pt.copy(rt, T);
  s_.rho = dot(rt, r, T);
  s_.sigma = 0;
  s_.alpha = 0;
}

void SparseCG::lanczos_step() {
  ServiceThreadVector* T = team();
  DVector &r = w(1), &p = w(2), &q = w(3), &rt = w(4), &pt = w(5), &qt = w(6), &t = w(7);
  transposed_product(qt, t, pt);  // q~ = A^T M^-T p~
  left_product(q, t, p);          // q = M^-1 A p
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
}

// ---- Lanczos2: two-sided Lanczos with normalised Lanczos vectors on M^-1 A.
// Slots: 1 r, 2 v, 3 z, 4 g, 5 u, 6 r~, 7 v~, 8 z~, 9 g~, 10 u~, 11 temporary.

// delta = 2 u . g~ with u = M^-1 A g, its sign and sigma = sqrt|delta|; returns the scale
// 1/sigma (1 for sigma = 0) that normalises the next pair of Lanczos vectors.
double SparseCG::lanczos2_pivot(const DVector& u, const DVector& gt) {
  s_.delta = 2 * dot(u, gt, team());
  s_.sign = s_.delta < 0 ? -1 : 1;
  s_.sigma = std::sqrt(std::fabs(s_.delta));
  return s_.sigma == 0 ? 1 : 1 / s_.sigma;
}

void SparseCG::lanczos2_start() {
  ServiceThreadVector* T = team();
  DVector &r = w(1), &v = w(2), &z = w(3), &u = w(5), &rt = w(6), &vt = w(7), &zt = w(8),
          &ut = w(10), &t = w(11);
  left_product(u, t, r);
  const double c = lanczos2_pivot(u, rt);
  scaled_copy(v, r, c, T);
  scaled_copy(vt, rt, c, T);
  left_product(z, t, v);
  transposed_product(zt, t, vt);
  u.copy(z, T);
  ut.copy(zt, T);
}

void SparseCG::lanczos2_step() {
  ServiceThreadVector* T = team();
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
  const double sign_old = s_.sign;
  const double c = lanczos2_pivot(u, gt);
  const double f = -s_.sigma * sign_old * s_.sign;
  scaled_copy(z, v, f, T);
  scaled_copy(zt, vt, f, T);
  scaled_copy(v, g, c, T);
  scaled_copy(vt, gt, c, T);
  left_product(u, t, v);
  transposed_product(ut, t, vt);
  z.add(u, T);
  zt.add(ut, T);
  Rnorm_ = vector_norm(r);
}

// ---- Vandenberg: conjugate gradients on the normal equations, z = P^T A^T r, directions P z.
// Slots: 1 r, 2 p, 3 z, 4 w.

void SparseCG::vandenberg_start() {
  ServiceThreadVector* T = team();
  const bool plain = active_->code() == krylov_codes::no_precon;
  DVector &r = w(1), &p = w(2), &z = w(3), &wv = w(4);
  s_.sigma = 0;
  s_.rho = 1;
  mtv(wv, r);  // w = A^T r
  if (plain) {
    s_.rho = dot(wv, wv, T);
    p.copy(wv, T);
  } else {
    active_->normal_factor_transposed(z, wv, nullptr);  // z = P^T w, p = P z
    active_->normal_factor(p, z, nullptr);
    s_.rho = dot(z, z, T);
  }
}

void SparseCG::vandenberg_step() {
  ServiceThreadVector* T = team();
  const bool plain = active_->code() == krylov_codes::no_precon;
  DVector &r = w(1), &p = w(2), &z = w(3), &wv = w(4);
  mv(wv, p);  // w = A p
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
  p.zaxpy(wv, p, s_.beta, T);  // p = w + beta p
}

// The direction step shared by BiCGstab and QMRCGstab: rho = r~ . r, beta = (rho/rho_old)
// (alpha/omega), g = p - omega v, p = r + beta g, v = A M^-1 p (temp = M^-1 p), sigma = r~ . v,
// alpha = rho/sigma (rho when sigma = 0). guarded: BiCGstab's guards of beta's two quotients
// (1 for a zero rho_old, alpha for a zero omega).
void SparseCG::bicg_direction(DVector& r, DVector& p, DVector& v, DVector& g, const DVector& rt,
                              DVector& temp, bool guarded) {
  ServiceThreadVector* T = team();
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

// The stabilising step shared by BiCGstab and QMRCGstab: t = A M^-1 s (temp = M^-1 s) and
// omega = (t . s) / (t . t); false, omega unchanged, when t . t = 0 (then s = 0).
bool SparseCG::bicg_omega(DVector& t, DVector& temp, const DVector& s) {
  ServiceThreadVector* T = team();
  right_product(t, temp, s);
  const double tt = dot(t, t, T);
  if (tt == 0) return false;
  s_.omega = dot(t, s, T) / tt;
  return true;
}

// ---- BiCGstab, right-preconditioned: x is updated with the preconditioned directions.
// Slots: 1 r, 2 p, 3 v, 4 g, 5 r~, 6 s, 7 t, 8 M^-1 p and then M^-1 s, 9 h.

void SparseCG::bicgstab_start() {
  w(2).fill(0.0);  // p
  w(3).fill(0.0);  // v
  s_.rho = s_.alpha = s_.omega = 1;
}

void SparseCG::bicgstab_step() {
  ServiceThreadVector* T = team();
  DVector &r = w(1), &p = w(2), &v = w(3), &g = w(4), &rt = w(5), &s = w(6), &t = w(7),
          &ph = w(8), &h = w(9);
  DVector& x = *x_;
  bicg_direction(r, p, v, g, rt, ph, true);
  h.zaxpy(x, ph, s_.alpha, T);   // h = x + alpha M^-1 p
  s.zaxpy(r, v, -s_.alpha, T);   // s = r - alpha v
  if (!bicg_omega(t, ph, s)) {
    x.copy(h, T);
    Rnorm_ = 0;
    return;
  }
  x.zaxpy(h, ph, s_.omega, T);   // x = h + omega M^-1 s
  r.zaxpy(s, t, -s_.omega, T);   // r = s - omega t
  Rnorm_ = vector_norm(r);
}

// ---- QMRCGstab: quasi-minimal residual smoothing of BiCGstab on A M^-1, x = M^-1 y at the
// end. Slots: 1 r, 2 p, 3 v, 4 d, 5 r~, 6 s, 7 t, 8 g, 9 temporary.

void SparseCG::qmrcgstab_start() {
  w(2).fill(0.0);  // p
  w(4).fill(0.0);  // d
  w(3).fill(0.0);  // v
  s_.theta = 0;
  s_.eta = 0;
  s_.rho = s_.alpha = s_.omega = 1;
  s_.tau = Rnorm0_;
}

void SparseCG::qmrcgstab_step() {
  ServiceThreadVector* T = team();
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
  if (!bicg_omega(t, tmp, s)) {
    // s = 0: the smoothed iterate equals the BiCGstab one, which solves the system.
    r.copy(s, T);
    Rnorm_ = 0;
    return;
  }
  r.zaxpy(s, t, -s_.omega, T);
  Rnorm_ = vector_norm(r);
  // Second smoothing.
  s_.theta = Rnorm_ / tau1;
  c = 1 / std::sqrt(1 + s_.theta * s_.theta);
  s_.tau = tau1 * s_.theta * c;
  s_.eta = c * c * s_.omega;
  d.zaxpy(s, d, theta1 * theta1 * eta1 / s_.omega, T);
  x.addw(d, s_.eta, T);
}

void SparseCG::qmrcgstab_finish() {
  DVector &g = w(8), &tmp = w(9);
  apply_precon(tmp, &g, *x_);  // x = M^-1 y
  x_->copy(tmp, team());
}

// ---- FGMRes: restarted flexible GMRES, right-preconditioned. One iteration is one Arnoldi
// step (classical Gram-Schmidt, applied twice). The iterate is kept current at every step
// through the direction vectors D = Z R^-1 (x += g_j d_j), so that the driver's tests on the
// iterate's norm see its progress; the residual reported is the rotated right side's last
// entry, scaled to the driver's norm. A full cycle restarts from the true residual.
// Slots: 1..m+1 the Krylov basis v, m+2..2m+1 the directions d, 2m+2 a temporary.

void SparseCG::prepare_fgmres() {
  constexpr int m = fgmres_restart;
  hessenberg_.assign(m + 2, 0.0);
  rot_c_.assign(m + 1, 0.0);
  rot_s_.assign(m + 1, 0.0);
  g_.assign(m + 2, 0.0);
}

void SparseCG::fgmres_start_cycle(double rnorm2) {
  std::fill(g_.begin(), g_.end(), 0.0);
  g_[1] = rnorm2;
  s_.step = 0;
}

void SparseCG::fgmres_start() {
  ServiceThreadVector* T = team();
  DVector& v1 = w(1);
  s_.beta0 = euclid(*b_, T);
  s_.scale = s_.beta0 > 0 ? Rnorm0_ / s_.beta0 : 0;
  scaled_copy(v1, *b_, s_.beta0 > 0 ? 1 / s_.beta0 : 0, T);  // v1 = b / |b|
  fgmres_start_cycle(s_.beta0);
}

void SparseCG::fgmres_step() {
  constexpr int m = fgmres_restart;
  const int n = matrix_->nrows();
  ServiceThreadVector* T = team();
  DVector* const* V = work_.data();          // V[k] = slot k
  DVector* const* D = work_.data() + m + 1;  // D[k] = slot m + 1 + k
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
  apply_precon(z, &temp, *V[j]);  // z_j = M^-1 v_j
  mv(wv, z);                      // w = A z_j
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
}

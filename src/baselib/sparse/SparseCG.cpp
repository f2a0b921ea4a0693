// The Krylov solver object: life cycle, the automatic choice of method and preconditioner,
// the driver that runs a method phase by phase with its convergence, divergence and limit
// tests, the multi-column solve, the windows and the status texts.
#include "sparse/SparseCG.h"

#include <atomic>
#include <cmath>
#include <cstdarg>
#include <limits>

#include "vector/DVectorPool.h"
#include "base/GlobalData.h"
#include "sparse/IluPreconditioner.h"
#include "sparse/KrylovKernels.h"
#include "base/RTException.h"
#include "sparse/SparseMatrix.h"
#include "sparse/SparseMatrixAnalysis.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"

namespace {

std::atomic<bool> debug_on{false};
std::atomic<bool> timing_on{false};
std::atomic<int> split_fusion_flags{SparseCG::split_vectors | SparseCG::split_product_form |
                                    SparseCG::diagonal_one_service};
std::atomic<int> fallback{krylov_codes::lanczos};
std::atomic<bool> keep_builds_on{true};

// Room of the pool a solver creates for itself.
constexpr int own_pool_room = 20;
// Reported row tally and iteration gap between progress reports.
constexpr long report_rows = 100000;
constexpr int report_iterations = 10;
// Iterations before the convergence and divergence tests start.
constexpr int window_iterations = 10;
// The single-precision constant that stands for "no average yet".
constexpr double no_average = static_cast<double>(1e37f);
// Rounding allowance of the end check: a true residual within this many units of rounding of
// |A| |x| + |b| is as small as double arithmetic can make it, whatever tolerance was asked.
constexpr double rounding_units = 1000.0;

// A work vector lent by the pool for the life of the object.
class LentVector {
public:
  LentVector() = default;
  ~LentVector() {
    if (pool_ && v_) pool_->free_work(*v_);
  }
  LentVector(const LentVector&) = delete;
  LentVector& operator=(const LentVector&) = delete;
  DVector& get(DVectorPool& pool, int rows) {
    if (!v_) {
      pool_ = &pool;
      v_ = &pool.get_work(rows, rows);
    }
    return *v_;
  }

private:
  DVectorPool* pool_ = nullptr;
  DVector* v_ = nullptr;
};

}  // namespace

const char* cg_status_name(int status) {
  switch (static_cast<cg_status::Code>(status)) {
    case cg_status::ok:
      return "Ok";
    case cg_status::terminated:
      return "CG Terminated";
    case cg_status::aborted:
      return "CG Abort";
    case cg_status::iteration_limit:
      return "CG iteration Limit";
    case cg_status::bad_length:
      return "CG Bad Length";
    case cg_status::bad_initialization:
      return "CG Bad Initialization";
    case cg_status::failed:
      return "CG Failed";
    case cg_status::interrupted:
      return "CG Interrupt";
  }
  return "CG Unknown";
}

// ---- Process-wide switches.

int SparseCG::split_fusion() { return split_fusion_flags.load(std::memory_order_relaxed); }
int SparseCG::set_split_fusion(int flags) {
  return split_fusion_flags.exchange(flags, std::memory_order_relaxed);
}
bool SparseCG::debug_switch() { return debug_on.load(std::memory_order_relaxed); }
void SparseCG::set_debug_switch(bool on) { debug_on.store(on, std::memory_order_relaxed); }
bool SparseCG::timing_switch() { return timing_on.load(std::memory_order_relaxed); }
void SparseCG::set_timing_switch(bool on) { timing_on.store(on, std::memory_order_relaxed); }
int SparseCG::fallback_method() { return fallback.load(std::memory_order_relaxed); }
bool SparseCG::keep_builds() { return keep_builds_on.load(std::memory_order_relaxed); }
bool SparseCG::set_keep_builds(bool on) {
  return keep_builds_on.exchange(on, std::memory_order_relaxed);
}

void SparseCG::set_fallback_method(int method) {
  namespace k = krylov_codes;
  if (method != k::lanczos && method != k::lanczos2 && method != k::bicgstab &&
      method != k::qmrcgstab)
    trap("Illegal Fallback Method");
  fallback.store(method, std::memory_order_relaxed);
}

// ---- Life cycle.

SparseCG::SparseCG() : RT_(SolverStrategy::default_RT()) {}

SparseCG::~SparseCG() { release(); }

void SparseCG::release() {
  return_work();
  if (pool_ == own_pool_.get()) pool_ = nullptr;
  own_pool_.reset();
  rebuild_ = true;
  for (auto& k : kinds_) k.reset();
  active_ = nullptr;
  forget_build();
  seen_.release();
  seen_symmetry_ = 0;
  transposed_.reset();
  blocks_.release();
  biggest_block_ = 0;
  name_.release();
  label_.release();
}

void SparseCG::set_strategy(SolverStrategy& strategy) {
  strategy_ = &strategy;
  strategy_method_ = strategy.Method;
  strategy_precon_ = strategy.Precon;
  method_ = strategy.Method;
  precon_ = strategy.Precon;
  RT_ = strategy.RT;
  bandwidth_ = strategy.bandwidth;
  Relerr_ = strategy.Relerr;
  Abserr_ = strategy.Abserr;
  Itlimit_ = strategy.Itlimit;
  Rabort_ = strategy.Rabort;
  random_ = strategy.random;
  // A strategy's pool belongs to its owner; the solver's own pool stays until release.
  pool_ = strategy.Work ? strategy.Work : own_pool_.get();
  workers_ = strategy.Bv ? *strategy.Bv : nullptr;
  norm_rows_ = 0;
  symmetry_state_ = 0;
  pattern_mirrored_ = false;
  rebuild_ = true;
}

void SparseCG::set_matrix(SparseMatrix& matrix, const char* name) {
  matrix_ = &matrix;
  name_.assign_text(name ? name : "");
  transposed_.reset();
  symmetry_state_ = 0;
  pattern_mirrored_ = false;
  rebuild_ = true;
}

void SparseCG::set_blocks(int a, int coupling_block, int negative_pivot_row,
                          const NVector& sizes) {
  blocks_.copy(sizes);
  int biggest = 0;
  for (int i = 1; i <= blocks_.length; ++i) biggest = std::max<int>(biggest, blocks_[i]);
  biggest_block_ = biggest;
  block_a_ = a;
  coupling_block_ = coupling_block;
  negative_pivot_row_ = negative_pivot_row;
  rebuild_ = true;
}

void SparseCG::set_method(int method) {
  if (method < 0 || method > krylov_codes::fgmres) trap("Illegal Method");
  method_ = method;
}

// ---- Automatic choice and preconditioner build.

bool SparseCG::test_symmetry() {
  ++symmetry_tests_;
  symmetric_ = sparse_analysis::check_symmetry_team(*matrix_, 0, 0, 1e-6, workers_, &pattern_mirrored_);
  symmetry_state_ = symmetric_ ? 1 : 2;
  return symmetric_;
}

PreconditionerSetup SparseCG::setup() const {
  PreconditionerSetup s;
  s.matrix = matrix_;
  s.symmetric = symmetric_;
  s.pattern_mirrored = symmetric_ && pattern_mirrored_;
  s.blocks = &blocks_;
  s.biggest_block = biggest_block_;
  s.coupling_block = coupling_block_;
  s.negative_pivot_row = negative_pivot_row_;
  s.bandwidth = bandwidth_;
  s.symmetric_only_method = krylov_codes::symmetric_only(method_);
  s.pool = pool_;
  // The team only where a pass over the rows pays for waking it.
  s.team = krylov_kernels::use_team(workers_, matrix_ ? matrix_->nrows() : 0) ? workers_ : nullptr;
  return s;
}

SparseCG::BuildInputs SparseCG::build_inputs() const {
  const PreconditionerSetup s = setup();
  BuildInputs in;
  in.matrix = s.matrix;
  in.rows = s.matrix ? s.matrix->nrows() : 0;
  in.precon = precon_;
  in.symmetric = s.symmetric;
  in.symmetric_only_method = s.symmetric_only_method;
  in.biggest_block = s.biggest_block;
  in.coupling_block = s.coupling_block;
  in.negative_pivot_row = s.negative_pivot_row;
  in.bandwidth = s.bandwidth;
  in.pool = s.pool;
  in.team = s.team;
  in.team_size = vector_ops::team_size(s.team);
  in.parallel_rows = SparseMatrix::parallel_rows();
  in.ilu_team_rows = IluPreconditioner::team_rows();
  in.blocks.reserve(static_cast<size_t>(blocks_.length));
  for (int i = 1; i <= blocks_.length; ++i) in.blocks.push_back(blocks_[i]);
  return in;
}

void SparseCG::forget_build() {
  built_valid_ = false;
  built_active_ = nullptr;
  bound_to_copy_ = false;
}

Preconditioner* SparseCG::kind(int code) {
  std::unique_ptr<Preconditioner>& slot = kinds_[code];
  if (!slot) slot = Preconditioner::create(code);
  return slot.get();
}

void SparseCG::install_precon(std::unique_ptr<Preconditioner> p) {
  if (!p) return;
  const int code = p->code();
  if (code < 0 || code > krylov_codes::block_inv) Preconditioner::illegal();
  if (active_ == kinds_[code].get()) active_ = nullptr;
  kinds_[code] = std::move(p);
  forget_build();
  rebuild_ = true;
}

bool SparseCG::build_kind(int code) {
  Preconditioner* p = kind(code);
  ++builds_;
  if (!p->build(setup())) {
    build_stopped_ = p->stopped();
    return false;
  }
  active_ = p;
  return true;
}

bool SparseCG::build_precon() {
  TRACE_ROUTINE("SparseCG::build_precon");
  namespace k = krylov_codes;
  if (!matrix_) trap("SparseCG: no matrix");
  const bool near = near_allowed_;
  near_allowed_ = false;
  if (!pool_) {
    own_pool_ = std::make_unique<DVectorPool>();
    own_pool_->reserve(own_pool_room);
    pool_ = own_pool_.get();
  }
  // Whether the matrix is the kept copy's, compared at most once per call.
  int same = -1;
  auto unchanged = [&] {
    if (same < 0) same = seen_.matches(*matrix_, workers_) ? 1 : 0;
    return same == 1;
  };
  // Method.
  const int requested = strategy_method_;
  bool symmetry_needed = false;
  if (symmetry_state_ != 0) {
    symmetric_ = symmetry_state_ == 1;
  } else if (requested == k::undefined || k::symmetric_only(requested)) {
    symmetry_needed = true;
    if (seen_symmetry_ != 0 && unchanged()) {
      symmetric_ = seen_symmetry_ == 1;
      symmetry_state_ = seen_symmetry_;
      pattern_mirrored_ = seen_mirrored_;
    } else {
      test_symmetry();
    }
  }
  method_ = requested;
  precon_ = strategy_precon_;
  if (method_ == k::undefined) method_ = k::orthomin;
  if (method_ < 0 || method_ > k::fgmres) trap("Illegal Method");
  if (k::symmetric_only(method_) && !symmetric_) method_ = fallback_method();
  if ((k::symmetric_only(requested) || requested == k::undefined) && precon_ == k::block_inv &&
      (symmetric_ || k::symmetric_only(fallback_method())))
    precon_ = k::ilu;
  // Preconditioner. A symmetric matrix takes "ILU" at every size and worker count: its
  // factor cuts the iterations about fourfold against "DInv" (quadratic Poisson systems of
  // 112,000 to 616,000 rows), more than the factorisation and the triangular solves cost even
  // where those stay serial beside a team of 8 (the solves with set-up took 0.3 to 0.5 of
  // the diagonal's time at 1, 4 and 8 workers).
  if (precon_ == k::undefined) {
    if (symmetric_)
      precon_ = k::ilu;
    else if (biggest_block_ == 1)
      precon_ = k::dinv;
    else if (biggest_block_ > 1)
      precon_ = k::binv;
    else
      precon_ = blocks_.length == 0 ? k::dinv : k::no_precon;
  }
  if (precon_ < 0 || precon_ > k::block_inv) trap("Illegal Preconditioner");
  build_stopped_ = false;
  // The same inputs and the same rows would build the same preconditioner again.
  BuildInputs inputs = build_inputs();
  const bool keep = keep_builds();
  if (keep && built_valid_ && inputs == built_inputs_ && unchanged()) {
    active_ = built_active_;
    precon_ = built_precon_;
    rebuild_ = false;
    kept_build_ = true;
    run_on_copy_ = true;
    return true;
  }
  // New values on the kept pattern, where the owner allows the older build: it acts on the
  // new matrix as on the old (the split product is laid out again for the new rows).
  if (near && keep && built_valid_ && inputs == built_inputs_ && seen_.pattern_matches(*matrix_, workers_)) {
    active_ = built_active_;
    precon_ = built_precon_;
    rebuild_ = false;
    kept_near_ = true;
    ++near_runs_;
    return true;
  }
  forget_build();
  active_ = nullptr;
  // A stop request during a factorisation ends the build: it is not a failure to fall back
  // from. The rebuild stays pending.
  if (precon_ == k::ilu && !build_kind(k::ilu)) {
    if (build_stopped_) return false;
    precon_ = k::binv;
  }
  if (precon_ == k::binv && (biggest_block_ <= 1 || blocks_.length == 0 || !build_kind(k::binv)))
    precon_ = k::dinv;
  if (precon_ == k::block_inv && biggest_block_ <= 1) precon_ = k::dinv;
  if (precon_ == k::dinv && !build_kind(k::dinv)) precon_ = k::ata;
  // "AtA", "No", "BLU" and "BlockInv" builds do not fail.
  if (!active_ && !build_kind(precon_)) return false;
  rebuild_ = false;
  // Keep the rows only where a rebuild costs more than comparing them.
  const int asked = inputs.precon;
  const bool costly = symmetry_needed ||
                      (asked != k::no_precon && asked != k::dinv && asked != k::ata);
  if (!keep || !costly) {
    seen_.release();
    seen_symmetry_ = 0;
    return true;
  }
  if (same != 1) {
    seen_.take(*matrix_, workers_);
    seen_symmetry_ = 0;
  }
  if (symmetry_needed) {
    seen_symmetry_ = symmetry_state_;
    seen_mirrored_ = pattern_mirrored_;
  }
  built_inputs_ = std::move(inputs);
  built_active_ = active_;
  built_precon_ = precon_;
  built_valid_ = true;
  run_on_copy_ = true;
  return true;
}

// ---- Driver.

void SparseCG::write_log(const char* format, ...) const {
  FILE* file = find_thread_record(-1)->log_file;
  if (!file) return;
  va_list args;
  va_start(args, format);
  vfprintf(file, format, args);
  va_end(args);
}

double SparseCG::vector_norm(const DVector& v) const {
  return krylov_kernels::norm_mean(v, norm_power_, norm_rows_, team());
}

void SparseCG::reset_windows() {
  for (int k = 0; k <= 10; ++k) Rwindow_[k] = Xwindow_[k] = 0;
}

void SparseCG::update_windows() {
  double xsum = 0, rsum = 0, squares = 0;
  // Shift by one slot (slot 10 drops out), summing the nine kept values and the squared
  // differences of consecutive old Xnorm values.
  for (int k = 9; k >= 1; --k) {
    xsum += Xwindow_[k];
    rsum += Rwindow_[k];
    const double d = Xwindow_[k] - Xwindow_[k + 1];
    squares += d * d;
    Xwindow_[k + 1] = Xwindow_[k];
    Rwindow_[k + 1] = Rwindow_[k];
  }
  const double d = Xnorm_ - Xwindow_[1];
  squares += d * d;
  Xwindow_[1] = Xnorm_;
  Rwindow_[1] = Rnorm_;
  // Nine values over ten, as the tests of the driver are tuned to.
  Xaverage_ = xsum / 10;
  Raverage_ = rsum / 10;
  if (iterations_ >= window_iterations) {
    Xvariance_ = std::sqrt(squares / 10);
  } else {
    Xvariance_ = Xnorm_;
    Raverage_ = no_average;
  }
}

SparseCG::EndCheck SparseCG::check_result(DVector& candidate, DVector& residual) {
  TRACE_ROUTINE("SparseCG::check_result");
  const DVector& b = *b_;
  DVector& x = *x_;
  const int rows = matrix_->nrows();
  // The iterate the run would return: the finish phase applied to a copy, so that the run
  // can go on from x. The finish phases use only their temporaries besides x.
  candidate.copy(x);
  x_ = &candidate;
  try {
    method_phase(3);
  } catch (...) {
    x_ = &x;
    throw;
  }
  x_ = &x;
  // r = b - A x over every row: a non-finite entry anywhere shows here.
  mv(residual, candidate);
  const double image_norm = abserr_now_ > 0 ? vector_norm(residual) : 0;
  bool finite = true;
  for (int i = 1; i <= rows; ++i) {
    const double r = b[i] - residual[i];
    residual[i] = r;
    if (!std::isfinite(r)) finite = false;
  }
  EndCheck c;
  if (!finite) {
    c.residual = std::numeric_limits<double>::infinity();
    return c;
  }
  c.residual = vector_norm(residual);
  c.target = relerr_now_ * vector_norm(b);
  // An absolute tolerance on the iterate, in residual terms: taking A^-1 to spread the
  // residual as it spreads A x, the error of x is about |x| |r| / |A x|, within abserr when
  // |r| is within abserr |A x| / |x|.
  const double xnorm = abserr_now_ > 0 ? vector_norm(candidate) : 0;
  if (xnorm > 0) c.target += abserr_now_ * image_norm / xnorm;
  if (c.residual <= c.target) {
    c.solved = true;
    return c;
  }
  // Otherwise the rounding floor: residual holds |A| |x| + |b| row by row.
  const SparseMatrix& A = *matrix_;
  for (int i = 1; i <= rows; ++i) {
    const LDVector& row = A.row(i);
    long double sum = std::fabs(b[i]);
    for (int e = 1; e <= row.length; ++e)
      sum += std::fabs(static_cast<long double>(row.values[e]) * candidate[row.keys[e]]);
    residual[i] = static_cast<double>(sum);
  }
  const double floor =
      rounding_units * std::numeric_limits<double>::epsilon() * vector_norm(residual);
  c.solved = c.residual <= floor;
  return c;
}

int SparseCG::cg(DVector& x, const DVector& b) {
  TRACE_ROUTINE("SparseCG::cg");
  // x starts at zero, which would wipe a right side held in the same vector.
  if (&x == &b) trap("SparseCG: solution and right side are one vector");
  // The permission of allow_near_build is for this run alone, whichever way it ends.
  struct NearScope {
    bool& allowed;
    ~NearScope() { allowed = false; }
  } near_scope{near_allowed_};
  kept_near_ = false;
  x_ = &x;
  b_ = &b;
  status_ = cg_status::ok;
  const int rows = matrix_ ? matrix_->nrows() : 0;
  // The status field says what the return says, so that an owner reading it sees the failure.
  if (b.length == 0 || b.length != rows) return status_ = cg_status::bad_length;
  if (x.length != rows) x.resize(rows, -1);
  x.fill(0.0);
  Xnorm_ = 1;
  kept_build_ = run_on_copy_ = false;
  // The iterations read the matrix's rows in order even when they were grown scattered, and
  // so do the build's reads (the symmetry test, the comparison with the kept rows, the copies).
  SparseMatrix::OrderedScope ordered(*matrix_, workers_);
  if (rebuild_ && !build_precon())
    return status_ = build_stopped_ ? cg_status::interrupted : cg_status::bad_initialization;
  if (norm_rows_ <= 0 || norm_rows_ > rows) norm_rows_ = rows;
  reset_windows();
  label_.assign_text(krylov_codes::method_name(method_));
  label_.append_text("/");
  label_.append_text(krylov_codes::precon_name(precon_));
  const int limit = std::max(1, Itlimit_);
  SparseMatrix& A = *matrix_;
  const int handle = A.progress_start(label_.c_str(), limit);
  A.show_convergence(1.0);
  relerr_now_ = Relerr_ > 0 ? Relerr_ : 1e-6;
  abserr_now_ = Abserr_;
  Rnormin_ = 1e300;
  const double growth = std::exp(std::log(relaxation_span_) / limit);
  iterations_ = 0;
  Rnorm0_ = Rnorm_ = 0;
  const bool debug = debug_switch();
  try {
    method_phase(0);
    method_phase(1);
    if (!std::isfinite(Rnorm0_)) {
      write_log("SPARSECG Fails: initial residual %g\n", Rnorm0_);
      status_ = cg_status::failed;
    } else if (Rnorm0_ != 0) {
      const bool timing = timing_switch();
      const uint32_t start = timing ? GlobalData::clock_ms() : 0;
      long tally = 0;
      int last_report = 0;
      bool broken = false;
      // End check of the result (b != 0 here): a run that would end "Ok" first checks the
      // true residual of the iterate it returns. When that is above the tolerance the run
      // goes on while iterations remain, and checks again only once Rnorm has fallen by the
      // missing factor (or at the limit), so a stagnating run costs no product per iteration.
      LentVector candidate, residual;
      bool accepted = false;
      int checked_at = -1;
      double recheck_below = std::numeric_limits<double>::infinity();
      auto end_check = [&]() {
        const EndCheck c =
            check_result(candidate.get(*pool_, rows), residual.get(*pool_, rows));
        checked_at = iterations_;
        if (!std::isfinite(c.residual)) {
          write_log("SPARSECG Fails: true residual %g\n", c.residual);
          status_ = cg_status::failed;
          return;
        }
        if (c.solved) {
          accepted = true;
          return;
        }
        if (debug)
          write_log("%s TRUE RESIDUAL %g above %g at iteration %d\n", label_.c_str(),
                    c.residual, c.target, iterations_);
        recheck_below = c.target > 0 ? Rnorm_ * (c.target / c.residual) : 0;
      };
      for (;;) {
      do {
        ++iterations_;
        if (iterations_ > limit / 2) {
          relerr_now_ *= growth;
          abserr_now_ *= growth;
        }
        tally += rows;
        const bool report = tally > report_rows || iterations_ - last_report >= report_iterations;
        if (report) {
          A.progress_update(handle, iterations_);
          A.show_convergence(Rnorm_ / Rnorm0_);
          tally = 0;
          last_report = iterations_;
        }
        xnorm_fresh_ = false;
        method_phase(2);
        if (!xnorm_fresh_) Xnorm_ = vector_norm(x);
        update_windows();
        if (iterations_ > window_iterations) Rnormin_ = std::min(Rnormin_, Raverage_);
        if (debug) {
          write_log("%s ITERATION %d of %d Rnorm=%g:%g Raverage=%g Rabort=%g Rnormin=%g\n",
                   label_.c_str(), iterations_, Itlimit_, Rnorm_, relerr_now_ * Rnorm0_,
                   Raverage_, Rabort_, Rnormin_);
          write_log("                   Xnorm=%g Xaverage=%g Xvariance=%g:%g\n", Xnorm_,
                   Xaverage_, Xvariance_, relerr_now_ * Xaverage_ + abserr_now_);
        }
        // A NaN or infinite norm would end the loop below as if converged.
        if (!std::isfinite(Rnorm_) || !std::isfinite(Xnorm_)) {
          write_log("SPARSECG Fails: Rnorm=%g Xnorm=%g\n", Rnorm_, Xnorm_);
          status_ = cg_status::failed;
          broken = true;
          break;
        }
        if (iterations_ > window_iterations && Raverage_ > Rabort_ * Rnormin_) {
          write_log("SPARSECG Aborts (%g > %g * %g (%g)\n", Raverage_, Rabort_, Rnormin_,
                   Rabort_ * Rnormin_);
          status_ = cg_status::failed;
        }
        if (report) {
          A.tick();
          if (A.stop_requested()) status_ = cg_status::interrupted;
        }
        if (iterations_ > window_iterations &&
            Xvariance_ <= relerr_now_ * Xaverage_ + abserr_now_)
          break;
      } while (Rnorm_ > 0 && (Xnorm_ > abserr_now_ || (abserr_now_ > 0 && iterations_ <= window_iterations)) &&
               iterations_ < limit && status_ == cg_status::ok);
        if (broken || status_ != cg_status::ok || iterations_ >= limit) break;
        // Ended as converged with iterations left.
        if (Rnorm_ < recheck_below) {
          end_check();
          if (accepted || status_ != cg_status::ok) break;
        }
      }
      if (!broken && iterations_ == limit &&
          (Rnorm_ > 100 * relerr_now_ * Rnorm0_ || Xvariance_ > 0.01 * Xaverage_))
        status_ = cg_status::iteration_limit;
      // At the limit a run that would still end "Ok" is checked too.
      if (!broken && status_ == cg_status::ok && !accepted) {
        end_check();
        if (status_ == cg_status::ok && !accepted) status_ = cg_status::iteration_limit;
      }
      if (debug) {
        write_log("%s FINAL ITERATION %d of %d RNORM=%g XNORM=%g Flag=%s\n", label_.c_str(),
                 iterations_, Itlimit_, Rnorm_, Xnorm_, cg_status_name(status_));
        if (status_ < 0) write_log("Abort Flag %d\n", status_);
      }
      if (timing)
        write_log("Timing: SparseCG ms=%d\n", static_cast<int>(GlobalData::clock_ms() - start));
      A.show_convergence(Rnorm_ / Rnorm0_);
      // The last check already holds the finished iterate.
      if (checked_at == iterations_ && status_ != cg_status::failed)
        x.copy(candidate.get(*pool_, rows));
      else
        method_phase(3);
    }
  } catch (const RTException&) {
    // The run-time error (a close request from tick among them) passes through; the work
    // vectors go back and the progress ends first.
    method_phase(4);
    A.progress_end(handle);
    throw;
  } catch (...) {
    status_ = cg_status::failed;
  }
  method_phase(4);
  A.progress_end(handle);
  if (Rnorm0_ > 0) A.show_convergence(Rnorm_ / Rnorm0_);
  return status_;
}

int SparseCG::cgm(SparseMatrix& B, int count) {
  TRACE_ROUTINE("SparseCG::cgm");
  if (count < 1) return cg_status::ok;
  DVector x, b;
  bool any = false;
  int worst_negative = 0, worst_positive = 0;
  for (int c = 1; c <= count; ++c) {
    B.get_column(b, c);
    const int st = cg(x, b);
    if (st < 0) {
      worst_negative = std::min(worst_negative, st);
      any = true;
      continue;
    }
    worst_positive = std::max(worst_positive, st);
    // Write the whole solution: a right-side value must not survive where x is 0.0.
    for (int i = 1; i <= x.length; ++i) {
      double stored;
      if (x[i] != 0.0 || B.find_element(i, c, stored) > 0) B.set_element(i, c, 0, x[i]);
    }
  }
  return any ? worst_negative : worst_positive;
}

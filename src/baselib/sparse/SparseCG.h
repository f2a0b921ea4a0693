// The iterative solver of the node-block sparse systems: SparseCG solves A x = b for a
// SparseMatrix by a preconditioned Krylov method chosen from a SolverStrategy, logging its
// iterations and reporting progress and stop requests through the matrix's hooks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/BString.h"
#include "vector/NVector.h"
#include "sparse/MatrixSnapshot.h"
#include "sparse/Preconditioner.h"
#include "sparse/SolverStrategy.h"

class DVector;
class DVectorPool;
class RANTABLE;
class ServiceThreadVector;
class SparseMatrix;

// Outcome codes of SparseCG::cg; texts by cg_status_name.
// They convert to int, as cg returns them.
namespace cg_status {
enum Code : int {
  ok = 0,
  terminated = 2,
  aborted = 3,
  iteration_limit = 4,
  bad_length = -1,
  bad_initialization = -2,
  failed = -3,
  interrupted = -4,
};
}  // namespace cg_status

// "Ok", "CG Terminated", "CG Abort", "CG iteration Limit", "CG Bad Length", "CG Bad
// Initialization", "CG Failed", "CG Interrupt", else "CG Unknown".
const char* cg_status_name(int status);

// The stable plane rotation that maps (a, b) to (r, 0).
struct SymOrtho {
  double c = 0;
  double s = 0;
  double r = 0;
};
SymOrtho sym_ortho(double a, double b);

// The solver object. Calling order: construct; set_strategy; set_matrix; set_blocks when the
// matrix has a block structure; cg (repeatable: the preconditioner is rebuilt only after one
// of the three setters); release (also on destruction).
//
// A rebuild that would repeat the last build is skipped: when the matrix equals, bit for bit
// in its pattern and values, the one the last build read, and everything else the build reads
// (the kind asked for, the symmetric form, the blocks and block parameters, bandwidth, method
// class, team, pool and the process-wide row thresholds) is as it was, the solver keeps the
// built preconditioner, and the symmetry result too. The builds are pure functions of these
// inputs, so the results are those of a rebuild. To tell, the solver keeps a copy of the rows
// (12 bytes a stored pair, 8 a row) after a build that cost more than comparing them: a
// symmetry test or a kind other than "No", "DInv" and "AtA"; the comparison is one pass on the
// team. Tolerances and limits are not build inputs.
//
// One thread at a time uses a solver; it takes no lock. Its vector and matrix kernels run on
// the worker team found through the strategy's cell, and its work vectors come from a pool
// (the strategy's, or one of its own), so repeated solves allocate nothing.
//
// The driver (cg) judges convergence on the iterate: after the first ten iterations a run
// has converged when the root mean square of the last ten changes of Xnorm is at most
// relerr * Xaverage + abserr (Xaverage: the nine previous Xnorm values over ten), and the
// loop also ends when Rnorm reaches 0 or Xnorm falls to abserr (a positive abserr only after
// the first ten iterations: the first iterates are short steps that say little of the
// solution's size, and a correction whose size is near abserr would stop on them). Before such a run returns
// "Ok" the driver checks the true residual |b - A x| of the result (one product): above
// (relerr + abserr / |x|) * |b| (the absolute part in residual terms: the error of x is about
// |x| |r| / |b|), and above rounding of |A| |x| + |b|, the run goes on while iterations
// remain, checking again once Rnorm has fallen by the missing factor, and at the limit it
// ends with "CG iteration Limit"; a non-finite residual (a non-finite matrix entry) ends it
// with "CG Failed".
// It aborts with "CG Failed" when the window average of Rnorm exceeds Rabort times the
// smallest such average, and sets "CG iteration Limit" when the limit is reached with the
// residual or the iterate still off. From half the iteration limit on the tolerances grow by
// 1000^(1/Itlimit) per iteration. A non-finite residual or iterate norm ends the run with
// "CG Failed" at once. Rnorm and Xnorm are p-norm means (p = 4) of the leading norm rows.
class SparseCG {
public:
  // Fixed restart length of "FGMRes": Krylov vectors per cycle.
  static constexpr int fgmres_restart = 20;

  SparseCG();
  ~SparseCG();
  SparseCG(const SparseCG&) = delete;
  SparseCG& operator=(const SparseCG&) = delete;

  // Frees the preconditioner storage, the transposed matrix, the block sizes and the texts, and
  // a pool that the solver created (a strategy's pool stays in use). The next run rebuilds.
  // Harmless when repeated.
  void release();

  // Copies Method, Precon, RT, bandwidth, Relerr, Abserr, Itlimit, Rabort and the pool, reads
  // the worker team out of the strategy's cell now and remembers the strategy; norm rows 0,
  // symmetry untested, rebuild.
  void set_strategy(SolverStrategy& strategy);
  // Attaches the system matrix (not owned) and its name; drops the transposed matrix;
  // symmetry untested; rebuild.
  void set_matrix(SparseMatrix& matrix, const char* name);
  // Copies the block sizes (biggest block = their maximum) and the three block parameters;
  // rebuild.
  void set_blocks(int a, int coupling_block, int negative_pivot_row, const NVector& sizes);

  // Solves A x = b from x = 0 and returns the status (also kept in status()). x is resized to
  // the matrix rows. A b that is empty or not as long as the matrix rows returns -1 at once;
  // x and b must be different vectors.
  int cg(DVector& x, const DVector& b);
  // Solves for the right sides in columns 1..count of B, writing each solution back into its
  // column (entries that came out 0.0 are cleared where B stores them). Returns the worst
  // status met: the smallest negative one, else the largest; 0 when count < 1.
  int cgm(SparseMatrix& B, int count);

  // ---- What the owner reads and adjusts between runs.
  int iterations() const { return iterations_; }
  int status() const { return status_; }
  int method() const { return method_; }
  int precon() const { return precon_; }
  int Itlimit() const { return Itlimit_; }
  double Relerr() const { return Relerr_; }
  double Abserr() const { return Abserr_; }
  double Xnorm() const { return Xnorm_; }
  double Rnorm() const { return Rnorm_; }
  double Rnorm0() const { return Rnorm0_; }
  double Rnormin() const { return Rnormin_; }
  double Raverage() const { return Raverage_; }
  double Xaverage() const { return Xaverage_; }
  double Xvariance() const { return Xvariance_; }
  // Tolerances of the last iteration (relaxed late in a run).
  double relerr_now() const { return relerr_now_; }
  double abserr_now() const { return abserr_now_; }
  int RT() const { return RT_; }
  // The shadow-vector choice for the next solve (the strategy's is taken by set_strategy).
  void set_RT(int rt) { RT_ = rt; }
  bool symmetric() const { return symmetric_; }
  // 0 not tested, 1 symmetric, 2 not symmetric.
  int symmetry_state() const { return symmetry_state_; }
  bool rebuild_pending() const { return rebuild_; }
  // Preconditioner builds run (each kind tried counts) and symmetry tests made so far.
  int builds() const { return builds_; }
  int symmetry_tests() const { return symmetry_tests_; }
  // Bytes of the kept copy of the matrix (0 when none is kept).
  int64_t snapshot_bytes() const { return seen_.bytes(); }
  // Lets the next run keep the last build for a matrix whose values have changed, while its
  // pattern (row count, row lengths and columns) and every other build input are as they
  // were: the owner knows the new values lie near enough to the old ones for the old
  // preconditioner to serve (a time step's K + w M at a weight a little off the weight of
  // the build). The run iterates on the new matrix to the same tolerances and end check;
  // only its iterations differ from a rebuild's. A matrix that matches the kept copy bit for
  // bit keeps the build as always. The permission lasts for one run.
  void allow_near_build() { near_allowed_ = true; }
  // Whether the last run kept a build made for other values, and how many runs did so.
  bool kept_near_build() const { return kept_near_; }
  int near_runs() const { return near_runs_; }
  int biggest_block() const { return biggest_block_; }
  int norm_rows() const { return norm_rows_; }
  int norm_power() const { return norm_power_; }
  const char* name() const { return name_.c_str(); }
  const char* label() const { return label_.c_str(); }
  SparseMatrix* matrix() const { return matrix_; }
  ServiceThreadVector* workers() const { return workers_; }
  DVectorPool* pool() const { return pool_; }
  // The preconditioner in use, null before the first build.
  const Preconditioner* preconditioner() const { return active_; }
  // Work vectors held (between phase 0 and phase 4 of a run).
  int work_count() const { return static_cast<int>(work_.size()) - 1; }

  // The method for the next run (0..6, without a rebuild); anything else raises "Illegal
  // Method".
  void set_method(int method);
  void set_Itlimit(int itlimit) { Itlimit_ = itlimit; }
  // Records a solve that the owner made without iterating (its dense path): no iterations,
  // and the label given in place of method and preconditioner.
  void record_direct_solve(const char* label) {
    iterations_ = 0;
    near_allowed_ = kept_near_ = false;
    label_.assign_text(label ? label : "");
  }
  // Restricts Rnorm and Xnorm to the leading rows (0: all).
  void set_norm_rows(int rows) { norm_rows_ = rows < 0 ? 0 : rows; }
  // The owner's own symmetry result, read by the automatic choice.
  void set_symmetric(bool symmetric) {
    symmetric_ = symmetric;
    pattern_mirrored_ = false;
  }

  // ---- The pieces of a run, used by the driver and by the owner.

  // The automatic choice of method and preconditioner and the preconditioner build with its
  // fall-backs (symmetric "ILU" -> "BInv"; "BInv" without blocks, with blocks of at most 1 or
  // a singular block -> "DInv"; "BlockInv" with blocks of at most 1 -> "DInv"; "DInv" on a
  // zero row -> "AtA"); precon() then names the kind actually built. Creates a pool of 20
  // vectors when there is none. "Illegal Preconditioner" for a code outside 0..7. false
  // when a stop request cut a factorisation short (build_stopped() is then true, and cg
  // returns "CG Interrupt").
  bool build_precon();
  bool build_stopped() const { return build_stopped_; }
  // Makes p the solver's preconditioner of its kind (code 0..6), replacing the one it holds;
  // the build of that kind then builds p. Marks the preconditioner for rebuilding.
  void install_precon(std::unique_ptr<Preconditioner> p);
  // check_symmetry over the whole matrix with tolerance 1e-6 (rows on the team); stores the
  // result, and whether the test found the pattern's upper pairs all mirrored.
  bool test_symmetry();

  // The preconditioned operators (out, temporary, in). out, temp and in must be three
  // different vectors; temp may be null for apply_precon.
  void apply_precon(DVector& out, DVector* temp, const DVector& in);  // M^-1 in
  void split_product(DVector& out, DVector& temp, const DVector& in);  // ML^-1 A MR^-1 in
  void left_product(DVector& out, DVector& temp, const DVector& in);  // M^-1 A in
  void right_product(DVector& out, DVector& temp, const DVector& in);  // A M^-1 in, temp = M^-1 in
  void transposed_product(DVector& out, DVector& temp, const DVector& in);  // A^T M^-T in

  // One phase of the current method, run by the shell every method shares from the method's
  // table entry: 0 set up (the method's check, its work vectors, A^T where it needs it), 1
  // start (the method's initial residual r, Rnorm0 = Rnorm = the norm of r, the shadow vector
  // from r for the bi-orthogonal methods, then the method's own start), 2 one iteration, 3
  // finish, 4 return the work vectors. A method code without an entry does nothing.
  void method_phase(int phase);

  // Takes n zeroed work vectors of the matrix rows from the pool into slots 1..n.
  void take_work(int n);
  void return_work();
  // The shadow vector of the bi-orthogonal methods by RT (0 copy of r unless at least 98
  // percent of its entries are exactly zero but not all, 1 random times Rnorm, 2 all ones;
  // other values leave out unchanged). The random numbers come from the strategy's table, or
  // without one from a stream started afresh at a fixed seed, the same on every solve.
  void choose_shadow(DVector& out, const DVector& r);

  // M = the explicitly preconditioned matrix; false for kinds that cannot form it.
  bool bundle_precon(SparseMatrix& M);
  void print_precon(FILE* file) const;

  // Clears both windows.
  void reset_windows();
  // Shifts the new Xnorm and Rnorm into the windows and recomputes the averages.
  void update_windows();
  // The driver's norm: the p-norm mean of the first norm-rows entries of v.
  double vector_norm(const DVector& v) const;

  // ---- Process-wide switches (set by the script's DEBUG and SELECT statements).
  // DEBUG "SPARSECG": the iteration lines.
  static bool debug_switch();
  static void set_debug_switch(bool on);
  // DEBUG "TIMING": the "Timing: SparseCG" line.
  static bool timing_switch();
  static void set_timing_switch(bool on);
  // The fused forms of Orthomin with a split preconditioner (both on at start): its vector
  // updates in one pass (split_vectors), and the preconditioned product in the
  // preconditioner's own one-step form where it has one (split_product_form). Without them each
  // update is its own vector operation and the product is the halves and A's product apart.
  // All forms give the same bits; the switch is for comparing them. Returns the old flags.
  static constexpr int split_vectors = 1;
  static constexpr int split_product_form = 2;
  // Also in these flags (on at start): Orthomin with "No", "DInv" or "AtA" runs its product
  // and its update in one team service (diagonal_one_service); without it, in two. The same
  // bits either way.
  static constexpr int diagonal_one_service = 4;
  // Also in these flags (off at start): that product streams q past the caches whatever the
  // system's size, not only when the matrix's pairs sweep the caches anyway (for tests: the
  // same bits either way).
  static constexpr int streamed_q_always = 8;
  // Fewest rows for which a team runs the vector updates of split_vectors as separate passes:
  // on 8 workers the one pass took 53-55 us against 73-77 us for the five of an 18,762-row
  // system, but no less on 27,835 rows and more on 85,201 (the direction update after it
  // slower).
  static constexpr int fused_team_rows = 24576;
  static int split_fusion();
  static int set_split_fusion(int flags);
  // Whether a build that would repeat the last one is skipped (on at start). Off, every build
  // runs and no copy of the matrix is kept; the results are the same either way, the switch
  // is for comparing them. Returns the old setting.
  static bool keep_builds();
  static bool set_keep_builds(bool on);
  // The method that replaces a symmetric-only one on a matrix that is not symmetric: 1 at
  // start; 2, 4 and 5 may be selected (other values raise "Illegal Fallback Method").
  static int fallback_method();
  static void set_fallback_method(int method);

private:
  // The end check of a run's result: the true residual norm |b - A x| (infinite when an
  // entry is not finite), the tolerance (relerr now + abserr now / |x|) times |b|, and whether the residual is
  // within it or within rounding of |A| |x| + |b| (norms: the driver's, over the norm rows).
  struct EndCheck {
    double residual = 0;
    double target = 0;
    bool solved = false;
  };
  // Checks the iterate the run would return (candidate: the finish phase applied to a copy
  // of x; residual: scratch); one product and, when above the tolerance, one pass over the
  // matrix for the rounding floor.
  EndCheck check_result(DVector& candidate, DVector& residual);

  struct Scalars {
    double rho = 0, alpha = 0, beta = 0, omega = 0, sigma = 0;
    double tau = 0, kappa = 0, delta = 0, sign = 1;
    double theta = 0, eta = 0;
    // Fused Orthomin: the slot holding p (2 or 4) and whether p = r + beta p is still to be
    // formed (it is formed inside the next product); the split Orthomin leaves that update to
    // the preconditioner's own product in the same way.
    int p_slot = 2;
    bool p_pending = false;
    // FGMRes: the cycle's step, its first residual norm and the Euclidean-to-driver scale.
    int step = 0;
    double beta0 = 0;
    double scale = 0;
  };

  // One method as the phase shell runs it (the table is in SparseCGMethods.cpp).
  struct MethodSteps {
    int work;                                // work vectors taken in phase 0
    bool transposed;                         // phase 0 builds A^T
    void (SparseCG::*prepare)();             // phase 0, before the work vectors (or null)
    const DVector& (SparseCG::*residual)();  // phase 1: forms the initial residual
    int shadow;                              // slot of the shadow vector (0: none)
    void (SparseCG::*start)();               // phase 1, after the common start
    void (SparseCG::*step)();                // phase 2
    void (SparseCG::*finish)();              // phase 3 (or null)
  };
  // The entry of the current method: Orthomin's fused form for a preconditioner whose
  // actions are one element-wise product; null for a code outside the table.
  const MethodSteps* method_steps() const;

  // The methods' own steps. Slots and formulas are given where each method is defined.
  void prepare_split();
  void prepare_normal();
  void prepare_fused();
  void prepare_fgmres();
  const DVector& residual_b();
  const DVector& residual_precon();
  const DVector& residual_left();
  const DVector& residual_scaled();
  const DVector& residual_none();
  void orthomin_start();
  void orthomin_step();
  void orthomin_finish();
  void orthomin_fused_start();
  void orthomin_fused_step();
  void orthomin_fused_finish();
  void lanczos_start();
  void lanczos_step();
  double lanczos2_pivot(const DVector& u, const DVector& gt);
  void lanczos2_start();
  void lanczos2_step();
  void vandenberg_start();
  void vandenberg_step();
  void bicgstab_start();
  void bicgstab_step();
  void qmrcgstab_start();
  void qmrcgstab_step();
  void qmrcgstab_finish();
  void fgmres_start();
  void fgmres_step();

  DVector& w(int k) { return *work_[static_cast<size_t>(k)]; }
  // The team for a pass over the matrix rows: the workers when it pays, else none. None also
  // while the active preconditioner acts serially: the whole solve then runs on the caller
  // (and gives the bits of a solve without a team).
  ServiceThreadVector* team() const;
  const SparseMatrix& A() const { return *matrix_; }
  // y = A x and y = A^T x (the transposed matrix) on the team.
  void mv(DVector& y, const DVector& x) const;
  void mtv(DVector& y, const DVector& x) const;
  // Builds the transposed matrix (phase 0 of the methods that need it).
  void build_transposed();
  // Checks before a run that every stored column lies within the rows, so that the fused
  // kernels may read x at every stored column.
  void check_square() const;
  // Preconditioner of a code, created on first use; null when the code has no implementation.
  Preconditioner* kind(int code);
  // Builds one kind; false on failure (and notes whether a stop request caused it).
  bool build_kind(int code);
  PreconditionerSetup setup() const;

  // What a build reads besides the matrix's rows (see the class comment).
  struct BuildInputs {
    const SparseMatrix* matrix = nullptr;
    int rows = 0;
    int precon = 0;  // the kind asked for, before the fall-backs
    bool symmetric = false;
    bool symmetric_only_method = false;
    int biggest_block = 0;
    int coupling_block = 0;
    int negative_pivot_row = 0;
    int bandwidth = 0;
    const DVectorPool* pool = nullptr;
    const ServiceThreadVector* team = nullptr;
    int team_size = 0;
    int parallel_rows = 0;
    int ilu_team_rows = 0;
    std::vector<int> blocks;
    bool operator==(const BuildInputs&) const = default;
  };
  BuildInputs build_inputs() const;
  // Forgets the last build's inputs, so that the next build_precon builds.
  void forget_build();
  // The direction step shared by BiCGstab and QMRCGstab (guarded: BiCGstab's guards).
  void bicg_direction(DVector& r, DVector& p, DVector& v, DVector& g, const DVector& rt,
                      DVector& temp, bool guarded);
  // The stabilising step shared by BiCGstab and QMRCGstab.
  bool bicg_omega(DVector& t, DVector& temp, const DVector& s);
  // FGMRes: starts a cycle from the residual r (norm beta0 in the Euclidean norm).
  void fgmres_start_cycle(double rnorm2);
  // printf-style line to the calling thread's own log file.
  void write_log(const char* format, ...) const __attribute__((format(printf, 2, 3)));

  SolverStrategy* strategy_ = nullptr;
  BString name_;
  BString label_;
  int method_ = 7;
  bool symmetric_ = false;
  // The last symmetry test of this matrix found every upper pair's mirror (PreconditionerSetup).
  bool pattern_mirrored_ = false;
  int RT_ = 0;
  int precon_ = 7;
  int bandwidth_ = 0;
  double relaxation_span_ = 1000.0;
  double Rabort_ = 1e6;
  int symmetry_state_ = 0;
  int biggest_block_ = 0;
  int iterations_ = 0;
  int norm_power_ = 4;
  int block_a_ = 0;
  int coupling_block_ = 0;
  int negative_pivot_row_ = 0;
  bool rebuild_ = false;
  bool build_stopped_ = false;
  double Relerr_ = 1e-6;
  double Abserr_ = 0;
  int Itlimit_ = 1000;
  int norm_rows_ = 0;
  int status_ = 0;
  double relerr_now_ = 0;
  double abserr_now_ = 0;
  double Rnorm0_ = 0;
  double Rnorm_ = 0;
  double Rnormin_ = 0;
  double Raverage_ = 0;
  double Xnorm_ = 0;
  double Xaverage_ = 0;
  double Xvariance_ = 0;
  Scalars s_;
  double Rwindow_[11] = {};  // slots 1..10, newest first
  double Xwindow_[11] = {};
  // Set by a phase 2 that computed Xnorm of the new iterate itself.
  bool xnorm_fresh_ = false;
  // Set by Orthomin's start when the preconditioner's own split product is laid out for A.
  bool split_bound_ = false;
  // This run kept the last build; this run's matrix is the kept copy's (kept, or just built
  // and copied).
  bool kept_build_ = false;
  bool run_on_copy_ = false;
  // The split product was laid out in a run whose matrix was the kept copy's, on the
  // preconditioner of the last build: a run that keeps that build keeps the layout too.
  bool bound_to_copy_ = false;
  DVector* x_ = nullptr;
  const DVector* b_ = nullptr;
  SparseMatrix* matrix_ = nullptr;
  NVector blocks_;
  ServiceThreadVector* workers_ = nullptr;
  std::unique_ptr<SparseMatrix> transposed_;
  std::vector<DVector*> work_{nullptr};  // slots 1..n of the current run
  // Storage of every kind built so far (index = code); they survive changes of kind.
  std::unique_ptr<Preconditioner> kinds_[7];
  Preconditioner* active_ = nullptr;
  // The last successful build: its inputs, the matrix it read (while kept), the symmetry result
  // of that matrix (0 when not tested), and what it made.
  bool built_valid_ = false;
  BuildInputs built_inputs_;
  MatrixSnapshot seen_;
  int seen_symmetry_ = 0;
  bool seen_mirrored_ = false;
  Preconditioner* built_active_ = nullptr;
  int built_precon_ = 7;
  int builds_ = 0;
  int symmetry_tests_ = 0;
  // allow_near_build's permission for the next run; what the last run did with it.
  bool near_allowed_ = false;
  bool kept_near_ = false;
  int near_runs_ = 0;
  std::unique_ptr<DVectorPool> own_pool_;
  DVectorPool* pool_ = nullptr;
  // Strategy's method and preconditioner as last applied (7 before any strategy).
  int strategy_method_ = 7;
  int strategy_precon_ = 7;
  RANTABLE* random_ = nullptr;
  // FGMRes: the upper Hessenberg column of the current step, the rotations and the rotated
  // right side of the cycle.
  std::vector<double> hessenberg_;
  std::vector<double> rot_c_, rot_s_, g_;
};

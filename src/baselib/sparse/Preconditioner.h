// The preconditioner seam of the Krylov solver: what a built preconditioner M does to vectors
// (M^-1, its transpose, the split halves, the factors of the normal equations) and the kinds
// that need no factorisation: "No", "DInv" and "AtA".
#pragma once

#include <cstdio>
#include <memory>

#include "vector/DVector.h"

class DVectorPool;
class NVector;
class ServiceThreadVector;
class SparseMatrix;

// What a builder reads: the system matrix and the solver's block structure and choices.
struct PreconditionerSetup {
  SparseMatrix* matrix = nullptr;  // the system matrix; its hooks report the build
  bool symmetric = false;  // selects the symmetric (square-root) form
  // The symmetry test found every pair above the diagonal of matrix's pattern mirrored below
  // it (false when not known): the symmetric factor's layout need not look again.
  bool pattern_mirrored = false;
  const NVector* blocks = nullptr;  // sizes of the consecutive diagonal blocks
  int biggest_block = 0;
  int coupling_block = 0;
  int negative_pivot_row = 0;
  int bandwidth = 0;
  bool symmetric_only_method = false;  // the method in use needs a symmetric matrix
  DVectorPool* pool = nullptr;  // work vectors for two-step actions
  ServiceThreadVector* team = nullptr;  // worker team of the threaded kernels
};

// A preconditioner of one kind (code 0..6), built once and applied many times. Every action
// writes out (never in); in and out must be different vectors. temp, when given, is a
// caller-owned vector the action may overwrite; actions that need an intermediate and get none
// borrow one from the pool for the call.
//
// An action that a kind does not have raises "Illegal Preconditioner" through the trap: the
// split halves exist only where split_form() is true, the factors of the normal equations
// only where normal_form() is true.
class Preconditioner {
public:
  explicit Preconditioner(int code) : code_(code) {}
  virtual ~Preconditioner() = default;
  Preconditioner(const Preconditioner&) = delete;
  Preconditioner& operator=(const Preconditioner&) = delete;

  int code() const { return code_; }
  // Whether the last build used the symmetric form.
  bool symmetric() const { return symmetric_; }

  // Builds M from the system matrix; false when this kind cannot be built for it (the solver
  // then falls back to the next kind). The base records the setup's form, team and pool.
  virtual bool build(const PreconditionerSetup& setup);

  // out = M^-1 in.
  virtual void apply(DVector& out, const DVector& in, DVector* temp) const = 0;
  // out = M^-T in.
  virtual void apply_transposed(DVector& out, const DVector& in, DVector* temp) const = 0;
  // The halves of M = ML MR: out = ML^-1 in, out = MR^-1 in.
  virtual bool split_form() const { return false; }
  virtual void apply_left(DVector& out, const DVector& in) const;
  virtual void apply_right(DVector& out, const DVector& in) const;
  // The split operator's product out = ML^-1 A MR^-1 in (temp then holds what the kind
  // leaves there) where the kind has a form of its own for it, bitwise its halves and A's
  // product apart, with in . out (as in.dot(out, 0, team) on the kind's team) in *in_dot_out:
  // bind_split_product lays out A for it, and must be called again whenever A changes.
  // split_product returns false, writing nothing, when the kind has no such form or A is not
  // bound (the caller then applies the halves and the product itself). in, out and temp must
  // be three different vectors. With an update (non-null), in is first made update.r + beta in
  // (bitwise in.zaxpy(*update.r, in, beta)), which the kind may fuse into its product; without
  // one, in is only read.
  struct DirectionUpdate {
    const DVector* r;
    double beta;
  };
  virtual bool bind_split_product(const SparseMatrix&) { return false; }
  virtual bool split_product(DVector&, DVector&, DVector&, double*, const DirectionUpdate*) const {
    return false;
  }
  // The factors P and P^T of the normal-equation method (z = P^T A^T r, directions P z); by
  // default M^-1 and M^-T.
  virtual bool normal_form() const { return true; }
  virtual void normal_factor(DVector& out, const DVector& in, DVector* temp) const {
    apply(out, in, temp);
  }
  virtual void normal_factor_transposed(DVector& out, const DVector& in, DVector* temp) const {
    apply_transposed(out, in, temp);
  }
  // When every action is one element-wise product d o v: d, or null for the identity. The
  // solver fuses such actions into its vector kernels.
  virtual bool diagonal_form() const { return false; }
  virtual const DVector* scaling() const { return nullptr; }

  // Whether every action runs serially on the caller whatever the team (triangular solves
  // without usable level schedules). The solver then keeps its own passes on the caller as
  // well: waking the team for the short passes between two serial solves costs more than they
  // save, and on a busy machine each wake-up waits for the last worker to be scheduled.
  virtual bool serial_actions() const { return false; }
  // Whether the solver's updates after each product (x, r, r . r and the norms of r and x)
  // should run as one fused pass on the team even for a large system: set where the
  // actions themselves are short team passes, so that the separate passes' wake-ups and
  // sweeps over the vectors weigh on the iteration.
  virtual bool fused_updates() const { return false; }

  // Whether the last failed build was cut short by a stop request (the solver then stops
  // instead of falling back to another kind).
  virtual bool stopped() const { return false; }

  // The preconditioner's print (nothing for "No").
  virtual void print(FILE* file) const = 0;
  // M = the explicitly preconditioned matrix (A M^-1, or A itself for "No"), given A's
  // pattern by the caller; false (with the log line) for kinds that cannot form it.
  virtual bool bundle(SparseMatrix& M, const SparseMatrix& A) const = 0;

  // A new, unbuilt preconditioner of the kind, or null when this build of the library has no
  // implementation of it; a code outside 0..6 raises "Illegal Preconditioner".
  static std::unique_ptr<Preconditioner> create(int code);
  // Raises "Illegal Preconditioner" through the trap.
  [[noreturn]] static void illegal();

protected:
  ServiceThreadVector* team() const { return team_; }
  DVectorPool* pool() const { return pool_; }

  // The intermediate vector of a two-step action: the caller's temp when given, else a vector
  // lent by the pool for the scope (or owned by the scope when there is no pool).
  class Scratch {
  public:
    Scratch(const Preconditioner& owner, DVector* temp);
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    DVector& get() { return *vector_; }

  private:
    DVectorPool* lender_ = nullptr;
    DVector* vector_ = nullptr;
    DVector own_;
  };

  // "\nUnsupported preconditioner in Bundle_precon\n\n" to the calling thread's log; false.
  static bool unsupported_bundle();

private:
  int code_;
  bool symmetric_ = false;
  ServiceThreadVector* team_ = nullptr;
  DVectorPool* pool_ = nullptr;
};

// "No": every action is a copy.
class NoPreconditioner : public Preconditioner {
public:
  NoPreconditioner() : Preconditioner(0) {}
  void apply(DVector& out, const DVector& in, DVector* temp) const override;
  void apply_transposed(DVector& out, const DVector& in, DVector* temp) const override;
  bool split_form() const override { return true; }
  void apply_left(DVector& out, const DVector& in) const override;
  void apply_right(DVector& out, const DVector& in) const override;
  bool diagonal_form() const override { return true; }
  void print(FILE* file) const override;
  bool bundle(SparseMatrix& M, const SparseMatrix& A) const override;
};

// "DInv" (code 1: the inverse diagonal, the row's root mean square standing in for a tiny or
// missing diagonal) and "AtA" (code 2: inverse column norms). For a symmetric matrix d holds
// square roots, so that the split operator d o A (d o .) is symmetric; every action is d o v.
class DiagonalPreconditioner : public Preconditioner {
public:
  explicit DiagonalPreconditioner(int code) : Preconditioner(code) {}
  // "DInv" fails on a row whose stored values are all 0.0 (later rows keep 0); "AtA" never.
  bool build(const PreconditionerSetup& setup) override;
  void apply(DVector& out, const DVector& in, DVector* temp) const override;
  void apply_transposed(DVector& out, const DVector& in, DVector* temp) const override;
  bool split_form() const override { return true; }
  void apply_left(DVector& out, const DVector& in) const override;
  void apply_right(DVector& out, const DVector& in) const override;
  bool diagonal_form() const override { return true; }
  const DVector* scaling() const override { return &d_; }
  // d under the title "DIPrecon" ("AtAPrecon" for "AtA"), 10 digits, 10 per line.
  void print(FILE* file) const override;
  // M = A with column j times d_j.
  bool bundle(SparseMatrix& M, const SparseMatrix& A) const override;

  const DVector& diagonal() const { return d_; }

private:
  DVector d_;
};

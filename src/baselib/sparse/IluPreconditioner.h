// "ILU": the incomplete factorisation of the matrix in its own pattern, applied by triangular
// solves; incomplete Cholesky (with the 1 percent diagonal boost) for a symmetric matrix,
// incomplete LU for any other.
#pragma once

#include "sparse/FormChoice.h"
#include "sparse/LevelSchedule.h"
#include "sparse/PackedTriangles.h"
#include "sparse/PatchOrder.h"
#include "sparse/PatchSolves.h"
#include "sparse/TeamTriangles.h"
#include "sparse/Preconditioner.h"
#include "sparse/SparseMatrix.h"
#include "vector/VectorOps.h"

// Symmetric form: F holds L with reciprocal pivots and the mirrored upper part, M = L L^T,
// split halves L^-1 (forward) and L^-T (backward). Non-symmetric form: F holds the unit lower
// multipliers and U, d the pivots of U; it has no split halves. The solves (and the rows of
// the symmetric factorisation) run on the team by level schedules of the factor, made once
// per build, or, for a symmetric factor of few levels, by patches of rows (bitwise the serial
// forms); the serial solves read the factor's triangles packed into contiguous arrays
// (bitwise the solves over its rows). On a team, a symmetric matrix of stripe_rows rows or more is
// factored in the stripe numbering instead (P A P^T = L L^T, halves P^T L^-1 P and
// P^T L^-T P, so the solver's vectors keep the matrix's numbering): its rows are factored and
// solved stripe by stripe on the team, and only the packed triangles are kept.
class IluPreconditioner : public Preconditioner {
public:
  // Fewest rows for which the solves (and the symmetric factorisation) are scheduled on the
  // team; a smaller system keeps them serial, and with them every pass of its solver (see
  // serial_actions): there the team's wake-ups cost more than the rows they share. It is the
  // threshold of the other team forms (SparseMatrix::default_parallel_rows).
  static constexpr int default_team_rows = 10000;
  static int team_rows();
  // Changes the threshold (tests); returns the old one.
  static int set_team_rows(int rows);
  // Fewest rows for which a symmetric factor is made in the stripe numbering (PatchOrder) on
  // a team of two or more: the matrix's own numbering (a mesh's nodes first, then its sides)
  // gives a factor too deep to solve on a team, and the stripes' inner rows are solved side
  // by side. The numbering does not depend on the team's size, so every team of two or more
  // gets the same factor; one thread keeps the matrix's numbering. Changes return the old one.
  static constexpr int default_stripe_rows = 50000;
  static int stripe_rows();
  static int set_stripe_rows(int rows);

  IluPreconditioner() : Preconditioner(4) {}
  // The symmetric factorisation fails on an empty row, a zero or invalid pivot, a negative
  // pivot at or before the negative-pivot row, or a stop request (then stopped() is true).
  // The non-symmetric one fails when a pivot comes out zero or not finite: its solves would
  // only spread infinities.
  bool build(const PreconditionerSetup& setup) override;
  bool stopped() const override { return stopped_; }
  bool serial_actions() const override {
    if (by_stripes_) return !vector_ops::threaded(team());
    return !patches_.usable(team(), F_.nrows()) && (!lower_.usable(team()) || !upper_.usable(team()));
  }
  // The stripe solves are a few short team passes each: on a team the solver's five passes
  // after the product (x, r, r . r, both norms) measured about a tenth of the iteration more
  // than its one fused pass at 641,601 rows and 8 workers.
  bool fused_updates() const override { return by_stripes_ && vector_ops::threaded(team()); }
  void apply(DVector& out, const DVector& in, DVector* temp) const override;
  void apply_transposed(DVector& out, const DVector& in, DVector* temp) const override;
  bool split_form() const override { return symmetric(); }
  void apply_left(DVector& out, const DVector& in) const override;
  void apply_right(DVector& out, const DVector& in) const override;
  // Symmetric factor with patches serving: the product by patches in one team service, or
  // the halves and A's product apart, as a form choice finds faster.
  bool bind_split_product(const SparseMatrix& A) override;
  bool split_product(DVector& out, DVector& temp, DVector& in, double* in_dot_out,
                     const DirectionUpdate* update) const override;
  bool split_product_bound() const { return bound_ != nullptr; }
  // F under "LUPrecon".
  void print(FILE* file) const override;
  bool bundle(SparseMatrix&, const SparseMatrix&) const override { return unsupported_bundle(); }

  // The factor. When by_stripes() it was made in the stripe numbering (row k is row
  // stripe_order().old_row(k) of the matrix) and its rows are released once packed: the
  // solves read the packed triangles (packed()), and print lays the rows out from them.
  const SparseMatrix& factor() const { return F_; }
  bool by_stripes() const { return by_stripes_; }
  const PatchOrder& stripe_order() const { return order_; }
  const PackedTriangles& packed() const { return serial_; }
  const DVector& pivots() const { return d_; }

private:
  // The factor reports its factorisation (progress, ticks, stop requests) through the hooks
  // of the system matrix, which the owner's stage overrides; a plain factor has none.
  class Factor : public SparseMatrix {
  public:
    SparseMatrix* reporter = nullptr;
    int progress_start(const char* label, int total) override {
      return reporter ? reporter->progress_start(label, total) : 0;
    }
    void progress_update(int handle, int done) override {
      if (reporter) reporter->progress_update(handle, done);
    }
    void progress_end(int handle) override {
      if (reporter) reporter->progress_end(handle);
    }
    void tick() override {
      if (reporter) reporter->tick();
    }
    bool stop_requested() override { return reporter && reporter->stop_requested(); }
  };

  // The solves keep their search positions in the factor's work members.
  mutable Factor F_;
  DVector d_;
  LevelSchedule lower_, upper_;
  // The triangles packed for the serial solves (the serial form of every FormChoice).
  PackedTriangles serial_;
  // The symmetric factor's solves by patches on the team, where they serve (then the level
  // schedules are not kept).
  TeamTriangles patches_;
  // The non-symmetric factor's transposed solves: U^T forward, L^T backward.
  LevelSchedule upper_columns_, lower_columns_;
  // Which form each solve takes while its schedule serves (FormChoice).
  mutable FormChoice lower_choice_, upper_choice_, lu_choice_, transposed_choice_;
  // The split product's choice: the one-service form (team) or the halves and the product
  // apart (serial); bound_ is the matrix it was laid out for.
  mutable FormChoice split_choice_;
  // split_product by stripes: the direction update, the backward half, A's product and the
  // forward half with in . out formed as it gathers its result.
  bool stripe_split_product(DVector& out, DVector& temp, DVector& in, double* in_dot_out,
                            const DirectionUpdate* update) const;
  const SparseMatrix* bound_ = nullptr;
  bool stopped_ = false;
  // The stripe numbering and its solves, where the factor is made in it.
  PatchOrder order_;
  PatchSolves stripe_solves_;
  bool by_stripes_ = false;
  // Makes the symmetric factor in the stripe numbering; false when it does not serve (the
  // caller then makes it in the matrix's numbering).
  bool build_by_stripes(const PreconditionerSetup& setup);
};

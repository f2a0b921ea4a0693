// "ILU": the incomplete factorisation of the matrix in its own pattern, applied by triangular
// solves; incomplete Cholesky (with the 1 percent diagonal boost) for a symmetric matrix,
// incomplete LU for any other.
#pragma once

#include "sparse/FormChoice.h"
#include "sparse/LevelSchedule.h"
#include "sparse/PackedTriangles.h"
#include "sparse/TeamTriangles.h"
#include "sparse/Preconditioner.h"
#include "sparse/SparseMatrix.h"

// Symmetric form: F holds L with reciprocal pivots and the mirrored upper part, M = L L^T,
// split halves L^-1 (forward) and L^-T (backward). Non-symmetric form: F holds the unit lower
// multipliers and U, d the pivots of U; it has no split halves. The solves (and the rows of
// the symmetric factorisation) run on the team by level schedules of the factor, made once
// per build, or, for a symmetric factor of few levels, by patches of rows (bitwise the serial
// forms); the serial solves read the factor's triangles packed into contiguous arrays
// (bitwise the solves over its rows).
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

  IluPreconditioner() : Preconditioner(4) {}
  // The symmetric factorisation fails on an empty row, a zero or invalid pivot, a negative
  // pivot at or before the negative-pivot row, or a stop request (then stopped() is true).
  // The non-symmetric one fails when a pivot comes out zero or not finite: its solves would
  // only spread infinities.
  bool build(const PreconditionerSetup& setup) override;
  bool stopped() const override { return stopped_; }
  bool serial_actions() const override {
    return !patches_.usable(team(), F_.nrows()) && (!lower_.usable(team()) || !upper_.usable(team()));
  }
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

  const SparseMatrix& factor() const { return F_; }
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
  const SparseMatrix* bound_ = nullptr;
  bool stopped_ = false;
};

// "ILU": factorisation by the matrix's incomplete factorisations and the triangular solves.
#include "sparse/IluPreconditioner.h"

#include <atomic>
#include <cmath>

#include "base/TraceGuard.h"
#include "vector/VectorOps.h"

namespace {
std::atomic<int> team_rows_now{IluPreconditioner::default_team_rows};
std::atomic<int> stripe_rows_now{IluPreconditioner::default_stripe_rows};
}  // namespace

int IluPreconditioner::stripe_rows() { return stripe_rows_now.load(std::memory_order_relaxed); }

int IluPreconditioner::set_stripe_rows(int rows) {
  return stripe_rows_now.exchange(rows, std::memory_order_relaxed);
}

bool IluPreconditioner::build_by_stripes(const PreconditionerSetup& setup) {
  const SparseMatrix& A = *setup.matrix;
  // Rows after the negative-pivot row are places in the matrix's numbering: a factor that
  // accepts a negative pivot there keeps that numbering (0, or the last row, accepts none).
  const bool negative_rows = setup.negative_pivot_row > 0 && setup.negative_pivot_row < A.nrows();
  // On one thread the matrix's own numbering is kept: the stripes cost about a tenth more
  // iterations there, with nothing to gain.
  ServiceThreadVector* const builder = vector_ops::threaded(team()) ? team() : nullptr;
  if (!builder || negative_rows || A.nrows() < stripe_rows() || !order_.build(A)) return false;
  // The factor is made in place on the permuted copy of A, and once its triangles are
  // packed for the solves its rows go: the solves read only the packed copy.
  order_.permute(A, F_, builder);
  const bool ok = F_.icholesky_grouped(F_, 0, order_.phase_starts(), 2, builder);
  stopped_ = !ok && F_.factor_stopped();
  if (ok) serial_.pack(F_, PackedTriangles::cholesky, builder);
  if (!ok || !PatchSolves::serves(serial_, order_)) {
    serial_.clear();
    order_.clear();
    F_.release();
    return false;
  }
  F_.release();
  by_stripes_ = true;
  return true;
}

int IluPreconditioner::team_rows() { return team_rows_now.load(std::memory_order_relaxed); }

int IluPreconditioner::set_team_rows(int rows) {
  return team_rows_now.exchange(rows, std::memory_order_relaxed);
}

bool IluPreconditioner::build(const PreconditionerSetup& setup) {
  TRACE_ROUTINE("IluPreconditioner::build");
  Preconditioner::build(setup);
  stopped_ = false;
  const SparseMatrix& A = *setup.matrix;
  F_.reporter = setup.matrix;
  lower_.clear();
  upper_.clear();
  serial_.clear();
  patches_.clear();
  upper_columns_.clear();
  lower_columns_.clear();
  for (FormChoice* c : {&lower_choice_, &upper_choice_, &lu_choice_, &transposed_choice_, &split_choice_})
    c->reset();
  bound_ = nullptr;
  by_stripes_ = false;
  order_.clear();
  stripe_solves_.clear();
  // A small system keeps every solve serial: no schedule is made for it.
  const int workers = A.nrows() >= team_rows() ? vector_ops::team_size(team()) : 0;
  if (setup.symmetric) {
    if (build_by_stripes(setup)) return true;
    if (stopped_) return false;
    // The patches are laid out from A's pattern first and the rows factored on the team by
    // their forward pass; a factor the patches do not serve is factored by its lower
    // schedule, which the forward solves then use. The copies are made on the same team.
    ServiceThreadVector* const builder = workers > 1 ? team() : nullptr;
    const bool ok = F_.icholesky_of(A, setup.negative_pivot_row, lower_, patches_, workers, builder,
                                    setup.pattern_mirrored);
    stopped_ = !ok && F_.factor_stopped();
    if (!ok) {
      lower_.clear();
      patches_.clear();
      return false;
    }
    serial_.pack(F_, PackedTriangles::cholesky, builder);
    // A factor of few levels for its rows (rows numbered in no spatial order) is solved by
    // patches; a deep one (rows numbered along a grid) by its level schedules.
    if (patches_.usable(team(), F_.nrows())) {
      lower_.clear();
      return true;
    }
    lower_.pack(F_, LevelSchedule::cholesky_forward);
    upper_.build(F_, LevelSchedule::backward, workers);
    upper_.pack(F_, LevelSchedule::cholesky_backward);
    return true;
  }
  F_.ilu_factor_of(A, d_);
  for (int i = 1; i <= d_.length; ++i)
    if (d_[i] == 0 || !std::isfinite(d_[i])) return false;
  lower_.build(F_, LevelSchedule::forward, workers);
  upper_.build(F_, LevelSchedule::backward, workers);
  lower_.pack(F_, LevelSchedule::lu_forward);
  upper_.pack(F_, LevelSchedule::lu_backward);
  upper_columns_.build_transposed(F_, LevelSchedule::forward, workers);
  lower_columns_.build_transposed(F_, LevelSchedule::backward, workers);
  upper_columns_.pack(F_, LevelSchedule::transposed);
  lower_columns_.pack(F_, LevelSchedule::transposed);
  serial_.pack(F_, PackedTriangles::lu);
  return true;
}

// Each solve takes its team or its serial form as its FormChoice says (the team form falls
// back to the serial one by itself when its schedule does not serve).
void IluPreconditioner::apply(DVector& out, const DVector& in, DVector*) const {
  ServiceThreadVector* const all = team();
  if (symmetric()) {
    if (by_stripes_) {
      apply_left(out, in);
      apply_right(out, out);
      return;
    }
    // lu_solve's checks and sizing, then its two passes each by its own choice.
    if (in.length != F_.nrows()) {
      F_.lu_solve(out, in);
      return;
    }
    if (&out != &in) out.resize(in.length, in.limit());
    apply_left(out, in);
    apply_right(out, out);
    return;
  }
  lu_choice_.run(lower_.usable(all) && upper_.usable(all), [&](bool on_team) {
    if (on_team)
      F_.ilu_solve(out, d_, in, lower_, upper_, all);
    else
      F_.ilu_solve(out, d_, in, serial_);
  });
}

void IluPreconditioner::apply_transposed(DVector& out, const DVector& in, DVector* temp) const {
  if (symmetric()) {
    apply(out, in, temp);
    return;
  }
  ServiceThreadVector* const all = team();
  transposed_choice_.run(upper_columns_.usable(all) && lower_columns_.usable(all), [&](bool on_team) {
    F_.ilu_solve_transposed(out, d_, in, upper_columns_, lower_columns_, on_team ? all : nullptr);
  });
}

void IluPreconditioner::apply_left(DVector& out, const DVector& in) const {
  if (!symmetric()) illegal();
  ServiceThreadVector* const all = team();
  if (by_stripes_) {
    lower_choice_.run(vector_ops::threaded(all), [&](bool on_team) {
      stripe_solves_.forward(out, in, serial_, order_, on_team ? all : nullptr);
    });
    return;
  }
  const bool by_patches = patches_.usable(all, F_.nrows());
  lower_choice_.run(by_patches || lower_.usable(all), [&](bool on_team) {
    if (on_team && by_patches)
      F_.forward_solve(out, in, patches_, all);
    else if (on_team)
      F_.forward_solve(out, in, lower_, all);
    else
      F_.forward_solve(out, in, serial_);
  });
}

void IluPreconditioner::apply_right(DVector& out, const DVector& in) const {
  if (!symmetric()) illegal();
  ServiceThreadVector* const all = team();
  if (by_stripes_) {
    upper_choice_.run(vector_ops::threaded(all), [&](bool on_team) {
      stripe_solves_.backward(out, in, serial_, order_, on_team ? all : nullptr);
    });
    return;
  }
  const bool by_patches = patches_.usable(all, F_.nrows());
  upper_choice_.run(by_patches || upper_.usable(all), [&](bool on_team) {
    if (on_team && by_patches)
      F_.backward_solve(out, in, patches_, all);
    else if (on_team)
      F_.backward_solve(out, in, upper_, all);
    else
      F_.backward_solve(out, in, serial_);
  });
}

bool IluPreconditioner::bind_split_product(const SparseMatrix& A) {
  bound_ = nullptr;
  // The stripe solves need no layout: the product is A's own, the dot is formed as the
  // forward solve gathers its result back.
  if (by_stripes_ && vector_ops::threaded(team()) && A.nrows() == order_.rows()) {
    bound_ = &A;
    return true;
  }
  if (!symmetric() || !patches_.usable(team(), F_.nrows())) return false;
  if (!patches_.bind_product(A, team())) return false;
  bound_ = &A;
  return true;
}

bool IluPreconditioner::split_product(DVector& out, DVector& temp, DVector& in, double* in_dot_out,
                                      const DirectionUpdate* update) const {
  if (by_stripes_) return stripe_split_product(out, temp, in, in_dot_out, update);
  if (!bound_ || !patches_.product_bound() || &out == &in || &temp == &in || &temp == &out)
    return false;
  ServiceThreadVector* const all = team();
  const int n = F_.nrows();
  if (!patches_.usable(all, n) || in.length != n) return false;
  const double* r = nullptr;
  if (update) {
    if (!update->r || update->r->length != n || update->r == &in) return false;
    r = update->r->data;
  }
  split_choice_.run(true, [&](bool on_team) {
    if (!on_team) {
      if (update) in.zaxpy(*update->r, in, update->beta, all);
      apply_right(out, in);
      bound_->mvthread(temp, out, all);
      apply_left(out, temp);
      *in_dot_out = in.dot(out, 0, all);
      return;
    }
    if (out.length != n) out.resize(n, -1);
    // The update is read as the backward solve goes and made afterwards, chunk by chunk;
    // in the same service the result goes to its rows chunk by chunk (the chunks of a team
    // pass), each chunk's part of in . out as the team's dot forms it from the rows just
    // written.
    struct Gather {
      const TeamTriangles* patches;
      DVector* in;
      DVector* out;
      const double* r;
      double beta;
      long double part[vector_ops::partial_slots] = {};
    } gather{&patches_, &in, &out, r, update ? update->beta : 0};
    TeamTriangles::RowsStep rows = [](void* data, int first, int last, int chunk) {
      Gather& g = *static_cast<Gather*>(data);
      if (g.r) TeamTriangles::update_direction(g.in->data, g.r, g.beta, first, last);
      g.patches->gather(g.out->data, first, last);
      g.part[chunk] = DVector::dot(*g.in, *g.out, first, last);
    };
    patches_.split_product_then(out.data, in.data, all, r, gather.beta, rows, &gather);
    *in_dot_out = static_cast<double>(vector_ops::add_partials(gather.part, vector_ops::team_size(all)));
  });
  return true;
}

bool IluPreconditioner::stripe_split_product(DVector& out, DVector& temp, DVector& in, double* in_dot_out,
                                             const DirectionUpdate* update) const {
  ServiceThreadVector* const all = team();
  const int n = order_.rows();
  if (!bound_ || !vector_ops::threaded(all) || &out == &in || &temp == &in || &temp == &out || in.length != n)
    return false;
  if (update) {
    if (!update->r || update->r->length != n || update->r == &in) return false;
    in.zaxpy(*update->r, in, update->beta, all);
  }
  apply_right(out, in);
  bound_->mvthread(temp, out, all);
  // The forward half by its form choice; on the team in . out comes with the gather, on the
  // caller from the team's dot afterwards (the same bits).
  lower_choice_.run(true, [&](bool on_team) {
    if (on_team) {
      *in_dot_out = stripe_solves_.forward_dot(out, temp, serial_, order_, all, in);
    } else {
      stripe_solves_.forward(out, temp, serial_, order_, nullptr);
      *in_dot_out = in.dot(out, 0, all);
    }
  });
  return true;
}

void IluPreconditioner::print(FILE* file) const {
  if (!file) return;
  if (!by_stripes_) {
    F_.print(file, "LUPrecon");
    return;
  }
  // The factor's rows went once packed: they are laid out again from the packed triangles
  // (row k: its lower terms, the reciprocal pivot, its upper terms), in the stripe numbering.
  const int n = order_.rows();
  SparseMatrix G(n, n);
  const PackedTriangles::Triangle& lower = serial_.lower();
  const PackedTriangles::Triangle& upper = serial_.upper();
  for (int k = 1; k <= n; ++k) {
    const size_t row = static_cast<size_t>(k);
    for (int64_t q = lower.start[row]; q < lower.start[row + 1]; ++q)
      G.add_element(k, lower.columns[static_cast<size_t>(q)], 0, lower.values[static_cast<size_t>(q)]);
    G.add_element(k, k, 0, lower.head[row]);
    for (int64_t q = upper.start[row]; q < upper.start[row + 1]; ++q)
      G.add_element(k, upper.columns[static_cast<size_t>(q)], 0, upper.values[static_cast<size_t>(q)]);
  }
  G.print(file, "LUPrecon");
}

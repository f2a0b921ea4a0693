// Triangular solves over a stripe-numbered factor, stripe groups side by side.
#include "sparse/PatchSolves.h"

#include "sparse/SparseRows.h"
#include "vector/VectorOps.h"

namespace {

// Solves with the lower or upper triangle of a renumbered factor in two phases of row groups, then
// moves the result back to the caller's numbering. Each solve fills a Pass with raw pointers, runs
// both phases through run_phase and solve_group into x_, and gathers x_ into out last. Forward
// runs phase 0 then 1, backward 1 then 0, since the second phase reads what the first solved. x_
// is shared work space, so one object carries one solve at a time.
struct Pass {
  const PackedTriangles::Triangle* t;
  const PatchOrder* order;
  int phase;
  bool forward;
  double* x;
  double* out;
  const double* in;
};

// Group g of the pass's phase: its rows solved in the pass's direction into x.
void solve_group(const Pass& s, int g) {
  // A group's rows are contiguous in the new numbering and end where the next group starts: starts
  // 5 and 9 give rows 5 to 8, taken 5, 6, 7, 8 forward and 8, 7, 6, 5 backward.
  const int first = s.order->group_start(s.phase, g);
  const int last = s.order->group_start(s.phase, g + 1) - 1;
  const int32_t* old = s.order->old_rows();
  const int64_t* start = s.t->start.data();
  const int32_t* columns = s.t->columns.data();
  const double* values = s.t->values.data();
  const double* head = s.t->head.data();
  double* x = s.x;
  if (s.forward) {
    for (int k = first; k <= last; ++k)
      x[k] = static_cast<double>(head[k] * (s.in[old[k]] - sparse_rows::packed_sum(start, columns, values, k, x)));
  } else {
    for (int k = last; k >= first; --k)
      x[k] = static_cast<double>(head[k] * (s.in[old[k]] - sparse_rows::packed_sum(start, columns, values, k, x)));
  }
}

void group_kernel(void* data, int first, int last, int, ThreadIndex) {
  const Pass& s = *static_cast<const Pass*>(data);
  // The team numbers its items from 1 while groups count from 0, hence g - 1.
  for (int g = first; g <= last; ++g) solve_group(s, g - 1);
}

// out = x in the old numbering, by contiguous rows of out: a thread writes whole cache lines
// of out (a write through the numbering would share lines with other threads).
void gather_kernel(void* data, int first, int last, int, ThreadIndex) {
  const Pass& s = *static_cast<const Pass*>(data);
  const int32_t* place = s.order->new_rows();
  for (int i = first; i <= last; ++i) s.out[i] = s.x[place[i]];
}

void run_phase(const Pass& s, ServiceThreadVector* team) {
  const int groups = s.order->groups(s.phase);
  // A single group is solved on the caller. The team run must have finished every group when it
  // returns, because the caller then changes phase in this same Pass and the next phase reads
  // these rows from x.
  if (groups > 1 && vector_ops::threaded(team))
    ServiceThreadVector::run_shared(team, group_kernel, const_cast<Pass*>(&s), groups, "PatchSolves", 1, groups);
  else
    for (int g = 0; g < groups; ++g) solve_group(s, g);
}

}  // namespace

bool PatchSolves::serves(const PackedTriangles& packed, const PatchOrder& order) {
  const int n = order.rows();
  if (!order.built() || !packed.serves(n, PackedTriangles::cholesky)) return false;
  // solve_group has no branch for a skipped or unsolved row, so one such row in either direction
  // rules out the whole factor.
  for (int k = 1; k <= n; ++k)
    if (packed.forward_state(k) != PackedTriangles::solved || packed.backward_skips(k)) return false;
  return true;
}

void PatchSolves::forward(DVector& out, const DVector& in, const PackedTriangles& packed,
                          const PatchOrder& order, ServiceThreadVector* team) const {
  const int n = order.rows();
  if (in.length != n) SparseMatrix::vector_length_error(in.length, n);
  if (out.length != n) out.resize(n, -1);
  x_.resize(static_cast<size_t>(n) + 1);
  // Filled after both resizes because it keeps raw data pointers. The phases only read in, and out
  // is written only by the gather after them, which is what lets out and in be the same vector.
  Pass s{&packed.lower(), &order, 0, true, x_.data(), out.data, in.data};
  run_phase(s, team);
  s.phase = 1;
  run_phase(s, team);
  ServiceThreadVector::run_shared(vector_ops::threaded(team) ? team : nullptr, gather_kernel, &s, n, "PatchSolves");
}

double PatchSolves::forward_dot(DVector& out, const DVector& in, const PackedTriangles& packed,
                                const PatchOrder& order, ServiceThreadVector* team, const DVector& with) const {
  const int n = order.rows();
  if (in.length != n) SparseMatrix::vector_length_error(in.length, n);
  if (with.length != n) SparseMatrix::vector_length_error(with.length, n);
  if (!vector_ops::threaded(team)) {
    forward(out, in, packed, order, nullptr);
    return with.dot(out, 0, nullptr);
  }
  if (out.length != n) out.resize(n, -1);
  x_.resize(static_cast<size_t>(n) + 1);
  Pass s{&packed.lower(), &order, 0, true, x_.data(), out.data, in.data};
  run_phase(s, team);
  s.phase = 1;
  run_phase(s, team);
  // The gather by the chunks of the team's vector passes, each chunk's part of the dot as
  // DVector::dot forms it over that chunk, the parts added in chunk order.
  long double part[vector_ops::partial_slots] = {};
  const int32_t* place = order.new_rows();
  // Each chunk writes its own slot of part, so no lock is needed, and its dot reads just the
  // entries of out that the same chunk has gathered.
  vector_ops::run_ranges(team, n, "PatchSolves", [&](int first, int last, int chunk) {
    for (int i = first; i <= last; ++i) s.out[i] = s.x[place[i]];
    part[chunk] = DVector::dot(with, out, first, last);
  });
  return static_cast<double>(vector_ops::add_partials(part, vector_ops::team_size(team)));
}

void PatchSolves::backward(DVector& out, const DVector& in, const PackedTriangles& packed,
                           const PatchOrder& order, ServiceThreadVector* team) const {
  const int n = order.rows();
  if (in.length != n) SparseMatrix::vector_length_error(in.length, n);
  if (out.length != n) out.resize(n, -1);
  x_.resize(static_cast<size_t>(n) + 1);
  Pass s{&packed.upper(), &order, 1, false, x_.data(), out.data, in.data};
  run_phase(s, team);
  s.phase = 0;
  run_phase(s, team);
  ServiceThreadVector::run_shared(vector_ops::threaded(team) ? team : nullptr, gather_kernel, &s, n, "PatchSolves");
}

// Level schedule of a triangular solve on the worker team: a row's level is one more than the
// highest level among the rows it reads, so the rows of one level can be solved at once. Each
// worker takes its share of every level in turn and, before a row, waits only for the rows
// that row reads; the row itself is solved by the serial solve's own kernel, so the result is
// bitwise the serial one.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/ServiceThreadVector.h"
#include "sparse/SparseMatrix.h"

class LevelSchedule {
public:
  // Which rows a row reads: forward, the columns below it it stores; backward, those above.
  enum Direction : int { forward = 0, backward = 1 };

  // Fewest rows per level and worker for which the team form pays: below it the workers
  // would mostly wait on each other.
  static constexpr int min_rows_per_worker = 8;

  // Schedules rows 1..nrows of F in the direction for a team of the given size. The schedule
  // serves (usable) when the team has two or more workers, F has at least the matrix's
  // parallel row threshold and its levels are wide enough.
  void build(const SparseMatrix& F, Direction direction, int workers);
  // Forgets the schedule (after F changes its pattern).
  void clear();

  bool usable(const ServiceThreadVector* team) const;
  int levels() const { return levels_; }
  int rows() const { return n_; }

  // Runs solve(i) for every row of F, each after the rows it reads, on the team. The
  // schedule's F, direction and team size must be those it was built for (usable).
  template <class Solve>
  void run(ServiceThreadVector* team, const SparseMatrix& F, const Solve& solve) const;

private:
  // Waits until row c of this solve is done.
  void wait_for(int c, uint32_t epoch) const;
  // A fresh mark for the next solve (the marks are reset when it wraps).
  uint32_t next_epoch() const;

  Direction direction_ = forward;
  int n_ = 0;
  int workers_ = 0;
  int levels_ = 0;
  std::vector<int32_t> order_;  // the rows worker by worker, each worker's in level order
  std::vector<int64_t> start_;  // worker w's rows are order_[start_[w] .. start_[w+1])
  mutable std::unique_ptr<std::atomic<uint32_t>[]> done_;  // row i done in the solve marked
  mutable uint32_t epoch_ = 0;
};

template <class Solve>
void LevelSchedule::run(ServiceThreadVector* team, const SparseMatrix& F, const Solve& solve) const {
  struct Record {
    const LevelSchedule* schedule;
    const SparseMatrix* F;
    const Solve* solve;
    uint32_t epoch;
  };
  Record record{this, &F, &solve, next_epoch()};
  ServiceKernel kernel = [](void* data, int, int, int worker, ThreadIndex) {
    const Record& r = *static_cast<Record*>(data);
    const LevelSchedule& s = *r.schedule;
    const LDVector* rows = &r.F->row(0);
    const bool below = s.direction_ == forward;
    for (int64_t k = s.start_[worker - 1]; k < s.start_[worker]; ++k) {
      const int i = s.order_[static_cast<size_t>(k)];
      const LDVector& row = rows[i];
      for (int p = 1; p <= row.length; ++p) {
        const int c = row.keys[p];
        if (below ? c < i : c > i) s.wait_for(c, r.epoch);
      }
      (*r.solve)(i);
      s.done_[i].store(r.epoch, std::memory_order_release);
    }
  };
  // One item per worker: worker w runs its own list whatever range it is handed.
  team->parallel_service(kernel, &record, workers_, "LevelSchedule::run");
}

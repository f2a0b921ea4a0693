// Level schedule of a triangular solve on the worker team: a row's level is one more than the
// highest level among the rows it reads, so the rows of one level can be solved at once. The
// rows, level by level, are handed out in short runs to whichever worker asks next; before a
// row a worker waits only for the rows that row reads. A worker the system does not run for a
// while (a busy machine) so holds up one run, not every level. Each row is solved by the
// serial solve's own kernel, so the result is bitwise the serial one.
#pragma once

#include <algorithm>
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

  // Fewest rows per level and worker for which the team form is used. The rows of a level
  // lie far apart in memory (an anti-diagonal of a grid), so a worker's rows miss the cache
  // where the serial solve streams them, and every wait is a transfer between cores: measured
  // on 2D and 3D grid factors of 10^5 to 10^6 rows, with 2 to 8 workers, the team form was
  // always slower than the serial one (levels of 150 to 3400 rows). The default keeps such
  // factors serial.
  static constexpr int default_min_rows_per_worker = 4096;
  // Rows a worker takes at a time.
  static constexpr int run_rows = 16;

  // Schedules rows 1..nrows of F in the direction for a team of the given size. The schedule
  // serves (usable) when the team has two or more workers, F has at least the matrix's
  // parallel row threshold and its levels hold on average at least min_rows_per_worker rows
  // per worker.
  void build(const SparseMatrix& F, Direction direction, int workers,
             int min_rows_per_worker = default_min_rows_per_worker);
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
  std::vector<int32_t> order_;  // the rows level by level, each level in solve order
  mutable std::unique_ptr<std::atomic<uint32_t>[]> done_;  // row i done in the solve marked
  mutable uint32_t epoch_ = 0;
  mutable std::atomic<int64_t> next_{0};  // the next run's first place in order_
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
  next_.store(0, std::memory_order_relaxed);
  ServiceKernel kernel = [](void* data, int, int, int, ThreadIndex) {
    const Record& r = *static_cast<Record*>(data);
    const LevelSchedule& s = *r.schedule;
    const LDVector* rows = &r.F->row(0);
    const bool below = s.direction_ == forward;
    const int64_t n = static_cast<int64_t>(s.order_.size());
    for (;;) {
      const int64_t first = s.next_.fetch_add(run_rows, std::memory_order_relaxed);
      if (first >= n) break;
      const int64_t last = std::min<int64_t>(first + run_rows, n);
      for (int64_t k = first; k < last; ++k) {
        const int i = s.order_[static_cast<size_t>(k)];
        const LDVector& row = rows[i];
        for (int p = 1; p <= row.length; ++p) {
          const int c = row.keys[p];
          if (below ? c < i : c > i) s.wait_for(c, r.epoch);
        }
        (*r.solve)(i);
        s.done_[i].store(r.epoch, std::memory_order_release);
      }
    }
  };
  // Every worker runs the same loop whatever range it is handed.
  team->parallel_service(kernel, &record, workers_, "LevelSchedule::run");
}

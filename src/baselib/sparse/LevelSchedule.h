// Level schedule of a triangular solve (or of a factorisation row by row) on the worker team:
// a row's level is one more than the highest level among the rows it reads. The rows are cut
// into contiguous blocks (balanced by their pairs) dealt out to the workers in turn, and each
// block is solved level by level, so a triangle's block only ever reads the blocks before it
// (forward) or after it (backward): the workers form a ring pipeline, each one following the
// one it reads from at a distance, and never meet at a barrier. Before a row that reads another worker's rows, a
// worker waits until that worker's progress counter (rows finished, one cache line each) has
// passed them; a worker that the system does not run for a while holds up only the workers
// after it, and only until they catch up. Each row is solved by the serial solve's own
// kernel, so the result is bitwise the serial one.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "base/ServiceThreadVector.h"
#include "sparse/SparseMatrix.h"

class LevelSchedule {
public:
  // Which rows a row reads: forward, the columns below it it stores; backward, those above.
  enum Direction : int { forward = 0, backward = 1 };

  // Fewest rows per block: a smaller matrix is cut into fewer blocks and given to fewer
  // workers.
  static constexpr int default_min_rows_per_worker = 1024;
  // Blocks each worker takes in turn. With one block a worker the last worker starts only
  // when every block before it has done its first levels (on a grid, a triangle of half a
  // block's height squared); narrower blocks dealt round the team cut that start lag to a
  // fraction, for a few more reads of other workers' counts.
  static constexpr int default_blocks_per_worker = 8;
  // When the schedule serves: when its estimate says the team is faster, or always (tests and
  // benchmarks of the team form).
  enum Use : int { when_faster = 0, always = 1 };

  // Schedules rows 1..nrows of F in the direction for a team of the given size. The schedule
  // serves (usable) when the team has two or more workers, F has at least the matrix's
  // parallel row threshold, and (when_faster) the estimated team time (each row's pairs, each
  // wait for another worker a fixed cost, along the pipeline) is well below the serial time,
  // or (always) it uses two or more workers.
  void build(const SparseMatrix& F, Direction direction, int workers,
             int min_rows_per_worker = default_min_rows_per_worker, Use use = when_faster,
             int blocks_per_worker = default_blocks_per_worker);
  // The schedule of the transposed solve of F's triangle: forward, row j reads the rows i < j
  // that store column j (a solve with the transposed upper part); backward, the rows i > j
  // that store it (the transposed lower part). column(j) then lists those rows with their
  // positions, in the order the serial transposed solve adds their terms (ascending forward,
  // descending backward).
  void build_transposed(const SparseMatrix& F, Direction direction, int workers,
                        int min_rows_per_worker = default_min_rows_per_worker,
                        Use use = when_faster, int blocks_per_worker = default_blocks_per_worker);
  // Forgets the schedule and its packed rows (after F changes its pattern).
  void clear();

  bool usable(const ServiceThreadVector* team) const;
  int levels() const { return levels_; }
  // Blocks of rows dealt to the workers (a multiple of the workers given rows).
  int blocks() const { return blocks_; }
  // Places in the workers' row lists where a worker may have to wait for another.
  int64_t waits() const { return static_cast<int64_t>(waits_.size()); }
  // The estimated team time over the serial time.
  double estimate() const { return estimate_; }
  int rows() const { return n_; }

  // The (row, position) pairs of column j of a transposed schedule.
  struct Entry {
    int32_t row;
    int32_t position;
  };
  const Entry* column_begin(int j) const { return columns_.data() + column_start_[static_cast<size_t>(j)]; }
  const Entry* column_end(int j) const {
    return columns_.data() + column_start_[static_cast<size_t>(j) + 1];
  }

  // What a solve reads of each row, copied in the schedule's own order into contiguous arrays
  // (pack), so that every worker streams its rows where F's rows lie level by level apart:
  // the pairs the row's sum runs over, in their order, and the one value the row's formula
  // takes beside them.
  enum Form : int {
    unpacked = 0,
    cholesky_forward,   // pairs below the diagonal; head: the pair at the first column >= i
    cholesky_backward,  // pairs after the backward pivot; head: the pivot pair
    lu_forward,         // pairs below the diagonal; place: the position of the first pair >= i
    lu_backward,        // pairs above the diagonal
    transposed,         // the column's entries (build_transposed), in their order
  };
  // A packed row's state: solved, left as it is (an empty row), or without the pair at or
  // after the diagonal that the forward formula needs.
  enum RowState : int8_t { solved = 0, untouched = 1, no_pivot = 2 };
  struct Packed {
    std::vector<int64_t> start;  // place k's pairs: [start[k], start[k+1])
    std::vector<int32_t> columns;
    std::vector<double> values;
    std::vector<double> head;
    std::vector<int32_t> position;  // lu_forward: the row's diagonal search position
    std::vector<RowState> state;
    bool any_no_pivot = false;
  };
  // Copies the rows of F as the form reads them (again after F's values change); the form
  // must suit the schedule's direction (transposed: a transposed schedule of F).
  void pack(const SparseMatrix& F, Form form);
  Form form() const { return form_; }
  const Packed& packed() const { return packed_; }

  // Runs solve(i, k) for every row i (k its place in the packed arrays), each after the rows
  // it reads, on the team. The team's size must be the one the schedule was built for
  // (usable). solve must not throw: the others would wait for its rows for ever.
  template <class Solve>
  void run(ServiceThreadVector* team, const Solve& solve) const;
  // The same, prefetching the rows of F a little ahead of each worker: its rows lie apart in
  // memory (a level is an anti-diagonal of a grid), where the serial solve streams them.
  template <class Solve>
  void run(ServiceThreadVector* team, const SparseMatrix& F, const Solve& solve) const;
  // The same, calling ahead(i) for the row i a worker will solve ahead_rows rows later, so
  // that it can prefetch what that row reads and writes by its index (the vectors' entries
  // of a level lie a grid row apart, one cache line each).
  template <class Solve, class Ahead>
  void run_ahead(ServiceThreadVector* team, const Solve& solve, const Ahead& ahead) const;
  static constexpr int64_t ahead_rows = 32;

private:
  struct Wait {
    int64_t at;      // before the row at this place of the worker's list
    int32_t worker;  // 0-based
    uint32_t rows;   // rows that worker must have finished
  };
  struct alignas(64) Progress {
    std::atomic<uint64_t> value{0};  // solve mark in the high half, rows finished below
  };

  // The schedule from the lists of rows each row reads (reads_start has n+2 entries).
  void build_from(const std::vector<int64_t>& reads_start, const std::vector<int32_t>& reads,
                  Direction direction, int workers, int min_rows_per_worker, Use use,
                  int blocks_per_worker);
  // Worker w's part of one solve.
  template <class Solve, class Ahead>
  void serve(int w, uint64_t mark, const Solve& solve, const Ahead& ahead) const;
  // Rows ahead whose arrays a worker prefetches.
  static constexpr int64_t prefetch_rows = 12;
  // Rows between two progress reports of a worker: each report takes the counter's line
  // from the workers reading it.
  static constexpr int64_t publish_rows = 16;
  // Waits until the worker has finished the rows of the wait in the solve marked;  // returns the rows that worker has finished then.
  uint32_t wait_for(const Wait& wait, uint64_t mark) const;
  // Entries between two workers' rows of seen_ (one cache line at least).
  size_t seen_stride() const { return (static_cast<size_t>(workers_) + 15) / 16 * 16; }
  // A fresh mark for the next solve (the counters are reset when it wraps).
  uint64_t next_mark() const;

  Direction direction_ = forward;
  int n_ = 0;
  int workers_ = 0;       // workers given rows
  int team_workers_ = 0;  // the team's size
  int levels_ = 0;
  int blocks_ = 0;
  double estimate_ = 0;
  std::vector<int32_t> order_;       // the rows worker by worker, each worker's level by level
  std::vector<int64_t> row_start_;   // worker w's rows in order_: [row_start_[w], row_start_[w+1])
  std::vector<int64_t> wait_start_;  // worker w's waits in waits_, the same way
  std::vector<Wait> waits_;
  std::vector<int64_t> column_start_;  // transposed schedules: n+2 entries into columns_
  std::vector<Entry> columns_;
  Form form_ = unpacked;
  Packed packed_;
  mutable std::unique_ptr<Progress[]> progress_;
  // Each worker's copy of the other workers' counts as it last read them in this solve.
  mutable std::unique_ptr<uint32_t[]> seen_;
  mutable uint32_t epoch_ = 0;
};

template <class Solve, class Ahead>
void LevelSchedule::serve(int w, uint64_t mark, const Solve& solve, const Ahead& ahead) const {
  const int64_t base = row_start_[static_cast<size_t>(w)];
  const int32_t* rows = order_.data() + base;
  const int64_t count = row_start_[static_cast<size_t>(w) + 1] - row_start_[static_cast<size_t>(w)];
  const Wait* wait = waits_.data() + wait_start_[static_cast<size_t>(w)];
  const Wait* waits_end = waits_.data() + wait_start_[static_cast<size_t>(w) + 1];
  std::atomic<uint64_t>& mine = progress_[w].value;
  uint32_t* seen = seen_.get() + static_cast<size_t>(w) * seen_stride();
  std::fill(seen, seen + workers_, 0u);
  for (int64_t k = 0; k < count; ++k) {
    for (; wait != waits_end && wait->at == k; ++wait) {
      // A count seen earlier in this solve often covers the wait already, without reading
      // the other worker's line (which it keeps writing).
      if (wait->rows <= seen[wait->worker]) continue;
      const uint64_t now = progress_[wait->worker].value.load(std::memory_order_acquire);
      if (now >= (mark | wait->rows)) {
        seen[wait->worker] = static_cast<uint32_t>(now);
        continue;
      }
      // The rows done so far are published before any wait, so no two workers can wait for
      // each other's unpublished rows.
      {
        mine.store(mark | static_cast<uint64_t>(k), std::memory_order_release);
        seen[wait->worker] = wait_for(*wait, mark);
      }
    }
    ahead(rows, k, count);
    solve(rows[k], base + k);
    if ((k + 1) % publish_rows == 0)
      mine.store(mark | static_cast<uint64_t>(k + 1), std::memory_order_release);
  }
  mine.store(mark | static_cast<uint64_t>(count), std::memory_order_release);
}

template <class Solve>
void LevelSchedule::run(ServiceThreadVector* team, const Solve& solve) const {
  run_ahead(team, solve, [](const int32_t*, int64_t, int64_t) {});
}

template <class Solve>
void LevelSchedule::run(ServiceThreadVector* team, const SparseMatrix& F, const Solve& solve) const {
  const LDVector* table = &F.row(0);
  run_ahead(team, solve, [table](const int32_t* rows, int64_t k, int64_t count) {
    // The row header a long way ahead, its arrays (through a header fetched earlier) a
    // shorter way.
    if (k + 2 * prefetch_rows < count) __builtin_prefetch(&table[rows[k + 2 * prefetch_rows]]);
    if (k + prefetch_rows < count) {
      const LDVector& r = table[rows[k + prefetch_rows]];
      __builtin_prefetch(r.keys);
      __builtin_prefetch(r.values);
      __builtin_prefetch(r.values + 8);
    }
  });
}

template <class Solve, class Ahead>
void LevelSchedule::run_ahead(ServiceThreadVector* team, const Solve& solve, const Ahead& ahead) const {
  // ahead as the worker loop calls it: with the worker's list, the place and the count.
  auto look = [&ahead](const int32_t* rows, int64_t k, int64_t count) {
    if constexpr (std::is_invocable_v<const Ahead&, const int32_t*, int64_t, int64_t>) {
      ahead(rows, k, count);
    } else {
      if (k + ahead_rows < count) ahead(rows[k + ahead_rows]);
    }
  };
  struct Record {
    const LevelSchedule* schedule;
    const Solve* solve;
    const decltype(look)* ahead;
    uint64_t mark;
  };
  Record record{this, &solve, &look, next_mark()};
  ServiceKernel kernel = [](void* data, int, int, int worker, ThreadIndex) {
    const Record& r = *static_cast<Record*>(data);
    if (worker <= r.schedule->workers_) r.schedule->serve(worker - 1, r.mark, *r.solve, *r.ahead);
  };
  team->parallel_service(kernel, &record, team_workers_, "LevelSchedule::run");
}

// Level schedule of a triangular solve: the levels, the workers' ranges and row lists, the
// waits between workers and the choice between the team and the serial solve.
#include "sparse/LevelSchedule.h"

#include <algorithm>

#include "sparse/ProgressWait.h"
#include "sparse/SparseRows.h"
#include "vector/VectorOps.h"

namespace {

// The cost model of the choice, in units of one stored pair read: a row costs its pairs plus
// row_cost; a row read from another worker is seen wait_cost later (a cache line from another
// core, the spin around it, and the rows between two progress reports). The team form is
// taken when its estimate is at most team_share of the serial cost.
constexpr int64_t row_cost = 3;
constexpr int64_t wait_cost = 120;
constexpr double team_share = 0.6;

}  // namespace

void LevelSchedule::clear() {
  n_ = workers_ = team_workers_ = levels_ = blocks_ = 0;
  estimate_ = 0;
  order_.clear();
  row_start_.clear();
  wait_start_.clear();
  waits_.clear();
  column_start_.clear();
  columns_.clear();
  form_ = unpacked;
  packed_ = Packed();
  progress_.reset();
  seen_.reset();
  epoch_ = 0;
}

void LevelSchedule::build(const SparseMatrix& F, Direction direction, int workers,
                          int min_rows_per_worker, Use use, int blocks_per_worker) {
  clear();
  const int n = F.nrows();
  direction_ = direction;
  if (workers < 2 || n < SparseMatrix::parallel_rows()) return;
  std::vector<int64_t> start(static_cast<size_t>(n) + 2, 0);
  std::vector<int32_t> reads;
  reads.reserve(static_cast<size_t>(F.stored_pairs() / 2 + n));
  for (int i = 1; i <= n; ++i) {
    const LDVector& r = F.row(i);
    for (int p = 1; p <= r.length; ++p) {
      const int c = r.keys[p];
      if (c < 1 || c > n) return;
      if (direction == forward ? c < i : c > i) reads.push_back(c);
    }
    start[static_cast<size_t>(i) + 1] = static_cast<int64_t>(reads.size());
  }
  build_from(start, reads, direction, workers, min_rows_per_worker, use, blocks_per_worker);
}

void LevelSchedule::build_transposed(const SparseMatrix& F, Direction direction, int workers,
                                     int min_rows_per_worker, Use use, int blocks_per_worker) {
  clear();
  const int n = F.nrows();
  direction_ = direction;
  if (workers < 2 || n < SparseMatrix::parallel_rows()) return;
  // Column lists of the triangle: forward, the pairs (i, j) with j > i; backward, j < i.
  std::vector<int64_t> start(static_cast<size_t>(n) + 2, 0);
  for (int i = 1; i <= n; ++i) {
    const LDVector& r = F.row(i);
    for (int p = 1; p <= r.length; ++p) {
      const int j = r.keys[p];
      if (j < 1 || j > n) return;
      if (direction == forward ? j > i : j < i) ++start[static_cast<size_t>(j) + 1];
    }
  }
  for (int j = 1; j <= n + 1; ++j) start[static_cast<size_t>(j)] += start[j - 1];
  std::vector<Entry> entries(static_cast<size_t>(start[static_cast<size_t>(n) + 1]));
  std::vector<int64_t> fill(start.begin(), start.end());
  for (int k = 1; k <= n; ++k) {
    const int i = direction == forward ? k : n + 1 - k;
    const LDVector& r = F.row(i);
    for (int p = 1; p <= r.length; ++p) {
      const int j = r.keys[p];
      if (direction == forward ? j > i : j < i)
        entries[static_cast<size_t>(fill[static_cast<size_t>(j)]++)] = Entry{i, p};
    }
  }
  std::vector<int32_t> reads(entries.size());
  for (size_t e = 0; e < entries.size(); ++e) reads[e] = entries[e].row;
  build_from(start, reads, direction, workers, min_rows_per_worker, use, blocks_per_worker);
  if (workers_ == 0) return;
  column_start_ = std::move(start);
  columns_ = std::move(entries);
}

void LevelSchedule::build_from(const std::vector<int64_t>& start, const std::vector<int32_t>& reads,
                               Direction direction, int workers, int min_rows_per_worker,
                               Use use, int blocks_per_worker) {
  const int n = static_cast<int>(start.size()) - 2;
  const int min_rows = std::max(min_rows_per_worker, 1);
  auto reads_of = [&](int i) {
    return std::make_pair(reads.data() + start[static_cast<size_t>(i)],
                          reads.data() + start[static_cast<size_t>(i) + 1]);
  };
  auto cost_of = [&](int i) {
    return start[static_cast<size_t>(i) + 1] - start[static_cast<size_t>(i)] + row_cost;
  };

  // level[i]: 1 + the highest level among the rows row i reads (1 for none).
  std::vector<int32_t> level(static_cast<size_t>(n) + 1, 0);
  int top = 0;
  for (int k = 1; k <= n; ++k) {
    const int i = direction == forward ? k : n + 1 - k;
    int32_t l = 0;
    for (auto [p, e] = reads_of(i); p < e; ++p) l = std::max(l, level[static_cast<size_t>(*p)]);
    level[static_cast<size_t>(i)] = l + 1;
    top = std::max(top, l + 1);
  }
  int64_t serial_cost = 0;
  for (int i = 1; i <= n; ++i) serial_cost += cost_of(i);
  // The rows level by level, each level in solve order.
  std::vector<int64_t> level_start(static_cast<size_t>(top) + 2, 0);
  for (int i = 1; i <= n; ++i) ++level_start[static_cast<size_t>(level[static_cast<size_t>(i)]) + 1];
  for (int l = 1; l <= top + 1; ++l) level_start[static_cast<size_t>(l)] += level_start[l - 1];
  std::vector<int32_t> by_level(static_cast<size_t>(n));
  {
    std::vector<int64_t> fill(level_start.begin(), level_start.end());
    for (int k = 1; k <= n; ++k) {
      const int i = direction == forward ? k : n + 1 - k;
      by_level[static_cast<size_t>(fill[static_cast<size_t>(level[static_cast<size_t>(i)])]++)] = i;
    }
  }
  // The blocks: solve order cut into B runs of about equal cost (forward the first block
  // takes the first rows, backward the last ones), dealt out to the W workers in turn, each
  // block's rows level by level. A block reads only the blocks before it, whose last rows it
  // needs early: with one block per worker each worker would start only when the one before
  // it was well into its block; with several per worker that lag is a fraction of a block.
  const int W = static_cast<int>(std::clamp<int64_t>(n / min_rows, 1, workers));
  std::vector<int32_t> block(static_cast<size_t>(n) + 1, 0), owner(static_cast<size_t>(n) + 1, 0);
  std::vector<int64_t> block_start;
  std::vector<int32_t> by_block(static_cast<size_t>(n));  // blocks in order, each by level
  auto cut = [&](int B) {
    int64_t done = 0;
    for (int k = 1; k <= n; ++k) {
      const int i = direction == forward ? k : n + 1 - k;
      const int64_t c = cost_of(i);
      const int b = static_cast<int>(
          std::min<int64_t>(B - 1, (done + c / 2) * B / std::max<int64_t>(serial_cost, 1)));
      block[static_cast<size_t>(i)] = b;
      owner[static_cast<size_t>(i)] = b % W;
      done += c;
    }
    block_start.assign(static_cast<size_t>(B) + 1, 0);
    for (int i = 1; i <= n; ++i) ++block_start[static_cast<size_t>(block[static_cast<size_t>(i)]) + 1];
    for (int b = 1; b <= B; ++b) block_start[static_cast<size_t>(b)] += block_start[b - 1];
    std::vector<int64_t> fill(block_start.begin(), block_start.end());
    for (int i : by_level) by_block[static_cast<size_t>(fill[static_cast<size_t>(block[static_cast<size_t>(i)])]++)] = i;
  };
  // The estimate follows the rows block by block (each worker's own order, and after every
  // row it reads): a row starts when its worker is free and the rows it reads are done
  // (another worker's a wait later), and takes its cost.
  auto team_cost = [&] {
    std::vector<int64_t> finish(static_cast<size_t>(n) + 1, 0), clock(static_cast<size_t>(W), 0);
    for (int i : by_block) {
      const int w = owner[static_cast<size_t>(i)];
      int64_t t = clock[static_cast<size_t>(w)];
      for (auto [p, e] = reads_of(i); p < e; ++p)
        t = std::max(t, finish[static_cast<size_t>(*p)] +
                            (owner[static_cast<size_t>(*p)] != w ? wait_cost : 0));
      finish[static_cast<size_t>(i)] = clock[static_cast<size_t>(w)] = t + cost_of(i);
    }
    return *std::max_element(clock.begin(), clock.end());
  };
  // Several blocks a worker where the estimate says they pay (their extra waits cost more
  // than the start lag they save on small or narrow matrices), else one.
  int B = static_cast<int>(std::clamp<int64_t>(n / min_rows, W, int64_t{W} * std::max(blocks_per_worker, 1)));
  cut(B);
  int64_t cost = team_cost();
  if (B > W) {
    cut(W);
    const int64_t one = team_cost();
    if (one < cost) {
      cost = one;
      B = W;
    } else {
      cut(B);
    }
  }
  std::vector<int64_t> row_start(static_cast<size_t>(W) + 1, 0);
  for (int b = 0; b < B; ++b)
    row_start[static_cast<size_t>(b % W) + 1] += block_start[static_cast<size_t>(b) + 1] - block_start[static_cast<size_t>(b)];
  for (int w = 1; w <= W; ++w) row_start[static_cast<size_t>(w)] += row_start[w - 1];
  std::vector<int32_t> order(static_cast<size_t>(n));
  std::vector<int32_t> place(static_cast<size_t>(n) + 1, 0);  // a row's place in its list
  {
    std::vector<int64_t> fill(row_start.begin(), row_start.end());
    for (int i : by_block) {
      const int w = owner[static_cast<size_t>(i)];
      place[static_cast<size_t>(i)] = static_cast<int32_t>(fill[static_cast<size_t>(w)] - row_start[static_cast<size_t>(w)]);
      order[static_cast<size_t>(fill[static_cast<size_t>(w)]++)] = i;
    }
  }

  // The waits: before a row that reads another worker's rows, the count of that worker's rows
  // it needs finished, unless an earlier wait of the same worker already covers it.
  std::vector<int64_t> wait_start(static_cast<size_t>(W) + 1, 0);
  std::vector<Wait> waits;
  std::vector<uint32_t> waited(static_cast<size_t>(W)), need(static_cast<size_t>(W));
  for (int w = 0; w < W; ++w) {
    std::fill(waited.begin(), waited.end(), 0);
    for (int64_t k = row_start[static_cast<size_t>(w)]; k < row_start[static_cast<size_t>(w) + 1]; ++k) {
      const int i = order[static_cast<size_t>(k)];
      std::fill(need.begin(), need.end(), 0);
      for (auto [p, e] = reads_of(i); p < e; ++p) {
        const int v = owner[static_cast<size_t>(*p)];
        if (v != w)
          need[static_cast<size_t>(v)] = std::max<uint32_t>(
              need[static_cast<size_t>(v)], static_cast<uint32_t>(place[static_cast<size_t>(*p)] + 1));
      }
      for (int v = 0; v < W; ++v)
        if (need[static_cast<size_t>(v)] > waited[static_cast<size_t>(v)]) {
          waits.push_back(Wait{k - row_start[static_cast<size_t>(w)], v, need[static_cast<size_t>(v)]});
          waited[static_cast<size_t>(v)] = need[static_cast<size_t>(v)];
        }
    }
    wait_start[static_cast<size_t>(w) + 1] = static_cast<int64_t>(waits.size());
  }
  estimate_ = static_cast<double>(cost) / static_cast<double>(std::max<int64_t>(serial_cost, 1));
  if (W < 2 || estimate_ > (use == when_faster ? team_share : 1.0)) return;

  order_ = std::move(order);
  row_start_ = std::move(row_start);
  wait_start_ = std::move(wait_start);
  waits_ = std::move(waits);
  progress_ = std::make_unique<Progress[]>(static_cast<size_t>(W));
  n_ = n;
  workers_ = W;
  seen_ = std::make_unique<uint32_t[]>(seen_stride() * static_cast<size_t>(W));
  team_workers_ = workers;
  levels_ = top;
  blocks_ = B;
}

bool LevelSchedule::usable(const ServiceThreadVector* team) const {
  return workers_ >= 2 && vector_ops::team_size(team) == team_workers_;
}

uint64_t LevelSchedule::next_mark() const {
  if (++epoch_ == 0) {
    for (int w = 0; w < workers_; ++w) progress_[w].value.store(0, std::memory_order_relaxed);
    epoch_ = 1;
  }
  return static_cast<uint64_t>(epoch_) << 32;
}

uint32_t LevelSchedule::wait_for(const Wait& wait, uint64_t mark) const {
  return static_cast<uint32_t>(progress_wait::until(progress_[wait.worker].value, mark | wait.rows));
}

// A packed row's state is the row terms' own.
static_assert(LevelSchedule::solved == static_cast<int>(sparse_rows::RowTerms::solved) &&
              LevelSchedule::untouched == static_cast<int>(sparse_rows::RowTerms::untouched) &&
              LevelSchedule::no_pivot == static_cast<int>(sparse_rows::RowTerms::no_pivot));

void LevelSchedule::pack(const SparseMatrix& F, Form form) {
  form_ = unpacked;
  if (workers_ == 0 || form == unpacked || F.nrows() != n_) return;
  Packed& p = packed_;
  const size_t n = static_cast<size_t>(n_);
  p.start.assign(n + 1, 0);
  p.head.assign(n, 0.0);
  p.state.assign(n, solved);
  p.position.assign(form == lu_forward ? n : 0, 0);
  p.any_no_pivot = false;
  // The pairs of place k: [first, last] of row i's positions (none when last < first).
  auto range = [&](int i, size_t k, int& first, int& last) {
    const LDVector& r = F.row(i);
    sparse_rows::RowTerms t;
    switch (form) {
      case cholesky_forward: t = sparse_rows::cholesky_forward_terms(r, i); break;
      case cholesky_backward: t = sparse_rows::cholesky_backward_terms(r, i); break;
      case lu_forward: t = sparse_rows::lu_forward_terms(r, i); break;
      case lu_backward: t = sparse_rows::lu_backward_terms(r, i); break;
      default: break;
    }
    first = t.first;
    last = t.last;
    p.head[k] = t.head;
    p.state[k] = static_cast<RowState>(t.state);
    if (t.state == sparse_rows::RowTerms::no_pivot) p.any_no_pivot = true;
    if (form == lu_forward) p.position[k] = t.position;
  };
  if (form == transposed) {
    if (column_start_.empty()) return;
    int64_t total = 0;
    for (size_t k = 0; k < n; ++k) {
      const int j = order_[k];
      total += column_start_[static_cast<size_t>(j) + 1] - column_start_[static_cast<size_t>(j)];
      p.start[k + 1] = total;
    }
    p.columns.resize(static_cast<size_t>(total));
    p.values.resize(static_cast<size_t>(total));
    int64_t at = 0;
    for (size_t k = 0; k < n; ++k)
      for (const Entry* e = column_begin(order_[k]); e != column_end(order_[k]); ++e, ++at) {
        p.columns[static_cast<size_t>(at)] = e->row;
        p.values[static_cast<size_t>(at)] = F.row(e->row).values[e->position];
      }
  } else {
    int64_t total = 0;
    for (size_t k = 0; k < n; ++k) {
      int first, last;
      range(order_[k], k, first, last);
      total += std::max(0, last - first + 1);
      p.start[k + 1] = total;
    }
    p.columns.resize(static_cast<size_t>(total));
    p.values.resize(static_cast<size_t>(total));
    for (size_t k = 0; k < n; ++k) {
      int first, last;
      range(order_[k], k, first, last);
      const LDVector& r = F.row(order_[k]);
      int64_t at = p.start[k];
      for (int q = first; q <= last; ++q, ++at) {
        p.columns[static_cast<size_t>(at)] = r.keys[q];
        p.values[static_cast<size_t>(at)] = r.values[q];
      }
    }
  }
  form_ = form;
}

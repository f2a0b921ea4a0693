// The symmetric factor's triangular solves by patches on the team: the patches, the levels,
// the packed terms, the waits between patches and the estimate that decides whether the team
// form serves.
#include "sparse/TeamTriangles.h"

#include <algorithm>

#include "sparse/ProgressWait.h"
#include "sparse/SparseRows.h"
#include "vector/VectorOps.h"

namespace {

// The cost model, in units of one stored term read: a row costs its terms plus row_cost; a
// level of another patch is seen wait_cost after it ends (a cache line from another core and
// the spin around it). The team form serves when its estimate is at most team_share of the
// serial cost.
constexpr int64_t row_cost = 3;
constexpr int64_t wait_cost = 120;
constexpr double team_share = 0.6;
// Fewest rows per worker and level on average: a deep factor (a grid numbered row by row has
// a level per anti-diagonal) would make every worker wait at every level.
constexpr int64_t min_level_rows = 128;
// Rows between two progress reports of a worker inside a level.
constexpr int64_t publish_rows = 64;

// Row i's terms in a pass: forward the pairs before its pivot, backward those after the
// backward pivot (whose value the formula takes).
sparse_rows::RowTerms pass_terms(const SparseMatrix& F, int i, bool forward_pass) {
  const LDVector& r = F.row(i);
  return forward_pass ? sparse_rows::cholesky_forward_terms(r, i)
                      : sparse_rows::cholesky_backward_terms(r, i);
}

// Levels in solve order (forward a row reads rows below it, backward rows above it) into
// level[1..n]; returns how many there are.
int solve_levels(const SparseMatrix& F, bool forward_pass, std::vector<int32_t>& level) {
  const int n = F.nrows();
  level.assign(static_cast<size_t>(n) + 1, 0);
  int top = 0;
  for (int k = 1; k <= n; ++k) {
    const int i = forward_pass ? k : n + 1 - k;
    const sparse_rows::RowTerms t = pass_terms(F, i, forward_pass);
    const LDVector& r = F.row(i);
    int l = 0;
    for (int q = t.first; q <= t.last; ++q) l = std::max(l, level[static_cast<size_t>(r.keys[q])]);
    level[static_cast<size_t>(i)] = l + 1;
    top = std::max(top, l + 1);
  }
  return top;
}

}  // namespace

void TeamTriangles::clear() {
  n_ = workers_ = 0;
  estimate_ = 0;
  pass_[0] = Pass();
  pass_[1] = Pass();
  work_.clear();
  release_product();
  progress_.reset();
  epoch_ = 0;
}

bool TeamTriangles::usable(const ServiceThreadVector* team, int rows) const {
  return workers_ >= 2 && rows == n_ && vector_ops::team_size(team) == workers_;
}

void TeamTriangles::build(const SparseMatrix& F, int workers) {
  clear();
  const int n = F.nrows();
  if (workers < 2 || n < 2 * workers) return;
  // The forward formula's pivot (the first pair at or after the diagonal) must exist in every
  // non-empty row (the serial solve raises for such a row), and every column must be a row.
  std::vector<int64_t> degree(static_cast<size_t>(n) + 2, 0);
  for (int i = 1; i <= n; ++i) {
    const LDVector& r = F.row(i);
    if (r.length == 0) continue;
    if (sparse_rows::first_at_least(r, i) > r.length) return;
    for (int p = 1; p <= r.length; ++p) {
      const int c = r.keys[p];
      if (c < 1 || c > n) return;
      if (c != i) {
        ++degree[static_cast<size_t>(i) + 1];
        ++degree[static_cast<size_t>(c) + 1];
      }
    }
  }
  // A deep factor is refused before any work: its forward levels.
  std::vector<int32_t> forward_level, backward_level;
  const int forward_levels = solve_levels(F, true, forward_level);
  if (int64_t{forward_levels} * workers * min_level_rows > n) return;
  // Patches: breadth first over the pattern (both directions), the order cut into pieces of
  // equal cost.
  for (int i = 1; i <= n + 1; ++i) degree[static_cast<size_t>(i)] += degree[i - 1];
  std::vector<int32_t> adjacent(static_cast<size_t>(degree[static_cast<size_t>(n) + 1]));
  {
    std::vector<int64_t> fill(degree.begin(), degree.end());
    for (int i = 1; i <= n; ++i) {
      const LDVector& r = F.row(i);
      for (int p = 1; p <= r.length; ++p) {
        const int c = r.keys[p];
        if (c == i) continue;
        adjacent[static_cast<size_t>(fill[static_cast<size_t>(i)]++)] = c;
        adjacent[static_cast<size_t>(fill[static_cast<size_t>(c)]++)] = i;
      }
    }
  }
  std::vector<int32_t> order;
  order.reserve(static_cast<size_t>(n));
  {
    std::vector<uint8_t> seen(static_cast<size_t>(n) + 1, 0);
    for (int s = 1; s <= n; ++s) {
      if (seen[static_cast<size_t>(s)]) continue;
      seen[static_cast<size_t>(s)] = 1;
      size_t head = order.size();
      order.push_back(s);
      while (head < order.size()) {
        const int u = order[head++];
        for (int64_t q = degree[static_cast<size_t>(u)]; q < degree[static_cast<size_t>(u) + 1]; ++q) {
          const int v = adjacent[static_cast<size_t>(q)];
          if (!seen[static_cast<size_t>(v)]) {
            seen[static_cast<size_t>(v)] = 1;
            order.push_back(v);
          }
        }
      }
    }
  }
  int64_t total = 0;
  for (int i = 1; i <= n; ++i) total += F.row(i).length + row_cost;
  std::vector<int32_t> patch(static_cast<size_t>(n) + 1, 0);
  {
    int64_t done = 0;
    for (int i : order) {
      const int64_t c = F.row(i).length + row_cost;
      patch[static_cast<size_t>(i)] = static_cast<int32_t>(
          std::min<int64_t>(workers - 1, (done + c / 2) * workers / std::max<int64_t>(total, 1)));
      done += c;
    }
  }
  n_ = n;
  workers_ = workers;
  const int backward_levels = solve_levels(F, false, backward_level);
  build_pass(pass_[0], F, true, patch, forward_level, forward_levels);
  build_pass(pass_[1], F, false, patch, backward_level, backward_levels);
  const int64_t levels = std::max(pass_[0].levels, pass_[1].levels);
  if (estimate_ > team_share || levels * workers * min_level_rows > n) {
    clear();
    return;
  }
  work_.assign(static_cast<size_t>(n), 0.0);
  progress_ = std::make_unique<Progress[]>(static_cast<size_t>(workers));
}

void TeamTriangles::build_pass(Pass& pass, const SparseMatrix& F, bool forward_pass,
                               const std::vector<int32_t>& patch,
                               const std::vector<int32_t>& level, int levels) {
  const int n = n_;
  const int W = workers_;
  const int L = levels;
  pass.levels = L;
  // Places: patch by patch, each patch level by level, each level in solve order.
  pass.level_start.assign(static_cast<size_t>(W) * (L + 1), 0);
  std::vector<int64_t> count(static_cast<size_t>(W) * (L + 1) + 1, 0);
  for (int i = 1; i <= n; ++i)
    ++count[static_cast<size_t>(patch[static_cast<size_t>(i)]) * (L + 1) + level[static_cast<size_t>(i)] + 1];
  // count[w*(L+1)+l+1] rows of patch w at level l; prefix sums give the level starts (level 0
  // is empty, so ls[w*(L+1)] is the patch's start).
  for (size_t s = 1; s < count.size(); ++s) count[s] += count[s - 1];
  for (size_t s = 0; s < pass.level_start.size(); ++s) pass.level_start[s] = count[s + 1];
  // Rows that other patches read come first in their level, so that the patches waiting for
  // them are released early in it.
  std::vector<uint8_t> shared(static_cast<size_t>(n) + 1, 0);
  for (int i = 1; i <= n; ++i) {
    const sparse_rows::RowTerms t = pass_terms(F, i, forward_pass);
    const LDVector& r = F.row(i);
    for (int q = t.first; q <= t.last; ++q)
      if (patch[static_cast<size_t>(r.keys[q])] != patch[static_cast<size_t>(i)]) shared[static_cast<size_t>(r.keys[q])] = 1;
  }
  std::vector<int32_t> place(static_cast<size_t>(n) + 1, 0);
  pass.row.assign(static_cast<size_t>(n), 0);
  {
    std::vector<int64_t> fill(count.begin(), count.end());
    for (int round = 1; round >= 0; --round)
      for (int k = 1; k <= n; ++k) {
        const int i = forward_pass ? k : n + 1 - k;
        if (shared[static_cast<size_t>(i)] != round) continue;
        const size_t slot = static_cast<size_t>(patch[static_cast<size_t>(i)]) * (L + 1) + level[static_cast<size_t>(i)];
        const int64_t at = fill[slot]++;
        place[static_cast<size_t>(i)] = static_cast<int32_t>(at);
        pass.row[static_cast<size_t>(at)] = i;
      }
  }
  // The packed terms, in place order, reading places.
  pass.start.assign(static_cast<size_t>(n) + 1, 0);
  pass.head.assign(static_cast<size_t>(n), 0.0);
  pass.keep.assign(static_cast<size_t>(n), 0);
  for (int k = 0; k < n; ++k) {
    const sparse_rows::RowTerms t = pass_terms(F, pass.row[static_cast<size_t>(k)], forward_pass);
    pass.start[static_cast<size_t>(k) + 1] = pass.start[static_cast<size_t>(k)] + std::max(0, t.last - t.first + 1);
  }
  pass.columns.resize(static_cast<size_t>(pass.start[static_cast<size_t>(n)]));
  pass.values.resize(pass.columns.size());
  for (int k = 0; k < n; ++k) {
    const int i = pass.row[static_cast<size_t>(k)];
    const LDVector& r = F.row(i);
    const sparse_rows::RowTerms t = pass_terms(F, i, forward_pass);
    pass.head[static_cast<size_t>(k)] = t.head;
    pass.keep[static_cast<size_t>(k)] = r.length == 0;
    int64_t at = pass.start[static_cast<size_t>(k)];
    for (int q = t.first; q <= t.last; ++q, ++at) {
      pass.columns[static_cast<size_t>(at)] = place[static_cast<size_t>(r.keys[q])];
      pass.values[static_cast<size_t>(at)] = r.values[q];
    }
  }
  // Waits: before level l of patch w, every other patch v it reads must have finished the
  // highest level it reads there (unless an earlier wait of w already covers it). The
  // estimate follows the levels: a level starts when its patch is free and the levels it
  // waits for ended (a wait later), and takes its rows' costs.
  pass.wait_start.assign(static_cast<size_t>(W) * L + 1, 0);
  pass.waits.clear();
  std::vector<int32_t> waited(static_cast<size_t>(W)), need(static_cast<size_t>(W)),
      need_level(static_cast<size_t>(W));
  std::vector<int64_t> finish(static_cast<size_t>(W) * (L + 1), 0), clock(static_cast<size_t>(W), 0);
  auto level_end = [&](int v, int l) -> int64_t& { return finish[static_cast<size_t>(v) * (L + 1) + l]; };
  auto ls = [&](int w, int l) { return pass.level_start[static_cast<size_t>(w) * (L + 1) + l]; };
  std::vector<std::vector<Wait>> per(static_cast<size_t>(W) * L);
  for (int w = 0; w < W; ++w) {
    std::fill(waited.begin(), waited.end(), 0);
    for (int l = 1; l <= L; ++l) {
      std::fill(need.begin(), need.end(), 0);
      std::fill(need_level.begin(), need_level.end(), 0);
      for (int64_t k = ls(w, l - 1); k < ls(w, l); ++k)
        for (int64_t q = pass.start[static_cast<size_t>(k)]; q < pass.start[static_cast<size_t>(k) + 1]; ++q) {
          const int32_t at = pass.columns[static_cast<size_t>(q)];
          const int j = pass.row[static_cast<size_t>(at)];
          const int v = patch[static_cast<size_t>(j)];
          if (v == w) continue;
          const int32_t rows = static_cast<int32_t>(at - ls(v, 0) + 1);
          need[static_cast<size_t>(v)] = std::max(need[static_cast<size_t>(v)], rows);
          need_level[static_cast<size_t>(v)] = std::max(need_level[static_cast<size_t>(v)], level[static_cast<size_t>(j)]);
        }
      for (int v = 0; v < W; ++v)
        if (need[static_cast<size_t>(v)] > waited[static_cast<size_t>(v)]) {
          per[static_cast<size_t>(w) * L + l - 1].push_back(Wait{v, need[static_cast<size_t>(v)], need_level[static_cast<size_t>(v)]});
          waited[static_cast<size_t>(v)] = need[static_cast<size_t>(v)];
        }
    }
  }
  for (size_t s = 0; s < per.size(); ++s) {
    pass.waits.insert(pass.waits.end(), per[s].begin(), per[s].end());
    pass.wait_start[s + 1] = static_cast<int64_t>(pass.waits.size());
  }
  // Levels in the order they can run: level l of every patch after level l-1 of all.
  int64_t serial = 0;
  for (int l = 1; l <= L; ++l)
    for (int w = 0; w < W; ++w) {
      int64_t t = clock[static_cast<size_t>(w)];
      for (const Wait& x : per[static_cast<size_t>(w) * L + l - 1])
        t = std::max(t, level_end(x.worker, x.level) + wait_cost);
      int64_t cost = 0;
      for (int64_t k = ls(w, l - 1); k < ls(w, l); ++k)
        cost += pass.start[static_cast<size_t>(k) + 1] - pass.start[static_cast<size_t>(k)] + row_cost;
      serial += cost;
      clock[static_cast<size_t>(w)] = level_end(w, l) = t + cost;
    }
  const int64_t team = *std::max_element(clock.begin(), clock.end());
  estimate_ = std::max(estimate_, static_cast<double>(team) / static_cast<double>(std::max<int64_t>(serial, 1)));
}

uint64_t TeamTriangles::next_mark() const {
  if (++epoch_ == 0) {
    for (int w = 0; w < workers_; ++w) progress_[w].value.store(0, std::memory_order_relaxed);
    epoch_ = 1;
  }
  return static_cast<uint64_t>(epoch_) << 32;
}

void TeamTriangles::serve(const Pass& pass, int w, uint64_t mark, const Sides& sides) const {
  if (sides.b_by_place)
    serve_rows<true>(pass, w, mark, sides);
  else
    serve_rows<false>(pass, w, mark, sides);
}

template <bool by_place>
void TeamTriangles::serve_rows(const Pass& pass, int w, uint64_t mark, const Sides& sides) const {
  const int L = pass.levels;
  const int64_t* ls = pass.level_start.data() + static_cast<size_t>(w) * (L + 1);
  const int64_t* start = pass.start.data();
  const int32_t* columns = pass.columns.data();
  const double* values = pass.values.data();
  double* y = sides.y;
  const double* b = sides.b;
  double* x = sides.x;
  std::atomic<uint64_t>& mine = progress_[w].value;
  for (int l = 1; l <= L; ++l) {
    const Wait* wait = pass.waits.data() + pass.wait_start[static_cast<size_t>(w) * L + l - 1];
    const Wait* end = pass.waits.data() + pass.wait_start[static_cast<size_t>(w) * L + l];
    for (; wait != end; ++wait) {
      const uint64_t want = mark | static_cast<uint64_t>(wait->rows);
      // The rows done so far are published before any wait, so that no two workers wait
      // for each other's unpublished rows.
      mine.store(mark | static_cast<uint64_t>(ls[l - 1] - ls[0]), std::memory_order_release);
      progress_wait::until(progress_[wait->worker].value, want);
    }
    for (int64_t k = ls[l - 1]; k < ls[l]; ++k) {
      const int i = pass.row[static_cast<size_t>(k)];
      if (pass.keep[static_cast<size_t>(k)]) {
        x[k] = y[i];
        continue;
      }
      const long double s = sparse_rows::packed_sum(start, columns, values, k, x);
      const double bk = by_place ? b[k] : b[i];
      x[k] = static_cast<double>(pass.head[static_cast<size_t>(k)] * (bk - s));
      if ((k - ls[0] + 1) % publish_rows == 0)
        mine.store(mark | static_cast<uint64_t>(k - ls[0] + 1), std::memory_order_release);
    }
    mine.store(mark | static_cast<uint64_t>(ls[l] - ls[0]), std::memory_order_release);
  }
  // The patch's results to their rows (only this worker reads or writes them in y and b).
  if (sides.scatter)
    for (int64_t k = ls[0]; k < ls[L]; ++k) y[pass.row[static_cast<size_t>(k)]] = x[k];
}

void TeamTriangles::run(const Pass& pass, double* y, const double* b, ServiceThreadVector* team) const {
  struct Record {
    const TeamTriangles* self;
    const Pass* pass;
    double* y;
    const double* b;
    uint64_t mark;
  };
  Record record{this, &pass, y, b, next_mark()};
  ServiceKernel kernel = [](void* data, int, int, int worker, ThreadIndex) {
    const Record& r = *static_cast<Record*>(data);
    if (worker >= 1 && worker <= r.self->workers_)
      r.self->serve(*r.pass, worker - 1, r.mark, Sides{r.y, r.b, false, r.self->work_.data(), true});
  };
  team->parallel_service(kernel, &record, workers_, "TeamTriangles::run");
}

void TeamTriangles::forward(double* y, const double* b, ServiceThreadVector* team) const {
  run(pass_[0], y, b, team);
}

void TeamTriangles::backward(double* y, const double* b, ServiceThreadVector* team) const {
  run(pass_[1], y, b, team);
}

void TeamTriangles::release_product() {
  product_ = Product();
  forward_place_.clear();
  backward_work_.clear();
  product_work_.clear();
}

bool TeamTriangles::bind_product(const SparseMatrix& A) {
  release_product();
  const int n = n_;
  if (workers_ < 2 || A.nrows() != n || A.ncols() != n) return false;
  const Pass& forward_pass = pass_[0];
  const Pass& backward_pass = pass_[1];
  std::vector<int32_t> place(static_cast<size_t>(n) + 1, 0);
  for (int k = 0; k < n; ++k) place[static_cast<size_t>(backward_pass.row[static_cast<size_t>(k)])] = k;
  Product p;
  p.start.assign(static_cast<size_t>(n) + 1, 0);
  for (int k = 0; k < n; ++k)
    p.start[static_cast<size_t>(k) + 1] =
        p.start[static_cast<size_t>(k)] + A.row(forward_pass.row[static_cast<size_t>(k)]).length;
  p.columns.resize(static_cast<size_t>(p.start[static_cast<size_t>(n)]));
  p.values.resize(p.columns.size());
  for (int k = 0; k < n; ++k) {
    const LDVector& r = A.row(forward_pass.row[static_cast<size_t>(k)]);
    int64_t at = p.start[static_cast<size_t>(k)];
    for (int e = 1; e <= r.length; ++e, ++at) {
      const int c = r.keys[e];
      if (c < 1 || c > n) return false;
      p.columns[static_cast<size_t>(at)] = place[static_cast<size_t>(c)];
      p.values[static_cast<size_t>(at)] = r.values[e];
    }
  }
  product_ = std::move(p);
  forward_place_.assign(static_cast<size_t>(n) + 1, 0);
  for (int k = 0; k < n; ++k) forward_place_[static_cast<size_t>(forward_pass.row[static_cast<size_t>(k)])] = k;
  backward_work_.assign(static_cast<size_t>(n), 0.0);
  product_work_.assign(static_cast<size_t>(n), 0.0);
  return true;
}

void TeamTriangles::serve_split(int w, uint64_t backward_mark, uint64_t forward_mark, double* y,
                                const double* b, bool scatter) const {
  const Pass& backward_pass = pass_[1];
  const Pass& forward_pass = pass_[0];
  double* up = backward_work_.data();
  serve_rows<false>(backward_pass, w, backward_mark, Sides{y, b, false, up, false});
  // Every patch's backward rows before any product row reads them: a worker that has gone on
  // to the forward pass shows a higher mark.
  const int L = backward_pass.levels;
  for (int v = 0; v < workers_; ++v) {
    if (v == w) continue;
    const int64_t* ls = backward_pass.level_start.data() + static_cast<size_t>(v) * (L + 1);
    progress_wait::until(progress_[v].value, backward_mark | static_cast<uint64_t>(ls[L] - ls[0]));
  }
  // A's rows of this patch, in the forward places, as the product forms each row's sum.
  const int F = forward_pass.levels;
  const int64_t* fs = forward_pass.level_start.data() + static_cast<size_t>(w) * (F + 1);
  const int64_t* start = product_.start.data();
  const int32_t* columns = product_.columns.data();
  const double* values = product_.values.data();
  double* t = product_work_.data();
  for (int64_t k = fs[0]; k < fs[F]; ++k)
    t[k] = static_cast<double>(sparse_rows::packed_sum(start, columns, values, k, up));
  serve_rows<true>(forward_pass, w, forward_mark, Sides{y, t, true, work_.data(), scatter});
}

void TeamTriangles::gather(double* y, int first, int last) const {
  const int32_t* place = forward_place_.data();
  const double* x = work_.data();
  for (int i = first; i <= last; ++i) y[i] = x[place[i]];
}

void TeamTriangles::split_product(double* y, const double* b, ServiceThreadVector* team,
                                  bool scatter) const {
  struct Record {
    const TeamTriangles* self;
    double* y;
    const double* b;
    uint64_t backward_mark, forward_mark;
    bool scatter;
  };
  // Two marks, the forward one above the backward one (taken again after a wrap).
  uint64_t first = next_mark(), second = next_mark();
  if (second < first) {
    first = next_mark();
    second = next_mark();
  }
  Record record{this, y, b, first, second, scatter};
  ServiceKernel kernel = [](void* data, int, int, int worker, ThreadIndex) {
    const Record& r = *static_cast<Record*>(data);
    if (worker >= 1 && worker <= r.self->workers_)
      r.self->serve_split(worker - 1, r.backward_mark, r.forward_mark, r.y, r.b, r.scatter);
  };
  team->parallel_service(kernel, &record, workers_, "TeamTriangles::split_product");
}

// The symmetric factor's triangular solves by patches on the team: the patches, the levels,
// the packed terms, the waits between patches and the estimate that decides whether the team
// form serves.
#include "sparse/TeamTriangles.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <type_traits>

#include "sparse/HookedProduct.h"
#include "sparse/ProgressWait.h"
#include "sparse/RowGroups.h"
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
// a level per anti-diagonal) would make every worker wait at every level. A mesh's factor of
// 18,762 rows has 22 levels (106 rows per worker and level on 8 workers): its patches and
// their one-service split product halve its iteration, where the level schedules it fell
// back to were no faster than the serial solves.
constexpr int64_t min_level_rows = 64;
// Places between a row whose right side (by rows) is fetched and the row being summed, and
// rows between a gathered row whose place is fetched and the row being copied.
constexpr int64_t side_ahead = 16;
constexpr int gather_ahead = 32;
// Rows of the search's queue between a row whose pairs are fetched and the row being read.
constexpr size_t search_ahead = 8;

// r + beta b at row i as DVector::zaxpy forms it: widened, summed in extended precision,
// rounded once.
[[gnu::always_inline]] inline double direction_value(const double* r, const double* b,
                                                     long double beta, int i) {
  return static_cast<double>(static_cast<long double>(r[i]) +
                             beta * static_cast<long double>(b[i]));
}

// Runs body(first, last) over the rows 1..n in the team's chunks, which any of its threads
// may take (on the caller without a team).
template <class Body>
void by_rows(ServiceThreadVector* team, int n, Body&& body) {
  using B = std::remove_reference_t<Body>;
  ServiceKernel kernel = [](void* data, int first, int last, int, ThreadIndex) {
    (*static_cast<B*>(data))(first, last);
  };
  ServiceThreadVector::run_shared(team, kernel, &body, n, "TeamTriangles::build");
}

// Runs body(t) for the items t = 0..count-1, item t on the team's worker t % size + 1 (all on
// the caller without a team).
template <class Body>
void by_items(ServiceThreadVector* team, int count, Body&& body) {
  const int size = vector_ops::team_size(team);
  if (size < 2) {
    for (int t = 0; t < count; ++t) body(t);
    return;
  }
  using B = std::remove_reference_t<Body>;
  struct Record {
    B* body;
    int count, size;
  } record{&body, count, size};
  ServiceKernel kernel = [](void* data, int, int, int worker, ThreadIndex) {
    const Record& r = *static_cast<Record*>(data);
    for (int t = worker - 1; t < r.count; t += r.size) (*r.body)(t);
  };
  team->parallel_service(kernel, &record, size, "TeamTriangles::build");
}

}  // namespace

// F's pattern copied into contiguous arrays once, with the range of each pass's terms in
// every row: the build walks the rows many times, and F's rows lie scattered on the heap.
// Row i's terms are those the serial solves read: forward the pairs before its pivot (the
// first pair at or after the diagonal), backward those after the backward pivot.
struct TeamTriangles::Builder {
  const SparseMatrix& F;
  ServiceThreadVector* team;
  int n;
  int W;
  std::vector<int64_t> start;  // row i's pairs: [start[i], start[i+1])
  UninitVector<int32_t> keys;  // sized unset: copy_rows writes every pair on the team
  UninitVector<int64_t> term_begin[2], term_end[2];  // pass p's terms of row i (1..n)
  bool ascending = true;  // every row's columns strictly ascending
  bool symmetric = true;  // every row ascending, and (i, c) stored wherever (c, i) is
  int64_t below = 0, above = 0;  // pairs (i, c) with c < i, with c > i
  std::vector<int32_t> patch;
  std::vector<int32_t> level[2];  // level[p][1..n] in solve order
  int levels[2] = {0, 0};
  std::vector<uint8_t> shared[2];  // rows that another patch reads in the pass
  std::vector<uint8_t> reader[2];  // rows that read another patch's rows in the pass
  std::vector<int32_t> place[2];   // row i's place in the pass
  // Worker w's waits of pass p, level by level: wait_ends[p][w][l] ends level l's.
  std::vector<std::vector<Wait>> waits[2];
  std::vector<std::vector<int64_t>> wait_ends[2];

  Builder(const SparseMatrix& F, ServiceThreadVector* team, int workers)
      : F(F), team(team), n(F.nrows()), W(workers) {
    for (int p = 0; p < 2; ++p) {
      waits[p].resize(static_cast<size_t>(W));
      wait_ends[p].resize(static_cast<size_t>(W));
    }
  }

  // Copies the pattern; false when a column is not a row or a non-empty row lacks its pivot.
  bool copy_rows();
  // mirrored: every pair above the diagonal is known to have its mirror.
  void check_symmetry(bool mirrored);
  // Levels of pass p in solve order (forward a row reads rows below it, backward above).
  void solve_levels(int p);
  // The patches: breadth first over the pattern (both directions), the order cut into pieces
  // of equal cost.
  void cut_patches();
  void mark_shared();
  // Pass p's places (patch by patch, each patch level by level, each level in solve order)
  // and its terms' starts.
  void lay_out(Pass& pass, int p);
  // Pass p's terms of places first..last: the places they read.
  void pack(Pass& pass, int p, int first, int last) const;
  // Pass p's waits of worker w: before level l of patch w, every other patch v it reads must
  // have finished the highest level it reads there (unless an earlier wait of w already
  // covers it).
  void find_waits(const Pass& pass, int p, int w);
  // The waits into the pass, and its estimate: a level starts when its patch is free and the
  // levels it waits for ended (a wait later), and takes its rows' costs.
  double finish(Pass& pass, int p);
};

bool TeamTriangles::Builder::copy_rows() {
  start.assign(static_cast<size_t>(n) + 2, 0);
  for (int i = 1; i <= n; ++i) start[static_cast<size_t>(i) + 1] = start[static_cast<size_t>(i)] + F.row(i).length;
  keys.resize(static_cast<size_t>(start[static_cast<size_t>(n) + 1]));
  for (int p = 0; p < 2; ++p) {
    term_begin[p].resize(static_cast<size_t>(n) + 1);
    term_end[p].resize(static_cast<size_t>(n) + 1);
    term_begin[p][0] = term_end[p][0] = 0;
  }
  std::atomic<bool> bad{false}, unordered{false};
  std::atomic<int64_t> lower_pairs{0}, upper_pairs{0};
  by_rows(team, n, [&](int first, int last) {
    bool refused = false, out_of_order = false;
    int64_t lower = 0, upper = 0;
    for (int i = first; i <= last; ++i) {
      const LDVector& r = F.row(i);
      const int64_t s = start[static_cast<size_t>(i)];
      int previous = 0;
      for (int q = 1; q <= r.length; ++q) {
        const int c = r.keys[q];
        if (c < 1 || c > n) refused = true;
        if (c <= previous) out_of_order = true;
        previous = c;
        lower += c < i;
        upper += c > i;
        keys[static_cast<size_t>(s + q - 1)] = c;
      }
      const sparse_rows::RowTerms f = sparse_rows::cholesky_forward_terms(r, i);
      const sparse_rows::RowTerms b = sparse_rows::cholesky_backward_terms(r, i);
      if (f.state == sparse_rows::RowTerms::no_pivot) refused = true;
      // Positions first..last are the pairs s + first - 1 .. s + last - 1.
      term_begin[0][static_cast<size_t>(i)] = s + f.first - 1;
      term_end[0][static_cast<size_t>(i)] = s + std::max(f.first - 1, f.last);
      term_begin[1][static_cast<size_t>(i)] = s + b.first - 1;
      term_end[1][static_cast<size_t>(i)] = s + std::max(b.first - 1, b.last);
    }
    if (refused) bad.store(true, std::memory_order_relaxed);
    if (out_of_order) unordered.store(true, std::memory_order_relaxed);
    lower_pairs.fetch_add(lower, std::memory_order_relaxed);
    upper_pairs.fetch_add(upper, std::memory_order_relaxed);
  });
  ascending = !unordered.load(std::memory_order_relaxed);
  symmetric = ascending;
  below = lower_pairs.load(std::memory_order_relaxed);
  above = upper_pairs.load(std::memory_order_relaxed);
  return !bad.load(std::memory_order_relaxed);
}

void TeamTriangles::Builder::check_symmetry(bool mirrored) {
  // As many pairs below the diagonal as above it, and a mirror below for every pair above:
  // the mirrors then are all the pairs below.
  if (!symmetric || below != above) {
    symmetric = false;
    return;
  }
  if (mirrored) return;
  std::atomic<bool> lacking{false};
  by_rows(team, n, [&](int first, int last) {
    for (int i = first; i <= last; ++i)
      for (int64_t q = start[static_cast<size_t>(i)]; q < start[static_cast<size_t>(i) + 1]; ++q) {
        const int c = keys[static_cast<size_t>(q)];
        if (c <= i) continue;
        const int32_t* b = keys.data() + start[static_cast<size_t>(c)];
        const int32_t* e = keys.data() + start[static_cast<size_t>(c) + 1];
        if (!std::binary_search(b, e, i)) {
          lacking.store(true, std::memory_order_relaxed);
          return;
        }
      }
  });
  symmetric = !lacking.load(std::memory_order_relaxed);
}

void TeamTriangles::Builder::solve_levels(int p) {
  const bool forward_pass = p == 0;
  std::vector<int32_t>& lv = level[p];
  lv.assign(static_cast<size_t>(n) + 1, 0);
  const int64_t* b = term_begin[p].data();
  const int64_t* e = term_end[p].data();
  const int32_t* k = keys.data();
  int top = 0;
  for (int s = 1; s <= n; ++s) {
    const int i = forward_pass ? s : n + 1 - s;
    int l = 0;
    for (int64_t q = b[i]; q < e[i]; ++q) l = std::max(l, lv[static_cast<size_t>(k[q])]);
    lv[static_cast<size_t>(i)] = l + 1;
    top = std::max(top, l + 1);
  }
  levels[p] = top;
}

void TeamTriangles::Builder::cut_patches() {
  std::vector<int32_t> order;
  order.reserve(static_cast<size_t>(n));
  std::vector<uint8_t> seen(static_cast<size_t>(n) + 1, 0);
  // The neighbours of a row, in the order the search meets them: the rows above it that
  // store it, its own pairs, then the rows below it that store it. In a symmetric pattern of
  // ascending rows those are its own pairs, each first met in its row's order; else they
  // are listed apart.
  std::vector<int64_t> degree;
  std::vector<int32_t> adjacent;
  const int32_t* next = keys.data();
  const int64_t* next_start = start.data();
  if (!symmetric) {
    degree.assign(static_cast<size_t>(n) + 2, 0);
    for (int i = 1; i <= n; ++i)
      for (int64_t q = start[static_cast<size_t>(i)]; q < start[static_cast<size_t>(i) + 1]; ++q) {
        const int c = keys[static_cast<size_t>(q)];
        if (c == i) continue;
        ++degree[static_cast<size_t>(i) + 1];
        ++degree[static_cast<size_t>(c) + 1];
      }
    for (int i = 1; i <= n + 1; ++i) degree[static_cast<size_t>(i)] += degree[i - 1];
    adjacent.resize(static_cast<size_t>(degree[static_cast<size_t>(n) + 1]));
    std::vector<int64_t> fill(degree.begin(), degree.end());
    for (int i = 1; i <= n; ++i)
      for (int64_t q = start[static_cast<size_t>(i)]; q < start[static_cast<size_t>(i) + 1]; ++q) {
        const int c = keys[static_cast<size_t>(q)];
        if (c == i) continue;
        adjacent[static_cast<size_t>(fill[static_cast<size_t>(i)]++)] = c;
        adjacent[static_cast<size_t>(fill[static_cast<size_t>(c)]++)] = i;
      }
    next = adjacent.data();
    next_start = degree.data();
  }
  for (int s = 1; s <= n; ++s) {
    if (seen[static_cast<size_t>(s)]) continue;
    seen[static_cast<size_t>(s)] = 1;
    size_t head_at = order.size();
    order.push_back(s);
    while (head_at < order.size()) {
      // The search meets the rows in no memory order: the pairs of a row queued a few places
      // ahead are fetched while the rows before it are read.
      if (head_at + search_ahead < order.size())
        __builtin_prefetch(next + next_start[order[head_at + search_ahead]]);
      const int u = order[head_at++];
      for (int64_t q = next_start[u]; q < next_start[u + 1]; ++q) {
        const int v = next[q];
        if (v != u && !seen[static_cast<size_t>(v)]) {
          seen[static_cast<size_t>(v)] = 1;
          order.push_back(v);
        }
      }
    }
  }
  // A row costs its pairs and row_cost.
  const int64_t total = start[static_cast<size_t>(n) + 1] + row_cost * n;
  patch.assign(static_cast<size_t>(n) + 1, 0);
  int64_t done = 0;
  for (int i : order) {
    const int64_t c = start[static_cast<size_t>(i) + 1] - start[static_cast<size_t>(i)] + row_cost;
    patch[static_cast<size_t>(i)] = static_cast<int32_t>(
        std::min<int64_t>(W - 1, (done + c / 2) * W / std::max<int64_t>(total, 1)));
    done += c;
  }
}

void TeamTriangles::Builder::mark_shared() {
  for (int p = 0; p < 2; ++p) {
    shared[p].assign(static_cast<size_t>(n) + 1, 0);
    reader[p].assign(static_cast<size_t>(n) + 1, 0);
  }
  by_rows(team, n, [&](int first, int last) {
    for (int p = 0; p < 2; ++p) {
      uint8_t* mark = shared[p].data();
      for (int i = first; i <= last; ++i) {
        const int own = patch[static_cast<size_t>(i)];
        uint8_t reads = 0;
        for (int64_t q = term_begin[p][static_cast<size_t>(i)]; q < term_end[p][static_cast<size_t>(i)]; ++q) {
          const int c = keys[static_cast<size_t>(q)];
          if (patch[static_cast<size_t>(c)] != own) {
            std::atomic_ref<uint8_t>(mark[c]).store(1, std::memory_order_relaxed);
            reads = 1;
          }
        }
        reader[p][static_cast<size_t>(i)] = reads;
      }
    }
  });
}

void TeamTriangles::Builder::lay_out(Pass& pass, int p) {
  const bool forward_pass = p == 0;
  const int L = levels[p];
  const std::vector<int32_t>& lv = level[p];
  pass.levels = L;
  pass.level_start.assign(static_cast<size_t>(W) * (L + 1), 0);
  std::vector<int64_t> count(static_cast<size_t>(W) * (L + 1) + 1, 0);
  for (int i = 1; i <= n; ++i)
    ++count[static_cast<size_t>(patch[static_cast<size_t>(i)]) * (L + 1) + lv[static_cast<size_t>(i)] + 1];
  // count[w*(L+1)+l+1] rows of patch w at level l; prefix sums give the level starts (level 0
  // is empty, so ls[w*(L+1)] is the patch's start).
  for (size_t s = 1; s < count.size(); ++s) count[s] += count[s - 1];
  for (size_t s = 0; s < pass.level_start.size(); ++s) pass.level_start[s] = count[s + 1];
  // In each level the rows that read no other patch come first, and the level's waits come
  // after them: a worker that has fallen a little behind its neighbours (a slower core, a
  // moment taken by another task) catches up while it solves them. Among both kinds the
  // rows that other patches read come first, so that the patches waiting for them are
  // released early in the level.
  place[p].assign(static_cast<size_t>(n) + 1, 0);
  pass.row.assign(static_cast<size_t>(n), 0);
  pass.wait_place.assign(static_cast<size_t>(W) * (L + 1), 0);
  for (int round = 0; round < 4; ++round) {
    const uint8_t reads = round >= 2, read = round % 2 == 0;
    for (int k = 1; k <= n; ++k) {
      const int i = forward_pass ? k : n + 1 - k;
      if (reader[p][static_cast<size_t>(i)] != reads || shared[p][static_cast<size_t>(i)] != read) continue;
      const size_t slot = static_cast<size_t>(patch[static_cast<size_t>(i)]) * (L + 1) + lv[static_cast<size_t>(i)];
      const int64_t at = count[slot]++;
      place[p][static_cast<size_t>(i)] = static_cast<int32_t>(at);
      pass.row[static_cast<size_t>(at)] = i;
    }
    // After the rows that read no other patch: where each level's reading rows begin.
    if (round == 1)
      for (size_t slot = 0; slot < pass.wait_place.size(); ++slot) pass.wait_place[slot] = count[slot];
  }
  pass.start.assign(static_cast<size_t>(n) + 1, 0);
  for (int k = 0; k < n; ++k) {
    const size_t i = static_cast<size_t>(pass.row[static_cast<size_t>(k)]);
    pass.start[static_cast<size_t>(k) + 1] = pass.start[static_cast<size_t>(k)] + term_end[p][i] - term_begin[p][i];
  }
  pass.columns.resize(static_cast<size_t>(pass.start[static_cast<size_t>(n)]));
  pass.values.resize(pass.columns.size());
  pass.head.resize(static_cast<size_t>(n));
  pass.keep.resize(static_cast<size_t>(n));
}

void TeamTriangles::Builder::pack(Pass& pass, int p, int first, int last) const {
  const int32_t* at_place = place[p].data();
  for (int k = first; k <= last; ++k) {
    const size_t i = static_cast<size_t>(pass.row[static_cast<size_t>(k)]);
    pass.keep[static_cast<size_t>(k)] = start[i + 1] == start[i];
    int64_t to = pass.start[static_cast<size_t>(k)];
    for (int64_t q = term_begin[p][i]; q < term_end[p][i]; ++q, ++to)
      pass.columns[static_cast<size_t>(to)] = at_place[keys[static_cast<size_t>(q)]];
  }
}

void TeamTriangles::Builder::find_waits(const Pass& pass, int p, int w) {
  const int L = pass.levels;
  const std::vector<int32_t>& lv = level[p];
  auto ls = [&](int v, int l) { return pass.level_start[static_cast<size_t>(v) * (L + 1) + l]; };
  std::vector<Wait>& list = waits[p][static_cast<size_t>(w)];
  std::vector<int64_t>& ends = wait_ends[p][static_cast<size_t>(w)];
  list.clear();
  ends.assign(static_cast<size_t>(L) + 1, 0);
  std::vector<int32_t> waited(static_cast<size_t>(W), 0), need(static_cast<size_t>(W)),
      need_level(static_cast<size_t>(W));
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
        need_level[static_cast<size_t>(v)] = std::max(need_level[static_cast<size_t>(v)], lv[static_cast<size_t>(j)]);
      }
    for (int v = 0; v < W; ++v)
      if (need[static_cast<size_t>(v)] > waited[static_cast<size_t>(v)]) {
        list.push_back(Wait{v, need[static_cast<size_t>(v)], need_level[static_cast<size_t>(v)]});
        waited[static_cast<size_t>(v)] = need[static_cast<size_t>(v)];
      }
    ends[static_cast<size_t>(l)] = static_cast<int64_t>(list.size());
  }
}

double TeamTriangles::Builder::finish(Pass& pass, int p) {
  const int L = pass.levels;
  // Worker by worker, each level by level.
  pass.wait_start.assign(static_cast<size_t>(W) * L + 1, 0);
  pass.waits.clear();
  for (int w = 0; w < W; ++w) {
    const int64_t base = static_cast<int64_t>(pass.waits.size());
    const std::vector<Wait>& list = waits[p][static_cast<size_t>(w)];
    pass.waits.insert(pass.waits.end(), list.begin(), list.end());
    for (int l = 1; l <= L; ++l)
      pass.wait_start[static_cast<size_t>(w) * L + l] = base + wait_ends[p][static_cast<size_t>(w)][static_cast<size_t>(l)];
  }
  std::vector<int64_t> ended(static_cast<size_t>(W) * (L + 1), 0), clock(static_cast<size_t>(W), 0);
  auto level_end = [&](int v, int l) -> int64_t& { return ended[static_cast<size_t>(v) * (L + 1) + l]; };
  auto ls = [&](int w, int l) { return pass.level_start[static_cast<size_t>(w) * (L + 1) + l]; };
  // Levels in the order they can run: level l of every patch after level l-1 of all.
  int64_t serial = 0;
  for (int l = 1; l <= L; ++l)
    for (int w = 0; w < W; ++w) {
      // The level's rows from first to last: their terms and row_cost each; the waits come
      // after the rows that read no other patch.
      auto cost = [&](int64_t first, int64_t last) {
        return pass.start[static_cast<size_t>(last)] - pass.start[static_cast<size_t>(first)] + row_cost * (last - first);
      };
      const int64_t first = ls(w, l - 1), last = ls(w, l);
      const int64_t middle = pass.wait_place[static_cast<size_t>(w) * (L + 1) + l];
      int64_t t = clock[static_cast<size_t>(w)] + cost(first, middle);
      const size_t s = static_cast<size_t>(w) * L + l - 1;
      for (int64_t x = pass.wait_start[s]; x < pass.wait_start[s + 1]; ++x) {
        const Wait& wait = pass.waits[static_cast<size_t>(x)];
        t = std::max(t, level_end(wait.worker, wait.level) + wait_cost);
      }
      serial += cost(first, last);
      clock[static_cast<size_t>(w)] = level_end(w, l) = t + cost(middle, last);
    }
  const int64_t team_time = *std::max_element(clock.begin(), clock.end());
  return static_cast<double>(team_time) / static_cast<double>(std::max<int64_t>(serial, 1));
}

void TeamTriangles::clear() {
  n_ = workers_ = 0;
  ascending_ = false;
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

void TeamTriangles::build_pattern(const SparseMatrix& F, int workers, ServiceThreadVector* builder,
                                  bool mirrored, const Beside& beside) {
  clear();
  ServiceThreadVector* team = vector_ops::team_size(builder) > 1 ? builder : nullptr;
  const int size = std::max(1, vector_ops::team_size(team));
  // The caller's work where the cut leaves it no workers: on the team by itself.
  bool beside_done = !beside;
  auto run_beside = [&] {
    if (beside_done) return;
    beside_done = true;
    by_items(team, size, [&](int t) { beside(t, size); });
  };
  const int n = F.nrows();
  if (workers < 2 || n < 2 * workers) {
    run_beside();
    return;
  }
  Builder b(F, team, workers);
  // The forward formula's pivot (the first pair at or after the diagonal) must exist in every
  // non-empty row (the serial solve raises for such a row), and every column must be a row.
  if (!b.copy_rows()) {
    run_beside();
    return;
  }
  b.check_symmetry(mirrored);
  // The levels of both passes and the patches at once (the caller's work on the workers
  // left); a deep factor is refused then.
  const int parts = beside_done ? 0 : size - 3;
  if (parts > 0) beside_done = true;
  by_items(team, 3 + std::max(0, parts), [&](int t) {
    if (t < 2)
      b.solve_levels(t);
    else if (t == 2)
      b.cut_patches();
    else
      beside(t - 3, parts);
  });
  run_beside();
  const int64_t levels = std::max(b.levels[0], b.levels[1]);
  if (levels * workers * min_level_rows > n) return;
  n_ = n;
  workers_ = workers;
  ascending_ = b.ascending;
  b.mark_shared();
  by_items(team, 2, [&](int p) { b.lay_out(pass_[p], p); });
  // Places 0..n-1 of both passes, then both passes' waits worker by worker (the values wait
  // for pack_values).
  by_rows(team, n, [&](int first, int last) {
    for (int p = 0; p < 2; ++p) b.pack(pass_[p], p, first - 1, last - 1);
  });
  by_items(team, 2 * workers, [&](int t) { b.find_waits(pass_[t / workers], t / workers, t % workers); });
  estimate_ = std::max(b.finish(pass_[0], 0), b.finish(pass_[1], 1));
  if (estimate_ > team_share) {
    clear();
    return;
  }
  work_.assign(static_cast<size_t>(n), 0.0);
  progress_ = std::make_unique<Progress[]>(static_cast<size_t>(workers));
}

void TeamTriangles::pack_values(const SparseMatrix& F, ServiceThreadVector* builder) {
  if (workers_ < 2 || F.nrows() != n_) return;
  ServiceThreadVector* team = vector_ops::team_size(builder) > 1 ? builder : nullptr;
  // Each row's places, so that F's rows are read in their order (they follow each other on
  // the heap), each row's terms written to its places.
  std::vector<int32_t> place[2];
  for (int p = 0; p < 2; ++p) place[p].resize(static_cast<size_t>(n_) + 1);
  by_rows(team, n_, [&](int first, int last) {
    for (int p = 0; p < 2; ++p)
      for (int k = first - 1; k < last; ++k)
        place[p][static_cast<size_t>(pass_[p].row[static_cast<size_t>(k)])] = k;
  });
  by_rows(team, n_, [&](int first, int last) {
    for (int i = first; i <= last; ++i) {
      const LDVector& r = F.row(i);
      for (int p = 0; p < 2; ++p) {
        Pass& pass = pass_[p];
        const size_t k = static_cast<size_t>(place[p][static_cast<size_t>(i)]);
        const sparse_rows::RowTerms t =
            p == 0 ? sparse_rows::cholesky_forward_terms(r, i) : sparse_rows::cholesky_backward_terms(r, i);
        pass.head[k] = t.head;
        const int64_t begin = pass.start[k];
        const int count = static_cast<int>(pass.start[k + 1] - begin);
        for (int q = 0; q < count; ++q) pass.values[static_cast<size_t>(begin + q)] = r.values[t.first + q];
      }
    }
  });
}

void TeamTriangles::build(const SparseMatrix& F, int workers, ServiceThreadVector* builder) {
  build_pattern(F, workers, builder);
  pack_values(F, builder);
}

bool TeamTriangles::same_layout(const TeamTriangles& other) const {
  if (n_ != other.n_ || workers_ != other.workers_ || estimate_ != other.estimate_) return false;
  auto same_bits = [](double x, double y) { return std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(y); };
  for (int p = 0; p < 2; ++p) {
    const Pass& a = pass_[p];
    const Pass& b = other.pass_[p];
    if (a.levels != b.levels || a.row != b.row || a.start != b.start || a.columns != b.columns ||
        a.keep != b.keep || a.level_start != b.level_start || a.wait_place != b.wait_place ||
        a.wait_start != b.wait_start ||
        a.waits.size() != b.waits.size() || a.values.size() != b.values.size() ||
        a.head.size() != b.head.size())
      return false;
    if (!std::equal(a.values.begin(), a.values.end(), b.values.begin(), same_bits) ||
        !std::equal(a.head.begin(), a.head.end(), b.head.begin(), same_bits))
      return false;
    for (size_t x = 0; x < a.waits.size(); ++x)
      if (a.waits[x].worker != b.waits[x].worker || a.waits[x].rows != b.waits[x].rows ||
          a.waits[x].level != b.waits[x].level)
        return false;
  }
  return true;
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
    serve_rows<Side::by_place>(pass, w, mark, sides);
  else
    serve_rows<Side::by_row>(pass, w, mark, sides);
}

template <TeamTriangles::Side side>
void TeamTriangles::serve_rows(const Pass& pass, int w, uint64_t mark, const Sides& sides) const {
  const int L = pass.levels;
  const int64_t* ls = pass.level_start.data() + static_cast<size_t>(w) * (L + 1);
  const int64_t* start = pass.start.data();
  const int32_t* columns = pass.columns.data();
  const double* values = pass.values.data();
  const double* head = pass.head.data();
  const uint8_t* keep = pass.keep.data();
  double* y = sides.y;
  const double* b = sides.b;
  double* x = sides.x;
  std::atomic<uint64_t>& mine = progress_[w].value;
  // Places first..last-1, all of one level: those read only rows of lower levels, so they are
  // summed in groups (row_groups), a group ending before a row that keeps its value.
  auto rows = [&](int64_t first, int64_t last) {
    constexpr int G = row_groups::group_rows;
    row_groups::Span r[G];
    for (int64_t k = first; k < last;) {
      // The right side by rows lies in no memory order, written last by other workers: the
      // rows a few groups ahead are fetched while this group is summed.
      if constexpr (side == Side::by_row || side == Side::direction) {
        const int64_t ahead = k + side_ahead;
        if (ahead + G <= ls[L]) {
          for (int g = 0; g < G; ++g) {
            const int32_t i = pass.row[static_cast<size_t>(ahead + g)];
            __builtin_prefetch(b + i);
            if constexpr (side == Side::direction) __builtin_prefetch(sides.r + i);
          }
        }
      }
      int count = 0;
      while (count < G && k + count < last && !keep[k + count]) {
        r[count] = row_groups::packed(start, columns, values, k + count);
        ++count;
      }
      if (count == 0) {
        x[k] = y[pass.row[static_cast<size_t>(k)]];
        ++k;
        continue;
      }
      row_groups::sums(r, count, row_groups::Dense{x}, [&](int g, long double s) {
        const int64_t kg = k + g;
        double bk;
        if constexpr (side == Side::by_place)
          bk = b[kg];
        else if constexpr (side == Side::direction)
          bk = direction_value(sides.r, b, sides.beta, pass.row[static_cast<size_t>(kg)]);
        else
          bk = b[pass.row[static_cast<size_t>(kg)]];
        x[kg] = static_cast<double>(head[kg] * (bk - s));
      });
      // Published whenever the group passes a multiple of publish_rows.
      const int64_t done = k + count - ls[0];
      if (done / publish_rows != (k - ls[0]) / publish_rows)
        mine.store(mark | static_cast<uint64_t>(done), std::memory_order_release);
      k += count;
    }
  };
  const int64_t* wp = pass.wait_place.data() + static_cast<size_t>(w) * (L + 1);
  for (int l = 1; l <= L; ++l) {
    // The rows that read no other patch, then the waits, then the rows that do.
    rows(ls[l - 1], wp[l]);
    const Wait* wait = pass.waits.data() + pass.wait_start[static_cast<size_t>(w) * L + l - 1];
    const Wait* end = pass.waits.data() + pass.wait_start[static_cast<size_t>(w) * L + l];
    for (; wait != end; ++wait) {
      const uint64_t want = mark | static_cast<uint64_t>(wait->rows);
      // The rows done so far are published before any wait, so that no two workers wait
      // for each other's unpublished rows.
      mine.store(mark | static_cast<uint64_t>(wp[l] - ls[0]), std::memory_order_release);
      progress_wait::until(progress_[wait->worker].value, want);
    }
    rows(wp[l], ls[l]);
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

bool TeamTriangles::bind_product(const SparseMatrix& A, ServiceThreadVector* team) {
  release_product();
  const int n = n_;
  if (workers_ < 2 || A.nrows() != n || A.ncols() != n) return false;
  const Pass& forward_pass = pass_[0];
  const Pass& backward_pass = pass_[1];
  const int32_t* forward_rows = forward_pass.row.data();
  const int32_t* backward_rows = backward_pass.row.data();
  std::vector<int32_t> place(static_cast<size_t>(n) + 1, 0);
  std::vector<int32_t> forward_place(static_cast<size_t>(n) + 1, 0);
  Product p;
  p.start.assign(static_cast<size_t>(n) + 1, 0);
  // The places of each row; then, row by row, each place's row length, which the sums below
  // make the starts. A's rows are read in their order throughout (the places' rows lie in
  // no memory order): each row's pairs are written to its place's stretch of the arrays.
  auto places = [&](int first, int last, int) {
    for (int k = first - 1; k < last; ++k) {
      place[static_cast<size_t>(backward_rows[k])] = k;
      forward_place[static_cast<size_t>(forward_rows[k])] = k;
    }
  };
  sparse_products::run(team, n, "TeamTriangles::bind_product", places);
  auto lengths = [&](int first, int last, int) {
    for (int i = first; i <= last; ++i)
      p.start[static_cast<size_t>(forward_place[static_cast<size_t>(i)]) + 1] = A.row(i).length;
  };
  sparse_products::run(team, n, "TeamTriangles::bind_product", lengths);
  for (int k = 0; k < n; ++k) p.start[static_cast<size_t>(k) + 1] += p.start[static_cast<size_t>(k)];
  p.columns.resize(static_cast<size_t>(p.start[static_cast<size_t>(n)]));
  p.values.resize(p.columns.size());
  std::atomic<bool> outside{false};
  auto copy = [&](int first, int last, int) {
    int32_t* columns = p.columns.data();
    double* values = p.values.data();
    const int32_t* to_place = place.data();
    for (int i = first; i <= last; ++i) {
      const LDVector& r = A.row(i);
      int64_t at = p.start[static_cast<size_t>(forward_place[static_cast<size_t>(i)])];
      for (int e = 1; e <= r.length; ++e, ++at) {
        const int c = r.keys[e];
        if (c < 1 || c > n) {
          outside.store(true, std::memory_order_relaxed);
          return;
        }
        columns[at] = to_place[c];
        values[at] = r.values[e];
      }
    }
  };
  sparse_products::run(team, n, "TeamTriangles::bind_product", copy);
  if (outside.load(std::memory_order_relaxed)) return false;
  product_ = std::move(p);
  forward_place_ = std::move(forward_place);
  backward_work_.assign(static_cast<size_t>(n), 0.0);
  product_work_.assign(static_cast<size_t>(n), 0.0);
  return true;
}

void TeamTriangles::serve_split(int w, uint64_t backward_mark, uint64_t forward_mark,
                                const Sides& sides) const {
  const Pass& backward_pass = pass_[1];
  const Pass& forward_pass = pass_[0];
  double* up = backward_work_.data();
  double* y = sides.y;
  const bool scatter = sides.scatter;
  const Sides backward_sides{y, sides.b, false, up, false, sides.r, sides.beta};
  if (sides.r)
    serve_rows<Side::direction>(backward_pass, w, backward_mark, backward_sides);
  else
    serve_rows<Side::by_row>(backward_pass, w, backward_mark, backward_sides);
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
  row_groups::each_sum(
      fs[0], fs[F] - 1,
      [&](int64_t k) { return row_groups::packed(start, columns, values, k); },
      row_groups::Dense{up}, [t](int64_t k, long double s) { t[k] = static_cast<double>(s); });
  serve_rows<Side::by_place>(forward_pass, w, forward_mark, Sides{y, t, true, work_.data(), scatter});
}

void TeamTriangles::gather(double* y, int first, int last) const {
  const int32_t* place = forward_place_.data();
  const double* x = work_.data();
  // The places lie in no row order: those a little ahead are fetched.
  for (int i = first; i <= last; ++i) {
    if (i + gather_ahead <= last) __builtin_prefetch(x + place[i + gather_ahead]);
    y[i] = x[place[i]];
  }
}

void TeamTriangles::split_product(double* y, const double* b, ServiceThreadVector* team,
                                  bool scatter, const double* r, double beta) const {
  split_service(y, b, team, scatter, r, beta, nullptr, nullptr);
}

void TeamTriangles::split_product_then(double* y, const double* b, ServiceThreadVector* team,
                                       const double* r, double beta, RowsStep rows, void* data) const {
  split_service(y, b, team, false, r, beta, rows, data);
}

void TeamTriangles::split_service(double* y, const double* b, ServiceThreadVector* team, bool scatter,
                                  const double* r, double beta, RowsStep rows, void* data) const {
  struct Record {
    const TeamTriangles* self;
    Sides sides;
    uint64_t backward_mark, forward_mark;
    RowsStep rows;
    void* data;
  };
  // Two marks, the forward one above the backward one (taken again after a wrap).
  uint64_t first = next_mark(), second = next_mark();
  if (second < first) {
    first = next_mark();
    second = next_mark();
  }
  Record record{this, Sides{y, b, false, nullptr, scatter, r, static_cast<long double>(beta)}, first,
                second, rows, data};
  ServiceKernel kernel = [](void* data, int from, int to, int worker, ThreadIndex) {
    const Record& r = *static_cast<Record*>(data);
    const TeamTriangles& self = *r.self;
    if (worker < 1 || worker > self.workers_) return;
    self.serve_split(worker - 1, r.backward_mark, r.forward_mark, r.sides);
    if (!r.rows) return;
    // Every patch's forward rows before the chunk's rows are read.
    const Pass& forward_pass = self.pass_[0];
    const int F = forward_pass.levels;
    for (int v = 0; v < self.workers_; ++v) {
      if (v == worker - 1) continue;
      const int64_t* fs = forward_pass.level_start.data() + static_cast<size_t>(v) * (F + 1);
      progress_wait::until(self.progress_[v].value, r.forward_mark | static_cast<uint64_t>(fs[F] - fs[0]));
    }
    r.rows(r.data, from, to, worker);
  };
  // With the step after it the service runs over the rows, so that each worker is given the
  // chunk a team pass over them gives it.
  team->parallel_service(kernel, &record, rows ? n_ : workers_, "TeamTriangles::split_product");
}

void TeamTriangles::update_direction(double* b, const double* r, double beta, int first, int last) {
  const long double wide = beta;
  for (int i = first; i <= last; ++i) b[i] = direction_value(r, b, wide, i);
}

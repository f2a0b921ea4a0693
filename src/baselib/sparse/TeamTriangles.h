// The symmetric incomplete factor's forward and backward solves on the worker team, for
// factors whose rows are numbered in no spatial order (as a mesh numbers its nodes after
// refinement): the rows are cut into connected patches (one per worker, breadth first over
// the factor's pattern), each patch solved level by level into a work vector laid out patch
// by patch, so that a worker writes only its own stretch of memory and reads mostly from it;
// before a level a worker waits only for the rows it reads in other patches, which those
// patches solve first in their levels. Within a level the rows that read no other patch come
// first and the waits only after them, so that a patch a little behind its neighbours has
// that stretch of the level to catch up in. Each row's sum has the serial solve's terms in
// the serial order, in extended precision, with the same closing formula, so the results are
// bitwise the serial ones.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/ServiceThreadVector.h"
#include "sparse/ProgressWait.h"
#include "sparse/SparseMatrix.h"
#include "sparse/UninitAllocator.h"

class TeamTriangles {
public:
  // Builds both passes of the symmetric factor F (reciprocal pivots in the rows) for a team
  // of the given size. It serves (usable) only with two or more workers, a square factor
  // whose every non-empty row has a pair at or after its diagonal, few levels for its rows
  // (on average at least min_level_rows rows per worker and level) and an estimated team
  // time of at most team_share of the serial one. With a team (builder) the steps that go
  // row by row or worker by worker run on it: the same layout as without one.
  void build(const SparseMatrix& F, int workers, ServiceThreadVector* builder = nullptr);
  // The two steps of build: the layout from F's pattern alone (rows, places, levels, waits,
  // the estimate and so whether it serves), then the values of F's terms into it; F must
  // then have the pattern the layout was made from. Between them run_forward can factor F's
  // rows in the forward pass's order. mirrored: the caller knows that every pair above F's
  // diagonal has its mirror stored (the layout then does not search for them). beside: work
  // of the caller's that needs none of the layout (nor changes F), beside(part, parts) for
  // each part 0..parts-1 once, on any threads of the builder: run on the workers the patch
  // cut (which goes on one) leaves free while it runs, else before build_pattern returns.
  // There are at most as many parts as the builder has workers (one without a team).
  using Beside = std::function<void(int part, int parts)>;
  void build_pattern(const SparseMatrix& F, int workers, ServiceThreadVector* builder = nullptr,
                     bool mirrored = false, const Beside& beside = {});
  void pack_values(const SparseMatrix& F, ServiceThreadVector* builder = nullptr);
  // Runs row(i) for every row i on the team (the one the patches serve), each row after the
  // rows its forward terms read (the rows below it that it stores), patch by patch and level
  // by level as the forward solve goes. row must not throw: the others would wait for its
  // rows for ever.
  template <class Row>
  void run_forward(ServiceThreadVector* team, const Row& row) const;
  void clear();
  // Whether the two lay out the same passes (rows, places, levels, packed terms, waits) with
  // the same estimate.
  bool same_layout(const TeamTriangles& other) const;
  bool usable(const ServiceThreadVector* team, int rows) const;
  int levels(int pass) const { return pass_[pass].levels; }
  // Whether every row's columns strictly ascend in the pattern the layout was made from, as
  // SparseMatrix::rows_ascend tells (known, and false otherwise, only while the layout has
  // rows: its pattern copy checked them).
  bool rows_ascend() const { return ascending_; }
  double estimate() const { return estimate_; }

  // y = d o (b - lower sum) row by row (the forward solve), and the backward solve; the
  // caller has sized y and checked the lengths as the serial solves do. y may be b.
  void forward(double* y, const double* b, ServiceThreadVector* team) const;
  void backward(double* y, const double* b, ServiceThreadVector* team) const;

  // The split operator's product y = L^-1 A L^-T b in one service: each worker solves its
  // patch backward into a work vector kept in the backward places (no scatter), waits until
  // every patch has, forms A's rows of its patch from that vector, and solves its patch forward
  // from them, writing its rows of y. Bitwise backward(y, b), y' = A y, forward(y, y'), with
  // y's old values where a factor row is empty (as those solves leave them). bind_product lays
  // out A for it (its rows in the forward places, its columns as backward places, each row's
  // pairs in their order) and must be called again whenever A changes; it returns false, and
  // keeps no product, when A is not square of the factor's rows or a column lies outside them.
  // The copy runs on the team when one is given (the same layout).
  bool bind_product(const SparseMatrix& A, ServiceThreadVector* team = nullptr);
  void release_product();
  bool product_bound() const { return !product_.start.empty(); }
  // y must differ from b; both of the factor's length. With scatter false the result stays
  // in the forward places (y is only read, for the empty rows) until gather copies rows
  // first..last of it into y: a gather over contiguous rows writes each cache line of y from
  // one thread, where the patches' scatter writes lines that other patches write too.
  // With r non-null the right side read at each row is r + beta b, a direction update still
  // to be made (rounded as DVector::zaxpy rounds it), and b itself is left as it was: the
  // caller makes the update afterwards (update_direction) over contiguous rows, as gather
  // writes y.
  void split_product(double* y, const double* b, ServiceThreadVector* team, bool scatter = true,
                     const double* r = nullptr, double beta = 0) const;
  // The step after split_product's forward passes in the same service: rows(data, first,
  // last, chunk) over rows 1..n in the chunks of a team pass over them (vector_ops::run_ranges'
  // chunks, the chunk as its worker), each chunk once every patch has finished its forward
  // rows, so that it may gather them (the result stays in the forward places as with scatter
  // false). The team is woken once for the product and the pass after it.
  using RowsStep = void (*)(void* data, int first, int last, int chunk);
  void split_product_then(double* y, const double* b, ServiceThreadVector* team, const double* r,
                          double beta, RowsStep rows, void* data) const;
  void gather(double* y, int first, int last) const;
  // b = r + beta b over rows first..last, with the bits of DVector::zaxpy.
  static void update_direction(double* b, const double* r, double beta, int first, int last);

private:
  struct Wait {
    int32_t worker;
    int32_t rows;   // rows of its patch that worker must have finished
    int32_t level;  // the highest level among them (for the estimate)
  };
  // One pass: places 0..n-1 patch by patch, each patch level by level. The terms and heads
  // are sized unset: the team writes every entry (the columns with the layout, the values
  // and heads from the factor), so that their pages are first touched by the team.
  struct Pass {
    int levels = 0;
    std::vector<int32_t> row;          // the row at each place
    std::vector<int64_t> start;        // place k's terms: [start[k], start[k+1])
    UninitVector<int32_t> columns;     // the places of the rows the terms read
    UninitVector<double> values;
    UninitVector<double> head;         // the reciprocal pivot of the closing formula
    std::vector<uint8_t> keep;         // an empty row: its y stays as it is
    std::vector<int64_t> level_start;  // worker w, level l: places [ls[w*(L+1)+l-1], ls[w*(L+1)+l])
    // Worker w, level l: the first place at or after ls[w*(L+1)+l-1] whose row reads another
    // patch; the level's waits come before it.
    std::vector<int64_t> wait_place;
    std::vector<int64_t> wait_start;   // worker w, level l: waits [ws[w*L+l-1], ws[w*L+l])
    std::vector<Wait> waits;
  };
  struct alignas(64) Progress {
    std::atomic<uint64_t> value{0};  // solve mark in the high half, rows finished below
  };

  // A's rows in the forward places, reading the backward places.
  struct Product {
    std::vector<int64_t> start;
    UninitVector<int32_t> columns;  // sized unset: the team writes every entry
    UninitVector<double> values;
  };
  // Where a pass reads its right side and leaves its result: b by rows (b_by_place false) or
  // by the pass's places; x the work vector in places; scatter copies x to the rows of y.
  struct Sides {
    double* y;
    const double* b;
    bool b_by_place;
    double* x;
    bool scatter;
    const double* r = nullptr;  // with Side::direction: b read as r + beta b
    long double beta = 0;
  };

  // The build's working copy of F's pattern and its steps (TeamTriangles.cpp).
  struct Builder;
  void run(const Pass& pass, double* y, const double* b, ServiceThreadVector* team) const;
  void serve(const Pass& pass, int w, uint64_t mark, const Sides& sides) const;
  // Where a pass's right side comes from: b by rows, r + beta b by rows (a direction update
  // still to be made), or b by places.
  enum class Side { by_row, direction, by_place };
  template <Side side>
  void serve_rows(const Pass& pass, int w, uint64_t mark, const Sides& sides) const;
  void serve_split(int w, uint64_t backward_mark, uint64_t forward_mark, const Sides& sides) const;
  uint64_t next_mark() const;
  // Runs the split product's service, with the step after it when rows is given.
  void split_service(double* y, const double* b, ServiceThreadVector* team, bool scatter,
                     const double* r, double beta, RowsStep rows, void* data) const;
  // Worker w's part of run_forward.
  template <class Row>
  void serve_forward(int w, uint64_t mark, const Row& row) const;
  // Rows between two progress reports of a worker inside a level.
  static constexpr int64_t publish_rows = 64;

  int n_ = 0;
  bool ascending_ = false;
  int workers_ = 0;
  double estimate_ = 0;
  Pass pass_[2];
  mutable std::vector<double> work_;
  Product product_;
  std::vector<int32_t> forward_place_;  // row i's forward place (with a bound product)
  // The split product's backward result and A's rows, in places.
  mutable std::vector<double> backward_work_, product_work_;
  mutable std::unique_ptr<Progress[]> progress_;
  mutable uint32_t epoch_ = 0;
};

template <class Row>
void TeamTriangles::serve_forward(int w, uint64_t mark, const Row& row) const {
  const Pass& pass = pass_[0];
  const int L = pass.levels;
  const int64_t* ls = pass.level_start.data() + static_cast<size_t>(w) * (L + 1);
  std::atomic<uint64_t>& mine = progress_[w].value;
  const int64_t* wp = pass.wait_place.data() + static_cast<size_t>(w) * (L + 1);
  auto rows = [&](int64_t from, int64_t to) {
    for (int64_t k = from; k < to; ++k) {
      row(pass.row[static_cast<size_t>(k)]);
      if ((k - ls[0] + 1) % publish_rows == 0)
        mine.store(mark | static_cast<uint64_t>(k - ls[0] + 1), std::memory_order_release);
    }
  };
  for (int l = 1; l <= L; ++l) {
    rows(ls[l - 1], wp[l]);
    const Wait* wait = pass.waits.data() + pass.wait_start[static_cast<size_t>(w) * L + l - 1];
    const Wait* end = pass.waits.data() + pass.wait_start[static_cast<size_t>(w) * L + l];
    for (; wait != end; ++wait) {
      // The rows done so far are published before any wait, so that no two workers wait
      // for each other's unpublished rows.
      mine.store(mark | static_cast<uint64_t>(wp[l] - ls[0]), std::memory_order_release);
      progress_wait::until(progress_[wait->worker].value, mark | static_cast<uint64_t>(wait->rows));
    }
    rows(wp[l], ls[l]);
    mine.store(mark | static_cast<uint64_t>(ls[l] - ls[0]), std::memory_order_release);
  }
}

template <class Row>
void TeamTriangles::run_forward(ServiceThreadVector* team, const Row& row) const {
  struct Record {
    const TeamTriangles* self;
    const Row* row;
    uint64_t mark;
  };
  Record record{this, &row, next_mark()};
  ServiceKernel kernel = [](void* data, int, int, int worker, ThreadIndex) {
    const Record& r = *static_cast<Record*>(data);
    if (worker >= 1 && worker <= r.self->workers_) r.self->serve_forward(worker - 1, r.mark, *r.row);
  };
  team->parallel_service(kernel, &record, workers_, "TeamTriangles::run_forward");
}

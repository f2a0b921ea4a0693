// The loads of a cell loop on the team kept in cell order. The loop's cells are cut into
// consecutive ranges; a row is written at once only by the lowest range whose cells reach it,
// and every other range keeps its terms for that row in lists of its own, added after the
// loop range by range. Each entry so receives its terms in the order of a loop over the cells
// on one thread, whatever the workers' timing: the sums come out bit for bit the same. Only
// one range ever writes a row during the loop. The kept terms are sorted into row blocks as
// they are kept, so that the team adds them block by block, each row by one worker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class OrderedLoads {
public:
  // One kept term: value added at (row, column); column 0 for a right-side row.
  struct Term {
    int32_t row;
    int32_t column;
    double value;
  };

  // Forgets the ranges: every load is direct until a table is started again.
  void forget();
  // Starts a table of `ranges` ranges of `cells` cells over rows 1..rows, none reached yet.
  void start(int rows, int ranges, int cells);
  // Cell range w (1..ranges) reaches row r; the lowest range is kept. Safe on many threads.
  void reach(int r, int w);
  // Whether the table is for this many rows, ranges and cells.
  bool ready(int rows, int ranges, int cells) const {
    return ranges > 1 && ranges_ == ranges && rows_ == rows && cells_ == cells;
  }
  int ranges() const { return ranges_; }
  // The lowest range that reaches row r (0: none).
  int first_range(int r) const {
    return r >= 1 && r <= rows_ ? first_[static_cast<size_t>(r)] : 0;
  }

  // Loads of the calling thread belong to range w of this table for the scope's life.
  class RangeScope {
  public:
    RangeScope(OrderedLoads& loads, int w);
    ~RangeScope();
    RangeScope(const RangeScope&) = delete;
    RangeScope& operator=(const RangeScope&) = delete;

  private:
    OrderedLoads* saved_table_;
    int saved_range_;
  };

  // Whether the calling thread's load into row r waits for the end of the loop: the thread is
  // in a range of this table that is not the row's lowest.
  // kept and keep are defined beside the thread-local scope they read: from another unit the
  // read goes through an access the linker rewrites, after which the sanitizer build's null
  // check tests a stale flag and reports a null pointer that is not there.
  bool kept(int r) const;
  // Whether the calling thread is in a range of this table: every row it then writes is one
  // its range alone writes during the loop (the others' terms for it are kept).
  bool in_range() const;
  // Keeps a term of the calling thread's range.
  void keep(int r, int c, double v);
  // Row blocks of the kept terms, one per range: block b holds rows (b-1) size + 1 .. b size.
  int blocks() const { return ranges_; }
  // Hands the kept terms of block b to add, range by range in range order and each range's
  // terms in the order they were kept, then empties those lists. Blocks hold distinct rows,
  // so different blocks may be replayed at once; only while no range is loading.
  template <class Add>
  void replay(int b, Add&& add) {
    if (b < 1 || b > ranges_) return;
    for (int w = 1; w <= ranges_; ++w) {
      std::vector<Term>& list = lists_[list_of(w, b)];
      for (const Term& t : list) add(t.row, t.column, t.value);
      list.clear();
    }
  }
  // Empties the lists without adding (a loop that failed).
  void discard();
  // Terms kept since the last replay or discard.
  int64_t kept_count() const;

private:
  int block_of(int r) const {
    return r >= 1 && r <= rows_ ? (r - 1) / block_rows_ + 1 : 1;
  }
  size_t list_of(int w, int b) const {
    return static_cast<size_t>(w - 1) * static_cast<size_t>(ranges_) + static_cast<size_t>(b - 1);
  }

  std::vector<int32_t> first_;
  std::vector<std::vector<Term>> lists_;
  int rows_ = 0;
  int ranges_ = 0;
  int cells_ = 0;
  int block_rows_ = 1;
  static thread_local OrderedLoads* scope_table_;
  static thread_local int scope_range_;
};

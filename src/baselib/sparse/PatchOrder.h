// A numbering of a symmetric matrix's rows for triangular solves on a team: a breadth-first
// sweep over the pattern cuts the rows into a fixed number of stripes of equal work, each
// stripe across the sweep's way (so that a stripe touches only the stripes next to it); each
// stripe's inner rows come first, stripe by stripe, in the matrix's own order, and the rows on a stripe's edge (those with a neighbour in an earlier stripe)
// last, grouped by stripe. A factor in this numbering has no terms between the inner rows of
// two stripes, so its forward solve runs the stripes' inner rows side by side and then the
// edge rows; the backward solve the other way round. The numbering depends on the pattern
// alone, never on the team, so every worker count factors and solves the same system.
#pragma once

#include <cstdint>
#include <vector>

#include "base/ServiceThreadVector.h"
#include "sparse/SparseMatrix.h"

class PatchOrder {
public:
  // Stripes of every numbering: fixed so that the factor is the same for any team; twice
  // the usual team of eight, so that a team of four or eight takes them in equal shares.
  static constexpr int stripes = 16;

  // Lays out the numbering of A's rows (a square matrix whose pattern is symmetric; its
  // diagonal is not read). False, with nothing kept, when A is empty, not
  // square or holds a column outside its rows.
  bool build(const SparseMatrix& A);
  void clear();
  bool built() const { return n_ > 0; }
  int rows() const { return n_; }

  // P A P^T into out: row k of out is row old(k) of A with its columns renumbered and sorted
  // (rows on the team when one is given; the same rows).
  void permute(const SparseMatrix& A, SparseMatrix& out, ServiceThreadVector* team = nullptr) const;

  // The old row at new place k (1..n), and the new place of old row i.
  int old_row(int k) const { return old_[static_cast<size_t>(k)]; }
  int new_row(int i) const { return new_[static_cast<size_t>(i)]; }
  const int32_t* old_rows() const { return old_.data(); }
  const int32_t* new_rows() const { return new_.data(); }

  // Phase 0: the stripes' inner rows; phase 1: the edge rows. Group g of a phase holds the
  // new rows [group_start(p, g), group_start(p, g + 1)); the groups of a phase read nothing
  // of one another. The edge phase has one group when its stripes' edges touch one another.
  int groups(int phase) const { return static_cast<int>(start_[phase].size()) - 1; }
  int group_start(int phase, int g) const { return start_[phase][static_cast<size_t>(g)]; }
  // Rows in the edge phase.
  int edge_rows() const { return n_ - start_[1].front() + 1; }
  // The group starts of the two phases (starts[phase]), as icholesky_grouped takes them.
  const std::vector<int32_t>* phase_starts() const { return start_; }

private:
  int n_ = 0;
  std::vector<int32_t> old_, new_;
  std::vector<int32_t> start_[2];
};

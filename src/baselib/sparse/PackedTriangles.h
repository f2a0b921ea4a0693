// The two triangles of an incomplete factor copied into contiguous arrays in the order the
// serial triangular solves read them. The factor's rows each sit in heap blocks of their own,
// so a solve that walks them pays a dependent load per row and a search for the diagonal;
// over the copy the solves stream, with each row's diagonal place found once. The copy holds
// every row's terms in their order and the one value its closing formula takes, so a solve
// over it is bitwise the solve over the rows (SparseMatrixPackedSolves.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "base/ServiceThreadVector.h"
#include "sparse/SparseMatrix.h"
#include "sparse/UninitAllocator.h"

class PackedTriangles {
public:
  // Which factor the rows hold: the symmetric one (reciprocal pivots in the rows, the forward
  // and backward solves), or the LU one (unit lower multipliers and U, pivots apart).
  enum Form : int { none = 0, cholesky = 1, lu = 2 };
  // A row's state in the forward pass: solved, left as it is (an empty row), or lacking the
  // pair at or after its diagonal that the symmetric forward formula needs.
  enum RowState : int8_t { solved = 0, untouched = 1, no_pivot = 2 };

  // Copies F's rows for the form's solves (again whenever F's values or pattern change); with
  // a team the rows are copied on it (the same copy).
  void pack(const SparseMatrix& F, Form form, ServiceThreadVector* team = nullptr);
  void clear();
  Form form() const { return form_; }
  // Whether the copy is of a factor of n rows in the given form.
  bool serves(int n, Form form) const { return form_ != none && form_ == form && rows_ == n; }

  // Row i's terms of a pass: [start[i], start[i+1]) of columns and values.
  struct Triangle {
    std::vector<int64_t> start;
    UninitVector<int32_t> columns;  // sized unset: the copy writes every term
    UninitVector<double> values;
    std::vector<double> head;  // symmetric form: the reciprocal pivot the formula takes
  };
  const Triangle& lower() const { return lower_; }
  const Triangle& upper() const { return upper_; }
  RowState forward_state(int i) const { return forward_state_[static_cast<size_t>(i)]; }
  // Symmetric form: whether the backward pass leaves row i (an empty row).
  bool backward_skips(int i) const { return backward_skip_[static_cast<size_t>(i)] != 0; }
  // LU form: the position of row i's first pair at or after its diagonal (the serial
  // forward pass's search result, which the factor's work members keep).
  int32_t diagonal_position(int i) const { return position_[static_cast<size_t>(i)]; }

  size_t bytes() const;

private:
  Form form_ = none;
  int rows_ = 0;
  Triangle lower_, upper_;
  std::vector<RowState> forward_state_;
  std::vector<int8_t> backward_skip_;
  std::vector<int32_t> position_;
};

// Three-index double tensor: a stack of equal slices (slice rows x J matrices) kept as
// consecutive row blocks of one DMatrix, with whole-slice copy in, add in and copy out.
#pragma once

#include "dense/DMatrix.h"

class DTensor3 : public DMatrix {
public:
  int32_t slices = 0;
  int32_t slice_size = 0;  // elements per slice: slice_rows * J
  int32_t slice_rows = 0;

  DTensor3() = default;

  // A slices of B rows and C columns, room for D slices: the matrix (A B) x C with row
  // capacity B D.
  void Create(int A, int B, int C, int D);
  // The same shape by DMatrix::Resize (contents kept), which runs only when the row count,
  // the column count or a too small row capacity asks for it.
  void Resize(int A, int B, int C, int D);
  // Frees the storage; the slice fields become 0.
  void Release();

  // Element (slice k, row r, column c), all from 1: matrix element ((k-1) slice_rows + r, c).
  double& element(int k, int r, int c) { return (*this)((k - 1) * slice_rows + r, c); }
  double element(int k, int r, int c) const { return (*this)((k - 1) * slice_rows + r, c); }

  // Slice k = M; M must be slice_rows x J ("Size Mismatch in DTensor3::set").
  void set(int k, const DMatrix& M);
  // Slice k += M; M must be slice_rows x J ("Size Mismatch in DTensor3::set").
  void add(int k, const DMatrix& M);
  // M = slice k; M must already be slice_rows x J ("Size Mismatch in DTensor3::get").
  void get(DMatrix& M, int k) const;
  // Every slice = the slice_rows x J matrix whose elements are a and whose diagonal is b;
  // the slices must be square ("MATRIX DIMENSION ERROR").
  void set_all(double a, double b);
  // Every element of every slice = x.
  void fill(double x);
  // Title line, then per block of per_block columns: the column heads "%*d" at digits + 2
  // after four blanks, and each slice under "--- %d ---..." with rows "%6d" + " %s" elements.
  void print(FILE* file, const char* title, int digits, int per_block) const;

protected:
  // Points view at slice k (1..slices, else an index error).
  void slice_view(DMatrix& view, int k) const;
  void set_shape(int A, int B);
};

// A DMatrix view of one slice of a tensor for the life of the object.
class SliceView {
public:
  SliceView() = default;
  ~SliceView() { view.ClearView(); }
  SliceView(const SliceView&) = delete;
  SliceView& operator=(const SliceView&) = delete;
  DMatrix view;
};

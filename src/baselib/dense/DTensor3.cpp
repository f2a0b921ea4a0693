// Three-index double tensor: shapes, slice transfers through DMatrix views, fills and print.
#include "dense/DTensor3.h"

#include <cstring>

namespace {

constexpr const char* set_mismatch = "Size Mismatch in DTensor3::set";
constexpr const char* get_mismatch = "Size Mismatch in DTensor3::get";

// A x B and B x D as int32, refused (with the four counts) when negative or too large.
void check_counts(int A, int B, int C, int D) {
  // The products are formed in 64 bits so that an overflow is seen: A = B = 65536 gives
  // 4294967296, which is refused here, while the int32 products in Create and Resize would not
  // show it.
  const int64_t rows = static_cast<int64_t>(A) * B, room = static_cast<int64_t>(B) * D;
  if (A < 0 || B < 0 || C < 0 || rows > INT32_MAX || room > INT32_MAX) {
    char text[160];
    snprintf(text, sizeof text, "Illegal DTensor3 Shape (%d,%d,%d,%d)", A, B, C, D);
    trap(text);
  }
}

}  // namespace

// Runs after the base Create or Resize, because slice_size is taken from the J they have just set.
void DTensor3::set_shape(int A, int B) {
  slices = A;
  slice_rows = B;
  slice_size = B * J;
}

void DTensor3::Create(int A, int B, int C, int D) {
  check_counts(A, B, C, D);
  DMatrix::Create(A * B, C, B * D);
  set_shape(A, B);
}

void DTensor3::Resize(int A, int B, int C, int D) {
  check_counts(A, B, C, D);
  // With equal A B and C only the grouping of rows changes: going from 2 slices of 6 rows to 3 of
  // 4 keeps the same 12 matrix rows, so elements keep their matrix row, not their slice.
  if (A * B != I || C != J || capacity() < B * D) DMatrix::Resize(A * B, C, B * D);
  set_shape(A, B);
}

void DTensor3::Release() {
  DMatrix::Release();
  slices = slice_size = slice_rows = 0;
}

void DTensor3::slice_view(DMatrix& view, int k) const {
  // SetView tests only against the row capacity, so without this check a k past slices could reach
  // spare rows.
  if (k < 1 || k > slices) matrix_header::refuse_index(k, slices, "DTensor3", name);
  // The view only reads through a const tensor in get; set and add write through it.
  view.SetView(const_cast<DTensor3&>(*this), (k - 1) * slice_rows + 1, slice_rows);
}

void DTensor3::set(int k, const DMatrix& M) {
  if (M.I != slice_rows || M.J != J) trap(set_mismatch);
  SliceView s;
  slice_view(s.view, k);
  // Slices and M are both row-major with J columns, so one run of slice_size elements is the whole
  // slice; M's spare capacity rows stay out.
  if (slice_size > 0) std::copy_n(M.elements(), slice_size, s.view.elements());
}

void DTensor3::add(int k, const DMatrix& M) {
  // Equal shapes keep Add on its in-place path, which writes straight into the tensor's rows.
  if (M.I != slice_rows || M.J != J) trap(set_mismatch);
  SliceView s;
  slice_view(s.view, k);
  s.view.Add(M);
}

void DTensor3::get(DMatrix& M, int k) const {
  if (M.I != slice_rows || M.J != J) trap(get_mismatch);
  SliceView s;
  slice_view(s.view, k);
  M.Copy(s.view);
}

// One pattern slice is built and copied to each k; a = 0, b = 1 makes every slice an identity.
// Unequal slice_rows and J raise in SetDiagonal before any slice is written.
void DTensor3::set_all(double a, double b) {
  DMatrix slice(slice_rows, J, 0);
  slice.SetDiagonal(a, b);
  for (int k = 1; k <= slices; ++k) set(k, slice);
}

// Going slice by slice leaves spare capacity rows untouched, unlike the inherited Fill, which
// writes all Lim elements.
void DTensor3::fill(double x) {
  for (int k = 1; k <= slices; ++k) {
    SliceView s;
    slice_view(s.view, k);
    s.view.Fill(x);
  }
}

void DTensor3::print(FILE* file, const char* title, int digits, int per_block) const {
  BString text;
  fprintf(file, "%s\n", matrix_header::text_or_empty(title));
  // A per_block of 0 or less would keep c0 from advancing and the loop from ending.
  per_block = std::max(per_block, 1);
  for (int c0 = 1; c0 <= J; c0 += per_block) {
    // The last block may be narrower: J = 7 with per_block = 3 prints columns 1-3, 4-6 and 7.
    const int c1 = std::min(J, c0 + per_block - 1);
    fputs("    ", file);
    for (int c = c0; c <= c1; ++c) fprintf(file, "%*d", digits + 2, c);
    fputc('\n', file);
    for (int k = 1; k <= slices; ++k) {
      fprintf(file, "--- %d ------------------------------\n", k);
      for (int r = 1; r <= slice_rows; ++r) {
        fprintf(file, "%6d", r);
        for (int c = c0; c <= c1; ++c) {
          format_significant(text, digits, false, false, element(k, r, c));
          fprintf(file, " %s", text.c_str());
        }
        fputc('\n', file);
      }
    }
  }
}

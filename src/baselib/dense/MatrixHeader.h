// The header and storage contract shared by every two-dimensional matrix family: 1-based,
// row-major elements over a biased data address, owning or view, storage counted per thread.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "base/BString.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"

// How to add a matrix family
// --------------------------
// A family is a traits record plus a class derived from MatrixHeader<Traits> (directly, or
// through FloatMatrix<Traits> for the floating-point families, which adds the arithmetic).
// The traits record gives:
//
//   using Element = ...;              element type; trivially copyable
//   using Family = ...;               the family class (returned by Copy and Move)
//   MATRIX_FAMILY_TEXTS(Name)         the family's trace labels and view errors
//   static void print_element(FILE*, const Element&, int digits, BString& scratch)
//                                     writes one element of a printed row, separator included
//
// Example:
//
//   class NMatrix;
//   struct NMatrixTraits {
//     using Element = uint16_t;
//     using Family = NMatrix;
//     MATRIX_FAMILY_TEXTS(NMatrix)
//     static void print_element(FILE* f, const uint16_t& x, int width, BString&) {
//       fprintf(f, " %*d", width, x);
//     }
//   };
//   class NMatrix : public MatrixHeader<NMatrixTraits> {
//   public:
//     using MatrixHeader::MatrixHeader;
//   };

// The family name, the four thread-lookup labels and the three view errors.
#define MATRIX_FAMILY_TEXTS(Family)                                                      \
  static constexpr const char* family = #Family;                                         \
  static constexpr const char* create_label = #Family "::Create";                        \
  static constexpr const char* resize_label = #Family "::Resize";                        \
  static constexpr const char* release_label = #Family "::Release";                      \
  static constexpr const char* move_label = #Family "::Move";                            \
  static constexpr const char* resize_error = "Illegal " #Family " Reference Resize";    \
  static constexpr const char* reshape_error = "Illegal " #Family " Reference Reshape";  \
  static constexpr const char* release_error = "Illegal " #Family " Reference Release";

namespace matrix_header {

// Texts shared by every family; keep them in this one place.
constexpr const char* dimension_error = "MATRIX DIMENSION ERROR";
constexpr const char* overwrite_error = "MATRIX OVERWRITE";
constexpr const char* move_error = "Move(reference) is illegal.";
constexpr const char* header_format = "%s(I %d,J %d,Ilim %d,Lim %d,%p)%s";
constexpr const char* view_header_format = "%s/Ref/(I %d,J %d,Ilim %d,Lim %d,%p)%s";

// The row capacity plus one lives in bits 4..31 of a signed 32-bit word.
constexpr int32_t largest_capacity = (int32_t{1} << 27) - 2;

// The value held above the mark bits: the row capacity plus one (0 when J is not positive).
constexpr int32_t row_limit_of(int32_t word) { return word >> 4; }
// The view mark of a row-limit word as a signed 4-bit number (-8..7).
constexpr int signed_mark(int32_t word) {
  int m = word & 15;
  return m > 7 ? m - 16 : m;
}

// Raises "Illegal <family> Shape (I %d,J %d,Ilim %d)" through the trap: a negative count, or
// a shape whose capacity or element count does not fit the header words.
[[noreturn]] void refuse_shape(const char* family, int rows, int columns, int capacity);
// Raises "<family>::SetView on held storage" through the trap: the storage would be lost.
[[noreturn]] void refuse_view_on_storage(const char* family);
// "Index Error [%d] of %d in <family> (<name>)" through the trap.
[[noreturn]] void refuse_index(int index, int size, const char* family, const char* name);

// The grouped table of the Print layouts: column heads "%*d" at width+1 and '=' rules of
// width+1 characters, each line opened by seven blanks.
void print_column_heads(FILE* file, int first, int last, int width);
// "\n        %s[%d]\n", the opening of a one-row print.
void print_row_title(FILE* file, const char* label, int row);
inline const char* text_or_empty(const char* text) { return text ? text : ""; }

// The calling thread's record by thread_record(owner, label), kept out of line: storage
// changes are rare next to element work, and one call site keeps the code small.
ThreadRecord* lookup(ThreadIndex owner, const char* label);

}  // namespace matrix_header

// The matrix header: biased data address, rows I, columns J, the row-limit word
// ((row capacity + 1) << 4 | view mark), element count Lim, borrowed name and owner thread.
//
// Element (i, j), 1 <= i <= I, 1 <= j <= J, is data[i*J + j]. The allocation holds J + 1
// leading spare elements (row 0 and element 0, always zero and never counted) followed by
// the Lim counted elements, so that data is the allocation's own address and the biased
// indexing never leaves the block. Only the Lim elements are counted against the calling
// thread's bytes_in_use. Rows I+1..capacity exist in the block but are not in the matrix.
template <class Traits>
class MatrixHeader {
public:
  using Element = typename Traits::Element;
  using Family = typename Traits::Family;
  using traits = Traits;
  static_assert(std::is_trivially_copyable_v<Element>, "matrix elements are copied bytewise");

  Element* data = nullptr;
  int32_t I = 0;
  int32_t J = 0;
  int32_t Ilim = 0;
  int32_t Lim = 0;
  const char* name = nullptr;
  ThreadIndex owner = -1;

  MatrixHeader() = default;
  MatrixHeader(int rows, int columns, int capacity = 0) { Create(rows, columns, capacity); }
  // Takes the other header's storage and mark, leaving it empty; name and owner are copied.
  MatrixHeader(MatrixHeader&& other) noexcept
      : data(other.data), I(other.I), J(other.J), Ilim(other.Ilim), Lim(other.Lim),
        name(other.name), owner(other.owner) {
    other.data = nullptr;
    other.I = other.J = other.Ilim = other.Lim = 0;
  }
  MatrixHeader(const MatrixHeader&) = delete;
  MatrixHeader& operator=(const MatrixHeader&) = delete;
  MatrixHeader& operator=(MatrixHeader&&) = delete;
  // Frees owned storage. A view owns nothing and is left alone (raising from a destructor
  // would end the process).
  ~MatrixHeader() {
    if (!is_view()) Release();
  }

  // ---- Fields read through the row-limit word.
  int32_t row_limit() const { return matrix_header::row_limit_of(Ilim); }
  // Rows allocated (0 when no storage or J is not positive).
  int32_t capacity() const { return std::max(row_limit() - 1, 0); }
  int view_mark() const { return matrix_header::signed_mark(Ilim); }
  bool is_view() const { return (Ilim & 15) != 0; }
  bool holds_storage() const { return Lim > 0; }

  // ---- Element access (1-based, unchecked).
  Element& operator()(int i, int j) { return data[static_cast<ptrdiff_t>(i) * J + j]; }
  const Element& operator()(int i, int j) const { return data[static_cast<ptrdiff_t>(i) * J + j]; }
  // Row i as an array indexed by column: row(i)[j] is (i, j).
  Element* row(int i) { return data + static_cast<ptrdiff_t>(i) * J; }
  const Element* row(int i) const { return data + static_cast<ptrdiff_t>(i) * J; }
  // The first counted element, (1, 1); null without storage.
  Element* elements() { return data ? data + J + 1 : nullptr; }
  const Element* elements() const { return data ? data + J + 1 : nullptr; }

  // ---- Storage.

  // Fresh zeroed storage for max(capacity, rows) rows of columns elements; no storage when
  // that is 0 elements. Storage the header already owned is freed after the new block is
  // in hand (so nothing leaks and a failed allocation changes nothing); a view's storage is
  // simply let go. Clears the view mark.
  void Create(int rows, int columns, int capacity) {
    capacity = std::max(capacity, rows);
    const int32_t n = checked_count(rows, columns, capacity);
    Element* block = nullptr;
    if (n > 0) {
      ThreadRecord* record = matrix_header::lookup(owner, Traits::create_label);
      block = allocate(n, columns);
      if (holds_storage() && !is_view()) free_storage(record);
      owner = record->index;
      count_bytes(record, n);
    } else if (holds_storage() && !is_view()) {
      free_storage(matrix_header::lookup(owner, Traits::release_label));
    }
    data = block;
    I = rows;
    J = columns;
    Lim = n;
    Ilim = columns > 0 ? (capacity + 1) << 4 : 0;
  }

  // Changes the shape keeping contents at their (i, j); never shrinks storage. Rows brought
  // back within the capacity show what the block held there.
  void Resize(int rows, int columns, int capacity) {
    if (is_view()) trap(Traits::resize_error);
    if (Lim == 0) {
      Create(rows, columns, capacity);
      return;
    }
    if (columns != J) {
      Reshape(rows, columns, capacity);
      return;
    }
    const int wanted = std::max(capacity, rows);
    const int32_t n = checked_count(rows, columns, wanted);
    int rows_held;
    if (Lim < n) {
      ThreadRecord* record = matrix_header::lookup(owner, Traits::resize_label);
      Element* block = allocate(n, J);
      std::copy_n(elements(), Lim, block + J + 1);
      count_bytes(record, n);
      free_storage(record);
      owner = record->index;
      data = block;
      Lim = n;
      rows_held = wanted;
    } else {
      rows_held = Lim / J;
    }
    I = rows;
    Ilim = ((rows_held + 1) << 4) | (Ilim & 15);
  }

  // As Resize, with the fill of grown storage (old contents copied, the rest zero) handed to
  // spread(count, body), which runs body(first, last) over ranges of the block's elements; a
  // TeamSpread runs them on a worker team. A new column count, a view and every case that
  // allocates nothing take Resize.
  template <class Spread>
  void Resize_spread(int rows, int columns, int capacity, const Spread& spread) {
    if (is_view() || columns <= 0 || (Lim > 0 && columns != J)) {
      Resize(rows, columns, capacity);
      return;
    }
    const int wanted = std::max(capacity, rows);
    const int32_t n = checked_count(rows, columns, wanted);
    if (n <= Lim) {
      Resize(rows, columns, capacity);
      return;
    }
    const bool fresh = Lim == 0;
    ThreadRecord* record = matrix_header::lookup(owner, fresh ? Traits::create_label : Traits::resize_label);
    const size_t total = static_cast<size_t>(n) + columns + 1;
    Element* block = new Element[total];
    const Element* old = elements();
    const size_t lo = static_cast<size_t>(columns) + 1, hi = lo + (fresh ? 0 : static_cast<size_t>(Lim));
    spread(total, [block, old, lo, hi](size_t first, size_t last) {
      const size_t a = std::clamp(lo, first, last), b = std::clamp(hi, first, last);
      if (a > first) std::fill(block + first, block + a, Element{});
      if (b > a) std::copy(old + (a - lo), old + (b - lo), block + a);
      if (last > b) std::fill(block + b, block + last, Element{});
    });
    count_bytes(record, n);
    if (!fresh) free_storage(record);
    owner = record->index;
    data = block;
    I = rows;
    J = columns;
    Lim = n;
    Ilim = ((wanted + 1) << 4) | (Ilim & 15);
  }

  // Moves the contents into fresh storage of a new column count: the overlapping block keeps
  // its (i, j), everything else is zero. The owner field stays.
  void Reshape(int rows, int columns, int capacity) {
    if (is_view()) trap(Traits::reshape_error);
    if (Lim == 0) {
      Create(rows, columns, capacity);
      return;
    }
    MatrixHeader fresh;
    fresh.Create(rows, columns, capacity);
    const int r = std::min(rows, I), c = std::min(columns, J);
    for (int i = 1; i <= r; ++i) std::copy_n(row(i) + 1, c, fresh.row(i) + 1);
    Release();
    data = fresh.data;
    I = fresh.I;
    J = fresh.J;
    Lim = fresh.Lim;
    Ilim = (fresh.Ilim & ~15) | (Ilim & 15);
    fresh.data = nullptr;
    fresh.I = fresh.J = fresh.Ilim = fresh.Lim = 0;
  }

  // Frees the storage and empties the header; the mark, name and owner stay. A view raises.
  void Release() {
    if (is_view()) trap(Traits::release_error);
    if (Lim > 0) free_storage(matrix_header::lookup(owner, Traits::release_label));
    data = nullptr;
    I = J = Lim = 0;
    Ilim &= 15;
  }

  // Makes this an element copy of source. An owning header takes the source's shape, growing
  // to the source's row capacity when its own is smaller, and receives the source's whole
  // block (capacity rows included); a view keeps its storage and takes the source's I x J
  // elements, which needs the same shape ("MATRIX DIMENSION ERROR" otherwise).
  Family& Copy(const MatrixHeader& source) {
    if (&source == this) return self();
    if (is_view()) {
      if (I != source.I || J != source.J) uncle(matrix_header::dimension_error);
      if (I > 0 && J > 0) std::copy_n(source.elements(), static_cast<size_t>(I) * J, elements());
      return self();
    }
    // The capacity asked for is the source's own, so that copies back and forth between two
    // matrices settle instead of gaining a row each time.
    if (source.I != I || source.J != J || capacity() < source.capacity())
      Resize(source.I, source.J, source.capacity());
    if (source.Lim > 0) std::copy_n(source.elements(), source.Lim, elements());
    return self();
  }

  // Takes over the source's storage, leaving it empty; this header's old storage is freed.
  // Either side a view raises "Move(reference) is illegal."; no bytes move between tallies.
  Family& Move(MatrixHeader& source) {
    if (&source == this) return self();
    if (is_view() || source.is_view()) uncle(matrix_header::move_error);
    if (Lim > 0) free_storage(matrix_header::lookup(owner, Traits::move_label));
    data = source.data;
    I = source.I;
    J = source.J;
    Lim = source.Lim;
    Ilim = (source.Ilim & ~15) | (Ilim & 15);
    source.data = nullptr;
    source.I = source.J = source.Lim = 0;
    source.Ilim &= 15;
    return self();
  }

  // Aims this empty or view header at rows of another block: element (i, j) of the view is
  // base(first_row + i - 1, j) for i = 1..rows. Row capacity rows, view mark 1; name and
  // owner are not touched. An owning header with storage raises.
  void SetView(MatrixHeader& base, int first_row, int rows) {
    if (!is_view() && holds_storage()) matrix_header::refuse_view_on_storage(Traits::family);
    if (first_row < 1) matrix_header::refuse_index(first_row, base.I, Traits::family, base.name);
    if (rows < 0 || (base.J > 0 && first_row - 1 + rows > base.capacity()))
      matrix_header::refuse_index(first_row - 1 + rows, base.capacity(), Traits::family, base.name);
    data = base.data ? base.data + static_cast<ptrdiff_t>(first_row - 1) * base.J : nullptr;
    I = rows;
    J = base.J;
    Lim = rows * base.J;
    Ilim = base.J > 0 ? ((rows + 1) << 4) | 1 : 1;
  }
  // Drops a view: all fields but name and owner become 0, the mark included.
  void ClearView() {
    data = nullptr;
    I = J = Ilim = Lim = 0;
  }

  void set_owner(ThreadIndex index) { owner = index; }

  // One line "%s(I %d,J %d,Ilim %d,Lim %d,%p)%s", or the "/Ref/" form for marks 1..7.
  void PrintHeader(FILE* file, const char* head, const char* tail) const {
    const char* format =
        view_mark() > 0 ? matrix_header::view_header_format : matrix_header::header_format;
    fprintf(file, format, matrix_header::text_or_empty(head), I, J, row_limit(), Lim,
            static_cast<const void*>(data), matrix_header::text_or_empty(tail));
  }

  // ---- Element operations.

  // Every allocated element, capacity rows included.
  void Fill(const Element& value) {
    if (Lim > 0) std::fill_n(elements(), Lim, value);
  }
  // (k, j) = value for j = 1..J.
  void SetRow(int k, const Element& value) {
    check_row(k);
    if (J > 0) std::fill_n(row(k) + 1, J, value);
  }
  // Square only: every element off, the diagonal diag.
  void SetDiagonal(const Element& off, const Element& diag) {
    if (I != J) uncle(matrix_header::dimension_error);
    if (I <= 0) return;
    std::fill_n(elements(), static_cast<size_t>(I) * J, off);
    for (int i = 1; i <= I; ++i) (*this)(i, i) = diag;
  }

  // v[k + i] = (i, j) for i = 1..I; v grows (keeping its contents) to k + I when shorter.
  template <class Vector>
  Vector& GetColumn(Vector& v, int j, int k) const {
    check_column(j);
    check_offset(k);
    if (v.length < k + I) v.resize(k + I, -1);
    for (int i = 1; i <= I; ++i) v[k + i] = (*this)(i, j);
    return v;
  }
  // v[k + j] = (i, j) for j = 1..J; v grows to k + J when shorter.
  template <class Vector>
  Vector& GetRow(Vector& v, int i, int k) const {
    check_row(i);
    check_offset(k);
    if (v.length < k + J) v.resize(k + J, -1);
    if (J > 0) std::copy_n(row(i) + 1, J, &v[k + 1]);
    return v;
  }
  // (i, j) = v[k + i] for the rows v holds past the offset, 0 for the rows after them.
  template <class Vector>
  void PutColumn(const Vector& v, int j, int k) {
    check_column(j);
    check_offset(k);
    const int n = std::clamp(v.length - k, 0, I);
    for (int i = 1; i <= n; ++i) (*this)(i, j) = v[k + i];
    for (int i = n + 1; i <= I; ++i) (*this)(i, j) = Element{};
  }
  // (i, j) = v[k + j] for the columns v holds past the offset, 0 for the columns after them.
  template <class Vector>
  void PutRow(const Vector& v, int i, int k) {
    check_row(i);
    check_offset(k);
    const int n = std::clamp(v.length - k, 0, J);
    if (n > 0) std::copy_n(&v[k + 1], n, row(i) + 1);
    if (J > n) std::fill_n(row(i) + 1 + n, J - n, Element{});
  }

  // ---- Prints (digits: significant digits, or the width of the integer families).

  // Title line, then column groups of per_group columns: the column heads, the '=' rule and
  // one line "%6d|" + elements per row. Nothing but the title when J <= 0.
  void Print(FILE* file, const char* title, int digits, int per_group) const {
    print_grouped(file, title, digits, per_group, &Traits::print_element);
  }
  // Title line, then one line of elements per row.
  void PrintRows(FILE* file, const char* title, int digits) const {
    BString scratch;
    fprintf(file, "%s\n", matrix_header::text_or_empty(title));
    for (int i = 1; i <= I; ++i) {
      for (int j = 1; j <= J; ++j) Traits::print_element(file, (*this)(i, j), digits, scratch);
      fputc('\n', file);
    }
  }
  // "\n        %s[%d]\n", then row k in lines of per_line elements opened by "%6d|" and the
  // column number of the line's first element.
  void PrintRow(FILE* file, int k, const char* label, int digits, int per_line) const {
    check_row(k);
    BString scratch;
    matrix_header::print_row_title(file, label, k);
    per_line = std::max(per_line, 1);
    for (int c0 = 1; c0 <= J; c0 += per_line) {
      fprintf(file, "%6d|", c0);
      const int c1 = std::min(J, c0 + per_line - 1);
      for (int j = c0; j <= c1; ++j) Traits::print_element(file, (*this)(k, j), digits, scratch);
      fputc('\n', file);
    }
  }

protected:
  using ElementWriter = void (*)(FILE*, const Element&, int, BString&);

  Family& self() { return static_cast<Family&>(*this); }

  void print_grouped(FILE* file, const char* title, int digits, int per_group,
                     ElementWriter write) const {
    BString scratch;
    fprintf(file, "%s\n", matrix_header::text_or_empty(title));
    per_group = std::max(per_group, 1);
    for (int c0 = 1; c0 <= J; c0 += per_group) {
      const int c1 = std::min(J, c0 + per_group - 1);
      matrix_header::print_column_heads(file, c0, c1, digits);
      for (int i = 1; i <= I; ++i) {
        fprintf(file, "%6d|", i);
        for (int j = c0; j <= c1; ++j) write(file, (*this)(i, j), digits, scratch);
        fputc('\n', file);
      }
    }
  }

  void check_row(int i) const {
    if (i < 1 || i > I) matrix_header::refuse_index(i, I, Traits::family, name);
  }
  void check_column(int j) const {
    if (j < 1 || j > J) matrix_header::refuse_index(j, J, Traits::family, name);
  }
  void check_offset(int k) const {
    if (k < 0) matrix_header::refuse_index(k, 0, Traits::family, name);
  }

private:
  // columns x capacity, refused when a count is negative or the shape overflows the words.
  static int32_t checked_count(int rows, int columns, int capacity) {
    if (rows < 0 || columns < 0 || capacity > matrix_header::largest_capacity)
      matrix_header::refuse_shape(Traits::family, rows, columns, capacity);
    const int64_t n = static_cast<int64_t>(columns) * capacity;
    if (n > INT32_MAX) matrix_header::refuse_shape(Traits::family, rows, columns, capacity);
    return static_cast<int32_t>(n);
  }
  // A zeroed block of n counted elements behind columns + 1 spare ones.
  static Element* allocate(int32_t n, int columns) {
    return new Element[static_cast<size_t>(n) + columns + 1]();
  }
  static void count_bytes(ThreadRecord* record, int32_t n) {
    record->bytes_in_use += static_cast<int64_t>(n) * static_cast<int64_t>(sizeof(Element));
  }
  // Frees the block and uncounts its Lim elements; the fields are the caller's to reset.
  void free_storage(ThreadRecord* record) {
    delete[] data;
    record->bytes_in_use -= static_cast<int64_t>(Lim) * static_cast<int64_t>(sizeof(Element));
  }
};

// Diagnostic prints of the sparse matrix for the job's debug and log files: row dumps with
// addresses or with variable and node names, a dense grid, column lists, character maps of
// the pattern, of node blocks and of the band, fill statistics and node-block dumps.
#include <algorithm>
#include <string>
#include <vector>

#include "base/BString.h"
#include "text/BStringVector.h"
#include "vector/LVector2.h"
#include "vector/NVector.h"
#include "sparse/SparseMatrix.h"

namespace {

// Dots of empty rows before a newline is forced.
constexpr int dots_per_line = 100;
// Pairs on a line of a row dump.
constexpr int pairs_per_line = 5;
// Character maps are at most this wide.
constexpr int map_width = 120;
// Counts of the block map from 1 up; larger ones show as block_map_overflow.
constexpr const char* block_digits =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Index of the last character of block_digits: 10 digits, 26 small and 26 capital letters make 62
// characters, so 61. It has to move with the string, because print_block_map indexes the string
// with counts up to this value.
constexpr int block_digits_last = 61;
constexpr char block_map_overflow = '*';
// Longest title of a node block.
constexpr int node_block_title = 120;

// A null title still gives both newlines, so the layout after it is the same with or without a
// title.
void title_line(FILE* file, const char* title) { fprintf(file, "\n%s\n", title ? title : ""); }

// The dot rule of an empty row: one dot, and a newline after more than 100 in a row.
void empty_row(FILE* file, int& dots) {
  fputc('.', file);
  // The count is raised before the test, so the break comes after dot 101. Setting it back to 0
  // keeps end_dots and the closing check of the callers from adding a second newline.
  if (++dots > dots_per_line) {
    fputc('\n', file);
    dots = 0;
  }
}

// A non-empty row ends a run of dots on its own line.
void end_dots(FILE* file, int& dots) {
  if (dots != 0) {
    fputc('\n', file);
    dots = 0;
  }
}

// Pairs of row r whose column lies in [first, first + count).
int pairs_in_range(const LDVector& r, int first, int count) {
  int n = 0;
  // The upper end is tested as key - first < count, so first + count is not formed and a very
  // large count cannot overflow it. With first 3 and count 2, columns 3 and 4 pass.
  for (int p = 1; p <= r.length; ++p)
    if (r.keys[p] >= first && r.keys[p] - first < count) ++n;
  return n;
}

// Variable name of global index g: names[map[g]], empty when either table lacks it.
const char* variable_name(int g, const NVector& map, const BStringVector& names) {
  if (g < 1 || g > map.length) return "";
  const int v = map[g];
  return v >= 1 && v <= names.length() ? names[v].c_str() : "";
}

}  // namespace

// ---- Row dumps.

void SparseMatrix::print_row_range(FILE* file, int row, int first_column, int column_count,
                                   int& dots) const {
  // Rows outside 1..nrows_ are skipped without a dot or an error, so print_rows may be given a
  // range that runs past the matrix.
  if (!rows_ || row < 1 || row > nrows_) return;
  const LDVector& r = rows_[row];
  // The pairs are counted before anything is written, because a row with nothing in the column
  // range must give a dot instead of a heading. The run of dots lives in the caller's variable and
  // so carries on from row to row.
  if (pairs_in_range(r, first_column, column_count) == 0) {
    empty_row(file, dots);
    return;
  }
  end_dots(file, dots);
  // The heading shows the addresses of the row object and of its two arrays, so dumps of equal
  // matrices can differ in this line.
  fprintf(file, "ROW %u OF %u @%p MAP @%p DATA @%p\n", static_cast<unsigned>(row),
          static_cast<unsigned>(nrows_), static_cast<const void*>(&r),
          static_cast<const void*>(r.keys), static_cast<const void*>(r.values));
  BString text;
  int on_line = 0;
  for (int p = 1; p <= r.length; ++p) {
    const int c = r.keys[p];
    if (c < first_column || c - first_column >= column_count) continue;
    format_significant(text, digits_, false, false, r.values[p]);
    fprintf(file, "(%5d)%10s ", c, text.c_str());
    if (++on_line == pairs_per_line) {
      fputc('\n', file);
      on_line = 0;
    }
  }
  // The loop has already ended each full line of five pairs; this closes a partly filled one. A
  // row of 10 pairs thus ends with one newline, a row of 7 gets its second one here.
  if (on_line > 0) fputc('\n', file);
}

void SparseMatrix::print_rows(FILE* file, int first_row, int first_column, int row_count,
                              int column_count, const char* title) const {
  title_line(file, title);
  if (!rows_ || row_count == 0 || column_count == 0) return;
  int dots = 0;
  for (int i = first_row; i < first_row + row_count; ++i)
    print_row_range(file, i, first_column, column_count, dots);
  // Ends a run of dots left open by the last rows. The count is 0 when the last printed row had
  // pairs or its dot had just forced a newline.
  if (dots != 0) fputc('\n', file);
}

// Leaves a run of dots open: a caller printing several single rows keeps one counter for them and
// writes the final newline itself.
void SparseMatrix::print_row(FILE* file, int row, int& dots) const {
  print_row_range(file, row, 1, nrows_, dots);
}

void SparseMatrix::print(FILE* file, const char* title) const {
  title_line(file, title);
  if (!rows_) return;
  int dots = 0;
  for (int i = 1; i <= nrows_; ++i) print_row_range(file, i, 1, nrows_, dots);
  if (dots != 0) fputc('\n', file);
}

void SparseMatrix::print_row_named_range(FILE* file, int row, int first_column, int column_count,
                                         const NVector& variable_map, const LVector& node_numbers,
                                         const BStringVector& names, int& dots) const {
  if (!rows_ || row < 1 || row > nrows_) return;
  const LDVector& r = rows_[row];
  // The count takes in stored zeros, which the loop below passes over, so a row holding nothing
  // else in the range shows its heading without pairs.
  if (pairs_in_range(r, first_column, column_count) == 0) {
    empty_row(file, dots);
    return;
  }
  end_dots(file, dots);
  const char* name = variable_name(row, variable_map, names);
  // A row past the end of node_numbers is shown by its variable name alone. With name u and node 7
  // the heading has (u.7), without a node number (u). The columns below follow the same rule.
  if (row > node_numbers.length)
    fprintf(file, "ROW %d (%s): \n", row, name);
  else
    fprintf(file, "ROW %d (%s.%d): \n", row, name, node_numbers[row]);
  BString text;
  int on_line = 0;
  for (int p = 1; p <= r.length; ++p) {
    const int c = r.keys[p];
    if (c < first_column || c - first_column >= column_count || r.values[p] == 0.0) continue;
    text.set_real(r.values[p]);
    const char* column_name = variable_name(c, variable_map, names);
    if (c > node_numbers.length)
      fprintf(file, "%8s(%s) ", text.c_str(), column_name);
    else
      fprintf(file, "%8s(%s.%d) ", text.c_str(), column_name, node_numbers[c]);
    if (++on_line == pairs_per_line) {
      fputc('\n', file);
      on_line = 0;
    }
  }
  if (on_line > 0) fputc('\n', file);
}

void SparseMatrix::print_rows_named(FILE* file, int first_row, int first_column, int row_count,
                                    int column_count, const NVector& variable_map,
                                    const LVector& node_numbers, const BStringVector& names,
                                    const char* title) const {
  title_line(file, title);
  if (!rows_ || row_count == 0 || column_count == 0) return;
  int dots = 0;
  for (int i = first_row; i < first_row + row_count; ++i)
    print_row_named_range(file, i, first_column, column_count, variable_map, node_numbers, names,
                          dots);
  if (dots != 0) fputc('\n', file);
}

void SparseMatrix::print_row_named(FILE* file, int row, const NVector& variable_map,
                                   const LVector& node_numbers, const BStringVector& names,
                                   int& dots) const {
  print_row_named_range(file, row, 1, nrows_, variable_map, node_numbers, names, dots);
}

void SparseMatrix::print_named(FILE* file, const NVector& variable_map, const LVector& node_numbers,
                               const BStringVector& names, const char* title) const {
  title_line(file, title);
  if (!rows_) return;
  int dots = 0;
  for (int i = 1; i <= nrows_; ++i)
    print_row_named_range(file, i, 1, nrows_, variable_map, node_numbers, names, dots);
  if (dots != 0) fputc('\n', file);
}

// ---- Grids and maps.

void SparseMatrix::print_dense(FILE* file, int first_column, int last_column,
                               const char* title) const {
  fprintf(file, "\n%s\n            ", title ? title : "");
  if (!rows_) return;
  for (int j = first_column; j <= last_column; ++j) fprintf(file, "%6d    ", j);
  fputc('\n', file);
  // Ten dashes for the row label and ten for each column: columns 1 to 4 give 5 groups, 50 dashes.
  for (int k = 0; k < last_column - first_column + 2; ++k) fputs("----------", file);
  fputc('\n', file);
  BString text;
  for (int i = 1; i <= nrows_; ++i) {
    fprintf(file, "%6d | ", i);
    for (int j = first_column; j <= last_column; ++j) {
      // Each cell of the column range is looked up and printed, stored or not, so the output grows
      // with the rows times the width of the range.
      text.set_real(get_element(i, j));
      fprintf(file, "%10s ", text.c_str());
    }
    fputc('\n', file);
  }
}

void SparseMatrix::print_columns(FILE* file, const char* title) const {
  title_line(file, title);
  for (int i = 1; i <= nrows_; ++i) {
    fprintf(file, "ROW %u\n", static_cast<unsigned>(i));
    const LDVector& r = rows_[i];
    for (int p = 1; p <= r.length; ++p) {
      fprintf(file, "%5d ", r.keys[p]);
      // One test covers both the tenth column and the last one, so a row of exactly 10 columns
      // gets one newline and not two. An empty row shows its heading alone.
      if (p % 10 == 0 || p == r.length) fputc('\n', file);
    }
  }
}

void SparseMatrix::print_pattern_map(FILE* file, const char* title) const {
  title_line(file, title);
  const int n = nrows_;
  if (n <= 0) return;
  // Both divisions round up: e elements share a character so that the line fits map_width. With n
  // = 250, e = 369 / 120 = 3 and w = 252 / 3 = 84, and column 250 lands on character 84. The
  // return above for n <= 0 also keeps e from being 0 as a divisor.
  const int e = (n + map_width - 1) / map_width;
  const int w = (n + e - 1) / e;
  fprintf(file, "(Each X represents %d elements)\n", e);
  std::string line(static_cast<size_t>(w), ' ');
  for (int i = 1; i <= n; ++i) {
    const LDVector& r = rows_[i];
    for (int p = 1; p <= r.length; ++p) {
      // Columns beyond the line (a matrix with more columns than rows) are not drawn.
      const int at = (r.keys[p] + e - 1) / e;
      if (at < 1 || at > w) continue;
      // Stored zeros are drawn too, so a blank means that no pair is stored in that cell.
      line[static_cast<size_t>(at - 1)] = r.values[p] != 0.0 ? 'X' : '0';
    }
    // A line stands for e rows. The test for row n also writes the last group when it is short:
    // with n = 250 and e = 3, row 250 has a line to itself.
    if (i % e == 0 || i == n) {
      fprintf(file, "%s\n", line.c_str());
      line.assign(static_cast<size_t>(w), ' ');
    }
  }
}

void SparseMatrix::print_block_map(FILE* file, const char* title, const NVector& sizes) const {
  title_line(file, title);
  const int nb = sizes.length;
  LVector base(nb + 1);
  // base[k] is the number of rows before block k, and base[nb + 1] the total. Sizes 3, 2, 4 give
  // 0, 3, 5, 9. base[1] is not set here, so the sums rely on a new LVector starting at zero.
  for (int k = 1; k <= nb; ++k) base[k + 1] = base[k] + sizes[k];
  base.print(file, "Base indices", 7, 20);
  fputs("Matrix Block Map (Showing number of nonzero entries in each block)\n", file);
  std::vector<int> count(static_cast<size_t>(nb) + 1);
  for (int I = 1; I <= nb; ++I) {
    std::fill(count.begin(), count.end(), 0);
    for (int g = base[I] + 1; g <= base[I] + sizes[I]; ++g) {
      // The sizes may add up to more than the matrix has rows; the excess is left out.
      if (g > nrows_) break;
      const LDVector& r = rows_[g];
      for (int p = 1; p <= r.length; ++p) {
        const int c = r.keys[p];
        if (c > base[nb + 1]) break;
        // The block J with base[J] < c <= base[J+1].
        const int32_t* first = base.data + 1;
        // The search runs over base[1..nb+1], so the offset of its hit is the block number. With
        // bases 0, 3, 5, 9, column 4 stops at 5, offset 2, which is block 2 with columns 4 and 5.
        // A block of size 0 is not hit, because the search stops at the first of equal bases.
        const int J = static_cast<int>(std::lower_bound(first, first + nb + 1, c) - first);
        if (J >= 1 && J <= nb) ++count[J];
      }
    }
    fprintf(file, "(%2d) ", static_cast<int>(sizes[I]));
    for (int J = 1; J <= nb; ++J) {
      const int k = count[J];
      // Count 10 shows as a, 36 as A, 61 as Z and 62 as the overflow mark.
      fputc(k == 0 ? '.' : k > block_digits_last ? block_map_overflow : block_digits[k], file);
    }
    fputc('\n', file);
  }
}

void SparseMatrix::print_band_map(FILE* file, const char* title) const {
  title_line(file, title);
  int a = 0;
  for (int i = 1; i <= nrows_; ++i) {
    const LDVector& r = rows_[i];
    if (r.length == 0) continue;
    // The first and last keys give the row's extreme distances from the diagonal because keys
    // ascend; a ends as the largest distance on either side.
    a = std::max({a, r.keys[r.length] - i, i - r.keys[1]});
  }
  // e is at least 1, so the divisions below are sound. With a = 100, e = 201 / 120 + 1 = 2 and L =
  // 201 / 2 + 2 = 102; distances -100, 0 and 100 then fall on characters 1, 51 and 101, and
  // character 0 stays blank as a margin.
  const int e = (2 * a + 1) / map_width + 1;
  const int L = (2 * a + 1) / e + 2;
  fprintf(file, "(%d elements per column)\n", e);
  std::string line;
  for (int i = 1; i <= nrows_; ++i) {
    line.assign(static_cast<size_t>(L), ' ');
    // The diagonal is marked before the pairs, so it shows even in a row that stores no diagonal
    // element. An X goes on blanks alone and cannot hide it.
    line[static_cast<size_t>(a / e + 1)] = 'O';
    const LDVector& r = rows_[i];
    int upper = 0, lower = 0;
    for (int p = 1; p <= r.length; ++p) {
      const int c = r.keys[p];
      const size_t at = static_cast<size_t>((c - i + a) / e + 1);
      if (c == i)
        line[at] = 'O';
      else if (line[at] == ' ')
        line[at] = 'X';
      upper = std::max(upper, c - i);
      lower = std::max(lower, i - c);
    }
    fprintf(file, "%5d|%5d %s +%d\n", i, -lower, line.c_str(), upper);
  }
}

void SparseMatrix::print_fill(FILE* file, const char* title) const {
  if (!rows_) return;
  // The row count is widened before the multiplication: 50000 rows and columns give 2500000000,
  // more than a 32-bit int holds.
  fprintf(file, "\n%s N2=%lld Fill=%lld\n", title ? title : "",
          static_cast<long long>(nrows_) * ncols_, static_cast<long long>(stored_pairs()));
}

void SparseMatrix::print_node_blocks(FILE* file, const LVector2& node_map,
                                     const char* title) const {
  title_line(file, title);
  if (!rows_) return;
  // One scratch matrix serves all the blocks and takes over the digits, so that its numbers print
  // with the precision of this matrix.
  SparseMatrix M;
  M.set_digits(digits_);
  char block_title[node_block_title + 1];
  for (int I = 1; I <= node_map.length; ++I) {
    const LVector& rows = node_map[I];
    M.resize1(rows.length, rows.length, -1);
    for (int J = 1; J <= node_map.length; ++J) {
      const LVector& columns = node_map[J];
      // Every row is emptied, also one whose global row is not positive, so that no block
      // shows values of the one before.
      M.clear();
      for (int i = 1; i <= rows.length; ++i) {
        const int g = rows[i];
        if (g <= 0) continue;
        for (int j = 1; j <= columns.length; ++j) {
          double v;
          // v is read after a successful lookup alone. An element that is not found is not stored
          // in M either, so the block print shows the pattern of this matrix. The rows and columns
          // printed are positions within the block.
          if (find_element(g, columns[j], v) > 0) M.set_element(i, j, 0, v);
        }
      }
      snprintf(block_title, sizeof block_title, "%s[%d][%d]", title ? title : "", I, J);
      M.print(file, block_title);
    }
  }
}

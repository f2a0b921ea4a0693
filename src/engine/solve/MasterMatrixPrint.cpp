// Debug dumps of the master matrix: the total matrix by coupling blocks (plain, symmetrized
// or labelled by variable and coefficient), the right side and solution by blocks, the block
// dimensions with the solver settings, and single rows.
#include <cstdio>

#include "base/TraceGuard.h"
#include "solve/MasterMatrix.h"

namespace {

// The four row kinds in dump order; keep in step with kind_range.
constexpr char kinds[4] = {'I', 'B', 'G', 'K'};
// Indexed by the same k as kinds and kind_range, so the order of all three must change together.
constexpr const char* kind_names[4] = {"Interior", "Boundary", "Global", "Constraint"};

// Whether a selector character chooses kind k: the letter itself, 'M' for I and B, '*' all.
bool chooses(char selector, int k) {
  // The letter 'T' matches no kind; print_matrix handles it before it gets here.
  if (selector == '*') return true;
  if (selector == 'M') return k < 2;
  return selector == kinds[k];
}

// First row and row count of kind k.
void kind_range(const MasterMatrix& m, int k, int& first, int& count) {
  // Rows count from 1 and the kinds follow one another. With nI = 4 and nB = 3, kind 1 gives first
  // = 5 and count = 3, which is rows 5 to 7.
  const int firsts[4] = {1, m.nI + 1, m.nM + 1, m.offset_K + 1};
  const int counts[4] = {m.nI, m.nB, m.nG, m.nK};
  first = firsts[k];
  count = counts[k];
}

// Looks at the first character before the second, so a null or empty selector yields '\0' and no
// read past the end.
char second_of(const char* selector) {
  return selector && selector[0] ? selector[1] : '\0';
}

}  // namespace

void MasterMatrix::print_matrix(FILE* file, const char* title, const char* selector) const {
  TRACE_ROUTINE("MasterMatrix::print_matrix");
  if (!file) return;
  // A missing letter counts as '*'. "I" thus prints interior rows against all four column kinds,
  // and a null selector prints all sixteen blocks.
  const char c1 = selector && selector[0] ? selector[0] : '*';
  const char c2 = second_of(selector) ? second_of(selector) : '*';
  // The labelled form needs a name for every row variable.
  bool labelled = labelled_dumps != 0;
  // A single variable number above the length of Vnames turns the whole dump back to the plain
  // form.
  for (int r = 1; labelled && r <= row_variable.length; ++r)
    if (row_variable[r] > Vnames.length()) labelled = false;
  auto blocks = [&](const FSparseMatrix& A, const char* prefix) {
    if (labelled)
      fprintf(file, "\n%s MATRIX %c%c length=%d\n", title ? title : "", c1, c2, A.nrows());
    else
      fprintf(file, "\n%s %s MATRIX %c%c length=%d\n", prefix, title ? title : "", c1, c2,
              A.nrows());
    fprintf(file, "I=%d B=%d M=%d G=%d K=%d T=%d\n", nI, nB, nM, nG, nK, nT);
    // 'T' as first letter prints the matrix in one piece and ignores the second letter.
    if (c1 == 'T') {
      if (labelled)
        A.print_rows_named(file, 1, 1, A.nrows(), A.ncols(), row_variable, row_coefficient,
                           Vnames, "== T matrix ==");
      else
        A.print_rows(file, 1, 1, A.nrows(), A.ncols(), "== T matrix ==");
      return;
    }
    // Blocks come out row kind first: "MB" gives IB and then BB.
    for (int a = 0; a < 4; ++a) {
      if (!chooses(c1, a)) continue;
      for (int b = 0; b < 4; ++b) {
        if (!chooses(c2, b)) continue;
        int first_row, rows, first_column, columns;
        kind_range(*this, a, first_row, rows);
        kind_range(*this, b, first_column, columns);
        char heading[96];
        snprintf(heading, sizeof heading, "== %c%c matrix ==\n== %s to %s Couplings ==", kinds[a],
                 kinds[b], kind_names[a], kind_names[b]);
        if (labelled)
          A.print_rows_named(file, first_row, first_column, rows, columns, row_variable,
                             row_coefficient, Vnames, heading);
        else
          A.print_rows(file, first_row, first_column, rows, columns, heading);
      }
    }
  };
  // The labelled form is tested first, so it prints only Tmx, even when symmetrized is set;
  // Tnonsym appears only in the plain form.
  if (labelled) {
    blocks(Tmx, "");
  } else if (symmetrized) {
    blocks(Tmx, "SYMMETRIZED ");
    blocks(Tnonsym, "NONSYMMETRIC ");
  } else {
    blocks(Tmx, "");
  }
}

// The names must follow the order of kinds, since the same k picks both the heading and the row
// range.
void MasterMatrix::print_vector_parts(FILE* file, const DVector& v, const char* const names[4],
                                      char selector) const {
  bool labelled = labelled_dumps != 0;
  // Only mesh rows need a variable name here, because global and constraint values are printed by
  // index; the check therefore stops at nM.
  for (int r = 1; labelled && r <= nM; ++r)
    if (row_variable[r] > Vnames.length()) labelled = false;
  for (int k = 0; k < 4; ++k) {
    if (!chooses(selector, k)) continue;
    int first, count;
    kind_range(*this, k, first, count);
    const int last = first + count - 1;
    if (!labelled) {
      DVector part(count);
      // The block is copied to a vector that starts at 1. With first = 5, part[1] takes v[5].
      for (int i = 1; i <= count; ++i) part[i] = v[first - 1 + i];
      part.print(file, names[k], 10, 10);
    } else if (count > 0 && k < 2) {
      // Kinds 0 and 1 are the mesh rows, the ones with a variable and coefficient to show.
      v.print_named(file, first, last, row_variable, row_coefficient, Vnames, names[k]);
    } else if (count > 0) {
      v.print_indexed(file, first, last, k == 2 ? "Global " : "Constr", names[k]);
    } else {
      // An empty block still gets its heading, so the labelled dump shows each chosen kind.
      fprintf(file, "%s\n", names[k]);
    }
  }
  fputc('\n', file);
}

void MasterMatrix::print_rhs(FILE* file, const char* title, char selector) const {
  if (!file) return;
  static constexpr const char* names[4] = {"== I rhs ==", "== B rhs ==", "== G rhs ==",
                                           "== K rhs =="};
  fprintf(file, "\n%s %c\n", title ? title : "", selector);
  print_vector_parts(file, RHS, names, selector);
}

void MasterMatrix::print_solution(FILE* file, const char* title, char selector) const {
  if (!file) return;
  static constexpr const char* names[4] = {"== uI ==", "== uB ==", "== uG ==", "== uK =="};
  fprintf(file, "\n%s %c\n", title ? title : "", selector);
  print_vector_parts(file, U, names, selector);
}

void MasterMatrix::print_summary(FILE* file, const char* title) const {
  if (!file) return;
  fprintf(file, "%s SUMMARY\n", title ? title : "");
  const int counts[4] = {nI, nB, nG, nK};
  for (int a = 0; a < 4; ++a) {
    // Each pair is a block with its row and column counts: nI = 4 and nB = 3 print "IB[4][3]".
    for (int b = 0; b < 4; ++b)
      fprintf(file, "%c%c[%d][%d] ", kinds[a], kinds[b], counts[a], counts[b]);
    fputc('\n', file);
  }
  fprintf(file, "Imethod=%s Iprecon=%s Irelerr=%g Ilimit=%d\n",
          krylov_codes::method_name(solver.method()), krylov_codes::precon_name(solver.precon()),
          solver.Relerr(), solver.Itlimit());
}

void MasterMatrix::print_row(FILE* file, int v, int c) const {
  if (!file) return;
  int dots = 0;
  Tmx.print_row(file, row_of(v, c), dots);
}

void MasterMatrix::print_rows(FILE* file, int v, const LVector& L) const {
  if (!file) return;
  int dots = 0;
  // One dots variable is passed for the whole list and is not reset between rows.
  for (int i = 1; i <= L.length; ++i) Tmx.print_row(file, row_of(v, L[i]), dots);
}

// The data table entry: its interpolation objects, the modifier dispatch, the plain linear
// form and the lookups.
#include "problem/TableEntry.h"

#include "base/TraceGuard.h"
#include "problem/FrontEnd.h"

// Keeps the object that lookups read in step with one table's grid. size_data shapes the data from
// the axis lengths, apply_modifier then builds a linear table or a spline, and value reads
// whichever one `spline` selects. The linear table may be owned or borrowed, so release_linear
// checks owns_linear_ before it deletes.
TableEntry::~TableEntry() { release_linear(); }

void TableEntry::release_linear() {
  if (owns_linear_) delete linear_;
  linear_ = nullptr;
  // With the pointer null and ownership back at its default, a second release deletes nothing.
  owns_linear_ = 1;
}

void TableEntry::use_linear(DLinearTable* table) {
  release_linear();
  linear_ = table;
  owns_linear_ = 0;
  spline = 0;
}

DLinearTable& TableEntry::ensure_linear() {
  if (!linear_) {
    linear_ = new DLinearTable;
    owns_linear_ = 1;
  }
  linear_->dimension = dimension;
  return *linear_;
}

void TableEntry::fail(const char* message) const {
  if (where.file) Parse_Error(where, message);
  Parse_Error(message);
}

// The axes must be filled first, since their lengths set the shape: in two dimensions, 3 x and 2 y
// coordinates give 2 rows of 3 values.
void TableEntry::size_data() {
  const int n1 = axes[0].length, n2 = axes[1].length, n3 = axes[2].length;
  data1.release();
  data2.Release(true);
  data3.Release(true);
  if (dimension == 1) {
    data1.resize(n1, n1);
  } else if (dimension == 2) {
    data2.Resize(n2, n2);
    for (int j = 1; j <= n2; ++j) data2[j].resize(n1, n1);
  } else if (dimension == 3) {
    data3.Resize(n3, n3);
    for (int k = 1; k <= n3; ++k) {
      data3[k].Resize(n2, n2);
      for (int j = 1; j <= n2; ++j) data3[k][j].resize(n1, n1);
    }
  }
}

void TableEntry::apply_modifier(int k, const Tree* e1, const Tree* e2, Evaluator& ev) {
  TRACE_ROUTINE("Table::apply_modifier");
  kind = k;
  if (k == splined) {
    spline = 1;
    make_spline();
    return;
  }
  spline = 0;
  ensure_linear();
  switch (k) {
    case plain: load_linear(); break;
    case smoothed:
      // smooth receives only the evaluator, so the expressions are stored before the call.
      smooth1 = e1;
      smooth2 = e2;
      smooth(ev);
      break;
    case blocked:
      block = e1;
      block_table(ev);
      break;
    default:
      if (e1) Parse_Error(e1, illegal_modifier);
      fail(illegal_modifier);
  }
}

void TableEntry::load_linear() {
  DLinearTable& L = ensure_linear();
  L.X.copy(axes[0]);
  if (dimension >= 2) L.Y.copy(axes[1]);
  if (dimension >= 3) L.Z.copy(axes[2]);
  if (dimension == 1) L.F1.copy(data1);
  if (dimension == 2) L.F2.copy(data2);
  if (dimension == 3) L.F3.copy(data3);
}

double TableEntry::value(double x, double y, double z) const {
  if (spline) {
    if (dimension == 1 && curve) {
      NurbCursor c;
      return curve->component(curve_controls, 1, 0, x, &c);
    }
    if (dimension == 2 && surface) {
      NurbSurfaceCursor c;
      int su, sv;
      surface->locate(x, y, su, sv, c);
      NurbBasis N, M;
      surface->u_knots.basis(N, x, su);
      surface->v_knots.basis(M, y, sv);
      // Sums the 16 controls that act on the located span, weighted by both bases: su = 2 and sv =
      // 5 read controls 2 to 5 by 5 to 8.
      double sum = 0;
      for (int i = 0; i <= 3; ++i)
        for (int j = 0; j <= 3; ++j) sum += N[i] * M[j] * surface->controls.element(su + i, sv + j, 1);
      return sum;
    }
    return 0;
  }
  // An entry with no linear table yet reads as 0.
  if (!linear_) return 0;
  LinearTableCursor<double> c;
  return linear_->interpolate({x, y, z}, c);
}

// Lookups in a data table: values and derivatives of the linear table and of the one- and
// two-dimensional splines, and indexed entries of the listed data.
#include "problem/Table.h"

#include <cmath>

#include "dense/DMatrix.h"
#include "numerics/DLinearTable.h"
#include "numerics/dnurbspline.h"
#include "numerics/dnurbsurface.h"
#include "dense/DTensor3.h"
#include "problem/FrontEnd.h"
#include "problem/TableCursor.h"
#include "problem/TableGrid.h"

namespace {

// Whether c lies more than half an end interval outside the knots K (or is not a number):
// the rule by which the linear table holds its end values and marks a lookup.
bool outside_axis(const DVector& K, double c) {
  const int n = K.length;
  if (n < 2) return false;
  if (std::isnan(c)) return true;
  return c < K[1] - (K[2] - K[1]) / 2 || c > K[n] + (K[n] - K[n - 1]) / 2;
}

int linear_range(const DLinearTable& t, const std::array<double, 3>& at) {
  const DVector* axes[3] = {&t.X, &t.Y, &t.Z};
  int flags = 0;
  for (int a = 0; a < t.dimension && a < 3; ++a)
    if (outside_axis(*axes[a], at[static_cast<size_t>(a)])) flags |= 1 << a;
  return flags;
}

}  // namespace

void LinearTableRelease::operator()(DLinearTable* t) const {
  if (owned) delete t;
}

Table::Table()
    : grid(std::make_unique<TableGrid>()),
      linear(new DLinearTable),
      spline1(std::make_unique<dnurbspline>()),
      spline2(std::make_unique<dnurbsurface>()) {}
Table::~Table() = default;

double Table::lookup(const std::array<double, 3>& at, int dc1, int dc2, TableCursor& cursor,
                     TableRange& range) const {
  range.flags = 0;
  range.at = at;
  if (spline == 0) {
    // The table does not vary along an axis beyond its dimension.
    if (dc1 > linear->dimension) return 0;
    double value = 0;
    if (dc1 == 0)
      value = linear->interpolate(at, cursor.linear);
    else if (dc2 == 0)
      value = linear->derivative(at, dc1, cursor.linear);
    else if (dc2 == dc1)
      value = linear->curvature(at, dc1, cursor.linear);
    else
      return 0;
    range.flags = linear_range(*linear, at);
    return value;
  }
  switch (spline_dimension) {
    case 1: {
      double x = at[0];
      const int order = dc1 == 0 ? 0 : dc2 == 0 ? 1 : 2;
      const double value = spline1->component(spline1->control, 1, order, x, &cursor.curve);
      if (cursor.curve.out_of_range > 0) range.flags = 1;
      return value;
    }
    case 2: {
      double u = at[0], v = at[1];
      if (dc1 == 0) {
        DVector out(1);
        spline2->vector(out, u, v, spline2->controls, &cursor.surface);
        range.flags = cursor.surface.flags;
        return out[1];
      }
      // Counts of x and y derivatives: an order 1 asks for an x, 2 for a y derivative.
      int nx = 0, ny = 0;
      for (int d : {dc1, dc2}) {
        if (d == 1) ++nx;
        if (d == 2) ++ny;
      }
      const int count = nx > ny ? nx : ny;
      DTensor3 work;
      spline2->vector_derivatives(work, u, v, spline2->controls, count, &cursor.surface);
      range.flags = cursor.surface.flags;
      // Slice k + 1, row l + 1 holds d^(k+l)/du^k dv^l; the count may have been reduced to
      // the surface's degree.
      if (nx + 1 > work.slices || ny + 1 > work.slice_rows) return 0;
      return work.element(nx + 1, ny + 1, 1);
    }
    case 3: Exec_Error(no_3d_spline_text);
    default: return 0;
  }
}

const char* Table::entry(int i, int j, int k, double& value) const {
  value = 0;
  if (spline != 0) return illegal_reference_text;
  const int nx = entry_lengths[0], ny = entry_lengths[1], nz = entry_lengths[2];
  if (i < 1 || i > nx) return illegal_index_text;
  if (entry_dimension == 1) {
    value = entries[static_cast<size_t>(i - 1)];
    return nullptr;
  }
  if (j < 1 || j > ny) return illegal_index_text;
  if (entry_dimension == 2) {
    value = entries[static_cast<size_t>(i - 1 + nx * (j - 1))];
    return nullptr;
  }
  if (k < 1 || k > nz) return illegal_index_text;
  value = entries[static_cast<size_t>(i - 1 + nx * (j - 1) + nx * ny * (k - 1))];
  return nullptr;
}

void Table::entries_from_linear() {
  const DLinearTable& t = *linear;
  const int d = t.dimension;
  const int nx = t.X.length, ny = d >= 2 ? t.Y.length : 1, nz = d >= 3 ? t.Z.length : 1;
  entry_dimension = d;
  entry_lengths[0] = nx;
  entry_lengths[1] = d >= 2 ? ny : 0;
  entry_lengths[2] = d >= 3 ? nz : 0;
  entries.assign(static_cast<size_t>(nx * ny * nz), 0.0);
  for (int k = 1; k <= nz; ++k)
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i) {
        const double v = d == 1 ? t.F1[i] : d == 2 ? t.F2[j][i] : t.F3[k][j][i];
        entries[static_cast<size_t>(i - 1 + nx * (j - 1) + nx * ny * (k - 1))] = v;
      }
}

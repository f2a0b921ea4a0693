// The two modifiers that change a table's shape: BLOCK (steps between the data points) and
// SPLINE (cubic interpolation with natural ends).
#include <algorithm>

#include "base/TraceGuard.h"
#include "problem/Evaluator.h"
#include "numerics/DLinearTable.h"
#include "numerics/dnurbspline.h"
#include "numerics/dnurbsurface.h"
#include "problem/FrontEnd.h"
#include "problem/Table.h"
#include "problem/TableGrid.h"

void Table::block_table(Evaluator& ev) {
  TRACE_ROUTINE("Table::block_table");
  if (dimensions != 1) fail(block_1d_only);
  DLinearTable& L = own_linear();
  const double f = block ? ev.eval(block) : bare_block;
  // Wider steps would let the ramps of neighbouring points cross (or touch) and the axis
  // stop ascending.
  if (!(f > 0 && f < 1)) fail(bad_block_width);
  const double w = f / 2;
  const DVector& x = grid->axes[0];
  const DVector& y = grid->data1;
  const int n = x.length;
  // 2n - 1 points: the first, then a ramp around every later one.
  L.X.resize(0, 2 * n);
  L.F1.resize(0, 2 * n);
  L.X.push(x[1]);
  L.F1.push(y[1]);
  for (int i = 2; i <= n; ++i) {
    const double gap = x[i] - x[i - 1];
    const double h = w * (i < n ? std::min(x[i + 1] - x[i], gap) : gap);
    L.X.push(x[i] - h);
    L.F1.push(y[i - 1]);
    L.X.push(x[i] + h);
    L.F1.push(y[i]);
  }
}

void Table::make_spline() {
  TRACE_ROUTINE("Table::make_spline");
  if (dimensions == 3) fail(no_3d_spline);
  spline_dimension = dimensions;
  if (dimensions == 1) {
    if (!spline1) spline1 = std::make_unique<dnurbspline>();
    spline1->interpolate(grid->axes[0], grid->data1, 3, false);
    return;
  }
  if (!spline2) spline2 = std::make_unique<dnurbsurface>();
  spline2->interpolate_axes(grid->axes[0], grid->axes[1], grid->data2);
}

// Building a data table's lookup form from its grid: the data sized, the linear table loaded,
// a borrowed linear table, and the dispatch of the modifiers.
#include "base/TraceGuard.h"
#include "numerics/DLinearTable.h"
#include "numerics/dnurbspline.h"
#include "numerics/dnurbsurface.h"
#include "problem/FrontEnd.h"
#include "problem/Table.h"
#include "problem/TableGrid.h"

// Turns a table's grid into the form that lookup and entry read. size_data shapes the data once
// the axes are set, and apply_modifier records the modifier and builds a spline or a linear table.
// use_linear instead attaches a table owned elsewhere, with a deleter that leaves it alone.
void Table::use_linear(DLinearTable* table) {
  linear = std::unique_ptr<DLinearTable, LinearTableRelease>(table, LinearTableRelease{false});
  spline = 0;
  spline_dimension = 0;
}

DLinearTable& Table::own_linear() {
  // A borrowed table is replaced, not written to: its deleter does not free it, and the new one's
  // default deleter owns.
  if (!linear || !linear.get_deleter().owned) linear = std::unique_ptr<DLinearTable, LinearTableRelease>(new DLinearTable);
  linear->dimension = dimensions;
  return *linear;
}

void Table::fail(const char* message) const {
  if (where.file) Parse_Error(where, message);
  Parse_Error(message);
}

void Table::size_data() {
  const int n1 = grid->axes[0].length, n2 = grid->axes[1].length, n3 = grid->axes[2].length;
  grid->data1.release();
  grid->data2.Release(true);
  grid->data3.Release(true);
  if (dimensions == 1) {
    grid->data1.resize(n1, n1);
  } else if (dimensions == 2) {
    grid->data2.Resize(n2, n2);
    for (int j = 1; j <= n2; ++j) grid->data2[j].resize(n1, n1);
  } else if (dimensions == 3) {
    grid->data3.Resize(n3, n3);
    for (int k = 1; k <= n3; ++k) {
      grid->data3[k].Resize(n2, n2);
      for (int j = 1; j <= n2; ++j) grid->data3[k][j].resize(n1, n1);
    }
  }
}

void Table::apply_modifier(int kind, const Tree* e1, const Tree* e2, Evaluator& ev) {
  TRACE_ROUTINE("Table::apply_modifier");
  modifier = kind;
  if (kind == splined) {
    // A nonzero `spline` also makes entry refuse indexed references to this table.
    spline = 1;
    make_spline();
    return;
  }
  spline = 0;
  spline_dimension = 0;
  own_linear();
  switch (kind) {
    case plain: load_linear(); break;
    case smoothed:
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

void Table::load_linear() {
  DLinearTable& L = own_linear();
  L.X.copy(grid->axes[0]);
  if (dimensions >= 2) L.Y.copy(grid->axes[1]);
  if (dimensions >= 3) L.Z.copy(grid->axes[2]);
  if (dimensions == 1) L.F1.copy(grid->data1);
  if (dimensions == 2) L.F2.copy(grid->data2);
  if (dimensions == 3) L.F3.copy(grid->data3);
  // Comes last because it reads the linear table just filled. With 3 x and 2 y coordinates it
  // stores 6 entries, and F2[2][1] lands at index 0 + 3 * 1 = 3.
  entries_from_linear();
}

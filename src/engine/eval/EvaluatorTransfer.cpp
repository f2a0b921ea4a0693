// Values carried over from another run: an `xferval` leaf names a transfer record and one
// of its data fields. A constant field is its value; a spatial field is interpolated in the
// transfer mesh's cell that contains the evaluation point, through a cell element of the
// calling thread bound to that mesh.
#include <cstdio>
#include <memory>

#include "base/ThreadTable.h"
#include "eval/BasisPoint.h"
#include "eval/CellElement.h"
#include "expr/Tree.h"
#include "mesh/BasisDescriptor.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"
#include "problem/Transfer.h"

namespace {
constexpr const char* outside_format = "Evaluation Point (%g, %g, %g)\n is Outside TRANSFER Mesh";
constexpr const char* failure_format = "TRANSFER %d, ITEM %d, basis %s, tag=(%d,%d,%d,%d)";
constexpr const char* not_read_text = "Transfer data was not read";
constexpr const char* no_cell_text = "No FIND_CELL";
// Share of the way from the point toward the current cell's centre for a second lookup of a
// point the transfer mesh does not hold.
constexpr double pull_in = 0.001;
constexpr double tolerance = 0.001;

// The calling thread's cell element for transfer meshes.
CellElement& transfer_cell() {
  thread_local std::unique_ptr<CellElement> cell;
  if (!cell) cell = std::make_unique<CellElement>();
  return *cell;
}

// The transfer cell the calling thread found last and its mesh: consecutive evaluation
// points lie close together (one cell's quadrature points, a plot's grid row), so a walk from
// there finds the next cell in a few steps instead of a search from the tree's root. The
// mesh's cell count is kept too, so a record freed and another made at the same address
// never starts from a stale number (a stale start would only cost the walk, never the value).
struct LastCell {
  const CompMesh* mesh = nullptr;
  int cells = 0, cell = 0;
};
LastCell& last_cell() {
  thread_local LastCell last;
  return last;
}
}  // namespace

double Evaluator::eval_transfer(const Tree* node, bool pulled_in) {
  PDEData* p = pde();
  const Transfer* t = p ? p->transfers.at(node->index) : nullptr;
  const int f = node->idat;
  if (!t || !t->loaded || f < 1 || f > t->nvars) report(node, not_read_text);
  if (!t->isfieldvar[f]) return f <= t->gdata.length ? t->gdata[f] : 0;

  DPoint3 at = point ? point->point : DPoint3{};
  CompMesh& M = *t->mesh;
  CellElement& e = transfer_cell();
  if (e.mesh != &M) e.attach_mesh(M);
  BasisPoint& bp = e.point;
  LastCell& last = last_cell();
  const bool warm = last.mesh == &M && last.cells == M.ncells && M.cell_live(last.cell);
  int found = warm ? M.finder.walk_then_find(M, bp, at, last.cell, true, tolerance)
                   : M.finder.find_cell(M, bp, at, true, 0, tolerance);
  // A point the transfer mesh does not hold (on a boundary the two meshes draw a little
  // differently) is moved a little toward the current cell's centre and looked up again.
  // Points it holds are taken as they are: moving every point would cost the value its
  // accuracy (about 0.001 h |grad u|).
  if (found <= 0 && pulled_in && cell && cell->mesh && cell->cell > 0) {
    const DPoint3& c = cell->center();
    const DPoint3 pulled{(1 - pull_in) * at.x + pull_in * c.x, (1 - pull_in) * at.y + pull_in * c.y,
                         (1 - pull_in) * at.z + pull_in * c.z};
    const int again = M.finder.find_cell(M, bp, pulled, true, 0, tolerance);
    if (again > 0 || found == 0) {
      found = again;
      at = pulled;
    } else {
      found = M.finder.find_cell(M, bp, at, true, 0, tolerance);  // localized at the point again
    }
  }
  if (found == 0) p->pause_quit(no_cell_text, 0);
  if (found == 0) {
    if (FILE* log = find_thread_record(-1)->log_file) {
      std::fprintf(log, failure_format, t->index, f, M.basis ? M.basis->name : "", node->dc1, node->dc2,
                   node->dc3, node->du1);
      bp.print_coords(log, M.dim, " AC=", "");
      std::fprintf(log, " GC=(%g, %g, %g)\n", at.x, at.y, at.z);
    }
    char text[200];
    std::snprintf(text, sizeof text, outside_format, at.x, at.y, at.z);
    report(node, text);
  }
  // A point just outside every cell takes the nearest cell, where it is localized already.
  if (found < 0) found = -found;
  last = {&M, M.ncells, found};
  DVector slice;
  t->element_values(slice, e, f, found);
  return bp.derivative_value(node->dc1, node->dc2, node->dc3, slice);
}

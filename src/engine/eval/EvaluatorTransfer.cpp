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
// Share of the way from the point toward the current cell's centre, so that points on cell
// boundaries (vertices shared by many cells) fall inside a cell of the transfer mesh.
constexpr double pull_in = 0.001;
constexpr double tolerance = 0.001;

// The calling thread's cell element for transfer meshes.
CellElement& transfer_cell() {
  thread_local std::unique_ptr<CellElement> cell;
  if (!cell) cell = std::make_unique<CellElement>();
  return *cell;
}
}  // namespace

double Evaluator::eval_transfer(const Tree* node, bool pulled_in) {
  PDEData* p = pde();
  const Transfer* t = p ? p->transfers.at(node->index) : nullptr;
  const int f = node->idat;
  if (!t || !t->loaded || f < 1 || f > t->nvars) report(node, not_read_text);
  if (!t->isfieldvar[f]) return f <= t->gdata.length ? t->gdata[f] : 0;

  DPoint3 at = point ? point->point : DPoint3{};
  if (pulled_in && cell && cell->mesh && cell->cell > 0) {
    const DPoint3& c = cell->center();
    at = DPoint3{(1 - pull_in) * at.x + pull_in * c.x, (1 - pull_in) * at.y + pull_in * c.y,
                 (1 - pull_in) * at.z + pull_in * c.z};
  }
  CompMesh& M = *t->mesh;
  CellElement& e = transfer_cell();
  if (e.mesh != &M) e.attach_mesh(M);
  BasisPoint& bp = e.point;
  int found = M.finder.find_cell(M, bp, at, true, 0, tolerance);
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
  DVector slice;
  t->element_values(slice, e, f, found);
  return bp.derivative_value(node->dc1, node->dc2, node->dc3, slice);
}

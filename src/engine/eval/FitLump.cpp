// LUMP: an expression's mean over each cell, computed on the job's service threads. Each
// worker borrows its own evaluator and writes only the entries of its own cells.
#include "base/ServiceThreadVector.h"
#include "base/TraceGuard.h"
#include "eval/BorrowedEvaluator.h"
#include "eval/CellElement.h"
#include "eval/BasisPointArray.h"
#include "eval/Fit.h"
#include "expr/Tree.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/FitList.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "vector/DVector.h"

namespace {

struct LumpWork {
  const FitItem* item;
  CompMesh* mesh;
  SolutionSet* solution;
  double time;
  DVector* out;
};

void dolumpthread(void* data, int first, int last, int, ThreadIndex index) {
  const LumpWork& w = *static_cast<const LumpWork*>(data);
  CompMesh& M = *w.mesh;
  // Returned to the worker's pool on every exit, an error's included.
  BorrowedEvaluator E(index, M, w.solution, w.time);
  Evaluator& ev = *E;
  for (int c = first; c <= last; ++c) {
    if (!M.cell_live(c)) continue;
    M.load_element(*ev.cell, c);
    ev.volume_weights();
    ev.load_slices();
    const int region = ev.cell->region;
    const FitItem& item = *w.item;
    const Tree* t = region >= 1 && region <= item.operand.length && item.operand[region] ? item.operand[region]
                                                                                         : item.tree;
    double measure = 0;
    for (int q = 1; q <= ev.vq_count; ++q) measure += ev.quadloc[0][q].weight;
    const double integral = ev.vol_integrate(t, true);
    (*w.out)[c] = measure != 0 ? integral / measure : 0;
  }
}

}  // namespace

void Fit::lump(FitItem& item, DVector& out, Evaluator& ev) {
  TRACE_ROUTINE("Fit::lump");
  PDEData* p = item.owner ? item.owner : ev.pde();
  if (!p || !p->mesh) Exec_Error("Fit::lump: no mesh");
  CompMesh& M = *p->mesh;
  if (out.length != M.ncells) {
    out.resize(M.ncells, M.ncells);
    out.fill(0.0);
  }
  LumpWork work{&item, &M, ev.solution, ev.time, &out};
  ServiceThreadVector::run(p->service_team, dolumpthread, &work, M.ncells, "dolumpthread");
}

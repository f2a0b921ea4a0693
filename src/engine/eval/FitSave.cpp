// SAVE: an expression sampled at the basis nodes of every cell, turned into each cell's
// coefficients and averaged over the cells that share a coefficient.
#include <cstdint>
#include <vector>

#include "base/TraceGuard.h"
#include "eval/BasisPoint.h"
#include "eval/CellElement.h"
#include "eval/Fit.h"
#include "eval/Basis.h"
#include "expr/Tree.h"
#include "mesh/BasisDescriptor.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/FitItemValues.h"
#include "problem/FitList.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "vector/DVector.h"

namespace {

// The order level of local function k: 1 the linear nodes, 2 and 3 the nodes that the
// quadratic and cubic bases add.
int order_level(const BasisDescriptor& b, int k) {
  return b.entries && k >= 1 && k <= b.Ndof ? (b.entries[k - 1] >> 8) & 3 : 1;
}

}  // namespace

void Fit::do_save(FitItem& item, DVector& out, Evaluator& ev) {
  TRACE_ROUTINE("Fit::do_save");
  PDEData* p = item.owner ? item.owner : ev.pde();
  if (!p || !p->mesh) Exec_Error("Fit::do_save: no mesh");
  CompMesh& M = *p->mesh;
  const int n = M.meshdof;
  if (out.length != n) out.resize(n, n);
  out.fill(0.0);
  std::vector<uint16_t> count(static_cast<size_t>(n) + 1, 0);
  // Without a key (SAVE of one argument in a script that selects no ORDER) every level of
  // the mesh's basis is filled.
  const int key = item.number > 0 ? item.number : (M.basis ? M.basis->Ord : 3);
  ev.set_mesh(M);
  DVector values;
  for (int c = 1; c <= M.ncells; ++c) {
    if (!M.cell_live(c)) continue;
    M.load_element(*ev.cell, c);
    ev.load_slices();
    CellElement& e = *ev.cell;
    const int region = e.region;
    const Tree* t = region >= 1 && region <= item.operand.length && item.operand[region] ? item.operand[region]
                                                                                         : item.tree;
    const BasisDescriptor& b = *e.sbasis;
    const int k = e.ncof;
    values.resize(k, k);
    BasisPoint& at = e.point;
    for (int i = 1; i <= k; ++i) {
      const double* node = b.points ? b.points + 5 * i : Basis::node(b.id, i);
      at.attach(e);
      at.set_reference(node);
      ev.point = &at;
      values[i] = ev.eval(t);
    }
    const DVector& coefficients = e.fit_all(values);
    for (int i = 1; i <= k; ++i) {
      if (order_level(b, i) > key) continue;
      const int g = e.ecofix[i];
      if (g < 1 || g > n) continue;
      out[g] += coefficients[i];
      if (count[static_cast<size_t>(g)] < UINT16_MAX) ++count[static_cast<size_t>(g)];
    }
    if (c % 65536 == 0) p->tick();
  }
  for (int g = 1; g <= n; ++g)
    if (count[static_cast<size_t>(g)] > 1) out[g] /= count[static_cast<size_t>(g)];
}

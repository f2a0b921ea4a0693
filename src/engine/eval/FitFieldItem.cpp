// The items whose value is a field on the mesh: FIT (projection, optionally smoothed), SAVE
// (nodal averages), LUMP (cell means) and the cell errors, computed into the item's field
// result with the basis they are read through.
#include <vector>

#include "base/TraceGuard.h"
#include "eval/Fit.h"
#include "eval/FitSystem.h"
#include "expr/Tree.h"
#include "mesh/BasisDescriptor.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/FitItemValues.h"
#include "problem/FitList.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

using namespace treeop;

namespace {

// The item's analysed tree per region when every region has one, else its default tree.
std::vector<const Tree*> region_trees(const FitItem& item, int regions) {
  std::vector<const Tree*> trees;
  for (int r = 1; r <= regions && r <= item.operand.length && item.operand[r]; ++r) trees.push_back(item.operand[r]);
  if (static_cast<int>(trees.size()) != regions || regions < 1) trees.assign(1, item.tree);
  return trees;
}

}  // namespace

void Fit::field_item(FitItem& item, PDEData& p, Evaluator& ev) {
  TRACE_ROUTINE("Fit::field_item");
  if (!p.mesh) Exec_Error("Fit::field_item: no mesh");
  CompMesh& M = *p.mesh;
  const int basis = M.basis ? M.basis->id : 0;
  DVector& field = item.values->field_result;
  switch (item.op) {
    case fitfun: {
      const Tree* smoothing = item.second;
      assemble_fit_matrix(p, 0, smoothing, ev, 0, smoothing != nullptr);
      if (field.length != M.meshdof) {
        field.resize(M.meshdof, M.meshdof);
        field.fill(0.0);
      }
      struct Naming {
        FitSystem& f;
        ~Naming() { f.current_item = 0; }
      } naming{*p.fit_system};
      p.fit_system->current_item = item.item_number;
      fit(p, field, 0, ev, region_trees(item, p.region_count), 0, smoothing != nullptr);
      break;
    }
    case SAVE: do_save(item, field, ev); break;
    case LUMP: lump(item, field, ev); break;
    default: break;  // errorval: the error measure fills the cell errors
  }
  item.basis_mark = basis;
  item.valid = 1;
}

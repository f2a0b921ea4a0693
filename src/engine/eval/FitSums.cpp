// The shared sums of the integral items.
#include "eval/FitSums.h"

#include <algorithm>

#include "base/ServiceThreadVector.h"
#include "eval/BorrowedEvaluator.h"
#include "expr/Tree.h"
#include "mesh/CompMesh.h"
#include "problem/FitItemValues.h"
#include "problem/FitList.h"
#include "problem/PDEData.h"

using namespace treeop;

// Region 0, a region past the list and a null entry all lead to the default tree.
Tree* FitSums::region_tree(const FitItem& item, int region) {
  if (region >= 1 && region <= item.operand.length && item.operand[region]) return item.operand[region];
  return item.tree;
}

// Accumulates, so the item must have been reset before the first part. Slot 0 of a part's vectors
// is unused, and a part that met no derivative tree has empty vectors and adds nothing.
void FitSums::merge(FitItem& item, const Part& part) {
  DVector2& partial = item.values->partial_values;
  DVector& second = item.values->second_partials;
  item.value += part.value;
  for (size_t j = 1; j < part.partial.size() && static_cast<int>(j) <= partial.length; ++j)
    partial[static_cast<int>(j)][1] += part.partial[j];
  const int wanted = static_cast<int>(part.second.size()) - 1;
  if (wanted > second.length) {
    const int had = second.length;
    second.resize(wanted, 0);
    // Only the new slots are zeroed, so sums merged from earlier parts survive: growing from 2 to
    // 5 clears 3, 4 and 5.
    for (int j = had + 1; j <= wanted; ++j) second[j] = 0;
  }
  for (size_t j = 1; j < part.second.size(); ++j) second[static_cast<int>(j)] += part.second[j];
}

void FitSums::reset(FitItem& item, const PDEData& p) {
  item.value = 0;
  const int nv = p.var_global_count;
  DVector2& partial = item.values->partial_values;
  if (partial.length != nv) partial.Resize(nv, 0);
  for (int j = 1; j <= nv; ++j) {
    partial[j].resize(1, 0);
    partial[j][1] = 0;
  }
  // The length is kept here; merge extends it when a part brings more further trees.
  item.values->second_partials.fill(0.0);
}

// Goes through a temporary part, so direct accumulation and the threaded passes share the same
// rules.
void FitSums::add(FitItem& item, const PDEData& p, int region, double factor,
                  const std::function<double(const Tree*)>& integrate) {
  Part part;
  add(part, item, p, region, factor, integrate);
  merge(item, part);
}

void FitSums::add(Part& part, const FitItem& item, const PDEData& p, int region, double factor,
                  const std::function<double(const Tree*)>& integrate) {
  part.value += factor * integrate(region_tree(item, region));
  const int nv = p.var_global_count;
  if (region >= 1 && region <= item.fitjterms.length) {
    // A global variable's derivative is taken once for the whole problem (row 0) unless a
    // region's own form asked for it.
    const treeVECTOR& d = item.fitjterms[region];
    const treeVECTOR& whole = item.fitjterms[0];
    for (int j = 1; j <= nv; ++j) {
      const Tree* t = j <= d.length ? d[j] : nullptr;
      // Row 0 is consulted only when the region's entry is null. A regional tree that is realzero
      // therefore blocks the fallback and is then skipped as a zero contribution.
      if (!t && j > p.variable_count && j <= whole.length) t = whole[j];
      if (!t || t->op == realzero) continue;
      if (part.partial.size() < static_cast<size_t>(nv) + 1) part.partial.resize(static_cast<size_t>(nv) + 1, 0);
      part.partial[static_cast<size_t>(j)] += factor * integrate(t);
    }
  }
  if (region >= 1 && region <= item.fitdterms.length) {
    const treeVECTOR& f = item.fitdterms[region];
    // Regions met by one part may have different numbers of further trees, so the vector only
    // grows and keeps the sums already in it.
    if (part.second.size() < static_cast<size_t>(f.length) + 1) part.second.resize(static_cast<size_t>(f.length) + 1, 0);
    for (int k = 1; k <= f.length; ++k)
      if (f[k]) part.second[static_cast<size_t>(k)] += factor * integrate(f[k]);
  }
}

namespace {
// Cells per part: small enough to share the work, large enough that a part's set-up is lost.
constexpr int cells_per_part = 2048;

// Holds pointers into the frame of over_pieces, so it is valid only while that call runs. Each
// run_parts call writes just the parts in its own range.
struct PiecePass {
  PDEData* problem;
  const Evaluator* like;
  const std::function<void(Evaluator&, int, FitSums::Part&)>* piece;
  std::vector<FitSums::Part> parts;
  int count;
};

void run_parts(void* data, int first, int last, int, ThreadIndex index) {
  PiecePass& pass = *static_cast<PiecePass*>(data);
  BorrowedEvaluator E(index, *pass.problem->mesh, pass.like->solution, pass.like->time);
  E->problem = pass.like->problem;
  E->compartment = pass.like->compartment;
  for (int part = first; part <= last; ++part) {
    FitSums::Part& sums = pass.parts[static_cast<size_t>(part)];
    // With a count of 5000, part 1 covers 1 to 2048, part 2 covers 2049 to 4096 and part 3 covers
    // 4097 to 5000.
    const int lo = (part - 1) * cells_per_part + 1;
    const int hi = std::min(pass.count, part * cells_per_part);
    for (int i = lo; i <= hi; ++i) {
      (*pass.piece)(*E, i, sums);
      if ((i - lo + 1) % 256 == 0) pass.problem->test_interrupt(index);
    }
  }
}
}  // namespace

void FitSums::over_pieces(FitItem& item, PDEData& p, Evaluator& ev, int count,
                          const std::function<void(Evaluator&, int, Part&)>& piece) {
  // The reset comes before the early return, so an item with no mesh or no pieces ends at 0
  // instead of keeping old sums.
  reset(item, p);
  if (!p.mesh || count < 1) return;
  const int n = (count + cells_per_part - 1) / cells_per_part;
  PiecePass pass{&p, &ev, &piece, std::vector<Part>(static_cast<size_t>(n) + 1), count};
  ServiceThreadVector::run_shared(p.service_team, run_parts, &pass, n, "item_cells", 1);
  // Floating-point addition depends on its order, so the parts are merged here by number and not
  // as threads finish.
  for (int k = 1; k <= n; ++k) merge(item, pass.parts[static_cast<size_t>(k)]);
}

void FitSums::over_cells(FitItem& item, PDEData& p, Evaluator& ev,
                         const std::function<void(Evaluator&, int, Part&)>& piece) {
  const CompMesh* m = p.mesh;
  // The count includes dead and unselected cells, which the lambda skips, so part borders do not
  // shift with the item's regions. With a null mesh the count is 0 and the lambda, which reads
  // through m, is not run.
  over_pieces(item, p, ev, m ? m->ncells : 0, [&](Evaluator& E, int c, Part& part) {
    if (m->cell_live(c) && item.region_set.test(m->cellreg[c])) piece(E, c, part);
  });
}

// Derivatives in the cylinder coordinates of 3D problems: the mesh is Cartesian, so a
// derivative by the radius or the azimuth becomes, by the chain rule, a combination of the
// Cartesian derivatives across the cylinder's cross-section (y, z about x; x, z about y).
#include <string>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "expr/TreeVector.h"
#include "problem/PDEData.h"
#include "symbolic/Differentiator.h"
#include "symbolic/Formulas.h"
#include "symbolic/Metric.h"
#include "symbolic/Modifier.h"
#include "symbolic/Simplifier.h"

using namespace treeop;

namespace {
// Rewrites the derivatives and coordinate leaves of a 3D cylinder about x or y in terms of the two
// Cartesian directions across its axis, changing each tree through the caller's pointer.
// Parameters enter through axialize, which hands their global and regional definitions to
// axialize_tree. The derivative pass runs there before the coordinate pass because it creates new
// radius leaves, which the second pass then turns into square roots. Under another metric kind
// neither pass counts a rewrite.
constexpr int about_x = 7;  // metric kinds of the 3D cylinders
constexpr int about_y = 8;

bool cylindrical(int code) { return code == RCoord || code == PhiCoord; }

// Zero covers a missing problem or metric; it matches neither cylinder kind, so no chain rule is
// applied.
int metric_kind(const PDEData* problem) {
  return problem && problem->metric ? problem->metric->kind : 0;
}

using Differentiator::node1;
using Differentiator::node2;
}  // namespace

int Formulas::axialize_deriv(Tree*& node) {
  Tree* N = node;
  if (!N) return 0;
  if (cylindrical(N->dc1) && cylindrical(N->dc2)) {
    // A second derivative in cylinder coordinates: one level per node, both rewritten.
    Tree* d = Tree::make(deriv);
    d->left = N;
    d->dc1 = N->dc1;
    d->where = N->where;
    N->dc1 = N->dc2;
    N->dc2 = 0;
    // With either cylinder kind both levels count: the recursion rewrites N as the child of d,
    // then d itself, so a second derivative by the radius adds 2.
    node = d;
    return axialize_deriv(node);
  }
  int count = 0;
  // Children go first, so the copy taken below already holds rewritten operands.
  for (int k = 1; k <= N->nleaf; ++k)
    if (N->child(k)) count += axialize_deriv(N->child(k));
  if (!cylindrical(N->dc1)) return count;
  const int kind = metric_kind(problem);
  // About x at y = 3, z = 4 the radius is 5: the radial derivative becomes 0.6 times the y
  // derivative plus 0.8 times the z derivative, the azimuthal one 3 times the z derivative minus 4
  // times the y derivative.
  if (kind == about_x || kind == about_y) {
    const int a = kind == about_x ? YCoord : XCoord;
    const int b = ZCoord;
    const bool radius = N->dc1 == RCoord;
    Tree* Da = Tree::copy_tree(N);
    Da->dc1 = static_cast<uint8_t>(a);
    // N itself serves as the second derivative node, so one copy is enough and no node is left
    // over to free.
    Tree* Db = N;
    Db->dc1 = static_cast<uint8_t>(b);
    Tree* A = modifier->coordinate_leaf(a);
    Tree* B = modifier->coordinate_leaf(b);
    if (radius) {
      // Da*(A/R) + Db*(B/R)
      Tree* a_over_r = node2(divop, A, modifier->coordinate_leaf(RCoord), N);
      Tree* b_over_r = node2(divop, B, modifier->coordinate_leaf(RCoord), N);
      node = node2(addop, node2(mulop, Da, a_over_r, N), node2(mulop, Db, b_over_r, N), N);
    } else {
      // Db*A - Da*B
      node = node2(subop, node2(mulop, Db, A, N), node2(mulop, Da, B, N), N);
    }
    ++count;
  }
  Modifier& m = *modifier;
  // This runs even when the metric matched neither kind, so the caller's pointer may change
  // although nothing was counted.
  node = Simplifier::simplify(m, Differentiator::differ_tree(m, node));
  return count;
}

int Formulas::axialize_coord(Tree*& node) {
  if (!node) return 0;
  int count = 0;
  for (int k = 1; k <= node->nleaf; ++k)
    if (node->child(k)) count += axialize_coord(node->child(k));
  const int kind = metric_kind(problem);
  if (node->op != coordop || !cylindrical(node->index) || (kind != about_x && kind != about_y))
    return count;
  Tree* A = modifier->coordinate_leaf(kind == about_x ? YCoord : XCoord);
  Tree* B = modifier->coordinate_leaf(ZCoord);
  Tree* replacement =
      node->index == RCoord
          ? node1(treeop::sqrt, node2(addop, node1(square, A, node), node1(square, B, node), node),
                  node)
          : node2(atan2piop, B, A, node);
  // The node builders above still take the old leaf as an argument, so it is freed only once the
  // replacement stands.
  Free_Tree(&node);
  node = replacement;
  return count + 1;
}

int Formulas::axialize_tree(Tree*& node) {
  Modifier& m = *modifier;
  int derivatives = axialize_deriv(node);
  if (derivatives) node = Simplifier::simplify(m, node);
  int coordinates = axialize_coord(node);
  if (coordinates) node = Simplifier::simplify(m, node);
  return derivatives + coordinates;
}

int Formulas::axialize_treevector(treeVECTOR& trees, const char* name) {
  int total = 0;
  ThreadRecord* thread = find_thread_record(-1);
  FILE* log = thread ? thread->log_file : nullptr;
  for (int i = 1; i <= trees.length; ++i) {
    const int n = axialize_tree(trees[i]);
    total += n;
    if (n && log) {
      std::fprintf(log, "%s[%d]\n", name ? name : "", i);
      Tree::print_sideways(trees[i], 0, 4, log);
    }
  }
  return total;
}

int Formulas::axialize() {
  TRACE_ROUTINE("Formulas::axialize");
  int total = 0;
  ThreadRecord* thread = find_thread_record(-1);
  FILE* log = thread ? thread->log_file : nullptr;
  for (int p = 1; p <= params.count; ++p) {
    ParamDef* entry = params.entry(p);
    if (!entry) continue;
    total += axialize_tree(entry->global);
    const int n = axialize_treevector(entry->by_region, entry->name());
    total += n;
    // A changed global definition adds to the total but does not trigger this listing.
    if (n && log) entry->by_region.print(log, entry->name());
  }
  return total;
}

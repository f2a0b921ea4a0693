// The scalar leaves that read the problem's items: integrals, extrema and their places, time
// integrals, VAL, edge distances and boundary positions. An item that is not valid is
// recomputed first by a second evaluator, so that this evaluator's cell and point survive.
#include <cstdio>

#include "eval/BasisPoint.h"
#include "eval/BorrowedEvaluator.h"
#include "eval/CellElement.h"
#include "eval/EvaluatorStore.h"
#include "eval/Fit.h"
#include "expr/Tree.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/FitItemValues.h"
#include "problem/FitList.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

using namespace treeop;

namespace {
constexpr const char* illegal_index_text = "Illegal Fit Index";
constexpr const char* invalid_global_text = "Invalid GLOBAL Reference.";
constexpr const char* val_undefined_text = "VAL undefined at (%g,%g,%g)";

// The scalar partial value du of an item (0 beyond its components).
double component(const FitItem& item, int du) {
  // The first index is the variable, the second the component, both from 1, and the scalar is
  // component 1.
  const DVector2& partial = item.values->partial_values;
  return du >= 1 && du <= partial.length && partial[du].length >= 1 ? partial[du][1] : 0;
}
}  // namespace

// Borrows an evaluator, gives it this one's mesh, solution, time, problem and argument frames, and
// lets validate_fit compute the item with it.
void Evaluator::refresh_item(int k) {
  PDEData* p = pde();
  FitItem* item = p && p->fits ? p->fits->item(k) : nullptr;
  if (!item) Exec_Error(illegal_index_text);
  // The problem's mesh goes first; the loaded cell's mesh serves when the problem has none.
  const CoreMesh* m = p->mesh ? static_cast<const CoreMesh*>(p->mesh) : cell->mesh;
  Evaluator* e = get_evaluator(thread);
  // Gives the borrowed evaluator back also when validate_fit raises.
  struct Release {
    Evaluator* e;
    ~Release() { Evaluator::release_evaluator(e); }
  } release{e};
  if (m) e->set_mesh(*m);
  e->set_solution(solution, time);
  e->problem = problem;
  const DVector2& frames = store->arg_frames;
  // Grown but not shrunk: the borrowed evaluator may have more frames from earlier use.
  if (e->store->arg_frames.length < frames.length) e->store->arg_frames.Resize(frames.length, 0);
  for (int d = 1; d <= frames.length; ++d) e->store->arg_frames[d].copy(frames[d]);
  // eval_in_frame takes the frame number from the call stack's length, so stack and frames must be
  // carried over together for Function Argument leaves to find the same arguments.
  e->call_stack.length = 0;
  for (int d = 1; d <= call_stack.length; ++d) e->call_stack.push(call_stack[d]);
  Fit::validate_fit(*item, *p, *e);
}

// node->index is the item's number and op decides what is read from it; an unknown number raises.
double Evaluator::item_value(const Tree* node) {
  PDEData* p = pde();
  const int k = node->index;
  FitItem* item = p && p->fits ? p->fits->item(k) : nullptr;
  if (!item) Exec_Error(illegal_index_text);
  switch (node->op) {
    case gminspot: case gmaxspot: case tminspot: case tmaxspot:
      if (!item->valid) refresh_item(k);
      // Here dc1 is a selector: 1 to 3 the coordinates of the place, 6 the time of the extremum.
      switch (node->dc1) {
        case 1: return item->place[0];
        case 2: return item->place[1];
        case 3: return item->place[2];
        case 6: return item->extremum_time;
        default: Exec_Error("Illegal");
      }
    case valop: {
      if (!item->valid) refresh_item(k);
      // Tested again because the refresh may leave the item invalid; there is then no value to
      // read.
      if (!item->valid) report(node, invalid_global_text);
      if (node->dc1 == 0 && node->du1 == 0) return item->value;
      const DVector& second = item->values->second_partials;
      // A nonzero dc1 indexes the second partials. When it lies beyond them, neither branch
      // applies and VAL is reported as undefined at the current point.
      if (node->dc1 != 0 && node->dc1 <= second.length) return second[node->dc1];
      const DVector2& partial = item->values->partial_values;
      if (node->dc1 == 0 && node->du1 <= partial.length && partial[node->du1].length >= 1)
        return partial[node->du1][1];
      char text[128];
      std::snprintf(text, sizeof text, val_undefined_text, point->point.x, point->point.y, point->point.z);
      report(node, text);
    }
    case Edgedistop: {
      if (!item->valid) refresh_item(k);
      // Cell 3, side 2 gives 770. The path stores this code negated where it runs along the side
      // in the other direction.
      const int code = cell->cell * 256 + point->side;
      const LVector& segments = item->path_segments;
      const DVector& sums = item->values->path_sums;
      for (int j = 1; j <= segments.length && j <= sums.length; ++j) {
        if (segments[j] != code && segments[j] != -code) continue;
        const int side = point->side;
        double s = side == 1 || side == 4 ? point->lambda[3] : side == 2 ? point->lambda[1] : point->lambda[2];
        // The fraction must grow along the path, so it is turned round on a reversed segment.
        if (segments[j] < 0) s = 1 - s;
        // The sums are cumulative, so the distance is interpolated between the previous and this
        // one: with sums 2 and 5, s = 0.25 on the second segment gives 2.75.
        const double before = j > 1 ? sums[j - 1] : 0;
        return s * sums[j] + (1 - s) * before;
      }
      // A side that is not on the path has distance 0.
      return 0;
    }
    case bxposop: case byposop: case bzposop: {
      if (!item->owner) item->owner = p;
      const Tree* at = node->left;
      // Without an explicit place, or with a plain zero, the position of the current point is
      // used; another operand must be a point literal, or the answer is 0.
      if (!at || at->op == realzero) return Fit::boundary_position(*item, point->point);
      if (at->op != pointval) return 0;
      DPoint3 q;
      eval_point(q, at, 3);
      return Fit::boundary_position(*item, q);
    }
    default:
      // Integrals, extrema and time integrals; tagged by a variable, the derivative by it.
      if (!item->valid) refresh_item(k);
      return node->du1 == 0 ? item->value : component(*item, node->du1);
  }
}

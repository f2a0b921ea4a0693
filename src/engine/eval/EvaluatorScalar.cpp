// Scalar evaluation of expression trees: the dispatch by operator group, the leaf kinds and
// the special operators (conditionals, smoothed steps, user-function calls, SUM, EVAL,
// common subexpressions, points).
#include <cmath>
#include <cstdio>
#include <limits>

#include "base/ProgramLog.h"
#include "base/ThreadTable.h"
#include "base/TraceStack.h"
#include "eval/BasisPoint.h"
#include "eval/CellElement.h"
#include "eval/SolutionSet.h"
#include "expr/Tree.h"
#include "mesh/CompMesh.h"
#include "mesh/CoreMesh.h"
#include "eval/EvaluatorStore.h"
#include "eval/EvaluatorTexts.h"
#include "eval/SplineFace.h"
#include "problem/Evaluator.h"
#include "problem/FitItemValues.h"
#include "problem/FitList.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Formulas.h"

using namespace treeop;

namespace {

constexpr const char* no_location_text = "A Scalar Evaluation has encountered\na Field value with no Location Specified";
constexpr const char* scalar_required_text = "A Scalar Value is required.";
constexpr const char* recursive_text = "Recursive Evaluation";
constexpr const char* illegal_argument_text = "Illegal Argument Reference";
constexpr const char* jump_text = "Can't find JUMP Neighbor\nDid you mean to use a CONTACT boundary?";
constexpr int max_call_depth = 10;

// The fuzz step's width F and scale beta: beta atan(F / beta) reaches 0.5 at |x| = F.
constexpr double fuzz_width = 10;
double fuzz_beta() { return 1 / Evaluator::fuzz_scale(); }

// Operators that read the field and so need a located point.
bool needs_location(int op) {
  // An operator listed here raises the no-location error in eval_leafop when the cell number is 0
  // or less. A new leaf that reads cell or basis data belongs in this list, otherwise it runs on a
  // point with no cell behind it.
  switch (op) {
    case varble: case vardot: case jump: case febasis: case fitfun: case SAVE: case LUMP: case jelem:
    case scalesize: case cellsize: case celldx2: case celldy2: case celldz2: case errorval: case unormx:
    case unormy: case unormz:
      return true;
    default: return false;
  }
}

// An operator whose evaluation is not built: the run stops, naming it.

}  // namespace

// A scratch vector borrowed from the work stack for the duration of a scope.

int Evaluator::checked_int(const Tree* node, double x) {
  // The test is written negated so that a NaN, which fails both comparisons, is reported too. It
  // has to come before the cast, because converting a double outside the int range is undefined in
  // C++.
  if (!(x >= -2147483648.0 && x <= 2147483647.0)) {
    char text[96];
    snprintf(text, sizeof text, "Integer value out of range (%g)", x);
    report(node, text);
  }
  return static_cast<int>(x);
}

// Recursive walk behind every scalar value: operands are evaluated here by group, while leaves and
// special operators go to eval_leafop and eval_special, which call back for their own children.
double Evaluator::eval(const Tree* node) {
  // A missing child counts as 0, so optional operands need no test at the call. Code that must
  // tell a malformed tree from a zero has to check the pointer itself.
  if (!node) return 0;
  CurrentNode keep(*this, node);
  // A non-scalar node is accepted in two cases. In a 2D cell a three-leaf vector stands for its
  // third component, held in extra; a node of the vectorops group goes on to vscalar below.
  // Anything else is reported.
  if (node->valclass != Tree::Scalar) {
    if (cell->ndim == 2 && node->nleaf == 3 && node->op == vector) return eval(node->extra);
    if (node->group != vectorops) report(node, scalar_required_text);
  }
  switch (node->group) {
    case leafops: return eval_leafop(node);
    case unops: return eval_unop(node, eval(node->left));
    case binops: {
      // Two statements fix the order, left before right; as call arguments the order would be
      // unspecified. It matters when the left operand holds a subdef whose slot a subref in the
      // right operand reads.
      const double l = eval(node->left);
      const double r = eval(node->right);
      return eval_binop(node, l, r);
    }
    case integrops:
      if (node->op == integral) return node->dc1 == 0 ? eval(node->left) * point->weight : 0;
      if (node->op == bintegral) {
        // Where the weight is 0 the operand is not evaluated at all, so an expression that would
        // raise an error away from the boundary does no harm there.
        const double w = boundary_weight(node);
        return w == 0 ? 0 : eval(node->left) * w;
      }
      // This raises through report, so control does not run on into the complex operators.
      illegal_op(node);
    case complexops:
      switch (node->op) {
        // The left child is the real part and the right the imaginary part, so the arguments are
        // swapped for atan2: left 0 and right 1 give pi/2.
        case cargop2: return std::atan2(eval(node->right), eval(node->left));
        case cabs2: {
          const double a = eval(node->left), b = eval(node->right);
          return std::sqrt(a * a + b * b);
        }
        case realpart: case imagpart: case cargop: case cabsop: {
          double z[2];
          complex_operand(z, node->left);
          if (node->op == realpart) return z[0];
          if (node->op == imagpart) return z[1];
          return node->op == cargop ? std::atan2(z[1], z[0]) : std::hypot(z[0], z[1]);
        }
        default: illegal_op(node);
      }
    case vectorops: return vscalar(node);
    case weirdops: return eval_special(node);
    default: illegal_op(node);
  }
}

// Evaluates the definition tree that applies in the current region. User-function bodies are
// stored the same way, so call_function ends here too, once its argument frame is in place.
double Evaluator::parameter_value(int number) {
  PDEData* p = pde();
  if (!p || !p->formulas) return 0;
  return eval(p->formulas->params.compartment_definition(number, region()));
}

// Current values come from the coefficient slices kept with the cell, rates from a slice gathered
// afresh by slice_value. Variable numbers start at 1, and a number outside the set yields 0
// instead of an error.
double Evaluator::field_value(const Tree* node, int k, bool rates) {
  if (!solution) return 0;
  if (!rates) {
    if (k < 1 || k > solution->nodal.length) return 0;
    // The slices are loaded before their count is tested, since the test below relies on what the
    // cell holds now.
    load_slices();
    if (k <= cell->cslices.length) return point->derivative_value(node->dc1, node->dc2, node->dc3, cell->cslices[k]);
    return 0;
  }
  return slice_value(node, solution->nodal_rates, k);
}

// Gathers one variable's coefficients into the shared slice_work and evaluates them at once. The
// next call overwrites that vector, so nothing may hold on to it across another evaluation.
double Evaluator::slice_value(const Tree* node, const DVector2& set, int k) {
  if (k < 1 || k > set.length) return 0;
  cell->coef_slice(store->slice_work, set[k]);
  return point->derivative_value(node->dc1, node->dc2, node->dc3, store->slice_work);
}

// The value on this side minus the value on the neighbour's side, both with the node's derivative
// orders: 5 here and 3 across give 2. This side is evaluated first, so the log can show it when
// the neighbour is missing.
double Evaluator::jump_value(const Tree* node) {
  const int k = node->index;
  const double here = field_value(node, k, false);
  BasisPoint* nb = point->neighbour;
  if (!nb || nb->side == 0 || !nb->element || !solution || k > solution->nodal.length) {
    ThreadRecord* r = find_thread_record(-1);
    log_line("Missing Neighbor Pointer In JUMPVAR.\n");
    log_line("JUMPVAR(%d,%d) NEARSIDE U=%g  LOC %p NABORLOCP %p", cell->cell, point->side, here,
             static_cast<void*>(point), static_cast<void*>(nb));
    if (nb) log_line(" naborloc.on_side=%d", nb->side);
    log_line("\n%s\n", r && r->trace ? r->trace->chain_text(10) : "");
    // Raises, so the code below can rely on a neighbour with an element and a side.
    report(node, jump_text);
  }
  nb->element->coef_slice(store->slice_work, solution->nodal[k]);
  return here - nb->derivative_value(node->dc1, node->dc2, node->dc3, store->slice_work);
}

double Evaluator::eval_leafop(const Tree* node) {
  // Checked before anything else is read, so a field operator without a cell ends in a clear
  // message and not in a lookup on an empty cell.
  if (cell->cell <= 0 && needs_location(node->op)) report(node, no_location_text);
  PDEData* p = pde();
  const int k = node->index;
  // On a side or vertex a variable is read even if its activity code in this region would make it
  // 0. The code defaults to 1 when there is no problem data.
  const bool marked = point->side != 0 || point->vertex != 0;
  const int code = p ? p->activity(k, region()) : 1;
  switch (node->op) {
    case realzero: return 0;
    case realval: return node->val;
    case coordop:
      switch (k) {
        case 1: return point->point.x;
        case 2: return point->point.y;
        case 3: return point->point.z;
        case 4: return point->radius;
        case 5: return point->angle;
        case 6: return time;
        default: return 0;
      }
    // Any nonzero code gives the value, but the rate below needs code 1 exactly. With code 2
    // inside a cell the variable therefore has its value and a zero rate.
    case varble: return code != 0 || marked ? field_value(node, k, false) : 0;
    case vardot: return code == 1 || marked ? field_value(node, k, true) : 0;
    case oldvarble: {
      if (!(code != 0 || marked)) return 0;
      // kdat counts how far back to go: 0 or less reads the current solution, 1 and 2 read older
      // entries 0 and 1, and 3 or more stays at entry 2. A missing older solution gives 0.
      const int which = node->kdat;
      if (which <= 0) return field_value(node, k, false);
      const SolutionSet* older = p ? p->older_solutions[which >= 3 ? 2 : which - 1] : nullptr;
      return older ? slice_value(node, older->nodal, k) : 0;
    }
    case varpower: {
      if (!(code == 1 || marked) || !solution || k < 1 || k > solution->nodal.length) return 0;
      cell->coef_slice(store->slice_work, solution->nodal[k]);
      return point->value_of_degree(store->slice_work, node->kdat);
    }
    case globalvar: case globaldot: {
      if (!solution) return 0;
      const DVector& g = node->op == globalvar ? solution->global_values : solution->global_rates;
      // Global variables are numbered after the nodal ones. With a variable_count of 6, index 8
      // reads global entry 2.
      const int at = k - (p ? p->variable_count : 0);
      return at >= 1 && at <= g.length ? g[at] : 0;
    }
    case jump: return jump_value(node);
    case param: return parameter_value(k);
    // The definitions of a staged parameter lie in consecutive numbers: index 20 at stage 3
    // evaluates parameter 22. Before the first stage the index is used as it is.
    case stageparam: return parameter_value(p && p->stage > 0 ? k + p->stage - 1 : k);
    case stageval: return p ? p->stage : 0;
    case fargop: {
      // The index packs the function number above four bits of argument number: 83 is function 5,
      // argument 3.
      const int function = k / 16, arg = k % 16;
      // Outside any call the argument has no value. The flag records this for the caller, and 0 is
      // returned without an error.
      if (call_stack.length == 0) {
        unbound_argument = true;
        return 0;
      }
      // The search runs from the innermost call outwards, so a nested call of the same function
      // sees its own arguments. A frame that lacks the argument ends the search with an error; an
      // outer frame is not tried instead.
      for (int depth = call_stack.length; depth >= 1; --depth) {
        if (call_stack[depth] != function) continue;
        const DVector& frame = store->arg_frames[depth];
        if (arg < 1 || arg > frame.length) break;
        return frame[arg];
      }
      log_line("Illegal Argument Reference FID=%d NARG=%d\n", function, arg);
      Exec_Error(illegal_argument_text);
    }
    case voljac: return point->det;
    case Rlambda: case Lambda: case Ilambda: {
      if (!p) return 0;
      const std::vector<double>& list = node->op == Ilambda ? p->eigen_imag : p->eigen_real;
      // Modes count from 1, and a current_mode of 0 is read as the first.
      const size_t m = p->current_mode > 0 ? p->current_mode : 1;
      return m < list.size() ? list[m] : 0;
    }
    case mode: return p ? p->current_mode : 0;
    case febasis: {
      WorkVector borrowed(*this);
      DVector& v = borrowed.v;
      basis_vector(v, node->dc1, node->dc2, node->dc3);
      double s = 0;
      for (int i = 1; i <= v.length; ++i) s += v[i] * v[i];
      return std::sqrt(s);
    }
    case treestring: Exec_Error("treeSTRING?");
    case xferval: return eval_transfer(node, true);
    case tableval: return eval_table(node);
    case tablentry: return table_entry(node);
    case fitfun: case SAVE: case jelem: case LUMP: return fit_leaf(node);
    case volint: case bdryint: case surfint: case timeint: case globalmin: case globalmax: case timemin:
    case timemax: case gminspot: case gmaxspot: case tminspot: case tmaxspot: case valop: case Edgedistop:
      return item_value(node);
    case deltat:
      if (!p) return 0;
      switch (k) {
        case 0: return p->dt_try;
        case 1: return p->time_now - p->time_prev;
        case 2: return p->time_prev - p->time_prev2;
        default: return 0;
      }
    case dotwate: return p ? p->bdf_weights[0] : 0;
    case sumvar: {
      // The slot exists only once eval_sum has grown the store, so a reference to a higher number
      // is reported.
      if (k < 1 || k > store->sum_values.length) {
        char text[64];
        snprintf(text, sizeof text, "Invalid FIT Reference(%d).", k);
        report(node, text);
      }
      return store->sum_values[k];
    }
    // Interpolates the node scales of the cell's ndim + 1 vertices to the point. A vertex without
    // a valid entry contributes 0, and a cell of fewer than two dimensions gives 0.
    case scalesize: {
      const CoreMesh* m = cell->mesh;
      if (!m || cell->ndim < 2) return 0;
      double s[5] = {};
      for (int v = 1; v <= cell->ndim + 1; ++v) {
        const int n = cell->enodix[v];
        s[v] = n >= 1 && n <= m->nodescale.length ? m->nodescale[n] : 0;
      }
      return cell->ndim == 2 ? point->weighted_sum3(s[1], s[2], s[3]) : point->weighted_sum4(s[1], s[2], s[3], s[4]);
    }
    case cellsize: return std::sqrt(point->row_square[1] + point->row_square[2] + point->row_square[3]);
    case celldx2: return point->row_square[1];
    case celldy2: return point->row_square[2];
    case celldz2: return point->row_square[3];
    case errorval: {
      if (!p) return 0;
      // An index that names a variable selects that variable's own cell errors; any other index
      // selects the errors of the problem as a whole. A cell beyond the list reads 0.
      const std::vector<double>& errors =
          k > 0 && k <= p->variables.count() ? p->variables[k].cell_errors : p->cell_errors;
      return static_cast<size_t>(cell->cell) < errors.size() ? errors[cell->cell] : 0;
    }
    case unormx: case unormy: case unormz: {
      const DPoint3* n = normal_of_point();
      if (!n) report(node, eval_texts::normal);
      return node->op == unormx ? n->x : node->op == unormy ? n->y : n->z;
    }
    case utanx: case utany: case utanz: {
      const DPoint3* t = tangent_of_point();
      if (!t) report(node, eval_texts::tangential);
      return node->op == utanx ? t->x : node->op == utany ? t->y : t->z;
    }
    case timerror: return p ? p->rms_time_error : 0;
    default: illegal_op(node);
  }
}

// Computes the normal on first use and keeps it with the point. Null means the point has no normal
// even after the attempt, which the leaf operators turn into an error.
const DPoint3* Evaluator::normal_of_point() {
  if (!point->normal_valid) point->side_normal(point->side);
  return point->normal_valid ? &point->normal : nullptr;
}

// Works like the normal, but in 3D the tangent follows the point's leg and otherwise its side.
const DPoint3* Evaluator::tangent_of_point() {
  if (!point->tangent_valid) point->tangent_of(cell->ndim == 3 ? point->leg : point->side);
  return point->tangent_valid ? &point->tangent : nullptr;
}

// Fills out with the basis functions or a derivative of them. The orders a, b, c are axis numbers
// 1 to 3 filled from the left, so the first 0 tells how many derivatives are wanted.
void Evaluator::basis_vector(DVector& out, int a, int b, int c) {
  if (!point->values_valid) point->compute_values();
  if (a == 0) {
    out.copy(point->b);
    return;
  }
  if (b == 0) {
    if (!point->derivs_valid) point->compute_derivs();
    out.copy(a == 1 ? point->bx : a == 2 ? point->by : point->bz);
    return;
  }
  // The axes are packed as base-8 digits: a = 1, b = 2 passes 10, and a = 1, b = 2, c = 3 passes
  // 83.
  if (c == 0)
    point->second_derivs(out, 8 * a + b);
  else
    point->third_derivs(out, 64 * a + 8 * b + c);
}

// Resolves the argument key of a data table: 1 to 3 are coordinates, 4 is time, 5 to 99 are
// variables and 100 upwards are parameters. Key 7 reads variable 3 and key 112 parameter 12.
double Evaluator::coord_key(int key) {
  if (key < 0) Exec_Error("Illegal");
  switch (key) {
    case 0: return 0;
    case 1: return point->point.x;
    case 2: return point->point.y;
    case 3: return point->point.z;
    case 4: return time;
    default: break;
  }
  if (key < 100) {
    const int v = key - 4;
    if (!solution || v > solution->nodal.length) return 0;
    load_slices();
    return v <= cell->cslices.length ? point->value(cell->cslices[v]) : 0;
  }
  return parameter_value(key - 100);
}

// A movable point tied to a mesh node takes that node's present position. Without a valid node tag
// it falls back to its coordinate expressions, like a fixed point.
void Evaluator::eval_point(DPoint3& out, const Tree* node, int dims) {
  if (node && node->op == movepoint) {
    PDEData* p = pde();
    ParamDef* def = p && p->formulas ? p->formulas->params.entry(node->index) : nullptr;
    const CoreMesh* m = cell->mesh;
    if (def && def->node_tag > 0 && m && def->node_tag <= m->nnodes) {
      out = m->pos[def->node_tag];
      return;
    }
  }
  // Raises, so node is not null below. The right child, if there is one, is named as the culprit.
  if (!node || (node->op != pointval && node->op != movepoint)) {
    report(node && node->right ? node->right : node, "Coordinate Point Expected");
  }
  out.x = eval(node->left);
  out.y = dims > 1 ? eval(node->right) : 0;
  out.z = dims == 3 ? eval(node->extra) : 0;
}

// Evaluates the arguments, pushes the function number and its frame, then evaluates the body,
// where argument leaves search the same stack and frames.
double Evaluator::call_function(const Tree* node) {
  const int depth = call_stack.length + 1;
  // Ten calls may be active at once; the eleventh is reported before anything is pushed, which
  // stops endless recursion early.
  if (depth > max_call_depth) report(node, recursive_text);
  // Arguments are evaluated in the caller's frame (an argument may call functions itself);
  // an argument reference holds its number in four bits, so at most 15 count.
  double args[16];
  int n = 0;
  for (const Tree* a = node->left; a && a->op == argchain; a = a->right) {
    const double v = eval(a->left);
    // Arguments past the fifteenth are still evaluated, but their values are dropped.
    if (n < 15) args[++n] = v;
  }
  // The push waits until all arguments are known. In f(f(x)) the inner call uses this same depth
  // and frame, which is why the values are collected in a local array first.
  call_stack.push(static_cast<uint16_t>(node->index));
  if (store->arg_frames.length < depth) store->arg_frames.Resize(depth, 0);
  // The reference is taken after the Resize above, which may move the frames. It is not used once
  // the body runs, since deeper calls can grow the store again.
  DVector& frame = store->arg_frames[depth];
  frame.resize(n, 16);
  for (int i = 1; i <= n; ++i) frame[i] = args[i];
  struct Pop {
    Evaluator& e;
    int depth;
    // Resets the stack on return and on an exception. A fatal signal skips this destructor, and
    // eval_root restores the length instead.
    ~Pop() { e.call_stack.length = depth - 1; }
  } pop{*this, depth};
  return parameter_value(node->index);
}

// Adds up the body for each integer from left to right inclusive; the body reads the index through
// a sumvar leaf with the same slot number. A lower limit above the upper one gives 0.
double Evaluator::eval_sum(const Tree* node) {
  const int lo = checked_int(node, eval(node->left));
  const int hi = checked_int(node, eval(node->right));
  const int slot = node->index;
  if (slot < 1) Exec_Error("Illegal SUM index");
  grow_store(store->sum_values, slot, 8);
  double s = 0;
  // The counter is wider than int, so an upper limit of 2147483647 still ends the loop.
  for (long long i = lo; i <= hi; ++i) {
    // The slot is addressed anew on each pass because a SUM nested in the body may grow the store
    // and move its values.
    store->sum_values[slot] = static_cast<double>(i);
    s += eval(node->extra);
  }
  return s;
}

// Evaluates the left child at another point with a borrowed evaluator, so this one's cell, point
// and work storage stay as they are for the rest of the expression.
double Evaluator::evalat(const Tree* node) {
  PDEData* p = pde();
  Evaluator* e = get_evaluator(thread);
  struct Release {
    Evaluator* e;
    // Hands the evaluator back on an exception as well; the pool is last-in first-out, so a
    // borrower that kept its entry would upset the order.
    ~Release() { Evaluator::release_evaluator(e); }
  } release{e};
  const CoreMesh* m = p && p->mesh ? static_cast<const CoreMesh*>(p->mesh) : cell->mesh;
  if (m) e->set_mesh(*m);
  e->set_solution(solution, time);
  e->problem = problem;
  DPoint3 at;
  // The target coordinates are computed by this evaluator, at the current point, and only the
  // expression itself runs in the borrowed one.
  eval_point(at, node->right, 3);
  e->point = &e->cell->point;
  e->place_point(at);
  if (m && m->ncells > 0) {
    // The cell found decides which region's parameter definitions apply at the target. If none is
    // found, the compartment is left unchanged.
    const int c = const_cast<Finder&>(m->finder).find_cell(*m, *e->point, at, true, 0, 0.001);
    if (c > 0) e->compartment = m->cellreg[c];
  }
  return e->eval(node->left);
}

double Evaluator::eval_special(const Tree* node) {
  switch (node->op) {
    case ifthen: {
      PDEData* p = pde();
      // While the node is marked and no discontinuity has been reported, both branches are
      // evaluated so that they can be compared. Otherwise only the chosen branch runs, and the
      // other may be undefined at this point.
      if (node->index != 0 && p && !p->discontinuity_reported) {
        const double a = eval(node->left), b = eval(node->right);
        const double c = eval(node->extra);
        if (branches_differ(std::fabs(a), std::fabs(b))) {
          // Both marks are set before the report, which may raise: this node is not tested again,
          // and the problem's flag holds back the tests of other nodes while it stays set.
          const_cast<Tree*>(node)->index = 0;
          p->discontinuity_reported = 1;
          discontinuity(node, a, b);
        }
        return c != 0 ? a : b;
      }
      // A NaN condition is not equal to 0 and so takes the left branch, the same choice as in the
      // checked form above.
      return eval(node->extra) == 0 ? eval(node->right) : eval(node->left);
    }
    case swageif: case rampif: {
      // The condition slides from the left value at -0.5 to the right value at 0.5. At 0.25 the
      // result is 0.25 of the left plus 0.75 of the right; outside the band only one side is
      // evaluated.
      const double e = eval(node->extra);
      if (e <= -0.5) return eval(node->left);
      if (e >= 0.5) return eval(node->right);
      return (0.5 - e) * eval(node->left) + (0.5 + e) * eval(node->right);
    }
    case fuzzop: {
      const double x = eval(node->left);
      // A nonzero index selects the smooth arctangent step, cut off at the fuzz width. Index 0 is
      // a plain ramp of slope 1 held between -0.5 and 0.5, so 0.3 stays 0.3.
      if (node->index != 0) {
        if (std::fabs(x) < fuzz_width) return fuzz_beta() * std::atan(x / fuzz_beta());
        return x > 0 ? 0.5 : -0.5;
      }
      return x < -0.5 ? -0.5 : x > 0.5 ? 0.5 : x;
    }
    // The slope of beta atan(x / beta), which is 1 / (1 + u * u), times the right child. With
    // index 0 the argument is steepened eight times and the cut-off shrinks to match, from 10 to
    // 1.25. Beyond it the right child is not evaluated.
    case fuzzdif: {
      const double x = eval(node->left);
      const double beta = fuzz_beta();
      if (node->index != 0) {
        if (std::fabs(x) > fuzz_width) return 0;
        const double u = x / beta;
        return eval(node->right) / (u * u + 1);
      }
      if (std::fabs(x) > fuzz_width / 8) return 0;
      const double u = 8 * x / beta;
      return 8 * eval(node->right) / (u * u + 1);
    }
    case floorop: case ceilop: {
      const double l = eval(node->left), r = eval(node->right), e = eval(node->extra);
      // Index 0 gives the value: floorop is the larger of l and r, ceilop the smaller, rounded by
      // a parabola where they differ by less than e. With l = r = 2 and e = 1 they give 2.25 and
      // 1.75. With e = 0 the parabola is skipped, so nothing is divided by 0.
      if (node->index == 0) {
        const double d = l - r;
        if (e > std::fabs(d))
          return node->op == floorop ? (e + d) / 2 * ((d - e) / (2 * e) + 1) + r
                                     : (d - e) / 2 * (1 - (e + d) / (2 * e)) + r;
        if (node->op == floorop) return d < -e ? r : l;
        return d > e ? r : l;
      }
      // The other form has different operands: l is the difference, r the half width and e the
      // factor to scale. s is the slope of the floorop parabola, from 0 at -r to 1 at r, and
      // ceilop takes the rest. A width of 0 never reaches the division.
      const double s = l < -r ? 0 : l < r ? (l / r + 1) / 2 : 1;
      return node->op == floorop ? e * s : e * (1 - s);
    }
    case nodexyz: {
      PDEData* p = pde();
      ParamDef* def = p && p->formulas ? p->formulas->params.entry(node->kdat) : nullptr;
      const CoreMesh* m = cell->mesh;
      // Same rule as in eval_point: the mesh node's position if the tag is valid, otherwise the
      // matching coordinate expression of the left child.
      if (def && def->node_tag > 0 && m && def->node_tag <= m->nnodes) {
        const DPoint3& q = m->pos[def->node_tag];
        return node->index == 1 ? q.x : node->index == 2 ? q.y : node->index == 3 ? q.z : 0;
      }
      const Tree* pt = node->left;
      if (!pt) return 0;
      switch (node->index) {
        case 1: return eval(pt->left);
        case 2: return eval(pt->right);
        case 3: return eval(pt->extra);
        default: return 0;
      }
    }
    case function: return call_function(node);
    case sumop: return eval_sum(node);
    case evalop: return evalat(node);
    case subdef: {
      // The value is computed before the store grows, because the expression may define further
      // subexpressions and resize it.
      const double v = eval(node->left);
      const int k = node->index;
      if (k < 1) Exec_Error(eval_texts::illegal_cse_index);
      grow_store(store->cse_values, k, 16);
      store->cse_values[k] = v;
      return v;
    }
    case subref: {
      const int k = node->index;
      // Checks only that the slot exists. The subdef must have been evaluated earlier at the same
      // point, or the slot still holds a previous value.
      if (k < 1 || k > store->cse_values.length) Exec_Error(eval_texts::illegal_cse_reference);
      return store->cse_values[k];
    }
    case bxposop: case byposop: case bzposop: return item_value(node);
    case cubicf: return spline_face::value(*this, node);
    case cylspec: return zcylinder(node);
    default: illegal_op(node);
  }
}

// Height of a cylinder surface above (x, y), or a first or second derivative of it chosen by dc1
// and dc2.
double Evaluator::zcylinder(const Tree* node) {
  // The children: the axis point (x0, y0, z0); the unit horizontal axis direction (ax, ay);
  // the radius, the axis' rise per horizontal length and the branch sign over it.
  const Tree* base = node->left;
  const Tree* axis = node->right;
  const Tree* data = node->extra;
  // eval would turn a missing child into 0 and give a plausible but wrong surface, so each child
  // used is checked first.
  if (!base || !axis || !data || !base->left || !base->right || !base->extra || !axis->left ||
      !axis->right || !data->left || !data->right || !data->extra)
    illegal_op(node);
  const double x0 = eval(base->left), y0 = eval(base->right), z0 = eval(base->extra);
  const double ax = eval(axis->left), ay = eval(axis->right);
  const double r = eval(data->left), s = eval(data->right), sigma = eval(data->extra);
  const double dx = point->point.x - x0, dy = point->point.y - y0;
  // p is the distance across the axis; h the half chord of the circle there.
  const double p = ax * dy - ay * dx;
  // With r = 5 and p = 3 the half chord is 4. Beyond the radius q is negative and h is set to 0,
  // which leaves the height of the axis; the ratios are then 0 too, which avoids dividing by 0 at
  // the edge.
  const double q = r * r - p * p;
  const double h = q > 0 ? std::sqrt(q) : 0;
  const double ph = h > 0 ? p / h : 0, sh = h > 0 ? sigma / h : 0;
  const int a = node->dc1, b = node->dc2;
  // Distance along the axis times its rise, plus the base height, plus or minus the half chord:
  // sigma 1 is the upper half and -1 the lower.
  if (a == 0) return (ax * dx + ay * dy) * s + z0 + sigma * h;
  if (b == 0) {
    // Chain rule: p changes by -ay along x and by ax along y, and h changes by -p / h with p,
    // which gives the opposite signs of the two lines.
    if (a == 1) return ax * s + sigma * ay * ph;
    if (a == 2) return ay * s - sigma * ax * ph;
    return 0;
  }
  // Second derivatives of the height: d(p/h)/dp = (1 + (p/h)^2)/h.
  const double k = (ph * ph + 1) * sh;
  // The mixed derivative carries the product of -ay and ax, so its sign is opposite to the two
  // pure ones. For r = 5, p = 3 and sigma = 1, k is 1.5625 * 0.25 = 0.390625.
  if ((a == 1 && b == 2) || (a == 2 && b == 1)) return ax * ay * k;
  if (a == 1 && b == 1) return -ay * ay * k;
  if (a == 2 && b == 2) return -ax * ax * k;
  return 0;
}

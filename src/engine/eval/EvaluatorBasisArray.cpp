// Basis arrays: the value of a derivative tree at the current point for every basis function
// of the cell (one entry when it does not depend on them), as Newton's element Jacobians and
// the VAL items need; with the size-mismatch reports of the array forms.
#include <cmath>
#include <cstdio>

#include "base/ProgramLog.h"
#include "base/ThreadTable.h"
#include "base/TraceStack.h"
#include "eval/BasisPointArray.h"
#include "eval/CellElement.h"
#include "eval/EvaluatorTexts.h"
#include "expr/Tree.h"
#include "mesh/CoreMesh.h"
#include "problem/FitItemValues.h"
#include "problem/FitList.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

using namespace treeop;

namespace {
constexpr const char* size_mismatch_text = "Vector Size Mismatch.";
constexpr const char* divide_text = "DIVIDE BY ZERO";
constexpr const char* vector_required_text = "A Vector Value is required.";
// Used as a ratio of denominator to numerator, not as an absolute limit on the denominator.
constexpr double divide_threshold = 1e-300;
constexpr double fuzz_width = 10;

// Collapses a longer or empty array to one entry, the form that means the same value for each
// basis function.
void set_single(DVector& v, double x) {
  if (v.length != 1) v.resize(1, 0);
  v[1] = x;
}

// A single entry spread to n entries.
void spread(DVector& v, int n) {
  // Arrays that already have several entries, or none, are left alone, so a caller must still
  // compare lengths afterwards to catch a true mismatch.
  if (v.length != 1 || n <= 1) return;
  const double x = v[1];
  v.resize(n, 0);
  for (int k = 1; k <= n; ++k) v[k] = x;
}

double dot_self(const DPoint3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

// Reading past the end repeats the last entry, so a single entry acts as a constant beside a
// longer array. An empty array reads as 0.
double at(const DVector& v, int k) { return v.length == 0 ? 0 : v[k <= v.length ? k : v.length]; }

FILE* thread_log() {
  ThreadRecord* r = find_thread_record(-1);
  return r ? r->log_file : nullptr;
}
}  // namespace

// The lengths go to the program log, and the full tree and both arrays to the thread's own log if
// it has one. That log is flushed before the error is raised, so the dump is already written by
// then.
void Evaluator::vector_mismatch(const Tree* node, const DVector& left, const DVector& right) {
  log_line("VECTOR MISMATCH LEFT=%d, RIGHT=%d\n", left.length, right.length);
  if (FILE* log = thread_log()) {
    Tree::print_tree(node, log, "SIZE MISMATCH");
    left.print(log, "V1", 10, 10);
    right.print(log, "V2", 10, 10);
    fflush(log);
  }
  report(node, size_mismatch_text);
}

void Evaluator::vector_test_mismatch(const Tree* node, const DVector& v, int expected) {
  log_line("VECTOR MISMATCH LEFT=%d, TEST=%d\n", v.length, expected);
  if (FILE* log = thread_log()) {
    Tree::print_tree(node, log, "SIZE MISMATCH");
    v.print(log, "V1", 10, 10);
    fflush(log);
  }
  report(node, size_mismatch_text);
}

// Batch and quiet runs cannot wait for an answer, so they only pass the text on with a false flag.
// Otherwise the user is asked, and refusing passes it on with a true flag; agreeing lets
// evaluation go on.
void Evaluator::vector_discontinuity(const DVector& then_value, const DVector& else_value, const Tree* node) {
  BString text;
  text.append_text(eval_texts::discontinuity);
  char number[40];
  text.append_text(" THEN value: ");
  for (int k = 1; k <= then_value.length; ++k) {
    snprintf(number, sizeof number, "  %g", then_value[k]);
    text.append_text(number);
  }
  text.append_text("\n ELSE value: ");
  for (int k = 1; k <= else_value.length; ++k) {
    snprintf(number, sizeof number, "  %g", else_value[k]);
    text.append_text(number);
  }
  text.append_text("\n");
  log_line("%s", text.c_str());
  PDEData* p = pde();
  if (p && (p->batch || p->quiet)) {
    error_context(node, text.c_str(), false);
    return;
  }
  BString question(text.c_str());
  question.append_text("\n\nContinue?\n");
  if (!Dialog::askyesno(question.c_str(), true)) error_context(node, text.c_str(), true);
}

// The entry point for a whole tree. Work space is reserved here once, and the recursion then goes
// through ba, which takes its slots without reserving again.
void Evaluator::eval_ba(DVector& result, const Tree* tree) {
  reserve_work(tree);
  ba(result, tree);
}

// The result starts as a single 0, which is therefore the value of a null tree and of leaves that
// set nothing. On return, one entry means the value does not depend on the basis function;
// otherwise entry k belongs to basis function k.
void Evaluator::ba(DVector& result, const Tree* tree) {
  set_single(result, 0);
  if (!tree) return;
  CurrentNode guard(*this, tree);
  switch (tree->group) {
    case leafops:
      if (tree->op == febasis) {
        basis_vector(result, tree->dc1, tree->dc2, tree->dc3);
        return;
      }
      if (tree->op == valop) {
        PDEData* p = pde();
        const FitItem* item = p && p->fits ? p->fits->item(tree->index) : nullptr;
        if (!item) return;
        // Without a derivative the item gives its plain value. A derivative by du1 is read from
        // the stored partials, and only in the cell that holds the item's point; in other cells,
        // or with du1 out of range, the result stays the single 0.
        if (tree->dc1 == 0 && tree->du1 == 0) {
          result[1] = item->value;
        } else if (item->point_cell == cell->cell && tree->du1 >= 1 && tree->du1 <= item->values->partial_values.length) {
          result.copy(item->values->partial_values[tree->du1]);
        }
        return;
      }
      result[1] = eval_leafop(tree);
      return;
    case unops: {
      ba(result, tree->left);
      // A value that does not depend on the basis functions can go through the ordinary scalar
      // operator, so the full set of unary operators is open to it. Longer arrays accept only
      // negation and the pass-through.
      if (result.length <= 1) {
        set_single(result, eval_unop(tree, result.length == 1 ? result[1] : 0));
        return;
      }
      if (tree->op == negateop) {
        for (int k = 1; k <= result.length; ++k) result[k] = -result[k];
        return;
      }
      if (tree->op == passive) return;
      Exec_Error("Illegal Unary Operator in Basis Array");
    }
    case binops: ba_binop(result, tree->op, tree, 0); return;
    case integrops: unweighted_integral(result, tree); return;
    case vectorops: vscalar_ba(result, tree); return;
    case weirdops: ba_special(result, tree); return;
    default: illegal_op(tree);
  }
}

// The left operand is built in result and the right one in a work slot. The parameter a is the
// blend position from -0.5 to 0.5 and matters only to the swage and ramp operators; the call from
// ba passes 0.
void Evaluator::ba_binop(DVector& result, int op, const Tree* node, double a) {
  ba(result, node->left);
  WorkVector slot(*this);
  DVector& r = slot.v;
  ba(r, node->right);
  // Quotient with the zero test: a zero numerator gives 0; a denominator below 1e-300 of the
  // numerator is a division by zero.
  auto divide = [&](double num, double den) {
    if (num == 0) return 0.0;
    // Scaling the numerator avoids dividing before the test. For 1 / 1e-301 the left side is
    // 1e-300, which exceeds 1e-301, so the division is reported; 1e-10 / 1e-301 passes, since
    // 1e-310 is smaller.
    if (std::fabs(num) * divide_threshold > std::fabs(den)) {
      log_line("DIVIDE %g / %g : %g\n", std::fabs(num), std::fabs(den), divide_threshold);
      report(node, divide_text);
    }
    return num / den;
  };
  const bool blend = op == swageif || op == rampif;
  const int L = result.length, R = r.length;
  if (L == 1 && R == 1) {
    const double y = result[1], x = r[1];
    switch (op) {
      case divop: result[1] = divide(y, x); return;
      case modop: result[1] = std::fmod(y, x); return;
      case powerop: result[1] = check_powerop(node, y, x); return;
      case addop: case subop: case mulop: case atan2op: case atan2piop: case minop: case maxop:
      case urampf: case upulsef: case ltnop: case leqop: case equop: case neqop: case geqop:
      case gtrop: case logor: case logand:
        result[1] = eval_binop(node, y, x);
        return;
      default: illegal_op(node);
    }
  }
  if (L == 1) {
    // The single left value is saved first, because result is then resized and overwritten with
    // one entry for each entry of the right operand.
    const double y = result[1];
    result.resize(R, 0);
    for (int k = 1; k <= R; ++k) {
      switch (op) {
        case addop: result[k] = y + r[k]; break;
        case subop: result[k] = y - r[k]; break;
        case mulop: result[k] = y * r[k]; break;
        case divop: result[k] = divide(y, r[k]); break;
        default:
          if (!blend) illegal_op(node);
          // The weights add up to 1: a = -0.5 gives the left value, a = 0.5 the right, and a =
          // 0.25 takes 0.75 of the right and 0.25 of the left.
          result[k] = r[k] * (0.5 + a) + (0.5 - a) * y;
      }
    }
    return;
  }
  if (R == 1) {
    const double x = r[1];
    for (int k = 1; k <= L; ++k) {
      double& e = result[k];
      switch (op) {
        case addop: e += x; break;
        case subop: e -= x; break;
        case mulop: e *= x; break;
        case divop: e = divide(e, x); break;
        default:
          if (!blend) illegal_op(node);
          e = e * (0.5 - a) + (0.5 + a) * x;
      }
    }
    return;
  }
  // An empty operand stands for zeros and is filled to the other's length. Two different lengths
  // that are both above 1 cannot be paired and are reported.
  if (L != R) {
    if (L == 0) {
      result.resize(R, 0);
      result.fill(0.0);
    } else if (R == 0) {
      r.resize(L, 0);
      r.fill(0.0);
    } else {
      vector_mismatch(node, result, r);
    }
  }
  for (int k = 1; k <= result.length; ++k) {
    double& e = result[k];
    switch (op) {
      case addop: e += r[k]; break;
      case subop: e -= r[k]; break;
      case mulop: e *= r[k]; break;
      case divop: e = divide(e, r[k]); break;
      default: illegal_op(node);
    }
  }
}

void Evaluator::ba_special(DVector& result, const Tree* node) {
  PDEData* p = pde();
  switch (node->op) {
    case ifthen: {
      const double c = eval(node->extra);
      const bool then_branch = c != 0;  // NaN is not 0: the THEN branch
      // An index of 0 marks an IF that needs no continuity check. Once a discontinuity has been
      // reported for the problem, the other IFs take this shorter way too and evaluate just the
      // chosen branch.
      if (node->index == 0 || (p && p->discontinuity_reported)) {
        ba(result, then_branch ? node->left : node->right);
        return;
      }
      WorkVector other(*this);
      ba(result, node->left);
      ba(other.v, node->right);
      const DVector &t = result, &e = other.v;
      // Branches of different length count as different at once. Otherwise entries are compared by
      // relative size: 1 and 1.001 agree (0.001 against 0.002001), while 1 and 1.003 differ (0.003
      // against 0.002003). Two zeros agree because the test is strict.
      bool differ = t.length != e.length;
      for (int k = 1; !differ && k <= t.length && k <= e.length; ++k)
        differ = std::fabs(t[k] - e[k]) > 0.001 * (std::fabs(t[k]) + std::fabs(e[k]));
      if (differ) {
        // Both marks are set before the report, which may stop to ask the user, so neither this
        // node nor another IF of the problem raises the same question again.
        const_cast<Tree*>(node)->index = 0;
        if (p) p->discontinuity_reported = 1;
        vector_discontinuity(t, e, node);
      }
      // This copy must come after the report, because t is a reference to result and would
      // otherwise show the ELSE values as the THEN values.
      if (!then_branch) result.copy(other.v);
      return;
    }
    case swageif: case rampif: {
      // Outside the transition, from -0.5 to 0.5, only one branch is evaluated. Inside it both
      // are, and the right one has weight 0.5 + c: with c = 0.25 the mix is 0.75 right and 0.25
      // left.
      const double c = eval(node->extra);
      if (c <= -0.5) return ba(result, node->left);
      if (c >= 0.5) return ba(result, node->right);
      WorkVector right(*this);
      ba(result, node->left);
      ba(right.v, node->right);
      for (int k = 1; k <= result.length; ++k) result[k] = at(right.v, k) * (0.5 + c) + result[k] * (0.5 - c);
      return;
    }
    case fuzzop: {
      ba(result, node->left);
      const double beta = 1 / fuzz_scale();
      for (int k = 1; k <= result.length; ++k) {
        double& g = result[k];
        // Beyond 10 in size the value is pinned to plus or minus 0.5. Nearer to zero, a nonzero
        // index selects the smooth arctangent and a zero index a straight line clipped at the same
        // limits.
        if (std::fabs(g) > fuzz_width) g = g > 0 ? 0.5 : -0.5;
        else if (node->index != 0) g = beta * std::atan(g / beta);
        else g = std::fmin(0.5, std::fmax(-0.5, g));
      }
      return;
    }
    // The left child is the switching argument and the right child is the factor to be scaled, so
    // the factor is built in result and multiplied there by a bell-shaped weight centred on
    // argument 0.
    case fuzzdif: {
      WorkVector h(*this);
      ba(h.v, node->left);
      ba(result, node->right);
      const double beta = 1 / fuzz_scale();
      for (int k = 1; k <= result.length; ++k) {
        const double x = at(h.v, k);
        if (node->index != 0) {
          // The weight is the derivative of beta * atan(x / beta), namely 1 / ((x / beta)^2 + 1),
          // so this is the chain rule for the arctangent form of fuzzop.
          result[k] = std::fabs(x) < fuzz_width ? result[k] / ((x / beta) * (x / beta) + 1) : 0;
        } else {
          // The weight here is narrower and taller: it is 8 at x = 0 and is cut to 0 once x
          // reaches 10 / 8 = 1.25 in size.
          const double u = 8 * x / beta;
          result[k] = std::fabs(x) < fuzz_width / 8 ? 8 * result[k] / (u * u + 1) : 0;
        }
      }
      return;
    }
    case floorop: case ceilop: {
      const bool floor_form = node->op == floorop;
      // A nonzero index selects the multiplier form: the extra child is scaled by a ramp in the
      // left child's value, with half width e. For e = 2 and x = 1 the floor ramp gives (0.5 + 1)
      // / 2 = 0.75 and the ceiling ramp 0.25. With e = 0 the ramp becomes a step and the division
      // is not reached.
      if (node->index != 0) {
        const double e = eval(node->right);
        WorkVector v(*this);
        ba(v.v, node->left);
        ba(result, node->extra);
        for (int k = 1; k <= result.length; ++k) {
          const double x = at(v.v, k);
          double m;
          if (floor_form) m = x < -e ? 0 : x < e ? (x / e + 1) / 2 : 1;
          else m = x < -e ? 1 : x < e ? (1 - x / e) / 2 : 0;
          result[k] *= m;
        }
        return;
      }
      // In the value form t is the limit and w the half width of the rounded corner around it.
      // Values well on the permitted side pass through unchanged.
      const double t = eval(node->right), w = eval(node->extra);
      ba(result, node->left);
      for (int k = 1; k <= result.length; ++k) {
        const double d = result[k] - t;
        if (floor_form) {
          // This equals (d + w)^2 / (4w) + t, a parabola that joins the unchanged value at d = w.
          // With t = 5 and w = 1, an input of 5 gives 5.25. Its slope, (d + w) / (2w), is the ramp
          // of the multiplier form.
          if (std::fabs(d) < w) result[k] = (d + w) / 2 * ((d - w) / (2 * w) + 1) + t;
          else if (d < -w) result[k] = t;
        } else {
          // The mirror image of the floor corner, t - (d - w)^2 / (4w): with t = 5 and w = 1, an
          // input of 5 gives 4.75. It meets the limit t at d = w and the unchanged value at d =
          // -w.
          if (std::fabs(d) < w) result[k] = (d - w) / 2 * (1 - (w + d) / (2 * w)) + t;
          else if (d >= w) result[k] = t;
        }
      }
      return;
    }
    case sumop: {
      const int first = checked_int(node, std::trunc(eval(node->left)));
      const int last = checked_int(node, std::trunc(eval(node->right)));
      const int k = node->index;
      if (k < 1) illegal_op(node);
      // The running index is kept in the store under this node's own number, so it has to be set
      // before each evaluation of the body. Nested sums need different numbers, or the inner one
      // would overwrite the outer index.
      grow_store(store->sum_values, k, 16);
      store->sum_values[k] = first;
      // The first term is evaluated straight into result, which sets the starting length; the loop
      // therefore begins at first + 1.
      ba(result, node->extra);
      WorkVector term(*this);
      for (int i = first + 1; i <= last; ++i) {
        store->sum_values[k] = i;
        ba(term.v, node->extra);
        DVector& t = term.v;
        // Terms may change between constant and full arrays as the index moves. Whichever side has
        // a single entry is spread to the other's length, so a running sum of length 1 grows to 6
        // when a term of 6 entries arrives.
        if (result.length == 1 && t.length > 1) spread(result, t.length);
        if (t.length == 1 && result.length > 1) spread(t, result.length);
        if (t.length != result.length) vector_mismatch(node, result, t);
        for (int j = 1; j <= result.length; ++j) result[j] += t[j];
      }
      return;
    }
    case evalop: set_single(result, evalat(node)); return;
    case subdef: {
      ba(result, node->left);
      const int k = node->index;
      if (k < 1) report(node, eval_texts::illegal_cse_index);
      DVector2& arrays = store->ba_vectors;
      // The second argument rounds k up to a multiple of 8, for example 9 to 16, so that nearby
      // indices do not each cause a new resize.
      if (arrays.length < k) arrays.Resize(k, (k + 7) / 8 * 8);
      grow_store(store->cse_values, k, 16);
      if (result.length == 1) {
        store->cse_values[k] = result[1];
        // A zero length tells subref to use the scalar slot. Without it, a longer array saved
        // earlier under the same index would be read instead of the new single value.
        arrays[k].length = 0;
      } else {
        arrays[k].copy(result);
      }
      return;
    }
    case subref: {
      const int k = node->index;
      const DVector2& arrays = store->ba_vectors;
      // The array is tried first and the scalar is the fallback, matching how subdef stores them.
      // The definition must therefore be evaluated before the reference.
      if (k >= 1 && k <= arrays.length && arrays[k].length > 0) {
        result.copy(arrays[k]);
        return;
      }
      if (k < 1 || k > store->cse_values.length) report(node, eval_texts::illegal_cse_reference);
      set_single(result, store->cse_values[k]);
      return;
    }
    default: illegal_op(node);
  }
}

void Evaluator::vscalar_ba(DVector& result, const Tree* node) {
  result.resize(0, 0);
  const int d = cell->ndim;
  const Tree* arg = node->left;
  // An argument that is not a vector node counts as the first component alone; the others pass
  // null to ba and come out as a single 0.
  auto component = [&](DVector& out, const Tree* a, int k) {
    ba(out, a && a->op == vector ? a->child(k) : (k == 1 ? a : nullptr));
  };
  // Called only for the normal and tangential operators, since a point may have no normal and the
  // other operators must still work there.
  auto need_normal = [&]() -> const DPoint3& {
    const DPoint3* n = normal_of_point();
    if (!n) report(node, eval_texts::normal);
    return *n;
  };
  if (d == 2) {
    switch (node->op) {
      case vdot: set_single(result, vscalar(node)); return;
      case vecleng: case vecleng2: case vncomp: case vtcomp: {
        if (!arg || arg->op != vector) report(node, vector_required_text);
        WorkVector b(*this);
        ba(result, arg->left);
        ba(b.v, arg->right);
        DVector &A = result, &B = b.v;
        // A component that is constant over the basis functions is spread to match the other, so
        // lengths 1 and 6 both become 6. Lengths that still differ are an error.
        if (A.length == 1) spread(A, B.length);
        if (B.length == 1) spread(B, A.length);
        if (A.length != B.length) vector_mismatch(node, A, B);
        DPoint3 n{0, 0, 0};
        if (node->op == vncomp || node->op == vtcomp) n = need_normal();
        for (int k = 1; k <= A.length; ++k) {
          // Both components are read before the write, because A is result itself. With the normal
          // (0, 1) and the vector (3, 4), the length is 5, the normal component 4 and the
          // tangential component 0 * 4 - 1 * 3 = -3, which keeps its sign.
          const double x = A[k], y = B[k];
          switch (node->op) {
            case vecleng: A[k] = std::sqrt(x * x + y * y); break;
            case vecleng2: A[k] = x * x + y * y; break;
            case vncomp: A[k] = n.x * x + n.y * y; break;
            default: A[k] = n.x * y - n.y * x; break;
          }
        }
        return;
      }
      case vxcomp: case vycomp: ba(result, arg ? arg->child(node->op == vxcomp ? 1 : 2) : nullptr); return;
      default: illegal_op(node);
    }
  }
  if (d == 3) {
    switch (node->op) {
      case vdot: set_single(result, vscalar(node)); return;
      case vxcomp: case vycomp: case vzcomp:
        // The child number is computed from the operator code, so vxcomp, vycomp and vzcomp must
        // keep consecutive values in that order.
        ba(result, arg ? arg->child(node->op - vxcomp + 1) : nullptr);
        return;
      case vecleng: case vecleng2: case vncomp: case vtcomp: {
        if (!arg || arg->op != vector) illegal_op(node);
        WorkVector b(*this), c(*this);
        ba(result, arg->left);
        ba(b.v, arg->right);
        ba(c.v, arg->extra);
        DVector* v[3] = {&result, &b.v, &c.v};
        // All three components are brought to the longest length. Only single entries can be
        // spread, so a shorter array with several entries, or an empty one beside a longer one, is
        // reported.
        int longest = 0;
        for (DVector* x : v) longest = std::max(longest, x->length);
        for (DVector* x : v) {
          spread(*x, longest);
          if (x->length != longest) vector_test_mismatch(node, *x, longest);
        }
        DPoint3 n{0, 0, 0};
        if (node->op == vncomp || node->op == vtcomp) n = need_normal();
        for (int k = 1; k <= longest; ++k) {
          const DPoint3 w{result[k], b.v[k], c.v[k]};
          const double dot = w.x * n.x + w.y * n.y + w.z * n.z;
          switch (node->op) {
            case vecleng: result[k] = std::sqrt(dot_self(w)); break;
            case vecleng2: result[k] = dot_self(w); break;
            case vncomp: result[k] = dot; break;
            // In 3D the tangential value is the size of what remains after the normal part is
            // removed, so it is not negative. For (3, 4, 12) with the normal (0, 0, 1), the normal
            // part is 12 and the remainder (3, 4, 0) has length 5.
            default: result[k] = std::sqrt(dot_self(w - dot * n)); break;
          }
        }
        return;
      }
      default: illegal_op(node);
    }
  }
  if (d == 1) {
    switch (node->op) {
      case vdot: {
        WorkVector b(*this);
        component(result, arg, 1);
        component(b.v, node->right, 1);
        if (result.length != b.v.length) vector_mismatch(node, result, b.v);
        for (int k = 1; k <= result.length; ++k) result[k] *= b.v[k];
        return;
      }
      case vecleng: case vxcomp: case vncomp: component(result, arg, 1); return;
      case vecleng2:
        component(result, arg, 1);
        for (int k = 1; k <= result.length; ++k) result[k] *= result[k];
        return;
      default: illegal_op(node);
    }
  }
  Exec_Error("Illegal");
}

// Integrates the left child over the current cell, giving one entry for each of its ncof
// coefficients. Where the cell or its sides lie outside the integral's domain, the entries stay 0.
void Evaluator::unweighted_integral(DVector& result, const Tree* node) {
  const int n = cell->ncof;
  WorkVector slot(*this);
  DVector& g = slot.v;
  // The loops aim the evaluator's point at quadrature points. The destructor sets it back to the
  // cell's own point however the function is left, so later evaluations do not read a stale
  // quadrature point.
  struct PointBack {
    Evaluator& e;
    ~PointBack() { e.point = &e.cell->point; }
  } back{*this};
  // The sum is formed apart and copied at the end: result may be a slot the integrand's
  // evaluation reuses.
  auto accumulate = [&](DVector& sum, double w) {
    // An integrand that does not depend on the basis functions adds the same amount to each entry;
    // with a weight of 0.5 and a value of 4, each grows by 2. A longer one must match the cell's
    // coefficient count exactly.
    if (g.length == 1) {
      for (int j = 1; j <= n; ++j) sum[j] += w * g[1];
    } else if (g.length > 1) {
      if (g.length != n) Exec_Error("MATRIX MISMATCH");
      for (int j = 1; j <= n; ++j) sum[j] += w * g[j];
    }
  };
  WorkVector total(*this);
  DVector& sum = total.v;
  if (sum.length != n) sum.resize(n, 0);
  sum.fill(0.0);
  switch (node->op) {
    case integral:
      if (region_set && region_set->test(cell->region)) {
        for (int i = 1; i <= vq_count; ++i) {
          point = &quadloc[0][i];
          // The point must be moved before ba runs, since the leaves below read their values
          // there.
          ba(g, node->left);
          accumulate(sum, point->weight);
        }
      }
      break;
    case bintegral: {
      PDEData* p = pde();
      const FitItem* item = p && p->fits ? p->fits->item(node->index) : nullptr;
      const CoreMesh* m = cell->mesh;
      if (!item || !m || !item->region_set.test(cell->region)) break;
      // A cell has one side more than its dimension: 3 for a triangle and 4 for a tetrahedron.
      for (int s = 1; s <= cell->ndim + 1; ++s) {
        const int L = m->side_bdid(cell->cell, s);
        // Sides with no positive boundary number are skipped. The rest count when their number is
        // in either the boundary set or the face set.
        if (L <= 0 || !(item->boundary_set.test(L) || item->face_set.test(L))) continue;
        const double half = item->half_weight_set.test(L) ? 0.5 : 1.0;
        for (int i = 1; i <= sq_count; ++i) {
          // Side s takes its points from array s + 1, so the four sides of a 3D cell use arrays 2
          // to 5, while the volume points are in array 0.
          point = &quadloc[s + 1][i];
          const double w = boundary_weight(node);
          ba(g, node->left);
          accumulate(sum, half * w);
        }
      }
      break;
    }
    default: illegal_op(node);
  }
  result.copy(sum);
}

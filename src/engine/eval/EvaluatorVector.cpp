// Vector evaluation of expression trees and the scalar operations on vectors (components,
// lengths, dot and cross products, normal and tangential components) by dimension.
#include <cmath>

#include "eval/BasisPoint.h"
#include "eval/CellElement.h"
#include "expr/Tree.h"
#include "eval/EvaluatorStore.h"
#include "eval/EvaluatorTexts.h"
#include "eval/SplineFace.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Formulas.h"

using namespace treeop;

namespace {

constexpr const char* vector_required_text = "A Vector Value is required.";
constexpr const char* scalar_components_text = "Vector requires scalar components";
constexpr const char* unclear_normal_text =
    "NORMAL() has been called, but it is unclear\nwhat reference surface is intended.";
constexpr const char* ambiguous_tangent_text = "Tangential is Ambiguous";
constexpr const char* discontinuous_text = "Discontinuous conditional in Jacobian";

double length(const DPoint3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

// The return value is the class of the result: 0 for a null node, where out stays as it was, and 0
// for a scalar, whose value goes into x with y and z zeroed. Callers that need a true vector must
// therefore test the result, as vscalar2 and vscalar3 do.
int Evaluator::eval_vec(DPoint3& out, const Tree* node) {
  if (!node) return 0;
  CurrentNode keep(*this, node);
  if (node->valclass == Tree::Scalar) {
    out = DPoint3{eval(node), 0, 0};
    return 0;
  }
  if (node->valclass != Tree::Vector && node->valclass != Tree::Point) illegal_op(node);
  return vector_value(out, node);
}

// Works by operator group. A case that finds no matching rule breaks out of its switch and ends at
// the illegal_op call on the last line.
int Evaluator::vector_value(DPoint3& out, const Tree* node) {
  const int cls = node->valclass;
  switch (node->group) {
    case leafops:
      if (node->op == param || node->op == stageparam) {
        PDEData* p = pde();
        int k = node->index;
        // Stages share one node: its index is that of the first stage, and later ones follow it.
        // Index 5 at stage 3 reads parameter 5 + 3 - 1 = 7; a stage of 0 or less keeps the index.
        if (node->op == stageparam && p && p->stage > 0) k += p->stage - 1;
        const Tree* def = p && p->formulas ? p->formulas->params.compartment_definition(k, region()) : nullptr;
        // A parameter without a definition in the current region counts as the zero vector, still
        // with the node's own class.
        if (!def) {
          out = DPoint3{};
          return cls;
        }
        // Here the class comes from the definition tree, so a scalar definition is returned as 0
        // even below a vector node.
        return eval_vec(out, def);
      }
      break;
    case unops:
      if (node->op == negateop || node->op == passive) {
        // A scalar or null operand gives 0 here and is rejected before its sign is touched.
        if (eval_vec(out, node->left) != 1) illegal_op(node);
        if (node->op == negateop) out = DPoint3{-out.x, -out.y, -out.z};
        return cls;
      }
      break;
    case binops: {
      const Tree *l = node->left, *r = node->right;
      const int lc = l ? l->valclass : 0, rc = r ? r->valclass : 0;
      // Scaling needs one scalar and one vector. Vector times vector, scalar over vector and
      // scaled points match neither this test nor the next and are illegal.
      if (node->op == mulop && lc == Tree::Scalar && rc == Tree::Vector) {
        const double s = eval(l);
        eval_vec(out, r);
        out = s * out;
        return cls;
      }
      if ((node->op == mulop || node->op == divop) && lc == Tree::Vector && rc == Tree::Scalar) {
        eval_vec(out, l);
        double s = eval(r);
        if (node->op == divop) s = 1 / s;
        out = s * out;
        return cls;
      }
      // Sums need two operands of the same class; a vector plus a point falls through to
      // illegal_op.
      if ((node->op == addop || node->op == subop) && lc == rc && (lc == Tree::Vector || lc == Tree::Point)) {
        DPoint3 a, b;
        if (lc == Tree::Vector) {
          eval_vec(a, l);
          eval_vec(b, r);
        } else {
          // Points are read in the cell's dimension, or with three coordinates when that is
          // outside 1 to 3.
          const int dims = cell->ndim >= 1 && cell->ndim <= 3 ? cell->ndim : 3;
          eval_point(a, l, dims);
          eval_point(b, r, dims);
        }
        out = node->op == addop ? a + b : a - b;
        return cls;
      }
      break;
    }
    case vectorops:
      switch (node->op) {
        case nullvector: out = DPoint3{}; return cls;
        case vector: {
          const Tree* c[3] = {node->left, node->right, node->extra};
          double v[3] = {0, 0, 0};
          // Components beyond nleaf keep their initial 0, so a vector node with two leaves gets z
          // = 0.
          for (int i = 0; i < node->nleaf && i < 3; ++i) {
            if (c[i] && c[i]->valclass != Tree::Scalar) report(c[i], scalar_components_text);
            v[i] = eval(c[i]);
          }
          out = DPoint3{v[0], v[1], v[2]};
          return cls;
        }
        case unormop: {
          const DPoint3* n = normal_of_point();
          if (!n) report(node, eval_texts::normal);
          out = *n;
          return cls;
        }
        // The normal must have length 1 for the projection to hold: v = (3, 4, 0) and n = (0, 1,
        // 0) give v . n = 4 and the result (3, 0, 0). The argument must be built from three
        // leaves.
        case vtcomp: {
          const DPoint3* n = normal_of_point();
          if (!n) report(node, eval_texts::tangential);
          const Tree* arg = node->left;
          if (!arg || arg->nleaf != 3) illegal_op(node);
          DPoint3 v;
          eval_vec(v, arg);
          // The tangential part v - (v . n) n.
          out = v - DPoint::dot(v, *n) * *n;
          return cls;
        }
        default: break;
      }
      break;
    case weirdops:
      switch (node->op) {
        case ifthen: return vector_if(out, node);
        case pointval: case movepoint:
          eval_point(out, node, 3);
          return Tree::Point;
        // A shared subexpression is evaluated here once and kept under its index, from which
        // subref nodes copy it. The definition has to be evaluated before its references, since
        // the bounds test in subref shows only that the slot exists, not that it was filled for
        // this point.
        case subdef: {
          const int c = eval_vec(out, node->left);
          const int k = node->index;
          if (k < 1) Exec_Error(eval_texts::illegal_cse_index);
          grow_store(store->work_points, k, 8);
          store->work_points[k] = out;
          return c;
        }
        case subref: {
          const int k = node->index;
          if (k < 1 || k > store->work_points.length) Exec_Error(eval_texts::illegal_cse_reference);
          out = store->work_points[k];
          return Tree::Vector;
        }
        case cubicg:
          out = spline_face::normal(*this, node);
          return Tree::Vector;
        default: break;
      }
      break;
    default: break;
  }
  illegal_op(node);
}

// The condition is in extra, the value for a nonzero condition in left and the other in right.
// With index 0 just the chosen branch is evaluated, so the other one may be undefined at this
// point. With another index both are evaluated and must agree in class and, by branches_differ, in
// length; otherwise the conditional is reported as discontinuous.
int Evaluator::vector_if(DPoint3& out, const Tree* node) {
  const double c = eval(node->extra);
  if (node->index == 0) return c != 0 ? eval_vec(out, node->left) : eval_vec(out, node->right);
  DPoint3 e;
  const int t = eval_vec(out, node->left);
  const int ec = eval_vec(e, node->right);
  const double a = length(out), b = length(e);
  if (branches_differ(a, b) || t != ec) Parse_Error(node, discontinuous_text);
  // The left branch was evaluated straight into out, so only the right one has to be copied.
  if (c != 0) return t;
  out = e;
  return ec;
}

int Evaluator::eval_vec_root(DPoint3& out, const Tree* tree) {
  context = tree;
  // The destructor clears the context on every way out, exceptions included. It sets null and does
  // not restore an earlier context.
  struct Clear {
    Evaluator& e;
    ~Clear() { e.context = nullptr; }
  } clear{*this};
  return eval_vec(out, tree);
}

// Moves the evaluator's point to p within the element it is bound to, and leaves it there after
// the evaluation.
int Evaluator::eval_vec_root(DPoint3& out, const Tree* tree, const DPoint3& p) {
  point->localize(p);
  return eval_vec_root(out, tree);
}

// Scalar results of vector operators depend on the dimension of the loaded cell, so one must be
// loaded before the call. A dimension outside 1 to 3 gives 0.
double Evaluator::vscalar(const Tree* node) {
  CurrentNode keep(*this, node);
  switch (cell->ndim) {
    case 1: return vscalar1(node);
    case 2: return vscalar2(node);
    case 3: return vscalar3(node);
    default: return 0;
  }
}

double Evaluator::vscalar2(const Tree* node) {
  const Tree* arg = node->left;
  DPoint3 v;
  switch (node->op) {
    case vxcomp: case vycomp:
      // When the argument is written out as components, just the wanted one is evaluated: the y
      // component of a vector node with leaves a and b costs an evaluation of b alone.
      if (arg && arg->op == vector) return eval(node->op == vxcomp ? arg->left : arg->right);
      eval_vec(v, arg);
      return node->op == vxcomp ? v.x : v.y;
    case vncomp: case vtcomp: {
      if (eval_vec(v, arg) != Tree::Vector) report(arg, vector_required_text);
      if (node->op == vncomp) {
        const DPoint3* n = normal_of_point();
        if (!n) report(node, eval_texts::normal);
        return n->x * v.x + n->y * v.y;
      }
      const DPoint3* t = tangent_of_point();
      if (!t) report(node, eval_texts::tangential);
      // The tangential component carries a direction, so tangent_sign, which tangent_setup takes
      // from the boundary orientation, decides its sign.
      return tangent_sign * (t->x * v.x + t->y * v.y);
    }
    // Points are accepted as well as vectors, and z is left out: (3, 4) gives 5 for vecleng and 25
    // for vecleng2.
    case vecleng: case vecleng2: {
      const int c = eval_vec(v, arg);
      if (c != Tree::Vector && c != Tree::Point) report(arg, vector_required_text);
      const double s = v.x * v.x + v.y * v.y;
      return node->op == vecleng ? std::sqrt(s) : s;
    }
    case vdot: case vcross: {
      DPoint3 w;
      eval_vec(v, arg);
      eval_vec(w, node->right);
      // In the plane the cross product is the single number along z: (1, 0) with (0, 1) gives 1,
      // and swapping the operands gives -1.
      return node->op == vdot ? v.x * w.x + v.y * w.y : v.x * w.y - v.y * w.x;
    }
    default: illegal_op(node);
  }
}

double Evaluator::vscalar3(const Tree* node) {
  const Tree* arg = node->left;
  DPoint3 v;
  switch (node->op) {
    case vxcomp: case vycomp: case vzcomp:
      if (arg && arg->op == vector)
        return eval(node->op == vxcomp ? arg->left : node->op == vycomp ? arg->right : arg->extra);
      eval_vec(v, arg);
      return node->op == vxcomp ? v.x : node->op == vycomp ? v.y : v.z;
    case vecleng: case vecleng2: case vncomp: case vtcomp: {
      // Unlike in two dimensions, a point is refused here even for the length.
      if (eval_vec(v, arg) != Tree::Vector) report(arg, vector_required_text);
      if (node->op == vecleng) return length(v);
      if (node->op == vecleng2) return DPoint::dot(v, v);
      if (node->op == vncomp) {
        // Without a valid normal and without a side number nothing says which surface is meant, so
        // this is reported before a normal is asked for.
        if (!point->normal_valid && point->side == 0) report(node, unclear_normal_text);
        const DPoint3* n = normal_of_point();
        if (!n) report(node, unclear_normal_text);
        return DPoint::dot(*n, v);
      }
      // Along a line the tangent gives a signed component. On a surface no single tangent exists,
      // so the length of the part left after removing the normal component is used: v = (3, 4, 12)
      // with n = (0, 0, 1) leaves (3, 4, 0) and gives 5, times tangent_sign. With neither at hand
      // the request is ambiguous.
      if (const DPoint3* t = tangent_of_point()) return tangent_sign * DPoint::dot(*t, v);
      if (const DPoint3* n = normal_of_point()) return tangent_sign * length(v - DPoint::dot(v, *n) * *n);
      report(node, ambiguous_tangent_text);
    }
    case vdot: {
      DPoint3 w;
      eval_vec(v, arg);
      eval_vec(w, node->right);
      return DPoint::dot(v, w);
    }
    // A three-dimensional cross product is no scalar, so vcross ends here too.
    default: illegal_op(node);
  }
}

double Evaluator::vscalar1(const Tree* node) {
  const Tree* arg = node->left;
  if (arg && arg->valclass != Tree::Scalar && arg->op != vector) report(arg, scalar_components_text);
  // Yields the x component alone. A plain scalar works as well, because eval_vec puts its value
  // into x.
  auto first = [&](const Tree* t) {
    if (t && t->op == vector) return eval(t->left);
    DPoint3 v;
    eval_vec(v, t);
    return v.x;
  };
  switch (node->op) {
    case vector: return eval(node->left);
    case vdot: return first(arg) * first(node->right);
    case vecleng: case vxcomp: case vncomp: return first(arg);
    case vecleng2: {
      const double x = first(arg);
      return x * x;
    }
    default: return 0;
  }
}

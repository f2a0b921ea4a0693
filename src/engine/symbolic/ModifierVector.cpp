// Vector operators written out in the coordinate metric: gradient, divergence, curl and
// Laplacian of scalar and vector expressions become plain derivatives of components, with
// the scale factors and the unit-vector derivatives of orthogonal curvilinear coordinates.
// Each expander returns a new root when it expanded (never the node it was given), so that
// the simplifier can tell an expansion from "nothing expanded".
#include "base/ThreadRecord.h"
#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Differentiator.h"
#include "symbolic/HeldTree.h"
#include "symbolic/Metric.h"
#include "symbolic/Modifier.h"
#include "symbolic/Simplifier.h"

using namespace treeop;
using Differentiator::node1;
using Differentiator::node2;

namespace {
constexpr const char* who = "Expression Analyzer";

// A context without a problem or a metric counts as Cartesian, as does a metric whose family value
// is at or below Cartesian, so the order of the family values matters here.
bool cartesian(const Modifier& m) {
  const Metric* metric = m.problem ? m.problem->metric : nullptr;
  return !metric || metric->family <= Metric::Cartesian;
}
// A copy of scale-factor slot s (1 without a metric).
Tree* h(const Modifier& m, int s) {
  const Metric* metric = m.problem ? m.problem->metric : nullptr;
  return metric && metric->h[s] ? Tree::copy_tree(metric->h[s]) : Tree::make(1.0);
}
// Takes over e as the operand of a derivative with code k, so a caller that needs e in a second
// derivative must pass a copy there.
Tree* D(int k, Tree* e, const Tree* at) {
  Tree* d = node1(deriv, e, at);
  d->dc1 = static_cast<uint8_t>(k);
  return d;
}
// Component k of a vector, detached (the constant 0 when missing).
Tree* part(Tree* v, int k) {
  // Emptying the slot moves ownership to the caller. Without it, freeing the old operator in
  // replaced() would also free a component that the result already uses.
  Tree* c = v->child(k);
  v->child(k) = nullptr;
  return c ? c : Tree::make(0.0);
}
// Gives the highest filled slot, not the number of filled ones: a vector with slots 1 and 3 filled
// yields 3, and an empty one yields 0.
int components(const Tree* v) {
  int n = 0;
  for (int k = 1; k <= 3; ++k)
    if (v->child(k)) n = k;
  return n;
}
Tree* simplify(Modifier& m, Tree* t) { return Simplifier::simplify(m, t); }
// The simplified result of an expander in place of its node (freed only then): an error in
// the simplification frees the result and leaves the node, emptied of the parts the result
// took, whole in its caller's slot.
Tree* replaced(Modifier& m, Tree* node, Tree* result) {
  HeldTree held(result);
  held.t = simplify(m, held.t);
  Free_Tree(&node);
  return held.release();
}
}  // namespace

// Lets a caller differentiate a bare expression along k through dervec. The expression must exist,
// since its position is read here.
Tree* Modifier::dervec_shell(Tree* node, int k) {
  Tree* d = Tree::make(deriv);
  d->left = node;
  d->where = node->where;
  d->dc1 = static_cast<uint8_t>(k);
  return dervec(d);
}

// Moves a derivative inside a vector, so that Dj(p,q,s) becomes (Dj p, Dj q, Dj s). In curvilinear
// coordinates the unit vectors vary as well, and the product rule adds p, q and s times the
// derivatives of their unit vectors. The nodes d and v are reused in the result, so the caller
// must go on with the returned tree. An operand that is not a vector comes back still under its
// derivative, without simplification.
Tree* Modifier::dervec(Tree* d) {
  TRACE_ROUTINE("Modifier::dervec");
  if (d->op != deriv) Parse_Error("ILLEGAL DERVEC");
  Tree* v = d->left;
  if (!v || v->op != vector) return d;
  const int j = d->dc1;
  // Counted before the slots are rewritten below, because the derivative nodes put there would be
  // counted too.
  const int n = components(v);
  Tree* p = v->left;
  Tree* q = v->right;
  Tree* s = v->extra;
  d->left = p ? p : Tree::make(0.0);
  v->left = d;
  // A vector with two components leaves with three, the last being the derivative of 0, while one
  // with a single component keeps its other slots empty.
  if (n >= 2) {
    Tree* dq = Tree::copy_node(d);
    dq->left = q ? q : Tree::make(0.0);
    v->right = dq;
    Tree* ds = Tree::copy_node(d);
    ds->left = s ? s : Tree::make(0.0);
    v->extra = ds;
  }
  Tree* result = v;
  const Metric* metric = problem ? problem->metric : nullptr;
  // The extra terms are needed just for those directions that the metric flags; elsewhere the
  // componentwise derivative is the whole answer.
  if (!cartesian(*this) && j >= 1 && j <= 3 && metric->direction[j]) {
    v->nleaf = 3;
    auto term = [&](Tree* c, int i) {
      // A copy is needed because the component itself now sits under its derivative node in v.
      return node2(mulop, c ? Tree::copy_tree(c) : Tree::make(0.0),
                   Tree::copy_tree(metric->unit[i][j]), v->left);
    };
    // For j = 2 this builds p*unit[1][2] + (q*unit[2][2] + s*unit[3][2]), where unit[i][j] is the
    // change of unit vector i along direction j.
    Tree* change = node2(addop, term(p, 1), node2(addop, term(q, 2), term(s, 3), v->left), v->left);
    result = node2(addop, v, change, v->left);
  }
  return simplify(*this, result);
}

// A scalar operand gives the vector of its three derivatives, and a vector operand gives a tensor
// whose row j is the derivative of the whole vector along j. Derivatives are divided by the scale
// factor of their direction, which turns a change per coordinate step into a change per unit
// length.
Tree* Modifier::expand_grad(Tree* node) {
  TRACE_ROUTINE("Modifier::expand_grad");
  if (node->op != grad) Parse_Error("ILLEGAL EXPAND_GRAD");
  // Checked first because the code for scalar operands reads problem again without a test.
  if (!problem || problem->dimension == 0) Exec_Error("NULL DIMENSION");
  Tree* operand = node->left;
  static constexpr int slots[] = {Metric::H1, Metric::H2, Metric::H3};
  if (operand && operand->op == vector) {
    // Rows from copies of the operand: the node stays whole until the tensor is complete.
    HeldTree t(node1(tensor, nullptr, node));
    for (int j = 1; j <= 3; ++j) {
      // dervec consumes its argument, hence a fresh copy of the operand for each row. The holder
      // keeps the row owned if a later step throws.
      HeldTree vj(dervec(D(j, Tree::copy_tree(operand), node)));
      if (vj->op == vector)
        for (int k = 1; k <= 3; ++k)
          if (vj->child(k)) vj->child(k) = node2(divop, vj->child(k), h(*this, slots[j - 1]), node);
      vj.t = simplify(*this, vj.t);
      t->child(j) = vj.release();
    }
    // The rows were built from copies, so the original operand can go together with its node.
    Free_Tree(&node);
    return t.release();
  }
  Tree* comp[3] = {D(1, operand, node), D(2, Tree::copy_tree(operand), node),
                   D(3, Tree::copy_tree(operand), node)};
  node->left = nullptr;  // the operand now belongs to the first component
  if (problem->embedded_surface) {
    static constexpr int normals[] = {unormx, unormy, unormz};
    // On an embedded surface b is the derivative along the normal, n1*D1 + n2*D2 + n3*D3. It takes
    // copies of the components because the loop below still needs the components themselves.
    Tree* b = node2(addop,
                    node2(addop, node2(mulop, Tree::make(normals[0]), Tree::copy_tree(comp[0]), comp[0]),
                          node2(mulop, Tree::make(normals[1]), Tree::copy_tree(comp[1]), comp[0]), comp[0]),
                    node2(mulop, Tree::make(normals[2]), Tree::copy_tree(comp[2]), comp[0]), comp[0]);
    // Removing n_k*b from component k leaves the tangential gradient. With normal (0,0,1), b is D3
    // and the result is (D1, D2, 0). The first component takes b itself and the other two take
    // copies.
    for (int k = 0; k < 3; ++k)
      comp[k] = node2(subop, comp[k],
                      node2(mulop, Tree::make(normals[k]), k == 0 ? b : Tree::copy_tree(b), comp[k]),
                      comp[k]);
  }
  if (!cartesian(*this))
    for (int k = 0; k < 3; ++k) comp[k] = node2(divop, comp[k], h(*this, slots[k]), comp[k]);
  Tree* v = Tree::make(comp[0], comp[1], comp[2]);
  v->where = comp[0]->where;
  if (problem->embedded_surface && trace_record && trace_record->log_file)
    Tree::print_tree(v, trace_record->log_file, "EMBED GRAD");
  return replaced(*this, node, v);
}

// The divergence of a vector is a scalar and that of a tensor is a vector. Both follow (D1(H23*p)
// + D2(H13*q) + D3(H12*s)) / H123. For scale factors 1, r, 1, with the slots holding their
// products, this reads (D1(r*p) + D2(q) + D3(r*s)) / r.
Tree* Modifier::expand_vdiv(Tree* node) {
  TRACE_ROUTINE("Modifier::expand_vdiv");
  Tree* r = node->left;
  // The converted operand is stored back at once, so the node owns it if the check below raises an
  // error.
  if (r && r->op != vector && r->op != tensor) node->left = r = Simplifier::vectorize(*this, r);
  if (!r || (r->op != vector && r->op != tensor))
    Parse_Error(r ? r : node, "Divergence requires a Vector argument");
  Tree* result;
  if (r->op == tensor) {
    static constexpr int factor[] = {Metric::H23, Metric::H13, Metric::H12};
    Tree* terms[3];
    for (int j = 1; j <= 3; ++j) {
      Tree* row = part(r, j);
      // The scaled row must be a vector again before dervec sees it, because dervec passes other
      // operands through without the unit-vector terms.
      Tree* scaled = Simplifier::vectorize(*this, node2(mulop, h(*this, factor[j - 1]), row, node));
      terms[j - 1] = dervec_shell(scaled, j);
    }
    result = node2(divop, node2(addop, terms[0], node2(addop, terms[1], terms[2], node), node),
                   h(*this, Metric::H123), node);
  } else {
    // The test is on the highest filled slot, so a gap in slot 1 or 2 is accepted and enters the
    // sum as 0.
    if (components(r) < 3) Parse_Error(node, "deficient vector dimension");
    Tree* p = part(r, 1);
    Tree* q = part(r, 2);
    Tree* s = part(r, 3);
    if (cartesian(*this)) {
      result = node2(addop, D(1, p, node), node2(addop, D(2, q, node), D(3, s, node), node), node);
    } else {
      Tree* sum = node2(addop, D(1, node2(mulop, h(*this, Metric::H23), p, node), node),
                        node2(addop, D(2, node2(mulop, h(*this, Metric::H13), q, node), node),
                              D(3, node2(mulop, h(*this, Metric::H12), s, node), node), node),
                        node);
      result = node2(divop, sum, h(*this, Metric::H123), node);
    }
  }
  return replaced(*this, node, result);
}

// Returns the node untouched when its operand is not a vector; expand_slot therefore converts the
// operand before the call.
Tree* Modifier::expand_vcurl(Tree* node) {
  TRACE_ROUTINE("Modifier::expand_vcurl");
  Tree* v = node->left;
  if (!v || v->op != vector) return node;
  v->clear_tags();
  const int n = components(v);
  if (n == 0) Exec_Error("BAD METRIC");
  if (n == 1) {
    Tree::make_constant(node, 0);
    Tree* zero = Tree::make(0.0);
    Free_Tree(&node);
    return zero;
  }
  const bool cart = cartesian(*this);
  Tree* p = part(v, 1);
  Tree* q = part(v, 2);
  Tree* s = n == 3 ? part(v, 3) : nullptr;
  // Component c of the curl from its two derivative terms, scaled in curvilinear metrics.
  auto cross = [&](int a, Tree* fa, int sa, int b, Tree* fb, int sb, int sc) {
    Tree* first = cart ? fa : node2(mulop, h(*this, sa), fa, node);
    Tree* second = cart ? fb : node2(mulop, h(*this, sb), fb, node);
    Tree* diff = node2(subop, D(a, first, node), D(b, second, node), node);
    return cart ? diff : node2(mulop, h(*this, sc), diff, node);
  };
  Tree* result;
  // Two components give a scalar curl, D1(q) - D2(p). In curvilinear metrics it becomes
  // H3*(D1(H2*q) - D2(H1*p)) / H123.
  if (n == 2) {
    result = cross(1, q, Metric::H2, 2, p, Metric::H1, Metric::H3);
  } else {
    // Each of p, q and s enters two components, once as itself and once as a copy. The copies are
    // taken while the originals are still unsimplified, as simplification waits for replaced().
    Tree* c1 = cross(2, s, Metric::H3, 3, Tree::copy_tree(q), Metric::H2, Metric::H1);
    Tree* c2 = cross(3, p, Metric::H1, 1, Tree::copy_tree(s), Metric::H3, Metric::H2);
    Tree* c3 = cross(1, q, Metric::H2, 2, Tree::copy_tree(p), Metric::H1, Metric::H3);
    result = Tree::make(c1, c2, c3);
    result->where = node->where;
  }
  if (!cart) result = node2(divop, result, h(*this, Metric::H123), node);
  return replaced(*this, node, result);
}

Tree* Modifier::del2vec(Tree* node) {
  TRACE_ROUTINE("Modifier::del2vec");
  Tree* v = node->left;
  if (!v || v->op != vector) return node;
  // With fixed unit vectors the Laplacian acts on the components separately, so each filled one
  // gets its own copy of the operator node. Elsewhere the components mix, and the Laplacian is
  // taken as the divergence of the gradient tensor.
  if (cartesian(*this)) {
    for (int k = 1; k <= 3; ++k)
      if (v->child(k)) {
        Tree* d = Tree::copy_node(node);
        d->left = v->child(k);
        v->child(k) = d;
      }
    node->left = nullptr;
    Tree::free_node(node);
    return simplify(*this, v);
  }
  // The node itself becomes the inner gradient, and the new divergence around it is expanded from
  // the inside out.
  Tree::set_op(node, grad);
  return expand_vecops(node1(vdiv, node, node));
}

Tree* Modifier::expand_vecops(Tree* node) {
  TRACE_ROUTINE("Modifier::expand_vecops");
  if (!node) return node;
  // The expansion works on a stand-in of the root node, so that the caller's node is never
  // freed: the result (or, after an error, the whole tree reached so far) ends up in it.
  Tree* top = Tree::copy_node(node);
  auto settle = [&] {
    *node = *top;
    Tree::free_node(top);
  };
  // An exception skips the decrement at the end of expand_slot, so the saved value has to be put
  // back.
  const int depth_before = depth;
  try {
    expand_slot(top);
  } catch (...) {
    depth = depth_before;
    settle();
    throw;
  }
  settle();
  return node;
}

// Works on the parent's slot by reference, children before the node. A replacement is thus linked
// into the tree as soon as it exists, and an error further on leaves a connected tree behind.
void Modifier::expand_slot(Tree*& node) {
  TRACE_ROUTINE("Modifier::expand_vecops");
  if (!node) return;
  ++depth;
  auto expand = [&](int k) {
    if (node->child(k)) expand_slot(node->child(k));
  };
  auto trap = [&] {
    if (trace_record && trace_record->log_file)
      fprintf(trace_record->log_file, "TRAP ILLEGAL EXPAND_VECOPS\n");
    Tree::illegal_operator(node, who);
  };
  switch (node->group) {
    case leafops: break;
    case unops: case integrops: expand(1); break;
    case binops: expand(1); expand(2); break;
    case derivops: {
      // Expanding and simplifying the operand first shows whether it is a vector, which decides
      // the rule used below.
      expand(1);
      node->left = simplify(*this, node->left);
      switch (node->op) {
        case deriv: break;
        case vdiv: node = expand_vdiv(node); break;
        case grad: node = expand_grad(node); break;
        case vcurl: {
          Tree*& u = node->left;
          if (u && u->op != vector) u = Simplifier::vectorize(*this, u);
          // In two dimensions a scalar u stands for the vector (0, 0, u), whose curl comes out as
          // (D2 u, -D1 u, 0) plus terms that vanish when u does not depend on the third
          // coordinate.
          if (u && u->valclass == Tree::Scalar && u->op != vector && problem && problem->dimension == 2)
            u = Tree::make(Tree::make(0.0), Tree::make(0.0), u);
          if (!u || u->op != vector) Parse_Error(node, "Curl requires vector argument");
          node = simplify(*this, expand_vcurl(node));
          break;
        }
        default:
          if (node->left && node->left->op == vector) {
            node = del2vec(node);
          } else {
            // The Laplacian of a scalar is built in two stages, gradient and then divergence, with
            // the slot updated after each one.
            Tree::set_op(node, grad);
            node = expand_grad(node);
            node = node1(vdiv, node, node);
            node = expand_vdiv(node);
          }
      }
      break;
    }
    case complexops:
      if (node->op == complex0) break;
      expand(1);
      if (node->nleaf >= 2) expand(2);
      break;
    case vectorops:
      if (node->op == nullvector || node->op == unormop) break;
      for (int k = 1; k <= node->nleaf; ++k) expand(k);
      if (node->op == vdot || node->op == vcross) {
        // An operand that is not a vector may be a tensor (a parameter defined as one).
        for (int k = 1; k <= 2; ++k) {
          Tree*& operand = node->child(k);
          operand = Simplifier::vectorize(*this, operand);
          if (operand->op != vector) operand = Simplifier::tensorize(*this, operand);
        }
        uint8_t flag = 0;
        node = Simplifier::v_products(*this, node, flag);
      } else if (node->op == vecleng || node->op == vecleng2 || node->op == vncomp ||
                 node->op == vtcomp) {
        node->left = Simplifier::vectorize(*this, node->left);
      }
      break;
    case weirdops:
      switch (node->op) {
        case ifthen: case swageif: case rampif: case floorop: case ceilop: case sumop:
          expand(3);
          expand(1);
          expand(2);
          break;
        case fuzzop: case fuzzdif: case evalop: expand(1); break;
        case pointvec: case pointval: case movepoint: case nodexyz: case function: case cylspec:
        case bxposop: case byposop: case bzposop:
          break;
        default: trap();
      }
      break;
    default: trap();
  }
  --depth;
}

// Raises an error for a vector with a nonscalar component. The descent ends at a vector, so
// expressions inside its components are not examined.
void Modifier::check_vectors(const Tree* tree) {
  if (!tree) return;
  if (tree->op == vector) {
    for (int k = 1; k <= 3; ++k)
      if (tree->child(k) && tree->child(k)->valclass != Tree::Scalar)
        Parse_Error(tree, "a vector must have scalar components");
    return;
  }
  if (tree->group != leafops)
    for (int k = 1; k <= tree->nleaf; ++k) check_vectors(tree->child(k));
}

// Weak forms of the rewriting context: derivatives pulled up to stand outermost in every
// term, then each term sent to the volume accumulator as it is or integrated by parts into
// the flux accumulator (with the remainder back in the volume accumulator and a copy in the
// upwind accumulator); the builders combine the fluxes against the basis derivatives.
#include <utility>

#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "problem/PDEData.h"
#include "symbolic/Classifier.h"
#include "symbolic/Modifier.h"
#include "symbolic/Simplifier.h"

using namespace treeop;

namespace {

// A new node op(left, right) whose range runs from the start of from to the end of to.
Tree* joined(int op, Tree* left, Tree* right, const Tree* from, const Tree* to) {
  Tree* node = Tree::make(op);
  node->left = left;
  node->right = right;
  node->where = from->where;
  node->where.end_line = to->where.end_line;
  node->where.end_column = to->where.end_column;
  return node;
}

bool is_sum(const Tree* t) { return t && (t->op == addop || t->op == subop); }
int order(const Tree* t) { return t ? t->Xorder : 0; }
// Gives the opposite sign, needed for the remainder of an integration by parts.
int other(int op) { return op == addop ? subop : addop; }
}  // namespace

// ---- Accumulators.

void Modifier::add_to_tparts(Tree* P, Tree* term, int op, int k) {
  // The term is owned here in either case: it is linked into the flux of direction k, or freed
  // when k is no space direction.
  if (k < 1 || k > 3) {
    Free_Tree(&term);
    return;
  }
  // The first term joins an empty left side. Adding A and then subtracting B gives
  // subop(addop(null, A), B).
  P->child(k) = joined(op, P->child(k), term, term, term);
}

// Takes over a product F*g and stores F*Dk(g): the derivative moves onto the right factor. The
// caller passes the sign opposite to that of the flux.
void Modifier::add_to_tgalerkin(Tree* G, Tree* product, int op, int k) {
  Tree* d = Tree::make(deriv);
  d->left = product->right;
  d->where = product->right ? product->right->where : product->where;
  d->dc1 = static_cast<uint8_t>(k);
  product->right = d;
  G->left = joined(op, G->left, product, G, product);
}

// Stores a copy, so it must run before by_parts takes the term to pieces.
void Modifier::add_to_tupwind(Tree* U, const Tree* term, int op) {
  Tree* copy = Tree::copy_tree(term);
  U->left = joined(op, U->left, copy, U, copy);
}

// ---- Distribution of terms.

void Modifier::galerkinize(Tree* tree, Tree* G, Tree* P, Tree* U, bool first_order) {
  TRACE_ROUTINE_AT(owner, "Modifier::galerkinize");
  // The reshaping can return another root and consumes the old one. Classification has to follow
  // it, because galerkint decides by the orders stored in the final nodes.
  tree = pullup(tree);
  if (!tree) return;
  Classifier::classify_xorder(*this, tree);
  galerkint(tree, G, P, U, 1, first_order);
}

// Walks down through sums and negations and carries the sign along, so that single terms reach the
// accumulators. For a - (b - c), a arrives with +1, b with -1 and c with +1. Operator nodes are
// freed on the way, after their operands have been read.
void Modifier::galerkint(Tree* node, Tree* G, Tree* P, Tree* U, int sign, bool first_order) {
  if (!node) return;
  switch (node->op) {
    case negateop: {
      Tree* a = node->left;
      Tree::free_node(node);
      galerkint(a, G, P, U, -sign, first_order);
      return;
    }
    case addop:
    case subop: {
      Tree* a = node->left;
      Tree* b = node->right;
      const int second = node->op == addop ? sign : -sign;
      Tree::free_node(node);
      galerkint(a, G, P, U, sign, first_order);
      galerkint(b, G, P, U, second, first_order);
      return;
    }
    default: break;
  }
  // Terms without derivatives stay in the volume term, and so do first-order ones unless
  // first_order asks for their integration by parts.
  const int xo = order(node);
  if (xo == 0 || (xo == 1 && !first_order))
    G->left = joined(sign > 0 ? addop : subop, G->left, node, node, node);
  else
    by_parts(node, G, P, U, sign);
}

// Uses Dk(F)*g = Dk(F*g) - F*Dk(g): F*g goes to flux k with the sign of the term, and F*Dk(g) to
// the volume with the opposite sign. For +D1(F)*g, flux 1 gains F*g and the volume loses F*D1(g).
// A term that does not fit one of the three forms below goes whole to the volume.
void Modifier::by_parts(Tree* term, Tree* G, Tree* P, Tree* U, int sign) {
  const int op = sign > 0 ? addop : subop;
  // Flux components exist along x, y and z only; a derivative by any other code is kept
  // whole in the volume term rather than dropped.
  auto space_code = [](const Tree* d) { return d->dc1 >= 1 && d->dc1 <= 3; };
  auto to_volume = [&] { G->left = joined(op, G->left, term, term, term); };

  if (term->op == deriv) {
    if (!space_code(term)) return to_volume();
    // A bare derivative is the case g = 1, which leaves no remainder for the volume.
    if (U) add_to_tupwind(U, term, op);
    const int k = term->dc1;
    Tree* F = term->left;
    Tree::free_node(term);
    add_to_tparts(P, F, op, k);
    return;
  }
  if (term->op == mulop) {
    // Puts the derivative on the left, so that one pattern covers both orders of the factors.
    if (term->right && term->right->op == deriv && order(term->left) == 0)
      std::swap(term->left, term->right);
    // The other factor must be of order 0. A product such as D1(u)*D2(u) therefore stays in the
    // volume term.
    if (!(term->left && term->left->op == deriv && order(term->right) == 0 &&
          space_code(term->left)))
      return to_volume();
    if (U) add_to_tupwind(U, term, op);
    const int k = term->left->dc1;
    Tree* d = term->left;
    term->left = d->left;  // Dk(F)*g becomes F*g
    Tree::free_node(d);
    // Flux and remainder each need their own F*g, because add_to_tgalerkin alters the one it
    // receives.
    Tree* copy = Tree::copy_tree(term);
    add_to_tparts(P, term, op, k);
    add_to_tgalerkin(G, copy, other(op), k);
    return;
  }
  if (term->op == divop && term->left && term->left->op == deriv && order(term->right) == 0 &&
      space_code(term->left)) {
    if (U) add_to_tupwind(U, term, op);
    const int k = term->left->dc1;
    Tree* d = term->left;
    term->left = d->left;  // Dk(F)/g becomes F/g
    Tree::free_node(d);
    Tree* copy = Tree::copy_tree(term);
    add_to_tparts(P, term, op, k);
    // The remainder of a quotient is F*Dk(1/g). Rewriting F/g as F*(1/g) puts the factor to be
    // differentiated on the right, where add_to_tgalerkin expects it.
    Tree* reciprocal = Tree::make(recipop);
    reciprocal->left = copy->right;
    reciprocal->where = copy->right ? copy->right->where : copy->where;
    copy->right = reciprocal;
    Tree::set_op(copy, mulop);  // F*(1/g)
    add_to_tgalerkin(G, copy, other(op), k);
    return;
  }
  to_volume();
}

// Builds the sum over the directions k of op(P1_k + P2_k), with k stored in the operator node,
// nested as ((t1 + t2) + t3). The inputs are copied and stay with the caller. P2 may be null, but
// P1 may not; a dimension of 0 gives null.
Tree* Modifier::combine_xyz(const Tree* P1, const Tree* P2, int op, int index) {
  Tree* sum = nullptr;
  const int n = problem ? problem->dimension : 3;
  for (int k = 1; k <= n && k <= 3; ++k) {
    Tree* inner = Tree::make(addop);
    // A missing component leaves an empty operand in the sum, as in the accumulators.
    inner->left = P1->child(k) ? Tree::copy_tree(P1->child(k)) : nullptr;
    inner->right = P2 && P2->child(k) ? Tree::copy_tree(P2->child(k)) : nullptr;
    inner->where = P1->where;
    Tree* term = Tree::make(op, index);
    term->left = inner;
    term->where = P1->where;
    term->dc1 = static_cast<uint8_t>(k);
    if (!sum) {
      sum = term;
    } else {
      Tree* s = Tree::make(addop);
      s->left = sum;
      s->right = term;
      s->where = P1->where;
      sum = s;
    }
  }
  return sum;
}

// ---- Reshaping.

Tree* Modifier::pullup(Tree* node) {
  if (!node) return nullptr;
  DepthCount count(depth);
  switch (node->group) {
    case leafops:
      // Derivative codes kept on a variable become visible as a node, one code per call. A
      // variable with codes (1, 2, 0) turns into D1 over the variable with codes (2, 0, 0).
      if ((node->op == varble || node->op == globalvar) && node->dc1) {
        Tree* d = Tree::make(deriv);
        d->dc1 = node->dc1;
        d->where = node->where;
        node->dc1 = node->dc2;
        node->dc2 = node->dc3;
        node->dc3 = 0;
        d->left = node;
        return d;
      }
      return node;
    case unops: {
      node->left = pullup(node->left);
      Tree* a = node->left;
      // Differentiation is linear, so the negation can move inside. The derivative then stands
      // outermost, where by_parts looks for it.
      if (node->op == negateop && a && a->group == derivops) {
        node->left = a->left;  // -(D a) becomes D(-a)
        a->left = node;
        return a;
      }
      return node;
    }
    case binops: return pullup_binary(node);
    case derivops: {
      // The innermost derivative of a multiple one becomes its own node.
      uint8_t* tag = node->dc3 ? &node->dc3 : node->dc2 ? &node->dc2 : nullptr;
      if (tag) {
        Tree* inner = Tree::make(node->op);
        inner->dc1 = *tag;
        inner->left = node->left;
        inner->where = node->where;
        node->left = inner;
        *tag = 0;
      }
      return node;
    }
    case integrops:
    case complexops: return node;
    case vectorops:
      if (node->op == vector)
        for (int k = 1; k <= 3; ++k) node->child(k) = pullup(node->child(k));
      return node;
    case weirdops:
      switch (node->op) {
        case ifthen: case swageif: case rampif: case floorop: case ceilop: case sumop:
          node->extra = pullup(node->extra);
          node->left = pullup(node->left);
          node->right = pullup(node->right);
          return node;
        case fuzzop: node->left = pullup(node->left); return node;
        case fuzzdif:
          node->left = pullup(node->left);
          node->right = pullup(node->right);
          return node;
        case evalop: return node;
        default: Tree::illegal_operator(node, analyzer);
      }
    default: Tree::illegal_operator(node, analyzer);
  }
}

// Merges equal derivatives in sums, spreads products and quotients over sums, and regroups factors
// so that the one of highest order stands alone beside the rest. Nodes are reused, so callers must
// store the returned root.
Tree* Modifier::pullup_binary(Tree* node) {
  if (node->op == addop || node->op == subop) {
    node->left = pullup(node->left);
    node->right = pullup(node->right);
    Tree* a = node->left;
    Tree* b = node->right;
    // Unequal orders stay apart because galerkint cannot split a sum once it lies under a common
    // derivative, and the two terms may need different accumulators.
    if (a && b && a->op == deriv && b->op == deriv && a->dc1 == b->dc1 && a->dc2 == b->dc2 &&
        a->dc3 == b->dc3 && Classifier::classify_xorder(*this, a) ==
                                Classifier::classify_xorder(*this, b)) {
      node->left = a->left;  // D a ± D b becomes D(a ± b)
      node->right = b->left;
      Tree::free_node(b);
      a->left = node;
      return a;
    }
    return node;
  }
  if (node->op != mulop && node->op != divop) return node;
  Tree* x = node->left;
  Tree* y = node->right;
  // For a quotient just the numerator can be spread: (a + b)/c splits, while a/(b + c) does not.
  // The new sum goes through pullup again.
  if (node->op == mulop && is_sum(y)) return pullup(Tree::distribute_left(node));
  if (is_sum(x)) return pullup(Tree::distribute_right(node));
  if (x && y && x->op == mulop) {
    Classifier::classify_xorder(*this, node);
    Tree* a = x->left;
    Tree* b = x->right;
    // Applies to (a*b) op y. With g and f of order 0, (g*D1(u))*f becomes (g*f)*D1(u), leaving the
    // derivative beside a single factor. If a and b have equal orders neither stands out, and the
    // product keeps its grouping.
    if (order(y) < order(x) && a && b && order(a) != order(b)) {
      // x reused as the inner node: a*(b op y) or (a op y)*b.
      Tree::set_op(x, node->op);
      Tree::set_op(node, mulop);
      if (order(b) < order(a)) {
        x->left = b;
        x->right = y;
        node->left = a;
        node->right = x;
      } else {
        x->left = a;
        x->right = y;
        node->left = x;
        node->right = b;
      }
      return pullup(node);
    }
  } else if (node->op == mulop && x && y && (y->op == mulop || y->op == divop)) {
    Classifier::classify_xorder(*this, node);
    Tree* c = y->left;
    Tree* d = y->right;
    // The mirrored case, with the compound factor on the right: f*(D1(u)/g) becomes D1(u)*(f/g). A
    // denominator of higher order cannot be taken out as a factor, hence the test for mulop in the
    // second form.
    if (order(x) < order(y) && c && d) {
      if (order(d) < order(c)) {  // c*(x op d), op the operator of y
        y->left = x;
        y->right = d;
        node->left = c;
        node->right = y;
        return pullup(node);
      }
      if (y->op == mulop && order(c) < order(d)) {  // d*(c*x)
        y->left = c;
        y->right = x;
        node->left = d;
        node->right = y;
        return pullup(node);
      }
    }
  }
  node->left = pullup(node->left);
  node->right = pullup(node->right);
  return node;
}

// The reverse of pullup: spreads a derivative over sums and applies the product rule to a product.
// It consumes the node and returns the replacement.
Tree* Modifier::pushdown(Tree* node) {
  if (!node || node->op != deriv) return node;
  node->left = Simplifier::simplify(*this, node->left);
  Tree* a = node->left;
  if (is_sum(a)) {
    Tree* sum = Simplifier::simplify(*this, Tree::distribute_unary(node));
    // Simplification may have folded the sum into something else, so its form is tested again
    // before the two halves are treated.
    if (is_sum(sum)) {
      sum->left = pushdown(sum->left);
      sum->right = pushdown(sum->right);
    }
    return Simplifier::simplify(*this, sum);
  }
  if (a && a->op == mulop) {
    // D(a*b) = a*D(b) + D(a)*b
    Tree* first = Tree::copy_tree(a);
    Tree* db = Tree::make(deriv);
    db->dc1 = node->dc1;
    db->left = first->right;
    db->where = node->where;
    first->right = db;
    Tree* da = Tree::make(deriv);
    da->dc1 = node->dc1;
    da->left = a->left;
    da->where = node->where;
    a->left = da;
    Tree* sum = Tree::make(addop);
    sum->left = first;
    sum->right = a;
    sum->where = node->where;
    Tree::free_node(node);
    return Simplifier::simplify(*this, sum);
  }
  return Simplifier::simplify(*this, node);
}

// ---- Finished forms.

Tree* Modifier::strip_upwind(Tree* node) {
  // Replaces integrals of index 2 by 0 and renumbers index 3 to 1, leaving other integrals
  // unchanged. The search does not enter an integral.
  if (!node) return nullptr;
  if (node->op == integral) {
    if (node->index == 2) {
      Tree* zero = Tree::make(0.0);
      zero->where = node->where;
      Free_Tree(&node);
      return zero;
    }
    if (node->index == 3) node->index = 1;
    return node;
  }
  for (int k = 1; k <= node->nleaf; ++k)
    if (node->child(k)) node->child(k) = strip_upwind(node->child(k));
  // Simplifying after the children are done lets the zeros put in below fold away, level by level.
  return Simplifier::simplify(*this, node);
}

// Swaps the negation with the integral beneath it by relinking the two nodes, so the integral ends
// up outermost. Other trees come back unchanged.
Tree* Modifier::negate_into_integral(Tree* node) {
  if (!node || node->op != negateop || !node->left) return node;
  Tree* in = node->left;
  if (in->op != integral && in->op != bintegral) return node;
  node->left = in->left;  // -(I a) becomes I(-a)
  in->left = node;
  return in;
}

// The simplifier's entry and its core loop with the rules the core applies itself; the
// arithmetic, folding and structure families live beside it.
#include "symbolic/Simplifier.h"

#include <atomic>
#include <cmath>

#include "base/RTException.h"
#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "symbolic/Classifier.h"
#include "symbolic/Modifier.h"

using namespace treeop;

namespace Simplifier {

// Constants come in two operators, one for zero and one for the other values; a null node counts
// as not constant.
bool is_constant(const Tree* t) { return t && (t->op == realzero || t->op == realval); }

// The rules use this to put child k in the place of its parent, so the parent must not be used
// afterwards.
Tree* keep(Tree* node, int k) { return Tree::take_child(node, k); }

namespace {

// How a rule ends (the core's loop).
enum class End { restart, check, stop };

// What a rule hands back to simplify_slot. The node takes over the slot; restart walks it again,
// check ends the loop unless a change was flagged during the pass, and stop leaves at once without
// calling the subtree settled.
struct Result {
  Tree* node;
  End end;
};

Result restart(Tree* t) { return {t, End::restart}; }
Result check(Tree* t) { return {t, End::check}; }

// Valid only for nodes that pass is_constant. A realzero node is answered without reading its val
// field.
double value(const Tree* t) { return t->op == realzero ? 0.0 : t->val; }

bool scalar(Modifier& m, Tree* t) {
  return t && Classifier::classify_value(m, t, Tree::Scalar) == Tree::Scalar;
}

// Folds a unary function of a constant unless the value is not finite (the node is left for
// the evaluator to report) or the rule declines (logarithms of negative constants).
Result fold1(Tree* node) {
  const double x = value(node->left);
  // The node stays as it is and check ends the pass; a restart here would try the same fold again
  // without end.
  if ((node->op == logop || node->op == log10op) && x < 0) return check(node);
  const double v = funeval(node, x);
  if (!std::isfinite(v)) return check(node);
  Tree::make_constant(node, v);
  return restart(node);
}

Result fold2(Tree* node) {
  // Both operands must be constants, which the caller tests. A result that is not finite leaves
  // the node in place, as in fold1.
  const double v = funeval2(node, value(node->left), value(node->right));
  if (!std::isfinite(v)) return check(node);
  Tree::make_constant(node, v);
  return restart(node);
}

// f(-a) becomes -f(a): the negation node is moved above the function.
Result negation_outward(Tree* node) {
  // Relinks the two existing nodes and allocates nothing: sin over negate over x becomes negate
  // over sin over x. It holds only for odd functions and linear operators, which is why rule()
  // picks the callers. The negation is the new top, so the walk restarts there.
  Tree* neg = node->left;
  node->left = neg->left;
  neg->left = node;
  return restart(neg);
}

Result drop_negation(Tree* node) {
  // For functions whose value does not depend on the sign, such as cos, abs and the square: the
  // function node stays and the negation beneath it goes.
  node->left = keep(node->left, 1);
  return restart(node);
}

Result square_rule(Tree* node) {
  Tree* u = node->left;
  if (is_constant(u)) return fold1(node);
  switch (u->op) {
    case negateop: return drop_negation(node);
    // The square of a vector is its squared length, which length_rule expands into components on
    // the restart.
    case vector: Tree::set_op(node, vecleng2); return restart(node);
    case treeop::sqrt: {
      // Sqr(Sqrt(x)) is |x|: x where x >= 0, and Sqr(-Sqrt(-x)) = -x where the square root of
      // a negative x takes its value -Sqrt(-x). An x that is never negative replaces the
      // node; otherwise the Sqrt node becomes the Abs.
      const int inner = u->left->op;
      if (inner == treeop::abs || inner == expop || inner == vecleng) {
        Tree* x = keep(u, 1);
        // The argument has been taken out already, so the link is cleared before node is freed;
        // otherwise the release could follow it.
        node->left = nullptr;
        Tree::free_node(node);
        return restart(x);
      }
      Tree::set_op(u, treeop::abs);
      return restart(keep(node, 1));
    }
    case complexval: {
      // Uses (a + ib)^2 = (a^2 - b^2) + i 2ab; 3 + 2i gives 5 + 12i. The original parts move into
      // the squares and the product takes copies, because a node may have only one parent. The old
      // complex node is reused as the result.
      Tree* a = u->left;
      Tree* b = u->right;
      Tree* re = Tree::make(subop);
      re->left = Tree::new_unop(a, square);
      re->right = Tree::new_unop(b, square);
      Tree* im = Tree::make(mulop);
      im->left = Tree::make(2.0);
      im->right = Tree::make(mulop);
      im->right->left = Tree::copy_tree(a);
      im->right->right = Tree::copy_tree(b);
      u->left = re;
      u->right = im;
      node->left = nullptr;
      Tree::free_node(node);
      return restart(u);
    }
    default: return check(node);
  }
}

// D applied to the parts of explicit complex values, zeros and vectors.
Result derivative_rule(Modifier& m, Tree* node) {
  Tree* u = node->left;
  // A first derivative of a coordinate is 1 for the same coordinate and 0 for another: direction 2
  // on coordinate 2 gives 1, on coordinate 1 gives 0. A second derivative, with dc2 set, does not
  // take this path.
  if (node->op == deriv && node->dc2 == 0 && u->op == coordop) {
    Tree::make_constant(node, node->dc1 == u->index ? 1.0 : 0.0);
    return check(node);
  }
  if (is_constant(u) || u->op == nullvector) {
    Tree::make_constant(node, 0);
    return restart(node);
  }
  switch (u->op) {
    case negateop: return negation_outward(node);
    case complex0:
      Tree::free_children(node);
      Tree::set_op(node, complex0);
      node->left = node->right = node->extra = nullptr;
      node->clear_tags();
      return restart(node);
    case complexval: {
      // The derivative goes to each part, D(a + ib) = D(a) + i D(b). The copy carries the operator
      // and its direction to the second part, and its left link is replaced at once so that the
      // two nodes do not share an argument.
      Tree* second = Tree::copy_node(node);
      second->left = u->right;
      node->left = u->left;
      u->left = node;
      u->right = second;
      return restart(u);
    }
    case vector: {
      Tree* result = node;
      switch (node->op) {
        case deriv: result = m.dervec(node); break;
        case vdiv: result = m.expand_vdiv(node); break;
        case grad: result = m.expand_grad(node); break;
        case vcurl: result = m.expand_vcurl(node); break;
        default: result = m.del2vec(node); break;
      }
      // The expansions return the same node when they have nothing to rewrite; a restart would
      // then repeat forever, so that case ends as check.
      return result != node ? restart(result) : check(node);
    }
    case tensor:
      if (node->op == vdiv) {
        Tree* result = m.expand_vdiv(node);
        return result != node ? restart(result) : check(node);
      }
      if (node->op == del2) {
        Tree* result = m.del2vec(node);
        return result != node ? restart(result) : check(node);
      }
      // Other derivatives of a tensor have no rule, so the loop ends here with the node unchanged.
      return {node, End::stop};
    default: break;
  }
  if (node->op == vcurl && scalar(m, u)) {
    // A scalar curl argument is accepted only in two dimensions, where it stands for the third
    // component.
    if (!m.problem || m.problem->dimension != 2) Parse_Error(node, "Vector Argument Required");
    // The scalar u becomes the vector (0, 0, u), so the restart finds a vector argument and
    // expands the curl in the usual way.
    node->left = Tree::make(Tree::make(0.0), Tree::make(0.0), u);
    return restart(node);
  }
  return check(node);
}

// The rules of the two-operand complex functions on (a, b), with node the rewritten node.
Result complex2(Modifier& m, Tree* node, Tree* a, Tree* b, int op) {
  // The formulas below hold for real a and b only, so complex parts leave the node alone.
  if (!scalar(m, a) || !scalar(m, b)) return check(node);
  auto sum_of_squares = [](Tree* x, Tree* y) {
    Tree* s = Tree::make(addop);
    s->left = Tree::new_unop(x, square);
    s->right = Tree::new_unop(y, square);
    return s;
  };
  // The links are cleared because node may be the former parent of a and b. From here on each of
  // the two must be placed exactly once in the result, and every further use needs a copy.
  node->left = node->right = node->extra = nullptr;
  switch (op) {
    case cexpop2: {
      // exp(a + ib) = exp(a) * (cos b + i sin b).
      Tree::set_op(node, mulop);
      node->left = Tree::new_unop(a, expop);
      Tree* c = Tree::make(complexval);
      c->left = Tree::new_unop(b, cosop);
      c->right = Tree::new_unop(Tree::copy_tree(b), sinop);
      node->right = c;
      return restart(node);
    }
    case clog2: {
      // Copied first, because sum_of_squares takes a and b into its own nodes. The result is
      // log(sqrt(a^2 + b^2)) + i atan2(b, a), with b as the first operand of atan2.
      Tree* bb = Tree::copy_tree(b);
      Tree* aa = Tree::copy_tree(a);
      Tree::set_op(node, complexval);
      node->left = Tree::new_unop(Tree::new_unop(sum_of_squares(a, b), treeop::sqrt), logop);
      node->right = Tree::make(atan2op);
      node->right->left = bb;
      node->right->right = aa;
      return restart(node);
    }
    case cabs2: {
      Tree::set_op(node, treeop::sqrt);
      node->left = sum_of_squares(a, b);
      // The class is set by hand because the modulus of a complex value is a real scalar, whatever
      // the node was classed as before.
      node->valclass = Tree::Scalar;
      return restart(node);
    }
    case csqrtop2: {
      // With r = sqrt(a^2 + b^2) the root is sqrt((r + a) / 2) + i sign(b) sqrt((r - a) / 2). For
      // 3 + 4i, r is 5 and the result is 2 + i. Copies serve r and the first sum; the originals go
      // into the second sum and the sign.
      Tree* modulus = Tree::new_unop(sum_of_squares(Tree::copy_tree(a), Tree::copy_tree(b)), treeop::sqrt);
      auto half = [](Tree* x) {
        Tree* h = Tree::make(mulop);
        h->left = x;
        h->right = Tree::make(0.5);
        return Tree::new_unop(h, treeop::sqrt);
      };
      Tree* plus = Tree::make(addop);
      plus->left = Tree::copy_tree(modulus);
      plus->right = Tree::copy_tree(a);
      Tree* minus = Tree::make(subop);
      minus->left = modulus;
      minus->right = a;
      Tree* im = Tree::make(mulop);
      im->left = Tree::new_unop(b, signop);
      im->right = half(minus);
      Tree::set_op(node, complexval);
      node->left = half(plus);
      node->right = im;
      return restart(node);
    }
    default: return check(node);
  }
}

Result complex_rule(Modifier& m, Tree* node) {
  Tree* u = node->left;
  switch (node->op) {
    case complexval: {
      // Called for its effect, not its result: the test below reads the classes it leaves on the
      // two parts.
      Classifier::classify_value(m, node, Tree::Scalar);
      if ((u && u->valclass == Tree::Complex) || (node->right && node->right->valclass == Tree::Complex)) {
        // When a part is itself complex, the pair is rewritten as left + (0 + 1i) * right, so that
        // the sum and product rules can combine the parts.
        Tree* i = Tree::make(complexval);
        i->left = Tree::make(0.0);
        i->right = Tree::make(1.0);
        Tree* product = Tree::make(mulop);
        product->left = i;
        product->right = node->right;
        node->right = product;
        Tree::set_op(node, addop);
        Classifier::classify_value(m, node, Tree::Scalar);
        // The change flag of this inner run can be dropped, because the restart returned here
        // raises the caller's flag anyway.
        uint8_t ignored = 0;
        return restart(simplify(m, node, ignored));
      }
      return check(node);
    }
    case cexpop2: case clog2: case cabs2: case csqrtop2:
      return complex2(m, node, node->left, node->right, node->op);
    case conjg:
      if (u->op == complexval && scalar(m, u->left) && scalar(m, u->right)) {
        // The complex node below replaces the conjugate, and only its second part is negated.
        Tree* c = keep(node, 1);
        c->right = Tree::new_unop(c->right, negateop);
        return restart(c);
      }
      return check(node);
    case cexpop: case clogop: case cabsop: case csqrtop:
      if (u->op == complexval && scalar(m, u->left) && scalar(m, u->right)) {
        // The one-operand form is mapped to its two-operand twin. The operator is passed
        // separately because the node being rewritten is the complex value itself, whose own
        // operator says nothing about the function.
        const int two = node->op == cexpop ? cexpop2 : node->op == clogop ? clog2
                        : node->op == cabsop ? cabs2 : csqrtop2;
        Tree* c = keep(node, 1);
        return complex2(m, c, c->left, c->right, two);
      }
      return check(node);
    default: return check(node);
  }
}

Result length_rule(Modifier& m, Tree* node) {
  // The argument may be replaced by its vector form, so u is read from the node afterwards.
  node->left = vectorize(m, node->left);
  Tree* u = node->left;
  if (u->op == realzero || u->op == nullvector) {
    Tree::make_constant(node, 0);
    return restart(node);
  }
  if (u->op == negateop) return drop_negation(node);
  if (u->op != vector) return check(node);
  const int n = u->nleaf;
  // All components are checked before any of them is moved, so an error leaves the vector whole.
  for (int k = 1; k <= n; ++k) {
    Tree* c = u->child(k);
    if (c && Classifier::classify_value(m, c, Tree::Scalar) != Tree::Scalar)
      Parse_Error(c, "Vector components must be scalar");
  }
  Tree* squares[3] = {};
  // The components move out of the vector into the squares without being copied.
  for (int k = 1; k <= n; ++k) squares[k - 1] = Tree::new_unop(u->child(k), square);
  Tree* sum = Tree::make(addop);
  sum->where = u->where;
  sum->left = squares[0];
  // With a single component the right operand stays null; the restart fills it with a zero node in
  // simplify_slot, and the sum rules take it from there.
  sum->right = n >= 2 ? squares[1] : nullptr;
  if (n == 3) {
    // Three components form (x^2 + y^2) + z^2, as addition takes two operands.
    Tree* outer = Tree::make(addop);
    outer->where = u->where;
    outer->left = sum;
    outer->right = squares[2];
    sum = outer;
  }
  // The vector no longer owns its components, so its child count is set to 0 before it is freed;
  // freeing it with them would destroy the squares' arguments.
  u->nleaf = 0;
  Tree::free_node(u);
  // A length keeps its node and turns it into the root, so (3, 4) gives sqrt(3^2 + 4^2). A squared
  // length needs no root, so the sum replaces the node.
  const bool root = node->op == vecleng;
  node->left = nullptr;
  Tree* result = sum;
  if (root) {
    Tree::set_op(node, treeop::sqrt);
    node->left = sum;
    result = node;
  } else {
    Tree::free_node(node);
  }
  return restart(result);
}

Result rule(Modifier& m, Tree* node, uint8_t& pass) {
  // The children have been simplified before this call, so the rules need to look only at the top
  // operators of their operands. Nodes with fewer children leave u or v null.
  Tree* u = node->nleaf >= 1 ? node->left : nullptr;
  Tree* v = node->nleaf >= 2 ? node->right : nullptr;
  switch (node->op) {
    case realval:
      if (node->val == 0) {
        Tree::make_constant(node, 0.0);
        return restart(node);
      }
      return check(node);
    // The rule families report a change through pass, so check is enough here: the loop goes round
    // again whenever pass was raised.
    case negateop: return check(negations(m, node, pass));
    case intpower: return check(intpowers(m, node, pass));
    case square: return square_rule(node);
    case treeop::sqrt:
      if (is_constant(u)) {
        // A negative constant: the evaluator's value, -sqrt(-x).
        Tree::make_constant(node, funeval_sqrt(value(u)));
        return restart(node);
      }
      if (u->op == vecleng2) {
        // sqrt(|v|^2) is |v|: the inner node is renamed to the plain length and moves up into the
        // place of the root.
        Tree::set_op(u, vecleng);
        return check(keep(node, 1));
      }
      if (u->op == square) {
        // The root of a square is the absolute value, not the argument, since the argument may be
        // negative.
        Tree::set_op(u, treeop::abs);
        return check(keep(node, 1));
      }
      return check(node);
    case treeop::abs: case cosop: case coshop: case sechop:
      if (is_constant(u)) return fold1(node);
      // Even functions: the sign of the argument is dropped.
      if (u->op == negateop) return drop_negation(node);
      return check(node);
    case asinop: case atanop: case sinop: case tanop: case sinhop: case tanhop: case cothhop:
    case cschop: case erfop: case recipop: case signop:
      if (is_constant(u)) return fold1(node);
      // Odd functions: the sign moves outside, where the rules of the enclosing sums and products
      // can use it.
      if (u->op == negateop) return negation_outward(node);
      return check(node);
    case acosop: case erfcop: case expop: case log10op: case logop: case ustepf:
      // No sign rule fits this group, as these functions are neither even nor odd; a constant
      // argument is the only case handled.
      if (is_constant(u)) return fold1(node);
      return check(node);
    case transposop:
      if (u->valclass == Tree::Tensor) return check(t_transpose(m, node, pass));
      return check(node);
    case addop: return check(sums(m, node, pass));
    case subop: return check(differences(m, node, pass));
    case mulop: return check(products(m, node, pass));
    case divop: return check(quotients(m, node, pass));
    case modop: case atan2op: case minop: case maxop: case urampf: case upulsef:
      if (is_constant(u) && is_constant(v)) return fold2(node);
      return check(node);
    case powerop: return check(powerfuns(m, node, pass));
    case mulmulop:
      if (u->valclass == Tree::Tensor && v->valclass == Tree::Tensor) {
        Tree::set_op(node, vdot);
        return check(v_products(m, node, pass));
      }
      return check(node);
    case ltnop: case leqop: case equop: case neqop: case geqop: case gtrop: case logor:
    case logand:
      return check(relations(m, node, pass));
    case integral: case bintegral:
      if (u->op == realzero) {
        Tree::make_constant(node, 0);
        return restart(node);
      }
      // An integral is linear, so the sign can be taken out of it.
      if (u->op == negateop) return negation_outward(node);
      return check(node);
    case deriv: case vdiv: case grad: case vcurl: case del2: return derivative_rule(m, node);
    case complexval: case cexpop: case cexpop2: case conjg: case clogop: case clog2:
    case cabsop: case cabs2: case csqrtop: case csqrtop2:
      return complex_rule(m, node);
    case realpart: case imagpart:
      // Both parts must be real. If the second part were complex, it would contribute to the real
      // part as well, and picking one part would lose that share.
      if (u->op == complexval && scalar(m, u->left) && scalar(m, u->right)) {
        const int part = node->op == realpart ? 1 : 2;
        return check(keep(keep(node, 1), part));
      }
      return check(node);
    case vector: case tensor: {
      // A vector or tensor without children is not treated as zero, and one component that is not
      // a zero constant ends the test.
      bool zeros = node->nleaf > 0;
      for (int k = 1; k <= node->nleaf && zeros; ++k)
        zeros = node->child(k) && node->child(k)->op == realzero;
      if (!zeros) return check(node);
      Tree::free_children(node);
      Tree::set_op(node, nullvector);
      // The children have been freed, so their links are cleared before the node is used again.
      node->left = node->right = node->extra = nullptr;
      return restart(node);
    }
    case vdot: case vcross: case vmul: return check(v_products(m, node, pass));
    case vecleng: case vecleng2: return length_rule(m, node);
    case vxcomp: case vycomp: case vzcomp: return check(v_select(m, node, pass));
    case vncomp: case vtcomp:
      if (u->op == realzero || u->op == nullvector) {
        Tree::make_constant(node, 0);
        return restart(node);
      }
      if (u->op == negateop) return negation_outward(node);
      return check(node);
    case txxcomp: case txycomp: case txzcomp: case tyxcomp: case tyycomp: case tyzcomp:
    case tzxcomp: case tzycomp: case tzzcomp:
      return check(t_select(m, node, pass));
    case ifthen:
      // The condition sits in extra and was simplified first, so a constant zero arrives as
      // realzero and selects the second branch; another constant selects the first.
      if (node->extra->op == realzero) return restart(keep(node, 2));
      if (node->extra->op == realval) return restart(keep(node, 1));
      [[fallthrough]];
    case swageif: case rampif:
      // Equal branches make the condition or switch irrelevant, so one of them replaces the node.
      if (Tree::same_tree(node->left, node->right)) return restart(keep(node, 1));
      return check(node);
    case nodexyz:
      // The index is checked against the point's own number of coordinates too: component 3 of a
      // point with two coordinates is left alone.
      if (u && u->op == pointval && node->index >= 1 && node->index <= 3 &&
          node->index <= u->nleaf) {
        const int component = node->index;
        return check(keep(keep(node, 1), component));
      }
      return check(node);
    case sumop:
      if (node->extra && node->extra->op == realzero) {
        Tree::make_constant(node, 0);
        return restart(node);
      }
      return check(node);
    case subdef: case subref:
      if (is_constant(node->left)) {
        // The value is read before the link is dropped. A subref only borrows its definition, so
        // the link must be cleared before the node becomes a constant; the definition still
        // belongs to its subdef.
        const double x = value(node->left);
        if (node->op == subref) node->left = nullptr;  // not owned
        Tree::make_constant(node, x);
        return restart(node);
      }
      return check(node);
    default:
      return check(node);
  }
}

// The core on a slot: the slot always holds the current node, so that a parent's link is
// never stale, also when a rule raises an error half-way. Returns whether the subtree ended
// settled: its last pass saw no change below and its rule left it as it was, so a further
// walk of it would change nothing. A node that repeats its pass only because a child changed
// skips the children that came back settled (the same tree as walking them again, without
// the quadratic re-walks of long left-deep sums).
bool simplify_slot(Modifier& m, Tree*& slot, uint8_t& flag) {
  // Indexed by child number, 1 to 3, like child(k); element 0 is unused.
  bool settled[4] = {false, false, false, false};
#ifndef NDEBUG
  int passes = 0;
#endif
  for (;;) {
#ifndef NDEBUG
    // Counts the passes over this one slot, in debug builds only, to expose rules that undo each
    // other and would otherwise loop forever.
    if (++passes > 100000) uncle("Simplifier pass limit: the rules do not settle");
#endif
    Tree* node = slot;
    uint8_t pass = 0;
    // Relaxed order is enough, as the switch guards no other data; either value is valid for a
    // pass.
    const bool skip = !full_rewalks.load(std::memory_order_relaxed);
    for (int k = 1; k <= node->nleaf; ++k) {
      // A reference to the parent's own link, so the result of the recursive call is in place
      // without a further assignment.
      Tree*& child = node->child(k);
      // A missing operand becomes a zero node, so the rules can read the operators of their
      // operands without a null test.
      if (!child) child = Tree::make(realzero);
      else if (!(skip && settled[k])) settled[k] = simplify_slot(m, child, pass);
    }
    // Separates changes made by the children from those the rule makes, since both are reported
    // through pass.
    const bool below = pass != 0;
    // Operators without a rule (the leaves but Real Value, the segregation and guard codes)
    // return at once as leaves and end as check with children.
    if (node->op >= kkkrhs || (node->nleaf == 0 && node->op != realval)) {
      // With no rule to apply, the subtree is settled as soon as a walk of the children changes
      // nothing; otherwise the change is passed up and the children are walked once more.
      if (!pass) return true;
      flag = 1;
      continue;
    }
    // A rule may rewrite the node in place, so its operator and links are noted beforehand; the
    // returned pointer alone would not show such a change.
    const uint8_t op = node->op;
    Tree* const children[3] = {node->left, node->right, node->extra};
    Result r = rule(m, node, pass);
    slot = r.node;
    const bool untouched = r.end == End::check && r.node == node && node->op == op &&
                           node->left == children[0] && node->right == children[1] &&
                           node->extra == children[2] && !(pass && !below);
    // After a rewrite the child numbers may refer to other subtrees, so nothing learned about them
    // still holds. If only a child changed, the marks stay and the next pass skips the settled
    // siblings.
    if (!untouched) settled[1] = settled[2] = settled[3] = false;
    if (r.end == End::stop) return false;
    if (r.end == End::restart || pass) {
      // Tells the parent that something below it changed, so the parent repeats its own pass.
      flag = 1;
      continue;
    }
    return !below && untouched;
  }
}

}  // namespace

// Records a change in the modifier's own flag, for callers that do not keep a separate one.
Tree* simplify(Modifier& m, Tree* tree) { return simplify(m, tree, m.changed); }

Tree* simplify(Modifier& m, Tree* tree, uint8_t& flag) {
  // Simplification can be switched off for the whole problem or for one tree by its root flag. The
  // tree is then returned as it came and the flag is not touched.
  if (!tree || (m.problem && m.problem->DONTSIMPLIFY) || (tree->bitflags & DONTSIMPLIFY))
    return tree;
  return simplifier(m, tree, flag);
}

// When true, settled children are walked again on every pass. It is atomic, so it may be switched
// while another thread is simplifying.
std::atomic<bool> full_rewalks{false};

Tree* simplifier(Modifier& m, Tree* tree, uint8_t& flag) {
  // The rules work on a stand-in of the root node, so that the caller's node is never freed:
  // whatever the result (or an error half-way), it ends up in the caller's node, which stays
  // a whole tree the caller owns.
  Tree* top = Tree::copy_node(tree);
  auto settle = [&] {
    *tree = *top;
    Tree::free_node(top);
  };
  try {
    simplify_slot(m, top, flag);
  } catch (...) {
    settle();
    throw;
  }
  settle();
  // The same pointer the caller passed in, so links from a parent to this tree remain valid.
  return tree;
}

}  // namespace Simplifier

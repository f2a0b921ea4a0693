// Derivative rules of unary and binary operators and of the functions that need their own
// construction (powers, Bessel functions, lengths, switches, smoothed steps). Each rule
// consumes its node, reuses the operands and copies an operand wherever it is needed twice,
// so that no subtree is shared.
#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "problem/Evaluator.h"
#include "symbolic/Differentiator.h"
#include "symbolic/Modifier.h"

using namespace treeop;

namespace Differentiator {

namespace {
constexpr double ln10 = 2.302585092994046;
constexpr double two_over_sqrt_pi = 1.1283791670955126;

Tree* copy(const Tree* t) { return Tree::copy_tree(t); }
Tree* num(double x, const Tree* at) {
  Tree* n = Tree::make(x);
  n->where = at->where;
  return n;
}
Tree* d(Modifier& m, Tree* t, int a) { return differentiate(m, t, a); }
// N turned in place into another function of its operand.
Tree* turn(Tree* node, int op) {
  Tree::set_op(node, op);
  return node;
}
}  // namespace

Tree* differ_unop(Modifier& m, Tree* n, int a) {
  Tree* u = n->left;
  switch (n->op) {
    case negateop: case lognot: n->left = d(m, u, a); return n;
    case passive:
      if (a < 1) return constant(n, 0);
      n->left = d(m, u, a);
      return n;
    case intpower: return differ_intpower(m, n, a);
    case square: {
      // 2 * (u * u'), N becoming the product.
      Tree* du = d(m, copy(u), a);
      Tree::set_op(n, mulop);
      n->right = du;
      return node2(mulop, num(2, n), n, n);
    }
    case treeop::sqrt: return differ_sqrt(m, n, a);
    case treeop::round: case signop: case ustepf: case arrayix: return constant(n, 0);
    case treeop::abs: {
      Tree* du = d(m, copy(u), a);
      return node2(mulop, turn(n, signop), du, n);
    }
    case asinop: return differ_asin(m, n, a);
    case acosop: {
      Tree* r = differ_asin(m, n, a);
      return node1(negateop, r, r);
    }
    case atanop: {
      // u' / (1 + Sqr(u))
      Tree* du = d(m, copy(u), a);
      n->left = nullptr;
      Tree::free_node(n);
      Tree* sq = node1(square, u, du);
      return node2(divop, du, node2(addop, num(1, du), sq, du), du);
    }
    case sinop: return node2(mulop, turn(n, cosop), d(m, copy(u), a), n);
    case cosop: {
      Tree* du = d(m, copy(u), a);
      return node2(mulop, node1(negateop, turn(n, sinop), n), du, n);
    }
    case tanop: return differ_tan(m, n, a, cosop);
    case sinhop: return node2(mulop, turn(n, coshop), d(m, copy(u), a), n);
    case coshop: return node2(mulop, turn(n, sinhop), d(m, copy(u), a), n);
    case tanhop: return differ_tan(m, n, a, coshop);
    case sechop: {
      Tree* s = node1(negateop, node1(sinhop, copy(u), n), n);
      return node2(mulop, s, differ_tan(m, n, a, coshop), n);
    }
    case cothhop: {
      Tree* r = differ_tan(m, n, a, sinhop);
      return node1(negateop, r, r);
    }
    case cschop: {
      Tree* c = node1(negateop, node1(coshop, copy(u), n), n);
      return node2(mulop, c, differ_tan(m, n, a, sinhop), n);
    }
    case besjop: case besyop: case besiop: case beskop: return differ_bes(m, n, a);
    case erfcop: {
      Tree* r = differ_erf(m, n, a);
      return node1(negateop, r, r);
    }
    case erfop: return differ_erf(m, n, a);
    case expop: return node2(mulop, n, d(m, copy(u), a), n);
    case log10op: {
      Tree* r = differ_ln(m, n, a);
      return node2(mulop, num(1 / ln10, r), r, r);
    }
    case logop: return differ_ln(m, n, a);
    case recipop: {
      Tree* du = d(m, copy(u), a);
      return node1(negateop, node2(divop, du, turn(n, square), n), n);
    }
    case treeop::gamma: case eifun: case expint:
      if (u && u->rhsclass == Constex) return constant(n, 0);
      cannot(n);
    default: cannot(n);
  }
}

Tree* differ_binop(Modifier& m, Tree* n, int a) {
  Tree* l = n->left;
  Tree* r = n->right;
  switch (n->op) {
    case addop: case subop:
      n->left = d(m, l, a);
      n->right = d(m, r, a);
      return n;
    case mulop: {
      // (L * R') + (L' * R)
      Tree* other = copy(n);
      n->right = d(m, r, a);
      other->left = d(m, other->left, a);
      return node2(addop, n, other, n);
    }
    case divop: {
      // (L' / R) - (R' * (L / Sqr(R)))
      Tree* second = node2(mulop, d(m, copy(r), a),
                           node2(divop, copy(l), node1(square, copy(r), n), n), n);
      n->left = d(m, l, a);
      return node2(subop, n, second, n);
    }
    case modop: {
      n->left = nullptr;
      Free_Tree(&n);
      return d(m, l, a);
    }
    case powerop: return differ_power(m, n, a);
    case atan2op: case atan2piop: {
      // (L' * R - L * R') / (Sqr(L) + Sqr(R)), the products from copies of N.
      Tree* p1 = copy(n);
      Tree::set_op(p1, mulop);
      p1->left = d(m, p1->left, a);
      Tree* p2 = copy(n);
      Tree::set_op(p2, mulop);
      p2->right = d(m, p2->right, a);
      Tree* den = node2(addop, node1(square, copy(l), n), node1(square, copy(r), n), n);
      Free_Tree(&n);
      return node2(divop, node2(subop, p1, p2, p1), den, p1);
    }
    case minop: case maxop: {
      Tree* dl = d(m, copy(l), a);
      Tree* dr = d(m, copy(r), a);
      Tree* c = turn(n, n->op == minop ? ltnop : gtrop);
      Tree* f = node2(ifthen, dl, dr, n);
      f->extra = c;
      return f;
    }
    case urampf: {
      // If(0, If((L / (L - R))', 0, R < 0), L < 0), N turned into L - R.
      // N goes into the quotient that is differentiated (and may be freed there): the new
      // nodes take its source range from a stand-in.
      Tree at(0.0);
      at.where = n->where;
      Tree* l_copy = copy(l);
      Tree* r_copy = copy(r);
      Tree* l_test = copy(l);
      Tree* ramp = d(m, node2(divop, l_copy, turn(n, subop), &at), a);
      Tree* inner = node2(ifthen, ramp, num(0, &at), &at);
      inner->extra = node2(ltnop, r_copy, num(0, &at), &at);
      Tree* outer = node2(ifthen, num(0, &at), inner, &at);
      outer->extra = node2(ltnop, l_test, num(0, &at), &at);
      return outer;
    }
    case upulsef: {
      Tree* dl = d(m, copy(l), a);
      Tree* dr = d(m, copy(r), a);
      if (dl->op == realzero && dr->op == realzero) {
        Free_Tree(&dl);
        Free_Tree(&dr);
        return constant(n, 0);
      }
      tag_deriv(n, a);
      Tree* pair = Tree::make(pointval);
      pair->where = n->where;
      pair->left = dl;
      pair->right = dr;
      // The derivative form owns a third operand.
      n->extra = pair;
      n->nleaf = 3;
      return n;
    }
    default: cannot(n);
  }
}

Tree* differ_sqrt(Modifier& m, Tree* n, int a) {
  // 0.5 * (u' / Sqrt(u))
  Tree* du = d(m, copy(n->left), a);
  Tree* q = node2(divop, du, n, n->left);
  return node2(mulop, num(0.5, n), q, n);
}

Tree* differ_tan(Modifier& m, Tree* n, int a, int replacement) {
  // u' / Sqr(N turned into the replacement)
  Tree* du = d(m, copy(n->left), a);
  return node2(divop, du, node1(square, turn(n, replacement), n), n);
}

Tree* differ_asin(Modifier& m, Tree* n, int a) {
  // u' / Sqrt(1 - Sqr(u))
  Tree* du = d(m, copy(n->left), a);
  Tree* root = node1(treeop::sqrt, node2(subop, num(1, n), turn(n, square), n), n);
  return node2(divop, du, root, n);
}

Tree* differ_ln(Modifier& m, Tree* n, int a) {
  // u' / u
  Tree* u = detach(n, 1);
  Tree* du = d(m, copy(u), a);
  Tree* q = node2(divop, du, u, n);
  Tree::free_node(n);
  return q;
}

Tree* differ_erf(Modifier& m, Tree* n, int a) {
  // u' * ((2/sqrt(pi)) * Exp(-Sqr(u)))
  Tree* du = d(m, copy(n->left), a);
  n->left = node1(negateop, node1(square, n->left, n), n);
  Tree* e = node2(mulop, num(two_over_sqrt_pi, n), turn(n, expop), n);
  return node2(mulop, du, e, n);
}

Tree* differ_cexp(Modifier& m, Tree* n, int a) {
  const Tree* pa = nullptr;
  const Tree* pb = nullptr;
  if (n->op == cexpop2) {
    pa = n->left;
    pb = n->right;
  } else if (n->left && n->left->op == complexval) {
    pa = n->left->left;
    pb = n->left->right;
  } else {
    cannot(n);
  }
  Tree* z = node2(complexval, d(m, copy(pa), a), d(m, copy(pb), a), n);
  return node2(mulop, n, z, n);
}

Tree* differ_bes(Modifier& m, Tree* n, int a) {
  // u' * ((k / u) * B_k(u) -+ B_(k+1)(u))
  const int k = n->index;
  Tree* du = d(m, copy(n->left), a);
  Tree* next = copy(n);
  next->index = k + 1;
  Tree* ratio = node2(divop, num(k, n), copy(n->left), n);
  Tree* first = node2(mulop, ratio, n, n);
  Tree* inner = node2(n->op == besiop ? addop : subop, first, next, n);
  return node2(mulop, du, inner, n);
}

Tree* differ_intpower(Modifier& m, Tree* n, int a) {
  const int k = n->index;
  if (k == 0) return constant(n, 0);
  if (k == 1) {
    Tree* u = detach(n, 1);
    Tree::free_node(n);
    return d(m, u, a);
  }
  Tree* du = d(m, copy(n->left), a);
  Tree* p;
  if (k == 2) {
    p = detach(n, 1);
    p->where = n->where;
    Tree* scale = num(k, n);
    Tree::free_node(n);
    return node2(mulop, scale, node2(mulop, p, du, scale), scale);
  }
  if (k == 3) {
    p = turn(n, square);
  } else {
    p = n;
    p->index = k - 1;
  }
  return node2(mulop, num(k, n), node2(mulop, p, du, n), n);
}

Tree* differ_power(Modifier& m, Tree* n, int a) {
  TRACE_ROUTINE("Differentiator::differ_power");
  // N * ((L' * R) / L) [+ Ln(L) * R' when the exponent can depend on the code]
  const Tree* r = n->right;
  const bool log_term =
      r->rhsclass != Constex && (a >= 1 || (r->rhsclass == Varex && a < 0));
  Tree* product = copy(n);
  Tree::set_op(product, mulop);
  product->left = d(m, product->left, a);
  Tree* q = node2(divop, product, copy(n->left), n);
  if (log_term) {
    Tree* lg = node2(mulop, node1(logop, copy(n->left), n), d(m, copy(r), a), n);
    q = node2(addop, q, lg, n);
  }
  return node2(mulop, n, q, n);
}

Tree* differ_vlength(Modifier& m, Tree* n, int a) {
  // S = sum of c_k * c_k', the parts taken from the explicit vector or complex operand.
  Tree* holder = nullptr;
  switch (n->op) {
    case vecleng: case vecleng2:
      if (!n->left || n->left->op != vector) cannot(n);
      holder = copy(n->left);
      break;
    case cabsop:
      if (!n->left || n->left->op != complexval) cannot(n);
      holder = copy(n->left);
      break;
    case cabs2: {
      holder = Tree::make(vector);
      holder->left = copy(n->left);
      holder->right = copy(n->right);
      holder->nleaf = 2;
      break;
    }
    default: cannot(n);
  }
  int parts = 0;
  for (int k = 1; k <= 3; ++k) {
    Tree*& c = holder->child(k);
    if (!c || (holder->op == complexval && k == 3)) continue;
    ++parts;
    Tree* dc = d(m, copy(c), a);
    c = node2(mulop, c, dc, n);
  }
  Tree* s;
  if (parts == 1 || (holder->op == vector && !holder->extra && !holder->right)) {
    s = detach(holder, 1);
    Free_Tree(&holder);
  } else {
    // Sum the parts: sum_components turns a two-part node into an Add, a three-part one
    // into (c1 + c2) + c3.
    if (!holder->extra) holder->nleaf = 2;
    s = Tree::sum_components(holder);
  }
  if (n->op == vecleng2) {
    Free_Tree(&n);
    return node2(mulop, s, num(2, s), s);
  }
  return node2(divop, s, n, n);
}

Tree* differ_switch(Modifier& m, Tree* n, int a) {
  // N(A', B', C) + (B - A) * C'
  Tree* diff = node2(subop, copy(n->right), copy(n->left), n);
  Tree* dc = d(m, copy(n->extra), a);
  n->left = d(m, n->left, a);
  n->right = d(m, n->right, a);
  return node2(addop, n, node2(mulop, diff, dc, n), n);
}

Tree* differ_fuzz(Modifier& m, Tree* n, int a) {
  if (n->op == fuzzop) {
    Tree* u = detach(n, 1);
    Tree* f = node2(fuzzdif, copy(u), d(m, u, a), n);
    f->index = n->index;
    Tree::free_node(n);
    return f;
  }
  // (s / (1 + Sqr(c * u)))' with c = k, or 8k for index 0.
  const double k = Evaluator::fuzz_scale();
  const double c = n->index ? k : 8 * k;
  Tree* u = detach(n, 1);
  Tree* s = detach(n, 2);
  Tree* scaled = node1(square, node2(mulop, num(c, n), u, n), n);
  Tree* q = node2(divop, s, node2(addop, num(1, n), scaled, n), n);
  Tree::free_node(n);
  return d(m, q, a);
}

}  // namespace Differentiator

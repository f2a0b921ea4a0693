// Derivatives of leaves: coordinates (with the cylinder radius and angle of three-dimensional
// cylindrical systems), variables and their Jacobian leaves, global items, data tables by the
// chain rule over their arguments, and fit items, whose derivative terms are kept in the item.
#include <algorithm>

#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "problem/FitList.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "problem/Table.h"
#include "symbolic/Classifier.h"
#include "symbolic/Differentiator.h"
#include "symbolic/Formulas.h"
#include "symbolic/Modifier.h"
#include "symbolic/Parameter.h"
#include "symbolic/Simplifier.h"

using namespace treeop;

namespace Differentiator {

namespace {
constexpr const char* basis_text = "BASIS.U";
constexpr const char* who = "Expression Differentiator";

Tree* coord(int code) { return Tree::CoordTag(code); }
Tree* quotient(Tree* l, Tree* r) { return node2(divop, l, r, l); }

// Turns the leaf into a leaf of another operator, keeping its source range.
Tree* become(Tree* leaf, int op) {
  Tree::set_op(leaf, op);
  leaf->index = 0;
  leaf->clear_tags();
  return leaf;
}

int basis_slot(const PDEData* p, int v) {
  return v >= 0 && v < static_cast<int>(p->basis_slot.size()) ? p->basis_slot[v] : 0;
}

// Whether an integral item reaches compartment c: an item that lists no region reaches every
// one (as the analysis of its operands reads the list), and so does the global context 0.
bool reaches(const FitItem& item, int c) {
  if (c < 1) return true;
  for (int i = 1; i <= item.region_set.length; ++i)
    if (item.region_set.test(i)) return item.region_set.test(c);
  return true;
}

// Integral items: 0 outside their regions, else the fit rule or, while integral Jacobians are
// built, the integral of the derivative of the item's own tree.
Tree* differ_integral(Modifier& m, Tree* leaf, int a, int integral_op) {
  const FitList* fits = m.problem->fits;
  const FitItem* own = fits ? fits->item(leaf->index) : nullptr;
  if (own && !reaches(*own, m.compartment)) return constant(leaf, 0);
  if (m.problem->integral_jacobian) {
    Tree* item = FitList::item_tree(fits, leaf->index, m.compartment, 0);
    Tree* n = Tree::make(integral_op, leaf->index);
    n->where = leaf->where;
    n->left = differentiate(m, item ? Tree::copy_tree(item) : Tree::make(0.0), a);
    Tree::free_node(leaf);
    return n;
  }
  return differ_fit(m, leaf, leaf->index, a);
}
}  // namespace

Tree* differ_radius(Modifier& m, int a) {
  const char axis = m.problem->cylinder_axis;
  // With axis 'x' the radius is sqrt(Y^2 + Z^2); with 'y' sqrt(X^2 + Z^2).
  const int first = axis == 'x' ? 2 : axis == 'y' ? 1 : 0;
  if (first && (a == first || a == 3)) return quotient(coord(a), coord(RCoord));
  return Tree::make(0.0);
}

Tree* differ_angle(Modifier& m, int a) {
  const char axis = m.problem->cylinder_axis;
  const int first = axis == 'x' ? 2 : axis == 'y' ? 1 : 0;
  if (!first) return Tree::make(0.0);
  if (a == first) return Tree::new_unop(quotient(coord(3), Tree::new_unop(coord(RCoord), square)), negateop);
  if (a == 3) return quotient(coord(first), Tree::new_unop(coord(RCoord), square));
  return Tree::make(0.0);
}

Tree* differ_leafop(Modifier& m, Tree* leaf, int a) {
  const int v = -a;
  PDEData* p = m.problem;
  switch (leaf->op) {
    case coordop: {
      const int e = leaf->index;
      Tree* r = nullptr;
      if (a >= 0 && e == a) return constant(leaf, 1);
      if (e == RCoord) r = differ_radius(m, a);
      else if (e == PhiCoord) r = differ_angle(m, a);
      else return constant(leaf, 0);
      r->where = leaf->where;
      Tree::free_node(leaf);
      return r;
    }
    case varble: case vardot: case jump: {
      if (a >= 0) {
        tag_deriv(leaf, a);
        return leaf;
      }
      if (leaf->index != v) return constant(leaf, 0);
      const bool dot = leaf->op == vardot;
      // The derivative of u.x by u is the basis function's x derivative: the coordinate
      // tags stay on the basis leaf; only the variable tag goes.
      Tree::set_op(leaf, febasis, basis_slot(p, v));
      leaf->du1 = 0;
      return dot ? node2(mulop, leaf, node1(dotwate, nullptr, leaf), leaf) : leaf;
    }
    case globalvar: case globaldot: {
      if (a == TimeCoord) {
        tag_deriv(leaf, a);
        return leaf;
      }
      if (a >= 0 || leaf->index != v) return constant(leaf, 0);
      if (leaf->op == globalvar) return constant(leaf, 1);
      Tree* one = Tree::make(1.0);
      one->where = leaf->where;
      return node2(mulop, one, become(leaf, dotwate), one);
    }
    case undef: case realzero: case realval: case oldvarble: case arrayref: case matrixref:
    case stageval: case voljac: case Rlambda: case Ilambda: case treestring:
    case globalmin: case globalmax: case gminspot: case gmaxspot: case timemin: case timemax:
    case tminspot: case tmaxspot: case jelem: case sumvar: case scalesize: case cellsize:
    case celldx2: case celldy2: case celldz2: case unormx: case unormy: case unormz:
    case unitx: case unity: case unitz:
      return constant(leaf, 0);
    case param: {
      const Formulas* f = p->formulas;
      const ParamDef* e = f ? f->params.entry(leaf->index) : nullptr;
      if (e && e->optimizer) return constant(leaf, 0);
      Tree::illegal_operator(leaf, who);
    }
    case stageparam: Tree::illegal_operator(leaf, who);
    case febasis:
      if (a < 1) Exec_Error(basis_text);
      tag_deriv(leaf, a);
      return leaf;
    case tableval: return differ_table(m, leaf, a);
    case xferval:
      if (a == TimeCoord || a < 0) return constant(leaf, 0);
      tag_deriv(leaf, a);
      return leaf;
    case fitfun: case SAVE: case LUMP:
      if (a < 0) return constant(leaf, 0);
      if (a >= 1) tag_deriv(leaf, a);
      return leaf;
    case volint: return differ_integral(m, leaf, a, integral);
    case surfint: case bdryint: return differ_integral(m, leaf, a, bintegral);
    case timeint: {
      if (a != TimeCoord) return constant(leaf, 0);
      Tree* item = FitList::item_tree(p->fits, leaf->index, m.compartment, 0);
      if (!item) return constant(leaf, 0);
      Tree* copy = Tree::copy_tree(item);
      Tree::free_node(leaf);
      return copy;
    }
    case valop: return differ_fit(m, leaf, leaf->index, a);
    case Edgedistop:
      switch (a) {
        case XCoord: return node1(negateop, become(leaf, unormy), leaf);
        case YCoord: return become(leaf, unormx);
        case ZCoord: return become(leaf, utanz);
        default: return constant(leaf, 0);
      }
    default: cannot(leaf);
  }
}

Tree* differ_table(Modifier& m, Tree* t, int a) {
  TRACE_ROUTINE("Differentiator::differ_table");
  if (t->dc2) return constant(t, 0);
  const Formulas* f = m.problem->formulas;
  const Table* table = f ? f->params.table(t->index) : nullptr;
  if (!table || !table->args[0]) return t;
  Tree* sum = nullptr;
  for (int k = 1; k <= 3; ++k) {
    const int r = table->args[k - 1];
    if (!r) continue;
    Tree* tagged = Tree::copy_tree(t);
    (tagged->dc1 ? tagged->dc2 : tagged->dc1) = static_cast<uint8_t>(k);
    Tree* term = node2(mulop, tagged, differ_table_arg(m, r, a, t->where), t);
    sum = sum ? node2(addop, sum, term, t) : term;
  }
  Tree::free_node(t);
  return sum;
}

Tree* differ_table_arg(Modifier& m, int r, int a, const TreeLoc& where) {
  const PDEData* p = m.problem;
  if (r > 100) {
    const Tree* def = p->formulas ? p->formulas->params.compartment_definition(r - 100, m.compartment)
                                  : nullptr;
    if (!def) return Tree::make(0.0);
    Tree* s = m.copy_params(Tree::copy_tree(def));
    s = Simplifier::simplify(m, differentiate(m, s, a));
    return Simplifier::simplify(m, differ_tree(m, s));
  }
  if (a >= 1) return Tree::make(r == a ? 1.0 : 0.0);
  if (a == 0 || r != 4 - a) return Tree::make(0.0);
  const int v = -a;
  if (v < static_cast<int>(p->variable_flag.size()) && p->variable_flag[v]) return Tree::make(1.0);
  Tree* basis = Tree::make(febasis, p->first_basis);
  basis->where = where;
  return basis;
}

Tree* differ_fit(Modifier& m, Tree* leaf, int k, int a) {
  TRACE_ROUTINE("Differentiator::differ_fit");
  PDEData* p = m.problem;
  FitItem* item = p->fits ? p->fits->item(k) : nullptr;
  Tree* tree = FitList::item_tree(p->fits, k, m.compartment, 0);
  Tree* s = Simplifier::simplify(m, differentiate(m, tree ? Tree::copy_tree(tree) : Tree::make(0.0), a));
  Classifier::classify_rhs(m, s);
  Classifier::classify_value(m, s, Tree::Scalar);
  tag_deriv(leaf, a);
  Tree* result = leaf;
  if (s->op == realzero) {
    Tree::free_node(leaf);
    result = Tree::copy_tree(s);
  }
  if (!item) {
    Free_Tree(&s);
    return result;
  }
  // Rows by compartment (row 0 the global one), entries by derivative code or variable;
  // the tables only grow, so terms stored for other codes stay.
  const int c = m.compartment;
  treeVECTOR2& table = a < 0 ? item->fitjterms : item->fitdterms;
  table.resize(std::max({p->region_count, c, table.length}));
  treeVECTOR& row = table[c];
  const int entries = a < 0 ? std::max(p->var_global_count, -a) : 7;
  row.resize(std::max(entries, row.length));
  if (a == 0) Free_Tree(&s);
  else row.set(a < 0 ? -a : a, s);
  if (a < 0) {
    item->jvalues.resize(std::max<size_t>(item->jvalues.size(), entries + 1));
    item->has_jacobian = 1;
  } else if (item->dvalues.size() != 7) {
    item->dvalues.resize(7);
  }
  return result;
}

}  // namespace Differentiator

// Integrals, extrema and positional operators are FIT items: the integrand is entered once
// per key (integrand, region, selector names, operator) and the expression gets a small node
// naming the item by number.
#include "script/PDEParserData.h"

#include <vector>

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/FitList.h"
#include "problem/PDEData.h"
#include "symbolic/Classifier.h"
#include "symbolic/Metric.h"
#include "symbolic/Modifier.h"
#include "symbolic/Simplifier.h"

namespace {

// The integrand, simplified and classified, taken from its item.
// The tree stays in the item until both passes accept it (a refusal frees it with the item).
Tree* prepared_integrand(PDEParserData& d, ParseValue& integrand) {
  integrand.tree = Simplifier::simplify(*d.modifier, integrand.tree);
  Classifier::classify_rhs(*d.modifier, integrand.tree);
  Classifier::classify_value(*d.modifier, integrand.tree, 0);
  Tree* tree = integrand.tree;
  integrand.tree = nullptr;
  return tree;
}

// Steps shared by every integral form once the item exists.
int finish_integral(PDEParserData& d, ParseValue& result, const ParseValue& integrand,
                    int item, int op) {
  FitItem* fit = d.fit_list().item(item);
  fit->location = result.location;
  if (d.modifier->find_op(fit->tree, treeop::fargop)) fit->function_argument = 1;
  Tree* node = Tree::make(op, integrand.location);
  node->index = item;
  Free_Tree(&result.tree);
  result.tree = node;
  result.real = 0;
  return item;
}

}  // namespace

Tree* PDEParserData::point_coord(Tree* x, Tree* y, Tree* z, const TextLoc& where) {
  Tree* point = Tree::make(static_cast<int>(treeop::pointval), where);
  point->nleaf = 3;
  point->left = x;
  point->right = y;
  point->extra = z;
  point->valclass = Tree::Point;
  return point;
}

Tree* PDEParserData::integration_weight() {
  build_coords();
  const Tree* weight = metric().h[Metric::Volume];
  return weight ? Tree::copy_tree(weight) : Tree::make(1.0);
}

int PDEParserData::make_integral_is(ParseValue& result, ParseValue& integrand, int region,
                                    const BString* name, int op) {
  const BString* selector = name && name->length() > 0 ? name : nullptr;
  Tree* tree = prepared_integrand(*this, integrand);
  int item = fit_list().enter_selector(tree, region, selector, op);
  finish_integral(*this, result, integrand, item, op);
  // An edge distance inside takes this integral's selector name when it has none.
  if (Tree* distance = modifier->find_op(fit_list().item(item)->tree, treeop::Edgedistop))
    if (FitItem* e = fit_list().item(distance->index)) {
      if (e->selectors.empty()) e->selectors.emplace_back();
      if (e->selectors[0].length() == 0 && selector) e->selectors[0] = *selector;
    }
  return item;
}

int PDEParserData::make_integral_ss(ParseValue& result, ParseValue& integrand, const BString& a,
                                    const BString& b, int op) {
  Tree* tree = prepared_integrand(*this, integrand);
  int item = fit_list().enter_selectors(tree, 0, {a, b}, op);
  return finish_integral(*this, result, integrand, item, op);
}

int PDEParserData::make_integral_sss(ParseValue& result, ParseValue& integrand, const BString& a,
                                     const BString& b, const BString& c, int op) {
  Tree* tree = prepared_integrand(*this, integrand);
  int item = fit_list().enter_selectors(tree, 0, {a, b, c}, op);
  return finish_integral(*this, result, integrand, item, op);
}

void PDEParserData::make_posop(ParseValue& name, ParseValue& text, Tree* position, int op) {
  int item = fit_list().enter_selector(nullptr, 0, &text.text, op);
  Tree* node = Tree::make(op, text.location);
  node->index = item;
  if (name.record) node->refname = &name.record->name;
  node->left = position;
  node->nleaf = 1;
  Free_Tree(&name.tree);
  name.tree = node;
  name.real = 0;
  text.text.release();
}

bool PDEParserData::regional_select(const ParseValue& item, IDRecord*, const Tree* value) {
  constize(Tree::copy_tree(value), item.location, false);
  return false;
}

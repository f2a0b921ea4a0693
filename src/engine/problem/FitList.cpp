// The problem's item list.
#include "problem/FitList.h"

#include "expr/Tree.h"
#include "problem/FitItemValues.h"

// Constructor and destructor are defined here because the header only forward-declares
// FitItemValues, and unique_ptr needs the complete type to delete it.
FitItem::FitItem() : values(std::make_unique<FitItemValues>()) {}

FitItem::~FitItem() {
  Free_Tree(&tree);
  Free_Tree(&second);
}

namespace {

// Two absent trees count as equal, one absent tree never matches a present one, and same_tree is
// called only with two non-null trees.
bool same(const Tree* a, const Tree* b) { return (!a && !b) || (a && b && Tree::same_tree(a, b)); }

}  // namespace

// The search is linear, from the last item down (the highest-numbered match wins): scripts
// hold a few dozen items at most.
int FitList::enter_pair(Tree* tree, Tree* second, int op) {
  for (int k = count(); k >= 1; --k) {
    FitItem& f = *items_[k - 1];
    if (f.op == op && f.selectors.empty() && same(f.tree, tree) && same(f.second, second)) {
      // The stored item keeps its own equal trees, so the caller's pointers are dead after a match
      // and only the returned number may be used.
      Free_Tree(&tree);
      Free_Tree(&second);
      return k;
    }
  }
  int k = add(tree);
  items_.back()->second = second;
  items_.back()->op = op;
  return k;
}

int FitList::enter_value(Tree* tree, int number, int op, double parameter) {
  for (int k = count(); k >= 1; --k) {
    FitItem& f = *items_[k - 1];
    // The parameter is compared exactly, so values differing only by rounding make separate items.
    // Requiring no second tree keeps pair items from matching.
    if (f.op == op && !f.second && f.selectors.empty() && f.number == number &&
        f.parameter == parameter && same(f.tree, tree)) {
      Free_Tree(&tree);
      return k;
    }
  }
  int k = add(tree);
  items_.back()->number = number;
  items_.back()->op = op;
  items_.back()->parameter = parameter;
  return k;
}

int FitList::enter_selector(Tree* tree, int number, const BString* selector, int op) {
  // A null selector becomes an empty name list, which matches only items without names.
  std::vector<BString> names;
  if (selector) names.push_back(*selector);
  return enter_selectors(tree, number, names, op);
}

int FitList::enter_selectors(Tree* tree, int number, const std::vector<BString>& selectors,
                             int op) {
  for (int k = count(); k >= 1; --k) {
    FitItem& f = *items_[k - 1];
    // Names are compared position by position: the same names in another order make a new item.
    bool names = f.selectors.size() == selectors.size();
    for (size_t n = 0; names && n < selectors.size(); ++n)
      names = f.selectors[n].compare_text(selectors[n].c_str()) == 0;
    if (f.op == op && !f.second && f.number == number && f.parameter == 0 && names &&
        same(f.tree, tree)) {
      Free_Tree(&tree);
      return k;
    }
  }
  int k = add(tree);
  FitItem& f = *items_.back();
  f.number = number;
  f.selector_number = number;
  f.op = op;
  f.selectors = selectors;
  // One flag per selector name, all starting unmatched; its length must follow selectors.
  f.consumed.assign(selectors.size(), 0);
  f.kind = 0;
  return k;
}

int FitList::add(Tree* tree) {
  // Growing moves the unique_ptrs and not the records, so FitItem pointers survive later
  // additions.
  if (items_.size() == items_.capacity()) items_.reserve(items_.size() + 16);
  items_.push_back(std::make_unique<FitItem>());
  items_.back()->tree = tree;
  // count() already includes the new item here, so the first one gets number 1 at index 0.
  items_.back()->item_number = count();
  return count();
}

FitItem* FitList::item(int number) const {
  return number >= 1 && number <= count() ? items_[number - 1].get() : nullptr;
}

Tree* FitList::item_tree(const FitList* list, int item, int compartment, int variable) {
  FitItem* fit = list ? list->item(item) : nullptr;
  if (!fit) return nullptr;
  // Variable 2 in compartment 3 tries fitjterms[3][2], then operand[3], then tree. The length
  // checks let either table be short or empty. The returned tree still belongs to the item.
  if (variable > 0 && compartment >= 1 && compartment <= fit->fitjterms.length) {
    const treeVECTOR& terms = fit->fitjterms[compartment];
    if (variable <= terms.length && terms[variable]) return terms[variable];
  }
  if (compartment >= 1 && compartment <= fit->operand.length && fit->operand[compartment])
    return fit->operand[compartment];
  return fit->tree;
}

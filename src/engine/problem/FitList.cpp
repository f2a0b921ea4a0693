// The problem's item list.
#include "problem/FitList.h"

#include "expr/Tree.h"

FitItem::~FitItem() { Free_Tree(&tree); }

int FitList::add(Tree* tree) {
  items_.push_back(std::make_unique<FitItem>());
  items_.back()->tree = tree;
  return count();
}

FitItem* FitList::item(int number) const {
  return number >= 1 && number <= count() ? items_[number - 1].get() : nullptr;
}

Tree* FitList::item_tree(const FitList* list, int item, int compartment, int) {
  FitItem* fit = list ? list->item(item) : nullptr;
  if (!fit) return nullptr;
  if (compartment >= 1 && compartment <= fit->operand.length && fit->operand[compartment])
    return fit->operand[compartment];
  return fit->tree;
}

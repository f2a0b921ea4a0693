// The script's equation list: entries and their owned trees.
#include "problem/EquationList.h"

#include "expr/Tree.h"

EquationList::~EquationList() {
  for (auto& e : equations_) Free_Tree(&e.tree);
}

int EquationList::add(int variable, int kind) {
  Equation e;
  e.variable = variable;
  e.kind = kind;
  equations_.push_back(e);
  return count();
}

void EquationList::set_tree(int number, Tree* tree) {
  Tree*& slot = equations_[number - 1].tree;
  if (slot != tree) Free_Tree(&slot);
  slot = tree;
}

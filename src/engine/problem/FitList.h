// The problem's list of FIT, VAL, integral, extremum, SAVE, LUMP and time-integral items, as
// far as the symbolic analysis reads it: each item's operand tree, globally and per
// compartment. The numeric evaluation owns the rest of each item.
#pragma once

#include <memory>
#include <vector>

#include "expr/TreeVector.h"

class FitItem {
public:
  Tree* tree = nullptr;  // the default operand (owned)
  treeVECTOR operand;    // per compartment (owned), component trees in compartment order
  // Derivatives of the operand, per compartment: by derivative code 0-6 and by variable.
  treeVECTOR2 fitdterms;
  treeVECTOR2 fitjterms;
  std::vector<double> dvalues;  // 7 entries once a derivative term exists
  std::vector<double> jvalues;  // one per variable once a Jacobian term exists
  uint8_t has_jacobian = 0;
  ~FitItem();
};

class FitList {
public:
  // Appends an item with a default tree (taken over) and returns its number (from 1).
  int add(Tree* tree);
  FitItem* item(int number) const;
  int count() const { return static_cast<int>(items_.size()); }
  void release() { items_.clear(); }

  // The item's tree for that compartment, else its default tree; null for an unknown item.
  // The component is kept for the vector-valued items of later issues.
  static Tree* item_tree(const FitList* list, int item, int compartment, int component);

private:
  std::vector<std::unique_ptr<FitItem>> items_;
};

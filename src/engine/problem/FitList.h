// The problem's list of FIT, VAL, integral, extremum, SAVE, LUMP and time-integral items, as
// far as the symbolic analysis reads it: each item's operand tree, globally and per
// compartment. The numeric evaluation owns the rest of each item.
#pragma once

#include <memory>
#include <vector>

#include "base/BString.h"
#include "expr/TreeVector.h"
#include "text/TextLoc.h"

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
  // The item's key as the script made it: the second tree (owned), a number (an element
  // order, a region, a variable), the operator, a parameter, the selector names.
  Tree* second = nullptr;
  int number = 0;
  int op = 0;
  int parameter = 0;
  std::vector<BString> selectors;
  char kind = 0;      // 'R' region, 'S' surface item; 0 when not said
  uint8_t function_argument = 0;  // the operand depends on a user function's argument
  int second_variable = 0;        // a Jacobian item: the variable it is taken by
  TextLoc location;   // where the script made it
  ~FitItem();
};

class FitList {
public:
  // Appends an item with a default tree (taken over) and returns its number (from 1).
  int add(Tree* tree);
  FitItem* item(int number) const;
  // Keyed entries: the number of the item with an equal key, made when absent. The trees
  // are taken over (freed when an equal item exists already).
  int enter_pair(Tree* tree, Tree* second, int op);
  int enter_value(Tree* tree, int number, int op, int parameter);
  int enter_selector(Tree* tree, int number, const BString* selector, int op);
  int enter_selectors(Tree* tree, int number, const std::vector<BString>& selectors, int op);
  int count() const { return static_cast<int>(items_.size()); }
  void release() { items_.clear(); }

  // The item's tree for that compartment, else its default tree; null for an unknown item.
  // The component is kept for the vector-valued items of later issues.
  static Tree* item_tree(const FitList* list, int item, int compartment, int component);

private:
  std::vector<std::unique_ptr<FitItem>> items_;
};

// The problem's list of items: every FIT, SAVE, LUMP, RESOLVE, integral, extremum, VAL,
// Jacobian element, cell error and time integral of the script, computed once and cached.
// The parser registers occurrences (identical ones share an item), the analysis prepares each
// item's trees, dependencies and selections, the numeric evaluation computes and caches values.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/BString.h"
#include "expr/TreeVector.h"
#include "text/TextLoc.h"
#include "vector/BVector.h"
#include "vector/BitVector.h"
#include "vector/LVector.h"
#include "vector/NVector.h"

class PDEData;
struct FitItemValues;

class FitItem {
public:
  PDEData* owner = nullptr;  // set when prepared and before every validation
  int item_number = 0;       // the item's number in the list, from 1
  uint8_t valid = 0;         // the cached results are current
  int32_t warning_count = 0; // curved-boundary warnings shown
  double value = 0;          // integral, extremum, VAL or time-integral result
  double extremum_time = 0;  // when a time extremum took its value
  // Place of a global extremum; a time integral keeps its previous integrand and time here.
  double place[3] = {0, 0, 0};
  int32_t basis_mark = 0;    // basis descriptor number of a field result
  // Field result, partial values and path sums (problem/FitItemValues.h).
  std::unique_ptr<FitItemValues> values;
  BString label;
  NVector item_dependencies;      // other items the expression uses (closed by the analysis)
  NVector variable_dependencies;  // variables the expression refers to
  int32_t selector_number = 0;    // the number that goes with the selector kind
  int32_t level = 1;              // 1 constant, 2 coordinates, 3 variables, 4 eigenvalue
  uint8_t time_dependent = 0;     // invalidated at every invalidation
  int32_t point_cell = 0;         // VAL: the cell of the evaluation point
  std::vector<uint8_t> consumed;  // per selector name: it has been matched
  BitVector region_set, face_set, boundary_set, half_weight_set;
  LVector path_segments;          // cell * 256 + side of each path segment
  BVector byte_list;
  int64_t measure = 0;            // a measure of the expression set by the analysis
  const LVector* tangent_table = nullptr;  // the path's boundary edges, for oriented tangents

  Tree* tree = nullptr;  // the default operand (owned)
  treeVECTOR operand;    // per compartment (owned), component trees in compartment order
  // Per compartment: further trees (by derivative code 0-6, read at VAL points) and the
  // derivatives of the operand by variable.
  treeVECTOR2 fitdterms;
  treeVECTOR2 fitjterms;
  std::vector<double> dvalues;  // 7 entries once a derivative term exists
  std::vector<double> jvalues;  // one per variable once a Jacobian term exists
  uint8_t has_jacobian = 0;  // VAL: also the per-variable basis arrays at the point
  // The item's key as the script made it: the second tree (owned), a number (an element
  // order, a region, a variable: the key number, or the selector number of selector items),
  // the operator, a numeric key, the selector names.
  Tree* second = nullptr;
  int number = 0;
  int op = 0;
  double parameter = 0;
  std::vector<BString> selectors;
  char kind = 0;      // 'R' region, 'S' surface item; 0 when not said
  uint8_t function_argument = 0;  // the operand depends on a user function's argument
  int second_variable = 0;        // a Jacobian item: the variable it is taken by
  TextLoc location;   // where the script made it
  FitItem();
  ~FitItem();
  FitItem(const FitItem&) = delete;
  FitItem& operator=(const FitItem&) = delete;
};

class FitList {
public:
  // Appends an item with a default tree (taken over) and returns its number (from 1). The
  // item records never move; the list grows by 16 slots at a time.
  int add(Tree* tree);
  FitItem* item(int number) const;
  // Keyed entries: the number of the item with an equal key (the highest-numbered one when
  // several match), made when absent. The trees are taken over (freed when an equal item
  // exists already).
  int enter_pair(Tree* tree, Tree* second, int op);
  int enter_value(Tree* tree, int number, int op, double parameter);
  int enter_selector(Tree* tree, int number, const BString* selector, int op);
  int enter_selectors(Tree* tree, int number, const std::vector<BString>& selectors, int op);
  int count() const { return static_cast<int>(items_.size()); }
  void release() { items_.clear(); }

  // The item's derivative tree for that compartment and variable when the variable is non-zero
  // and the tree exists; else its tree for the compartment; else its default tree; null for
  // an unknown item.
  static Tree* item_tree(const FitList* list, int item, int compartment, int variable);

private:
  std::vector<std::unique_ptr<FitItem>> items_;
};

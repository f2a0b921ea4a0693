// The problem's declared unknowns, one record per variable numbered from 1 in declaration
// order (field variables and global variables). The parser appends the records; analysis,
// assembly, error measures, time stepping and plots read and update them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/BString.h"

class Tree;

// Source position of a declaration, for parse errors about the variable.
struct DeclarationPlace {
  int file = 0, line = 0, column = 0;
};

struct VariableRecord {
  BString name;
  const void* symbol = nullptr;  // the declared identifier's symbol-table entry
  DeclarationPlace declared_at;
  int type = 1;  // kind: 1 field variable, 2 global variable
  uint8_t mover_referenced = 0;  // a velocity condition is given while it moves a coordinate
  uint8_t complex = 0;           // a part of a complex variable
  uint8_t is_global = 0, is_field = 1;
  uint8_t threshold_flag = 0;    // a THRESHOLD qualifier was given
  uint8_t has_initial_rate = 0;  // an initial value of its time derivative was defined
  uint8_t keeps_cell_errors = 0; // the script reads its per-cell errors
  int moved_coordinate = 0;      // 1, 2 or 3: the mesh position it is (moving mesh)
  int order_qualifier = 0;       // requested order (ORDER or an order keyword); < 1: the problem's
  int basis_order = 0;           // effective order, set by the run's order selection
  int quadratic_cap = 0;         // positive: the front end limits the variable to order 2
  int imaginary_part = 0;        // of a real part: the imaginary part's number
  int complex_base = 0;          // of both parts: the real part's number
  int component = 0;             // position in a vector variable (1-3)
  uint8_t error_requested = 0;   // SPACE_ERROR of the variable was used
  int time_order = 0;            // order of its time derivative (set by the analysis)
  int vector_components[3] = {0, 0, 0};  // of a vector's first component: all of them
  double mean_abs = 0, minimum = 0, maximum = 0, range = 0;
  double threshold = 0;
  double error_weight = 1.0;
  double time_error = 0;
  Tree* error_tree = nullptr;  // the tree the time-step error integrates (not owned)
  std::vector<double> cell_errors;  // by cell number, when keeps_cell_errors is set
};

class VariableList {
public:
  // Appends a record for the name and kind (1 field, 2 global) and returns its number. The
  // slot array starts at 32 and doubles when full; records never move.
  int add(const BString& name, int kind);
  int add(const BString& name, const void* symbol, const DeclarationPlace& at, int kind);
  int count() const { return count_; }
  int capacity() const { return capacity_; }
  VariableRecord& operator[](int number) { return *items_[number]; }
  const VariableRecord& operator[](int number) const { return *items_[number]; }
  // Destroys every record and frees the slots.
  void release();

private:
  int count_ = 0;
  int capacity_ = 0;
  std::vector<std::unique_ptr<VariableRecord>> items_;  // 0..capacity, slot 0 unused
};

// The problem's analysis record: it owns the parameter table (and, with the analysis
// driver, the equations, boundary conditions, fits and initial values).
#pragma once

#include "expr/TreeVector.h"
#include "symbolic/Parameter.h"

class PDEData;

class Formulas {
public:
  explicit Formulas(PDEData* problem) : params(problem), problem(problem) {}

  // Stores the initial-value tree of a variable (taken over; an older one is freed).
  void define_initial_value(int variable, Tree* tree) {
    if (initial_values.length < variable) initial_values.resize(variable);
    initial_values.set(variable, tree);
  }

  Parameter params;
  PDEData* problem;
  treeVECTOR initial_values;  // by variable number
  treeVECTOR initial_lambda;  // slot 1: the initial eigenvalue tree
};

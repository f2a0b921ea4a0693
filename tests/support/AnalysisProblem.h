// Test helper: a hand-built problem for the equation analysis: named field variables, field
// equations built from trees, equation groups, and the analysis run with its log captured.
#pragma once

#include <initializer_list>
#include <string>

#include "problem/EquationList.h"
#include "support/PrintCapture.h"
#include "support/SymbolicFixture.h"
#include "support/ThreadLog.h"
#include "support/TreeBuild.h"

struct AnalysisProblem : SymbolicFixture {
  explicit AnalysisProblem(std::initializer_list<const char*> names, int dimension = 2) {
    for (const char* n : names) problem.variables.add(BString(n), 1);
    problem.variable_count = problem.var_global_count = static_cast<int>(names.size());
    problem.basis_slot.assign(names.size() + 1, 1);
    problem.dimension = dimension;
    problem.region_count = 1;
  }
  // A field equation of variable v (its definition taken over).
  Equation& equation(int v, Tree* definition) {
    const int n = problem.equations.add(FieldEquation);
    problem.equations.set_tree(n, definition);
    Equation& e = *problem.equations[n];
    e.variable = v;
    return e;
  }
  // A group solving the variables with their equations (equation k solves variable k).
  int group(std::initializer_list<int> variables) {
    const int g = problem.groups.add(1);
    for (int v : variables) problem.groups[g].add(v, v, false);
    return g;
  }
  // The field-equation stage with its log written to text.
  void build_equations(std::string* text = nullptr) {
    const std::string log = captured([&](FILE* f) {
      ThreadLog on(f);
      formulas.build_equations(false);
    });
    if (text) *text = log;
  }
  // The whole analysis, returning what it wrote to the job's log.
  std::string analyze() {
    return captured([&](FILE* f) {
      ThreadLog on(f);
      formulas.analyze_eq();
    });
  }
};

// Operator nodes of the weak forms' inputs.
namespace tb {
// The derivative by coordinate k (6 is time) of t.
inline Tree* D(int k, Tree* t) {
  Tree* d = un(treeop::deriv, t);
  d->dc1 = static_cast<uint8_t>(k);
  return d;
}
inline Tree* divergence(Tree* t) { return un(treeop::vdiv, t); }
inline Tree* gradient(Tree* t) { return un(treeop::grad, t); }
}  // namespace tb

// The analysis record's life: its parameter table, its own rewriting context and the
// initial-value sources the parser stores.
#include "symbolic/Formulas.h"

#include "problem/PDEData.h"
#include "symbolic/Modifier.h"

Formulas::Formulas(PDEData* problem)
    : params(problem), problem(problem), modifier(std::make_unique<Modifier>(problem)),
      thread(problem ? problem->thread_index : 0) {}

Formulas::~Formulas() = default;

void Formulas::define_initial_value(int variable, Tree* tree, bool rate) {
  treeVECTOR& set = rate ? initial_rates : initial_values;
  if (set.length < variable) {
    int limit = set.limit;
    while (limit < variable) limit += 8;
    set.resize(variable, limit);
  }
  set.set(variable, tree);
  if (rate && problem && variable >= 1 && variable <= problem->variables.count())
    problem->variables[variable].has_initial_rate = 1;
}

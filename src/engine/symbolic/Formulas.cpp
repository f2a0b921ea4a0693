// The analysis record's life: its parameter table and its own rewriting context.
#include "symbolic/Formulas.h"

#include "problem/PDEData.h"
#include "symbolic/Modifier.h"

Formulas::Formulas(PDEData* problem)
    : params(problem), problem(problem), modifier(std::make_unique<Modifier>(problem)),
      thread(problem ? problem->thread_index : 0) {}

Formulas::~Formulas() = default;

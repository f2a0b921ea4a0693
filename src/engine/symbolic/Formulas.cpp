// The analysis record's life: its parameter table and its own rewriting context.
#include "symbolic/Formulas.h"

#include "symbolic/Modifier.h"

Formulas::Formulas(PDEData* problem)
    : params(problem), problem(problem), modifier(std::make_unique<Modifier>(problem)) {}

Formulas::~Formulas() = default;

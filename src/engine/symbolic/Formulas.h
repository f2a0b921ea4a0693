// The problem's analysis record: it owns the parameter table (and, with the analysis
// driver, the equations, boundary conditions, fits and initial values).
#pragma once

#include "symbolic/Parameter.h"

class PDEData;

class Formulas {
public:
  explicit Formulas(PDEData* problem) : params(problem), problem(problem) {}

  Parameter params;
  PDEData* problem;
};

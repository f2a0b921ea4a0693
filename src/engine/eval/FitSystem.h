// The projection system of the FIT operators, kept in the problem record between the
// assembly of the fit matrix and the fits that solve with it: the mass matrix over the
// coefficients of the fitted region, the maps between mesh coefficients and its rows, and the
// solver that works on it.
#pragma once

#include "sparse/SolverStrategy.h"
#include "sparse/SparseMatrix.h"
#include "vector/LVector.h"

struct FitSystem {
  SparseMatrix matrix;
  LVector list;  // fit row -> mesh coefficient
  LVector map;   // mesh coefficient -> fit row (0 outside the fitted region)
  int iteration_limit = 0;  // of the last fit
  SolverStrategy strategy;
};

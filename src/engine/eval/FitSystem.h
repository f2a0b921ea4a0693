// The projection system of the FIT operators, kept in the problem record between the
// assembly of the fit matrix and the fits that solve with it: the three weight forms, the
// fit matrix over the coefficients of the fitted region, the maps between mesh coefficients
// and its rows, and the solver that works on it.
#pragma once

#include "sparse/SolverStrategy.h"
#include "sparse/SparseMatrix.h"
#include "vector/LVector.h"

class Tree;

struct FitSystem {
  FitSystem() = default;
  ~FitSystem();  // frees the forms
  FitSystem(const FitSystem&) = delete;
  FitSystem& operator=(const FitSystem&) = delete;

  // The weight forms (owned): the mass form (basis against test function), the smoothing
  // form (gradient against test gradient) and the boundary form (normal derivative of the
  // basis against the test function on boundary sides). basis: the descriptor they were
  // built for.
  Tree* mass_form = nullptr;
  Tree* smoothing_form = nullptr;
  Tree* boundary_form = nullptr;
  int forms_dimension = 0;
  int forms_basis = 0;

  SparseMatrix matrix;
  LVector list;  // fit row -> mesh coefficient
  LVector map;   // mesh coefficient -> fit row (0 outside the fitted region)
  int iteration_limit = 0;  // of the last fit
  int iterations = 0;       // the last fit's solver iterations
  // The last assembly added smoothing or boundary terms: the matrix is then not symmetric.
  bool smoothed = false;
  // The item being fitted (0: a fit for the solvers), named by the non-convergence log.
  int current_item = 0;
  // Fits whose solve did not converge during the run, and whether the job log has said so.
  int unconverged = 0;
  bool unconverged_reported = false;
  SolverStrategy strategy;
};

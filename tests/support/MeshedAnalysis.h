// Test helper: the common end of the script fixtures' set-up once their mesh is numbered: the
// mesh becomes the problem's, a zero solution set "uset" is made, the order's rules are
// selected, the equations are analysed on the calling thread bound to the problem's slot, one
// equation set of every variable with its own equation is formed and the master matrix takes
// the strategy. Returns "" or the analysis error.
#pragma once

#include <memory>
#include <string>

#include "eval/SolutionSet.h"
#include "expr/ThreadWorkspace.h"
#include "job/Control.h"
#include "mesh/CompMesh.h"
#include "problem/EquationList.h"
#include "problem/PDEData.h"
#include "solve/MasterMatrix.h"
#include "sparse/SolverStrategy.h"
#include "support/Raised.h"
#include "support/ThreadLog.h"
#include "symbolic/Formulas.h"

inline std::string analyse_meshed(PDEData& problem, const std::unique_ptr<PDEData>& slot, CompMesh& M, int order,
                                  std::unique_ptr<SolutionSet>& uset, MasterMatrix& master,
                                  SolverStrategy& strategy) {
  problem.mesh = &M;
  uset = std::make_unique<SolutionSet>(problem.variable_count, problem.global_count, false);
  for (int v = 1; v <= problem.variable_count; ++v) {
    uset->nodal[v].resize(M.meshdof, M.meshdof);
    uset->nodal[v].fill(0.0);
  }
  problem.current_solution = uset.get();
  problem.working_order = order;
  Control::order_selection(&problem);
  Control::set_quadratures(&problem);
  ThreadWorkspace::of_thread(-1).bind(&slot);
  ThreadLog quiet(nullptr);
  const std::string error = raised([&] { problem.formulas->analyze_eq(); });
  if (!error.empty()) return error;
  problem.group_variables.length = problem.group_equations.length = 0;
  for (int j = 1; j <= problem.equations.count; ++j) {
    problem.group_variables.push(problem.equations[j]->variable);
    problem.group_equations.push(j);
  }
  master.set_strategy(strategy);
  problem.master = &master;
  return "";
}

// The end of a steady iteration that its step limit stopped before it converged: the run
// stops there, with a message that names the iteration, the set's variables, the error it
// reached and the limit, instead of going on as if the set were solved.
#include <cstdio>
#include <string>

#include "base/RTException.h"
#include "problem/PDEData.h"
#include "solve/CGSolve.h"
#include "solve/IterationSupport.h"

namespace {

// The names of the active set's variables, separated by commas.
std::string set_variables(const PDEData& p) {
  std::string names;
  for (int i = 1; i <= p.group_variables.length; ++i) {
    const int v = p.group_variables[i];
    if (v < 1 || v > p.variables.count()) continue;
    if (!names.empty()) names += ", ";
    names += p.variables[v].name.c_str();
  }
  return names.empty() ? std::string("the equations") : names;
}

}  // namespace

void CGSolve::check_outcome(PDEData& p, const Outcome& outcome, bool nonlinear) {
  if (outcome.converged) return;
  char error[64], text[512];
  iteration::format_value(error, sizeof error, outcome.error);
  snprintf(text, sizeof text, unconverged_text, nonlinear ? "Newton" : "Linear", set_variables(p).c_str(), error,
           outcome.steps, outcome.steps == 1 ? "" : "s", outcome.target, nonlinear ? "NEWTON" : "LINUPDATE");
  throw RTException(text, stop_exec);
}

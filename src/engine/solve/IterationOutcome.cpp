// The end of a steady iteration that its step limit stopped before it converged: the run
// stops there, with a message that names the iteration, the set's variables, the error it
// reached and the limit, instead of going on as if the set were solved.
#include <cstdio>
#include <string>

#include "base/RTException.h"
#include "problem/PDEData.h"
#include "solve/CGSolve.h"
#include "solve/IterationSupport.h"

void CGSolve::check_outcome(PDEData& p, const Outcome& outcome, bool nonlinear) {
  if (outcome.converged) return;
  char error[64], text[512];
  iteration::format_value(error, sizeof error, outcome.error);
  snprintf(text, sizeof text, unconverged_text, nonlinear ? "Newton" : "Linear", iteration::set_variables(p).c_str(), error,
           outcome.steps, outcome.steps == 1 ? "" : "s", outcome.target, nonlinear ? "NEWTON" : "LINUPDATE");
  throw RTException(text, stop_exec);
}

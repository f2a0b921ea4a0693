// The values of a RESTART file as the starting values of a time run: the file's variable list
// must be the problem's, name by name; its global values are copied and its fields projected
// onto the mesh cell by cell (the rebuilt mesh numbers its own coefficients, so the file's
// coefficient vectors are read through its own cells, not copied by number). The run then
// starts at the file's time.
#include <cstdio>
#include <vector>

#include "base/TraceGuard.h"
#include "eval/SolutionSet.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "expr/TreeVector.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "problem/Transfer.h"
#include "solve/InitialProjection.h"
#include "solve/InitialVal.h"

namespace {

constexpr double default_restart_cut = 0.01;

int record_number(const PDEData& p, const Transfer& J) {
  for (int i = 1; i <= p.transfers.count(); ++i)
    if (p.transfers.at(i) == &J) return i;
  return 0;
}

// Variable k of the file against variable k of the problem: the same name, and a field in
// both or a global in both.
bool same_variable(const PDEData& p, const Transfer& J, int k) {
  if (k > J.varnames.length() || k > J.isfieldvar.length) return false;
  const VariableRecord& v = p.variables[k];
  if (J.varnames[k].compare_text(v.name.c_str()) != 0) return false;
  return (J.isfieldvar[k] != 0) == (v.is_global == 0);
}

}  // namespace

void InitialVal::importvars(PDEData& p, Evaluator& E, const Transfer& J) {
  TRACE_ROUTINE("InitialVal::importvars");
  const int nf = p.variable_count, total = nf + p.global_count;
  if (!J.loaded || J.nvars != total) Parse_Error(J.location, variable_mismatch_text);
  for (int k = 1; k <= total; ++k)
    if (!same_variable(p, J, k)) Parse_Error(J.location, variable_mismatch_text);
  const int index = record_number(p, J);
  if (index == 0) Parse_Error(J.location, variable_mismatch_text);

  SolutionSet& u = *p.current_solution;
  if (p.global_count > 0 && u.global_values.length < p.global_count) u.global_values.resize(p.global_count, 0);
  for (int g = 1; g <= p.global_count; ++g) u.global_values[g] = nf + g <= J.gdata.length ? J.gdata[nf + g] : 0;

  if (nf > 0 && p.mesh) {
    treeVECTOR2 none;
    treeVECTOR fields;
    fields.create(nf);
    for (int v = 1; v <= nf; ++v) {
      Tree* leaf = Tree::make(static_cast<int>(treeop::xferval), J.location);
      leaf->index = index;
      leaf->idat = v;
      fields.set(v, leaf);
    }
    initial_projection::Projection values{&none, &fields, false, std::vector<uint8_t>(nf + 1, 1)};
    initial_projection::project(p, E, values, u.nodal);
    // The file holds no rates: every variable starts with the projection of zeros.
    initial_projection::Projection rates{&none, &fields, false, std::vector<uint8_t>(nf + 1, 0)};
    if (u.nodal_rates.length < nf) u.nodal_rates.Resize(nf, nf);
    initial_projection::project(p, E, rates, u.nodal_rates);
  }
  // The continuation starts at the file's time. The file holds one time level, so the
  // start-up begins again from a single level as at a run's start: its first step is the
  // step the file's run would have tried next (chosen with two levels of history) cut by
  // RESTART_DTCUT, 0.01 unless selected; a DELTAT of the script takes precedence.
  if (J.time_given) {
    // A file at or past the end time leaves nothing to run: a step would go beyond the end.
    if (!(J.time < p.end_time)) {
      char text[160];
      std::snprintf(text, sizeof text, InitialVal::restart_past_end_text, J.time, p.end_time);
      Parse_Error(J.location, text);
    }
    p.start_time = J.time;
  }
  import_histories(p, J);
  const double cut = p.settings.RESTART_DTCUT > 0 ? p.settings.RESTART_DTCUT : default_restart_cut;
  if (J.deltat_given && J.deltat > 0 && !(p.initial_time_step > 0)) p.initial_time_step = cut * J.deltat;
  p.current_time = p.start_time;
}

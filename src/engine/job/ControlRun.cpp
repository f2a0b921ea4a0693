// The run stage: prepares the gridded and analysed problem for one solve (histories across a
// re-definition, reconnection switches, materials, the stage's order, error estimate and
// rules, initial values, the optional initial plots) and runs exactly one solver.
#include <cstdio>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Region.h"
#include "expr/ThreadWorkspace.h"
#include "job/Control.h"
#include "job/JobState.h"
#include "job/PDEThread.h"
#include "mesh/CompMesh.h"
#include "plot/DoPlot.h"
#include "plot/Plot.h"
#include "plot/PlotList.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "solve/CGSolve.h"
#include "solve/InitialVal.h"
#include "solve/SolveDrivers.h"
#include "symbolic/Formulas.h"

namespace {

constexpr const char* pause_title = "PAUSE";
constexpr const char* console_run_mark = "<00>";

// The five reconnection switches of a region (split, swap, insert, purge, recenter): its own
// RECONNECT clause, else the script's global one.
void region_switches(const PDEData& p, int region, uint8_t out[5]) {
  const SelectorSettings& s = p.settings;
  auto own = s.region_adjust.find(region);
  const std::array<uint8_t, 6>& passes = own != s.region_adjust.end() ? own->second : s.adjust;
  out[0] = passes[SelectorSettings::split_pass];
  out[1] = passes[SelectorSettings::swap_pass];
  out[2] = passes[SelectorSettings::insert_pass];
  out[3] = passes[SelectorSettings::purge_pass];
  out[4] = passes[SelectorSettings::recenter_pass];
}

void reconnection_switches(PDEData* p) {
  p->any_insert = p->any_purge = p->any_split = p->any_swap = 0;
  const int n = p->region_count;
  LVector* vectors[5] = {&p->splitlegs, &p->swaplegs, &p->insertnodes, &p->purgenodes,
                         &p->recenternodes};
  for (LVector* v : vectors) {
    v->resize(n, 0);
    for (int i = 1; i <= n; ++i) (*v)[i] = 0;
  }
  p->anyreconnect.resize(n, 0);
  for (int i = 1; i <= n; ++i) p->anyreconnect[i] = 0;
  if (!p->reconnect) return;
  uint8_t* flags[5] = {&p->any_split, &p->any_swap, &p->any_insert, &p->any_purge, &p->any_recenter};
  for (int i = 1; i <= n; ++i) {
    uint8_t on[5];
    region_switches(*p, i, on);
    int any = 0;
    for (int k = 0; k < 5; ++k) {
      (*vectors[k])[i] = on[k];
      if (on[k]) *flags[k] = 1;
      any |= on[k];
    }
    p->anyreconnect[i] = any;
  }
}

// Each cell's material from its region.
void refresh_materials(PDEData* p) {
  Domain* domain = p->domain;
  CompMesh* mesh = p->mesh;
  if (!domain || !mesh || !domain->regions) return;
  domain->sort_materials(p->formulas ? &p->formulas->params : nullptr);
  const RegionList& regions = *domain->regions;
  mesh->cellmat.resize(mesh->ncells, 0);
  for (int c = 1; c <= mesh->ncells && c <= mesh->cellreg.length; ++c) {
    const int r = mesh->cellreg[c];
    mesh->cellmat[c] = r >= 1 && r <= regions.count ? regions[r].material : 0;
  }
}

// The initial monitors and plots of a DBINIT run, with their pauses (none in the console).
void show_initial(PDEData* p, const char* monitors_text, const char* plots_text) {
  DoPlot::show_monitors(*p, p->monitors, 0);
  // Code 1: a quiet or batch run goes on without waiting.
  if (!p->console) p->pause_quit(monitors_text, 1);
  DoPlot::show_plots(*p, p->plots);
  if (!p->console) p->pause_quit(plots_text, 1);
}

// The console's start of a solve: the run mark and the first progress dot.
void console_start(PDEData* p) {
  if (!p->console) return;
  fputs(console_run_mark, stdout);
  p->grid_dots = 1;
  fputc('.', stdout);
  fflush(stdout);
}

}  // namespace

namespace Control {

int do_runjob(PDEData* p) {
  TraceGuard trace(find_thread_record(-1), "Control::do_runjob");
  PDEThread* job = p->thread;
  // The job thread's evaluators (the solvers' and the assembly's, whose workers find the
  // problem through them) are bound to the record's slot.
  ThreadWorkspace& workspace = ThreadWorkspace::of_thread(-1);
  if (p->handle && workspace.problem != p->handle) workspace.bind(p->handle);
  if ((p->STAGEGRID || p->stage_time) && p->stage > 1 && job && p->plot_list)
    Plot::restore_histories(*p->plot_list, job->saved_histories, p->stage_histories);
  if (p->mesh) p->mesh->reconnect = p->reconnect;
  p->all_active = p->has_explicit ? 0 : !p->has_inactive;
  reconnection_switches(p);
  refresh_materials(p);
  // The stage's order; the previous stage's solution continues in a new basis.
  const int previous = p->working_order;
  check_select_override(p);
  p->working_order = order_selection(p);
  if (p->working_order != previous && p->mesh) {
    const BasisDescriptor* old_basis = p->mesh->basis;
    p->mesh->set_basis(p->dimension, p->working_order, p->geometric_order);
    if (p->stage > 1) p->mesh->convert_coefficients(old_basis, p->mesh->basis);
    // The link lists carry each variable's node count, and the tabulated conditions and the
    // active map the old layout: all are made again for the new basis.
    ulinks(p);
    p->bc_tabulated = 0;
    p->active_mapped = 0;
  }
  if (p->error_kind == PDEData::error_unset)
    p->error_kind = p->working_order <= 2 ? PDEData::linear_error : PDEData::curvature_error;
  set_quadratures(p);
  // Time-dependent runs keep the split history, by which refined cells merge back later.
  if (p->time_dependent && p->mesh) p->mesh->time_dependent = p->mesh->splithistory = 1;
  InitialVal::initial_val(*p, p->start_time);
  const int dbinit = p->settings.getdbflag("INIT", p->stage);
  if (dbinit >= 1) show_initial(p, "Initial VALUE Monitors", "Initial VALUE Plots");
  if (dbinit > 2) {
    if (!p->console && !p->quiet) Dialog::askok(nullptr, pause_title, dbinit_ends_run);
    return PDESolved;
  }
  apply_loads(p, base_loads);
  apply_loads(p, select_loads);
  if (p->time_dependent) {
    if (!p->initial_groups.empty()) {
      // The initial equations are solved with the INITIAL SELECT values, the run with the
      // script's own again.
      p->solving_initial = 1;
      apply_loads(p, initial_loads);
      log_options(p);
      CGSolve::ss_shell(*p, p->initial_groups, true);
      p->solving_initial = 0;
      if (dbinit >= 1) show_initial(p, "Initial EQUATION Monitors", "Initial EQUATION Plots");
    }
    apply_loads(p, base_loads);
    apply_loads(p, select_loads);
    log_options(p);
    return TimeSolve::evolve(p);
  }
  if (p->settings.MODES > 0) {
    console_start(p);
    log_options(p);
    // Complex variables need the complex reduced problem; FORCE_RGG asks for the real one.
    bool complex_variables = false;
    for (int v = 1; v <= p->variables.count(); ++v) complex_variables = complex_variables || p->variables[v].complex;
    return complex_variables && !p->settings.FORCE_RGG ? Eigensol::complex_eigen(p) : Eigensol::real_eigen(p);
  }
  console_start(p);
  log_options(p);
  return CGSolve::ss_shell(*p, p->equation_groups, false);
}

}  // namespace Control

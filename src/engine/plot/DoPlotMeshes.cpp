// The plot-mesh preparation of a plot pass: the bases listed by get_mesh_list are built
// before any plot is drawn, in parallel on the job's worker team (one base per work item,
// each worker with its own evaluator) or one after another on the job thread, each then
// free to run its copy and split on the team.
#include "base/RTException.h"
#include "base/ServiceThreadVector.h"
#include "base/TraceGuard.h"
#include "mesh/CompMesh.h"
#include "plot/DoPlot.h"
#include "plot/Plot.h"
#include "plot/PlotBase.h"
#include "plot/PlotList.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"

namespace {

// From this many bases on, each base is built on a worker of its own.
constexpr int bases_per_worker_build = 3;

// Builds entry i of the build list with the evaluator. Each base appears once in the list,
// so each base is written by one thread only.
void build_entry(PDEData& problem, int i, Evaluator* eval, ThreadIndex index) {
  const int number = problem.mesh_bases[i];
  if (!problem.plotbase_list || number < 1 || number > problem.plotbase_list->count) return;
  PlotBase* base = (*problem.plotbase_list)[number];
  if (!base) return;
  base->threadindex = index;
  base->plotlink = nullptr;
  if (problem.mesh_base_plots[i].length >= 1 && problem.plot_list) {
    const int p = problem.mesh_base_plots[i][1];
    if (p >= 1 && p <= problem.plot_list->count) base->plotlink = (*problem.plot_list)[p];
  }
  if (problem.mesh_dims[i] == 2)
    base->validate_plotmesh(*problem.mesh, eval);
  else
    base->validate_1d_plotmesh(*problem.mesh, eval);
}

// A borrowed evaluator, given back on every way out.
struct Borrowed {
  Evaluator* eval;
  Borrowed(PDEData& p, ThreadIndex index)
      : eval(Evaluator::get_mesh_evaluator(*p.mesh, p.current_solution, index, p.current_time)) {}
  ~Borrowed() { Evaluator::release_evaluator(eval); }
  Borrowed(const Borrowed&) = delete;
  Borrowed& operator=(const Borrowed&) = delete;
};

// The team lent to every base of the build list while they are built on the job thread,
// taken back on every way out.
class LentTeam {
public:
  LentTeam(PDEData& p, ServiceThreadVector* team) : problem_(p) { lend(team); }
  ~LentTeam() { lend(nullptr); }
  LentTeam(const LentTeam&) = delete;
  LentTeam& operator=(const LentTeam&) = delete;

private:
  void lend(ServiceThreadVector* team) {
    for (int i = 1; i <= problem_.mesh_bases.length; ++i) {
      const int number = problem_.mesh_bases[i];
      if (problem_.plotbase_list && number >= 1 && number <= problem_.plotbase_list->count &&
          (*problem_.plotbase_list)[number])
        (*problem_.plotbase_list)[number]->build_team = team;
    }
  }
  PDEData& problem_;
};

}  // namespace

namespace DoPlot {

void plotbasethread(void* data, int first, int last, int, ThreadIndex index) {
  TRACE_ROUTINE("DoPlot::plotbasethread");
  PDEData& problem = *static_cast<PDEData*>(data);
  if (!problem.mesh) return;
  Borrowed borrowed(problem, index);
  for (int i = first; i <= last; ++i) build_entry(problem, i, borrowed.eval, index);
}

void build_mesh_list(PDEData& problem, ServiceThreadVector* team, Evaluator* eval) {
  TRACE_ROUTINE("DoPlot::build_mesh_list");
  const int n = problem.mesh_bases.length;
  if (n == 0 || !problem.mesh) return;
  // The point finder of the computational mesh is built here, once, so that no two workers
  // build it at the same time; only windowed 2D bases look points up.
  bool windows = false;
  for (int i = 1; i <= n; ++i) {
    const int number = problem.mesh_bases[i];
    const PlotBase* base = problem.plotbase_list && number >= 1 && number <= problem.plotbase_list->count
                               ? (*problem.plotbase_list)[number]
                               : nullptr;
    if (base && problem.mesh_dims[i] == 2 && (base->zoomed || base->framed)) windows = true;
  }
  if (windows) problem.mesh->finder.build_finder(*problem.mesh, "map_2dplot_cells");
  // Many bases keep the workers busy one base each; fewer are built one after another here,
  // each copying and splitting its mesh on the whole team, which measured faster for two.
  const bool teamed = team && team->count() > 1;
  if (teamed && n >= bases_per_worker_build) {
    team->sequential_service(plotbasethread, &problem, n, "plotbasethread");
    return;
  }
  const LentTeam lent(problem, teamed ? team : nullptr);
  RTException last;
  bool failed = false;
  for (int i = 1; i <= n; ++i) {
    try {
      if (eval)
        build_entry(problem, i, eval, trace_record->index);
      else
        plotbasethread(&problem, i, i, 0, trace_record->index);
    } catch (const RTException& e) {
      // A stop request or a signal ends the pass at once; other failures wait their turn.
      if (e.category() == stop_now || e.category() > stop_parse) throw;
      last = e;
      failed = true;
    }
  }
  if (failed) throw last;
}

}  // namespace DoPlot

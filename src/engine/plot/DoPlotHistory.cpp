// History points: at each new time or stage end the values of every history's expressions
// are gathered, at its AT points or as global values, and appended to the history's value
// vectors with the abscissa. Drawing a history later only shows what was gathered here.
#include <cstdio>
#include <string>
#include <vector>

#include "base/Mutex.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "eval/CellElement.h"
#include "eval/Fit.h"
#include "eval/SolutionSet.h"
#include "mesh/CompMesh.h"
#include "plot/DoPlot.h"
#include "plot/HistoryPlot.h"
#include "plot/PlotList.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/NotBuilt.h"
#include "problem/PDEData.h"

namespace {
constexpr double locate_tolerance = 0.01;

// Appends v to group g, item i of a history's value vectors (grown as needed).
void append(DVector3& groups, int g, int i, double v) {
  if (groups.length < g) groups.Resize(g, g);
  DVector2& items = groups[g];
  if (items.length < i) items.Resize(i, i);
  items[i].push(v);
}

constexpr const char* failed_value_entry =
    "HISTORY %s: the value of %s at %s failed at %g (%s); 0 is stored for it\n";
constexpr const char* failed_value_warning =
    "A HISTORY value could not be evaluated and is stored as 0 (see the log)";

// Where a value is gathered: "(x,y)" of an AT point, or "the domain" for a global value.
std::string place_text(int point, const DPoint3& at, int dimension) {
  if (point < 1) return "the domain";
  char text[160];
  if (dimension >= 3)
    std::snprintf(text, sizeof text, "(%g,%g,%g)", at.x, at.y, at.z);
  else if (dimension == 2)
    std::snprintf(text, sizeof text, "(%g,%g)", at.x, at.y);
  else
    std::snprintf(text, sizeof text, "(%g)", at.x);
  return text;
}

// A value of one history expression. An evaluation error stores 0 so the series stays whole,
// and the history's first such failure in the run is logged with the expression, the point
// and the abscissa, and warned once, so that a 0 on the curve is never taken for a value.
double value_of(Evaluator& ev, const Tree* tree, HistoryPlot& h, int k, const std::string& place, double x) {
  if (!tree) return 0;
  try {
    return ev.eval_root(tree);
  } catch (const RTException& e) {
    // Evaluation errors (run and located script errors) give 0; stop requests and features
    // not built leave (a 0 would be a wrong value, not a missing one).
    if ((e.category() != stop_exec && e.category() != stop_parse) || NotBuilt::raised(e)) throw;
    if (!h.failure_noted) {
      h.failure_noted = 1;
      const char* title = h.titles.length() >= 1 ? h.titles[1].c_str() : "";
      const char* name = k >= 1 && k <= h.expr_names.length() ? h.expr_names[k].c_str() : "the abscissa";
      if (ThreadRecord* r = find_thread_record(-1); r && r->log_file) {
        std::fprintf(r->log_file, failed_value_entry, title, name, place.c_str(), x,
                     e.message() ? e.message() : "");
        std::fflush(r->log_file);
      }
      PDEData* p = ev.pde();
      if (!(p && p->quiet)) Dialog::warning(nullptr, "Varnoke", failed_value_warning);
    }
    return 0;
  }
}

const Tree* region_tree(const Plot& plot, int k, int region) {
  if (k >= 1 && k <= plot.region_exprs.length) {
    const treeVECTOR& row = plot.region_exprs[k];
    if (region >= 1 && region <= row.length && row[region]) return row[region];
    if (row.length >= 1 && row[1]) return row[1];
  }
  return k >= 1 && k <= plot.exprs.length ? plot.exprs[k] : nullptr;
}

// A history over the modes reads mode m's values on its eigenvector (the eigenvalue through
// the current mode); the evaluator and the current mode are put back afterwards.
class ModeBinding {
public:
  ModeBinding(PDEData& p, Evaluator& ev, double x) : p_(p), ev_(ev), set_(ev.solution), mode_(p.current_mode), x_(x) {}
  ~ModeBinding() { restore(); }
  ModeBinding(const ModeBinding&) = delete;
  ModeBinding& operator=(const ModeBinding&) = delete;
  void bind(int m) {
    p_.current_mode = m;
    ev_.set_solution(p_.eigu && m <= p_.eigu->count ? &(*p_.eigu)[m] : set_, x_);
  }
  void restore() {
    ev_.set_solution(set_, x_);
    p_.current_mode = mode_;
  }

private:
  PDEData& p_;
  Evaluator& ev_;
  SolutionSet* set_;
  int mode_;
  double x_;
};

void gather(PDEData& p, HistoryPlot& h, Evaluator& ev, char kind, double x) {
  ModeBinding modes_bound(p, ev, x);
  if (h.fits.length > 0) {
    std::vector<int> items;
    for (int i = 1; i <= h.fits.length; ++i) items.push_back(h.fits[i]);
    Fit::validate_fits(p, items, ev, false);
  }
  const int n = h.exprs.length, points = h.at_points.length;
  const int modes = p.settings.MODES > 0 ? p.settings.MODES : 1;
  if (points > 0 && p.mesh) {
    CompMesh& M = *p.mesh;
    M.finder.build_finder(M, "DoPlot");
    ev.set_mesh(M);
    const int per_point = h.mode_history == 1 ? modes : n;
    for (int j = 1; j <= points; ++j) {
      const DPoint3 at = h.at_position(j, &ev);
      const std::string place = place_text(j, at, p.dimension);
      int c = M.finder.find_cell(M, *ev.point, at, true, 0, locate_tolerance);
      if (c < 0) c = -c;
      const int region = c > 0 ? ev.cell->region : 0;
      for (int k = 1; k <= per_point; ++k) {
        if (h.mode_history == 1) modes_bound.bind(k);
        const int e = h.mode_history == 1 ? 1 : k;
        append(h.history_values, k, j, c > 0 ? value_of(ev, region_tree(h, e, region), h, e, place, x) : 0);
      }
    }
  } else {
    const int per_expr = h.mode_history == 2 ? modes : 1;
    for (int k = 1; k <= n; ++k) {
      const Tree* tree = region_tree(h, k, 1);
      ev.cell->cell = 0;  // a global value: no current cell
      for (int m = 1; m <= per_expr; ++m) {
        if (h.mode_history == 2) modes_bound.bind(m);
        append(h.history_values, k, m, value_of(ev, tree, h, k, "the domain", x));
      }
    }
  }
  modes_bound.restore();
  if (h.has_versus_expr)
    h.abscissa_values.push(value_of(ev, h.versus_expr, h, 0, "the domain", x));
  else if (kind == 'S')
    h.abscissa_values.push(x);
}
}  // namespace

void DoPlot::history_point(PDEData& problem, SolutionSet* set, Evaluator& ev, char kind, double x) {
  TraceGuard trace(find_thread_record(-1), "DoPlot::history_point");
  ev.set_solution(set, x);
  if (problem.histories.length == 0 || !problem.plot_list) return;
  Locker hold(problem.plot_lock, "history_point", find_thread_record(-1)->index);
  if (kind == 'T') problem.history_times.push_back(x);
  const PlotList& list = *problem.plot_list;
  for (int i = 1; i <= problem.histories.length; ++i) {
    const int index = problem.histories[i];
    auto* h = index >= 1 && index <= list.count ? dynamic_cast<HistoryPlot*>(list[index]) : nullptr;
    if (h && h->abscissa_kind == kind) gather(problem, *h, ev, kind, x);
  }
}

// The histories a RESTART file carries, given back to the continued time run: the file's
// history times before its own time, and each time history's gathered series when the
// script's history has the same values and points (by name). The continued run records its
// start itself and appends from there, so a history drawn at its end covers both runs.
#include <cstddef>
#include <string>

#include "base/TraceGuard.h"
#include "plot/HistoryFill.h"
#include "plot/HistoryPlot.h"
#include "plot/PlotList.h"
#include "problem/PDEData.h"
#include "problem/Transfer.h"
#include "solve/InitialVal.h"

namespace {

// Whether history h of the file (0-based) has the script history's values and points.
bool same_history(const HistoryPlot& plot, const Transfer& J, size_t h) {
  if (h >= J.funtext.size() || h >= J.attext.size() || h >= J.histdat.size()) return false;
  const auto& names = J.funtext[h];
  const auto& points = J.attext[h];
  if (static_cast<int>(names.size()) != plot.exprs.length || static_cast<int>(points.size()) != plot.at_points.length)
    return false;
  for (size_t g = 0; g < names.size(); ++g)
    if (static_cast<int>(g) + 1 > plot.expr_names.length() || names[g] != plot.expr_names[static_cast<int>(g) + 1].c_str())
      return false;
  for (size_t j = 0; j < points.size(); ++j)
    if (static_cast<int>(j) + 1 > plot.at_names.length() || points[j] != plot.at_names[static_cast<int>(j) + 1].c_str())
      return false;
  return true;
}

}  // namespace

int InitialVal::import_histories(PDEData& p, const Transfer& J) {
  TRACE_ROUTINE("InitialVal::import_histories");
  if (!p.plot_list || p.histories.length == 0 || J.history_times.empty()) return 0;
  // The points before the file's time: its last point is the continued run's first one.
  size_t kept = 0;
  while (kept < J.history_times.size() && (!J.time_given || J.history_times[kept] < J.time)) ++kept;
  if (kept == 0) return 0;
  const PlotList& list = *p.plot_list;
  int given = 0;
  size_t h = 0;  // the file's histories are in the order of the history list
  for (int i = 1; i <= p.histories.length; ++i, ++h) {
    HistoryPlot* plot = history_at(list, p.histories[i]);
    if (!plot || plot->abscissa_kind == 'S' || plot->mode_history != 0 || plot->has_versus_expr) continue;
    if (!same_history(*plot, J, h)) continue;
    const int values = plot->exprs.length, series = history_series(*plot);
    bool whole = true;
    for (int g = 1; g <= values && whole; ++g)
      for (int s = 1; s <= series && whole; ++s)
        whole = J.histdat[h][static_cast<size_t>(g - 1)][static_cast<size_t>(s - 1)].size() >= kept;
    if (!whole) continue;
    refill_history(*plot, [&](int g, int s, DVector& out) {
      const std::vector<double>& in = J.histdat[h][static_cast<size_t>(g - 1)][static_cast<size_t>(s - 1)];
      for (size_t k = 0; k < kept; ++k) out.push(in[k]);
    });
    ++given;
  }
  if (given > 0) p.history_times.assign(J.history_times.begin(), J.history_times.begin() + static_cast<std::ptrdiff_t>(kept));
  return given;
}

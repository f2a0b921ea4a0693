// History plots continued across a mesh import: the file's history times become the
// problem's, each history plot takes the series of the file record written for it, and a plot
// the file has no record for starts at the file's time with zero entries, so that every
// history holds one entry per recorded time.
#include <strings.h>

#include <cstddef>
#include <string>
#include <vector>

#include "base/TraceGuard.h"
#include "meshgen/MeshImport.h"
#include "plot/HistoryFill.h"
#include "plot/HistoryPlot.h"
#include "plot/PlotList.h"
#include "problem/PDEData.h"
#include "problem/Transfer.h"

namespace {

// Times below this are unset (the single-precision 1e37 marks them).
constexpr double unset_time = -0.5 * 1e37;

bool same_time(double a, double b) { return a == b || (a < unset_time && b < unset_time); }

// The plot's names against a record's, without regard to case.
bool same_names(const BStringVector& mine, const std::vector<std::string>& theirs) {
  for (size_t k = 0; k < theirs.size(); ++k) {
    const int i = static_cast<int>(k) + 1;
    if (i > mine.length() || strcasecmp(mine[i].c_str(), theirs[k].c_str()) != 0) return false;
  }
  return true;
}

// Whether file record h (0-based) was written for the plot.
bool agrees(const HistoryPlot& plot, const Transfer& J, size_t h) {
  if (static_cast<int>(J.funtext[h].size()) != plot.exprs.length) return false;
  if (h >= J.attext.size() || static_cast<int>(J.attext[h].size()) != plot.at_points.length) return false;
  for (const std::vector<double>& w : J.history_windows)
    if (h >= w.size()) return false;
  if (!same_time(J.history_windows[0][h], plot.history_start)) return false;
  if (J.history_windows[1][h] != plot.history_window || J.history_windows[2][h] != plot.history_from ||
      J.history_windows[3][h] != plot.history_to)
    return false;
  if (plot.has_versus_expr && (h >= J.vstext.size() || J.vstext[h].empty())) return false;
  return same_names(plot.expr_names, J.funtext[h]) && same_names(plot.at_names, J.attext[h]);
}

}  // namespace

bool MeshImport::match_history(HistoryPlot& plot, const Transfer& J) {
  TRACE_ROUTINE("MeshImport::match_history");
  const size_t records = J.histdat.size() < J.funtext.size() ? J.histdat.size() : J.funtext.size();
  for (size_t h = 0; h < records; ++h) {
    if (!agrees(plot, J, h)) continue;
    if (plot.has_versus_expr && h < J.histaxis.size()) {
      plot.abscissa_values.length = 0;
      for (const double x : J.histaxis[h]) plot.abscissa_values.push(x);
    }
    refill_history(plot, [&](int g, int s, DVector& out) {
      const auto& group = J.histdat[h][static_cast<size_t>(g - 1)];
      if (static_cast<size_t>(s) <= group.size())
        for (const double v : group[static_cast<size_t>(s - 1)]) out.push(v);
    });
    if (h < J.history_sequences.size()) plot.sequence = J.history_sequences[h];
    return true;
  }
  return false;
}

void MeshImport::match_histories(PDEData& p, const Transfer& J) {
  TRACE_ROUTINE("MeshImport::match_histories");
  p.history_times = J.history_times;
  if (!p.plot_list) return;
  const PlotList& list = *p.plot_list;
  const int times = static_cast<int>(J.history_times.size());
  for (int i = 1; i <= p.histories.length; ++i) {
    HistoryPlot* plot = history_at(list, p.histories[i]);
    if (!plot || match_history(*plot, J)) continue;
    // A history the file did not carry: zeros at the recorded times, shown from the file's time.
    if (J.time_given) plot->history_start = J.time;
    refill_history(*plot, [&](int, int, DVector& out) {
      for (int t = 1; t <= times; ++t) out.push(0.0);
    });
    if (plot->has_versus_expr) {
      plot->abscissa_values.length = 0;
      for (int t = 1; t <= times; ++t) plot->abscissa_values.push(0.0);
    }
  }
}

// Looking up history plots and refilling their gathered series.
#include "plot/HistoryFill.h"

#include "plot/HistoryPlot.h"
#include "plot/PlotList.h"

// Finds a history plot by its list position and refills its values, one series per expression and
// AT point.
HistoryPlot* history_at(const PlotList& list, int index) {
  return index >= 1 && index <= list.count ? dynamic_cast<HistoryPlot*>(list[index]) : nullptr;
}

int history_series(const HistoryPlot& plot) { return plot.at_points.length > 0 ? plot.at_points.length : 1; }

// With two expressions and three AT points, fill runs six times: (1,1), (1,2), (1,3), then (2,1)
// onward.
void refill_history(HistoryPlot& plot, const std::function<void(int g, int s, DVector& out)>& fill) {
  const int values = plot.exprs.length, series = history_series(plot);
  plot.history_values.Resize(values, values);
  for (int g = 1; g <= values; ++g) {
    plot.history_values[g].Resize(series, series);
    for (int s = 1; s <= series; ++s) {
      DVector& out = plot.history_values[g][s];
      // Old values are dropped here, so fill can simply append.
      out.length = 0;
      fill(g, s, out);
    }
  }
}

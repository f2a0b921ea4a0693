// Shared steps for giving history plots their gathered values from elsewhere (an imported
// mesh file, a restart file): finding them in the plot list and refilling their series.
#pragma once

#include <functional>

class DVector;
class HistoryPlot;
class PlotList;

// The history plot at position index of the list; null when the position is outside the list
// or holds another kind of plot.
HistoryPlot* history_at(const PlotList& list, int index);

// Series per value: one per AT point, or one when there are none.
int history_series(const HistoryPlot& plot);

// Sizes the plot's gathered values to its expressions by its series, and fills each series,
// emptied first, by fill(g, s, out) (both counted from 1).
void refill_history(HistoryPlot& plot, const std::function<void(int g, int s, DVector& out)>& fill);

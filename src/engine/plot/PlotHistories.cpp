// Saving the stage histories' values before the problem record is rebuilt between stages, and
// putting them back into the new record's history plots.
#include "base/TraceGuard.h"
#include "plot/HistoryPlot.h"
#include "plot/HistorySave.h"
#include "plot/Plot.h"
#include "plot/PlotList.h"
#include "problem/FrontEnd.h"

namespace {
const char* const inconsistent_restore = "Inconsistent History Restore";

// Each key packs the history's position (high 16 bits), the group (bits 8-15) and the item
// (bits 0-7) of one value vector.
int key_of(int position, int group, int item) { return position * 65536 + group * 256 + item; }

// The plot at history position i, null when the position or its plot index is out of range.
Plot* history_at(const PlotList& list, const LVector& stage_histories, int i) {
  if (i < 1 || i > stage_histories.length) return nullptr;
  const int index = stage_histories[i];
  return index >= 1 && index <= list.count ? list[index] : nullptr;
}
}  // namespace

void Plot::save_histories(const PlotList& list, HistorySave& save,
                          const LVector& stage_histories) {
  TRACE_ROUTINE("Plot::save_histories");
  if (list.count == 0 || stage_histories.length == 0) return;
  const int n = stage_histories.length;
  save.keys.resize(0, -1);
  save.values.Release(true);
  save.abscissas.Release(true);
  save.abscissas.Resize(n, n);
  save.sequences.resize(n, -1);
  for (int i = 1; i <= n; ++i) {
    Plot* plot = history_at(list, stage_histories, i);
    save.sequences[i] = plot ? plot->sequence : 0;
    auto* history = dynamic_cast<HistoryPlot*>(plot);
    if (!history || history->kind != kind_history) continue;
    save.abscissas[i].copy(history->abscissa_values);
    const DVector3& groups = history->history_values;
    for (int g = 1; g <= groups.length; ++g)
      for (int k = 1; k <= groups[g].length; ++k) {
        save.keys.push(key_of(i, g, k));
        const int slot = save.values.length + 1;
        if (slot > save.values.limit()) save.values.Resize(slot, save.values.limit() + 8);
        save.values.length = slot;
        save.values[slot].copy(groups[g][k]);
      }
  }
}

void Plot::restore_histories(PlotList& list, const HistorySave& save,
                             const LVector& stage_histories) {
  TRACE_ROUTINE("Plot::restore_histories");
  const int n = stage_histories.length;
  // Check everything first, so that a script whose histories changed between stages is
  // refused before any plot is touched.
  if (n > save.sequences.length) Exec_Error(inconsistent_restore);
  for (int i = 1; i <= n; ++i)
    if (!history_at(list, stage_histories, i)) Exec_Error(inconsistent_restore);
  for (int j = 1; j <= save.keys.length; ++j) {
    const int key = save.keys[j];
    const int position = key / 65536;
    auto* history = dynamic_cast<HistoryPlot*>(history_at(list, stage_histories, position));
    if (!history || history->kind != kind_history || position > save.abscissas.length ||
        j > save.values.length || (key % 65536) / 256 < 1 || key % 256 < 1)
      Exec_Error(inconsistent_restore);
  }
  for (int i = 1; i <= n; ++i) history_at(list, stage_histories, i)->sequence = save.sequences[i];
  for (int j = 1; j <= save.keys.length; ++j) {
    const int key = save.keys[j];
    const int position = key / 65536, group = (key % 65536) / 256, item = key % 256;
    auto* history = static_cast<HistoryPlot*>(history_at(list, stage_histories, position));
    history->sequence = save.sequences[position];
    DVector3& groups = history->history_values;
    if (groups.length < group) groups.Resize(group, group);
    if (groups[group].length < item) groups[group].Resize(item, item);
    groups[group][item].copy(save.values[j]);
    history->abscissa_values.copy(save.abscissas[position]);
  }
}

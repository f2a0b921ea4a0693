// The plot list: growth by 32 slots with stable indices, and deletion of every plot it holds.
#include "plot/PlotList.h"

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "plot/Plot.h"
#include "plot/PlotBase.h"
#include "plot/PlotTimeList.h"
#include "plot/SlotArray.h"
#include "problem/PDEData.h"

PlotList::PlotList() { thread_index = static_cast<int16_t>(current_thread_index(-1)); }

// A list that never grew has a null array, for which delete[] does nothing; the same holds for a
// null slot in the loop.
PlotList::~PlotList() {
  if (capacity > 0)
    for (int i = 1; i <= count; ++i) delete items[i];
  delete[] items;
  items = nullptr;
  count = capacity = 0;
}

// Returns the plot's index, which starts at 1. With count and capacity both 32, the array first
// grows to 64 and the plot lands in slot 33. The list deletes the plot later, so the caller must
// not.
int Plot::push(PlotList& list, Plot* plot) {
  TRACE_ROUTINE("Plot::push");
  if (list.count >= list.capacity) resize(list, list.count, list.capacity + 32);
  list.items[++list.count] = plot;
  return list.count;
}

void Plot::resize(PlotList& list, int new_count, int new_capacity) {
  TRACE_ROUTINE("Plot::resize");
  // Never fewer slots than the list has, so no plot is dropped.
  resize_slots(list.items, list.count, list.capacity, new_count, new_capacity);
}

// The deletes stand here because both classes are fully defined; deleting through a mere forward
// declaration would not run the destructors.
void PlotListRelease::operator()(PlotList* list) const { delete list; }
void PlotListRelease::operator()(Plot* plot) const { delete plot; }

// The item points into the plot's own members, so it must not outlive the plot. A bad index or an
// empty slot gives a default item.
PlotItem PlotList::plot_item(int i) {
  if (i < 1 || i > count || !items[i]) return PlotItem{};
  Plot& p = *items[i];
  return PlotItem{p.kind,           &p.exprs,   &p.region_exprs, &p.expr_complexity,
                  &p.fits,          &p.param_dependencies, &p.regional_params, &p.at_points,
                  &p.at_tags,       &p.report_exprs, &p.report_values};
}

// Without a report record, out is left as it was.
bool PlotList::report_item(PlotItem& out) {
  if (!report_record) return false;
  Plot& p = *report_record;
  out = PlotItem{p.kind,           &p.exprs,   &p.region_exprs, &p.expr_complexity,
                 &p.fits,          &p.param_dependencies, &p.regional_params, &p.at_points,
                 &p.at_tags,       &p.report_exprs, &p.report_values};
  return true;
}

void make_plot_lists(PDEData* problem) {
  if (!problem->plot_list) problem->plot_list.reset(new PlotList);
  problem->plot_items = problem->plot_list.get();
  if (!problem->plottime_list) problem->plottime_list.reset(new PlotTimeList);
  if (!problem->plotbase_list) problem->plotbase_list.reset(new PlotBaseList);
}

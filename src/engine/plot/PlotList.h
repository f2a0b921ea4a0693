// The problem's list of every plot object of its script, by plot index: the monitor, plot,
// history and export lists and the plot-time records name plots by their index here.
#pragma once

#include <cstdint>

#include "problem/PlotItems.h"

class Plot;

// Indices run from 1 and stay stable for the life of the list; the list owns its plots.
class PlotList : public PlotItems {
public:
  PlotList();
  PlotList(const PlotList&) = delete;
  PlotList& operator=(const PlotList&) = delete;
  // Deletes every plot it holds (each once), frees the array, leaves count and capacity 0.
  ~PlotList() override;

  // The analysis's view of plot i.
  int plot_count() const override { return count; }
  PlotItem plot_item(int i) override;
  // The modal SUMMARY of an eigenvalue problem, which is kept outside the list: its REPORTs
  // are analysed as the problem's report record.
  bool report_item(PlotItem& out) override;
  Plot* report_record = nullptr;  // not owned

  Plot* operator[](int i) const { return items[i]; }

  int32_t count = 0;
  int32_t capacity = 0;
  Plot** items = nullptr;  // capacity + 1 slots; slot 0 holds nothing
  int16_t thread_index = 0;
};

class PDEData;

// Gives the problem record its three plot lists (plots, plot times, plot bases) where it has
// none yet; the script front end calls it when a parse starts.
void make_plot_lists(PDEData* problem);

// What a mesher reports through: the meshing gauge (problem/Progress.h), the nodes/cells
// history plot and the node and cell lines of the job's run-status side panel. In the console
// the panel is null: the gauge keeps what it is told and the plot and lines are absent.
#pragma once

#include <cstdint>

#include "problem/FrontEnd.h"
#include "problem/Progress.h"
#include "problem/StatusPlot.h"

// The meshers' lines of the job's run-status side panel (the node and cell counts).
class MeshSidePanel {
public:
  void* panel = nullptr;  // the job's side panel; null (the console) shows nothing
  void report(int line, int64_t value) {
    if (panel) SidePanel::report(panel, line, value, false);
  }
};

struct MeshProgress {
  Progress progress;
  StatusPlot* statusplot = nullptr;  // the panel's nodes/cells plot, null without a panel
  MeshSidePanel sidepanel;

  // Binds the three to a side panel (null: none).
  void bind(void* panel) {
    sidepanel.panel = panel;
    progress.panel = panel;
    statusplot = panel ? SidePanel::plot(panel, StatusPlot::nodes_plot) : nullptr;
  }
};

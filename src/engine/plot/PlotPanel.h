// The plot panel requests of the plot passes: which group of panes the job's page shows.
// Until the desktop plot view exists these record each call as a line ("displayall",
// "displayplotgroup 1") that tests read; the console program shows no panes.
#pragma once

#include <string>
#include <vector>

class PDEData;

namespace PDEPanel {
// Shows every pane of the job (time-dependent problems: monitors and plots together).
void displayall(PDEData* problem);
// Shows one group: 0 the plots, 1 the monitors.
void displayplotgroup(PDEData* problem, int group);
// The recorded requests, oldest first, and their reset.
std::vector<std::string> panel_calls();
void clear_panel_calls();
}  // namespace PDEPanel

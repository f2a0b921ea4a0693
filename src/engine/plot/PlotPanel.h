// The plot panel requests of the plot passes: which group of panes the job's page shows.
// Each program has its own bodies (the tests record them: "displayall",
// "displayplotgroup 1" in problem/FrontEndCalls.h); the console program shows no panes.
#pragma once

class PDEData;

namespace PDEPanel {
// Shows every pane of the job (time-dependent problems: monitors and plots together).
void displayall(PDEData* problem);
// Shows one group: 0 the plots, 1 the monitors.
void displayplotgroup(PDEData* problem, int group);
// Shows a pane enlarged (slot 0: the run-status Mesh pane) without waiting for it, so a
// mesher goes on at once ("explode <slot>").
void explode(PDEData* problem, int slot);
}  // namespace PDEPanel

class Plot;
class DebugMesh;


namespace PDEPanel {
// The panes of a job's plot panel, made once per run ("createplotpanel <panes> <version>").
void createplotpanel(PDEData* problem, int panes, int version);
// Attaches the plot to the pane ("setplot <pane> <plot index>") and captions the pane
// ("setcaption <pane> <text>").
void setplot(PDEData* problem, int pane, Plot* plot);
void setcaption(PDEData* problem, int pane, const char* caption);
// The mesh-debug drawer of the job's page (the panel keeps it for the page's life); null when
// the program has no panel (the console).
DebugMesh* debugmesh(PDEData* problem);
}  // namespace PDEPanel

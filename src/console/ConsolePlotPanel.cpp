// The console's plot panel requests: the console shows no panes, so each does nothing.
#include "plot/PlotPanel.h"

namespace PDEPanel {
void displayall(PDEData*) {}
void displayplotgroup(PDEData*, int) {}
void explode(PDEData*, int) {}
void createplotpanel(PDEData*, int, int) {}
void setplot(PDEData*, int, Plot*) {}
void setcaption(PDEData*, int, const char*) {}
DebugMesh* debugmesh(PDEData*) { return nullptr; }
}  // namespace PDEPanel

// Recording bodies of the plot panel requests (see PlotPanel.h).
#include "plot/PlotPanel.h"

#include <string>

#include "problem/FrontEndCalls.h"

namespace PDEPanel {
void displayall(PDEData*) { record_front_end_call("displayall"); }
void displayplotgroup(PDEData*, int group) {
  record_front_end_call("displayplotgroup " + std::to_string(group));
}
}  // namespace PDEPanel

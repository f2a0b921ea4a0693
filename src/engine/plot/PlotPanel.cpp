// Recording bodies of the plot panel requests (see PlotPanel.h).
#include "plot/PlotPanel.h"

#include <string>

#include "plot/Plot.h"
#include "problem/FrontEndCalls.h"

namespace PDEPanel {
// The problem argument goes unused, so the recorded text does not tell which job asked.
void displayall(PDEData*) { record_front_end_call("displayall"); }
void displayplotgroup(PDEData*, int group) {
  record_front_end_call("displayplotgroup " + std::to_string(group));
}
}  // namespace PDEPanel

namespace PDEPanel {
void createplotpanel(PDEData*, int panes, int version) {
  record_front_end_call("createplotpanel " + std::to_string(panes) + " " + std::to_string(version));
}
void setplot(PDEData*, int pane, Plot* plot) {
  // A null plot is recorded as index 0, so pane 2 without a plot gives "setplot 2 0".
  record_front_end_call("setplot " + std::to_string(pane) + " " +
                        std::to_string(plot ? plot->plot_index : 0));
}
void setcaption(PDEData*, int pane, const char* caption) {
  // A null caption becomes empty text, because appending a null pointer to a std::string is
  // undefined.
  record_front_end_call("setcaption " + std::to_string(pane) + " " + (caption ? caption : ""));
}
}  // namespace PDEPanel

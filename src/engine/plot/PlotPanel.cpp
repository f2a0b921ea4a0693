// Recording bodies of the plot panel requests (see PlotPanel.h).
#include "plot/PlotPanel.h"

#include <mutex>

namespace {
std::mutex calls_lock;
std::vector<std::string>& calls() {
  static std::vector<std::string> list;
  return list;
}
void record(std::string line) {
  std::lock_guard<std::mutex> hold(calls_lock);
  calls().push_back(std::move(line));
}
}  // namespace

namespace PDEPanel {
void displayall(PDEData*) { record("displayall"); }
void displayplotgroup(PDEData*, int group) { record("displayplotgroup " + std::to_string(group)); }
std::vector<std::string> panel_calls() {
  std::lock_guard<std::mutex> hold(calls_lock);
  return calls();
}
void clear_panel_calls() {
  std::lock_guard<std::mutex> hold(calls_lock);
  calls().clear();
}
}  // namespace PDEPanel

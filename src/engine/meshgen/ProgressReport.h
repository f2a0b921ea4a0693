// The console forms of the desktop program's node/cell status plot and status side panel, with
// the meshing gauge (problem/Progress.h). The console shows none of them: each only keeps what
// it was last told, so the meshers call one interface in both programs.
#pragma once

#include <cstdint>

#include "problem/FrontEnd.h"
#include "problem/Progress.h"

class StatusPlot {
public:
  int traces() const { return 0; }  // the console has no status window
  int points(int /*trace*/) const { return 0; }
  void add_point(int /*trace*/, double /*x*/, double /*y*/) {}
  void sync() {}
};

// The meshers' lines of the job's run-status side panel (the node and cell counts).
class MeshSidePanel {
public:
  void* panel = nullptr;  // the job's side panel; null (the console) shows nothing
  void report(int line, int64_t value) {
    if (panel) SidePanel::report(panel, line, value, false);
  }
};

// What a mesher reports through.
struct MeshProgress {
  Progress progress;
  StatusPlot statusplot;
  MeshSidePanel sidepanel;
};

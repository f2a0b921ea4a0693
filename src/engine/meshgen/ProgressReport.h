// The console forms of the desktop program's node/cell status plot and status side panel, with
// the meshing gauge (problem/Progress.h). The console shows none of them: each only keeps what
// it was last told, so the meshers call one interface in both programs.
#pragma once

#include <cstdint>

#include "problem/Progress.h"

class StatusPlot {
public:
  int traces() const { return 0; }  // the console has no status window
  int points(int /*trace*/) const { return 0; }
  void add_point(int /*trace*/, double /*x*/, double /*y*/) {}
  void sync() {}
};

class MeshSidePanel {
public:
  void report(int /*line*/, int64_t /*value*/) {}
};

// What a mesher reports through.
struct MeshProgress {
  Progress progress;
  StatusPlot statusplot;
  MeshSidePanel sidepanel;
};

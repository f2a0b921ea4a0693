// The progress gauge of long engine stages (meshing, equation analysis). The console shows
// no gauge: this form only keeps what it was last told, so every stage calls one interface
// in both programs and tests can read what a stage reported.
#pragma once

#include <atomic>
#include <string>

class Progress {
public:
  // A new gauge run with its label and the count that fills it.
  void start(const char* label, int maximum) {
    ++starts;
    this->label = label ? label : "";
    this->maximum = maximum;
    steps = 0;
  }
  // One step of the current run (from any thread: plot meshes are built on the workers).
  void increment() { steps.fetch_add(1, std::memory_order_relaxed); }
  // The filled share in percent (the meshers' form).
  void update(double percent) {
    ++updates;
    last = percent;
  }

  int starts = 0;
  std::string label;
  int maximum = 0;
  std::atomic<int> steps{0};
  int updates = 0;
  double last = 0;
};

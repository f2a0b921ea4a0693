// The progress gauge of long engine stages (meshing, analysis, matrix builds, plots). One
// interface in both programs: with a side panel bound (the desktop) every call goes to that
// panel's gauge and returns once the GUI thread applied it; without one (the console, the
// tests) the gauge only keeps what it was last told. The desktop's own gauge keeps its state
// in a Progress of its own and applies the operations through `GUIprogress`.
#pragma once

#include <atomic>
#include <string>

#include "base/Mutex.h"

class Progress {
public:
  enum Op : int { op_start = 1, op_set = 2, op_add = 3, op_idle = 4, op_busy = 6, op_end_busy = 7 };

  // ---- The plain forms (engine threads).
  // A new gauge run with its label and the count that fills it; percent shows a percentage.
  void start(const char* label, int maximum, bool percent = false);
  // The count reached; skipped when it is already the count or no run is going.
  void update(int n);
  // The share reached, in percent of the maximum (the meshers' form): the count that share is.
  void update_percent(double percent);
  // n more steps (any thread); skipped when n < 1 or no run is going.
  void increment(int n = 1);
  void idle();                   // the run is over: label empty, maximum 0
  void busy(const char* label);  // a stage without a count: the gauge is left alone
  void reset();                  // ends busy

  // True when the operation changes nothing and queues no task (read without the lock).
  bool skipped(int op, int n) const;
  // Applies one operation under the gauge lock: the desktop's task body, and the unbound
  // gauge's own form. A start's n is maximum x 2 + (1 in percent mode).
  void GUIprogress(int op, const char* text, int n);

  void* panel = nullptr;  // the side panel whose gauge shows this one (desktop), else null

  // ---- The state (read by the desktop's paint under `lock`).
  Mutex lock;
  std::atomic<bool> shown{false};
  std::atomic<bool> changed{false};
  std::atomic<bool> busy_mode{true};
  bool percent_mode = false;
  bool label_changed = false;
  int shown_value = 0;
  float percentage = 0;
  std::string label;
  std::atomic<int> maximum{0};
  std::atomic<int> steps{0};  // the raw count

  // What the engine asked, for the tests: starts, and set/percent updates.
  std::atomic<int> starts{0};
  std::atomic<int> updates{0};
  double last = 0;  // the last share given to update_percent

private:
  void call(int op, const char* text, int n);
};

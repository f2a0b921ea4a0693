// The gauge's operations: the skip rules, the routing to a bound panel, and the body.
#include "problem/Progress.h"

#include <algorithm>
#include <cmath>

#include "base/ThreadTable.h"
#include "problem/FrontEnd.h"

// Applies gauge operations either to a bound side panel or to this object's own state. The start,
// update, idle, busy and reset forms go through call, which filters out operations without effect
// only when no panel is bound; increment makes that choice itself. GUIprogress changes the gauge
// under the lock, while maximum and steps are atomics so that skipped can read them without it.
bool Progress::skipped(int op, int n) const {
  const int max = maximum.load(std::memory_order_relaxed);
  if (op == op_set) return max == 0 || n == steps.load(std::memory_order_relaxed);
  if (op == op_add) return max == 0 || n < 1;
  return false;
}

void Progress::call(int op, const char* text, int n) {
  if (panel) {
    SidePanel::progress(panel, op, text, n);
    return;
  }
  if (!skipped(op, n)) GUIprogress(op, text, n);
}

void Progress::start(const char* text, int max, bool percent) {
  starts.fetch_add(1, std::memory_order_relaxed);
  // Maximum and mode travel in one integer: 50 in percent mode is sent as 101, which GUIprogress
  // splits into 101 >> 1 = 50 and 101 & 1 = 1.
  call(op_start, text, max * 2 + (percent ? 1 : 0));
}

void Progress::update(int n) {
  updates.fetch_add(1, std::memory_order_relaxed);
  call(op_set, nullptr, n);
}

void Progress::update_percent(double percent) {
  updates.fetch_add(1, std::memory_order_relaxed);
  // Recorded even when the operation below is skipped.
  last = percent;
  // A gauge started elsewhere (a bound panel's) is taken to count in percent.
  const int max = maximum.load(std::memory_order_relaxed);
  // 25 percent of a maximum of 80 gives the count 20.
  const double count = max > 0 ? percent * max / 100.0 : percent;
  call(op_set, nullptr, static_cast<int>(std::lround(count)));
}

void Progress::increment(int n) {
  if (panel) {
    SidePanel::progress(panel, op_add, nullptr, n);
    return;
  }
  if (n < 1) return;
  // With n and the maximum both tested here, skipped would have nothing left to refuse, so call is
  // bypassed.
  if (maximum.load(std::memory_order_relaxed) > 0) {
    GUIprogress(op_add, nullptr, n);
    return;
  }
  // The unbound gauge counts every step, also before a start (the tests read the count).
  steps.fetch_add(n, std::memory_order_relaxed);
}

void Progress::idle() { call(op_idle, nullptr, 0); }
void Progress::busy(const char* text) { call(op_busy, text, 0); }
void Progress::reset() { call(op_end_busy, nullptr, 0); }

void Progress::GUIprogress(int op, const char* text, int n) {
  Locker hold(this->lock, "Progress::GUIprogress", current_thread_index(-1));
  auto update_shown = [this] {
    const int max = maximum.load();
    // steps keeps the raw count and only the shown value stops at the maximum: 45 of 40 shows 40.
    // The test for max guards the division, since the maximum can drop to 0 after skipped read it
    // without the lock.
    shown_value = std::min(steps.load(), max);
    if (percent_mode && max != 0) percentage = static_cast<float>((shown_value * 100.0 + 1) / max);
    changed.store(true);
  };
  switch (op) {
    case op_start:
      label = text ? text : "";
      label_changed = true;
      shown.store(true);
      changed.store(true);
      busy_mode.store(false);
      shown_value = 0;
      percentage = 0;
      maximum.store(n >> 1);
      steps.store(0);
      percent_mode = (n & 1) != 0;
      break;
    case op_set:
      steps.store(n);
      update_shown();
      break;
    case op_add:
      steps.fetch_add(n);
      update_shown();
      break;
    case op_idle:
      changed.store(true);
      label.clear();
      label_changed = true;
      // A zero maximum makes skipped refuse later sets and adds until the next start.
      maximum.store(0);
      steps.store(0);
      shown_value = 0;
      break;
    case op_busy:
      maximum.store(0);
      steps.store(0);
      percent_mode = false;
      label = text ? text : "";
      label_changed = true;
      changed.store(true);
      busy_mode.store(true);
      break;
    case op_end_busy:
      // The label text itself stays; only the flags ask for it to be shown again.
      label_changed = true;
      changed.store(true);
      busy_mode.store(false);
      break;
    default:
      break;
  }
}

// The timed choice between a serial and a team form: trials, windows of recent times, retries.
#include "sparse/FormChoice.h"

#include <algorithm>

FormChoice::Form FormChoice::next() const {
  if (runs_ < trial_runs) return runs_ % 2 == 0 ? serial : team;
  const Form faster = estimate(team) <= estimate(serial) ? team : serial;
  if (runs_ % retry_gap == 0) return faster == team ? serial : team;
  return faster;
}

void FormChoice::record(Form form, double seconds) {
  const bool retry = runs_ >= trial_runs && runs_ % retry_gap == 0;
  ++runs_;
  if (runs_ <= trial_runs) {
    // Trials keep the least time in one slot.
    times_[form][0] = count_[form] == 0 ? seconds : std::min(times_[form][0], seconds);
    count_[form] = 1;
    next_slot_[form] = 1 % window;
  } else if (retry) {
    times_[form][0] = seconds;
    count_[form] = 1;
    next_slot_[form] = 1 % window;
  } else {
    times_[form][next_slot_[form]] = seconds;
    next_slot_[form] = (next_slot_[form] + 1) % window;
    count_[form] = std::min(count_[form] + 1, window);
  }
  // A team form far faster than the serial one in the first pair ends the trials: each
  // further serial trial would cost the difference again (about an iteration on a new
  // grid's first solve). The serial form goes first and takes the cold caches, so the
  // opposite outcome is tried out in full.
  if (runs_ == 2 && estimate(team) * decisive_ratio < estimate(serial)) runs_ = trial_runs;
}

double FormChoice::estimate(Form form) const {
  if (count_[form] == 0) return 1e300;
  return *std::min_element(times_[form], times_[form] + count_[form]);
}

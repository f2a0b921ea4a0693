// The timed choice between a serial and a team form: trials, windows of recent times, retries.
#include "sparse/FormChoice.h"

#include <algorithm>
#include <cmath>

FormChoice::Form FormChoice::faster() const {
  return estimate(team) <= estimate(serial) ? team : serial;
}

int FormChoice::gap() const {
  const Form f = faster();
  const double best = estimate(f);
  const double loss = estimate(f == team ? serial : team) - best;
  if (!(best > 0) || !(loss > 0)) return retry_gap;
  const double runs = std::ceil(loss / (retry_share * best));
  return runs >= max_retry_gap ? max_retry_gap : std::max(retry_gap, static_cast<int>(runs));
}

bool FormChoice::retry_due() const { return runs_ >= trial_runs && since_retry_ >= gap(); }

FormChoice::Form FormChoice::next() const {
  if (runs_ < trial_runs) return runs_ % 2 == 0 ? serial : team;
  const Form f = faster();
  if (retry_due()) return f == team ? serial : team;
  return f;
}

void FormChoice::record(Form form, double seconds) {
  const bool retry = retry_due();
  ++runs_;
  if (runs_ <= trial_runs || retry) {
    // Trials keep the least time in one slot; a retry's time replaces the form's times.
    times_[form][0] = count_[form] == 0 || retry ? seconds : std::min(times_[form][0], seconds);
    count_[form] = 1;
    next_slot_[form] = 1 % window;
    if (retry) since_retry_ = 0;
  } else {
    times_[form][next_slot_[form]] = seconds;
    next_slot_[form] = (next_slot_[form] + 1) % window;
    count_[form] = std::min(count_[form] + 1, window);
    ++since_retry_;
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

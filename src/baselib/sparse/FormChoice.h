// Which of two forms of one operation (a serial form and a team form that give bitwise the
// same result) a preconditioner runs, chosen by the times the forms took: the choice is only
// by time, so it follows the machine's load without changing any result.
#pragma once

#include <chrono>

// The first applications alternate the two forms (only the first two when the team form is
// by far the faster in them); then the form with the lower estimate runs, and the other one
// is tried again now and then, so that a machine whose load changes is followed. A form's
// estimate is the least of its last window times (trials: the least of all): one slow run, a
// worker the system held up for a moment, leaves the choice as it was, while a form that
// stays slower for window runs is left. A retry's time replaces the retried form's times, so
// that a form that got slower is not kept by its old times. The retries come at least
// retry_gap runs apart, and further apart the more the other form loses: each one costs the
// difference, which is kept at about retry_share of the time the runs in between take (at
// most max_retry_gap runs apart).
class FormChoice {
public:
  static constexpr int trial_runs = 6;
  static constexpr int retry_gap = 64;
  static constexpr int max_retry_gap = 1024;
  static constexpr double retry_share = 0.01;
  static constexpr int window = 8;
  // The serial-over-team time ratio of the first pair above which the team form is taken
  // at once.
  static constexpr double decisive_ratio = 1.5;
  enum Form : int { serial = 0, team = 1 };

  void reset() { *this = FormChoice(); }
  // Runs the team form (solve(true)) or the serial form (solve(false)), timed; only the
  // serial form, untimed, when the team form does not serve.
  template <class Run>
  void run(bool team_serves, const Run& solve);

  // The two steps of run: the form the next run takes, and that run's time in seconds.
  Form next() const;
  void record(Form form, double seconds);
  // The form's estimate in seconds (1e300 before it has run).
  double estimate(Form form) const;
  // Runs between the last retry (or the end of the trials) and the next retry as the
  // estimates stand.
  int gap() const;

private:
  Form faster() const;
  bool retry_due() const;

  double times_[2][window] = {};
  int count_[2] = {0, 0};  // times held, at most window
  int next_slot_[2] = {0, 0};
  int runs_ = 0;
  int since_retry_ = 0;  // runs since the last retry or the end of the trials
};

template <class Run>
void FormChoice::run(bool team_serves, const Run& solve) {
  if (!team_serves) {
    solve(false);
    return;
  }
  const Form form = next();
  const auto t0 = std::chrono::steady_clock::now();
  solve(form == team);
  record(form, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
}

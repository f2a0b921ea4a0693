// The labelled status lines of a job's run-status panel: engine threads write them under the
// pad lock at any moment; the desktop pad paints them under the same lock. The console keeps
// no lines; the tests read what was written.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "base/Mutex.h"

class StatusLines {
public:
  static constexpr int min_fit = 10;   // the fitted line count starts here
  static constexpr int max_fit = 18;   // and never grows beyond
  static constexpr int min_height = 4;
  static constexpr int max_height = 18;

  // Line n (1-based) becomes (label, text); a null half stays. n = 0 appends (a null text
  // appends an empty one) and returns the new count; 1..count returns n; any other n changes
  // nothing and returns 0. Caller holds the lock.
  int set_line(int n, const char* label, const char* text);
  // Removes lines n (n <= 0 counts as 1) to the end; nothing when n is beyond the last line.
  // Caller holds the lock.
  void clear_lines(int n);

  // Grows the fitted count to the line count (up to 18) and returns the line height that
  // fits that many lines into a client height: (h - 10) / (fitted + 1), clamped to 4..18.
  int fit(int client_height);

  int count() const { return static_cast<int>(labels_.size()); }
  const std::string& label(int n) const { return labels_[static_cast<size_t>(n - 1)]; }
  const std::string& value(int n) const { return values_[static_cast<size_t>(n - 1)]; }
  int fitted() const { return fitted_; }

  Mutex lock;                          // guards the two vectors and the fitted count
  std::atomic<bool> changed{false};    // a repaint is due (cleared by the painter)

private:
  std::vector<std::string> labels_, values_;
  int fitted_ = min_fit;
};

// The status lines' edits and the font fit of the pad.
#include "problem/StatusLines.h"

#include <algorithm>

// Edits labels and values as parallel vectors: both must keep the same length, because count()
// measures only the labels.
int StatusLines::set_line(int n, const char* label, const char* text) {
  if (n == 0) {
    labels_.emplace_back(label ? label : "");
    values_.emplace_back(text ? text : "");
    changed.store(true);
    return count();
  }
  if (n < 1 || n > count()) return 0;
  if (label) labels_[static_cast<size_t>(n - 1)] = label;
  if (text) values_[static_cast<size_t>(n - 1)] = text;
  changed.store(true);
  return n;
}

void StatusLines::clear_lines(int n) {
  if (n <= 0) n = 1;
  if (n > count()) return;
  labels_.resize(static_cast<size_t>(n - 1));
  values_.resize(static_cast<size_t>(n - 1));
  changed.store(true);
}

int StatusLines::fit(int client_height) {
  // The fitted count never shrinks, so the height does not jump back after lines are cleared. With
  // 12 lines and a client height of 200 it is 190 / 13 = 14.
  fitted_ = std::min(max_fit, std::max(fitted_, count()));
  const int height = (client_height - 10) / (fitted_ + 1);
  return std::clamp(height, min_height, max_height);
}

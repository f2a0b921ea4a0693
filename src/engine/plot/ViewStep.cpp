// Frame navigation of the plot-file viewer (see ViewStep.h).
#include "plot/ViewStep.h"

#include <cctype>

#include "plot/PlotFileIndex.h"

// Turns a viewer command into a group number in three stages: the mode picks a target, the target
// is held within 0 to the group count, and the result is compared with the current group. With an
// enlarged pane the targets come from searches of the index instead of plain steps. The index is
// only read, so the caller applies the step.
ViewStep view_step(const PlotFileIndex& index, int mode, int current, int enlarged, int chosen) {
  const int count = index.group_count();
  ViewStep s;
  s.group = current;
  if (enlarged <= 0) {
    switch (mode) {
      case ViewStep::first: s.group = 1; break;
      case ViewStep::back:
        if (current > 1) s.group = current - 1;
        break;
      case ViewStep::next:
        if (current < count) s.group = current + 1;
        break;
      case ViewStep::last: s.group = count; break;
      case ViewStep::select: s.group = chosen; break;
      default: break;
    }
  } else {
    switch (mode) {
      case ViewStep::first: s.group = index.find_group(enlarged, 1, 2, current); break;
      case ViewStep::back:
        if (current > 1) s.group = index.find_group(enlarged, current - 1, 1, current);
        break;
      case ViewStep::next:
        if (current < count) s.group = index.find_group(enlarged, current + 1, 2, current);
        break;
      case ViewStep::last: s.group = index.find_group(enlarged, count, 1, current); break;
      case ViewStep::select:
        s.group = chosen;
        s.implode = !index.holds(chosen, enlarged);
        break;
      default: break;
    }
  }
  // With no groups the count is 0, so the first command's group 1 becomes 0 here; choosing 12
  // among 9 groups gives 9.
  if (s.group > count) s.group = count;
  if (s.group < 0) s.group = 0;
  // Compared after the limits are applied, so a next command on the last group reports no change.
  s.changed = s.group != current;
  return s;
}

int parse_frame_delay(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  // The comparison reads the sign and the increment steps past it, so the digit loop starts on the
  // next character.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // Leaving at once keeps a long run of digits from overflowing: the value is at most 60000
    // before another digit is added.
    if (value > 60000) return negative ? 0 : 60000;
  }
  return negative ? 0 : static_cast<int>(value);
}

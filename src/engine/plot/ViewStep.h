// Frame navigation of the plot-file viewer: which group the first, back, next, last and
// select commands show, with or without an enlarged pane, and the frame delay the user types.
#pragma once

#include <string>

class PlotFileIndex;

struct ViewStep {
  enum Mode { first = 0, back = 1, next = 2, last = 3, select = 4 };
  int group = 0;         // the group to show (the current one when nothing moved)
  bool changed = false;  // the group differs from the current one
  bool implode = false;  // the chosen group lacks the enlarged plot: end the enlargement
};

// The step of mode from group current (0 before the first). enlarged is the plot number of
// the enlarged pane, 0 or less for none; with one, only groups holding it are visited, except
// by select (chosen, counted from 1), which shows its group and ends the enlargement when the
// group lacks it.
ViewStep view_step(const PlotFileIndex& index, int mode, int current, int enlarged, int chosen);

// The frame delay in milliseconds typed into the Frame Delay box: the leading number of text
// (blanks and a sign before it allowed; "250" → 250, "12ab" → 12, "abc" → 0), held within
// 0 … 60000 (a negative delay is 0).
int parse_frame_delay(const std::string& text);

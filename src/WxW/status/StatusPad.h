// The text pad of the run-status side panel: labelled status lines, the first in blue, the
// values right-aligned. The lines themselves live in a StatusLines record that engine threads
// write; the pad paints them under its lock on the GUI thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <wx/panel.h>

#include "problem/StatusLines.h"

namespace wxw {

class StatusPad : public wxPanel {
public:
  static constexpr int margin = 5;

  StatusPad(wxWindow* parent, StatusLines& lines);
  ~StatusPad() override;

  // Stores the client size, refits the font and resizes the window (position unchanged).
  void set_size(int width, int height);
  // Sets the font's pixel height for the lines the pad has held at most (caller: GUI thread).
  void fit_font();
  int line_height() const { return line_height_; }

private:
  void paint_evt(wxPaintEvent& event);
  void fit_font_locked();

  StatusLines& lines_;
  std::vector<std::pair<std::string, std::string>> shown_;  // the lines last painted
  int client_width_ = 0, client_height_ = 0;
  int line_height_ = 0;
};

}  // namespace wxw

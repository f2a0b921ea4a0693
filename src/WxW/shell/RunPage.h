// The run page of a script tab: the plot panel of the job's plots above the job's log, which
// is read again from the log file every half second when the file has grown (the job thread
// writes the file; the page only reads it, so no lock is shared with the job), and at their
// right the run-status side panel that the job writes.
#pragma once

#include <cstdint>
#include <string>

#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

class PageItem;

namespace wxw {

class PDEPanel;
class SidePanelWindow;

class RunPage : public wxPanel {
public:
  static constexpr int refresh_ms = 500;

  explicit RunPage(PageItem* item);
  ~RunPage() override;

  // Reads what the job's log file gained since the last look (all of it when it is new).
  void refresh();
  // Empties the log view (a new run).
  void clear();
  // The text shown.
  std::string shown_text() const;
  // The plot panel of the job's plots.
  PDEPanel* plot_panel() const { return plot_panel_; }
  SidePanelWindow* side_panel() { return side_panel_; }

private:
  void timer_evt(wxTimerEvent& event);

  PageItem* item_;
  wxTextCtrl* log_view_ = nullptr;
  PDEPanel* plot_panel_ = nullptr;
  SidePanelWindow* side_panel_ = nullptr;
  wxTimer timer_;
  int64_t read_bytes_ = 0;
};

}  // namespace wxw

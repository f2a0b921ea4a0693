// The side panel's progress gauge: a framed wxGauge whose frame label names the work. Its
// state is an engine Progress record: engine threads reach it through the task queue (the
// panel's gauge operation), the GUI thread applies each operation and paints from the record.
#pragma once

#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/statbox.h>

#include "problem/Progress.h"

namespace wxw {

class ProgressGauge : public wxPanel {
public:
  explicit ProgressGauge(wxWindow* parent);

  // The task body (GUI thread): applies the operation; a start sets the gauge's range, shows
  // the gauge and asks for a paint.
  void GUIprogress(int op, const char* text, int n);
  // From any thread: the operation unless it is skipped, applied on the GUI thread before
  // this returns (directly when called there).
  void call(int op, const char* text, int n);

  Progress& state() { return state_; }
  int gauge_value() const { return gauge_->GetValue(); }
  int gauge_range() const { return gauge_->GetRange(); }
  wxString frame_label() const { return frame_->GetLabel(); }

private:
  void paint_evt(wxPaintEvent& event);

  Progress state_;
  wxStaticBox* frame_ = nullptr;
  wxGauge* gauge_ = nullptr;
};

}  // namespace wxw

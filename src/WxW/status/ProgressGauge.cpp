// The gauge's construction, task body and paint.
#include "status/ProgressGauge.h"

#include <algorithm>
#include <cmath>

#include <wx/dcclient.h>
#include <wx/sizer.h>

#include "base/ThreadTable.h"
#include "problem/TaskList.h"
#include "status/StatusFonts.h"
#include "status/StatusTasks.h"

namespace wxw {

ProgressGauge::ProgressGauge(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER) {
  // The panel starts hidden; an op_start operation shows it.
  Hide();
  SetName("progress");
  frame_ = new wxStaticBox(this, wxID_ANY, wxEmptyString);
  frame_->SetFont(status_frame_font());
  auto* frame_sizer = new wxStaticBoxSizer(frame_, wxHORIZONTAL);
  // The gauge is a child of the static box, not of the panel, as wxWidgets advises for controls
  // inside a wxStaticBoxSizer.
  gauge_ = new wxGauge(frame_, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize,
                       wxGA_HORIZONTAL | wxGA_SMOOTH | wxGA_TEXT);
  auto* box = new wxBoxSizer(wxVERTICAL);
  box->AddStretchSpacer(1);
  box->Add(gauge_, 2, wxEXPAND);
  frame_sizer->Add(box, 1, wxEXPAND | wxALL, 2);
  SetSizer(frame_sizer);
  frame_sizer->SetMinSize(wxSize(-1, 40));
  Bind(wxEVT_PAINT, &ProgressGauge::paint_evt, this);
}

void ProgressGauge::GUIprogress(int op, const char* text, int n) {
  // The record takes the operation first, because the range below is read from it.
  state_.GUIprogress(op, text, n);
  if (op != Progress::op_start) return;
  const int maximum = state_.maximum.load();
  // The range is at least 1, so a start with a maximum of 0 still gives the gauge a usable range.
  gauge_->SetRange(state_.percent_mode ? 100 : std::max(1, maximum));
  Show();
  Refresh();
}

void ProgressGauge::call(int op, const char* text, int n) {
  // A skipped operation returns here and costs no trip through the task queue.
  if (state_.skipped(op, n)) return;
  // The request can live on this stack because the call returns only after the operation was
  // applied.
  GaugeCall request{this, op, text, n};
  task_list().call("Progress::GUIprogress", task_progress, &request, nullptr, nullptr, current_thread_index(-1));
}

void ProgressGauge::paint_evt(wxPaintEvent&) {
  // The paint DC is made before any return: a paint handler without one leaves the area invalid
  // and is called again and again.
  wxPaintDC dc(this);
  Locker hold(state_.lock, "Progress::paint_evt", current_thread_index(-1));
  if (state_.busy_mode.load()) return;
  if (state_.label_changed) {
    frame_->SetLabel(wxString::FromUTF8(state_.label.c_str()));
    state_.label_changed = false;
  }
  // Percentages lose their fraction, so 41.9 shows as 41. The clamp then keeps the value within
  // the range: 130 in a range of 100 shows as 100.
  const int value = state_.percent_mode ? static_cast<int>(std::trunc(state_.percentage)) : state_.shown_value;
  gauge_->SetValue(std::clamp(value, 0, gauge_->GetRange()));
}

}  // namespace wxw

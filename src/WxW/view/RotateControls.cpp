// The rotation controls' layout, the preview and the redraws they ask of the rotated pane.
#include "view/RotateControls.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "base/Mutex.h"
#include "base/TraceGuard.h"
#include "base/ThreadTable.h"
#include "status/ViewPreview.h"
#include "view/PDEPanel.h"
#include "view/PlotPane.h"

namespace wxw {

// Builds the rotation panel and carries its slider angles to the preview and to the rotated pane.
// start() opens a rotation with a pane and its angles, slider moves or Redraw then call
// apply_rotation on that pane, and cancel() closes it. While a rotation is open the View pane
// stands in for the Mesh pane. The live flag decides whether a slider move reaches the pane at
// once or waits for the Redraw button.
RotateControls::RotateControls(wxWindow* parent, PlotPane* view_pane, PlotPane* mesh_pane, ViewPreview& preview)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel"),
      view_pane_(view_pane),
      mesh_pane_(mesh_pane),
      preview_(preview) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto row = [&](const char* label, wxSlider*& slider, int id, int low, int high) {
    auto* r = new wxBoxSizer(wxHORIZONTAL);
    r->Add(new wxStaticText(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, "staticText"),
           0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 0);
    slider = new wxSlider(this, id, 0, low, high, wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL,
                          wxDefaultValidator, "slider");
    r->Add(slider, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 0);
    top->Add(r, 1, wxEXPAND, 0);
  };
  row("Azi", azimuth_, id_azimuth, -180, 180);
  row("Pol", polar_, id_polar, 0, 180);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  redraw_ = new wxButton(this, id_redraw, "Redraw", wxDefaultPosition, wxDefaultSize, 0,
                         wxDefaultValidator, "button");
  close_ = new wxButton(this, id_close, "Close", wxDefaultPosition, wxDefaultSize, 0,
                        wxDefaultValidator, "button");
  buttons->Add(redraw_, 1, wxEXPAND, 0);
  buttons->Add(close_, 1, wxEXPAND, 0);
  top->Add(buttons, 1, 0, 0);
  toggle_ = new wxButton(this, id_toggle, "switch to Static Redraw", wxDefaultPosition,
                         wxDefaultSize, 0, wxDefaultValidator, "button");
  top->Add(toggle_, 1, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL, 0);
  // Sets the toggle's label and the Redraw button's state, so both buttons must exist by now.
  show_live_state();
  Bind(wxEVT_BUTTON, &RotateControls::redraw_evt, this, id_redraw);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { cancel(); }, id_close);
  Bind(wxEVT_BUTTON, &RotateControls::toggle_evt, this, id_toggle);
  // Scroll events propagate from the sliders to this panel, so one handler without an identifier
  // serves both and reads both positions.
  for (auto type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                    wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                    wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
    Bind(type, &RotateControls::slider_evt, this);
  SetSizer(top);
  top->Fit(this);
  Layout();
}

RotateControls::~RotateControls() = default;

// The label names the mode a click would switch to, not the current one. Redraw is disabled in
// live mode, where slider moves already redraw.
void RotateControls::show_live_state() {
  toggle_->SetLabel(live_ ? "switch to Static Redraw" : "switch to Live Redraw");
  redraw_->Enable(!live_);
}

void RotateControls::start(PlotPane* pane, int polar_degrees, int azimuth_degrees) {
  rotated = pane;
  rotating = 1;
  polar_->SetValue(polar_degrees);
  azimuth_->SetValue(azimuth_degrees);
  if (mesh_pane_) mesh_pane_->Hide();
  if (mesh_shown) mesh_shown(false);
  Show();
  Layout();
  // Setting a slider's value from code sends no scroll event, so the preview is drawn explicitly.
  // The pane itself is not asked to redraw here.
  newview(polar_degrees, azimuth_degrees);
  if (view_pane_) {
    view_pane_->Show();
    view_pane_->Layout();
  }
  if (GetParent()) {
    GetParent()->Layout();
    GetParent()->Refresh();
  }
}

void RotateControls::newview(int polar_degrees, int azimuth_degrees) {
  TRACE_ROUTINE("RotateControls::newview");
  preview_.show(polar_degrees, azimuth_degrees);
}

void RotateControls::slider_evt(wxScrollEvent&) {
  const int p = polar(), a = azimuth();
  newview(p, a);
  // In static mode the preview still follows the slider, while the plot keeps its old angles until
  // Redraw.
  if (live_ && rotated) rotated->apply_rotation(p, a);
}

void RotateControls::redraw_evt(wxCommandEvent&) {
  const int p = polar(), a = azimuth();
  newview(p, a);
  Refresh();
  if (rotated) rotated->apply_rotation(p, a);
}

void RotateControls::toggle_evt(wxCommandEvent&) {
  live_ = !live_;
  show_live_state();
}

void RotateControls::cancel() {
  TRACE_ROUTINE("RotateWindow::cancel");
  rotating = 0;
  if (mesh_shown) mesh_shown(true);
  Hide();
  // The panes are weak references that turn null when a pane is destroyed first, hence the tests.
  if (view_pane_) view_pane_->Hide();
  if (mesh_pane_) mesh_pane_->Show();
  if (GetParent()) GetParent()->Layout();
  // The owning panel is reached through the rotated pane, so that pointer may be cleared only
  // after the lock is given back.
  PDEPanel* panel = rotated ? rotated->owner : nullptr;
  if (panel) {
    panel->rotated = nullptr;
    if (panel->rotate_lock) {
      panel->rotate_lock->unlock("RotateWindow::cancel");
      // With the lock pointer and rotated both cleared, a second cancel() does not unlock again.
      panel->rotate_lock = nullptr;
    }
  }
  rotated = nullptr;
}

}  // namespace wxw

// The rotation controls of a job's run-status side panel: azimuth and polar sliders that
// turn a pane's 3D picture, the side panel's View pane with the preview of the viewing
// direction (status/ViewPreview.h), Redraw and Close buttons and a switch between live and
// static redraw.
#pragma once

#include <functional>

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/weakref.h>

#include "view/PlotPane.h"

namespace wxw {

class ViewPreview;

class RotateControls : public wxPanel {
public:
  enum Id { id_toggle = 1331, id_polar = 1332, id_azimuth = 1333, id_redraw = 1334, id_close = 1335 };
  // The live-redraw default every new panel starts with.
  static constexpr int live_default = 1;

  // parent: the side panel; view_pane shows the preview (the side panel's, drawn in that
  // pane) in place of mesh_pane while a rotation is open.
  RotateControls(wxWindow* parent, PlotPane* view_pane, PlotPane* mesh_pane, ViewPreview& preview);
  ~RotateControls() override;

  // Starts serving a pane at the plot's view angles (degrees): sliders set, the View pane
  // shown with its preview in place of the Mesh pane.
  void start(PlotPane* pane, int polar, int azimuth);
  // The preview for the angles in degrees, at distance 3.
  void newview(int polar, int azimuth);
  // Ends the rotation: controls and View pane hidden, Mesh pane shown, the plot lock that
  // the rotation kept given back.
  void cancel();

  int polar() const { return polar_->GetValue(); }
  int azimuth() const { return azimuth_->GetValue(); }
  bool live() const { return live_ != 0; }
  wxString toggle_label() const { return toggle_->GetLabel(); }
  bool redraw_enabled() const { return redraw_->IsEnabled(); }
  // The azimuth slider and the Close button (their places on the screen for the state file).
  const wxWindow* azimuth_slider() const { return azimuth_; }
  const wxWindow* close_button() const { return close_; }

  PlotPane* rotated = nullptr;
  int rotating = 0;
  // Told when the side panel's Mesh pane is hidden (false) and shown again (true).
  std::function<void(bool)> mesh_shown;

private:
  void slider_evt(wxScrollEvent& event);
  void redraw_evt(wxCommandEvent& event);
  void toggle_evt(wxCommandEvent& event);
  void show_live_state();

  // Siblings in the side panel, which may go first when the panel is destroyed.
  wxWeakRef<PlotPane> view_pane_;
  wxWeakRef<PlotPane> mesh_pane_;
  ViewPreview& preview_;  // outlives the controls' events (the side panel keeps it)
  wxSlider* polar_ = nullptr;
  wxSlider* azimuth_ = nullptr;
  wxButton* redraw_ = nullptr;
  wxButton* close_ = nullptr;
  wxButton* toggle_ = nullptr;
  int live_ = live_default;
};

}  // namespace wxw

// The side panel's View pane picture while a 3D plot is turned: a wire-frame preview of the
// viewing direction in a drawing of its own, which the View pane shows. The side panel keeps
// it as long as itself; the rotation controls ask it for each new pair of angles.
#pragma once

#include <memory>

#include <wx/weakref.h>
#include <wx/window.h>

class Drawing;

namespace wxw {

class PlotPane;

class ViewPreview {
public:
  explicit ViewPreview(PlotPane* view_pane);
  ~ViewPreview();
  ViewPreview(const ViewPreview&) = delete;
  ViewPreview& operator=(const ViewPreview&) = delete;

  // The preview for the angles in degrees, at distance 3, swapped into view and repainted
  // (GUI thread).
  void show(int polar, int azimuth);
  Drawing& drawing() { return *drawing_; }

private:
  PlotPane* pane_;
  wxWeakRef<wxWindow> pane_alive_;  // the pane may go first when its parent is destroyed
  std::unique_ptr<Drawing> drawing_;
};

}  // namespace wxw

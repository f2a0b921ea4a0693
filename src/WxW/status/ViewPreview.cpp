// The View pane's preview drawing.
#include "status/ViewPreview.h"

#include "draw/Drawing.h"
#include "draw/PageList.h"
#include "view/PlotPane.h"

namespace wxw {

ViewPreview::ViewPreview(PlotPane* view_pane)
    : pane_(view_pane), pane_alive_(view_pane), drawing_(std::make_unique<Drawing>(view_pane, nullptr)) {}

ViewPreview::~ViewPreview() {
  // The drawing goes first: the View pane must not keep its page. A pane destroyed before
  // the preview is no longer the drawing's window.
  if (!pane_alive_) drawing_->window = nullptr;
}

void ViewPreview::show(int polar_degrees, int azimuth_degrees) {
  drawing_->view_preview(3, polar_degrees, azimuth_degrees, false);
  if (drawing_->page) drawing_->page->swap_lists();
  if (pane_alive_) pane_->refresh_lists();
}

}  // namespace wxw

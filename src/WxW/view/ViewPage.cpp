// The page of a plot-file view tab (see ViewPage.h).
#include "view/ViewPage.h"

#include <string>

#include <wx/sizer.h>

#include "base/GlobalData.h"
#include "shell/Dialog.h"
#include "shell/PageItem.h"
#include "shell/PageStack.h"
#include "status/SidePanelWindow.h"
#include "view/PDEPanel.h"
#include "view/SelectList.h"
#include "view/ViewThread.h"

namespace wxw {

ViewPage::ViewPage(PageItem* item) : wxPanel(item, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "ViewPage"), item_(item) {
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  plot_panel_ = new PDEPanel(this, item);
  sizer->Add(plot_panel_, 1, wxEXPAND, 0);
  side_panel_ = new SidePanelWindow(this, global_data().side_panel_width);
  sizer->Add(side_panel_, 0, wxEXPAND, 0);
  // The side panel's Mesh pane is the plot panel's slot 0, as on a run page: the initial
  // mesh drawn into it is repainted through the panel.
  plot_panel_->set_mesh_pane(side_panel_->mesh_pane());
  plot_panel_->rotation_controls = side_panel_->rotation_controls();
  SetSizer(sizer);
}

ViewPage::~ViewPage() {
  if (viewer_) {
    // The tab goes before the viewer has ended (program exit): end it here.
    viewer_->command(ViewThread::close);
    viewer_->wait();
    delete viewer_;
    viewer_ = nullptr;
  }
  // The two panels are siblings: neither reaches the other while they are destroyed.
  plot_panel_->set_mesh_pane(nullptr);
  plot_panel_->rotation_controls = nullptr;
}

void ViewPage::start() {
  ViewThread::Hooks hooks;
  // The hooks run on the viewer thread: window work is handed to the GUI thread.
  hooks.message = [this](const std::string& text) {
    CallAfter([this, text] { warning(item_, nullptr, text.c_str(), true); });
  };
  hooks.loaded = [this](const PlotFileIndex&) {
    CallAfter([this] {
      if (!selector_ && viewer_) selector_ = new SelectList(this, viewer_->index(), &current_group_);
    });
  };
  hooks.closed = [this] { CallAfter([this] { closed(); }); };
  viewer_ = new ViewThread(item_->path.c_str(), plot_panel_, hooks);
  viewer_->set_side_panel(side_panel_);
  viewer_->command(ViewThread::load);
}

void ViewPage::force_close() {
  if (viewer_) viewer_->command(ViewThread::close);
}

bool ViewPage::select_frame() {
  if (!selector_ || !viewer_) return false;
  if (selector_->ShowModal() != 1) return false;
  viewer_->choose(current_group_);
  viewer_->command(ViewThread::select);
  return true;
}

void ViewPage::describe(std::string& out) const {
  plot_panel_->describe(out);
  if (selector_) out.append("groups ").append(std::to_string(selector_->list()->GetCount())).append("\n");
  side_panel_->describe(out);
}

void ViewPage::closed() {
  if (viewer_) {
    viewer_->wait();
    delete viewer_;
    viewer_ = nullptr;
  }
  if (auto* stack = dynamic_cast<PageStack*>(item_->GetParent())) stack->GUIclosejob(item_);
}

}  // namespace wxw

// Test fixture: a plot panel of three panes on a shown frame, for a job tab of its own (hidden)
// whose script is /tmp/panes/heat.pde, with message boxes off; menu commands sent to a pane.
#pragma once

#include <gtest/gtest.h>

#include <wx/frame.h>

#include "base/GlobalData.h"
#include "shell/PageItem.h"
#include "support/GuiLoop.h"
#include "support/JobTabs.h"
#include "view/PDEPanel.h"
#include "view/PlotPane.h"

class PlotPanelFrame : public testing::Test {
protected:
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "panes", wxPoint(0, 0), wxSize(1100, 900));
    item_ = new PageItem(frame_, job_tabs::bs("/tmp/panes/heat.pde"));
    item_->Hide();
    panel_ = new wxw::PDEPanel(frame_, item_);
    frame_->Show();
    frame_->SetClientSize(1000, 800);
    panel_->SetSize(0, 0, 1000, 800);
    run_until([&] { return panel_->GetClientSize() == wxSize(1000, 800); }, 2);
    panel_->GUIcreateplotpanel(3, 8);
    panel_->GUIdisplayall();
    global_data().quiet = 1;
  }
  void TearDown() override {
    global_data().quiet = 0;
    frame_->Destroy();
    run_until([] { return wxTopLevelWindows.GetCount() == 0; }, 2);
  }
  static void command(wxw::PlotPane* pane, int id) {
    wxCommandEvent e(wxEVT_MENU, id);
    pane->GetEventHandler()->ProcessEvent(e);
  }

  wxFrame* frame_ = nullptr;
  PageItem* item_ = nullptr;
  wxw::PDEPanel* panel_ = nullptr;
};

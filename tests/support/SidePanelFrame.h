// Test helper: a run-status side panel alone on a shown frame (at the frame's right, as the
// run page places it), and the event loop run with the task queue served, as the program's
// idle handler serves it for the engine's threads.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include <wx/frame.h>
#include <wx/sizer.h>

#include "base/ThreadTable.h"
#include "problem/TaskList.h"
#include "status/SidePanelWindow.h"
#include "support/GuiLoop.h"

class SidePanelFrame : public testing::Test {
protected:
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "side panel", wxPoint(0, 0), wxSize(600, 900));
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->AddStretchSpacer(1);
    panel_ = new wxw::SidePanelWindow(frame_, 180);
    sizer->Add(panel_, 0, wxEXPAND);
    frame_->SetSizer(sizer);
    frame_->Show();
    frame_->Layout();
    run_until([] { return false; }, 0.1);
  }
  void TearDown() override { frame_->Destroy(); }

  // Runs the loop, draining the task queue, until done() holds.
  bool serve_until(const std::function<bool()>& done, double seconds = 10) {
    return run_until([&] {
      task_list().run_all(gui_thread_index);
      return done();
    }, seconds);
  }

  wxFrame* frame_ = nullptr;
  wxw::SidePanelWindow* panel_ = nullptr;
};

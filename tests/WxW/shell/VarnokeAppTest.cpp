// The application object's guard: an error that escapes an event handler is reported with
// the routine's name and the loop runs on, so the open tabs and their edits are kept.
#include <gtest/gtest.h>

#include "base/GlobalData.h"
#include "base/RTException.h"
#include "shell/MainWindow.h"
#include "support/GuiLoop.h"
#include "support/LogCapture.h"

namespace {

TEST(VarnokeApp, AHandlersErrorIsReportedAndTheLoopRunsOn) {
  global_data().quiet = 1;  // no "Error" box to answer
  auto* frame = new wxw::MainWindow(wxw::DisplayArea{0, 0, 800, 600}, "Varnoke8");
  frame->Show();
  int after = 0;
  frame->Bind(wxEVT_MENU, [](wxCommandEvent&) { throw RTException("handler failed", 1); }, 9001);
  frame->Bind(wxEVT_MENU, [](wxCommandEvent&) { throw 42; }, 9002);
  frame->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++after; }, 9003);
  LogCapture log;
  for (int id : {9001, 9002, 9003}) frame->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, id));
  EXPECT_TRUE(run_until([&] { return after == 1; }));
  const std::string text = log.text();
  EXPECT_NE(text.find("Varnoke::OnRun Caught RTException: handler failed\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Varnoke::OnRun Caught exception!\n"), std::string::npos) << text;
  EXPECT_TRUE(frame->IsShown());
  frame->Destroy();
  run_until([] { return wxw::main_frame() == nullptr; }, 2);
  global_data().quiet = 0;
}

}  // namespace

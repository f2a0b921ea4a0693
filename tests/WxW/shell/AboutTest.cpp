// The About box: the splash picture's size, centred over the main window at every paint,
// its fonts made once, hidden by a click and shown again by Help/About.
#include <gtest/gtest.h>

#include "base/GlobalData.h"
#include "shell/About.h"
#include "shell/MainWindow.h"
#include "support/GuiLoop.h"

namespace {

class AboutTest : public testing::Test {
protected:
  void SetUp() override {
    frame_ = new wxw::MainWindow(wxw::DisplayArea{0, 0, 1000, 800}, "Varnoke8");
    frame_->Show();
    about_ = new wxw::About(frame_);
    global_data().about = about_;
  }
  void TearDown() override {
    global_data().about = nullptr;
    about_->Destroy();
    frame_->Destroy();
    run_until([] { return wxw::main_frame() == nullptr; }, 2);
  }
  // Paints the box now and returns its position.
  wxPoint painted() {
    about_->Refresh();
    about_->Update();
    run_until([] { return false; }, 0.05);
    return about_->GetPosition();
  }
  // Where the box belongs: centred over the frame's outer rectangle.
  wxPoint centred() const {
    const wxPoint at = frame_->GetPosition();
    const wxSize outer = frame_->GetSize();
    return wxPoint(at.x + (outer.x - 480) / 2, at.y + (outer.y - 200) / 2);
  }
  wxw::MainWindow* frame_ = nullptr;
  wxw::About* about_ = nullptr;
};

TEST_F(AboutTest, FollowsTheMainWindowAndMakesItsFontsOnce) {
  ASSERT_TRUE(run_until([&] { return about_->IsShown(); }));
  EXPECT_EQ(about_->GetSize(), wxSize(480, 200));
  EXPECT_EQ(painted(), centred());
  frame_->SetSize(120, 90, 800, 600);
  ASSERT_TRUE(run_until([&] { return frame_->GetPosition() == wxPoint(120, 90); }));
  about_->Show();
  EXPECT_EQ(painted(), centred());
  painted();
  EXPECT_EQ(about_->fonts_made(), 1);
}

TEST_F(AboutTest, AClickHidesItAndHelpAboutShowsItAgain) {
  ASSERT_TRUE(run_until([&] { return about_->IsShown(); }));
  wxMouseEvent click(wxEVT_LEFT_DOWN);
  click.SetEventObject(about_);
  about_->GetEventHandler()->ProcessEvent(click);
  EXPECT_FALSE(about_->IsShown());
  wxCommandEvent command(wxEVT_MENU, wxw::cmd_about);
  frame_->GetEventHandler()->ProcessEvent(command);
  EXPECT_TRUE(about_->IsShown());
  // A message box hides it first.
  wxw::hide_about();
  EXPECT_FALSE(about_->IsShown());
}

}  // namespace

// Domain Review as a person sees it, the program driven from outside: Controls, Domain Review
// (by its menu's keys) on the Poisson example draws "Region 1" in the side panel's Mesh pane (its domain lines inside the pane's
// rectangle) under the Continue/Edit box, then the whole domain under a second box; Continue
// at both and the run goes on to its end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "support/DesktopProgram.h"
#include "support/PngImage.h"

namespace {

using desktop_test::eventually;
using desktop_test::find_window;
using desktop_test::press_keys;
using desktop_test::Program;
using desktop_test::read_file;
using desktop_test::mesh_pane;
using desktop_test::Rect;
using desktop_test::shell;

// Drawn (not white) pixels of the rectangle's part from fraction a to b across.
int drawn(const PngImage& image, const Rect& r, double a, double b) {
  const int x0 = r.x + static_cast<int>(a * r.w), x1 = r.x + static_cast<int>(b * r.w);
  return image.count(x0, r.y, x1, r.y + r.h, [](PngImage::Rgb p) { return p.r < 200 || p.g < 200 || p.b < 200; });
}

class MeshPaneProgramTest : public desktop_test::ProgramSuite {};

TEST_F(MeshPaneProgramTest, DomainReviewDrawsTheRegionInTheMeshPane) {
  const std::string script = read_file(std::string(VARNOKE_SOURCE_DIR) + "/examples/poisson_square.pde");
  Program program("meshpane", {"Varnoke8user/poisson_square.pde"}, {{"poisson_square.pde", script}});
  const std::string frame = desktop_test::script_frame(program, true);
  ASSERT_FALSE(frame.empty()) << program.state();
  // Controls, then Domain Review by its mnemonic.
  ASSERT_TRUE(press_keys(frame, "alt+c"));
  ASSERT_EQ(shell("sleep 0.5; xdotool key d"), 0);
  // Each pause names the picture above it; the box bears the job's name.
  const char* shots[] = {"domain_review_region", "domain_review_boundaries"};
  std::string previous;
  for (const char* shot : shots) {
    SCOPED_TRACE(shot);
    std::string box;
    ASSERT_TRUE(eventually([&] {
      box = find_window("poisson_square", 1);
      return !box.empty() && box != previous;
    }, 30)) << program.state();
    previous = box;
    Rect pane;
    ASSERT_TRUE(eventually([&] { return mesh_pane(program.state(), pane); })) << program.state();
    // The domain's lines inside the pane's rectangle: both its left and its right part drawn.
    PngImage image;
    EXPECT_TRUE(eventually([&] {
      return image.load(desktop_test::screenshot(shot)) && drawn(image, pane, 0, 0.5) > 40 &&
             drawn(image, pane, 0.5, 1) > 40;
    }, 10)) << "left " << drawn(image, pane, 0, 0.5) << ", right " << drawn(image, pane, 0.5, 1) << " in " << pane.x
            << "," << pane.y << " " << pane.w << "x" << pane.h;
    ASSERT_TRUE(press_keys(box, "Return"));  // Continue
  }
  // The run goes on to its end.
  ASSERT_TRUE(program.state_has("code 389", 60)) << program.state();
  EXPECT_NE(program.state().find("\npad --DONE--|"), std::string::npos) << program.state();
  if (HasFailure()) desktop_test::screenshot("domain_review_failed");
  EXPECT_EQ(program.close(), 0);
}

}  // namespace

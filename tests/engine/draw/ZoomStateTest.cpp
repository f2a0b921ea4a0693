// Zoom and pan steps of a list's view.
#include "draw/ZoomState.h"

#include <gtest/gtest.h>

namespace {

void expect_view(const ZoomState& z, float zoom, float size, float ox, float oy, float cx,
                 float cy) {
  EXPECT_FLOAT_EQ(z.zoom, zoom);
  EXPECT_FLOAT_EQ(z.size, size);
  EXPECT_FLOAT_EQ(z.origin_x, ox);
  EXPECT_FLOAT_EQ(z.origin_y, oy);
  EXPECT_FLOAT_EQ(z.centre_x, cx);
  EXPECT_FLOAT_EQ(z.centre_y, cy);
}

TEST(ZoomState, ZoomInThenOutRestoresTheView) {
  ZoomState z;
  z.zoom_out(0.3f, 0.3f);  // not zoomed in: nothing changes
  expect_view(z, 1, 1, 0, 0, 0.5f, 0.5f);
  z.zoom_in(0.9f, 0.9f);
  expect_view(z, 2, 0.5f, 0.65f, 0.65f, 0.9f, 0.9f);
  z.zoom_out(0.9f, 0.9f);
  expect_view(z, 1, 1, 0, 0, 0.5f, 0.5f);
}

TEST(ZoomState, ZoomOutKeepsTheViewInsideTheSquare) {
  ZoomState z;
  z.zoom_in(0.5f, 0.5f);
  z.zoom_in(0.2f, 0.8f);  // size 0.25, half size 0.125
  z.zoom_out_centre();    // new size 4h = 0.5 around (0.2, 0.8)
  expect_view(z, 2, 0.5f, 0, 0.5f, 0.25f, 0.75f);
}

TEST(ZoomState, PansStopAtTheEdges) {
  ZoomState z;
  z.zoom_in(0.27f, 0.5f);  // origin x 0.02, half size 0.25
  z.pan_left();
  EXPECT_FLOAT_EQ(z.origin_x, 0);
  EXPECT_FLOAT_EQ(z.centre_x, 0.25f);
  z.pan_left();
  EXPECT_FLOAT_EQ(z.origin_x, 0);
  z.pan_up();  // step 0.025
  EXPECT_FLOAT_EQ(z.origin_y, 0.275f);
  EXPECT_FLOAT_EQ(z.centre_y, 0.525f);
  z.init();
  z.zoom_in(0.74f, 0.5f);  // right edge at 0.99: the step stops there
  z.pan_right();
  EXPECT_FLOAT_EQ(z.origin_x, 0.5f);
  EXPECT_FLOAT_EQ(z.centre_x, 0.75f);
  z.pan_down();
  EXPECT_FLOAT_EQ(z.origin_y, 0.225f);
}

}  // namespace

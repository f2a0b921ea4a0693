// The 3D view's canvas on the private X server (Mesa's software renderer): its keys, drag,
// wheel, zoom steps and spin as state changes, a zero-size resize, the context's start
// state and error drain, the plot window's switch to the canvas, and a coloured cube
// replayed and read back at full intensity, whose picture a drag turns.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <filesystem>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>

#include "draw/PageList.h"
#include "draw/Palette.h"
#include "support/GLLists.h"
#include "support/GuiLoop.h"
#include "view/GLCanvas.h"
#include "view/GLContext.h"
#include "view/PlotWindow.h"

namespace {

using wxw::GLCanvas;
using wxw::PlotWindow;

// The logged messages while it lives.
class LogRecord : public wxLog {
public:
  // SetActiveTarget hands back the target that was active before, which is kept so the destructor
  // can reinstate it. The constructor runs first, so messages are caught from the declaration to
  // the end of the enclosing scope.
  LogRecord() : old_(wxLog::SetActiveTarget(this)) {}
  ~LogRecord() override { wxLog::SetActiveTarget(old_); }
  std::vector<std::string> lines;

protected:
  // Overriding at this level takes the bare message before wxLog adds a time stamp or level
  // prefix, so tests can compare whole strings. Nothing is passed on to the previous target.
  void DoLogRecord(wxLogLevel, const wxString& text, const wxLogRecordInfo&) override {
    lines.push_back(text.ToStdString());
  }

private:
  wxLog* old_;
};

// Builds a real, shown frame for each test, because an OpenGL context can be made current only on
// a canvas with a realised window. Tests either call the canvas's methods directly or send it
// synthetic events, then read its public state or its pixels.
class GLCanvasTest : public testing::Test {
protected:
  // The canvas is fetched after set_gl(true) and waited for until it is on screen and has been
  // laid out. A failed ASSERT here makes gtest skip the test body, so tests may use canvas_
  // without a null check.
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "gl", wxPoint(0, 0), wxSize(700, 600));
    window_ = new PlotWindow(frame_, "cube", 0);
    frame_->Show();
    frame_->SetClientSize(640, 560);
    window_->SetSize(0, 0, 640, 560);
    window_->set_gl(true);
    canvas_ = window_->gl_canvas();
    ASSERT_NE(canvas_, nullptr);
    ASSERT_TRUE(run_until([&] { return canvas_->IsShownOnScreen() && canvas_->GetClientSize().x > 100; }, 5));
    // The condition never holds, so this simply runs the event loop for 0.1 s and lets pending
    // paint and size events through before the test starts. The same idiom is used below wherever
    // events must settle.
    run_until([] { return false; }, 0.1);
  }
  // Destroying the frame also destroys its child windows, so window_ and the canvas are not
  // deleted separately.
  void TearDown() override { frame_->Destroy(); }

  // Shows a list in the window's own page.
  void show(std::unique_ptr<DrawList> list) {
    // The page has to exist before own_page() is used to hand it the list.
    window_->make_own_page();
    window_->own_page()->data_list = std::move(list);
  }

  // Paints the canvas now and reads its picture back.
  wxImage picture() {
    // Update() repaints only what has been marked dirty, so Refresh() must come first or a newly
    // shown list might not be drawn before the read-back. An unusable read-back yields an invalid
    // image, which callers can test with IsOk().
    canvas_->Refresh(false);
    canvas_->Update();
    run_until([] { return false; }, 0.05);
    const wxBitmap b = window_->gl_readback();
    return b.IsOk() ? b.ConvertToImage() : wxImage();
  }

  // Keeps a picture as GUI_ARTIFACTS/<name>.png for a person to look at.
  static void keep(const wxImage& image, const char* name) {
    std::filesystem::create_directories(GUI_ARTIFACTS);
    // SaveFile needs a PNG handler. It is looked up first so that repeated calls do not register a
    // second one; wxImage owns the handler once it is added.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    image.SaveFile(std::string(GUI_ARTIFACTS) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
  }

  // Matches are exact: a pixel that is shaded or blended at an edge by even one level is not
  // counted. That makes the count a test of full intensity as well as of area.
  static int count(const wxImage& image, const RGBBytes& c) {
    int n = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
      for (int x = 0; x < image.GetWidth(); ++x)
        if (image.GetRed(x, y) == c.red && image.GetGreen(x, y) == c.green && image.GetBlue(x, y) == c.blue) ++n;
    return n;
  }

  // Calls the key handler directly, so the result does not depend on which window has the focus.
  // The event starts unskipped; if it is skipped afterwards, the canvas has declined the key and
  // left it to others.
  void press_key(int code, bool shift = false, bool control = false, bool alt = false, bool* skipped = nullptr) {
    wxKeyEvent e(wxEVT_KEY_DOWN);
    e.m_keyCode = code;
    e.SetShiftDown(shift);
    e.SetControlDown(control);
    e.SetAltDown(alt);
    e.SetEventObject(canvas_);
    canvas_->OnKeyDown(e);
    if (skipped) *skipped = e.GetSkipped();
  }

  // Goes through ProcessEvent rather than a handler, so the canvas's event bindings are exercised
  // too, and the handling is finished on return. With a delta of 120, a wheel rotation of 120 is
  // one notch forward and -120 one back.
  void mouse(wxEventType type, int x, int y, bool left, int wheel = 0) {
    wxMouseEvent e(type);
    e.m_x = x;
    e.m_y = y;
    e.SetLeftDown(left);
    e.m_wheelRotation = wheel;
    e.m_wheelDelta = 120;
    e.SetEventObject(canvas_);
    canvas_->GetEventHandler()->ProcessEvent(e);
  }

  wxFrame* frame_ = nullptr;
  PlotWindow* window_ = nullptr;
  GLCanvas* canvas_ = nullptr;
};

struct ViewState {
  float zoom, azimuth, tilt, pan_x, pan_y;
};

// The pans are compared with an absolute tolerance because they are often expected to be zero,
// where a comparison relative to the value leaves no room for rounding.
void expect_state(const GLCanvas& c, const ViewState& s) {
  EXPECT_FLOAT_EQ(c.zoom, s.zoom);
  EXPECT_FLOAT_EQ(c.azimuth, s.azimuth);
  EXPECT_FLOAT_EQ(c.tilt, s.tilt);
  EXPECT_NEAR(c.pan_x, s.pan_x, 1e-6);
  EXPECT_NEAR(c.pan_y, s.pan_y, 1e-6);
}

TEST_F(GLCanvasTest, NewCanvasStartsTiltedTurnedAndZoomed) {
  expect_state(*canvas_, {1.3f, 5, 300, 0, 0});
  EXPECT_FLOAT_EQ(canvas_->spin_interval, 100);
  EXPECT_FALSE(canvas_->spinning());
  EXPECT_EQ(canvas_->GetName(), "GLCanvas");
}

// Plain letters and arrows change one value each. Alt+S and Alt+T leave the view alone yet are
// consumed, while Ctrl+D, Alt+D and an unknown key are skipped for other handlers.
TEST_F(GLCanvasTest, KeysChangeTheView) {
  const float z = 1.3f;
  struct Case {
    const char* name;
    int code;
    bool shift, control, alt;
    ViewState after;
    bool skipped;
  } cases[] = {
      {"D", 'D', false, false, false, {z, 6, 300, 0, 0}, false},
      {"U", 'U', false, false, false, {z, 4, 300, 0, 0}, false},
      {"R", 'R', false, false, false, {z, 5, 301, 0, 0}, false},
      {"L", 'L', false, false, false, {z, 5, 299, 0, 0}, false},
      {"Z", 'Z', false, false, false, {z * 1.1f, 5, 300, 0, 0}, false},
      {"M", 'M', false, false, false, {z / 1.1f, 5, 300, 0, 0}, false},
      {"left", WXK_LEFT, false, false, false, {z, 5, 300, -0.05f, 0}, false},
      {"keypad right", WXK_NUMPAD_RIGHT, false, false, false, {z, 5, 300, 0.05f, 0}, false},
      {"up", WXK_UP, false, false, false, {z, 5, 300, 0, -0.05f}, false},
      {"keypad down", WXK_NUMPAD_DOWN, false, false, false, {z, 5, 300, 0, 0.05f}, false},
      {"control D", 'D', false, true, false, {z, 5, 300, 0, 0}, true},
      {"alt S", 'S', false, false, true, {z, 5, 300, 0, 0}, false},
      {"alt t", 't', false, false, true, {z, 5, 300, 0, 0}, false},
      {"alt D", 'D', false, false, true, {z, 5, 300, 0, 0}, true},
      {"other", 'Q', false, false, false, {z, 5, 300, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one canvas, so the view is put back before each key; otherwise the changes
    // would add up from row to row.
    canvas_->zoom = z;
    canvas_->azimuth = 5;
    canvas_->tilt = 300;
    canvas_->pan_x = canvas_->pan_y = 0;
    bool skipped = false;
    press_key(c.code, c.shift, c.control, c.alt, &skipped);
    expect_state(*canvas_, c.after);
    EXPECT_EQ(skipped, c.skipped);
  }
}

TEST_F(GLCanvasTest, ZeroKeyResetsZoomAndWithShiftThePan) {
  canvas_->zoom = 3;
  canvas_->pan_x = 0.5f;
  canvas_->pan_y = -0.25f;
  // With Shift the pan is cleared and the zoom of 3 stays. The plain key below does the reverse:
  // zoom returns to 1.3 and the new pan_x of 0.5 stays, with pan_y still 0 from this press.
  press_key('0', true);
  expect_state(*canvas_, {3, 5, 300, 0, 0});
  canvas_->pan_x = 0.5f;
  press_key('0');
  expect_state(*canvas_, {1.3f, 5, 300, 0.5f, 0});
}

TEST_F(GLCanvasTest, CommaAndFullStopChangeTheSpinIntervalWithinItsLimits) {
  press_key(',');
  press_key('.');
  EXPECT_FLOAT_EQ(canvas_->spin_interval, 100) << "a stopped timer keeps its interval";
  press_key(' ');
  ASSERT_TRUE(canvas_->spinning());
  // Each comma multiplies the interval by 1.2: 100, 120, 144, 172.8 and so on. The twelfth press
  // gives 100 * 1.2^12 = 891.61; the thirteenth would give about 1069.9 and is held at 1000.
  std::vector<float> slower;
  for (int i = 0; i < 15; ++i) {
    press_key(',');
    slower.push_back(canvas_->spin_interval);
  }
  EXPECT_FLOAT_EQ(slower[0], 120);
  EXPECT_FLOAT_EQ(slower[1], 144);
  EXPECT_FLOAT_EQ(slower[2], 172.8f);
  EXPECT_NEAR(slower[11], 891.61f, 0.01);
  EXPECT_FLOAT_EQ(slower[12], 1000);
  EXPECT_FLOAT_EQ(slower[13], 1000);
  EXPECT_FLOAT_EQ(slower[14], 1000);
  EXPECT_EQ(canvas_->spin_period(), 1000);
  // Far more presses than needed to come down from 1000, so the interval must stop at its lower
  // limit of 1.
  for (int i = 0; i < 60; ++i) press_key('.');
  EXPECT_FLOAT_EQ(canvas_->spin_interval, 1);
  EXPECT_EQ(canvas_->spin_period(), 1);
  // Escape toggles: the first press stops the spin and the second starts it again with the
  // interval it had. The closing space stops the timer before the frame is destroyed.
  press_key(WXK_ESCAPE);
  EXPECT_FALSE(canvas_->spinning());
  press_key(WXK_ESCAPE);
  EXPECT_TRUE(canvas_->spinning());
  EXPECT_FLOAT_EQ(canvas_->spin_interval, 1) << "the interval survives stopping";
  press_key(' ');
}

TEST_F(GLCanvasTest, SpinTurnsFourDegreesATick) {
  wxTimer timer;
  wxTimerEvent tick(timer);
  // The handler is called by hand with no timer running, so exactly one tick is seen: 5 + 4 = 9.
  canvas_->OnTimer(tick);
  EXPECT_FLOAT_EQ(canvas_->azimuth, 9);
  // The running timer drives the same turn.
  canvas_->spin_interval = 10;
  press_key(' ');
  EXPECT_EQ(canvas_->spin_period(), 10);
  // Waits for at least three more ticks, 9 + 12 = 21. The comparison is >= because at a 10 ms
  // period further ticks may arrive before the condition is looked at.
  EXPECT_TRUE(run_until([&] { return canvas_->azimuth >= 9 + 3 * 4; }, 3));
  press_key(' ');
  const float stopped = canvas_->azimuth;
  // Long enough for about ten ticks at this period, so a timer that had not really stopped would
  // show in the azimuth.
  run_until([] { return false; }, 0.1);
  EXPECT_FLOAT_EQ(canvas_->azimuth, stopped);
}

TEST_F(GLCanvasTest, ZoomStepsAndWheelScaleTheZoom) {
  struct Case {
    int n;
    float zoom;
  } cases[] = {{-2, 1.3f / 1.1f / 1.1f}, {0, 1.3f}, {3, 1.3f * 1.1f * 1.1f * 1.1f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    canvas_->zoom = 1.3f;
    canvas_->zoom_steps(c.n);
    EXPECT_FLOAT_EQ(canvas_->zoom, c.zoom);
  }
  // Zero steps means reset, not "no change". The table's row for 0 already starts at 1.3 and
  // cannot tell the two apart, so the zoom is first moved away.
  canvas_->zoom_steps(5);
  canvas_->zoom_steps(0);
  EXPECT_FLOAT_EQ(canvas_->zoom, 1.3f);
  mouse(wxEVT_MOUSEWHEEL, 10, 10, false, 120);
  EXPECT_FLOAT_EQ(canvas_->zoom, 1.3f * 1.1f);
  // The zoom is one step in at this point, so two notches back end one step below the start, at
  // 1.3 / 1.1.
  mouse(wxEVT_MOUSEWHEEL, 10, 10, false, -120);
  mouse(wxEVT_MOUSEWHEEL, 10, 10, false, -120);
  EXPECT_FLOAT_EQ(canvas_->zoom, 1.3f / 1.1f);
}

// A drag turns by half a degree a pixel and pans by 0.0125 a pixel. In "two moves", 4 px and then
// 6 px give 2 + 3 degrees of azimuth, 5 to 10, and 2 px down give 1 degree of tilt, which shows
// that each move is measured from the one before.
TEST_F(GLCanvasTest, LeftDragTurnsAndShiftDragPans) {
  struct Step {
    int x, y;
    bool left, motion, shift;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    ViewState after;
  } cases[] = {
      {"10 px right", {{100, 100, true, false, false}, {110, 100, true, true, false}}, {1.3f, 10, 300, 0, 0}},
      {"10 px down", {{100, 100, true, false, false}, {100, 110, true, true, false}}, {1.3f, 5, 305, 0, 0}},
      {"10 px right, shift", {{100, 100, true, false, false}, {110, 100, true, true, true}}, {1.3f, 5, 300, 0.125f, 0}},
      {"10 px up, shift", {{100, 100, true, false, false}, {100, 90, true, true, true}}, {1.3f, 5, 300, 0, -0.125f}},
      {"two moves", {{0, 0, true, false, false}, {4, 0, true, true, false}, {10, 2, true, true, false}},
       {1.3f, 10, 301, 0, 0}},
      // A move without the button neither turns nor moves the last position.
      {"free move between", {{100, 100, true, false, false}, {300, 250, false, true, false}, {110, 100, true, true, false}},
       {1.3f, 10, 300, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    canvas_->zoom = 1.3f;
    canvas_->azimuth = 5;
    canvas_->tilt = 300;
    canvas_->pan_x = canvas_->pan_y = 0;
    // The first step of each case is a press without motion. It sets the position the next move is
    // measured from, so the end of the previous case does not leak into this one.
    for (const Step& s : c.steps) canvas_->mouse_step(s.x, s.y, s.left, s.motion, s.shift);
    expect_state(*canvas_, c.after);
  }
  // The same drag through the canvas's events.
  canvas_->azimuth = 5;
  mouse(wxEVT_LEFT_DOWN, 50, 50, true);
  mouse(wxEVT_MOTION, 60, 50, true);
  mouse(wxEVT_LEFT_UP, 60, 50, false);
  // A move after the release must not turn the view: the azimuth stays at 5 + 10 / 2 = 10.
  mouse(wxEVT_MOTION, 200, 50, false);
  EXPECT_FLOAT_EQ(canvas_->azimuth, 10);
}

TEST_F(GLCanvasTest, ResizeSetsTheViewportAndNeverAnEmptyOne) {
  // No page list: the paints the resize asks for issue no OpenGL call.
  struct Case {
    // The size sent, then the viewport expected. If either side is zero or negative, both become
    // 1: 0 x 50 gives 1 x 1, not 1 x 50.
    int w, h, vw, vh;
  } cases[] = {{0, 0, 1, 1}, {0, 50, 1, 1}, {40, -3, 1, 1}, {40, 30, 40, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    wxSizeEvent e(wxSize(c.w, c.h), canvas_->GetId());
    e.SetEventObject(canvas_);
    canvas_->GetEventHandler()->ProcessEvent(e);
    // OpenGL queries act on the current context, so the canvas's own must be made current before
    // the viewport is read. The -1 values below keep a query that writes nothing from passing.
    ASSERT_TRUE(canvas_->make_current());
    GLint v[4] = {-1, -1, -1, -1};
    glGetIntegerv(GL_VIEWPORT, v);
    EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{0, 0, c.vw, c.vh}));
  }
}

TEST_F(GLCanvasTest, ContextStartsWhiteWithDepthTestAndNoLighting) {
  ASSERT_TRUE(canvas_->make_current());
  GLfloat clear[4] = {0, 0, 0, 0};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_EQ(std::vector<float>(clear, clear + 4), (std::vector<float>{1, 1, 1, 1}));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  LogRecord log;
  // An enum glEnable does not accept raises GL_INVALID_ENUM, which is 1280. The whole log is
  // compared, so an extra error left over from earlier calls would fail the test as well.
  glEnable(0x7FFF);
  wxw::CheckGLError();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"OpenGL error 1280"}));
}

TEST_F(GLCanvasTest, PlotWindowSwitchesBetweenDataWindowAndCanvas) {
  EXPECT_TRUE(window_->is_gl());
  EXPECT_EQ(window_->current_window(), canvas_);
  EXPECT_FALSE(window_->inner(1)->IsShown());
  const wxRect place = canvas_->GetRect();
  // Asking for the mode already in force must leave the layout as it is.
  window_->set_gl(true);
  EXPECT_EQ(canvas_->GetRect(), place);
  window_->set_gl(false);
  run_until([] { return false; }, 0.05);
  EXPECT_FALSE(window_->is_gl());
  EXPECT_FALSE(canvas_->IsShown());
  EXPECT_EQ(window_->current_window(), window_->inner(1));
  EXPECT_EQ(window_->inner(1)->GetRect(), place) << "the Data window takes the canvas's place back";
  EXPECT_FALSE(window_->gl_readback().IsOk()) << "no picture while the canvas is hidden";
  window_->set_gl(true);
  EXPECT_TRUE(window_->is_gl());
}

// The cube's faces in cube_faces' order: x = 0, x = 1, y = 0, y = 1, z = 0, z = 1.
const Palette& pal() { return process_palette(); }

TEST_F(GLCanvasTest, CubeReadsBackItsFaceColoursAndADragTurnsIt) {
  const Palette& p = pal();
  // Red is the y = 0 face and green the z = 1 face, the two that the checks below expect to see;
  // cyan and blue lie opposite them.
  const int faces[6] = {p.yellow, p.magenta, p.red, p.cyan, p.blue, p.green};
  show(gl_lists::cube_list(faces));
  const wxImage before = picture();
  ASSERT_TRUE(before.IsOk());
  EXPECT_EQ(before.GetSize(), canvas_->GetClientSize());
  EXPECT_FLOAT_EQ(canvas_->eye_distance(), 3);
  const int area = before.GetWidth() * before.GetHeight();
  const RGBBytes red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, cyan{0, 255, 255}, white{255, 255, 255};
  // Tilted 300 degrees about x: the y = 0 face looks at the eye, the z = 1 face upwards.
  const int red_before = count(before, red), green_before = count(before, green);
  // The limits are shares of the canvas area, so they do not depend on its exact size. Green gets
  // the lower one because the tilt foreshortens the z = 1 face more: cos 60 is 0.5, against 0.87
  // for the y = 0 face.
  EXPECT_GT(red_before, area / 20);
  EXPECT_GT(green_before, area / 50);
  // The faces turned away must not show a single pixel, which also checks that nearer faces hide
  // them.
  EXPECT_EQ(count(before, cyan), 0);
  EXPECT_EQ(count(before, blue), 0);
  EXPECT_GT(count(before, white), area / 4);
  // Dragging 120 px down tilts by 60 degrees more, to 0: the z = 1 face seen head-on.
  mouse(wxEVT_LEFT_DOWN, 100, 100, true);
  mouse(wxEVT_MOTION, 100, 220, true);
  mouse(wxEVT_LEFT_UP, 100, 220, false);
  const wxImage after = picture();
  keep(before, "gl_cube");
  keep(after, "gl_cube_dragged");
  // 300 + 120 / 2 = 360, which has to be wrapped round to 0.
  EXPECT_FLOAT_EQ(canvas_->tilt, 0);
  EXPECT_GT(count(after, green), 2 * green_before);
  EXPECT_LT(count(after, red), red_before / 10);
}

// The wide box has ranges 3, 7 and 11 and its top is at z = 6, so the distance is 2 * 11 + 6 = 28.
// For the unit cube it is 2 * 1 + 1 = 3, and a list without a box gets the same.
TEST_F(GLCanvasTest, ListsAreViewedFromTwiceTheirLargestRangePlusTheirTopAndBoxlessOnesInTheUnitBox) {
  const int faces[6] = {pal().red, pal().red, pal().red, pal().red, pal().red, pal().red};
  struct Case {
    const char* name;
    bool box;
    float x0, x1, y0, y1, z0, z1, distance;
  } cases[] = {{"unit cube", true, 0, 1, 0, 1, 0, 1, 3},
               {"wide box", true, -1, 2, -3, 4, -5, 6, 28},
               {"no box", false, 0, 0, 0, 0, 0, 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<DrawList> list;
    if (c.box) {
      list = std::make_unique<DrawList>();
      gl_lists::put_box(*list, c.x0, c.x1, c.y0, c.y1, c.z0, c.z1);
      list->put_header(DLend, 0);
      list->swap();
    } else {
      list = gl_lists::cube_list(faces, true);
    }
    show(std::move(list));
    const wxImage image = picture();
    EXPECT_FLOAT_EQ(canvas_->eye_distance(), c.distance);
    // The lists built from a box alone contain no faces, so there is colour to look for only in
    // the cube without a box.
    if (!c.box) {
      EXPECT_GT(count(image, RGBBytes{255, 0, 0}), image.GetWidth() * image.GetHeight() / 20);
    }
  }
}

TEST_F(GLCanvasTest, ListsLongerThanABlockAreDrawnWhole) {
  // About 10^5 triangles: the vertex and cell ops span several full blocks of the chain.
  show(gl_lists::grid_list(224, 20));
  const wxImage image = picture();
  ASSERT_TRUE(image.IsOk());
  const int area = image.GetWidth() * image.GetHeight();
  // More than a quarter of the canvas must be covered, so a list abandoned early would leave too
  // much white.
  EXPECT_LT(count(image, RGBBytes{255, 255, 255}), area * 3 / 4);
  ASSERT_TRUE(canvas_->make_current());
  EXPECT_NE(glGetString(GL_VERSION), nullptr);
}

TEST_F(GLCanvasTest, AListCutInsideAPrimitiveLeavesTheContextUsable) {
  auto cut = std::make_unique<DrawList>();
  gl_lists::put_box(*cut, 0, 1, 0, 1, 0, 1);
  // The primitive is opened and the list ends without closing it, so the replay itself has to do
  // so.
  cut->put_gl_begin(4);
  cut->put_header(DLend, 0);
  cut->swap();
  show(std::move(cut));
  picture();
  ASSERT_TRUE(canvas_->make_current());
  // Between glBegin and glEnd, glGetString is an invalid operation and returns null, so a version
  // string proves that the primitive was closed.
  EXPECT_NE(glGetString(GL_VERSION), nullptr) << "no primitive is left open";
  const int faces[6] = {pal().red, pal().red, pal().red, pal().red, pal().red, pal().red};
  // A complete cube drawn next in the same context shows that drawing still works after the cut
  // list.
  show(gl_lists::cube_list(faces));
  const wxImage image = picture();
  EXPECT_GT(count(image, RGBBytes{255, 0, 0}), image.GetWidth() * image.GetHeight() / 20);
}

}  // namespace

// The 3D view's canvas: its camera and paint, its keys, mouse, wheel and spin timer.
#include "view/GLCanvas.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include <wx/dcclient.h>
#include <wx/utils.h>

#include "base/ProgramLog.h"
#include "base/RTException.h"
#include "draw/PageList.h"
#include "geometry/Bounds.h"
#include "view/PlotWindow.h"
#include "view/WPlayList.h"

namespace wxw {

namespace {

// RGBA with at least one bit a colour, a depth buffer, double buffered.
const int pixel_format[] = {WX_GL_RGBA,       WX_GL_MIN_RED,      1, WX_GL_MIN_GREEN, 1, WX_GL_MIN_BLUE, 1,
                            WX_GL_DEPTH_SIZE, 1, WX_GL_DOUBLEBUFFER, 0};

// The last mouse position of a drag, shared by every canvas of the program.
float last_x = 0, last_y = 0;

constexpr float zoom_factor = 1.1f, interval_factor = 1.2f;
constexpr float min_interval = 1, max_interval = 1000;
constexpr float key_pan = 0.05f, drag_pan = 0.25f * key_pan, drag_turn = 0.5f, spin_step = 4;

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(GLCanvas, wxGLCanvas)
  EVT_SIZE(GLCanvas::OnSize)
  EVT_PAINT(GLCanvas::OnPaint)
  EVT_KEY_DOWN(GLCanvas::OnKeyDown)
  EVT_MOUSE_EVENTS(GLCanvas::OnMouse)
  EVT_MOUSEWHEEL(GLCanvas::OnMouseWheel)
  EVT_RIGHT_UP(GLCanvas::OnRightUp)
  EVT_LEFT_DCLICK(GLCanvas::OnLeftDClick)
  EVT_TIMER(GLCanvas::spin_timer_id, GLCanvas::OnTimer)
wxEND_EVENT_TABLE()
// clang-format on

GLCanvas::GLCanvas(PlotWindow* parent, wxWindowID id)
    : wxGLCanvas(parent, id, pixel_format, wxDefaultPosition, wxDefaultSize,
                 wxFULL_REPAINT_ON_RESIZE | wxCLIP_CHILDREN, "GLCanvas"),
      owner_(parent), timer_(this, spin_timer_id) {}

GLCanvas::~GLCanvas() {
  timer_.Stop();
  context_.reset();
}

bool GLCanvas::make_current() {
  // A context can be made current only for a window that exists on the screen, so it is
  // made (and its state set up) the first time the canvas is shown.
  if (!IsShownOnScreen()) return false;
  if (!context_) {
    context_ = std::make_unique<GLContext>(this);
    return true;
  }
  return context_->SetCurrent(*this);
}

void GLCanvas::zoom_steps(int n) {
  if (n == 0) zoom = initial_zoom;
  for (int i = 0; i < n; ++i) zoom *= zoom_factor;
  for (int i = 0; i > n; --i) zoom /= zoom_factor;
  Refresh(false);
}

void GLCanvas::start_spin() { timer_.Start(static_cast<int>(spin_interval), wxTIMER_CONTINUOUS); }

void GLCanvas::OnKeyDown(wxKeyEvent& event) {
  const int code = event.GetKeyCode();
  if (event.ControlDown()) {
    event.Skip();
    return;
  }
  if (event.AltDown()) {
    if (code == 'S' || code == 's' || code == 'T' || code == 't')
      Refresh(false);
    else
      event.Skip();
    return;
  }
  switch (code) {
    case WXK_ESCAPE:
    case WXK_SPACE:
      if (timer_.IsRunning())
        timer_.Stop();
      else
        start_spin();
      break;
    case ',':
      if (timer_.IsRunning()) {
        spin_interval = std::min(spin_interval * interval_factor, max_interval);
        start_spin();
      }
      break;
    case '.':
      if (timer_.IsRunning()) {
        spin_interval = std::max(spin_interval / interval_factor, min_interval);
        start_spin();
      }
      break;
    case '0':
      if (event.ShiftDown())
        pan_x = pan_y = 0;
      else
        zoom = initial_zoom;
      break;
    case 'D': azimuth += 1; break;
    case 'U': azimuth -= 1; break;
    case 'R': tilt += 1; break;
    case 'L': tilt -= 1; break;
    case 'Z': zoom *= zoom_factor; break;
    case 'M': zoom /= zoom_factor; break;
    case WXK_LEFT: case WXK_NUMPAD_LEFT: pan_x -= key_pan; break;
    case WXK_RIGHT: case WXK_NUMPAD_RIGHT: pan_x += key_pan; break;
    case WXK_UP: case WXK_NUMPAD_UP: pan_y -= key_pan; break;
    case WXK_DOWN: case WXK_NUMPAD_DOWN: pan_y += key_pan; break;
    default: event.Skip(); return;
  }
  Refresh(false);
}

void GLCanvas::OnSize(wxSizeEvent& event) {
  if (!IsShownOnScreen()) return;
  int width = event.GetSize().x, height = event.GetSize().y;
  if (width <= 0 || height <= 0) width = height = 1;
  if (make_current()) glViewport(0, 0, width, height);
  Update();
}

void GLCanvas::OnPaint(wxPaintEvent&) {
  // The paint DC validates the damaged region whether or not anything is drawn.
  wxPaintDC dc(this);
  render(dc);
}

bool GLCanvas::render(wxDC& dc, bool swap) {
  PageList* page = owner_->page();
  DrawList* data = page ? page->data_list.get() : nullptr;
  if (!data || !make_current()) return false;
  const wxSize size = GetClientSize();
  glViewport(0, 0, size.x, size.y);
  Bounds box;
  box.reset();
  WPlayList player(size.x, size.y, owner_->style_word, owner_->pen_width);
  try {
    player.gl_bounds(box, *data);
  } catch (const RTException& e) {
    log_line("Replay error in %s: %s\n", GetName().utf8_str().data(), e.message() ? e.message() : "");
    box.reset();
  }
  box.update();
  float d = static_cast<float>(2 * box.largest + box.zmax);
  // A list without a usable box (none, or a flat one seen edge-on from behind) is shown in
  // the unit box, so the camera always has a distance in front of the model.
  if (!(box.xmin <= box.xmax && box.ymin <= box.ymax && box.zmin <= box.zmax) || !(d > 0) || !std::isfinite(d)) {
    box.xmin = box.ymin = box.zmin = 0;
    box.xmax = box.ymax = box.zmax = 1;
    box.update();
    d = static_cast<float>(2 * box.largest + box.zmax);
  }
  eye_distance_ = d;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Aspect 1 whatever the window's shape: the picture stretches with the window.
  gluPerspective(50, 1, 0.5 * d, 50 * d);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0, 0, d, 0, 0, 0, 0, 1, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glPushMatrix();
  glTranslatef(pan_x, -pan_y, 0);
  azimuth = std::fmod(azimuth + 360, 360.0f);
  tilt = std::fmod(tilt + 360, 360.0f);
  glRotatef(azimuth, 0, 1, 0);
  glRotatef(tilt, 1, 0, 0);
  glScalef(zoom, zoom, zoom);
  glTranslatef(-static_cast<float>(box.centre.x), -static_cast<float>(box.centre.y),
               -static_cast<float>(box.centre.z));
  // An error in the replay ends this picture only: what was drawn stays.
  try {
    player.replay(data, dc, false);
  } catch (const RTException& e) {
    log_line("Replay error in %s: %s\n", GetName().utf8_str().data(), e.message() ? e.message() : "");
  }
  glPopMatrix();
  glFlush();
  if (swap) SwapBuffers();
  return true;
}

void GLCanvas::mouse_step(int x, int y, bool left_down, bool motion, bool shift) {
  if (!left_down) return;
  if (motion) {
    const float dx = static_cast<float>(x) - last_x, dy = static_cast<float>(y) - last_y;
    if (shift) {
      pan_x += drag_pan * dx;
      pan_y += drag_pan * dy;
    } else {
      azimuth += drag_turn * dx;
      tilt += drag_turn * dy;
    }
    Refresh(false);
  }
  last_x = static_cast<float>(x);
  last_y = static_cast<float>(y);
}

void GLCanvas::OnMouse(wxMouseEvent& event) {
  // The wheel, right-button and double-click entries after this one see the event too.
  event.Skip();
  const bool shift = wxGetKeyState(WXK_SHIFT);
  mouse_step(event.GetX(), event.GetY(), event.LeftIsDown() || event.LeftDown(),
             event.GetEventType() == wxEVT_MOTION, shift);
}

void GLCanvas::OnMouseWheel(wxMouseEvent& event) {
  if (event.GetWheelRotation() > 0)
    zoom *= zoom_factor;
  else
    zoom /= zoom_factor;
  Refresh(false);
}

void GLCanvas::OnRightUp(wxMouseEvent& event) { owner_->rightup_evt(event); }

void GLCanvas::OnLeftDClick(wxMouseEvent& event) {
  SetFocus();
  owner_->dclick_evt(event);
}

void GLCanvas::OnTimer(wxTimerEvent&) {
  azimuth += spin_step;
  Refresh(false);
}

}  // namespace wxw

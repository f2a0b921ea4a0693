// The plot window: its sizer of four drawing windows, their paints through the display-list
// player, the cursor read-out and the page export.
#include "view/PlotWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <GL/gl.h>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "base/ProgramLog.h"
#include "base/RTException.h"
#include "base/Semaphore.h"
#include "base/ThreadTable.h"
#include "draw/PageExport.h"
#include "problem/TaskList.h"
#include "view/GLCanvas.h"
#include "view/PlotTasks.h"
#include "view/WPlayList.h"

namespace wxw {

// Shows a page as up to four child windows, replays a list into a kept bitmap, and exports the
// page. A paint compares a key of list, generation, size, zoom and pens with the kept bitmap's key
// and replays on a difference. The replay also leaves the pixel mapping that a later left press
// needs to find its plot coordinates. Child windows look their list up through the owner's page at
// every use and hold no list of their own. An export asked for on another thread is posted to the
// GUI thread and waited for.
InnerPlotwin::InnerPlotwin(PlotWindow* owner, int list_number)
    : wxWindow(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS), owner_(owner),
      list_number_(list_number) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &InnerPlotwin::paint_evt, this);
  Bind(wxEVT_LEFT_DOWN, &InnerPlotwin::leftdown_evt, this);
  Bind(wxEVT_LEFT_UP, &InnerPlotwin::leftup_evt, this);
  Bind(wxEVT_LEFT_DCLICK, &InnerPlotwin::dclick_evt, this);
  Bind(wxEVT_RIGHT_UP, &InnerPlotwin::rightup_evt, this);
  Bind(wxEVT_MOUSEWHEEL, &InnerPlotwin::wheel_evt, this);
}

DrawList* InnerPlotwin::list() const {
  PageList* page = owner_->page();
  if (!page) return nullptr;
  switch (list_number_) {
    case 1: return page->data_list.get();
    case 2: return page->label_list.get();
    case 3: return page->header_list.get();
    case 4: return page->footer_list.get();
    default: return nullptr;
  }
}

// Without a list the remaining fields keep their zeros, so gaining or losing a page also changes
// the key. Anything new that alters the picture must be added here, or paints go on showing the
// old bitmap.
InnerPlotwin::PictureKey InnerPlotwin::key() const {
  PictureKey k;
  const wxSize size = GetClientSize();
  k.width = size.x;
  k.height = size.y;
  k.pen = owner_->pen_width;
  k.style = owner_->style_word;
  if (const DrawList* l = list()) {
    k.list = l;
    k.generation = l->display_generation();
    k.zoom = l->zoom.zoom;
    k.size = l->zoom.size;
    k.origin_x = l->zoom.origin_x;
    k.origin_y = l->zoom.origin_y;
  }
  return k;
}

void InnerPlotwin::paint_evt(wxPaintEvent&) {
  // A paint handler must create its wxPaintDC even when it draws nothing, so this stands before
  // the early return.
  wxPaintDC dc(this);
  const PictureKey k = key();
  if (k.width <= 0 || k.height <= 0) return;
  if (!picture_.IsOk() || !(k == picture_key_)) {
    picture_ = wxBitmap(k.width, k.height, 24);
    wxMemoryDC memory(picture_);
    memory.SetBackground(*wxWHITE_BRUSH);
    memory.Clear();
    memory.SetTextBackground(*wxWHITE);
    memory.SetBackgroundMode(wxSOLID);
    // Stored before the replay, so a replay that throws is not repeated at every expose, but again
    // once the key changes.
    picture_key_ = k;
    if (DrawList* l = list()) {
      WPlayList player(k.width, k.height, owner_->style_word, owner_->pen_width);
      ++replays;
      // An error in the replay ends this replay only: what was drawn stays, the program
      // goes on.
      try {
        player.replay(l, memory, true);
      } catch (const RTException& e) {
        log_line("Replay error in %s: %s\n", owner_->GetName().utf8_str().data(), e.message() ? e.message() : "");
      }
      // The list's mapping belongs to whichever window replayed it last, and an enlarged copy
      // shares the list at another size; the read-out therefore needs its own copy.
      std::copy(std::begin(l->device_mapping), std::end(l->device_mapping), std::begin(mapping_));
    }
    // The bitmap has to leave the memory DC before it is drawn through another one.
    memory.SelectObject(wxNullBitmap);
  }
  dc.DrawBitmap(picture_, 0, 0);
}

// The mapping is left pixel, bottom pixel, width, height. With {50, 400, 500, 300} a press at
// (300, 250) gives u = 250/500 = 0.5 and v = 150/300 = 0.5; a plot map {0, 0, 10, 20} then yields
// X = 5, Y = 10. Pixel rows grow downwards, hence m[1] - my.
bool InnerPlotwin::plot_point(int mx, int my, float& X, float& Y) const {
  const DrawList* l = list();
  if (!l || l->plot_map_flags == 0) return false;
  const int32_t* m = mapping_;
  if (m[2] == 0 || m[3] == 0) return false;
  const float u = static_cast<float>(mx - m[0]) / static_cast<float>(m[2]);
  const float v = static_cast<float>(m[1] - my) / static_cast<float>(m[3]);
  if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1)) return false;
  X = l->plot_map[0] + u * l->plot_map[2];
  Y = l->plot_map[1] + v * l->plot_map[3];
  // Bits 1 and 2 mark an X or Y axis whose map holds natural logarithms; an X of 2 becomes about
  // 7.39.
  if (l->plot_map_flags & 1) X = std::exp(X);
  if (l->plot_map_flags & 2) Y = std::exp(Y);
  return true;
}

void InnerPlotwin::press(int mx, int my) {
  if (list_number_ != 1) {
    // The Label, Header and Footer windows have no read-out; a press there hands the keyboard
    // focus to the Data window or the GL canvas.
    if (wxWindow* w = owner_->current_window()) w->SetFocus();
    return;
  }
  SetCursor(wxCursor(wxCURSOR_BULLSEYE));
  SetFocus();
  float X = 0, Y = 0;
  if (!plot_point(mx, my, X, Y)) return;
  // Destroys a read-out still open from an earlier press, whose pointer would otherwise be
  // overwritten.
  release();
  const wxPoint p = GetPosition();
  // The read-out is a child of the owner, so this window's own position is added: at (4, 30), a
  // press at (100, 50) puts it at (119, 90).
  readout_ = new LittlePrintoutWindow(owner_, wxPoint(p.x + mx + 15, p.y + my + 10), X, Y);
}

void InnerPlotwin::release() {
  if (list_number_ != 1) return;
  SetCursor(wxNullCursor);
  if (readout_) readout_->Destroy();
  readout_ = nullptr;
}

void InnerPlotwin::leftdown_evt(wxMouseEvent& event) { press(event.GetX(), event.GetY()); }
void InnerPlotwin::leftup_evt(wxMouseEvent&) { release(); }
void InnerPlotwin::dclick_evt(wxMouseEvent& event) {
  SetFocus();
  owner_->dclick_evt(event);
}
void InnerPlotwin::rightup_evt(wxMouseEvent& event) { owner_->rightup_evt(event); }
void InnerPlotwin::wheel_evt(wxMouseEvent& event) { owner_->wheel_evt(event); }

LittlePrintoutWindow::LittlePrintoutWindow(wxWindow* parent, const wxPoint& at, float X, float Y)
    : wxPanel(parent, wxID_ANY, at, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"), X_(X), Y_(Y) {
  SetBackgroundStyle(wxBG_STYLE_SYSTEM);
  Bind(wxEVT_PAINT, &LittlePrintoutWindow::paint_evt, this);
  // A tiny but non-empty size lets the first paint happen, which measures the text and grows the
  // panel to fit.
  SetSize(2, 2);
  Show();
}

wxString LittlePrintoutWindow::text() const {
  char buffer[100];
  snprintf(buffer, sizeof buffer, "%g, %g", static_cast<double>(X_), static_cast<double>(Y_));
  return wxString(buffer);
}

void LittlePrintoutWindow::paint_evt(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxString s = text();
  const wxSize extent = dc.GetTextExtent(s);
  if (GetSize() != extent) SetSize(extent);
  dc.Clear();
  dc.DrawText(s, 0, 0);
}

PlotWindow::PlotWindow(wxWindow* parent, const char* title_text, int style)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0), style_word(style), title(title_text) {
  SetName("PlotWindow");
  SetBackgroundColour(*wxWHITE);
  box_ = new wxStaticBox(this, wxID_ANY, wxString::FromUTF8(title_text ? title_text : ""), wxDefaultPosition,
                         wxDefaultSize, 0, "groupBox");
  auto* sizer = new wxStaticBoxSizer(box_, wxVERTICAL);
  // Array index i holds list i + 1, the numbering that list() and inner() rely on.
  for (int i = 0; i < 4; ++i) windows_[i] = new InnerPlotwin(this, i + 1);
  row_ = new wxBoxSizer(wxHORIZONTAL);
  // The stretch factors add up to 100 in both directions: 2, 64, 2, 32 across and 6, 85, 9 down.
  row_->Add(2, 2, 2, wxEXPAND, 0);
  row_->Add(windows_[0], 64, wxEXPAND, 0);
  row_->Add(2, 2, 2, wxEXPAND, 0);
  row_->Add(windows_[1], 32, wxEXPAND, 0);
  sizer->Add(windows_[2], 6, wxEXPAND, 0);
  sizer->Add(row_, 85, wxEXPAND, 0);
  sizer->Add(windows_[3], 9, wxEXPAND, 0);
  SetSizer(sizer);
  // These serve clicks on the plot window itself. Mouse events do not propagate to a parent, so
  // the inner windows forward theirs explicitly.
  Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) { dclick_evt(e); });
  Bind(wxEVT_RIGHT_UP, [this](wxMouseEvent& e) { rightup_evt(e); });
}

PlotWindow::~PlotWindow() {
  // Members are destroyed before base classes, so page_field must not be left pointing at
  // own_page_. A field that points at a connected drawing's page is left alone.
  if (page_field == &own_page_) page_field = nullptr;
  own_page_.reset();
}

// An existing own page keeps its contents; page_field is turned to it even if another drawing was
// connected.
void PlotWindow::make_own_page() {
  if (!own_page_) own_page_ = std::make_unique<PageList>();
  page_field = &own_page_;
}

void PlotWindow::delete_own_page() {
  if (page_field == &own_page_) page_field = nullptr;
  own_page_.reset();
}

InnerPlotwin* PlotWindow::inner(int list_number) const {
  return list_number >= 1 && list_number <= 4 ? windows_[list_number - 1] : nullptr;
}

wxWindow* PlotWindow::current_window() const { return is_gl() ? static_cast<wxWindow*>(canvas_) : windows_[0]; }

bool PlotWindow::is_gl() const { return canvas_ && canvas_->IsShown(); }

// The forgotten pointers become null, which refresh_lists() checks and inner() passes on to its
// callers.
void PlotWindow::keep_data_window_only() {
  for (int i = 1; i < 4; ++i) {
    if (!windows_[i]) continue;
    windows_[i]->Destroy();
    windows_[i] = nullptr;
  }
  Layout();
}

// Refreshing invalidates the windows but does not force a replay: a paint whose key is unchanged
// shows the kept bitmap again.
void PlotWindow::refresh_lists() {
  for (InnerPlotwin* w : windows_)
    if (w) w->Refresh(true);
}

void PlotWindow::update() {
  refresh_lists();
  Update();
}

void PlotWindow::set_gl(bool on) {
  if (on == is_gl()) return;
  if (on) {
    // The canvas (and its OpenGL visual) is made the first time the window shows a GL plot.
    if (!canvas_) {
      canvas_ = new GLCanvas(this, wxID_ANY);
      canvas_->Hide();
    }
    windows_[0]->Hide();
    // Replace keeps the sizer item's stretch factor of 64, so the canvas takes over the Data
    // window's share.
    row_->Replace(windows_[0], canvas_);
    canvas_->Show();
    // A size change lays the canvas out in the Data window's place at once.
    const wxSize size = GetSize();
    SetSize(wxSize(size.x - 1, size.y - 1));
    SetSize(size);
  } else {
    canvas_->Hide();
    row_->Replace(canvas_, windows_[0]);
    windows_[0]->Show();
  }
  Layout();
}

wxBitmap PlotWindow::gl_readback() {
  if (!canvas_ || !canvas_->make_current()) return wxBitmap();
  // The back buffer's content is undefined once shown, so the picture is drawn there again
  // and read before it is swapped; a window without a page reads what the buffer holds.
  {
    wxClientDC dc(canvas_);
    if (canvas_->render(dc, false)) glFinish();
  }
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  const int w = viewport[2], h = viewport[3];
  if (w <= 0 || h <= 0) return wxBitmap();
  std::vector<GLint> pixels(static_cast<size_t>(3) * w * h);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, w, h, GL_RGB, GL_INT, pixels.data());
  wxImage image(w, h);
  // Integer components run over 0 .. 2^31 - 1; this scale takes full intensity to 255.
  auto byte = [](GLint c) {
    // Full intensity 2147483647 gives about 255.0001 and is cut to 255; half, 1073741824, gives
    // 127. Negative components clamp to 0.
    return static_cast<unsigned char>(std::clamp(std::trunc(c / 143165500.0 * 17.0), 0.0, 255.0));
  };
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const GLint* p = &pixels[3 * (static_cast<size_t>(j) * w + i)];
      // OpenGL delivers the bottom row first and wxImage starts at the top, so row j goes to h - 1
      // - j.
      image.SetRGB(i, h - 1 - j, byte(p[0]), byte(p[1]), byte(p[2]));
    }
  return wxBitmap(image);
}

void PlotWindow::setcaption(const char* text) { box_->SetLabel(wxString::FromUTF8(text ? text : "")); }

void PlotWindow::copy_caption(const PlotWindow& other) { box_->SetLabel(other.box_->GetLabel()); }

void PlotWindow::dclick_evt(wxMouseEvent&) {}
void PlotWindow::rightup_evt(wxMouseEvent&) {}
void PlotWindow::wheel_evt(wxMouseEvent&) {}

wxSize PlotWindow::export_size(int width, const wxSize& window) {
  // At least 64 pixels wide, and no side beyond the 16 bits the sizes travel in.
  const int w = std::clamp(width, min_export_width, max_export_side);
  // Width 800 for a 1000 x 600 window gives height 480, and 600 for a window without size. The
  // product is formed in 64 bits because a large width times a tall window can exceed an int. A
  // very flat window, 2000 x 10 at width 64, would truncate to 0 and is raised to 1.
  const int64_t h = window.x > 0 && window.y > 0 ? static_cast<int64_t>(w) * window.y / window.x : 3 * w / 4;
  return wxSize(w, static_cast<int>(std::clamp<int64_t>(h, 1, max_export_side)));
}

void PlotWindow::exportplot(const char* path, int format, int width, int pen_code) {
  if (!page()) return;
  if (!is_thread_owner(gui_thread_index)) {
    Semaphore reply;
    // Pen and width share one integer: pen 3 at width 800 travels as 204803, so the pen code must
    // stay within 0 .. 255. Waiting below keeps the semaphore on this stack, and the caller's
    // path, alive for the task.
    task_list().push(task_export_window, this, format, const_cast<char*>(path), pen_code + 256 * width, nullptr,
                     &reply, current_thread_index(-1));
    reply.wait("PlotWindow::exportplot");
    return;
  }
  PageList& p = *page();
  const wxSize size = export_size(width, GetSize());
  p.set_export_viewports();
  // The destructor puts the viewports back on every way out, including the early return for vector
  // formats and an exception from a writer.
  struct Restore {
    PageList& page;
    ~Restore() { page.reset_viewports(); }
  } restore{p};
  if (format == 2 || format == 3) {
    PageExporter writer(size.x, pen_code, process_palette());
    if (format == 2)
      writer.write_eps(path, p);
    else
      writer.write_svg(path, p);
    return;
  }
  WPlayList player(size.x, size.y, style_word, pen_code);
  // Formats other than 2 (EPS) and 3 (SVG) arrive here. With gl set, this window is passed as the
  // picture source whose readback() supplies the OpenGL image.
  player.exportbitmap(path, format, p, gl ? this : nullptr);
}

}  // namespace wxw

// The window of one plot: the Data, Label, Header and Footer lists of a page, each replayed
// in its own drawing window inside a group box captioned with the plot's title; the plot
// coordinates of a left press in the Data window; the page exported as PNG, JPEG, EPS or
// SVG at a chosen width and the window's aspect ratio.
#pragma once

#include <memory>

#include <wx/bitmap.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/window.h>

#include "base/BString.h"
#include "draw/Drawing.h"
#include "draw/PageList.h"
#include "view/WPlayList.h"

namespace wxw {

class PlotWindow;
class LittlePrintoutWindow;
class GLCanvas;

// The drawing window of one list of the page (1 Data, 2 Label, 3 Header, 4 Footer).
class InnerPlotwin : public wxWindow {
public:
  InnerPlotwin(PlotWindow* owner, int list_number);

  int list_number() const { return list_number_; }
  LittlePrintoutWindow* readout() const { return readout_; }
  // The read-out of a press at (mx, my): the plot coordinates, or false when the point is
  // outside the plot frame or the list has no plot map.
  bool plot_point(int mx, int my, float& X, float& Y) const;
  // The press and release of the cursor read-out (also called by tests).
  void press(int mx, int my);
  void release();

private:
  void paint_evt(wxPaintEvent& event);
  void leftdown_evt(wxMouseEvent& event);
  void leftup_evt(wxMouseEvent& event);
  void dclick_evt(wxMouseEvent& event);
  void rightup_evt(wxMouseEvent& event);
  void wheel_evt(wxMouseEvent& event);
  DrawList* list() const;
  // What the kept picture was replayed from: the list, its display chain's generation, the
  // window size, the zoom and the pens.
  struct PictureKey {
    const DrawList* list = nullptr;
    uint32_t generation = 0;
    int width = 0, height = 0, pen = 0, style = 0;
    float zoom = 0, size = 0, origin_x = 0, origin_y = 0;
    bool operator==(const PictureKey&) const = default;
  };
  PictureKey key() const;

  PlotWindow* owner_;
  int list_number_;
  LittlePrintoutWindow* readout_ = nullptr;
  // The last replay's picture, shown again by an expose until its key changes, and the
  // list's pixel mapping of that replay (for the read-out of this window's size).
  wxBitmap picture_;
  PictureKey picture_key_;
  int32_t mapping_[4] = {0, 0, 0, 0};

public:
  // Replays done by paints so far (the rest were shown from the kept picture).
  int replays = 0;
};

// The small window that shows the plot coordinates of the press point.
class LittlePrintoutWindow : public wxPanel {
public:
  LittlePrintoutWindow(wxWindow* parent, const wxPoint& at, float X, float Y);
  // "%g, %g" of the coordinates.
  wxString text() const;

private:
  void paint_evt(wxPaintEvent& event);
  float X_, Y_;
};

class PlotWindow : public wxWindow, public DrawingWindow, public GLPicture {
public:
  PlotWindow(wxWindow* parent, const char* title, int style);
  ~PlotWindow() override;

  // The page shown: the shown window's (an enlarged copy), the connected drawing's, the
  // window's own, or none.
  PageList* page() const {
    if (shows) return shows->page();
    return page_field && *page_field ? page_field->get() : nullptr;
  }
  // The window's own page list (plot files), made on first use.
  void make_own_page();
  void delete_own_page();
  std::unique_ptr<PageList>& own_page() { return own_page_; }

  // Repaints every drawing window now (DrawingWindow).
  void update() override;
  void refresh_lists();

  // Exports the shown page at width pixels (height by the window's aspect); from another
  // thread through the GUI thread (task 25), which the caller waits for.
  void exportplot(const char* path, int format, int width, int pen_code);
  static constexpr int min_export_width = 64, max_export_side = 32767;
  // The export's device size for the window's size: width x trunc(width H / W), 3:4 for a
  // window without size; the width kept within 64 .. 32767.
  static wxSize export_size(int width, const wxSize& window);

  // Puts the GL canvas in the Data window's place (on) or the Data window back (off).
  void set_gl(bool on);
  bool is_gl() const;
  GLCanvas* gl_canvas() const { return canvas_; }
  // The picture of the current OpenGL viewport of the canvas's context, top row first; an
  // empty bitmap when the canvas is not on screen.
  wxBitmap gl_readback();
  wxBitmap readback() override { return gl_readback(); }
  void setcaption(const char* text);
  void copy_caption(const PlotWindow& other);
  wxString caption() const { return box_->GetLabel(); }
  // The drawing window of list 1..4; null for a list whose window was given up.
  InnerPlotwin* inner(int list_number) const;
  // Destroys the Label, Header and Footer windows, so that the Data window fills the box
  // (the side panel's small panes); the window forgets them.
  void keep_data_window_only();
  wxWindow* current_window() const;

  virtual void dclick_evt(wxMouseEvent& event);
  virtual void rightup_evt(wxMouseEvent& event);
  virtual void wheel_evt(wxMouseEvent& event);

  // The window whose page this one shows (the big pane's enlarged pane), or none: the page
  // is reached through it, so a drawing that goes away is never shown from a stale copy.
  const PlotWindow* shows = nullptr;
  int pane_index = 0;
  bool shown = false, enabled = false;
  int style_word = 0;
  int pen_width = 1;
  bool gl = false;
  BString title;

private:
  std::unique_ptr<PageList> own_page_;
  wxStaticBox* box_ = nullptr;
  InnerPlotwin* windows_[4] = {};
  wxBoxSizer* row_ = nullptr;
  GLCanvas* canvas_ = nullptr;
};

}  // namespace wxw

// Replay of display lists onto a device context: the base's walk reads the ops, this sink
// draws them with its pen, brush and text state cached per replay and issues the GL ops
// into the current GL context.
#include "view/WPlayList.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/strconv.h>

#include "base/ThreadTable.h"
#include "draw/PageList.h"

namespace wxw {

namespace {

constexpr const char* replay_name = "WPlayList::replay1";
constexpr const char* export_name = "wplaylist::exportbitmap";

wxPenStyle pen_style_of(int s) {
  switch (s) {
    case 1: return wxPENSTYLE_LONG_DASH;
    case 2: return wxPENSTYLE_SHORT_DASH;
    case 3: return wxPENSTYLE_DOT_DASH;
    default: return wxPENSTYLE_SOLID;
  }
}

wxFontFamily family_of(int code) {
  switch (code) {
    case 0: return wxFONTFAMILY_SWISS;
    case 1: return wxFONTFAMILY_ROMAN;
    case 2: return wxFONTFAMILY_TELETYPE;
    default: return wxFONTFAMILY_DEFAULT;
  }
}

// The drawing library's 8-bit text as wide text: UTF-8 when it is valid, else Latin-1.
wxString wide_text(const char* text) {
  wxString s = wxString::FromUTF8(text);
  if (s.empty() && *text) s = wxString(text, wxConvISO8859_1);
  return s;
}

// The per-list mapping of the wx points from pixel points.
void to_wx(std::vector<wxPoint>& out, const LPointVector& in) {
  out.resize(static_cast<size_t>(in.length));
  for (int i = 1; i <= in.length; ++i) out[static_cast<size_t>(i - 1)] = wxPoint(in[i].x, in[i].y);
}

int sign(int64_t v) { return (v > 0) - (v < 0); }

// +1 or -1 for a fill that is one convex turn one way or the other (in pixels), 0 for any
// other (a turn both ways, several turns round, no area). Repeated points are passed over.
// Fills of one sense and one turn each may share a poly-polygon filled by the winding rule:
// their overlaps stay filled, as when they are drawn one by one.
int convex_sense(const LPointVector& p) {
  const int n = p.length;
  int sense = 0, x_changes = 0, y_changes = 0, first_sx = 0, first_sy = 0, last_sx = 0, last_sy = 0;
  int64_t ex = 0, ey = 0;
  bool have_edge = false;
  // Edge k runs from point k to point k + 1 (cyclic); the first edge is met twice so that
  // the turn at the first point is seen.
  for (int k = 0; k <= n; ++k) {
    const LPoint& a = p[k % n + 1];
    const LPoint& b = p[(k + 1) % n + 1];
    const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    if (dx == 0 && dy == 0) continue;
    if (k < n) {
      // One turn round changes the sign of the x steps twice and of the y steps twice.
      const int sx = sign(dx), sy = sign(dy);
      if (sx != 0) {
        if (first_sx == 0)
          first_sx = sx;
        else if (sx != last_sx)
          ++x_changes;
        last_sx = sx;
      }
      if (sy != 0) {
        if (first_sy == 0)
          first_sy = sy;
        else if (sy != last_sy)
          ++y_changes;
        last_sy = sy;
      }
    }
    if (have_edge) {
      const int s = sign(ex * dy - ey * dx);
      if (s != 0) {
        if (sense != 0 && s != sense) return 0;
        sense = s;
      }
    }
    ex = dx;
    ey = dy;
    have_edge = true;
  }
  if (first_sx != 0 && last_sx != first_sx) ++x_changes;
  if (first_sy != 0 && last_sy != first_sy) ++y_changes;
  return x_changes <= 2 && y_changes <= 2 ? sense : 0;
}

std::vector<wxPoint>& wx_points() {
  static std::vector<wxPoint> points;
  return points;
}

}  // namespace

WPlayList::WPlayList(int width, int height, int unused, int pen_width)
    : PlayList(width, height, unused, pen_width),
      pen_scale_(static_cast<float>((std::max(width, height) + 0.499) / 1024)) {}

int WPlayList::pen_pixels(int w) const { return std::max(1, static_cast<int>(static_cast<float>(w) * pen_scale_)); }

wxColour WPlayList::palette_colour(int index) const {
  const LVector& bgr = palette_->colours_bgr;
  if (index < 1 || index > bgr.length) return wxColour(0, 0, 0);
  const uint32_t c = static_cast<uint32_t>(bgr[index]);
  return wxColour(static_cast<unsigned char>(c & 0xFF), static_cast<unsigned char>((c >> 8) & 0xFF),
                  static_cast<unsigned char>((c >> 16) & 0xFF), 255);
}

void WPlayList::replay(DrawList* list, wxDC& dc, bool clip) {
  if (list && list->display_head()) replay1(*list, dc, clip);
}

void WPlayList::reset(DrawList& list, wxDC& dc, bool clip) {
  start_list(list);
  dc_ = &dc;
  pen_style_ = -1;
  cx_ = cy_ = 0;
  cos_ = 1;
  sin_ = 0;
  pen_colour_ = text_colour_ = brush_colour_ = 0xFFFF;
  rotated_ = 0;
  pen_width_ = pen_base_;
  pen_scale_ = static_cast<float>((std::max(width_, height_) + 0.499) / 1024);
  pen_ = wxPen(wxColour(0, 0, 0), pen_pixels(pen_base_), wxPENSTYLE_SOLID);
  fill_colour_ = wxColour(0, 0, 0);
  outline_brush_ = wxBrush(wxColour(255, 255, 255), wxBRUSHSTYLE_TRANSPARENT);
  // The DC holds neither the new pen nor the new fill brush yet.
  pen_changed_ = true;
  fill_on_dc_ = false;
  // The DC keeps the pen and brush it holds until a drawing call of its own needs others.
  const wxPen& held = dc.GetPen();
  dc_pen_colour_ = held.IsOk() ? held.GetColour() : wxColour(0, 0, 0);
  dc_pen_pixels_ = held.IsOk() ? std::max(1, held.GetWidth()) : 1;
  dc_pen_style_ = held.IsOk() ? held.GetStyle() : wxPENSTYLE_SOLID;
  pen_due_ = brush_due_ = false;
  // Unblended edges: a fill covers exactly its pixel rectangle, so pictures and tests agree.
  if (wxGraphicsContext* gc = dc.GetGraphicsContext()) gc->SetAntialiasMode(wxANTIALIAS_NONE);
  if (!direct_cairo_ || !cairo_.bind(dc)) cairo_.unbind();
  if (clip) {
    dc.DestroyClippingRegion();
    const DeviceBox& r = device_clip_;
    dc.SetClippingRegion(r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_.clip_changed();
  }
}

void WPlayList::replay1(DrawList& list, wxDC& dc, bool clip) {
  check_gui_thread(replay_name);
  reset(list, dc, clip);
  // The DC is let go however the walk ends (a refused op traps). A list cut short inside a
  // glBegin would leave the GL context refusing every later call, so an open primitive is
  // ended too.
  struct Flush {
    WPlayList& player;
    ~Flush() {
      player.flush_fills();
      if (player.gl_open_) glEnd();
      player.gl_open_ = false;
      player.dc_ = nullptr;
      player.cairo_.unbind();
    }
  } flush{*this};
  walk(list, *this);
}

void WPlayList::begin_op(int op) {
  // Only colour ops that change nothing may come between gathered fills: the colour ops
  // draw them themselves before they change the pen or brush.
  switch (op) {
    case DLpolyfill:
    case DLpencolorop:
    case DLbrushcolorop:
    case DLcolorop:
    case DLcolorop6: break;
    default: flush_fills();
  }
}

void WPlayList::end_walk() { flush_fills(); }

void WPlayList::flush_fills() {
  if (batch_counts_.empty()) return;
  hand_fill();
  draw_polygons(static_cast<int>(batch_counts_.size()), batch_counts_.data(), batch_points_.data(),
                batch_counts_.size() > 1, batch_sense_);
  batch_points_.clear();
  batch_counts_.clear();
  batch_sense_ = 0;
}

void WPlayList::pen_colour(int index) {
  // The DC holding this pen already keeps it, and the fills gathered so far run on.
  if (index == pen_colour_ && !pen_changed_) return;
  flush_fills();
  pen_.SetColour(palette_colour(index));
  hand_pen();
  pen_colour_ = static_cast<uint16_t>(index);
}

void WPlayList::brush_colour(int index) {
  if (index == brush_colour_ && fill_on_dc_) return;
  flush_fills();
  fill_colour_ = palette_colour(index);
  fill_on_dc_ = false;
  hand_fill();
  brush_colour_ = static_cast<uint16_t>(index);
}

void WPlayList::pen_width(int width) {
  if (width != pen_width_) {
    pen_.SetWidth(pen_pixels(width));
    pen_width_ = static_cast<uint16_t>(width);
    pen_changed_ = true;
  }
}

void WPlayList::pen_style(int style) {
  pen_style_ = static_cast<int16_t>(style);
  if (style != 0) pen_.SetWidth(1);
  pen_.SetStyle(pen_style_of(style));
  pen_changed_ = true;
}

void WPlayList::colour_op6(uint32_t word) {
  const int index = static_cast<int>(word & 0xFFFF);
  const int style = static_cast<int>((word >> 16) & 0xFF);
  int width = static_cast<int>(word >> 24);
  // A dashed pen is always drawn one pixel wide.
  if (pen_style_ != 0)
    width = 0;
  else if (width == 0)
    width = 1;
  // The DC already holding this very pen and brush is not handed them again: the same
  // pixels, without a device pen and brush made per fill, and the fills gathered so far
  // run on.
  if (index == pen_colour_ && width == pen_width_ && style == pen_style_ && !pen_changed_ && index == brush_colour_ &&
      fill_on_dc_)
    return;
  flush_fills();
  if (index != pen_colour_) {
    pen_.SetColour(palette_colour(index));
    pen_colour_ = static_cast<uint16_t>(index);
    pen_changed_ = true;
  }
  if (width != pen_width_) {
    pen_.SetWidth(pen_pixels(width));
    pen_width_ = static_cast<uint16_t>(width);
    pen_changed_ = true;
  }
  if (style != pen_style_) {
    pen_.SetStyle(pen_style_of(style));
    pen_style_ = static_cast<int16_t>(style);
    pen_changed_ = true;
  }
  if (pen_changed_) hand_pen();
  if (index != brush_colour_) {
    fill_colour_ = palette_colour(index);
    brush_colour_ = static_cast<uint16_t>(index);
    fill_on_dc_ = false;
  }
  hand_fill();
}

void WPlayList::hand_pen() {
  dc_pen_colour_ = pen_.GetColour();
  dc_pen_pixels_ = pen_.GetWidth();
  dc_pen_style_ = pen_.GetStyle();
  pen_changed_ = false;
  pen_due_ = true;
}

void WPlayList::hand_fill() {
  if (fill_on_dc_) return;
  dc_brush_colour_ = fill_colour_;
  dc_brush_fill_ = true;
  brush_due_ = true;
  fill_on_dc_ = true;
}

void WPlayList::sync_dc() {
  if (pen_due_) dc_->SetPen(wxPen(dc_pen_colour_, dc_pen_pixels_, dc_pen_style_));
  if (brush_due_) dc_->SetBrush(dc_brush_fill_ ? wxBrush(dc_brush_colour_, wxBRUSHSTYLE_SOLID) : outline_brush_);
  pen_due_ = brush_due_ = false;
}

void WPlayList::line(const LPoint& a, const LPoint& b) {
  sync_dc();
  dc_->DrawLine(a.x, a.y, b.x, b.y);
}

void WPlayList::rect(const DeviceBox& r, bool fill) {
  if (fill) {
    hand_fill();
  } else {
    dc_brush_fill_ = false;
    brush_due_ = true;
    fill_on_dc_ = false;
  }
  sync_dc();
  dc_->DrawRectangle(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void WPlayList::polyline(const LPointVector& points) {
  std::vector<wxPoint>& wx = wx_points();
  to_wx(wx, points);
  sync_dc();
  dc_->DrawLines(static_cast<int>(wx.size()), wx.data());
}

void WPlayList::polygon(const LPointVector& points, bool from_units) {
  const int turn = convex_sense(points);
  const int sense = from_units && batch_fills_ ? turn : 0;
  if (sense != batch_sense_) flush_fills();
  if (sense != 0) {
    // Gathered until an op that changes the pen, brush or clip, draws otherwise, or a fill
    // of the other sense.
    for (int i = 1; i <= points.length; ++i) batch_points_.emplace_back(points[i].x, points[i].y);
    batch_counts_.push_back(points.length);
    batch_sense_ = sense;
    return;
  }
  std::vector<wxPoint>& wx = wx_points();
  to_wx(wx, points);
  hand_fill();
  const int count = static_cast<int>(wx.size());
  draw_polygons(1, &count, wx.data(), false, turn);
}

void WPlayList::draw_polygons(int polygons, const int* counts, const wxPoint* points, bool winding, int sense) {
  if (cairo_.bound() && dc_pen_style_ == wxPENSTYLE_SOLID) {
    cairo_.set_fill(dc_brush_colour_);
    cairo_.set_outline(dc_pen_colour_, dc_pen_pixels_);
    cairo_.fill_polygons(polygons, counts, points, winding, sense);
    return;
  }
  sync_dc();
  if (polygons == 1) {
    dc_->DrawPolygon(counts[0], points, 0, 0, winding ? wxWINDING_RULE : wxODDEVEN_RULE);
  } else {
    dc_->DrawPolyPolygon(polygons, counts, points, 0, 0, winding ? wxWINDING_RULE : wxODDEVEN_RULE);
  }
}

void WPlayList::font(uint32_t word) {
  angle_ = static_cast<uint16_t>(word & 0xFFF);
  font_style_ = static_cast<uint8_t>((word >> 12) & 7);
  font_size_ = static_cast<float>((word >> 16) & 0xFF);
  if (word & 0x8000) font_size_ *= 0.125f;
  family_ = static_cast<uint8_t>(word >> 24);
  if (angle_ != 0) {
    rotated_ = 1;
    cos_ = static_cast<float>(std::cos(angle_ * 0.017453292));
    sin_ = static_cast<float>(std::sin(angle_ * 0.017453292));
  } else {
    rotated_ = 0;
    cos_ = 1;
    sin_ = 0;
  }
  // The size is the number of text lines that fill the list's height; size 0 is one line.
  const float lines = font_size_ > 0 ? font_size_ : 1;
  const float h = static_cast<float>(device_clip_.bottom - device_clip_.top) / lines + 0.499f;
  pixel_height_ = static_cast<uint16_t>(h > 0 && h < 65536 ? static_cast<int>(h) : 0);
  if (pixel_height_ == 0) pixel_height_ = 1;
  font_ = wxFont(10, family_of(family_), (font_style_ & 2) ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL,
                 (font_style_ & 4) ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL, false, wxEmptyString,
                 wxFONTENCODING_DEFAULT);
  font_.SetPixelSize(wxSize(0, pixel_height_));
  dc_->SetFont(font_);
}

void WPlayList::print(const BString& text, const LPoint& at) {
  const wxString s = wide_text(text.c_str());
  wxCoord w = 0, h = 0;
  dc_->GetTextExtent(s, &w, &h);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  int x, y;
  if (cx_ == 0 && cy_ == 0) {
    x = at.x;
    y = at.y - h;
  } else {
    x = at.x - static_cast<int>(cos_ * cx_ * fw) + static_cast<int>(sin_ * (cy_ - 1) * fh);
    y = at.y + static_cast<int>(sin_ * cx_ * fw) + static_cast<int>(cos_ * (cy_ - 1) * fh);
  }
  if (rotated_)
    dc_->DrawRotatedText(s, x, y, angle_);
  else
    dc_->DrawText(s, x, y);
}

void WPlayList::clip(const DeviceBox& r) {
  dc_->SetClippingRegion(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
  cairo_.clip_changed();
}

void WPlayList::unclip() {
  dc_->DestroyClippingRegion();
  cairo_.clip_changed();
}

void WPlayList::text_centre(float cx, float cy) {
  cx_ = cx;
  cy_ = cy;
}

void WPlayList::text_colour(uint32_t word) {
  text_colour_ = static_cast<uint16_t>(word & 0xFFFF);
  dc_->SetTextForeground(palette_colour(text_colour_));
  dc_->SetBackgroundMode((word & 0x10000) ? wxSOLID : wxTRANSPARENT);
}

void WPlayList::gl_begin(uint32_t mode) {
  glBegin(static_cast<GLenum>(mode));
  gl_open_ = true;
}
void WPlayList::gl_end() {
  glEnd();
  gl_open_ = false;
}
void WPlayList::gl_line_width(float width) { glLineWidth(width); }
void WPlayList::gl_colour(float r, float g, float b, float a) { glColor4f(r, g, b, a); }
void WPlayList::gl_colour_bytes(const RGBBytes& c) { glColor3ub(c.red, c.green, c.blue); }
void WPlayList::gl_vertex(float x, float y, float z) { glVertex3f(x, y, z); }

wxString WPlayList::bitmap_path(const char* path, int format) {
  const wxString extension = format == 5 ? ".jpg" : ".png";
  wxString name = wxString::FromUTF8(path ? path : "");
  // Only a name that ends in the extension keeps it: "x.png/plot" is a plot in a folder.
  if (!name.Lower().EndsWith(extension)) name += extension;
  return name;
}

int WPlayList::exportbitmap(const char* path, int format, PageList& page, GLPicture* gl) {
  check_gui_thread(export_name);
  const wxString name = bitmap_path(path, format);
  wxBitmap bitmap(width_, height_);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    if (gl) {
      const wxBitmap picture = gl->readback();
      if (picture.IsOk() && picture.GetWidth() > 0 && picture.GetHeight() > 0) {
        dc.SetDeviceOrigin(width_ / 50, height_ * 6 / 100);
        dc.SetUserScale(0.64 * width_ / picture.GetWidth(), 0.85 * height_ / picture.GetHeight());
        dc.DrawBitmap(picture, 0, 0);
        dc.SetDeviceOrigin(0, 0);
        dc.SetUserScale(1, 1);
      }
    } else {
      replay(page.data_list.get(), dc, true);
    }
    for (DrawList* list : {page.label_list.get(), page.header_list.get(), page.footer_list.get()})
      replay(list, dc, true);
    dc.SelectObject(wxNullBitmap);
  }
  if (format == 4 || format == 5) {
    const wxBitmapType type = format == 4 ? wxBITMAP_TYPE_PNG : wxBITMAP_TYPE_JPEG;
    if (!wxImage::FindHandler(type)) {
      if (format == 4)
        wxImage::AddHandler(new wxPNGHandler);
      else
        wxImage::AddHandler(new wxJPEGHandler);
    }
    bitmap.SaveFile(name, type);
  }
  return 1;
}

}  // namespace wxw

// Replay of display lists onto a device context: the ops' pen, brush and text state cached
// per replay, points mapped by the player base, GL ops into the current GL context.
#include "view/WPlayList.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/strconv.h>

#include "base/GlobalData.h"
#include "base/ProgramLog.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "draw/PageList.h"
#include "geometry/Bounds.h"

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

// Words left in a display chain from its head: the bound of every operand count, so that a
// damaged count ends the replay instead of reading zeros for billions of words.
uint64_t chain_words(const DrawList& list) {
  uint64_t n = 0;
  // A full block holds its whole capacity (its count is then exactly the full bit).
  for (const DrawBlock* b = list.display_head(); b; b = b->next)
    n += std::min<uint32_t>(b->write_count, DrawBlock::capacity);
  return n;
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
  list.rewind_display();
  pen_style_ = -1;
  cx_ = cy_ = 0;
  cos_ = 1;
  sin_ = 0;
  pen_colour_ = text_colour_ = brush_colour_ = 0xFFFF;
  rotated_ = 0;
  list.plot_map_flags = 0;
  std::fill(std::begin(list.plot_map), std::end(list.plot_map), 0.0f);
  map_list(list);
  pen_width_ = pen_base_;
  pen_scale_ = static_cast<float>((std::max(width_, height_) + 0.499) / 1024);
  pen_ = wxPen(wxColour(0, 0, 0), pen_pixels(pen_base_), wxPENSTYLE_SOLID);
  fill_brush_ = wxBrush(wxColour(0, 0, 0), wxBRUSHSTYLE_SOLID);
  outline_brush_ = wxBrush(wxColour(255, 255, 255), wxBRUSHSTYLE_TRANSPARENT);
  // The DC holds neither the new pen nor the new fill brush yet.
  pen_changed_ = true;
  fill_on_dc_ = false;
  // Unblended edges: a fill covers exactly its pixel rectangle, so pictures and tests agree.
  if (wxGraphicsContext* gc = dc.GetGraphicsContext()) gc->SetAntialiasMode(wxANTIALIAS_NONE);
  if (clip) {
    dc.DestroyClippingRegion();
    const DeviceBox& r = device_clip_;
    dc.SetClippingRegion(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
}

void WPlayList::replay1(DrawList& list, wxDC& dc, bool clip) {
  check_gui_thread(replay_name);
  const bool timing = global_data().timing != 0;
  const uint32_t start = timing ? GlobalData::clock_ms() : 0;
  reset(list, dc, clip);
  // A list cut short (damaged, or an error in an op) inside a glBegin would leave the
  // context refusing every later call, so the open primitive is ended however the replay ends.
  struct EndOpenPrimitive {
    bool& open;
    ~EndOpenPrimitive() {
      if (open) glEnd();
      open = false;
    }
  } end_open{gl_open_};
  const uint64_t words = chain_words(list);
  int counter = 1, slow = 0;
  uint32_t slow_sum = 0;
  bool first = true;
  for (;;) {
    uint32_t count = 0;
    const int op = list.get_op(count);
    if (timing && first) log_line("FIRST REPLAY = %d ms\n", static_cast<int>(GlobalData::elapsed_ms(start)));
    first = false;
    if (op != DLpolyfill) flush_fills(dc);
    if (op == DLend) break;
    // A count beyond what the chain holds can only come from a damaged list.
    if (count > words) break;
    ++counter;
    const uint32_t op_start = timing ? GlobalData::clock_ms() : 0;
    perform(list, dc, op, count);
    if (timing) {
      const uint32_t ms = GlobalData::elapsed_ms(op_start);
      if (ms >= 1) {
        const char* name = draw_op_name(op);
        log_line_noflush("#%d %s(%d) = %d ms ", counter, name ? name : "DLlast", static_cast<int>(count),
                         static_cast<int>(ms));
        if (ms > 10) {
          log_line_noflush("*");
          ++slow;
          slow_sum += ms;
        }
        if (ms > 100) log_line_noflush("*");
        log_line_noflush("\n");
      }
    }
  }
  flush_fills(dc);
  if (timing) {
    log_line("REPLAY %d OPS = %d MS\n", counter, static_cast<int>(GlobalData::elapsed_ms(start)));
    if (slow_sum != 0) log_line("main sum(%d) = %d\n", slow, static_cast<int>(slow_sum));
  }
}

void WPlayList::flush_fills(wxDC& dc) {
  if (batch_counts_.empty()) return;
  hand_fill(dc);
  if (batch_counts_.size() == 1)
    dc.DrawPolygon(batch_counts_[0], batch_points_.data(), 0, 0, wxODDEVEN_RULE);
  else
    dc.DrawPolyPolygon(static_cast<int>(batch_counts_.size()), batch_counts_.data(), batch_points_.data(), 0, 0,
                       wxODDEVEN_RULE);
  batch_points_.clear();
  batch_counts_.clear();
}

void WPlayList::skip(DrawList& list, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) list.get_word();
}

void WPlayList::set_pen_colour(wxDC& dc, int index) {
  pen_.SetColour(palette_colour(index));
  dc.SetPen(pen_);
  pen_changed_ = false;
  pen_colour_ = static_cast<uint16_t>(index);
}

void WPlayList::set_brush_colour(wxDC& dc, int index) {
  fill_brush_.SetColour(palette_colour(index));
  dc.SetBrush(fill_brush_);
  fill_on_dc_ = true;
  brush_colour_ = static_cast<uint16_t>(index);
}

void WPlayList::colour_op6(wxDC& dc, uint32_t word) {
  const int index = static_cast<int>(word & 0xFFFF);
  const int style = static_cast<int>((word >> 16) & 0xFF);
  int width = static_cast<int>(word >> 24);
  if (index != pen_colour_) {
    pen_.SetColour(palette_colour(index));
    pen_colour_ = static_cast<uint16_t>(index);
    pen_changed_ = true;
  }
  // A dashed pen is always drawn one pixel wide.
  if (pen_style_ != 0)
    width = 0;
  else if (width == 0)
    width = 1;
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
  // The DC already holding this very pen and brush is not handed them again: the same
  // pixels, without a device pen and brush made per fill.
  if (pen_changed_) {
    dc.SetPen(pen_);
    pen_changed_ = false;
  }
  if (index != brush_colour_) {
    fill_brush_.SetColour(palette_colour(index));
    brush_colour_ = static_cast<uint16_t>(index);
    fill_on_dc_ = false;
  }
  hand_fill(dc);
}

void WPlayList::hand_fill(wxDC& dc) {
  if (fill_on_dc_) return;
  dc.SetBrush(fill_brush_);
  fill_on_dc_ = true;
}

void WPlayList::rect(wxDC& dc, const DeviceBox& r, bool fill) {
  if (fill) {
    hand_fill(dc);
  } else {
    dc.SetBrush(outline_brush_);
    fill_on_dc_ = false;
  }
  dc.DrawRectangle(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void WPlayList::font(wxDC& dc, uint32_t word) {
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
  dc.SetFont(font_);
}

void WPlayList::print(DrawList& list, wxDC& dc, uint32_t count) {
  list.get_text(text_, static_cast<int>(count));
  const wxString s = wide_text(text_.c_str());
  wxCoord w = 0, h = 0;
  dc.GetTextExtent(s, &w, &h);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  int x, y;
  if (cx_ == 0 && cy_ == 0) {
    x = current_.x;
    y = current_.y - h;
  } else {
    x = current_.x - static_cast<int>(cos_ * cx_ * fw) + static_cast<int>(sin_ * (cy_ - 1) * fh);
    y = current_.y + static_cast<int>(sin_ * cx_ * fw) + static_cast<int>(cos_ * (cy_ - 1) * fh);
  }
  if (rotated_)
    dc.DrawRotatedText(s, x, y, angle_);
  else
    dc.DrawText(s, x, y);
}

void WPlayList::gl_op(DrawList& list, int op, uint32_t count) {
  switch (op) {
    case DLglBegin:
      glBegin(static_cast<GLenum>(list.get_word()));
      gl_open_ = true;
      break;
    case DLglEnd:
      glEnd();
      gl_open_ = false;
      break;
    case DLglLineWidth: glLineWidth(static_cast<float>(list.get_word())); break;
    case DLglColor4: {
      const float r = list.get_float(), g = list.get_float(), b = list.get_float(), a = list.get_float();
      glColor4f(r, g, b, a);
      break;
    }
    case DLglLineList:
      list.get_floats(floats_, static_cast<int>(count));
      for (int i = 1; i + 2 <= floats_.length; i += 3) glVertex3f(floats_[i], floats_[i + 1], floats_[i + 2]);
      break;
    case DLglColorIndexedVerts:
      list.get_quads(vertices_, static_cast<int>(count / 4));
      break;
    case DLglVertIndexedCells: {
      list.get_triples_int(indices_, static_cast<int>(count / 3));
      const int nv = vertices_.length, colours = palette_->colours.length;
      for (int i = 1; i <= indices_.length; ++i) {
        const int corner[3] = {indices_[i].x, indices_[i].y, indices_[i].z};
        // A triangle naming a vertex outside the store is passed over.
        if (std::any_of(corner, corner + 3, [&](int k) { return k < 1 || k > nv; })) continue;
        for (int k : corner) {
          const SPoint4& v = vertices_[k];
          // A value outside the palette takes its nearest entry.
          const float value = std::isfinite(v.w) ? v.w : 1;
          const int index = static_cast<int>(std::clamp(value, 1.0f, static_cast<float>(std::max(colours, 1))));
          const RGBBytes c = colours > 0 ? palette_rgb(*palette_, index) : RGBBytes{};
          glColor3ub(c.red, c.green, c.blue);
          glVertex3f(v.x, v.y, v.z);
        }
      }
      break;
    }
    case DLglVertIndexedLines: {
      list.get_pairs_int(pairs_, static_cast<int>(count / 2));
      const int nv = vertices_.length;
      for (int i = 1; i <= pairs_.length; ++i) {
        const int a = pairs_[i].x, b = pairs_[i].y;
        if (a < 1 || a > nv || b < 1 || b > nv) continue;
        glVertex3f(vertices_[a].x, vertices_[a].y, vertices_[a].z);
        glVertex3f(vertices_[b].x, vertices_[b].y, vertices_[b].z);
      }
      break;
    }
    default: skip(list, count); break;
  }
}

void WPlayList::perform(DrawList& list, wxDC& dc, int op, uint32_t count) {
  // A fixed-size op with another count is not what the writers make: its words are passed
  // over whole, so the stream stays in step.
  if (op <= draw_op_max && !draw_op_count_valid(op, count) && op != DLflood && op != DLgetimage &&
      op != DLputimage) {
    skip(list, count);
    return;
  }
  std::vector<wxPoint>& points = wx_points();
  switch (op) {
    case DLpenwidthop: {
      const int w = static_cast<int>(list.get_word() & 0xFFFF);
      if (w != pen_width_) {
        pen_.SetWidth(pen_pixels(w));
        pen_width_ = static_cast<uint16_t>(w);
        pen_changed_ = true;
      }
      break;
    }
    case DLpenstyleop: {
      const int s = static_cast<int>(list.get_word() & 0xFF);
      pen_style_ = static_cast<int16_t>(s);
      if (s != 0) pen_.SetWidth(1);
      pen_.SetStyle(pen_style_of(s));
      pen_changed_ = true;
      break;
    }
    case DLpencolorop: set_pen_colour(dc, static_cast<int>(list.get_word() & 0xFFFF)); break;
    case DLbrushcolorop: set_brush_colour(dc, static_cast<int>(list.get_word() & 0xFFFF)); break;
    case DLcolorop: {
      const uint32_t w = list.get_word();
      set_pen_colour(dc, static_cast<int>(w >> 16));
      set_brush_colour(dc, static_cast<int>(w & 0xFFFF));
      break;
    }
    case DLcolorop6: colour_op6(dc, list.get_word()); break;
    case DLmove: {
      const float x = list.get_float(), y = list.get_float();
      current_ = wxPoint(map_x(x), map_y(y));
      break;
    }
    case DLmovep: {
      const int x = static_cast<int>(list.get_word()), y = static_cast<int>(list.get_word());
      current_ = wxPoint(x, y);
      break;
    }
    case DLdraw:
    case DLdrawp: {
      wxPoint p;
      if (op == DLdraw) {
        const float x = list.get_float(), y = list.get_float();
        p = wxPoint(map_x(x), map_y(y));
      } else {
        const int x = static_cast<int>(list.get_word()), y = static_cast<int>(list.get_word());
        p = wxPoint(x, y);
      }
      dc.DrawLine(current_, p);
      current_ = p;
      break;
    }
    case DLline: {
      const float x1 = list.get_float(), y1 = list.get_float(), x2 = list.get_float(), y2 = list.get_float();
      current_ = wxPoint(map_x(x2), map_y(y2));
      dc.DrawLine(wxPoint(map_x(x1), map_y(y1)), current_);
      break;
    }
    case DLlinep: {
      const LPoint4 w = list.get_words4();
      current_ = wxPoint(w.z, w.w);
      dc.DrawLine(wxPoint(w.x, w.y), current_);
      break;
    }
    case DLrect:
    case DLrectfill: {
      const float x1 = list.get_float(), y1 = list.get_float(), x2 = list.get_float(), y2 = list.get_float();
      rect(dc, map_rect(x1, y1, x2, y2), op == DLrectfill);
      break;
    }
    case DLrectp:
    case DLrectfillp: {
      const LPoint4 w = list.get_words4();
      rect(dc, {w.x, w.y, w.z, w.w}, op == DLrectfillp);
      break;
    }
    case DLpoly:
    case DLpolyfill:
      list.get_points(unit_points_, static_cast<int>(count));
      if (map_points(pixel_points_, unit_points_)) {
        if (op == DLpolyfill && batch_fills_) {
          // Gathered until the next other op: the brush cannot change within the run.
          for (int i = 1; i <= pixel_points_.length; ++i)
            batch_points_.emplace_back(pixel_points_[i].x, pixel_points_[i].y);
          batch_counts_.push_back(pixel_points_.length);
          break;
        }
        to_wx(points, pixel_points_);
        if (op == DLpoly) {
          dc.DrawLines(static_cast<int>(points.size()), points.data());
        } else {
          hand_fill(dc);
          dc.DrawPolygon(static_cast<int>(points.size()), points.data(), 0, 0, wxODDEVEN_RULE);
        }
      }
      break;
    case DLpolyp:
    case DLpolyfillp:
      list.get_int_points(pixel_points_, static_cast<int>(count));
      if (pixel_points_.length > 0) {
        to_wx(points, pixel_points_);
        if (op == DLpolyp) {
          dc.DrawLines(static_cast<int>(points.size()), points.data());
        } else {
          hand_fill(dc);
          dc.DrawPolygon(static_cast<int>(points.size()), points.data(), 0, 0, wxODDEVEN_RULE);
        }
      }
      break;
    case DLflood: trap("FLOOD NOT SUPPORTED");
    case DLgetimage: trap("GETIMAGE NOT SUPPORTED");
    case DLputimage: trap("PUTIMAGE NOT SUPPORTED");
    case DLprint:
      if (count > 0) print(list, dc, count);
      break;
    case DLclipwin:
    case DLclipwinp: {
      DeviceBox r;
      if (op == DLclipwin) {
        const float x1 = list.get_float(), y1 = list.get_float(), x2 = list.get_float(), y2 = list.get_float();
        r = map_rect(x1, y1, x2, y2);
      } else {
        const LPoint4 w = list.get_words4();
        r = {w.x, w.y, w.z, w.w};
      }
      dc.SetClippingRegion(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
      break;
    }
    case DLunclip: dc.DestroyClippingRegion(); break;
    case DLtxfont: font(dc, list.get_word()); break;
    case DLtxcenter:
      cx_ = list.get_float();
      cy_ = list.get_float();
      break;
    case DLtxcolor: {
      const uint32_t w = list.get_word();
      text_colour_ = static_cast<uint16_t>(w & 0xFFFF);
      dc.SetTextForeground(palette_colour(text_colour_));
      dc.SetBackgroundMode((w & 0x10000) ? wxSOLID : wxTRANSPARENT);
      break;
    }
    case DLsetplotmap:
      list.plot_map_flags = static_cast<uint16_t>(list.get_word());
      for (float& f : list.plot_map) f = list.get_float();
      break;
    case DLglBegin:
    case DLglEnd:
    case DLglLineWidth:
    case DLglColor4:
    case DLglLineList:
    case DLglColorIndexedVerts:
    case DLglVertIndexedCells:
    case DLglVertIndexedLines: gl_op(list, op, count); break;
    default: skip(list, count); break;
  }
}

void WPlayList::gl_bounds(Bounds& box, DrawList& list) {
  list.rewind_display();
  const uint64_t words = chain_words(list);
  for (;;) {
    uint32_t count = 0;
    const int op = list.get_op(count);
    if (op == DLend || count > words) break;
    if (op != DLglBoundBox) {
      skip(list, count);
      continue;
    }
    if (count != 6) {
      list.rewind_display();
      uncle("Drawlist DLglBoundBox Inconsistency!");
    }
    float f[6];
    for (float& v : f) v = list.get_float();
    box.xmin = f[0];
    box.xmax = f[1];
    box.ymin = f[2];
    box.ymax = f[3];
    box.zmin = f[4];
    box.zmax = f[5];
    break;
  }
  list.rewind_display();
}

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

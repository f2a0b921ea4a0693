// The status pad's font fit and paint.
#include "status/StatusPad.h"

#include <wx/dcclient.h>

#include "base/ThreadTable.h"

namespace wxw {

StatusPad::StatusPad(wxWindow* parent, StatusLines& lines)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER), lines_(lines) {
  SetName("statuspad");
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &StatusPad::paint_evt, this);
  set_size(180, 220);
}

StatusPad::~StatusPad() { check_gui_thread("StatusPad::Destructor"); }

void StatusPad::fit_font_locked() {
  line_height_ = lines_.fit(client_height_);
  wxFont font = GetFont();
  font.SetPixelSize(wxSize(0, line_height_));
  SetFont(font);
}

void StatusPad::fit_font() {
  Locker hold(lines_.lock, "StatusPad::fit_font", current_thread_index(-1));
  fit_font_locked();
}

void StatusPad::set_size(int width, int height) {
  client_width_ = width;
  client_height_ = height;
  fit_font();
  SetSize(width, height);
}

// The lines are copied under the pad lock only when it is free: a paint never waits for a
// writer; when one holds it the last lines are painted again and the pad stays marked.
void StatusPad::paint_evt(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  GetClientSize(&client_width_, &client_height_);
  if (lines_.lock.trylock("StatusPad::paint_evt", current_thread_index(-1))) {
    fit_font_locked();
    shown_.clear();
    for (int i = 1; i <= lines_.count(); ++i) shown_.emplace_back(lines_.label(i), lines_.value(i));
    lines_.lock.unlock("StatusPad::paint_evt");
  } else {
    lines_.changed.store(true);
  }
  dc.SetFont(GetFont());
  for (size_t i = 0; i < shown_.size(); ++i) {
    dc.SetTextForeground(i == 0 ? wxColour(0, 0, 255) : *wxBLACK);
    const int y = margin + static_cast<int>(i) * line_height_;
    dc.DrawText(wxString::FromUTF8(shown_[i].first.c_str()), margin, y);
    const std::string& value = shown_[i].second;
    if (value.empty()) continue;
    const wxString text = wxString::FromUTF8(value.c_str());
    const wxSize size = dc.GetTextExtent(text);
    dc.DrawText(text, client_width_ - size.GetWidth() - margin, y);
  }
}

}  // namespace wxw

// The history plot's paint (limit lines, traces, decade labels) and its legend window.
#include "status/StatusPlotView.h"

#include <algorithm>
#include <vector>

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "base/ThreadTable.h"
#include "status/StatusFonts.h"

namespace wxw {

StatusPlotView::StatusPlotView(wxWindow* parent, StatusPlot::Kind kind)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      plot_(std::make_unique<StatusPlot>(kind)) {
  SetName(wxString::FromUTF8(plot_->name().c_str()));
  frame_ = new wxStaticBox(this, wxID_ANY, wxString::FromUTF8(plot_->name().c_str()));
  frame_->SetFont(status_frame_font());
  auto* sizer = new wxStaticBoxSizer(frame_, wxVERTICAL);
  // The area is a child of the box and not of this panel, as wxStaticBoxSizer expects of the
  // windows it lays out.
  area_ = new wxPanel(frame_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
  area_->SetName("statusplotwin");
  // The area is painted whole by paint_area: no erase, no flicker.
  area_->SetBackgroundStyle(wxBG_STYLE_PAINT);
  area_->Bind(wxEVT_PAINT, &StatusPlotView::paint_area, this);
  area_->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { toggle_help(); });
  sizer->Add(area_, 20, wxEXPAND);
  sizer->SetMinSize(wxSize(-1, 40));
  SetSizer(sizer);
  Hide();
  help_ = new StatusHelp(this, *this);
  help_->Hide();
}

// The legend popup is the plot's child: it goes with the plot.
StatusPlotView::~StatusPlotView() = default;

void StatusPlotView::hide_help() {
  if (help_ && help_->IsShown()) help_->Hide();
}

void StatusPlotView::toggle_help() {
  if (!help_) return;
  if (help_->IsShown()) {
    help_->Hide();
    return;
  }
  // To the right of the plot, on the screen.
  help_->fit();
  // Position uses the popup's own size to keep it on the display, so fit has to come first; it
  // works in screen coordinates, hence ClientToScreen.
  help_->Position(ClientToScreen(wxPoint(GetSize().GetWidth() + 5, 25)), wxSize(0, 0));
  help_->Show();
  help_->Refresh();
}

// Called with the plot lock held: the pixels of everything the paint draws.
void StatusPlotView::take_picture(int width, int height) {
  const StatusPlot& p = *plot_;
  Picture& pic = picture_;
  // Emptied first, so that a plot without an x range (xmax not above xmin) paints as a blank area
  // and not as its previous picture.
  pic = Picture{};
  pic.width = width;
  pic.height = height;
  if (!(p.xmax() > p.xmin())) return;
  const StatusPlot::Frame f = p.frame(width, height);
  for (int which = 1; which <= 2; ++which)
    if (p.has_limit(which)) {
      // Row and number go in side by side: with only limit 2 set, entry 0 holds number 2, so the
      // paint must take the colour from limit_which and not from the position.
      pic.limit_rows.push_back(f.py(p.limit(which)));
      pic.limit_which.push_back(which);
    }
  pic.traces.resize(static_cast<size_t>(p.traces()));
  for (int k = 0; k < p.traces(); ++k) {
    std::vector<wxPoint>& points = pic.traces[static_cast<size_t>(k)];
    points.reserve(static_cast<size_t>(p.points(k)));
    for (int j = 0; j < p.points(k); ++j) points.emplace_back(f.px(p.x(k, j)), f.py(p.y(k, j)));
  }
  for (const auto& [k, v] : p.decades()) pic.labels.emplace_back(k, f.py(v));
}

// The picture is taken under the plot lock only when the lock is free: a paint never waits
// for a writer. When a writer holds it the last picture is drawn again and the plot stays
// marked for the next status tick.
void StatusPlotView::paint_area(wxPaintEvent&) {
  wxPaintDC dc(area_);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  StatusPlot& p = *plot_;
  int width = 0, height = 0;
  area_->GetClientSize(&width, &height);
  if (p.lock.trylock("StatusPlot::paint_evt", current_thread_index(-1))) {
    take_picture(width, height);
    // Cleared before the unlock: a writer that took the lock and set the mark in between would
    // otherwise have its mark wiped and its change left unpainted.
    p.changed.store(false);
    p.lock.unlock("StatusPlot::paint_evt");
  } else {
    p.changed.store(true);
  }
  const Picture& pic = picture_;
  for (size_t i = 0; i < pic.limit_rows.size(); ++i) {
    dc.SetPen(wxPen(limit_colour(pic.limit_which[i]), 1));
    // DrawLine leaves out its end point, so ending at width still covers the last column, width -
    // 1.
    dc.DrawLine(0, pic.limit_rows[i], width, pic.limit_rows[i]);
  }
  for (size_t k = 0; k < pic.traces.size(); ++k) {
    const std::vector<wxPoint>& points = pic.traces[k];
    // A line needs two points; a trace with a single one stays invisible until its next point.
    if (points.size() < 2) continue;
    // Traces count from 0 and colours from 1: trace 0 is drawn in trace_colour(1).
    dc.SetPen(wxPen(trace_colour(static_cast<int>(k) + 1), 1));
    dc.DrawLines(static_cast<int>(points.size()), points.data());
  }
  dc.SetFont(status_tick_font());
  dc.SetTextForeground(*wxBLACK);
  for (const auto& [k, row] : pic.labels) {
    const wxString text = wxString::Format("%d", k);
    // The label ends 4 pixels above its decade's row: for row 100 and a text 10 high it starts at
    // 86.
    dc.DrawText(text, 0, row - 4 - dc.GetTextExtent(text).GetHeight());
  }
}

StatusHelp::StatusHelp(wxWindow* parent, StatusPlotView& owner)
    : wxPopupWindow(parent, wxBORDER_SIMPLE), owner_(owner) {
  SetName("statushelp");
  // A placeholder; toggle_help calls fit for the real size before each showing.
  SetSize(50, 20);
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &StatusHelp::paint_evt, this);
  Bind(wxEVT_LEFT_DOWN, &StatusHelp::click_evt, this);
}

void StatusHelp::click_evt(wxMouseEvent&) { Hide(); }

// Shared by fit and paint_evt so that both measure the same lines. It also leaves its font set in
// dc, which paint_evt relies on when it draws the texts.
std::vector<StatusHelp::Line> StatusHelp::lay_out(wxDC& dc, wxSize& size) {
  wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  font.SetWeight(wxFONTWEIGHT_NORMAL);
  font.SetPointSize(8);
  dc.SetFont(font);
  StatusPlot& p = owner_.plot();
  std::vector<Line> lines;
  {
    // Only the texts are gathered under the lock; measuring them waits until it is released. There
    // is no trylock as in paint_area, because the legend keeps no earlier copy to draw instead.
    Locker hold(p.lock, "StatusHelp::paint_evt", current_thread_index(-1));
    for (int k = 0; k < p.traces(); ++k) lines.push_back({wxString::FromUTF8(p.legend(k).c_str()), trace_colour(k + 1), 0});
    if (p.has_limit(1)) lines.push_back({StatusPlot::limit_legend, limit_colour(1), 0});
  }
  int y = 8, w = 10;
  for (Line& line : lines) {
    line.y = y;
    const wxSize extent = dc.GetTextExtent(line.text);
    y += extent.GetHeight() + 2;
    w = std::max(w, extent.GetWidth());
  }
  size = wxSize(w + 20, y + 10);
  return lines;
}

void StatusHelp::fit() {
  // Text can only be measured through a DC, and outside a paint event that is a client DC; nothing
  // is drawn with it.
  wxClientDC dc(this);
  wxSize size;
  lay_out(dc, size);
  if (GetSize() != size) SetSize(size);
}

void StatusHelp::paint_evt(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  wxSize size;
  const std::vector<Line> lines = lay_out(dc, size);
  // The lines may have changed since fit. Resizing only on a difference keeps a paint from setting
  // off another one each time.
  if (GetSize() != size) SetSize(size);
  for (const Line& line : lines) {
    dc.SetTextForeground(line.colour);
    dc.DrawText(line.text, 5, line.y);
  }
}

}  // namespace wxw

// The run page: the job log of the tab's job, followed as it grows.
#include "shell/RunPage.h"

#include <cstdio>

#include <wx/sizer.h>

#include "base/GlobalData.h"
#include "job/PDEThread.h"
#include "shell/PageItem.h"
#include "status/SidePanelWindow.h"
#include "view/PDEPanel.h"

namespace wxw {

RunPage::RunPage(PageItem* item) : wxPanel(item, wxID_ANY), item_(item), timer_(this) {
  SetName("runpage");
  // The plot panel above the job's log, the side panel at their right.
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  auto* column = new wxBoxSizer(wxVERTICAL);
  plot_panel_ = new PDEPanel(this, item);
  column->Add(plot_panel_, 4, wxEXPAND, 0);
  log_view_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
  log_view_->SetName("joblog");
  log_view_->SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE)));
  column->Add(log_view_, 1, wxEXPAND, 0);
  sizer->Add(column, 1, wxEXPAND, 0);
  side_panel_ = new SidePanelWindow(this, global_data().side_panel_width);
  sizer->Add(side_panel_, 0, wxEXPAND, 0);
  // The side panel's Mesh pane is the plot panel's slot 0 (enlarged and rotated with the
  // plot panes), and its rotation controls serve the plot panel's rotations.
  plot_panel_->set_mesh_pane(side_panel_->mesh_pane());
  plot_panel_->rotation_controls = side_panel_->rotation_controls();
  SetSizer(sizer);
  Bind(wxEVT_TIMER, &RunPage::timer_evt, this);
  timer_.Start(refresh_ms);
}

RunPage::~RunPage() {
  timer_.Stop();
  // The two panels are siblings: neither reaches the other while they are destroyed.
  plot_panel_->set_mesh_pane(nullptr);
  plot_panel_->rotation_controls = nullptr;
}

void RunPage::timer_evt(wxTimerEvent&) { refresh(); }

void RunPage::clear() {
  log_view_->Clear();
  read_bytes_ = 0;
}

std::string RunPage::shown_text() const { return std::string(log_view_->GetValue().utf8_str()); }

void RunPage::refresh() {
  PDEThread* job = item_->job;
  if (!job || job->log_path.empty()) return;
  FILE* file = fopen(job->log_path.c_str(), "rb");
  if (!file) return;
  std::string added;
  if (fseek(file, 0, SEEK_END) == 0) {
    const long size = ftell(file);
    // A shorter file is a new run's log: show it from its start.
    if (size < read_bytes_) clear();
    if (size > read_bytes_ && fseek(file, static_cast<long>(read_bytes_), SEEK_SET) == 0) {
      added.resize(static_cast<size_t>(size - read_bytes_));
      added.resize(fread(added.data(), 1, added.size(), file));
    }
  }
  fclose(file);
  if (added.empty()) return;
  read_bytes_ += static_cast<int64_t>(added.size());
  wxString text = wxString::FromUTF8(added.data(), added.size());
  // Bytes that are no UTF-8 (a Latin-1 script name) are shown one character each.
  if (text.empty()) text = wxString(added.data(), wxConvISO8859_1, added.size());
  log_view_->AppendText(text);
}

}  // namespace wxw

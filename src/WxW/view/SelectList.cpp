// The plot group selector of a plot-file view (see SelectList.h).
#include "view/SelectList.h"

#include "base/ProgramLog.h"
#include "plot/PlotFileIndex.h"

namespace wxw {

SelectList::SelectList(wxWindow* parent, const PlotFileIndex& index, int* picked)
    : wxDialog(parent, wxID_ANY, "Plot Group Selector", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog"),
      picked_(picked) {
  top_ = new wxBoxSizer(wxVERTICAL);
  text_ = new wxStaticText(this, wxID_ANY, "Double-click to Select Time", wxDefaultPosition, wxDefaultSize, 0,
                           "staticText");
  top_->Add(text_, 0, wxALL, 15);
  list_ = new wxListBox(this, list_id, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE,
                        wxDefaultValidator, "listBox");
  top_->Add(list_, 0, wxALL, 15);
  SetSizer(top_);
  for (int g = 1; g <= index.group_count(); ++g) list_->Append(wxString::FromUTF8(index.selector_line(g).c_str()));
  top_->Fit(this);
  top_->SetSizeHints(this);
  // No buttons of its own: Escape and the close box arrive as the Cancel identifier.
  SetEscapeId(wxID_CANCEL);
  Bind(wxEVT_LISTBOX_DCLICK, &SelectList::dclick_evt, this, list_id);
  Bind(wxEVT_BUTTON, &SelectList::cancel_evt, this, wxID_CANCEL);
  Bind(wxEVT_CLOSE_WINDOW, &SelectList::close_evt, this);
}

void SelectList::finish(int code) {
  if (IsModal())
    EndModal(code);
  else
    SetReturnCode(code);
}

void SelectList::pick(int row) {
  if (row < 0) return;  // a double click beside the lines selects nothing
  log_line("SelectGroup %d\n", row);
  if (picked_) *picked_ = row + 1;
  finish(1);
}

void SelectList::cancel() {
  log_line("Cancel Select\n");
  finish(0);
}

void SelectList::dclick_evt(wxCommandEvent& event) { pick(event.GetSelection() >= 0 ? event.GetSelection() : list_->GetSelection()); }

void SelectList::cancel_evt(wxCommandEvent&) { cancel(); }

void SelectList::close_evt(wxCloseEvent& event) {
  // The dialog lives with its page: the close box cancels and hides it.
  if (event.CanVeto()) event.Veto();
  cancel();
}

}  // namespace wxw

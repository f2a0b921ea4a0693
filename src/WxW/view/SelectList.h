// The "Plot Group Selector" of a plot-file view: one line "(%d)%s" per group of the file
// (number and label, cut to 29 characters); a double click picks a group, the close box or
// Escape cancels. Run modally, it ends with 1 for a pick and 0 for a cancel.
#pragma once

#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

class PlotFileIndex;

namespace wxw {

class SelectList : public wxDialog {
public:
  static constexpr int list_id = 1322;

  // lines from index; picked receives the chosen group (counted from 1) on a pick.
  SelectList(wxWindow* parent, const PlotFileIndex& index, int* picked);

  // A pick of the line at row (counted from 0): "SelectGroup %d\n" logged, the group stored,
  // the dialog ends with 1. A cancel: "Cancel Select\n" logged, the dialog ends with 0.
  void pick(int row);
  void cancel();

  wxListBox* list() const { return list_; }
  wxStaticText* text() const { return text_; }

private:
  void dclick_evt(wxCommandEvent& event);
  void cancel_evt(wxCommandEvent& event);
  void close_evt(wxCloseEvent& event);
  void finish(int code);

  int* picked_;
  wxStaticText* text_ = nullptr;
  wxListBox* list_ = nullptr;
  wxBoxSizer* top_ = nullptr;
};

}  // namespace wxw

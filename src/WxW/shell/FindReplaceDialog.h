// The editor's modeless find-and-replace dialog: it only collects the texts and options; the
// editor searches, selects and replaces. Closing stores the texts and options in the editor's
// find data, so the next dialog of that editor opens with them. Main thread only.
#pragma once

#include <wx/dialog.h>
#include <wx/fdrepdlg.h>

class wxCheckBox;
class wxTextCtrl;

namespace wxw {

class EditPage;

class FindReplaceDialog : public wxDialog {
public:
  enum Id : int { id_find_next = 1352, id_replace = 1381, id_replace_all = 1382, id_find_replace = 1383 };

  FindReplaceDialog(EditPage* editor, wxFindReplaceData* data, const wxString& title);
  ~FindReplaceDialog() override;

  // Texts and options into the editor's find data (also done by the destructor).
  void store();
  // Stores, then leaves the find data alone (the editor may go before this window does).
  void detach() {
    store();
    data_ = nullptr;
  }
  // Down unless "Search Backward", whole word, match case: the toolkit's find flags.
  int search_flags() const;
  wxString find_text() const;
  wxString replace_text() const;

  wxTextCtrl* find_field() const { return find_; }
  wxTextCtrl* replace_field() const { return replace_; }
  wxCheckBox* whole_word_box() const { return whole_word_; }
  wxCheckBox* case_box() const { return match_case_; }
  wxCheckBox* backward_box() const { return backward_; }

private:
  void OnFindNext(wxCommandEvent& event);
  void OnReplace(wxCommandEvent& event);
  void OnFindReplace(wxCommandEvent& event);
  void OnReplaceAllButton(wxCommandEvent& event);
  void OnCloseButton(wxCommandEvent& event);

  EditPage* editor_;
  wxFindReplaceData* data_;
  wxTextCtrl* find_ = nullptr;
  wxTextCtrl* replace_ = nullptr;
  wxCheckBox* whole_word_ = nullptr;
  wxCheckBox* match_case_ = nullptr;
  wxCheckBox* backward_ = nullptr;
};

}  // namespace wxw

// Layout and buttons of the find-and-replace dialog.
#include "shell/FindReplaceDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "shell/EditPage.h"

namespace wxw {

// Builds the dialog's controls from the find data it is given, then turns each button press into a
// call on the editor, with the texts and flags read from the controls at that moment. The find
// data is read once, in the constructor, and written back by store(), so edits made while the
// dialog is open reach it only then. The destructor also stores, unless detach() has already
// cleared data_.
FindReplaceDialog::FindReplaceDialog(EditPage* editor, wxFindReplaceData* data, const wxString& title)
    : wxDialog(editor, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      editor_(editor),
      data_(data) {
  const int flags = data->GetFlags();
  auto* left = new wxBoxSizer(wxVERTICAL);
  auto* find_row = new wxBoxSizer(wxHORIZONTAL);
  find_row->Add(new wxStaticText(this, wxID_ANY, "Find text :"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  find_ = new wxTextCtrl(this, wxID_ANY, data->GetFindString());
  find_row->Add(find_, 1, wxALL, 5);
  left->Add(find_row, 0, wxEXPAND);
  auto* replace_row = new wxBoxSizer(wxHORIZONTAL);
  replace_row->Add(new wxStaticText(this, wxID_ANY, "Replace with :"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  replace_ = new wxTextCtrl(this, wxID_ANY, data->GetReplaceString());
  replace_row->Add(replace_, 1, wxALL, 5);
  left->Add(replace_row, 0, wxEXPAND);
  auto* options = new wxStaticBoxSizer(wxVERTICAL, this, "Options : ");
  // The check boxes are children of the static box, not of the dialog, as the toolkit advises for
  // controls laid out inside a wxStaticBoxSizer.
  whole_word_ = new wxCheckBox(options->GetStaticBox(), wxID_ANY, "Whole words only");
  match_case_ = new wxCheckBox(options->GetStaticBox(), wxID_ANY, "Case sensitive");
  backward_ = new wxCheckBox(options->GetStaticBox(), wxID_ANY, "Search Backward");
  whole_word_->SetValue((flags & wxFR_WHOLEWORD) != 0);
  match_case_->SetValue((flags & wxFR_MATCHCASE) != 0);
  // The toolkit has a flag for down but none for backward, so the box shows the flag's absence:
  // flags of 0 open the dialog with "Search Backward" ticked.
  backward_->SetValue((flags & wxFR_DOWN) == 0);
  options->Add(whole_word_);
  options->Add(match_case_);
  options->Add(backward_);
  left->Add(options, 0, wxEXPAND | wxALL, 25);

  auto* right = new wxBoxSizer(wxVERTICAL);
  right->Add(new wxButton(this, id_find_next, "Find Next"), 0, wxALL, 5);
  right->Add(new wxButton(this, id_replace, "Replace"), 0, wxALL, 5);
  right->Add(0, 5, 0, wxALL, 5);
  right->Add(new wxButton(this, id_find_replace, "Find->Replace"), 0, wxALL, 5);
  right->Add(new wxButton(this, id_replace_all, "Replace All"), 0, wxALL, 5);
  right->Add(0, 5, 0, wxALL, 5);
  right->Add(new wxButton(this, wxID_CLOSE, "Close"), 0, wxALL, 5);

  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(left, 1, wxEXPAND);
  top->Add(right, 0);
  // Fitting comes after every row is in the sizer, because the frame style has no resize border
  // and the size computed here is the one the person gets.
  SetSizerAndFit(top);

  Bind(wxEVT_BUTTON, &FindReplaceDialog::OnFindNext, this, id_find_next);
  Bind(wxEVT_BUTTON, &FindReplaceDialog::OnReplace, this, id_replace);
  Bind(wxEVT_BUTTON, &FindReplaceDialog::OnFindReplace, this, id_find_replace);
  Bind(wxEVT_BUTTON, &FindReplaceDialog::OnReplaceAllButton, this, id_replace_all);
  Bind(wxEVT_BUTTON, &FindReplaceDialog::OnCloseButton, this, wxID_CLOSE);
}

// The child controls still exist while this body runs, since the base class destroys them
// afterwards; store() can therefore read them.
FindReplaceDialog::~FindReplaceDialog() { store(); }

void FindReplaceDialog::store() {
  // After detach() the find data may already be gone, so a null data_ makes this a no-op.
  if (!data_) return;
  data_->SetFindString(find_text());
  data_->SetReplaceString(replace_text());
  data_->SetFlags(search_flags());
}

// Inverse of the constructor's reading of the flags. With only "Whole words only" ticked the
// result is wxFR_DOWN | wxFR_WHOLEWORD, that is 1 | 2 = 3.
int FindReplaceDialog::search_flags() const {
  int flags = backward_->GetValue() ? 0 : wxFR_DOWN;
  if (whole_word_->GetValue()) flags |= wxFR_WHOLEWORD;
  if (match_case_->GetValue()) flags |= wxFR_MATCHCASE;
  return flags;
}

wxString FindReplaceDialog::find_text() const { return find_->GetValue(); }
wxString FindReplaceDialog::replace_text() const { return replace_->GetValue(); }

void FindReplaceDialog::OnFindNext(wxCommandEvent&) { editor_->find_next(find_text(), search_flags()); }
// Passes neither the find text nor the flags: what gets replaced is up to the editor, not to what
// the find field holds now.
void FindReplaceDialog::OnReplace(wxCommandEvent&) { editor_->replace_match(replace_text()); }
void FindReplaceDialog::OnFindReplace(wxCommandEvent&) {
  editor_->find_then_replace(find_text(), replace_text(), search_flags());
}
void FindReplaceDialog::OnReplaceAllButton(wxCommandEvent&) {
  editor_->OnReplaceAll(find_text(), replace_text(), search_flags());
}
// Leaves the closing to the editor, which made the call's target and is not bypassed by destroying
// the window here.
void FindReplaceDialog::OnCloseButton(wxCommandEvent&) { editor_->close_find_dialog(); }

}  // namespace wxw

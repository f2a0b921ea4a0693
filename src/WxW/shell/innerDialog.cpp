// The message box window: layout, placement, the buttons and the close box.
#include "shell/innerDialog.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "base/TraceGuard.h"
#include "shell/Dialog.h"

namespace wxw {

namespace {

const char* owner_of(int which) {
  switch (which) {
    case Dialog::first: return "innerDialog::yes";
    case Dialog::second: return "innerDialog::no";
    default: return "innerDialog::cancel";
  }
}

// A value outside the three cases gets the information icon.
wxArtID art_of(int icon) {
  switch (icon) {
    case Dialog::warning_icon: return wxART_WARNING;
    case Dialog::question: return wxART_QUESTION;
    case Dialog::error: return wxART_ERROR;
    default: return wxART_INFORMATION;
  }
}

}  // namespace

innerDialog::innerDialog(Dialog* record, bool modal)
    : wxDialog(record->parent, wxID_ANY, wxString::FromUTF8(record->title.c_str()), wxDefaultPosition,
               wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog"),
      record_(record),
      modal_(modal) {
  TRACE_ROUTINE("innerDialog::innerDialog");
  ++live_boxes;
  // Only a worker's box enters itself in the record; the destructor takes that entry back.
  if (!modal) record->window = this;
  // The layout comes before the placing, because centring needs the size that Fit gives the box.
  lay_out();
  place();
  Bind(wxEVT_BUTTON, &innerDialog::button_evt, this, first_id);
  Bind(wxEVT_BUTTON, &innerDialog::button_evt, this, second_id);
  Bind(wxEVT_BUTTON, &innerDialog::button_evt, this, third_id);
  Bind(wxEVT_CLOSE_WINDOW, &innerDialog::close_evt, this);
}

innerDialog::~innerDialog() {
  // The pointer is cleared only while it still names this box, so an entry for another box
  // survives.
  if (record_->window == this) record_->window = nullptr;
  --live_boxes;
}

void innerDialog::lay_out() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* icon = new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(art_of(record_->icon), wxART_MESSAGE_BOX),
                                  wxDefaultPosition, wxDefaultSize, 0, "staticBitmap");
  row->Add(icon, 0, wxLEFT | wxRIGHT | wxTOP, 10);
  auto* text = new wxStaticText(this, wxID_ANY, wxString::FromUTF8(record_->text.c_str()), wxDefaultPosition,
                                wxDefaultSize, 0, "staticText");
  row->Add(text, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  top->Add(row, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  const BString* labels[3] = {&record_->first_label, &record_->second_label, &record_->third_label};
  const int ids[3] = {first_id, second_id, third_id};
  for (int i = 0; i < 3; ++i) {
    // An empty label makes no button, and the ids stay tied to the position: with only the first
    // and third labels set, the box shows 5103 and 5101.
    if (labels[i]->empty()) continue;
    auto* button = new wxButton(this, ids[i], wxString::FromUTF8(labels[i]->c_str()), wxDefaultPosition,
                                wxDefaultSize, 0, wxDefaultValidator, "button");
    buttons->Add(button, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  }
  top->Add(buttons, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
  SetSizer(top);
  top->Fit(this);
  Layout();
}

void innerDialog::place() {
  wxWindow* parent = GetParent();
  if (record_->centre) {
    Centre(wxBOTH);
    return;
  }
  CentreOnScreen(wxBOTH);
  if (!parent) return;
  const wxPoint at = GetPosition();
  const wxSize outer = parent->GetSize();
  // Moves the box right and up from the screen centre by parts of the parent's size: a parent of
  // 900 x 600 gives 300 to the right and 120 up.
  Move(at.x + outer.x / 3, at.y - outer.y / 5);
}

void innerDialog::answer(int which) {
  // The first answer wins. A second click or a later close must not overwrite the result, end the
  // modal loop twice or post the semaphore twice.
  if (answered_) return;
  answered_ = true;
  // The result is stored before the loop ends or the semaphore is posted, so that it is in place
  // when the waiting side goes on.
  record_->result = which;
  if (modal_) {
    EndModal(which);
    return;
  }
  // A worker waits for the answer; the box stays until the worker has it deleted.
  Hide();
  // The post comes last: once released, the worker can have the box deleted, so no member may be
  // touched after it.
  record_->semaphore.post(owner_of(which));
}

void innerDialog::button_evt(wxCommandEvent& event) {
  const int id = event.GetId();
  answer(id == first_id ? Dialog::first : id == second_id ? Dialog::second : Dialog::third);
}

// The close box acts as the third button. A modal box without one ends with the toolkit's
// cancel id, as the toolkit's own boxes do; a worker's box answers 3, so its worker is
// always released.
void innerDialog::close_evt(wxCloseEvent&) {
  if (modal_ && record_->third_label.empty()) {
    // This path does not go through answer(), so it keeps the one-answer rule itself. The result
    // here is wxID_CANCEL (5101), not 1, 2 or 3.
    if (answered_) return;
    answered_ = true;
    record_->result = wxID_CANCEL;
    EndModal(wxID_CANCEL);
    return;
  }
  answer(Dialog::third);
}

}  // namespace wxw

// The graphic export dialog's controls, their layout and the settings they choose.
#include "view/ExportDialog.h"

#include <algorithm>
#include <cmath>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

namespace wxw {

// Holds the one settings object that outlives the dialog, and builds a dialog that edits a private
// copy of it. The constructor copies the settings into choices_, brings the width into the
// slider's range and sets the controls from that copy. The radio and slider handlers then change
// choices_ alone. Both buttons lead to end(), which writes choices_ back for result 1, so Cancel
// leaves the settings as they were.
ExportSettings& export_settings() {
  static ExportSettings settings;
  return settings;
}

namespace {

// Ties a radio button's id to the format code and file extension, which format_evt must change
// together.
struct Format {
  int id, code;
  const char* label;
  const char* extension;
};
// The row order is the button order. PNG must stay in row 0, because disable_vector_formats falls
// back to formats_[0] with code 4.
constexpr Format format_table[] = {
    {ExportDialog::id_png, 4, "PNG", ".png"},
    {ExportDialog::id_jpg, 5, "JPG", ".jpg"},
    {ExportDialog::id_svg, 3, "SVG", ".svg"},
    {ExportDialog::id_eps, 2, "EPS", ".eps"},
};
// The index is the pen code that gets stored: button id_thin + 2 reads "0.002" and gives code 2.
constexpr const char* pen_labels[] = {"Thin", "0.001", "0.002", "0.003", "0.004"};

}  // namespace

// The height is three quarters of the width, rounded up: 2048 gives 1536, and 101 gives 75.75, so
// 76.
wxString ExportDialog::size_label(int width, bool padded) {
  const int height = static_cast<int>(std::ceil(0.75 * width));
  return wxString::Format(padded ? "%4d x %d" : "%d x %d", width, height);
}

ExportDialog::ExportDialog(wxWindow* parent, const char* title, double)
    : wxDialog(parent, -1, wxString::FromUTF8(title ? title : ""), wxDefaultPosition,
               wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog"),
      choices_(export_settings()) {
  // A stored width below one step (never chosen here) still opens at the first step.
  choices_.width = std::clamp(choices_.width, slider_min * width_step, slider_max * width_step);
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);

  auto* format_box = new wxStaticBoxSizer(new wxStaticBox(this, -1, "format", wxDefaultPosition,
                                                          wxDefaultSize, 0, "groupBox"),
                                          wxVERTICAL);
  // wxRB_GROUP on the first button starts a new group. The pen buttons below do the same, so
  // choosing a pen does not clear the format.
  for (int i = 0; i < 4; ++i) {
    const Format& f = format_table[i];
    formats_[i] = new wxRadioButton(this, f.id, f.label, wxDefaultPosition, wxDefaultSize,
                                    i == 0 ? wxRB_GROUP : 0, wxDefaultValidator, "radioButton");
    formats_[i]->SetValue(choices_.format == f.code);
    format_box->Add(formats_[i], 0, wxALL, 5);
    Bind(wxEVT_RADIOBUTTON, &ExportDialog::format_evt, this, f.id);
  }
  row->Add(format_box, 0, wxALL, 5);

  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* size_box = new wxStaticBoxSizer(new wxStaticBox(this, -1, "Size", wxDefaultPosition,
                                                        wxDefaultSize, 0, "groupBox"),
                                        wxVERTICAL);
  size_box->SetMinSize(160, -1);
  size_label_ = new wxStaticText(this, -1, "Wide x High", wxDefaultPosition, wxDefaultSize, 0,
                                 "staticText");
  size_label_->SetFont(wxFont(16, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
  size_label_->SetLabel(size_label(choices_.width, false));
  size_box->Add(size_label_, 0, wxALIGN_CENTER | wxALL, 5);
  column->Add(size_box, 0, wxALIGN_CENTER | wxALL, 5);
  // The slider counts steps of 64 pixels: 2048 opens at 32. The division rounds down, and the
  // clamp above keeps the result within 1 to 120.
  slider_ = new wxSlider(this, id_size, choices_.width / width_step, slider_min, slider_max,
                         wxDefaultPosition, wxSize(100, -1), wxSL_HORIZONTAL, wxDefaultValidator,
                         "slider");
  slider_->SetLineSize(1);
  slider_->SetPageSize(1);
  column->Add(slider_, 0, wxEXPAND | wxALL, 5);
  row->Add(column, 0, wxALL, 5);
  // Each kind of slider movement is its own event type. One movement may raise several of them,
  // which does no harm because scroll_evt reads the slider's present value afresh.
  Bind(wxEVT_SCROLL_TOP, &ExportDialog::scroll_evt, this);
  Bind(wxEVT_SCROLL_BOTTOM, &ExportDialog::scroll_evt, this);
  Bind(wxEVT_SCROLL_LINEUP, &ExportDialog::scroll_evt, this);
  Bind(wxEVT_SCROLL_LINEDOWN, &ExportDialog::scroll_evt, this);
  Bind(wxEVT_SCROLL_PAGEUP, &ExportDialog::scroll_evt, this);
  Bind(wxEVT_SCROLL_PAGEDOWN, &ExportDialog::scroll_evt, this);
  Bind(wxEVT_SCROLL_THUMBTRACK, &ExportDialog::scroll_evt, this);
  Bind(wxEVT_SCROLL_THUMBRELEASE, &ExportDialog::scroll_evt, this);
  Bind(wxEVT_SCROLL_CHANGED, &ExportDialog::scroll_evt, this);

  auto* pen_box = new wxStaticBoxSizer(new wxStaticBox(this, -1, "Pen", wxDefaultPosition,
                                                       wxDefaultSize, 0, "groupBox"),
                                       wxVERTICAL);
  for (int i = 0; i < 5; ++i) {
    pens_[i] = new wxRadioButton(this, id_thin + i, pen_labels[i], wxDefaultPosition,
                                 wxDefaultSize, i == 0 ? wxRB_GROUP : 0, wxDefaultValidator,
                                 "radioButton");
    pens_[i]->SetValue(choices_.pen == i);
    pen_box->Add(pens_[i], 0, wxALL, 5);
    Bind(wxEVT_RADIOBUTTON, &ExportDialog::pen_evt, this, id_thin + i);
  }
  row->Add(pen_box, 0, wxALL, 5);
  top->Add(row, 0, wxALL, 5);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(20, 20, 0, wxALIGN_CENTER | wxALL, 5);
  buttons->Add(new wxButton(this, wxID_OK, "OK", wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "button"),
               0, wxALIGN_CENTER | wxALL, 5);
  buttons->Add(20, 20, 0, wxALIGN_CENTER | wxALL, 5);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel", wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "button"),
               0, wxALIGN_CENTER | wxALL, 5);
  buttons->Add(20, 20, 0, wxALIGN_CENTER | wxALL, 5);
  top->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);
  // These handlers do not skip the event, so wxDialog's own button handling does not run and the
  // dialog returns 1 or 0, not wxID_OK or wxID_CANCEL.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { end(1); }, wxID_OK);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { end(0); }, wxID_CANCEL);
  SetEscapeId(wxID_CANCEL);
  // Comes last, since the fitted size and minimum size are worked out from the controls already in
  // the sizers.
  SetSizerAndFit(top);
}

void ExportDialog::format_evt(wxCommandEvent& event) {
  for (const Format& f : format_table)
    if (f.id == event.GetId()) {
      choices_.format = f.code;
      choices_.extension = f.extension;
    }
}

// Undoes the id_thin + i numbering of the constructor; an id outside the five buttons changes
// nothing.
void ExportDialog::pen_evt(wxCommandEvent& event) {
  const int code = event.GetId() - id_thin;
  if (code >= 0 && code <= 4) choices_.pen = code;
}

// Slider value 10 gives 640 and the label " 640 x 480". The dialog is fitted again because the
// label's width changes with its text.
void ExportDialog::scroll_evt(wxScrollEvent&) {
  choices_.width = std::max(slider_->GetValue(), slider_min) * width_step;
  size_label_->SetLabel(size_label(choices_.width, true));
  Fit();
}

// SetValue sends no radio event, so format_evt does not run here and the code and extension are
// set by hand beside the button.
void ExportDialog::disable_vector_formats() {
  FindWindow(id_svg)->Disable();
  FindWindow(id_eps)->Disable();
  if (choices_.format == 2 || choices_.format == 3) {
    choices_.format = 4;
    choices_.extension = ".png";
    formats_[0]->SetValue(true);
  }
}

// The settings are stored before the dialog closes, so a caller resuming after ShowModal already
// sees them. EndModal is valid only in a modal run; otherwise the result is left as the return
// code and the window is hidden.
void ExportDialog::end(int result) {
  if (result == 1) export_settings() = choices_;
  if (IsModal()) {
    EndModal(result);
  } else {
    SetReturnCode(result);
    Hide();
  }
}

}  // namespace wxw

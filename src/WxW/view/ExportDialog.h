// The graphic export dialog: file format, picture width and line width of an export. The
// choices are the program's export settings, kept from one export to the next while the
// program runs; they are stored when the dialog ends with OK.
#pragma once

#include <string>

#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/stattext.h>

namespace wxw {

struct ExportSettings {
  int format = 4;                 // 2 EPS, 3 SVG, 4 PNG, 5 JPEG
  std::string extension = ".png";
  int width = 2048;               // pixels: the size slider's value x 64
  int pen = 0;                    // line-width code 0 (thin) .. 4
};
ExportSettings& export_settings();

class ExportDialog : public wxDialog {
public:
  enum Id {
    id_png = 1301,
    id_jpg = 1302,
    id_eps = 1303,
    id_svg = 1305,
    id_size = 1306,
    id_thin = 1307,  // 1307 .. 1311: line-width codes 0 .. 4
  };
  static constexpr int width_step = 64;
  // At least one step: a picture is never 0 wide.
  static constexpr int slider_min = 1, slider_max = 120;

  // The ratio (1 for a pane, 4/3 for a movie) does not change the dialog.
  ExportDialog(wxWindow* parent, const char* title, double ratio);

  // A picture the vector writers cannot hold: SVG and EPS off, PNG chosen when one of them
  // was.
  void disable_vector_formats();
  // The choices shown now (stored into the settings on OK).
  const ExportSettings& choices() const { return choices_; }
  wxString size_text() const { return size_label_->GetLabel(); }
  // "%d x %d" (padded to four digits when asked) of a width and ceil(0.75 width).
  static wxString size_label(int width, bool padded);

private:
  void format_evt(wxCommandEvent& event);
  void pen_evt(wxCommandEvent& event);
  void scroll_evt(wxScrollEvent& event);
  void end(int result);

  ExportSettings choices_;
  wxRadioButton* formats_[4] = {};
  wxRadioButton* pens_[5] = {};
  wxStaticText* size_label_ = nullptr;
  wxSlider* slider_ = nullptr;
};

}  // namespace wxw

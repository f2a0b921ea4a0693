// The About box: placement over the main window, the identity lines, hiding by a click.
#include "shell/About.h"

#include <wx/dcclient.h>

#include "base/GlobalData.h"
#include "base/TraceGuard.h"
#include "shell/Artwork.h"

namespace wxw {

// Builds the borderless picture box, keeps it centred over its parent and paints the identity
// lines over the splash and logo bitmaps. The constructor draws both bitmaps once and sizes the
// box to the splash; the paint handler reuses them, moves the box through follow_parent and reads
// the texts afresh from the global data. A click only hides the window, so the global pointer that
// hide_about tests stays usable for a later show.
About* about_box() { return static_cast<About*>(global_data().about); }

void hide_about() {
  if (About* box = about_box()) box->Hide();
}

About::About(wxWindow* parent, bool shown)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSIMPLE_BORDER, "dialog") {
  TRACE_ROUTINE("About::About");
  parent_size_ = parent ? parent->GetClientSize() : wxSize(0, 0);
  picture_ = std::make_unique<wxBitmap>(splash_picture());
  picture_size_ = picture_->GetSize();
  position_ = wxPoint((parent_size_.x - picture_size_.x) / 2, (parent_size_.y - picture_size_.y) / 2);
  SetSize(position_.x, position_.y, picture_size_.x, picture_size_.y);
  logo_ = std::make_unique<wxBitmap>(logo_picture());
  logo_size_ = logo_->GetSize();
  Bind(wxEVT_PAINT, &About::paint_evt, this);
  Bind(wxEVT_LEFT_DOWN, &About::click_evt, this);
  if (shown) Show();
}

void About::follow_parent() {
  wxWindow* parent = GetParent();
  if (!parent) return;
  const wxPoint at = parent->GetPosition();
  const wxSize outer = parent->GetSize();
  if (outer.x < picture_size_.x || outer.y < picture_size_.y) return;
  position_ = at;
  parent_size_ = outer;
  // A parent at (100, 50) with an outer size of 800 x 600 puts the 480 x 200 box at (260, 250).
  const wxPoint want(at.x + (outer.x - picture_size_.x) / 2, at.y + (outer.y - picture_size_.y) / 2);
  // Paints come through here too, so a box already in place is not moved again.
  if (GetPosition() != want) Move(want);
}

void About::paint_evt(wxPaintEvent&) {
  // A paint handler must create this context even if it draws nothing; on Windows the area
  // otherwise stays invalid and paint events repeat.
  wxPaintDC dc(this);
  follow_parent();
  const int cx = picture_size_.x / 2 + 10;
  if (fonts_made_ == 0) {
    large_font_ = wxFont(wxFontInfo(wxSize(0, 36)).Family(wxFONTFAMILY_ROMAN).Italic().Bold());
    small_font_ = wxFont(wxFontInfo(wxSize(0, 16)).Family(wxFONTFAMILY_ROMAN).Italic().Bold());
    ++fonts_made_;
  }
  dc.DrawBitmap(*picture_, 0, 0, true);
  dc.DrawBitmap(*logo_, 20, 14, true);
  const GlobalData& g = global_data();
  const wxString product = wxString::FromUTF8(g.product_name.c_str()) + " " + wxString::FromUTF8(g.version.c_str());
  struct Line {
    wxString text;
    bool large;
    double fraction;
  } lines[] = {
      {product, true, 0.1},
      {wxString::FromUTF8(g.tagline.c_str()), false, 0.5},
      {wxString::FromUTF8(g.build_stamp.c_str()), false, 0.6},
      {wxString::FromUTF8(g.rights.c_str()), false, 0.7},
      {wxString::FromUTF8(g.web_address.c_str()), false, 0.8},
  };
  for (const Line& line : lines) {
    dc.SetFont(line.large ? large_font_ : small_font_);
    const wxSize extent = dc.GetTextExtent(line.text);
    dc.DrawText(line.text, cx - extent.x / 2, static_cast<int>(picture_size_.y * line.fraction));
  }
}

void About::click_evt(wxMouseEvent&) { Hide(); }

}  // namespace wxw

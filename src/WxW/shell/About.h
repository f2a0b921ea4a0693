// The About box: the splash picture with the program's identity lines, without caption.
// Made at start-up as the splash, hidden by a click, by every message box and by most
// commands, shown again by Help/About; it lives until the program ends.
#pragma once

#include <memory>

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/font.h>

namespace wxw {

class About : public wxDialog {
public:
  // shown: show it at once (the splash); the quiet and minimised start-ups make it hidden.
  explicit About(wxWindow* parent, bool shown = true);

  // Centres the box over its parent's outer frame (each paint does; so do the parent's moves
  // and resizes, since a box hidden behind another window gets no paint). A parent not yet
  // sized by the window manager (smaller than the picture) leaves the box where it is.
  void follow_parent();

  // Times the fonts were made (once, at the first paint).
  int fonts_made() const { return fonts_made_; }

private:
  void paint_evt(wxPaintEvent& event);
  void click_evt(wxMouseEvent& event);

  wxPoint position_;
  wxSize parent_size_;
  wxSize picture_size_;
  wxSize logo_size_;
  std::unique_ptr<wxBitmap> picture_;
  std::unique_ptr<wxBitmap> logo_;
  wxFont large_font_;
  wxFont small_font_;
  int fonts_made_ = 0;
};

// The process's About box, or null before the start-up made it.
About* about_box();
// Hides the About box when there is one (GUI thread only).
void hide_about();

}  // namespace wxw

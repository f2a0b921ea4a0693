// The drop target of every script editor: files dropped on it are opened as tabs by their
// kind (an open one only selects its tab).
#pragma once

#include <wx/dnd.h>

namespace wxw {

class PageStackDrop : public wxFileDropTarget {
public:
  bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names) override;
};

}  // namespace wxw

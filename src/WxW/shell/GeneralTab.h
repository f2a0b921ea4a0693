// The preferences dialog's "General Settings" tab: thread count, interpolation order and the
// output and start-up switches, as copies of the preferences record.
#pragma once

#include <wx/panel.h>

class wxCheckBox;
class wxChoice;
class wxTextCtrl;
struct Config;

namespace wxw {

class GeneralTab : public wxPanel {
public:
  GeneralTab(wxWindow* parent, const Config& c);

  wxCheckBox* consolidate = nullptr;
  wxCheckBox* remember_window = nullptr;
  wxCheckBox* auto_load_mesh = nullptr;
  wxCheckBox* auto_transfer = nullptr;
  wxCheckBox* auto_backup = nullptr;
  wxTextCtrl* threads = nullptr;
  wxChoice* order = nullptr;
};

}  // namespace wxw

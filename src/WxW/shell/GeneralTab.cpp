// Layout of the General tab; labels and tooltips as the person reads them.
#include "shell/GeneralTab.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "job/Config.h"

namespace wxw {

// Lays out one column with a thread count field, an interpolation order choice and five switches,
// each filled from the preferences record. The record is only read and no events are bound, so
// edits stay in the controls, which are public members for other code to read. The sizer arranges
// the controls, while the panel owns them as their parent window.
GeneralTab::GeneralTab(wxWindow* parent, const Config& c) : wxPanel(parent, wxID_ANY) {
  auto* column = new wxBoxSizer(wxVERTICAL);

  auto* thread_row = new wxBoxSizer(wxHORIZONTAL);
  auto* thread_label = new wxStaticText(this, wxID_ANY, "Default computation thread count : ");
  thread_label->SetToolTip(
      "Enter the default number of computation threads to use in a script (when not specified in the script)");
  // The count becomes free text here, with no range or digit check in this tab; whoever reads the
  // field has to parse it.
  threads = new wxTextCtrl(this, wxID_ANY, wxString::Format("%d", c.threads), wxDefaultPosition, wxSize(30, -1));
  thread_row->Add(thread_label, 0, wxALIGN_CENTER_VERTICAL);
  thread_row->Add(threads, 0);
  column->Add(thread_row, 0, wxALL, 10);

  auto* order_row = new wxBoxSizer(wxHORIZONTAL);
  auto* order_label = new wxStaticText(this, wxID_ANY, "Default FEA interpolation order : ");
  order_label->SetToolTip(
      "Enter the default FEA interpolation order to use in a script (when not specified in the script)");
  // An entry's position is its order minus one, so the list must stay in ascending order and the
  // count of 3 passed to the choice must match it.
  const wxString entries[] = {"Linear (1)", "Quadratic (2)", "Cubic (3)"};
  order = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(100, -1), 3, entries);
  // Order 2 selects index 1, "Quadratic (2)". Anything outside 1 to 3, such as 0, falls back to
  // index 2, cubic, so that the choice is never left without a selection. Reading it back needs
  // the opposite step, index plus one.
  order->SetSelection(c.default_order >= 1 && c.default_order <= 3 ? c.default_order - 1 : 2);
  order_row->Add(order_label, 0, wxALIGN_CENTER_VERTICAL);
  order_row->Add(order, 0);
  column->Add(order_row, 0, wxALL, 10);

  // Makes one switch and appends it to the column, so the order of the calls below is the order on
  // screen. Any non-zero byte counts as ticked. The returned pointer is kept in a member but not
  // owned by it.
  auto box = [&](const char* label, const char* tip, uint8_t value) {
    auto* b = new wxCheckBox(this, wxID_ANY, label);
    b->SetToolTip(tip);
    b->SetValue(value != 0);
    column->Add(b, 0, wxALL, 10);
    return b;
  };
  consolidate = box("   Consolidate Varnoke output into subdirectory",
                    "Choose whether or not Varnoke will consolidate input/output in a sub-directory named "
                    "\"<pdename>_output\"",
                    c.consolidate_output);
  remember_window = box("   Remember last window size and position",
                        "Choose whether or not Varnoke will start up with the previous window size and position",
                        c.remember_window);
  auto_load_mesh = box("   Auto-load initial mesh file when possible",
                       "Choose whether or not Varnoke will automatically load the previously generated initial "
                       "mesh (file \"<pdename>_initalmesh.xfr\")",
                       c.auto_load_mesh);
  auto_transfer = box("   Auto-save final RESTART transfer file",
                      "Choose whether or not Varnoke will automatically save a RESTART file \n with final mesh and "
                      "primary variables in the file \"<pdename>_restart.xfr\"",
                      c.autotransfer);
  auto_backup = box("   Auto-save a backup copy of the initial PDE script",
                    "Choose whether or not Varnoke will automatically save a backup copy\n of the initial PDE "
                    "script file with name \"<pdename>.pde.bak\"",
                    c.auto_backup);
  // Must follow the last box() call, since the panel's size is computed from the rows present at
  // this point.
  SetSizerAndFit(column);
}

}  // namespace wxw

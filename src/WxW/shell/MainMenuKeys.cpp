// The menu keys the script editor hands to the main window. The editor's control keeps a key
// map of its own (Ctrl+D duplicates the line, Ctrl+L cuts it) and swallows every key in it,
// a cleared key too, before the toolkit looks at the menus' accelerators: the editor asks the
// window first instead.
#include <memory>
#include <vector>

#include <wx/accel.h>
#include <wx/menu.h>

#include "shell/MainWindow.h"

namespace wxw {

namespace {

constexpr int modifier_mask = wxMOD_ALT | wxMOD_CONTROL | wxMOD_SHIFT;

bool bound_to(const wxMenuItem* item, const wxKeyEvent& key) {
  const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
  return accel && accel->GetKeyCode() == key.GetKeyCode() &&
         (accel->GetFlags() & modifier_mask) == (key.GetModifiers() & modifier_mask);
}

// Collects the entries of menu and its submenus bound to key, in menu order.
void entries_for(const wxMenu* menu, const wxKeyEvent& key, std::vector<wxMenuItem*>& found) {
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (item->IsSubMenu()) entries_for(item->GetSubMenu(), key, found);
    else if (!item->IsSeparator() && bound_to(item, key)) found.push_back(item);
  }
}

}  // namespace

bool MainWindow::menu_key(const wxKeyEvent& key) {
  // Plain keys and shifted ones are text.
  if ((key.GetModifiers() & (wxMOD_ALT | wxMOD_CONTROL)) == 0) return false;
  std::vector<wxMenuItem*> found;
  for (size_t i = 0; i < bar_->GetMenuCount(); ++i)
    if (static_cast<int>(i) != edit_position_) entries_for(bar_->GetMenu(i), key, found);
  if (found.empty()) return false;
  std::vector<int> ids;
  for (const wxMenuItem* item : found) ids.push_back(item->GetId());
  // Run once the editor's key handler has returned: a command may close the editor's tab.
  // A key bound twice runs the first entry enabled then, as the toolkit's accelerators do.
  CallAfter([this, ids] {
    for (int id : ids) {
      if (menu_enabled(id)) {
        ProcessCommand(id);
        return;
      }
    }
  });
  return true;
}

}  // namespace wxw

// The state file of the windows.
#include "shell/StateFile.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <wx/toolbar.h>

#include "shell/About.h"
#include "shell/MainWindow.h"
#include "shell/PageStack.h"

namespace StateFile {

namespace {

// Every command id of the menus and tools.
const int all_ids[] = {1001, 1002, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014,
                       1015, 1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027,
                       1028, 1029, 1030, 1031, 1032, 1033, 1034, 1035, 1037, 1038, 1041, 1361, 5006,
                       5007, 5008, 5011, 5013, 5031, 5032, 5033, 5037};

// Appends "<key> <value>\n".
void line(std::string& out, const char* key, const std::string& value) {
  out.append(key).append(" ").append(value).append("\n");
}

const char* flag(bool on) { return on ? "1" : "0"; }

}  // namespace

std::string text() {
  std::string out;
  // Without a main frame the text stays empty, which update() takes as nothing to write.
  wxw::MainWindow* frame = wxw::main_frame();
  if (!frame) return out;
  line(out, "title", std::string(frame->GetTitle().utf8_str()));
  line(out, "shown", flag(frame->IsShown()));
  line(out, "iconized", flag(frame->IsIconized()));
  wxw::About* about = wxw::about_box();
  line(out, "about", flag(about && about->IsShown()));
  wxw::PageStack* book = wxw::notebook();
  // A missing notebook counts as 0 tabs: the loop is skipped and the "selected" line reads -1.
  const size_t tabs = book ? book->GetPageCount() : 0;
  line(out, "tabs", std::to_string(tabs));
  for (size_t i = 0; i < tabs; ++i) {
    line(out, "tab", std::string(book->GetPageText(i).utf8_str()));
    book->describe_tab(out, i);
  }
  line(out, "selected", std::to_string(book ? book->GetSelection() : -1));
  line(out, "code", std::to_string(frame->last_code()));
  line(out, "stopmenu", flag(frame->stop_menu_enabled()));
  line(out, "editmenu", flag(frame->edit_menu_enabled()));
  const wxString open = frame->open_menu_title();
  line(out, "menu", open.empty() ? std::string("-") : std::string(open.utf8_str()));
  const wxWindow* focus = wxWindow::FindFocus();
  line(out, "focus", focus ? std::string(focus->GetName().utf8_str()) : std::string("-"));
  std::string menus, tools;
  // Both lists follow the order of all_ids, so an unchanged set of enabled ids gives the same text
  // and update() sees no difference.
  for (int id : all_ids) {
    if (frame->menu_enabled(id)) menus.append(" ").append(std::to_string(id));
    if (frame->tool_enabled(id)) tools.append(" ").append(std::to_string(id));
  }
  // Each id brings its own leading space: 1001 and 1004 enabled give "menus 1001 1004", none
  // enabled gives a bare "menus".
  out.append("menus").append(menus).append("\ntools").append(tools).append("\n");
  return out;
}

void update() {
  // The text of the last write that succeeded. A failed write leaves it alone, so the next call
  // tries again.
  static std::string last;
  const char* path = std::getenv(variable);
  if (!path || !*path) return;
  std::string now = text();
  if (now.empty() || now == last) return;
  std::string part(path);
  // The temporary file sits beside the target, so the rename stays on one file system; the process
  // id keeps two running programs from sharing it.
  part.append(".part-").append(std::to_string(getpid()));
  FILE* file = std::fopen(part.c_str(), "w");
  if (!file) return;
  const bool written = std::fwrite(now.data(), 1, now.size(), file) == now.size();
  // fclose comes first in the condition so that the file is closed even after a short write, and
  // because buffered data may fail to reach the disk only there. The target is replaced only when
  // all three steps succeed; otherwise the partial file is removed.
  if (std::fclose(file) == 0 && written && std::rename(part.c_str(), path) == 0) last = std::move(now);
  else std::remove(part.c_str());
}

}  // namespace StateFile

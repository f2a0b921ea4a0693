// The window state as text, for the tests that drive the program from outside: when the
// environment names a file (VARNOKE_STATE_FILE), the program rewrites it after an idle pass
// that changed something. Lines: "title <frame title>", "shown <0|1>", "iconized <0|1>", "about <0|1>",
// "tabs <n>" and one "tab <label>" each, "code <last state code>", "stopmenu <0|1>",
// "editmenu <0|1>", "menu <title of the open menu, or ->", "focus <name of the window with the
// keyboard focus, or ->" (the script editor is "stcwindow"), "menus <enabled ids>",
// "tools <enabled ids>".
#pragma once

#include <string>

namespace StateFile {

inline constexpr const char* variable = "VARNOKE_STATE_FILE";

// The state text of the windows as they are now.
std::string text();
// Writes the text when a file is named and the text changed since the last write (through a
// temporary file, so a reader never sees half of it).
void update();

}  // namespace StateFile

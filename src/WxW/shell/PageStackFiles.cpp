// The notebook's file commands: a new script from the template, opening a file by its kind
// (an open file only selects its tab), Save, Save As (the copy opens, the idle original
// closes) and Save Copy As (the tab keeps its file), and files dropped on an editor. Each
// command's dialog only asks for the path; the work is done by a path operation the tests
// call directly.
#include <cctype>
#include <cstdio>
#include <string>

#include <wx/filedlg.h>

#include "base/GlobalData.h"
#include "base/ProgramLog.h"
#include "base/TraceGuard.h"
#include "job/Config.h"
#include "job/PDEThread.h"
#include "shell/About.h"
#include "shell/Dialog.h"
#include "shell/EditPage.h"
#include "shell/MainWindow.h"
#include "shell/PageItem.h"
#include "shell/PageStack.h"

namespace wxw {

namespace {

// Both texts are shown only after a write has failed: save_item and save_item_as use the first,
// save_item_copy the second.
constexpr const char* write_failed_script = "Varnoke was unable to write the script file.";
constexpr const char* write_failed_copy = "Varnoke was unable to write the file.";

// The row index is openfile's mode. Each row puts another type first, because a file dialog starts
// with the first filter of its list: mode 2 starts on DXF files. The save dialogs use row 0 for
// scripts and row 4, which starts with all files, for other tabs.
const char* const wildcards[5] = {
    "Scripts(*.pde)|*.pde|Graphics(*.pg8)|*.pg8|DXF(*.dxf)|*.dxf|OBJ(*.obj)|*.obj|All Files(*)|*.*",
    "Graphics(*.pg8)|*.pg8|Scripts(*.pde)|*.pde|DXF(*.dxf)|*.dxf|OBJ(*.obj)|*.obj|All Files(*)|*.*",
    "DXF(*.dxf)|*.dxf|Scripts(*.pde)|*.pde|Graphics(*.pg8)|*.pg8|OBJ(*.obj)|*.obj|All Files(*)|*.*",
    "OBJ(*.obj)|*.obj|Scripts(*.pde)|*.pde|Graphics(*.pg8)|*.pg8|DXF(*.dxf)|*.dxf|All Files(*)|*.*",
    "All Files(*)|*.*|Scripts(*.pde)|*.pde|Graphics(*.pg8)|*.pg8|DXF(*.dxf)|*.dxf",
};

// Bridges the std::string paths of the dialogs and drops to the BString that the path operations
// take.
BString bstring(const std::string& text) {
  BString s;
  s.assign_text(text.c_str());
  return s;
}

// The dialogs start in the selected tab's folder, else in the preferences' folder.
wxString default_folder(const PageStack* stack) {
  // The preferences' folder counts only while no tab is selected, so a folder stored by
  // remember_folder shows up here once the notebook has no selection.
  const PageItem* item = stack->selected_item();
  if (item) return wxString::FromUTF8(item->folder.c_str());
  return wxString::FromUTF8(config().dir.c_str());
}

// Stores only the folder part of the path in the preferences; name and extension are split off and
// dropped.
void remember_folder(const BString& path) {
  BString folder, name, extension;
  split_path(path.c_str(), folder, name, extension);
  config().dir = folder.c_str();
}

// The chosen path of a file dialog, empty when it was cancelled.
std::string ask_path(PageStack* stack, const char* message, const wxString& folder, const wxString& file,
                     const char* wildcard, long style) {
  hide_about();
  wxFileDialog dialog(stack, message, folder, file, wildcard, style, wxDefaultPosition, wxDefaultSize, "filedlg");
  if (dialog.ShowModal() != wxID_OK) return std::string();
  // The path leaves as UTF-8. Callers take an empty string as a cancel and do nothing, so a
  // cancelled dialog shows no error.
  return std::string(dialog.GetPath().utf8_str());
}

}  // namespace

// Adjacent literals join into one static string, so callers free nothing. create_script writes it
// unchanged as the whole content of the new file.
const char* PageStack::new_script_text() {
  return "{ Fill in the following sections (removing comment marks ! if necessary),\n"
         "  and delete those that are unused.}\n"
         "TITLE 'New Problem'     { the problem identification }\n"
         "COORDINATES cartesian2  { coordinate system, 1D,2D,3D, etc }\n"
         "VARIABLES        { system variables }\n"
         "  u              { choose your own names }\n"
         "! SELECT         { method controls }\n"
         "! DEFINITIONS    { parameter definitions }\n"
         "! INITIAL VALUES\n"
         "EQUATIONS        { PDE's, one for each variable }\n"
         "  div(grad(u))=0 { one possibility }\n"
         "! CONSTRAINTS    { Integral constraints }\n"
         "BOUNDARIES       { The domain definition }\n"
         "  REGION 1       { For each material region }\n"
         "    START(0,0)   { Walk the domain boundary }\n"
         "    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
         "! TIME 0 TO 1    { if time dependent }\n"
         "MONITORS         { show progress }\n"
         "PLOTS            { save result displays }\n"
         "  CONTOUR(u)\n"
         "END\n";
}

// Looks for a fragment rather than comparing the whole extension, so ".pg8" becomes ".PG8",
// contains ".PG" and opens as a view. The dot must be part of the extension. Whatever matches
// nothing, including an empty extension, opens as text.
int PageStack::file_class(const BString& extension) {
  std::string upper(extension.c_str());
  // The cast to unsigned char matters for UTF-8 bytes above 127: where char is signed they would
  // be negative, which toupper does not accept.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper.find(".PDE") != std::string::npos) return PageItem::script_job;
  if (upper.find(".PG") != std::string::npos) return PageItem::view_job;
  if (upper.find(".DXF") != std::string::npos) return file_dxf;
  if (upper.find(".OBJ") != std::string::npos) return file_obj;
  return PageItem::text_job;
}

// Mode "w" empties an existing file, so the question about overwriting has to come before this
// call; newfile leaves it to the dialog. Returns null when the file can't be written or
// GUIcreatejob makes no tab.
PageItem* PageStack::create_script(const BString& path) {
  FILE* file = fopen(path.c_str(), "w");
  bool written = file != nullptr;
  if (file) {
    written = fputs(new_script_text(), file) >= 0;
    // Buffered text may reach the disk only at the close, so a full disk can show up here first.
    // fclose stands on the left of && so that the file is closed even when fputs failed.
    written = fclose(file) == 0 && written;
  }
  if (!written) {
    halt(nullptr, "File Creation Failed.", "Error", true);
    return nullptr;
  }
  remember_folder(path);
  // The tab loads its text from the path, so the file must be complete and closed by now.
  return GUIcreatejob(path, PageItem::script_job, false, false);
}

// The dropped flag matters only to the two imports, which word their questions and messages by it.
// Null means that no tab was made, for instance because an import was refused.
PageItem* PageStack::open_path(const BString& path, bool dropped) {
  TRACE_ROUTINE("PageStack::open_path");
  // find_item compares the path text exactly, so another spelling of the same file does not count
  // as open.
  if (PageItem* open = find_item(path.c_str())) {
    const int tab = page_index(open);
    if (tab >= 0) ChangeSelection(static_cast<size_t>(tab));
    return open;
  }
  BString folder, name, extension;
  split_path(path.c_str(), folder, name, extension);
  const int kind = file_class(extension);
  if (kind == PageItem::script_job || kind == PageItem::text_job || kind == PageItem::view_job) {
    remember_folder(path);
    return GUIcreatejob(path, kind, false, false);
  }
  // file_class has five results and three are handled above, so whatever is not DXF here is OBJ. A
  // new class needs its own branch before the last line.
  if (kind == file_dxf) return import_dxf(path, dropped);
  return import_obj(path, dropped);
}

// A tab without an editor, such as a view, gives false without a message; only a failed save is
// reported.
bool PageStack::save_item(PageItem* item) {
  log_line("SaveFile\n");
  if (!item || !item->editor) return false;
  if (item->editor->save()) return true;
  halt(nullptr, "Error", write_failed_script, true);
  return false;
}

// Writes the copy first and touches tabs only after that succeeded, so a failed write leaves
// everything as it was.
PageItem* PageStack::save_item_as(PageItem* item, const BString& path) {
  if (!item || !item->editor) return nullptr;
  // A copy: the old tab keeps its own file, and edits it has not saved there stay unsaved.
  if (!item->editor->write_copy(path)) {
    halt(nullptr, "Error", write_failed_script, true);
    return nullptr;
  }
  remember_folder(path);
  // The kind follows the original tab, not the new extension: a script saved as "a.txt" still
  // opens as a script job.
  PageItem* copy = GUIcreatejob(path, item->kind == PageItem::script_job ? PageItem::script_job : PageItem::text_job,
                                false, false);
  // Only script tabs have a run page, so a text original stays open beside its copy. oktoclose has
  // already asked, hence the forced close; if the person refuses, both tabs remain.
  if (item->run_page && oktoclose(item)) closefile(item, true);
  return copy;
}

bool PageStack::save_item_copy(PageItem* item, const BString& path) {
  if (!item || !item->editor) return false;
  // The tab keeps its own file and its unsaved state.
  const bool written = item->editor->write_copy(path);
  if (!written) halt(nullptr, "Error", write_failed_copy, true);
  return written;
}

// A name that can't be opened for reading is skipped and does not change the result. A file that
// opens but yields no tab makes the result false, and the names after it are still tried.
bool PageStack::drop_files(const std::vector<std::string>& names) {
  if (main_frame()) main_frame()->Raise();
  bool result = true;
  for (const std::string& name : names) {
    FILE* file = fopen(name.c_str(), "rb");
    if (!file) continue;
    // The handle only proves that the file is readable; it is closed before open_path opens or
    // converts the file itself.
    fclose(file);
    if (!open_path(bstring(name), true)) result = false;
  }
  return result;
}

void PageStack::newfile() {
  const std::string path =
      ask_path(this, "Create New File", default_folder(this), wxEmptyString, "Scripts(*.pde)|*.pde", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (!path.empty()) create_script(bstring(path));
}

void PageStack::openfile(int mode) {
  // An unknown mode falls back to the scripts row and keeps the index inside the five rows of
  // wildcards.
  if (mode < 0 || mode > 4) mode = 0;
  const std::string path =
      ask_path(this, "Choose a file", default_folder(this), wxEmptyString, wildcards[mode], wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (!path.empty()) open_path(bstring(path));
}

void PageStack::savefile(PageItem* item) { save_item(item); }

void PageStack::saveasfile(PageItem* item) {
  log_line("entering saveasfile\n");
  // Tested before the dialog, so nobody is asked for a path that could not be used.
  if (!item || !item->editor) return;
  const std::string path =
      ask_path(this, "Save to what File?", wxString::FromUTF8(item->folder.c_str()), wxString::FromUTF8(item->name.c_str()),
               wildcards[item->kind == PageItem::script_job ? 0 : 4], wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (!path.empty()) save_item_as(item, bstring(path));
}

void PageStack::savecopyas(PageItem* item) {
  log_line("entering savecopyas\n");
  if (!item || !item->editor) return;
  const std::string path =
      ask_path(this, "Save to what File?", wxString::FromUTF8(item->folder.c_str()), wxString::FromUTF8(item->name.c_str()),
               wildcards[item->kind == PageItem::script_job ? 0 : 4], wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (!path.empty()) save_item_copy(item, bstring(path));
}

}  // namespace wxw

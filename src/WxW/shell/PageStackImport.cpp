// DXF drawings and OBJ models opened or dropped: converted into the script beside the file,
// which then opens as a script tab. An existing script is overwritten only when the person
// agrees; a dropped file whose script is open in a tab closes that tab first, with its save
// question, and never while its job runs. The script opens only after a conversion that
// succeeded; an OBJ model is read in full first, so a damaged one writes nothing.
#include <chrono>
#include <cstdio>
#include <thread>

#include <wx/evtloop.h>
#include <filesystem>
#include <string>

#include "base/GlobalData.h"
#include "base/ProgramLog.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/ReadOBJ.h"
#include "job/PDEThread.h"
#include "meshgen/DxfConverter.h"
#include "problem/TaskList.h"
#include "text/TextLoc.h"
#include "shell/Dialog.h"
#include "shell/EditPage.h"
#include "shell/MainWindow.h"
#include "shell/PageItem.h"
#include "shell/PageStack.h"

namespace wxw {

namespace {

std::string formatted(const char* format, const std::string& value) {
  std::string text(value.size() + 128, '\0');
  const int n = std::snprintf(text.data(), text.size(), format, value.c_str());
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return text;
}

bool idle_state(int state) { return state == 0 || state == 1 || state == 10 || state == 12 || state == 13; }

}  // namespace

bool PageStack::free_target(const std::string& target, bool dropped) {
  std::error_code ignored;
  if (std::filesystem::is_regular_file(target, ignored)) {
    const std::string question = dropped ? formatted("Target PDE file exists :\n%s\nOverwrite?", target)
                                         : std::string("Target PDE file exists.  Overwrite?");
    if (!askyesno(main_frame(), nullptr, question.c_str(), true, Dialog::question, true)) return false;
    if (dropped) {
      if (PageItem* open = find_item(target.c_str())) {
        // The open script's tab goes first, with its save question; a running job keeps it.
        if (open->job && !idle_state(open->job->state.load())) {
          askok(main_frame(), nullptr,
                formatted("%s is running.\nStop it before its script is replaced.", target).c_str(),
                Dialog::warning_icon, true);
          return false;
        }
        const bool agreed = open->kind == PageItem::text_job ? (!open->editor || open->editor->ask_save())
                                                             : oktoclose(open);
        if (!agreed) return false;
        closefile(open, true);
        // The job removes its tab through task 8; its log and files are free only then.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (find_item(target.c_str()) == open && std::chrono::steady_clock::now() < limit) {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          task_list().run_all(gui_thread_index);
          if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_UI);
        }
        if (find_item(target.c_str()) == open) return false;
      }
    }
  }
  return true;
}

PageItem* PageStack::import_dxf(const BString& path, bool dropped) {
  TRACE_ROUTINE("PageStack::import_dxf");
  BString folder, name, extension;
  split_path(path.c_str(), folder, name, extension, '/');
  if (!dropped) {
    log_line("DXF File %s\n", path.c_str());
    log_line("PATH=<%s> PDENAME=<%s> EXT=<%s>\n", folder.c_str(), name.c_str(), extension.c_str());
  }
  DxfConverter converter;
  converter.set_files(name.c_str(), folder.c_str(), global_data().script_ext.c_str());
  const std::string target = converter.output_path();
  if (!free_target(target, dropped)) return nullptr;
  const int result = converter.convert();
  if (result > 0) {
    askok(main_frame(), nullptr,
          dropped ? formatted("DXF conversion failed :\n%s", path.c_str()).c_str() : "DXF Conversion Failed!",
          Dialog::warning_icon, true);
    return nullptr;
  }
  BString script;
  script.assign_text(target.c_str());
  return GUIcreatejob(script, PageItem::script_job, false, false);
}

PageItem* PageStack::import_obj(const BString& path, bool dropped) {
  TRACE_ROUTINE("PageStack::import_obj");
  BString folder, name, extension;
  split_path(path.c_str(), folder, name, extension, '/');
  if (!dropped) {
    log_line("OBJ File %s\n", path.c_str());
    log_line("PATH=<%s> PDENAME=<%s> EXT=<%s>\n", folder.c_str(), name.c_str(), extension.c_str());
  }
  // The names come from the quick scan; the full read before anything is written makes a
  // damaged point or face record fail here, at its line, rather than in the first run.
  BStringVector objects, groups;
  BString reason;
  bool readable = ReadOBJ::scan_groups(path, objects, groups, &reason) == 0;
  if (readable) {
    OBJData model;
    readable = ReadOBJ::read_obj(model, path, nullptr, TextLoc());
    if (!readable) reason = model.error;
  }
  if (!readable) {
    std::string text = dropped ? formatted("Open file failed :\n%s", path.c_str()) : std::string("Open file failed!");
    text.append("\n").append(reason.c_str());
    askok(main_frame(), nullptr, text.c_str(), Dialog::warning_icon, true);
    return nullptr;
  }
  std::string target = std::string(folder.c_str()) + name.c_str();
  const std::string ext = global_data().script_ext.c_str();
  target += (ext.find('.') != std::string::npos ? "" : ".") + ext;
  if (!free_target(target, dropped)) return nullptr;
  BString script;
  script.assign_text(target.c_str());
  if (ReadOBJ::write_descriptor(script, name, objects, groups) != 0) {
    askok(main_frame(), nullptr, "Automatic OBJ script generator failed!", Dialog::warning_icon, true);
    return nullptr;
  }
  return GUIcreatejob(script, PageItem::script_job, false, false);
}

}  // namespace wxw

// Desktop start-up, main loop and shut-down.
#include "shell/Varnoke.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <wx/display.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "StartUp.h"
#include "base/GlobalData.h"
#include "base/Platform.h"
#include "base/ProgramLog.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "eval/Basis.h"
#include "job/Config.h"
#include "problem/NotBuilt.h"
#include "problem/TaskList.h"
#include "shell/About.h"
#include "shell/DesktopTasks.h"
#include "shell/Dialog.h"
#include "shell/GtkLog.h"
#include "shell/MainWindow.h"
#include "shell/PageItem.h"
#include "shell/PageStack.h"
#include "shell/PrintSettings.h"

namespace wxw {

namespace {

std::string formatted(const char* format, const char* text) {
  std::string out(std::strlen(format) + std::strlen(text) + 1, '\0');
  snprintf(out.data(), out.size(), format, text);
  out.resize(std::strlen(out.c_str()));
  return out;
}

void show_error(const std::string& text) {
  if (global_data().quiet) return;
  wxMessageBox(wxString::FromUTF8(text.c_str()), "Error", wxOK | wxICON_ERROR, nullptr);
}

}  // namespace

void report_caught(const char* routine) {
  try {
    throw;
  } catch (const RTException& e) {
    std::string text(routine);
    text.append(" Caught RTException: ").append(e.message() ? e.message() : "").append("\n");
    text.append(e.traceback() ? e.traceback() : "").append("\n");
    fputs(text.c_str(), stdout);
    fflush(stdout);
    log_line("%s", text.c_str());
    show_error(text);
  } catch (...) {
    log_line("%s Caught exception!\n", routine);
    printf("%s Caught exception!\n", routine);
    fflush(stdout);
    char trace[ThreadRecord::scratch_size] = "";
    ThreadRecord* record = find_thread_record(gui_thread_index);
    if (record->trace) {
      record->trace->traceback_print(program_log_file());
      record->trace->build_traceback(trace, sizeof trace);
    }
    show_error(formatted("Unknown exception in Varnoke Main\n%s\n", trace));
  }
}

bool Varnoke::OnInit() {
  TRACE_ROUTINE("Varnoke::OnInit");
  GlobalData& g = global_data();
  platform::set_log_router(route_gtk_logs);
  StartUp::open();
  install_desktop_tasks(task_list());

  // Command line (wide words), then the preferences with the command line's settings over it.
  std::vector<wchar_t*> words;
  std::vector<std::wstring> texts;
  for (int i = 0; i < argc; ++i) texts.emplace_back(argv[i].wc_str());
  for (std::wstring& text : texts) words.push_back(text.data());
  words.push_back(nullptr);
  BString file;
  g.get_params(file, static_cast<int>(texts.size()), words.data());
  StartUp::apply_settings();

  const wxRect area = wxDisplay(0u).GetClientArea();
  auto* frame = new MainWindow(DisplayArea{area.x, area.y, area.width, area.height}, MainWindow::title_text);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* book = new PageStack(frame);
  g.notebook = book;
  sizer->Add(book, 1, wxEXPAND, 0);
  frame->SetSizer(sizer);
  if (!g.quiet) {
    if (g.minimized) frame->Iconize(true);
    frame->Show();
    frame->CallAfter([frame] { frame->keep_placement(); });
  }
  const bool splash = !g.minimized && !g.quiet;
  auto* about = new About(frame, splash);
  g.about = about;
  if (splash) about->Raise();

  wxImage::AddHandler(new wxPNGHandler);
  wxImage::AddHandler(new wxJPEGHandler);
  wxImage::AddHandler(new wxTIFFHandler);
  wxImage::AddHandler(new wxXPMHandler);
  make_print_settings();
  make_fonts(false);
  // A font of the preferences replaces the default one.
  set_edit_font(config());

  if (g.invalid_switch && (g.quiet || g.minimized)) return false;
  if (g.run_on_start || g.file_named || g.view_mode) {
    if (file.empty()) {
      // A run or view switch without a name opens nothing.
      log_line("ERROR: %s\n", no_file_named);
      halt(frame, "Error", no_file_named, true);
      return !(g.quiet || g.minimized);
    }
    return open_named_file(file.c_str());
  }
  return true;
}

bool Varnoke::open_named_file(const char* named) {
  GlobalData& g = global_data();
  hide_about();
  BString file;
  file.assign_text(named);
  BString folder, name, extension;
  split_path(file.c_str(), folder, name, extension);
  BString path = StartUp::full_path(file);
  BString obj, dxf;
  obj.assign_text(".OBJ");
  dxf.assign_text(".DXF");
  const bool drawing = StartUp::same_extension(extension, obj) || StartUp::same_extension(extension, dxf);
  if (!drawing) {
    if (platform::is_plain_file(path.c_str())) {
      if (!StartUp::same_extension(extension, g.script_ext)) g.file_named = 0;
    } else if (g.dxf_mode) {
      if (!StartUp::same_extension(extension, g.dxf_ext)) path.append(g.dxf_ext);
    } else if (!g.view_mode) {
      if (g.file_named && !StartUp::same_extension(extension, g.script_ext)) path.append(g.script_ext);
    } else if (g.pg_version == 0) {
      path.append(g.pg8_ext);
    }
    if (!platform::is_plain_file(path.c_str())) {
      const std::string text = formatted(missing_file, path.c_str());
      log_line("ERROR: %s\n", text.c_str());
      halt(main_frame(), "Error", text.c_str(), true);
      return !(g.quiet || g.minimized);
    }
  }
  // A DXF drawing or an OBJ model goes the way of a dropped file: converted into its script,
  // which opens as a script tab.
  if (drawing) {
    if (PageStack* stack = notebook()) stack->drop_files({std::string(path.c_str())});
    return true;
  }
  // A script opens as a job tab, a plot file as a view tab, any other plain file as a text
  // tab.
  BString opened_folder, opened_name, opened_extension;
  split_path(path.c_str(), opened_folder, opened_name, opened_extension);
  const bool script = StartUp::same_extension(opened_extension, g.script_ext);
  if (!script && !platform::is_plain_file(path.c_str())) {
    std::string detail(": ");
    detail.append(path.c_str());
    const std::string text = NotBuilt::text("Opening this kind of file", detail.c_str());
    log_line("%s\n", text.c_str());
    if (g.quiet || g.minimized) {
      fprintf(stderr, "%s\n", text.c_str());
      return false;
    }
    warning(main_frame(), nullptr, text.c_str(), true);
    return true;
  }
  if (PageStack* stack = notebook()) {
    // A plot file (view mode, set by its ".pg" name or the view switch) opens in a view tab.
    const auto kind = script ? PageItem::script_job : g.view_mode ? PageItem::view_job : PageItem::text_job;
    PageItem* item = stack->GUIcreatejob(path, kind, false, false);
    // -R (and -S, which runs as well): the script runs once the start-up is over, so that a
    // message of the run finds the frame shown and laid out.
    if (item && script && g.run_on_start)
      CallAfter([stack, item] {
        if (stack->page_index(item) >= 0) stack->runjob(item, false);
      });
  }
  return true;
}

int Varnoke::OnRun() {
  TRACE_ROUTINE("Varnoke::OnRun");
  GlobalData& g = global_data();
  g.running = 1;
  try {
    while (g.running) {
      platform::guarded("Varnoke::OnRun", [&] { wxApp::OnRun(); });
    }
  } catch (...) {
    report_caught("Varnoke::OnRun");
    return 1;
  }
  return 0;
}

bool Varnoke::OnExceptionInMainLoop() {
  report_caught("Varnoke::OnRun");
  return true;
}

// Every event handler runs here: an error it raises is reported and the loop goes on.
void Varnoke::CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor, wxEvent& event) const {
  try {
    wxApp::CallEventHandler(handler, functor, event);
  } catch (...) {
    report_caught("Varnoke::OnRun");
  }
}

int Varnoke::OnExit() {
  TRACE_ROUTINE("Varnoke::OnExit");
  GlobalData& g = global_data();
  int status = 0;
  try {
    platform::guarded("Varnoke::OnExit", [&] {
      free_print_settings();
      config().write_config();
      log_line("Final WMEM=%d\n", platform::peak_memory_mb());
      if (auto* about = about_box()) {
        g.about = nullptr;
        about->Destroy();
      }
      if (MainWindow* frame = main_frame()) {
        frame->Destroy();
        g.main_window = nullptr;
        g.notebook = nullptr;
      }
      Basis::free_tables();
    });
  } catch (...) {
    report_caught("Varnoke::OnExit");
    status = 1;
  }
  StartUp::close_logs();
  wxApp::OnExit();
  return status;
}

}  // namespace wxw

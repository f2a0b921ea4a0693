// The notebook's tabs: creation, editor or run page, command states, the running image.
#include <cstring>

#include <wx/sizer.h>

#include "StartUp.h"
#include "base/GlobalData.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "job/Config.h"
#include "job/PDEThread.h"
#include "shell/Dialog.h"
#include "shell/EditPage.h"
#include "shell/MainWindow.h"
#include "shell/PageItem.h"
#include "shell/PageStack.h"
#include "shell/PageStackDrop.h"
#include "shell/RunPage.h"
#include "view/ViewPage.h"
#include "view/PDEPanel.h"
#include "status/SidePanelWindow.h"

namespace wxw {

namespace {

// The item's sizer must exist before this call. The window takes ownership of its drop target, so
// each editor gets a new one and nothing here deletes it.
EditPage* make_editor(PageItem* item) {
  auto* editor = new EditPage(item, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxVSCROLL | wxSUNKEN_BORDER);
  item->editor = editor;
  editor->SetDropTarget(new PageStackDrop);
  item->sizer->Add(editor, 1, wxEXPAND, 0);
  return editor;
}


// The frame has one set of command buttons for all tabs, so a code is passed on only for the
// selected tab. Another tab's code waits in state_code until picktab sends it.
void apply_code(PageStack* stack, PageItem* item) {
  if (stack->selected_item() == item && main_frame()) main_frame()->setbuttonstate(item->state_code);
}

}  // namespace

// Null when nothing is selected, and also when the selected page is not a PageItem.
PageItem* PageStack::selected_item() const {
  const int s = GetSelection();
  return s < 0 ? nullptr : dynamic_cast<PageItem*>(GetPage(s));
}

// Walks the chain of items, not the notebook's pages, so an item hidden by GUIhidetab is still
// found.
PageItem* PageStack::find_item(const char* path) const {
  for (PageItem* item = PageItem::head(); item; item = item->next)
    if (std::strcmp(item->path.c_str(), path) == 0) return item;
  return nullptr;
}

// Compares pointers only and never reads through the given one. The index holds until a page is
// added or removed, so look it up again after such a change.
int PageStack::page_index(wxWindow* page) const {
  const int n = static_cast<int>(GetPageCount());
  for (int i = 0; i < n; ++i)
    if (GetPage(i) == page) return i;
  return -1;
}

// Must run on the GUI thread. The three kinds fill the item differently: a script gets a job, an
// editor and a run page, a text file an editor alone, a view its viewer page. Null means the job
// could not be created, and then no page was added.
PageItem* PageStack::GUIcreatejob(const BString& path, int kind, bool plot_mode, bool batch_child) {
  TRACE_ROUTINE("PageStack::GUIcreatejob");
  check_gui_thread("PageStack::GUIcreatejob");
  if (!batch_child && main_frame()) main_frame()->addrecentfile(path);
  auto* item = new PageItem(this, path);
  item->SetWindowStyle(item->GetWindowStyle() | wxFULL_REPAINT_ON_RESIZE);
  item->sizer = new wxBoxSizer(wxHORIZONTAL);
  item->SetSizer(item->sizer);
  item->SetSize(GetClientSize());
  item->kind = kind;
  if (kind == PageItem::script_job) {
    // The job thread first: without one ("Too Many Threads.", a log another run holds) no
    // tab is made.
    std::unique_ptr<PDEThread> job = PDEThread::create(path, batch_child, item, StartUp::job_options());
    if (!job || job->failed) {
      // The job was created with a pointer to the item, so it is deleted while the item still
      // exists.
      job.reset();
      PageItem::destroy(item);
      return nullptr;
    }
    // The item now holds the job as a plain pointer; the unique_ptr no longer deletes it.
    item->job = job.release();
    EditPage* editor = make_editor(item);
    item->run_page = new RunPage(item);
    // Editor and run page share one sizer, and GUIeditmode below decides which of them is visible.
    item->run_page->Hide();
    item->sizer->Add(item->run_page, 1, wxEXPAND, 0);
    AddPage(item, wxString::FromUTF8(item->name.c_str()), true, image_idle);
    editor->load_file(path);
    editor->backup(path);
    GUIeditmode(item, plot_mode ? (PageItem::PLOT | PageItem::IDLE) : (PageItem::EDIT | PageItem::IDLE));
  } else if (kind == PageItem::text_job) {
    EditPage* editor = make_editor(item);
    editor->load_file(path);
    item->state_code = 464;
    item->mode = PageItem::EDIT;
    BString label(item->name);
    label.append(item->extension);
    AddPage(item, wxString::FromUTF8(label.c_str()), true, image_text);
    item->Layout();
  } else if (kind == PageItem::view_job) {
    item->view_page = new ViewPage(item);
    item->sizer->Add(item->view_page, 1, wxEXPAND, 0);
    item->state_code = 288;
    item->mode = PageItem::PLOT | PageItem::IDLE;
    BString label(item->name);
    label.append(item->extension);
    AddPage(item, wxString::FromUTF8(label.c_str()), true, image_view);
    item->Layout();
    item->view_page->start();
  } else {
    halt(main_frame(), nullptr, "Illegal Job Type", true);
    return item;
  }
  // The new tab was added as the selected one, so its code goes straight to the frame.
  if (main_frame()) main_frame()->setbuttonstate(item->state_code);
  return item;
}

// A caller may give only half of the flags; the other half comes from the item's present mode.
// With a script in EDIT and IDLE, passing RUN alone gives EDIT and RUN, code 474, and the editor
// stays in front.
void PageStack::GUIeditmode(PageItem* item, int flags) {
  if (!item) return;
  if (!(flags & (PageItem::EDIT | PageItem::PLOT))) flags |= item->mode & (PageItem::EDIT | PageItem::PLOT);
  if (!(flags & (PageItem::RUN | PageItem::IDLE))) flags |= item->mode & (PageItem::RUN | PageItem::IDLE);
  const bool quiet = global_data().quiet;
  const bool running = flags & PageItem::RUN;
  int code = 0;
  // EDIT wins when both views are given, and RUN wins over IDLE further down, so the stored mode
  // never holds both of a pair. In quiet mode windows are still hidden, but none is shown or given
  // the focus.
  if (flags & PageItem::EDIT) {
    flags &= ~PageItem::PLOT;
    if (item->run_page) item->run_page->Hide();
    if (item->editor && !quiet) {
      item->editor->Show();
      item->editor->SetFocus();
    }
    code = item->run_page ? (running ? 474 : 473) : 472;
  } else if (flags & PageItem::PLOT) {
    if (item->run_page && !quiet) item->run_page->Show();
    if (item->editor) item->editor->Hide();
    code = item->run_page ? (running ? 390 : 389) : 388;
  }
  if (running) flags &= ~PageItem::IDLE;
  item->state_code = code;
  item->mode = flags;
  apply_code(this, item);
  if (item->sizer) item->sizer->Layout();
  item->Refresh();
}

void PageStack::GUIsetbuttonstate(PageItem* item, int code) {
  if (!item) return;
  item->state_code = code;
  apply_code(this, item);
}

// Changes only the tab's image; mode and command code stay as they are.
void PageStack::GUIactivetab(PageItem* item, bool running) {
  if (!item) return;
  const int tab = page_index(item);
  if (tab >= 0) SetPageImage(tab, running ? image_running : image_idle);
}

// The page stays in the notebook and the item in the chain; only the window is hidden and the item
// marked. If it was selected, the selection moves to the prior item in the chain, else to the
// next, passing over a hidden one. With neither available the selection stays.
void PageStack::GUIhidetab(PageItem* item) {
  if (!item) return;
  item->Hide();
  if (selected_item() == item) {
    PageItem* other = nullptr;
    if (item->prior && !item->prior->hidden) other = item->prior;
    else if (item->next && !item->next->hidden) other = item->next;
    const int tab = other ? page_index(other) : -1;
    if (tab >= 0) ChangeSelection(tab);
  }
  item->hidden = 1;
}

void PageStack::picktab(wxBookCtrlEvent& event) {
  // Skip lets the notebook's own handling of the page change run as well.
  event.Skip();
  const int n = event.GetSelection();
  const int o = event.GetOldSelection();
  auto show_others = [](PageItem* item, bool show) {
    if (!item) return;
    // Editor and run page are left out because GUIeditmode owns their visibility; showing both
    // here would undo its choice.
    for (wxWindow* child : item->GetChildren())
      if (child != item->editor && child != item->run_page) child->Show(show);
  };
  if (n >= 0) {
    auto* item = dynamic_cast<PageItem*>(GetPage(n));
    if (item && main_frame()) main_frame()->setbuttonstate(item->state_code);
    show_others(item, true);
  }
  // The old index may lie past the end when the change comes from a removed page, so it is checked
  // against the present count.
  if (o >= 0 && o < static_cast<int>(GetPageCount())) {
    auto* old = dynamic_cast<PageItem*>(GetPage(o));
    show_others(old, false);
    // The status plots' legends belong to the page that is no longer shown.
    if (old && old->run_page && old->run_page->side_panel()) old->run_page->side_panel()->hide_help();
  }
}

// Appends to out and keeps what is already there. A page with neither viewer nor editor gives just
// its image line.
void PageStack::describe_tab(std::string& out, size_t index) const {
  out.append("image ").append(std::to_string(GetPageImage(index))).append("\n");
  auto* item = dynamic_cast<PageItem*>(GetPage(index));
  if (item && item->view_page) {
    // A plot-file view: its panes, the groups of the file read so far, its side panel.
    item->view_page->describe(out);
    return;
  }
  if (!item || !item->editor) return;
  if (item->run_page && item->run_page->plot_panel()) item->run_page->plot_panel()->describe(out);
  out.append("modified ").append(item->editor->is_modified() ? "1" : "0").append("\n");
  std::string text(item->editor->GetText().utf8_str());
  out.append("text ");
  for (char c : text) {
    // Escaping keeps the whole text on one line: a\b followed by CR LF comes out as a\\b\n.
    // Multi-byte UTF-8 characters pass unchanged, since none of their bytes equals one of the
    // tested characters.
    if (c == '\n') out.append("\\n");
    else if (c == '\\') out.append("\\\\");
    else if (c != '\r') out.push_back(c);
  }
  out.append("\n");
  if (item->run_page && item->run_page->side_panel()) item->run_page->side_panel()->describe(out);
}

// Acts on the selected tab's editor whichever of its pages is in front. Without a tab or an
// editor, as in a view, the command is ignored, and so is an unknown id.
void PageStack::edit_command(int id) {
  PageItem* item = selected_item();
  EditPage* editor = item ? item->editor : nullptr;
  if (!editor) return;
  switch (id) {
    case wxID_UNDO: editor->Undo(); break;
    case wxID_REDO: editor->Redo(); break;
    case wxID_CUT: editor->Cut(); break;
    case wxID_COPY: editor->Copy(); break;
    case wxID_PASTE: editor->Paste(); break;
    case wxID_SELECTALL: editor->SelectAll(); break;
    case cmd_find: editor->findreplace_evt(); break;
    default: break;
  }
}

}  // namespace wxw

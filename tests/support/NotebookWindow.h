// Test helper for the in-process GUI tests of the shell: the main window with the job notebook
// filling it, where the shell's commands find it, and its closing at the end of a test.
#pragma once

#include <vector>

#include <wx/sizer.h>

#include "base/GlobalData.h"
#include "shell/MainWindow.h"
#include "shell/PageItem.h"
#include "shell/PageStack.h"
#include "support/GuiLoop.h"

// The main window and its notebook.
struct NotebookWindow {
  wxw::MainWindow* frame = nullptr;
  wxw::PageStack* book = nullptr;
};

// Makes and shows the main window (1000 x 800 at the origin, titled "Varnoke8") with the
// notebook filling it, the notebook made global_data().notebook.
inline NotebookWindow show_notebook_window() {
  NotebookWindow window;
  window.frame = new wxw::MainWindow(wxw::DisplayArea{0, 0, 1000, 800}, "Varnoke8");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  window.book = new wxw::PageStack(window.frame);
  global_data().notebook = window.book;
  sizer->Add(window.book, 1, wxEXPAND, 0);
  window.frame->SetSizer(sizer);
  window.frame->Show();
  return window;
}

// Closes every tab of the notebook, a script's job thread before its tab (task 8); whether the
// record chain was empty within seconds. A text tab goes at once: the records are listed
// before any is closed.
inline bool close_every_tab(wxw::PageStack* book, double seconds) {
  std::vector<PageItem*> items;
  for (PageItem* item = PageItem::head(); item; item = item->next) items.push_back(item);
  for (PageItem* item : items) book->closefile(item, true);
  return run_until([] { return PageItem::head() == nullptr; }, seconds);
}

// Destroys the main window and runs the event loop until it has gone.
inline void destroy_main_window(wxw::MainWindow* frame) {
  frame->Destroy();
  run_until([] { return wxw::main_frame() == nullptr; }, 2);
}

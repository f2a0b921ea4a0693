// Printing and previewing the selected tab's editor text.
#include <wx/display.h>
#include <wx/intl.h>
#include <wx/print.h>
#include <wx/printdlg.h>

#include <algorithm>

#include "shell/About.h"
#include "shell/Dialog.h"
#include "shell/EditPage.h"
#include "shell/EditPrint.h"
#include "shell/MainWindow.h"
#include "shell/PageItem.h"
#include "shell/PageStack.h"
#include "shell/PrintSettings.h"

namespace wxw {

namespace {

// Null when no tab is selected and also when the selected tab has no editor, so the callers need
// one check for both.
EditPage* selected_editor(PageStack* stack) {
  PageItem* item = stack->selected_item();
  return item ? item->editor : nullptr;
}

}  // namespace

void PageStack::printscript() {
  EditPage* editor = selected_editor(this);
  PrintSettings& s = print_settings();
  if (!editor || !s.print_data) return;
  hide_about();
  wxPrintDialogData data(*s.print_data);
  wxPrinter printer(&data);
  EditPrint printout(editor);
  const bool printed = printer.Print(main_frame(), &printout, true);
  // Print() also returns false when the user cancels, so the last error tells a cancel from a
  // failure. Success and cancel both copy the settings back, and the next print or preview starts
  // from them.
  if (printed || wxPrinter::GetLastError() != wxPRINTER_ERROR) {
    *s.print_data = printer.GetPrintDialogData().GetPrintData();
    return;
  }
  askok(nullptr, wxGetTranslation("Previewing").utf8_str(),
        wxGetTranslation("There was a problem with printing.\nPerhaps your current printer is not set correctly?")
            .utf8_str(),
        Dialog::information, true);
}

wxPreviewFrame* PageStack::printpreview() {
  EditPage* editor = selected_editor(this);
  PrintSettings& s = print_settings();
  if (!editor || !s.print_data) return nullptr;
  wxPrintDialogData data(*s.print_data);
  // The preview owns both printouts, one for the screen and one for printing from its frame, so
  // deleting it on failure frees them too.
  auto* preview = new wxPrintPreview(new EditPrint(editor), new EditPrint(editor), &data);
  if (!preview->IsOk()) {
    delete preview;
    askok(nullptr, wxGetTranslation("Previewing").utf8_str(),
          wxGetTranslation("There was a problem with previewing.\nPerhaps your current printer is not set correctly?")
              .utf8_str(),
          Dialog::information, true);
    return nullptr;
  }
  preview->SetZoom(100);
  const wxRect r = preview_rect();
  auto* frame = new wxPreviewFrame(preview, this, wxGetTranslation("Print Preview"), r.GetPosition(), r.GetSize(),
                                   wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT, "frame");
  frame->Centre(wxBOTH);
  // Builds the frame's canvas and control bar, so it must come before Show().
  frame->InitializeWithModality(wxPreviewFrame_AppModal);
  frame->Show(true);
  return frame;
}

wxRect PageStack::preview_rect() const {
  const wxPoint at = GetPosition();
  const wxSize size = GetSize();
  int display_w = 0, display_h = 0;
  wxDisplaySize(&display_w, &display_h);
  const int x = at.x + 16, y = at.y + 16;
  // Cuts the size so that the right and bottom edges stay on the display: with x = 116 on a
  // display 1280 wide, a width of 1200 becomes min(1200, 1164) = 1164.
  return wxRect(x, y, std::min(size.x, display_w - x), std::min(size.y, display_h - y));
}

}  // namespace wxw

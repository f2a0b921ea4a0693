// The plot panel's pane: the plot it shows, its double-click action, its menu, zoom and keys,
// printing and graphic export.
#include "view/PlotPane.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/printdlg.h>
#include <wx/prntbase.h>

#include "base/GlobalData.h"
#include "base/ProgramLog.h"
#include "base/ThreadTable.h"
#include "job/PDEThread.h"
#include "draw/Viewpoint.h"
#include "mesh/DebugMesh.h"
#include "plot/DoPlot.h"
#include "plot/InitialMesh.h"
#include "plot/Plot.h"
#include "shell/Dialog.h"
#include "shell/MainWindow.h"
#include "shell/PageItem.h"
#include "shell/PageStack.h"
#include "shell/PrintSettings.h"
#include "view/ExportDialog.h"
#include "view/GLCanvas.h"
#include "view/PDEPanel.h"
#include "view/ViewThread.h"
#include "view/vrnkPrintout.h"

namespace wxw {

// Turns mouse, key and menu events on a plot pane into panel requests, zoom changes or output, and
// ties the pane to the drawing it shows. Enlarging, restoring and rotating go through the owning
// panel, with source() naming the slot, so the big pane acts for the pane it copies. Zoom and pan
// edit the ZoomState in the page's Data list and then refresh the lists; an OpenGL picture goes to
// its canvas instead. The popup menu runs between take_menu_lock and release_menu_lock, and an
// open rotation keeps that lock. Printing and export both start from print_title and do nothing
// without a page.
const char* const PlotPane::key_help_text =
    "GL Window Keyboard Commands :\n-----------------------------\nL: Rotate Left   R: Rotate "
    "Right\nU: Rotate Up     D: Rotate Down\nArrow Keys  : Pan L/R/Up/Down\nShift-Mouse : Pan "
    "L/R/Up/Down\nSpace bar : start/stop spinning\n< : Slower spin rate\n> : Faster spin rate";

// The first mode-map value starts as the slot number, so until setmodemap or the like changes it,
// the pane in slot 2 prints and exports under a name ending in "_02".
PlotPane::PlotPane(PDEPanel* owner_panel, wxWindow* parent, int slot, const char* name, int style)
    : PlotWindow(parent, "", style), owner(owner_panel) {
  SetName(name ? name : "PlotPane");
  pane_index = slot;
  mode_map[0] = slot;
  Bind(wxEVT_MENU, &PlotPane::menu_evt, this);
  // Handled without Skip, so the close event ends at this pane.
  Bind(wxEVT_MENU_CLOSE, [](wxMenuEvent&) {});
  Bind(wxEVT_CHAR_HOOK, &PlotPane::key_evt, this);
}

PlotPane::~PlotPane() { detach(); }

void PlotPane::detach() {
  // The connected drawing is alive exactly while the pane still shows its page (its
  // destructor clears the pane's page reference); it must not reach back into this pane.
  if (connected_ && page_field == &connected_->page) {
    // Both directions of the link are cut: the drawing forgets the window and the pane forgets the
    // page that lives inside that drawing.
    connected_->window = nullptr;
    page_field = nullptr;
  }
  connected_ = nullptr;
  plot = nullptr;
}

// The old plot is let go first, even when p is the same plot, because detach clears both plot and
// connected_. A null p therefore just leaves the pane empty.
void PlotPane::attach(Plot* p) {
  detach();
  plot = p;
  if (!p) return;
  connected_ = &p->drawing;
  p->drawing.connect(this);
}

// Three cases by enlarged slot e and own source s. With e = -1 the pane is enlarged; with e = 2 a
// double click on the big pane (s = 2) restores it; with e = 2 on the Mesh pane (s = 0) slot 2 is
// restored first and slot 0 enlarged after. An event of type wxEVT_NULL is accepted like a real
// double click.
void PlotPane::dclick_evt(wxMouseEvent& event) {
  if (!owner || (event.GetEventType() != wxEVT_LEFT_DCLICK && event.GetEventType() != wxEVT_NULL))
    return;
  const int e = owner->enlarged();
  const int s = source();
  if (e < 0) {
    owner->GUIexplode(s);
  } else if (s != 0 || e == 0) {
    owner->GUIimplode(s);
  } else {
    // The Mesh pane while a plot pane is enlarged: it takes the big pane's place.
    owner->GUIimplode(e);
    owner->GUIexplode(0);
  }
}

void PlotPane::rightup_evt(wxMouseEvent& event) {
  PageStack* stack = notebook();
  // The flag stays up for as long as the popup is open, since plotmenu returns only after the menu
  // is dismissed.
  if (stack) stack->pane_menu_open = true;
  plotmenu(event.GetX(), event.GetY());
  if (stack) stack->pane_menu_open = false;
  // The menu's commands may have drawn elsewhere: the canvas's context is made current again.
  if (is_gl()) gl_canvas()->make_current();
}

// The lock is tried, not waited for, so the GUI thread never blocks on a job that is drawing;
// false means no menu. Without a problem record there is nothing to lock, and when the panel
// already holds the lock for a rotation it is reused, so both cases return true.
bool PlotPane::take_menu_lock() {
  if (!owner || !owner->item()) return false;
  PDEData* problem = owner->problem();
  if (problem && !owner->rotate_lock) {
    // The owner name lives with the panel for as long as the lock is held.
    owner->rotate_lock_owner = "Pane" + std::to_string(source());
    if (!problem->plot_lock.trylock(owner->rotate_lock_owner.c_str(), gui_thread_index)) return false;
    // Recorded only after trylock succeeds: a non-null rotate_lock means that the panel holds the
    // lock and must unlock it.
    owner->rotate_lock = &problem->plot_lock;
  }
  return true;
}

// While owner->rotated is set the lock outlives the menu. Clearing rotate_lock after the unlock
// lets the next menu take it again.
void PlotPane::release_menu_lock() {
  if (!owner || !owner->rotate_lock || owner->rotated) return;
  owner->rotate_lock->unlock("plotpane::plotmenu");
  owner->rotate_lock = nullptr;
}

// The caller owns the returned menu and deletes it. Exactly one of Maximize and Restore is greyed,
// by whether the panel has an enlarged pane, and Rotate is greyed while any pane of the panel is
// being rotated.
wxMenu* PlotPane::build_menu() const {
  auto* menu = new wxMenu;
  menu->Append(id_maximize, "Maximize");
  menu->Append(id_restore, "Restore");
  menu->Append(id_print, "Print");
  menu->Append(id_preview, "Preview");
  menu->Append(id_export, "Export");
  menu->Append(id_rotate, "Rotate");
  menu->Append(id_zoom_in, "Zoom In (Z)");
  menu->Append(id_zoom_out, "Zoom Out (M)");
  menu->Append(id_cancel_zoom, "Cancel Zoom (0)");
  menu->Append(id_key_help, "Show Command List");
  const bool enlarged = owner && owner->enlarged() >= 0;
  menu->Enable(enlarged ? id_maximize : id_restore, false);
  if (!rotatable || (owner && owner->rotated)) menu->Enable(id_rotate, false);
  return menu;
}

void PlotPane::plotmenu(int x, int y) {
  // Kept for the zoom commands, which arrive as menu events without the position of the click.
  popup_point = wxPoint(x, y);
  if (!take_menu_lock()) return;
  wxMenu* menu = build_menu();
  PopupMenu(menu);
  delete menu;
  release_menu_lock();
}

void PlotPane::menu_evt(wxCommandEvent& event) {
  switch (event.GetId()) {
    case id_maximize:
      if (owner) owner->GUIexplode(source());
      break;
    case id_restore:
      if (owner) owner->GUIimplode(source());
      break;
    case id_print:
      print();
      break;
    case id_preview:
      preview();
      break;
    case id_export:
      gexport();
      break;
    case id_rotate:
      if (owner) owner->rotate(this);
      break;
    // The zoom commands step the canvas's zoom for an OpenGL picture.
    case id_zoom_in:
      if (is_gl())
        gl_canvas()->zoom_steps(1);
      else
        zoom_in_at(popup_point.x, popup_point.y);
      break;
    case id_zoom_out:
      if (is_gl())
        gl_canvas()->zoom_steps(-1);
      else
        zoom_out_at(popup_point.x, popup_point.y);
      break;
    case id_cancel_zoom:
      if (is_gl())
        gl_canvas()->zoom_steps(0);
      else
        cancel_zoom();
      break;
    case id_key_help:
      askok(main_frame(), "", key_help_text, Dialog::information, true);
      break;
    default:
      // Commands that are not the pane's stay available to other handlers.
      event.Skip();
  }
}

// The pointer leads into the current page's Data list, so fetch it anew for each action instead of
// keeping it across a page change.
ZoomState* PlotPane::zoom_state() const {
  PageList* p = page();
  return p && p->data_list ? &p->data_list->zoom : nullptr;
}

// Window pixels become viewport fractions, then the visible part of the unit square. With width
// 400, x = 200, a viewport from 0.1 to 0.9, zoom size 0.5 and origin 0.25, X = (0.5 - 0.1) / 0.8 *
// 0.5 + 0.25 = 0.5. Points outside the viewport are not clamped.
bool PlotPane::zoom_point(int x, int y, float& X, float& Y) const {
  PageList* p = page();
  if (!p || !p->data_list) return false;
  const wxSize size = inner(1) ? inner(1)->GetClientSize() : GetClientSize();
  if (size.x <= 0 || size.y <= 0) return false;
  const DrawViewport& v = p->data_list->viewport;
  const ZoomState& z = p->data_list->zoom;
  const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
  X = (static_cast<float>(x) / w - v.x0) / (v.x1 - v.x0) * z.size + z.origin_x;
  // Pixels count down from the top and the list's y counts up, hence 1 - y / h.
  Y = ((1 - static_cast<float>(y) / h) - v.y0) / (v.y1 - v.y0) * z.size + z.origin_y;
  // A viewport of zero width or height divides by zero above; the infinite or NaN result is
  // refused here before it can reach the zoom state.
  return std::isfinite(X) && std::isfinite(Y);
}

void PlotPane::zoom_in_at(int x, int y) {
  float X, Y;
  if (!zoom_point(x, y, X, Y)) return;
  // zoom_state() needs no null test here: zoom_point has returned true, which it does only with a
  // page and a Data list.
  zoom_state()->zoom_in(X, Y);
  refresh_lists();
}

void PlotPane::zoom_out_at(int x, int y) {
  float X, Y;
  if (!zoom_point(x, y, X, Y)) return;
  zoom_state()->zoom_out(X, Y);
  refresh_lists();
}

void PlotPane::cancel_zoom() {
  if (ZoomState* z = zoom_state()) {
    z->init();
    refresh_lists();
  }
}

void PlotPane::wheel_evt(wxMouseEvent& event) {
  if (event.GetWheelRotation() > 0)
    zoom_in_at(event.GetX(), event.GetY());
  else
    zoom_out_at(event.GetX(), event.GetY());
}

void PlotPane::key_evt(wxKeyEvent& event) {
  // An OpenGL picture is turned, panned and zoomed by the canvas's own keys.
  if (is_gl()) {
    gl_canvas()->OnKeyDown(event);
    return;
  }
  // Ctrl and Alt combinations are passed on, so that shortcuts such as Ctrl+Z are not taken for
  // the plain zoom key.
  if (event.ControlDown() || event.AltDown()) {
    event.Skip();
    return;
  }
  // The mouse position of the key event, in the Data window (the zoom point's window).
  wxPoint at = event.GetPosition();
  // The key may come from another window than the Data window, so its position is converted
  // through screen coordinates before zoom_point measures it against the Data window's size.
  if (auto* from = dynamic_cast<wxWindow*>(event.GetEventObject()); from && inner(1) && from != inner(1))
    at = inner(1)->ScreenToClient(from->ClientToScreen(at));
  if (!key_action(event.GetKeyCode(), at.x, at.y)) event.Skip();
}

// Zoom keys refresh through their own methods and return at once; pan keys break out to the shared
// refresh at the end. A pan key counts as handled even when there is no page to pan.
bool PlotPane::key_action(int code, int x, int y) {
  ZoomState* z = zoom_state();
  switch (code) {
    case '0': case WXK_HOME: case WXK_NUMPAD_HOME:
      cancel_zoom();
      return true;
    case 'Z': case 'z': case 'I': case 'i': case WXK_PAGEUP: case WXK_NUMPAD_PAGEUP:
      zoom_in_at(x, y);
      return true;
    case 'M': case 'm': case 'O': case 'o': case WXK_PAGEDOWN: case WXK_NUMPAD_PAGEDOWN:
      zoom_out_at(x, y);
      return true;
    case 'L': case 'l': case WXK_LEFT: case WXK_NUMPAD_LEFT:
      if (z) z->pan_left();
      break;
    case 'R': case 'r': case WXK_RIGHT: case WXK_NUMPAD_RIGHT:
      if (z) z->pan_right();
      break;
    case 'U': case 'u': case WXK_UP: case WXK_NUMPAD_UP:
      if (z) z->pan_up();
      break;
    case 'D': case 'd': case WXK_DOWN: case WXK_NUMPAD_DOWN:
      if (z) z->pan_down();
      break;
    default:
      return false;
  }
  if (z) refresh_lists();
  return true;
}

// The angles are stored before the redraw, because the redraws take the eye from the viewpoint.
// The view kind comes from the pane being copied: a big pane with source_slot 2 uses the
// display_mode of slot 2, and its own only if that slot has no pane.
void PlotPane::apply_rotation(int polar, int azimuth) {
  if (viewpoint) viewpoint->set_angles(3, polar, azimuth);
  const PlotPane* shown_pane = source_slot >= 0 && owner ? owner->getplot(source_slot) : this;
  const int kind = shown_pane ? shown_pane->display_mode : display_mode;
  PDEData* problem = owner ? owner->problem() : nullptr;
  switch (kind) {
    case 2:
      if (problem) DoPlot::redraw_status_mesh(*problem);
      break;
    case 5: {
      // A page-projected 3D plot is drawn again by the plot itself, into this pane.
      Plot* shown_plot = plot ? plot : shown_pane ? shown_pane->plot : nullptr;
      if (shown_plot) shown_plot->redo_plot(static_cast<DrawingWindow*>(this));
      break;
    }
    case 1: case 3: case 4: {
      // The job's mesh-debug picture drawn again: its framing turns the eye to the angles
      // just set on the status viewpoint the drawer is bound to.
      DebugMesh* drawer = owner ? owner->debug_mesh() : nullptr;
      if (!drawer) break;
      if (kind == 1)
        drawer->redraw();
      else if (kind == 3)
        drawer->show_nodes();
      else
        drawer->show_whole();
      break;
    }
    case InitialMesh::solid_mode:
      // A viewed plot file's initial mesh, drawn again by its viewer.
      if (owner && owner->viewer) owner->viewer->redraw_mesh();
      break;
    default:
      wxMessageBox("Bad Rotation Selector", "Message", wxOK | wxCENTRE);
  }
}

BString PlotPane::print_title() const {
  const PageItem* item = owner ? owner->item() : nullptr;
  char suffix[24];
  snprintf(suffix, sizeof suffix, "_%02d", mode_map[0]);
  BString t;
  t.concat(item ? item->name.c_str() : "NoName", suffix);
  return t;
}

namespace {

// The program's print data with the orientation turned to landscape; the program's own
// orientation is kept to be put back.
wxPrintDialogData landscape_data(wxPrintOrientation& own) {
  // The program's print data may be null; the defaults are used then. The orientation is read
  // before it is overwritten, as print() needs the old value.
  wxPrintData* program = print_settings().print_data;
  wxPrintDialogData data(program ? *program : wxPrintData());
  own = data.GetPrintData().GetOrientation();
  data.GetPrintData().SetOrientation(wxLANDSCAPE);
  return data;
}

}  // namespace

void PlotPane::print() {
  if (!page()) return;
  const BString title = print_title();
  wxPrintOrientation own;
  wxPrintDialogData data = landscape_data(own);
  wxPrinter printer(&data);
  vrnkPrintout printout(title.c_str(), this);
  if (printer.Print(this, &printout, true)) {
    // The user's choices in the print dialog are kept for the next time, but with the former
    // orientation, so a portrait setting is still portrait after a landscape plot.
    if (wxPrintData* program = print_settings().print_data) {
      *program = printer.GetPrintDialogData().GetPrintData();
      program->SetOrientation(own);
    }
  } else if (wxPrinter::GetLastError() == wxPRINTER_ERROR) {
    wxMessageBox("Printing error. Check your settings and your printer.", "Printing", wxOK);
  }
}

void PlotPane::preview() {
  if (!page()) return;
  const BString title = print_title();
  wxPrintOrientation own;
  wxPrintDialogData data = landscape_data(own);
  // The preview takes ownership of both printouts, one to show and one to print from the preview
  // window, so they are on the heap, unlike the one in print().
  auto* shown = new wxPrintPreview(new vrnkPrintout(title.c_str(), this),
                                   new vrnkPrintout(title.c_str(), this), &data);
  if (!shown->IsOk()) {
    // No frame has taken over the preview yet, so it is deleted here, and its printouts with it.
    delete shown;
    wxMessageBox(_("There was a problem with previewing.\n                                  "
                   "Perhaps your current printer is not set correctly?"),
                 _("Previewing"), wxOK);
    return;
  }
  auto* frame = new wxPreviewFrame(shown, this, _("Print Preview"), wxDefaultPosition,
                                   wxDefaultSize, wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT,
                                   "frame");
  if (wxWindow* main = main_frame()) frame->SetSize(main->GetRect());
  frame->InitializeWithModality(wxPreviewFrame_AppModal);
  frame->Show();
}

// Without a tab the folder stays empty and the name falls back to the "NoName" title. A job's
// subfolder is appended to the tab's folder as it stands.
void PlotPane::export_proposal(BString& folder, BString& name) const {
  const PageItem* item = owner ? owner->item() : nullptr;
  folder.assign_text("");
  if (item) {
    folder.assign(item->folder);
    if (item->job && !item->job->subfolder.empty()) folder.append(item->job->subfolder);
  }
  name = print_title();
}

// The comparison is case-sensitive: with ".png", "plot_01.png" gives "plot_01" while "plot_01.PNG"
// is returned whole. A null or empty extension leaves the path unchanged.
BString PlotPane::strip_extension(const BString& path, const char* extension) {
  BString out(path);
  const size_t n = extension ? std::strlen(extension) : 0;
  const size_t length = static_cast<size_t>(path.length());
  if (n > 0 && length >= n && std::strcmp(path.c_str() + length - n, extension) == 0)
    out.assign_text(path.c_str(), static_cast<int>(length - n));
  if (n > 0 && length == n) out.assign_text("");
  return out;
}

// On success name holds the full chosen path without the extension, while folder still holds the
// proposal; on Cancel both hold the proposal. The filter is "*" plus at most six characters of the
// extension, such as "*.png".
bool PlotPane::get_export_file(BString& folder, BString& name, const char* extension) {
  export_proposal(folder, name);
  std::string wildcard = "*";
  wildcard += std::string(extension ? extension : "").substr(0, 6);
  wxFileDialog dialog(this, "Create Graphic Export File", wxString::FromUTF8(folder.c_str()),
                      wxString::FromUTF8(name.c_str()), wildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                      wxDefaultPosition, wxDefaultSize, "filedlg");
  if (dialog.ShowModal() == wxID_CANCEL) return false;
  BString chosen(static_cast<const char*>(dialog.GetPath().mb_str()));
  name = strip_extension(chosen, extension);
  return true;
}

// The first positive number wins: mode_map[1] = 3 gives "_03", else mode_map[2] = 12 gives "_012",
// else plot_sequence is used. With none positive the base stays bare.
void PlotPane::export_suffix(BString& out, const char* base) const {
  char suffix[24] = "";
  if (mode_map[1] > 0)
    snprintf(suffix, sizeof suffix, "_%02d", mode_map[1]);
  else if (const int sequence = mode_map[2] > 0 ? mode_map[2] : plot_sequence; sequence > 0)
    snprintf(suffix, sizeof suffix, "_%03d", sequence);
  out.concat(base ? base : "", suffix);
}

void PlotPane::gexport() {
  if (!page()) return;
  ExportDialog dialog(this, "Graphic Export", 1);
  if (is_gl()) dialog.disable_vector_formats();
  if (dialog.ShowModal() != 1) return;
  // Read after the dialog has closed with 1, so the values are those in force once the user has
  // accepted.
  const ExportSettings& s = export_settings();
  BString folder, name;
  if (!get_export_file(folder, name, s.extension.c_str())) return;
  exportplot(name.c_str(), s.format, s.width, s.pen);
}

}  // namespace wxw

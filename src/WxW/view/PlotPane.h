// A pane of the plot panel: a plot window that knows its slot, its plot, the plot's mode map
// and sequence number. The user handles it: a double click enlarges or restores it, the right
// button opens its menu (enlarge, restore, print, preview, export, rotate, zoom, key help),
// the wheel and the keys zoom and pan a 2D picture. An OpenGL picture is zoomed by the menu
// through its canvas, which also takes the pane's keys.
#pragma once

#include <string>

#include <wx/menu.h>

#include "view/PlotWindow.h"

class Plot;
struct Viewpoint;

namespace wxw {

class PDEPanel;

class PlotPane : public PlotWindow {
public:
  // The popup menu's commands.
  enum MenuId {
    id_maximize = 1241,
    id_restore = 1242,
    id_print = 1243,
    id_export = 1244,
    id_rotate = 1245,
    id_zoom_in = 1246,
    id_zoom_out = 1247,
    id_cancel_zoom = 1248,
    id_key_help = 1249,
    id_preview = 5013,
  };
  // The key help shown by "Show Command List".
  static const char* const key_help_text;

  PlotPane(PDEPanel* owner, wxWindow* parent, int slot, const char* name, int style);
  ~PlotPane() override;

  // Connects the plot's drawing to this pane (the engine's drawing then shows here).
  void attach(Plot* plot);
  // Lets go of the plot: a drawing still shown here no longer refers to this pane.
  void detach();
  // A double click enlarges the pane, or restores it when this is the enlarged copy.
  void dclick_evt(wxMouseEvent& event) override;
  // The right button: the pane's menu at the release point.
  void rightup_evt(wxMouseEvent& event) override;
  // The wheel zooms in (rotation above 0) or out at the mouse position.
  void wheel_evt(wxMouseEvent& event) override;
  // Keys zoom and pan a 2D picture (key_action); an OpenGL pane hands them to its canvas.
  void key_evt(wxKeyEvent& event);
  // A key's zoom or pan with the mouse at (x, y) of the Data window; false for keys that are
  // not the pane's.
  bool key_action(int code, int x, int y);

  // Shows the menu at (x, y) of the pane (none while the engine draws plots).
  void plotmenu(int x, int y);
  // The menu's steps apart, for the popup and the tests: the job's plot lock taken for the
  // menu (false: busy, no menu), the ten items with their greying, and the lock let go
  // unless a rotation keeps it.
  bool take_menu_lock();
  wxMenu* build_menu() const;
  void release_menu_lock();

  // The zoom state of the shown page's Data list (null without a page).
  ZoomState* zoom_state() const;
  // A point of the Data window (pixels) in the Data list's unit square, zoom included.
  bool zoom_point(int x, int y, float& X, float& Y) const;
  void zoom_in_at(int x, int y);
  void zoom_out_at(int x, int y);
  void cancel_zoom();

  // Redraws the 3D picture at the view angles in degrees, by the view kind that the engine
  // set through the pane's drawing (display_mode: 2 the status mesh, 5 the plot; 1, 3, 4
  // the mesh-debug pictures; 6 a viewed plot file's initial mesh).
  void apply_rotation(int polar, int azimuth);

  void print();
  void preview();
  void gexport();
  // Asks for the export file (folder and name proposed from the tab): false on Cancel.
  bool get_export_file(BString& folder, BString& name, const char* extension);
  // The proposed export folder and name ("<base>_%02d" with the first mode-map value).
  void export_proposal(BString& folder, BString& name) const;
  // The chosen path without the extension when the path ends in it.
  static BString strip_extension(const BString& path, const char* extension);
  // out := base + "_%02d" of the eigenmode number, else "_%03d" of the sequence number.
  void export_suffix(BString& out, const char* base) const;
  // The printout's title: the tab's base name (or "NoName") and "_%02d" of the first
  // mode-map value.
  BString print_title() const;

  // The slot whose picture this pane shows (its own, or the big pane's enlarged slot).
  int source() const { return source_slot >= 0 ? source_slot : pane_index; }

  PDEPanel* owner = nullptr;
  Plot* plot = nullptr;
  int mode_map[3] = {0, 0, 0};
  int plot_sequence = 0;
  bool rotatable = false;
  // The view record a rotation turns (the plot's, or the job's status view), null before.
  Viewpoint* viewpoint = nullptr;
  // The big pane: the slot whose pane it shows (-1 when none).
  int source_slot = -1;
  // The mouse position of the last right-button release.
  wxPoint popup_point{0, 0};

private:
  void menu_evt(wxCommandEvent& event);
  Drawing* connected_ = nullptr;
};

}  // namespace wxw

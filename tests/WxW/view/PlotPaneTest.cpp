// The plot pane as the user handles it: its menu (items, greying, the plot lock taken for it
// and kept by a rotation), its commands, zoom by menu, wheel and keys, the key help, the
// printed page's bands on a memory DC, the export names, the export dialog's choices, and
// the rotation redraw of a 3D grid plot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/radiobut.h>
#include <wx/slider.h>

#include "draw/PageList.h"
#include "draw/Palette.h"
#include "shell/PageItem.h"
#include "shell/RunPage.h"
#include "status/ViewPreview.h"
#include "support/DrawTexts.h"
#include "support/GuiLoop.h"
#include "support/JobTabs.h"
#include "support/ListWriter.h"
#include "support/PlotPanelFrame.h"
#include "view/ExportDialog.h"
#include "view/PDEPanel.h"
#include "view/PlotPane.h"
#include "view/PlotTasks.h"
#include "view/RotateControls.h"
#include "draw/Viewpoint.h"
#include "plot/Plot.h"
#include "view/WPlayList.h"
#include "view/vrnkPrintout.h"

namespace {

using wxw::ExportDialog;
using wxw::PDEPanel;
using wxw::PlotPane;

uint32_t colour_word(uint16_t c) { return (uint32_t(c) << 16) | c; }

// A list filled wholly with one palette colour.
std::unique_ptr<DrawList> filled(uint16_t colour) {
  ListWriter w;
  w.op(DLcolorop, {colour_word(colour)}).opf(DLrectfill, {0, 0, 1, 1});
  return w.take();
}

class PlotPaneTest : public PlotPanelFrame {
protected:
  // Pane 3 with a page whose Data list is one fill.
  PlotPane* pane_with_page() {
    PlotPane* p = panel_->getplot(3);
    p->make_own_page();
    p->page()->data_list = filled(process_palette().red);
    p->Layout();
    return p;
  }
};

TEST_F(PlotPaneTest, MenuHasTenItemsInOrderWithTheirGreying) {
  PlotPane* p = pane_with_page();
  const std::vector<std::pair<int, std::string>> items = {
      {1241, "Maximize"},    {1242, "Restore"},      {1243, "Print"},
      {5013, "Preview"},     {1244, "Export"},       {1245, "Rotate"},
      {1246, "Zoom In (Z)"}, {1247, "Zoom Out (M)"}, {1248, "Cancel Zoom (0)"},
      {1249, "Show Command List"}};
  std::unique_ptr<wxMenu> menu(p->build_menu());
  ASSERT_EQ(menu->GetMenuItemCount(), items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const wxMenuItem* m = menu->FindItemByPosition(i);
    EXPECT_EQ(m->GetId(), items[i].first);
    EXPECT_EQ(m->GetItemLabelText(), items[i].second);
    EXPECT_FALSE(m->IsSeparator());
  }
  // Nothing enlarged: Restore greyed; a pane never marked rotatable: Rotate greyed.
  EXPECT_TRUE(menu->IsEnabled(1241));
  EXPECT_FALSE(menu->IsEnabled(1242));
  EXPECT_FALSE(menu->IsEnabled(1245));
  p->rotatable = true;
  EXPECT_TRUE(std::unique_ptr<wxMenu>(p->build_menu())->IsEnabled(1245));
  // While the rotation controls serve a pane, Rotate is greyed.
  panel_->rotated = panel_->getplot(1);
  EXPECT_FALSE(std::unique_ptr<wxMenu>(p->build_menu())->IsEnabled(1245));
  panel_->rotated = nullptr;
  // Maximize enlarges the pane; the big pane's menu greys Maximize and its Restore restores.
  command(p, 1241);
  ASSERT_EQ(panel_->enlarged(), 3);
  PlotPane* big = panel_->big_pane();
  std::unique_ptr<wxMenu> big_menu(big->build_menu());
  EXPECT_FALSE(big_menu->IsEnabled(1241));
  EXPECT_TRUE(big_menu->IsEnabled(1242));
  EXPECT_EQ(big->source(), 3);
  command(big, 1242);
  EXPECT_EQ(panel_->enlarged(), -1);
  // Without a job the menu needs no lock; a panel without a tab shows none.
  EXPECT_TRUE(p->take_menu_lock());
  EXPECT_EQ(panel_->rotate_lock, nullptr);
  PDEPanel bare(frame_, nullptr);
  PlotPane loose(&bare, &bare, 1, "PlotPane", 8);
  EXPECT_FALSE(loose.take_menu_lock());
}

TEST_F(PlotPaneTest, ZoomByMenuWheelAndKeys) {
  PlotPane* p = pane_with_page();
  ZoomState& z = p->page()->data_list->zoom;
  const wxSize d = p->inner(1)->GetClientSize();
  ASSERT_GT(d.x, 10);
  ASSERT_GT(d.y, 10);
  // Two Zoom In at the Data window's centre: factor 4, side 0.25 around that point.
  p->popup_point = wxPoint(d.x / 2, d.y / 2);
  float X, Y;
  ASSERT_TRUE(p->zoom_point(d.x / 2, d.y / 2, X, Y));
  command(p, 1246);
  // The second zoom's point is taken in the zoomed window.
  ASSERT_TRUE(p->zoom_point(d.x / 2, d.y / 2, X, Y));
  command(p, 1246);
  EXPECT_FLOAT_EQ(z.zoom, 4);
  EXPECT_FLOAT_EQ(z.size, 0.25f);
  EXPECT_NEAR(z.origin_x + z.size / 2, X, 1e-6);
  EXPECT_NEAR(z.origin_y + z.size / 2, Y, 1e-6);
  // Zoom out near a corner stays inside the unit square.
  p->zoom_out_at(0, d.y - 1);
  EXPECT_FLOAT_EQ(z.zoom, 2);
  EXPECT_GE(z.origin_x, 0);
  EXPECT_GE(z.origin_y, 0);
  EXPECT_LE(z.origin_x + z.size, 1.0f + 1e-6f);
  command(p, 1248);
  EXPECT_FLOAT_EQ(z.zoom, 1);
  EXPECT_FLOAT_EQ(z.size, 1);
  EXPECT_FLOAT_EQ(z.origin_x, 0);
  // Zoom Out at factor 1 changes nothing.
  command(p, 1247);
  EXPECT_FLOAT_EQ(z.zoom, 1);
  EXPECT_FLOAT_EQ(z.origin_x, 0);
  EXPECT_FLOAT_EQ(z.origin_y, 0);
  // The wheel: up zooms in, down zooms out.
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.m_x = d.x / 2;
  wheel.m_y = d.y / 2;
  wheel.m_wheelRotation = 120;
  p->wheel_evt(wheel);
  EXPECT_FLOAT_EQ(z.zoom, 2);
  wheel.m_wheelRotation = -120;
  p->wheel_evt(wheel);
  EXPECT_FLOAT_EQ(z.zoom, 1);

  // Keys, each from the rest state zoomed in once at the centre (factor 2, origin 0.25).
  struct Case {
    int code;
    bool ctrl, alt;
    bool handled;
    float zoom, origin_x, origin_y;
  } cases[] = {
      {'0', false, false, true, 1, 0, 0},
      {WXK_HOME, false, false, true, 1, 0, 0},
      {WXK_NUMPAD_HOME, false, false, true, 1, 0, 0},
      {'Z', false, false, true, 4, 0.375f, 0.375f},
      {'i', false, false, true, 4, 0.375f, 0.375f},
      {WXK_PAGEUP, false, false, true, 4, 0.375f, 0.375f},
      {'M', false, false, true, 1, 0, 0},
      {'o', false, false, true, 1, 0, 0},
      {WXK_NUMPAD_PAGEDOWN, false, false, true, 1, 0, 0},
      {'L', false, false, true, 2, 0.225f, 0.25f},
      {WXK_LEFT, false, false, true, 2, 0.225f, 0.25f},
      {'r', false, false, true, 2, 0.275f, 0.25f},
      {WXK_NUMPAD_RIGHT, false, false, true, 2, 0.275f, 0.25f},
      {'U', false, false, true, 2, 0.25f, 0.275f},
      {WXK_UP, false, false, true, 2, 0.25f, 0.275f},
      {'d', false, false, true, 2, 0.25f, 0.225f},
      {WXK_NUMPAD_DOWN, false, false, true, 2, 0.25f, 0.225f},
      // Ctrl or Alt and other keys pass on (menu accelerators), nothing changes.
      {'Z', true, false, false, 2, 0.25f, 0.25f},
      {'0', false, true, false, 2, 0.25f, 0.25f},
      {'Q', false, false, false, 2, 0.25f, 0.25f},
      {WXK_F5, false, false, false, 2, 0.25f, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    z.init();
    z.zoom_in(0.5f, 0.5f);
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = c.code;
    key.m_controlDown = c.ctrl;
    key.m_altDown = c.alt;
    if (c.ctrl || c.alt) {
      // Ctrl and Alt keys reach the menu accelerators.
      key.Skip(false);
      p->key_evt(key);
      EXPECT_TRUE(key.GetSkipped());
    } else {
      // The mouse at the centre of the zoomed window.
      EXPECT_EQ(p->key_action(c.code, d.x / 2, d.y / 2), c.handled);
    }
    EXPECT_NEAR(z.zoom, c.zoom, 1e-6);
    EXPECT_NEAR(z.origin_x, c.origin_x, 2e-3);
    EXPECT_NEAR(z.origin_y, c.origin_y, 2e-3);
  }
  // No page: nothing to zoom, no crash.
  PlotPane* empty = panel_->getplot(1);
  empty->zoom_in_at(5, 5);
  EXPECT_EQ(empty->zoom_state(), nullptr);
}

TEST_F(PlotPaneTest, KeyHelpTextIsExact) {
  EXPECT_STREQ(PlotPane::key_help_text,
               "GL Window Keyboard Commands :\n-----------------------------\n"
               "L: Rotate Left   R: Rotate Right\nU: Rotate Up     D: Rotate Down\n"
               "Arrow Keys  : Pan L/R/Up/Down\nShift-Mouse : Pan L/R/Up/Down\n"
               "Space bar : start/stop spinning\n< : Slower spin rate\n> : Faster spin rate");
}

TEST_F(PlotPaneTest, PrintedPageHasItsFourBands) {
  PlotPane* p = pane_with_page();
  const Palette& pal = process_palette();
  p->page()->label_list = filled(pal.blue);
  p->page()->header_list = filled(pal.green);
  p->page()->footer_list = filled(pal.magenta);
  EXPECT_EQ(std::string(p->print_title().c_str()), "heat_03");
  const int W = 1000, H = 800;
  wxBitmap bitmap(W, H, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  wxw::vrnkPrintout printout(p->print_title().c_str(), p);
  EXPECT_FALSE(printout.OnPrintPage(1));  // no device context yet
  printout.SetDC(&dc);
  printout.SetPageSizePixels(W, H);
  EXPECT_FALSE(printout.OnPrintPage(0));
  EXPECT_TRUE(printout.HasPage(1));
  EXPECT_FALSE(printout.HasPage(2));
  int a, b, c, e;
  printout.GetPageInfo(&a, &b, &c, &e);
  EXPECT_EQ(a + b + c + e, 4);
  EXPECT_TRUE(printout.OnPrintPage(1));
  dc.SelectObject(wxNullBitmap);
  const wxImage image = bitmap.ConvertToImage();
  auto at = [&](int x, int y) { return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)); };
  wxw::WPlayList player(1, 1, 0, 0);
  const wxColour red = player.palette_colour(pal.red), blue = player.palette_colour(pal.blue),
                 green = player.palette_colour(pal.green), magenta = player.palette_colour(pal.magenta);
  // Header: the top 6 % (0..48); Data: x 2 %..66 % (20..660), y 6 %..91 % (48..728); Label:
  // x 68 %..100 % over the same height; Footer: the bottom 9 % (728..800).
  struct Probe {
    int x, y;
    wxColour colour;
  } probes[] = {
      {500, 2, green},   {500, 45, green},  {5, 20, green},    {995, 45, green},
      {23, 52, red},     {340, 388, red},   {656, 724, red},   {17, 388, *wxWHITE},
      {664, 388, *wxWHITE}, {676, 388, *wxWHITE}, {684, 52, blue}, {840, 388, blue},
      {996, 724, blue},  {500, 732, magenta}, {5, 797, magenta}, {995, 760, magenta},
  };
  for (const Probe& q : probes) {
    SCOPED_TRACE(std::to_string(q.x) + "," + std::to_string(q.y));
    EXPECT_EQ(at(q.x, q.y), q.colour);
  }
  // A pane without a page prints an empty page.
  wxw::vrnkPrintout none("x", panel_->getplot(1));
  wxBitmap small(40, 30, 24);
  wxMemoryDC small_dc(small);
  none.SetDC(&small_dc);
  none.SetPageSizePixels(40, 30);
  EXPECT_TRUE(none.OnPrintPage(1));
}

TEST_F(PlotPaneTest, ExportNamesFollowTheTabAndTheModeMap) {
  PlotPane* p = pane_with_page();
  BString folder, name;
  p->export_proposal(folder, name);
  EXPECT_EQ(std::string(folder.c_str()), std::string(item_->folder.c_str()));
  EXPECT_EQ(std::string(name.c_str()), "heat_03");
  // Without a tab: NoName.
  PDEPanel bare(frame_, nullptr);
  PlotPane loose(&bare, &bare, 7, "PlotPane", 8);
  loose.export_proposal(folder, name);
  EXPECT_EQ(std::string(name.c_str()), "NoName_07");
  struct Strip {
    const char* path;
    const char* extension;
    const char* out;
  } strips[] = {
      {"/d/out.png", ".png", "/d/out"},
      {"/d/out", ".png", "/d/out"},
      {"/d/a.eps/out.eps", ".eps", "/d/a.eps/out"},
      {"/d/a.eps/out", ".eps", "/d/a.eps/out"},
      {"/d/x.png/plot.svg", ".png", "/d/x.png/plot.svg"},
      {"/d/out.jpg", ".jpg", "/d/out"},
  };
  for (const Strip& s : strips)
    EXPECT_EQ(std::string(PlotPane::strip_extension(BString(s.path), s.extension).c_str()), s.out) << s.path;
  struct Suffix {
    int mode, sequence;
    const char* out;
  } suffixes[] = {{5, 0, "run_05"}, {0, 12, "run_012"}, {0, 0, "run"}, {3, 12, "run_03"}};
  for (const Suffix& s : suffixes) {
    p->mode_map[1] = s.mode;
    p->mode_map[2] = s.sequence;
    BString out;
    p->export_suffix(out, "run");
    EXPECT_EQ(std::string(out.c_str()), s.out);
  }
}

// The radio button of an id, chosen as a person clicks it.
void choose(ExportDialog& d, int id) {
  auto* r = static_cast<wxRadioButton*>(d.FindWindow(id));
  r->SetValue(true);
  wxCommandEvent e(wxEVT_RADIOBUTTON, id);
  e.SetEventObject(r);
  d.GetEventHandler()->ProcessEvent(e);
}
void press(ExportDialog& d, int id) {
  wxCommandEvent e(wxEVT_BUTTON, id);
  e.SetEventObject(d.FindWindow(id));
  d.GetEventHandler()->ProcessEvent(e);
}
void slide(ExportDialog& d, int value) {
  auto* s = static_cast<wxSlider*>(d.FindWindow(ExportDialog::id_size));
  s->SetValue(value);
  wxScrollEvent e(wxEVT_SCROLL_THUMBTRACK, ExportDialog::id_size, value);
  e.SetEventObject(s);
  d.GetEventHandler()->ProcessEvent(e);
}
bool selected(ExportDialog& d, int id) { return static_cast<wxRadioButton*>(d.FindWindow(id))->GetValue(); }

TEST_F(PlotPaneTest, ExportDialogChoicesAreKeptOnOkOnly) {
  const wxw::ExportSettings saved = wxw::export_settings();
  wxw::export_settings() = wxw::ExportSettings{};
  {
    ExportDialog d(frame_, "Graphic Export", 1);
    EXPECT_EQ(d.GetTitle(), "Graphic Export");
    EXPECT_TRUE(selected(d, 1301));
    EXPECT_TRUE(selected(d, 1307));
    EXPECT_EQ(d.size_text(), "2048 x 1536");
    auto* s = static_cast<wxSlider*>(d.FindWindow(ExportDialog::id_size));
    EXPECT_EQ(s->GetValue(), 32);
    EXPECT_EQ(s->GetMax(), 120);
    // The slider starts at one step: the width is never below 64.
    EXPECT_EQ(s->GetMin(), 1);
    slide(d, 120);
    EXPECT_EQ(d.size_text(), "7680 x 5760");
    EXPECT_EQ(d.choices().width, 7680);
    slide(d, 1);
    EXPECT_EQ(d.size_text(), "  64 x 48");
    choose(d, 1302);
    choose(d, 1310);
    EXPECT_EQ(d.choices().format, 5);
    EXPECT_EQ(d.choices().extension, ".jpg");
    EXPECT_EQ(d.choices().pen, 3);
    // Cancel keeps the settings as they were.
    press(d, wxID_CANCEL);
    EXPECT_EQ(d.GetReturnCode(), 0);
    EXPECT_EQ(wxw::export_settings().format, 4);
    EXPECT_EQ(wxw::export_settings().width, 2048);
  }
  {
    ExportDialog d(frame_, "", 4.0 / 3.0);
    choose(d, 1305);
    slide(d, 40);
    choose(d, 1308);
    press(d, wxID_OK);
    EXPECT_EQ(d.GetReturnCode(), 1);
  }
  EXPECT_EQ(wxw::export_settings().format, 3);
  EXPECT_EQ(wxw::export_settings().extension, ".svg");
  EXPECT_EQ(wxw::export_settings().width, 2560);
  EXPECT_EQ(wxw::export_settings().pen, 1);
  {
    // The next export opens with the last choices; a GL picture turns SVG off and takes PNG.
    ExportDialog d(frame_, "Graphic Export", 1);
    EXPECT_TRUE(selected(d, 1305));
    EXPECT_TRUE(selected(d, 1308));
    EXPECT_EQ(d.size_text(), "2560 x 1920");
    d.disable_vector_formats();
    EXPECT_FALSE(d.FindWindow(1305)->IsEnabled());
    EXPECT_FALSE(d.FindWindow(1303)->IsEnabled());
    EXPECT_TRUE(selected(d, 1301));
    EXPECT_EQ(d.choices().format, 4);
    EXPECT_EQ(d.choices().extension, ".png");
  }
  wxw::export_settings() = saved;
}

// With a job: the menu takes the job's plot lock without waiting, under "Pane<slot>".
using PaneLockTest = job_tabs::JobTabsTest;

TEST_F(PaneLockTest, MenuTakesThePlotLockOnlyWhenFreeAndRotationKeepsIt) {
  const std::string script =
      "TITLE 'square'\nVARIABLES u\nEQUATIONS\n  u: div(grad(u)) + 1 = 0\nBOUNDARIES\n"
      "  REGION 1\n    START(0,0) VALUE(u) = 0\n    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
      "PLOTS\n  CONTOUR(u)\n  ELEVATION(u) FROM (0,0.5) TO (1,0.5)\nEND\n";
  PageItem* item = run_quietly(file("lock.pde", script));
  ASSERT_NE(item, nullptr);
  PDEPanel* panel = item->run_page->plot_panel();
  ASSERT_NE(panel->problem(), nullptr);
  PlotPane* pane = panel->getplot(2);
  ASSERT_NE(pane, nullptr);
  Mutex& lock = panel->problem()->plot_lock;
  // The engine draws: no menu.
  ASSERT_TRUE(lock.lock("engine", 0));
  EXPECT_FALSE(pane->take_menu_lock());
  EXPECT_EQ(panel->rotate_lock, nullptr);
  lock.unlock("engine");
  // Free: the menu holds it under its own name and lets go when it closes.
  ASSERT_TRUE(pane->take_menu_lock());
  EXPECT_EQ(panel->rotate_lock, &lock);
  EXPECT_STREQ(lock.owner_name(), "Pane2");
  pane->release_menu_lock();
  EXPECT_EQ(panel->rotate_lock, nullptr);
  EXPECT_EQ(lock.count(), 0);
  // A rotation keeps the lock after the menu closes.
  ASSERT_TRUE(pane->take_menu_lock());
  panel->rotated = pane;
  pane->release_menu_lock();
  EXPECT_EQ(panel->rotate_lock, &lock);
  EXPECT_EQ(lock.count(), 1);
  panel->rotated = nullptr;
  pane->release_menu_lock();
  EXPECT_EQ(lock.count(), 0);
  // A rotation: the controls of a side panel with its View and Mesh panes.
  wxWindow* side = new wxPanel(frame_);
  PlotPane* view = new PlotPane(nullptr, side, 0, "View", 8);
  PlotPane* mesh = new PlotPane(panel, side, 0, "Mesh", 8);
  view->Hide();
  wxw::ViewPreview preview(view);
  auto* rc = new wxw::RotateControls(side, view, mesh, preview);
  rc->Hide();
  bool mesh_flag = true;
  rc->mesh_shown = [&](bool on) { mesh_flag = on; };
  panel->rotation_controls = rc;
  EXPECT_EQ(rc->toggle_label(), "switch to Static Redraw");
  EXPECT_FALSE(rc->redraw_enabled());
  Plot* plot = pane->plot;
  ASSERT_NE(plot, nullptr);
  pane->mode_map[0] = 2;
  pane->display_mode = 2;
  // Azimuth 4 rad is above pi: turned to 4 - 2 pi (-130.8, the nearest whole degree -131); polar 1 rad is 57 degrees.
  plot->viewpoint.theta = 1.0;
  plot->viewpoint.phi = 4.0;
  pane->rotatable = true;
  ASSERT_TRUE(pane->take_menu_lock());
  wxCommandEvent rotate(wxEVT_MENU, PlotPane::id_rotate);
  pane->GetEventHandler()->ProcessEvent(rotate);
  pane->release_menu_lock();
  EXPECT_EQ(rc->rotating, 1);
  EXPECT_EQ(rc->rotated, pane);
  EXPECT_EQ(panel->rotated, pane);
  EXPECT_EQ(rc->polar(), 57);
  EXPECT_EQ(rc->azimuth(), -131);
  EXPECT_FALSE(mesh->IsShown());
  EXPECT_TRUE(view->IsShown());
  EXPECT_FALSE(mesh_flag);
  ASSERT_NE(view->page(), nullptr);
  EXPECT_FALSE(DrawList::is_empty(view->page()->data_list.get()));
  // The rotation keeps the plot lock; a second Rotate is greyed meanwhile.
  EXPECT_EQ(lock.count(), 1);
  EXPECT_FALSE(std::unique_ptr<wxMenu>(pane->build_menu())->IsEnabled(PlotPane::id_rotate));
  EXPECT_DOUBLE_EQ(plot->viewpoint.distance, 3);
  // Live: every scroll event turns the plot's view; static: only Redraw does.
  auto scroll = [&](int id, int value) {
    auto* s = static_cast<wxSlider*>(rc->FindWindow(id));
    s->SetValue(value);
    wxScrollEvent e(wxEVT_SCROLL_THUMBTRACK, id, value);
    e.SetEventObject(s);
    rc->GetEventHandler()->ProcessEvent(e);
  };
  scroll(wxw::RotateControls::id_azimuth, 30);
  EXPECT_NEAR(plot->viewpoint.phi, 30 * M_PI / 180, 1e-12);
  wxCommandEvent toggle(wxEVT_BUTTON, wxw::RotateControls::id_toggle);
  rc->GetEventHandler()->ProcessEvent(toggle);
  EXPECT_EQ(rc->toggle_label(), "switch to Live Redraw");
  EXPECT_TRUE(rc->redraw_enabled());
  scroll(wxw::RotateControls::id_polar, 120);
  EXPECT_NEAR(plot->viewpoint.theta, 57 * M_PI / 180, 1e-12);
  wxCommandEvent redraw(wxEVT_BUTTON, wxw::RotateControls::id_redraw);
  rc->GetEventHandler()->ProcessEvent(redraw);
  EXPECT_NEAR(plot->viewpoint.theta, 120 * M_PI / 180, 1e-12);
  // Close without a redraw shows the Mesh pane again and gives the lock back.
  wxCommandEvent close(wxEVT_BUTTON, wxw::RotateControls::id_close);
  rc->GetEventHandler()->ProcessEvent(close);
  EXPECT_EQ(rc->rotating, 0);
  EXPECT_TRUE(mesh->IsShown());
  EXPECT_FALSE(view->IsShown());
  EXPECT_TRUE(mesh_flag);
  EXPECT_EQ(panel->rotated, nullptr);
  EXPECT_EQ(panel->rotate_lock, nullptr);
  EXPECT_EQ(lock.count(), 0);
  // Task 28 starts the rotation of a slot's pane (on the GUI thread at once).
  wxw::panel_call(panel, wxw::task_rotate_pane, 2, nullptr, 0, true, "PlotPaneTest");
  EXPECT_EQ(rc->rotating, 1);
  EXPECT_EQ(panel->rotated, pane);
  // The angles the sliders set come back as they were (120 degrees, not 119.99... cut to 119).
  EXPECT_EQ(rc->polar(), 120);
  EXPECT_EQ(rc->azimuth(), 30);
  rc->cancel();
  EXPECT_EQ(panel->rotated, nullptr);
  EXPECT_EQ(lock.count(), 0);
  panel->rotation_controls = nullptr;
  side->Destroy();
  // Export names of a job's pane: the tab's name and the pane's number.
  BString folder, name;
  pane->export_proposal(folder, name);
  EXPECT_EQ(std::string(name.c_str()), "lock_02");
}

}  // namespace

// The rotation of a 3D grid plot's pane (view kind 5): the plot draws itself again into the
// pane at the new angles, its viewpoint text following them.
TEST_F(PaneLockTest, AThreeDGridPaneIsDrawnAgainByItsPlotAtTheNewAngles) {
  const std::string script =
      "TITLE 'slab'\nCOORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS\n  u: div(grad(u)) = 0\n"
      "EXTRUSION z = 0, 1\nBOUNDARIES\n  SURFACE 1 VALUE(u) = 0\n  SURFACE 2 VALUE(u) = 1\n"
      "  REGION 1\n    START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
      "PLOTS\n  GRID(x, y, z)\nEND\n";
  PageItem* item = run_quietly(file("slab.pde", script));
  ASSERT_NE(item, nullptr);
  wxw::PDEPanel* panel = item->run_page->plot_panel();
  wxw::PlotPane* pane = panel->getplot(1);
  ASSERT_NE(pane, nullptr);
  Plot* plot = pane->plot;
  ASSERT_NE(plot, nullptr);
  ASSERT_EQ(plot->kind, kind_grid3_3d);
  ASSERT_NE(plot->faces, nullptr);
  EXPECT_EQ(pane->display_mode, 5);  // the grid plot set its window mode
  pane->viewpoint = &plot->viewpoint;
  pane->apply_rotation(40, 70);
  EXPECT_NEAR(plot->viewpoint.theta, 40 * M_PI / 180, 1e-12);
  EXPECT_NEAR(plot->viewpoint.phi, 70 * M_PI / 180, 1e-12);
  BString expected;
  Plot::view_string(expected, plot->viewpoint);
  ASSERT_NE(plot->drawing.page, nullptr);
  std::vector<std::string> texts = printed_texts(*plot->drawing.page->label_list);
  const std::vector<std::string> shown = shown_texts(*plot->drawing.page->label_list);
  texts.insert(texts.end(), shown.begin(), shown.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), std::string(expected.c_str())), texts.end()) << expected.c_str();
  EXPECT_FALSE(DrawList::is_empty(plot->drawing.page->data_list.get()));
}

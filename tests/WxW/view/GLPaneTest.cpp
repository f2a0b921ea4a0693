// A plot pane that shows an OpenGL picture (a coloured cube, Mesa's software renderer on the
// private X server): its zoom commands and keys act on the canvas, the canvas's context is
// current again after a right click, the printed page's Data band and the PNG export hold
// the read-back picture, and the export dialog offers no vector formats.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/radiobut.h>

#include "base/GlobalData.h"
#include "draw/PageList.h"
#include "draw/Palette.h"
#include "shell/PageItem.h"
#include "support/GLLists.h"
#include "support/GuiLoop.h"
#include "support/JobTabs.h"
#include "support/ListWriter.h"
#include "support/PlotPanelFrame.h"
#include "support/PngImage.h"
#include "support/TempDir.h"
#include "view/ExportDialog.h"
#include "view/GLCanvas.h"
#include "view/PDEPanel.h"
#include "view/PlotPane.h"
#include "view/WPlayList.h"
#include "view/vrnkPrintout.h"

namespace {

using wxw::ExportDialog;
using wxw::GLCanvas;
using wxw::PDEPanel;
using wxw::PlotPane;

// A list filled wholly with one palette colour.
std::unique_ptr<DrawList> filled(uint16_t colour) {
  ListWriter w;
  w.op(DLcolorop, {(uint32_t(colour) << 16) | colour}).opf(DLrectfill, {0, 0, 1, 1});
  return w.take();
}

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

Rgb at(const wxImage& image, int x, int y) { return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)}; }

// The colour at (x, y) of a picture when its 7 x 7 neighbourhood is of that one colour (a
// scaled copy then shows it there whatever the scaling's filter), else none.
bool uniform_at(const wxImage& image, int x, int y, Rgb& colour) {
  if (x < 3 || y < 3 || x + 3 >= image.GetWidth() || y + 3 >= image.GetHeight()) return false;
  colour = at(image, x, y);
  for (int j = -3; j <= 3; ++j)
    for (int i = -3; i <= 3; ++i)
      if (!(at(image, x + i, y + j) == colour)) return false;
  return true;
}

class GLPaneTest : public PlotPanelFrame {
protected:
  void SetUp() override {
    PlotPanelFrame::SetUp();
    const Palette& p = process_palette();
    const int faces[6] = {p.yellow, p.magenta, p.red, p.cyan, p.blue, p.green};
    pane_ = panel_->getplot(3);
    pane_->make_own_page();
    pane_->page()->data_list = gl_lists::cube_list(faces);
    pane_->page()->label_list = filled(p.blue);
    pane_->page()->header_list = filled(p.green);
    pane_->page()->footer_list = filled(p.magenta);
    // As a GL plot read into the pane switches it.
    pane_->gl = true;
    pane_->set_gl(true);
    canvas_ = pane_->gl_canvas();
    ASSERT_NE(canvas_, nullptr);
    ASSERT_TRUE(run_until([&] { return canvas_->IsShownOnScreen() && canvas_->GetClientSize().x > 100; }, 5));
    run_until([] { return false; }, 0.1);
  }
  void command(int id) { PlotPanelFrame::command(pane_, id); }
  // The canvas's picture as it is now.
  wxImage picture() {
    canvas_->Refresh(false);
    canvas_->Update();
    run_until([] { return false; }, 0.05);
    const wxBitmap b = pane_->gl_readback();
    return b.IsOk() ? b.ConvertToImage() : wxImage();
  }
  // Checks that a page of W x H pixels shows the picture scaled into its Data band (2 % to
  // 66 % of the width, 6 % to 91 % of the height): at every point of a grid over the
  // picture where the picture is of one colour, the page has that colour. Counts the red
  // and green points compared (the cube's two faces that look at the eye).
  void expect_picture_in_band(const wxImage& page, const wxImage& pic, int& red, int& green) {
    const int W = page.GetWidth(), H = page.GetHeight();
    const double sx = 0.64 * W / pic.GetWidth(), sy = 0.85 * H / pic.GetHeight();
    red = green = 0;
    for (int y = 8; y < pic.GetHeight(); y += 16)
      for (int x = 8; x < pic.GetWidth(); x += 16) {
        Rgb c;
        if (!uniform_at(pic, x, y, c)) continue;
        const int px = W / 50 + static_cast<int>(std::lround(x * sx));
        const int py = 6 * H / 100 + static_cast<int>(std::lround(y * sy));
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        const Rgb got = at(page, px, py);
        EXPECT_NEAR(got.r, c.r, 2);
        EXPECT_NEAR(got.g, c.g, 2);
        EXPECT_NEAR(got.b, c.b, 2);
        red += c == Rgb{255, 0, 0};
        green += c == Rgb{0, 255, 0};
      }
  }
  static void keep(const wxImage& image, const char* name) {
    std::filesystem::create_directories(GUI_ARTIFACTS);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    image.SaveFile(std::string(GUI_ARTIFACTS) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
  }

  PlotPane* pane_ = nullptr;
  GLCanvas* canvas_ = nullptr;
};

TEST_F(GLPaneTest, ZoomCommandsStepTheCanvasNotTheDataList) {
  const ZoomState& z = pane_->page()->data_list->zoom;
  struct Step {
    int id;
    float zoom;
  } steps[] = {{PlotPane::id_zoom_in, 1.3f * 1.1f}, {PlotPane::id_zoom_in, 1.3f * 1.1f * 1.1f},
               {PlotPane::id_cancel_zoom, 1.3f},      {PlotPane::id_zoom_out, 1.3f / 1.1f},
               {PlotPane::id_zoom_out, 1.3f / 1.21f}, {PlotPane::id_cancel_zoom, 1.3f}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.id);
    command(s.id);
    EXPECT_NEAR(canvas_->zoom, s.zoom, 1e-5);
    EXPECT_EQ(z.zoom, 1) << "the 2D zoom of the Data list stays at rest";
    EXPECT_EQ(z.size, 1);
  }
  // A zoomed-in canvas shows the cube larger: fewer white pixels.
  auto white = [](const wxImage& im) {
    int n = 0;
    for (int y = 0; y < im.GetHeight(); ++y)
      for (int x = 0; x < im.GetWidth(); ++x) n += at(im, x, y) == Rgb{255, 255, 255};
    return n;
  };
  const int before = white(picture());
  command(PlotPane::id_zoom_in);
  command(PlotPane::id_zoom_in);
  EXPECT_LT(white(picture()), before);
}

TEST_F(GLPaneTest, KeysGoToTheCanvas) {
  struct Case {
    int code;
    bool ctrl;
    float zoom, azimuth, tilt, pan_x;
    bool spinning, skipped;
  } cases[] = {
      {'Z', false, 1.3f * 1.1f, 5, 300, 0, false, false},
      {'M', false, 1.3f / 1.1f, 5, 300, 0, false, false},
      {'D', false, 1.3f, 6, 300, 0, false, false},
      {'L', false, 1.3f, 5, 299, 0, false, false},
      {WXK_LEFT, false, 1.3f, 5, 300, -1, false, false},
      {WXK_SPACE, false, 1.3f, 5, 300, 0, true, false},
      {'Z', true, 1.3f, 5, 300, 0, false, true},
      {WXK_F5, false, 1.3f, 5, 300, 0, false, true},
  };
  const ZoomState& z = pane_->page()->data_list->zoom;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    canvas_->zoom = GLCanvas::initial_zoom;
    canvas_->azimuth = GLCanvas::initial_azimuth;
    canvas_->tilt = GLCanvas::initial_tilt;
    canvas_->pan_x = 0;
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = c.code;
    key.m_controlDown = c.ctrl;
    key.SetEventObject(canvas_);
    key.Skip(false);
    pane_->key_evt(key);
    EXPECT_EQ(key.GetSkipped(), c.skipped);
    EXPECT_NEAR(canvas_->zoom, c.zoom, 1e-5);
    EXPECT_FLOAT_EQ(canvas_->azimuth, c.azimuth);
    EXPECT_FLOAT_EQ(canvas_->tilt, c.tilt);
    EXPECT_EQ(canvas_->pan_x < 0, c.pan_x < 0);
    EXPECT_EQ(canvas_->spinning(), c.spinning);
    if (canvas_->spinning()) {
      key.Skip(false);
      pane_->key_evt(key);
      EXPECT_FALSE(canvas_->spinning());
    }
    EXPECT_EQ(z.zoom, 1);
    EXPECT_EQ(z.origin_x, 0);
  }
}

TEST_F(GLPaneTest, RightClickMakesTheCanvasContextCurrentAgain) {
  // A pane of a panel without a tab shows no menu; it is the canvas of this one whose
  // context must be current afterwards, not the other one's.
  PDEPanel bare(frame_, nullptr);
  bare.SetSize(0, 0, 300, 200);
  PlotPane loose(&bare, &bare, 1, "PlotPane", 8);
  loose.SetSize(0, 0, 300, 200);
  loose.set_gl(true);
  GLCanvas* own = loose.gl_canvas();
  ASSERT_TRUE(run_until([&] { return own->IsShownOnScreen() && own->GetClientSize().x > 50; }, 5));
  run_until([] { return false; }, 0.1);
  const wxSize own_size = own->GetClientSize(), other_size = canvas_->GetClientSize();
  ASSERT_NE(own_size, other_size);
  auto viewport = [] {
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, v);
    return wxSize(v[2], v[3]);
  };
  ASSERT_TRUE(canvas_->make_current());
  ASSERT_EQ(viewport(), other_size);
  wxMouseEvent up(wxEVT_RIGHT_UP);
  up.m_x = 20;
  up.m_y = 20;
  up.SetEventObject(own);
  loose.rightup_evt(up);
  EXPECT_EQ(viewport(), own_size);
  // The same right click on a 2D pane leaves the current context alone.
  loose.set_gl(false);
  ASSERT_TRUE(canvas_->make_current());
  loose.rightup_evt(up);
  EXPECT_EQ(viewport(), other_size);
}

TEST_F(GLPaneTest, PrintedDataBandHoldsTheReadBackPicture) {
  const wxImage pic = picture();
  ASSERT_TRUE(pic.IsOk());
  const int W = 1000, H = 800;
  wxBitmap bitmap(W, H, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  wxw::vrnkPrintout printout(pane_->print_title().c_str(), pane_);
  printout.SetDC(&dc);
  printout.SetPageSizePixels(W, H);
  EXPECT_TRUE(printout.OnPrintPage(1));
  dc.SelectObject(wxNullBitmap);
  const wxImage page = bitmap.ConvertToImage();
  keep(page, "gl_pane_printed");
  int red = 0, green = 0;
  expect_picture_in_band(page, pic, red, green);
  EXPECT_GT(red, 20);
  EXPECT_GT(green, 5);
  // The other bands are replayed as for any pane.
  wxw::WPlayList player(1, 1, 0, 0);
  const Palette& p = process_palette();
  const wxColour header = player.palette_colour(p.green), label = player.palette_colour(p.blue),
                 footer = player.palette_colour(p.magenta);
  auto colour = [&](int x, int y) { return wxColour(page.GetRed(x, y), page.GetGreen(x, y), page.GetBlue(x, y)); };
  EXPECT_EQ(colour(500, 20), header);
  EXPECT_EQ(colour(840, 388), label);
  EXPECT_EQ(colour(500, 760), footer);
  EXPECT_EQ(colour(10, 388), *wxWHITE) << "left of the Data band";
}

TEST_F(GLPaneTest, PngExportHoldsTheReadBackPicture) {
  const wxImage pic = picture();
  ASSERT_TRUE(pic.IsOk());
  TempDir dir;
  const std::string base = dir.file("cube");
  pane_->exportplot(base.c_str(), 4, 1280, 0);
  PngImage png;
  ASSERT_TRUE(png.load(base + ".png"));
  const wxSize size = wxw::PlotWindow::export_size(1280, pane_->GetSize());
  EXPECT_EQ(png.width, size.x);
  EXPECT_EQ(png.height, size.y);
  wxImage page(png.width, png.height);
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x) {
      const PngImage::Rgb c = png.at(x, y);
      page.SetRGB(x, y, c.r, c.g, c.b);
    }
  keep(page, "gl_pane_export");
  int red = 0, green = 0;
  expect_picture_in_band(page, pic, red, green);
  EXPECT_GT(red, 20);
  EXPECT_GT(green, 5);
}

TEST_F(GLPaneTest, ExportDialogOffersNoVectorFormats) {
  const wxw::ExportSettings saved = wxw::export_settings();
  wxw::export_settings() = wxw::ExportSettings{};
  wxw::export_settings().format = 3;
  wxw::export_settings().extension = ".svg";
  bool svg = true, eps = true, png = false;
  Answerer<ExportDialog> answer([&](ExportDialog* d, int) {
    svg = d->FindWindow(ExportDialog::id_svg)->IsEnabled();
    eps = d->FindWindow(ExportDialog::id_eps)->IsEnabled();
    png = static_cast<wxRadioButton*>(d->FindWindow(ExportDialog::id_png))->GetValue() && d->choices().format == 4;
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    cancel.SetEventObject(d->FindWindow(wxID_CANCEL));
    d->GetEventHandler()->ProcessEvent(cancel);
  });
  command(PlotPane::id_export);
  EXPECT_EQ(answer.count(), 1);
  EXPECT_FALSE(svg);
  EXPECT_FALSE(eps);
  EXPECT_TRUE(png);
  EXPECT_EQ(wxw::export_settings().format, 3) << "a cancelled dialog keeps the settings";
  wxw::export_settings() = saved;
}

}  // namespace

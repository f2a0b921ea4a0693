// The plots of a run on screen, from outside the program: Ctrl+R on the Poisson example
// fills the plot panel; in the contour pane the domain's centre has the top band's colour
// and its corner the lowest band's (colours asked of the palette); a double click enlarges
// the pane; the contour's PNG picture agrees, also when the program runs silent (-S); the
// plot file of a console run, opened for viewing, shows the same contour and its groups, and
// that of a 3D run its initial mesh's faces; a stored OpenGL plot shows its cube's faces and
// answers a drag, Z and Space.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "draw/Palette.h"
#include "support/DesktopProgram.h"
#include "support/GLLists.h"
#include "support/PlotFileWrite.h"
#include "support/PngImage.h"

namespace {

using desktop_test::eventually;
using desktop_test::find_window;
using desktop_test::press_keys;
using desktop_test::Program;
using desktop_test::read_file;
using desktop_test::shell;

// The example with its contour written as a PNG picture.
std::string png_script() {
  std::string text = read_file(std::string(VARNOKE_SOURCE_DIR) + "/examples/poisson_square.pde");
  const std::string from = "CONTOUR(u) SVG";
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), "CONTOUR(u) PNG");
  return text;
}

using desktop_test::mesh_pane;
using desktop_test::Rect;

// The spectrum position (1-based) of each spectrum colour.
std::map<uint32_t, int> spectrum_positions() {
  std::map<uint32_t, int> out;
  const Palette& p = process_palette();
  for (int i = 1; i <= p.spectrum.length; ++i) {
    const RGBBytes c = palette_rgb(p, p.spectrum[i]);
    out.emplace((uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue, i);
  }
  return out;
}

// The spectrum position of a colour (0 for a colour outside the spectrum).
int band_of(PngImage::Rgb p) {
  static const std::map<uint32_t, int> positions = spectrum_positions();
  const auto it = positions.find((uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | p.b);
  return it == positions.end() ? 0 : it->second;
}

// What the plotted domain shows inside a region: the contour colours (spectrum positions)
// nearest its centre and its corner, and the lowest and highest positions drawn.
struct Bands {
  int centre = 0, corner = 0, lowest = 0, highest = 0, painted = 0;
};

Bands bands(const PngImage& image, const Rect& r) {
  auto position = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0;
    return band_of(image.at(x, y));
  };
  Bands b;
  int l = -1, t = -1, right = -1, bottom = -1;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x)
      if (const int k = position(x, y)) {
        ++b.painted;
        b.lowest = b.lowest == 0 ? k : std::min(b.lowest, k);
        b.highest = std::max(b.highest, k);
        if (l < 0 || x < l) l = x;
        if (t < 0) t = y;
        right = std::max(right, x);
        bottom = y;
      }
  if (b.painted == 0) return b;
  // The band of the painted pixel nearest a point (rings of growing size around it).
  auto band_near = [&](int cx, int cy) {
    for (int d = 0; d <= 60; ++d)
      for (int y = cy - d; y <= cy + d; ++y)
        for (int x = cx - d; x <= cx + d; ++x)
          if (std::max(std::abs(x - cx), std::abs(y - cy)) == d)
            if (const int k = position(x, y)) return k;
    return 0;
  };
  b.centre = band_near((l + right) / 2, (t + bottom) / 2);
  b.corner = band_near(l, bottom);
  return b;
}

void expect_extreme_bands(const Bands& b, const char* where) {
  SCOPED_TRACE(where);
  EXPECT_GT(b.painted, 1000);
  EXPECT_NE(b.centre, 0);
  EXPECT_NE(b.corner, 0);
  EXPECT_NE(b.lowest, b.highest);
  // u is largest in the middle and 0 on the boundary: the two ends of the bands painted.
  const bool forward = b.centre == b.highest && b.corner == b.lowest;
  const bool reverse = b.centre == b.lowest && b.corner == b.highest;
  EXPECT_TRUE(forward || reverse) << "centre " << b.centre << " corner " << b.corner << " of " << b.lowest << ".."
                                  << b.highest;
}

// The Data window of a pane as the state file lists it ("pane 2 Plot2 data x y w h ...").
bool pane_rect(const std::string& state, const std::string& slot, Rect& r) {
  std::istringstream lines(state);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("pane " + slot + " ", 0) != 0) continue;
    std::istringstream words(line);
    std::string pane, s, name, data;
    if (words >> pane >> s >> name >> data >> r.x >> r.y >> r.w >> r.h) return r.w > 0 && r.h > 0;
  }
  return false;
}

// The rotation controls' azimuth slider and Close button from the state file ("rotation
// azimuth x y w h close x y w h"), while a rotation is open.
bool rotation_controls(const std::string& state, Rect& azimuth, Rect& close) {
  std::istringstream lines(state);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string key, a, c;
    if (words >> key >> a >> azimuth.x >> azimuth.y >> azimuth.w >> azimuth.h >> c >> close.x >> close.y >> close.w >>
            close.h &&
        key == "rotation")
      return azimuth.w > 0 && close.w > 0;
  }
  return false;
}

// The fewest drawn (not light) pixels of four corner bands of a rectangle (left and right
// halves of its top and bottom quarters): a mesh drawn over the whole pane has many in each,
// a centred message none.
int fewest_in_a_quarter(const PngImage& image, const Rect& r) {
  int fewest = r.w * r.h;
  for (int qx = 0; qx < 2; ++qx)
    for (int qy = 0; qy < 2; ++qy) {
      const int x0 = r.x + qx * r.w / 2;
      const int y_from = qy == 0 ? r.y : r.y + 3 * r.h / 4, y_to = qy == 0 ? r.y + r.h / 4 : r.y + r.h;
      fewest = std::min(fewest, image.count(x0, y_from, x0 + r.w / 2, y_to, [](PngImage::Rgb p) {
        return p.r < 200 || p.g < 200 || p.b < 200;
      }));
    }
  return fewest;
}

std::string output_png(const std::string& home) {
  const std::string folder = home + "/Varnoke8user/poisson_square_output";
  if (!std::filesystem::exists(folder)) return "";
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().extension() == ".png") return e.path().string();
  return "";
}

// The Data list's part of an exported page: 2 % .. 66 % across, 6 % .. 91 % down.
Rect page_data(const PngImage& image) {
  return {image.width * 2 / 100, image.height * 6 / 100, image.width * 64 / 100, image.height * 85 / 100};
}

// Runs the open example with Ctrl+R to its end, then reads the contour pane's (slot 2) Data
// window from the state file; a fatal failure ends the calling test (ASSERT_NO_FATAL_FAILURE).
void run_to_contour_pane(Program& program, Rect& pane) {
  const std::string frame = desktop_test::script_frame(program);
  ASSERT_FALSE(frame.empty()) << program.state();
  ASSERT_TRUE(desktop_test::run_script(program, frame)) << program.state();
  ASSERT_TRUE(eventually([&] { return pane_rect(program.state(), "2", pane); }, 30)) << program.state();
}

// Takes screenshots (kept as name) until the region paints more than floor band pixels, for up
// to seconds; whether it did, with the last shot and the bands it shows.
bool paints_beyond(const Rect& region, const std::string& name, int floor, double seconds, PngImage& shot,
                   Bands& seen) {
  return eventually([&] {
    if (!shot.load(desktop_test::screenshot(name))) return false;
    seen = bands(shot, region);
    return seen.painted > floor;
  }, seconds);
}

class PlotViewProgramTest : public desktop_test::ProgramSuite {};

TEST_F(PlotViewProgramTest, CtrlRShowsTheContourPaneAndItsPicture) {
  Program program("plots", {"Varnoke8user/poisson_square.pde"}, {{"poisson_square.pde", png_script()}});
  Rect pane;
  ASSERT_NO_FATAL_FAILURE(run_to_contour_pane(program, pane));
  PngImage shot;
  Bands shown;
  EXPECT_TRUE(paints_beyond(pane, "plot_panel", 1000, 30, shot, shown));
  expect_extreme_bands(shown, "contour pane");
  // A double click enlarges the pane.
  ASSERT_EQ(shell("xdotool mousemove " + std::to_string(pane.x + pane.w / 2) + " " + std::to_string(pane.y + pane.h / 2) +
                  " click --repeat 2 --delay 80 1"),
            0);
  Rect big;
  ASSERT_TRUE(eventually([&] { return pane_rect(program.state(), "big", big); }, 30)) << program.state();
  EXPECT_GT(big.w, pane.w);
  Bands enlarged;
  EXPECT_TRUE(paints_beyond(big, "big_pane", shown.painted, 30, shot, enlarged));
  expect_extreme_bands(enlarged, "enlarged pane");
  // The picture file of the same contour.
  const std::string png = output_png(program.home());
  ASSERT_FALSE(png.empty());
  PngImage picture;
  ASSERT_TRUE(picture.load(png));
  expect_extreme_bands(bands(picture, page_data(picture)), "PNG");
  EXPECT_EQ(program.close(), 0);
}

// Pixels of one spectrum position inside a region.
int band_pixels(const PngImage& image, const Rect& r, int band) {
  return image.count(r.x, r.y, r.x + r.w, r.y + r.h, [&](PngImage::Rgb p) { return band != 0 && band_of(p) == band; });
}

TEST_F(PlotViewProgramTest, PaneMenuAndZoomKeysOnTheContourPane) {
  Program program("zoom", {"Varnoke8user/poisson_square.pde"}, {{"poisson_square.pde", png_script()}});
  Rect pane;
  ASSERT_NO_FATAL_FAILURE(run_to_contour_pane(program, pane));
  PngImage shot;
  Bands rest;
  ASSERT_TRUE(paints_beyond(pane, "zoom_rest", 1000, 10, shot, rest));
  const int top = rest.centre;
  const int top_at_rest = band_pixels(shot, pane, top);
  const std::string centre = std::to_string(pane.x + pane.w / 2) + " " + std::to_string(pane.y + pane.h / 2);
  // The right button opens the pane's menu (kept as a screenshot); Escape closes it.
  ASSERT_EQ(shell("xdotool mousemove " + centre + " click 3"), 0);
  eventually([] { return false; }, 0.5);
  desktop_test::screenshot("pane_menu");
  ASSERT_EQ(shell("xdotool key Escape"), 0);
  // A click gives the Data window the focus; Z twice at the centre: the top band grows. A slow
  // (checked) program may still be closing the menu when the click and keys arrive and lose
  // them, so they are sent again until the picture answers; more Z presses only zoom further.
  int zoomed = 0;
  bool grew = false;
  for (int attempt = 0; attempt < 4 && !grew; ++attempt) {
    ASSERT_EQ(shell("xdotool mousemove " + centre + " click 1"), 0);
    ASSERT_EQ(shell("xdotool mousemove " + centre + " key --delay 150 z z"), 0);
    grew = eventually([&] {
      if (!shot.load(desktop_test::screenshot("zoom_in"))) return false;
      zoomed = band_pixels(shot, pane, top);
      return zoomed > 2 * top_at_rest;
    }, 8);
  }
  EXPECT_TRUE(grew) << zoomed << " against " << top_at_rest;
  // 0 restores the picture (sent again the same way; a second 0 changes nothing).
  int back = 0;
  bool restored = false;
  for (int attempt = 0; attempt < 4 && !restored; ++attempt) {
    ASSERT_EQ(shell("xdotool mousemove " + centre + " key 0"), 0);
    restored = eventually([&] {
      if (!shot.load(desktop_test::screenshot("zoom_restored"))) return false;
      back = band_pixels(shot, pane, top);
      return back == top_at_rest;
    }, 8);
  }
  EXPECT_TRUE(restored) << back << " against " << top_at_rest;
  EXPECT_EQ(program.close(), 0);
}

TEST_F(PlotViewProgramTest, SilentRunWritesTheSamePicture) {
  Program program("silent", {"-S", "Varnoke8user/poisson_square.pde"}, {{"poisson_square.pde", png_script()}});
  EXPECT_EQ(program.wait_exit(90), 0) << program.program_log();
  const std::string png = output_png(program.home());
  ASSERT_FALSE(png.empty()) << program.program_log();
  PngImage picture;
  ASSERT_TRUE(picture.load(png));
  std::filesystem::create_directories(GUI_ARTIFACTS);
  std::filesystem::copy_file(png, std::string(GUI_ARTIFACTS) + "/silent_contour.png",
                             std::filesystem::copy_options::overwrite_existing);
  expect_extreme_bands(bands(picture, page_data(picture)), "silent PNG");
}

// The plot file of a console run of the example opened in the desktop program: the contour
// pane paints the top band at the centre and the lowest at the corner, the side panel names
// the file, and Select Frame (Ctrl+Shift+F) opens the Plot Group Selector over the groups.
TEST_F(PlotViewProgramTest, StoredPlotFileOfAConsoleRunShowsTheContour) {
  const std::string run = std::string(std::getenv("HOME")) + "/console_run";
  std::filesystem::remove_all(run);
  std::filesystem::create_directories(run + "/home");
  std::ofstream(run + "/poisson_square.pde") << png_script();
  ASSERT_EQ(shell("cd '" + run + "' && HOME='" + run + "/home' '" VARNOKE8N
                  "' -S poisson_square.pde > console.txt 2>&1 < /dev/null"),
            0);
  std::string pg8;
  for (const auto& e : std::filesystem::recursive_directory_iterator(run))
    if (e.path().extension() == ".pg8") pg8 = e.path().string();
  ASSERT_FALSE(pg8.empty()) << read_file(run + "/console.txt");
  Program program("viewpg8", {pg8});
  Rect pane;
  // The file holds the plots the run wrote into it: the contour first.
  // The pane's place is read again with each screenshot: the frame may still be placed.
  PngImage shot;
  Bands shown;
  EXPECT_TRUE(eventually([&] {
    if (!pane_rect(program.state(), "1", pane) || !shot.load(desktop_test::screenshot("view_contour"))) return false;
    shown = bands(shot, pane);
    return shown.painted > 1000;
  }, 30)) << program.state();
  expect_extreme_bands(shown, "viewed contour pane");
  // The run's initial mesh beside the plot file is drawn in the Mesh pane, over its whole area.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(pg8).parent_path() / "poisson_square_initialmesh.xfr"));
  Rect mesh;
  int fewest = 0;
  EXPECT_TRUE(eventually([&] {
    if (!mesh_pane(program.state(), mesh) || !shot.load(desktop_test::screenshot("view_initial_mesh"))) return false;
    fewest = fewest_in_a_quarter(shot, mesh);
    return fewest > 40;
  }, 20)) << fewest << " drawn pixels in a quarter of " << mesh.w << " x " << mesh.h;
  const std::string state = program.state();
  EXPECT_NE(state.find("\npad poisson_square|\n"), std::string::npos) << state;
  const size_t at = state.find("\ngroups ");
  ASSERT_NE(at, std::string::npos) << state;
  const int groups = std::atoi(state.c_str() + at + 8);
  EXPECT_GE(groups, 1);
  const std::string frame = find_window("Varnoke8");
  ASSERT_FALSE(frame.empty());
  ASSERT_TRUE(press_keys(frame, "ctrl+shift+f"));
  std::string selector;
  EXPECT_TRUE(eventually([&] { return !(selector = find_window("Plot Group Selector")).empty(); }, 10));
  desktop_test::screenshot("group_selector");
  ASSERT_EQ(shell("wmctrl -c 'Plot Group Selector'"), 0);
  // The close box cancels the selector (it stays, hidden, with its page).
  EXPECT_TRUE(eventually([&] { return program.program_log().find("Cancel Select") != std::string::npos; }, 10));
  EXPECT_EQ(program.close(), 0);
}

// The plot file of a console run of the layered cube, with a contour on its mid plane in place
// of its table (a file without plots is empty for the viewer), opened for viewing: the Mesh
// pane paints the faces of the run's 3D initial mesh in colour over much of its area, and its
// menu's Rotate opens the rotation controls in the Mesh pane's place; the azimuth slider's
// keys turn the mesh, which Close shows again seen from the new angle.
TEST_F(PlotViewProgramTest, StoredPlotFileOfA3DRunShowsItsInitialMeshFaces) {
  const std::string run = std::string(std::getenv("HOME")) + "/cube_run";
  std::filesystem::remove_all(run);
  std::filesystem::create_directories(run + "/home");
  std::string script = read_file(std::string(VARNOKE_SOURCE_DIR) + "/examples/layer_cube.pde");
  const std::string table = "TABLE(u) POINTS=5";
  const size_t at = script.find(table);
  ASSERT_NE(at, std::string::npos);
  script.replace(at, table.size(), "CONTOUR(u) ON z = 0.5");
  std::ofstream(run + "/layer_cube.pde") << script;
  ASSERT_EQ(shell("cd '" + run + "' && HOME='" + run + "/home' '" VARNOKE8N
                  "' -S layer_cube.pde > console.txt 2>&1 < /dev/null"),
            0);
  const std::string pg8 = run + "/layer_cube_output/layer_cube.pg8";
  ASSERT_TRUE(std::filesystem::exists(pg8)) << read_file(run + "/console.txt");
  ASSERT_TRUE(std::filesystem::exists(run + "/layer_cube_output/layer_cube_initialmesh.xfr"));
  Program program("viewcube", {pg8});
  PngImage shot;
  Rect mesh;
  // Coloured pixels: channels apart (the faces are painted and shaded, the frame and text are
  // grey or black on white).
  auto coloured = [](PngImage::Rgb p) {
    return std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 40;
  };
  int painted = 0;
  EXPECT_TRUE(eventually([&] {
    if (!mesh_pane(program.state(), mesh) || !shot.load(desktop_test::screenshot("view_solid_mesh"))) return false;
    painted = shot.count(mesh.x, mesh.y, mesh.x + mesh.w, mesh.y + mesh.h, coloured);
    return painted > mesh.w * mesh.h / 10;
  }, 30)) << painted << " coloured pixels in " << mesh.w << " x " << mesh.h;
  // The right button on the pane, then Rotate: the controls take the Mesh pane's place.
  const std::string centre = std::to_string(mesh.x + mesh.w / 2) + " " + std::to_string(mesh.y + mesh.h / 2);
  bool rotating = false;
  for (int attempt = 0; attempt < 3 && !rotating; ++attempt) {
    ASSERT_EQ(shell("xdotool mousemove " + centre + " click 3"), 0);
    eventually([] { return false; }, 0.5);
    // Restore is greyed (no pane is enlarged) and skipped by the keys: Rotate is the fifth.
    ASSERT_EQ(shell("xdotool key --delay 100 Down Down Down Down Down Return"), 0);
    rotating = eventually([&] { return !mesh_pane(program.state(), mesh); }, 5);
  }
  EXPECT_TRUE(rotating) << program.state();
  desktop_test::screenshot("view_solid_mesh_rotate");
  // The azimuth slider takes the focus and its keys turn the hidden mesh (live redraw);
  // Close shows the Mesh pane again, with the mesh seen from the new angle.
  Rect azimuth, close;
  ASSERT_TRUE(eventually([&] { return rotation_controls(program.state(), azimuth, close); }, 10)) << program.state();
  ASSERT_EQ(shell("xdotool mousemove " + std::to_string(azimuth.x + azimuth.w - 4) + " " +
                  std::to_string(azimuth.y + azimuth.h / 2) + " click 1"),
            0);
  ASSERT_EQ(shell("xdotool key --delay 40 Left Left Left Left Left Left Left Left Left Left Left Left"), 0);
  eventually([] { return false; }, 1);
  desktop_test::screenshot("view_solid_mesh_turning");
  ASSERT_EQ(shell("xdotool mousemove " + std::to_string(close.x + close.w / 2) + " " +
                  std::to_string(close.y + close.h / 2) + " click 1"),
            0);
  const PngImage first = shot;
  const Rect at_first = mesh;
  int changed = 0;
  EXPECT_TRUE(eventually([&] {
    if (!mesh_pane(program.state(), mesh) || mesh.w != at_first.w || mesh.h != at_first.h) return false;
    if (!shot.load(desktop_test::screenshot("view_solid_mesh_turned"))) return false;
    changed = 0;
    for (int y = 0; y < mesh.h; ++y)
      for (int x = 0; x < mesh.w; ++x) {
        const PngImage::Rgb p = shot.at(mesh.x + x, mesh.y + y), q = first.at(at_first.x + x, at_first.y + y);
        if (p.r != q.r || p.g != q.g || p.b != q.b) ++changed;
      }
    return changed > mesh.w * mesh.h / 20 && shot.count(mesh.x, mesh.y, mesh.x + mesh.w, mesh.y + mesh.h, coloured) >
                                                 mesh.w * mesh.h / 10;
  }, 10)) << changed << " pixels changed in " << mesh.w << " x " << mesh.h;
  EXPECT_EQ(program.close(), 0);
}

// A stored plot file whose plot is an OpenGL record (kind 20: a cube drawn by the drawing's
// own GL calls, one palette colour a face), opened as a person would: from the start view
// (tilted 300 degrees) the y = 0 face looks at the eye in red and the top shows green; a
// 120-pixel drag downwards turns the top to the front; Z zooms in; Space spins the cube
// until Space stops it.
TEST_F(PlotViewProgramTest, StoredGLPlotShowsItsFacesAndAnswersDragZoomAndSpin) {
  const std::string run = std::string(std::getenv("HOME")) + "/gl_run";
  std::filesystem::remove_all(run);
  std::filesystem::create_directories(run);
  const Palette& palette = process_palette();
  const int faces[6] = {palette.yellow, palette.magenta, palette.red, palette.cyan, palette.blue, palette.green};
  FixtureFile f;
  f.plot_count = 1;
  FixtureGroup group;
  FixturePlot cube{1, "cube", 20};
  cube.draw = [&faces](Drawing& d) { gl_lists::draw_cube(d, faces); };
  group.plots.push_back(cube);
  f.groups.push_back(group);
  write_plot_fixture(run + "/cube.pg8", f);
  Program program("glview", {run + "/cube.pg8"});
  Rect pane;
  PngImage shot;
  auto pixels = [&](int r, int g, int b) {
    return shot.count(pane.x, pane.y, pane.x + pane.w, pane.y + pane.h,
                      [&](PngImage::Rgb p) { return p.r == r && p.g == g && p.b == b; });
  };
  auto painted = [&] {
    return shot.count(pane.x, pane.y, pane.x + pane.w, pane.y + pane.h,
                      [](PngImage::Rgb p) { return !(p.r == 255 && p.g == 255 && p.b == 255); });
  };
  auto take = [&](const std::string& name) { return pane_rect(program.state(), "1", pane) && shot.load(desktop_test::screenshot(name)); };
  int red = 0, green = 0;
  EXPECT_TRUE(eventually([&] {
    if (!take("gl_view")) return false;
    red = pixels(255, 0, 0);
    green = pixels(0, 255, 0);
    return red > pane.w * pane.h / 20 && green > pane.w * pane.h / 50;
  }, 30)) << red << " red, " << green << " green in " << pane.w << " x " << pane.h << "\n" << program.state();
  EXPECT_EQ(pixels(0, 255, 255), 0) << "the x = 1 face is turned away";
  EXPECT_EQ(pixels(0, 0, 255), 0) << "the bottom is turned away";
  const int x = pane.x + pane.w / 2, y = pane.y + pane.h / 2 - 60;
  auto at = [](int px, int py) { return std::to_string(px) + " " + std::to_string(py); };
  ASSERT_EQ(shell("xdotool mousemove " + at(x, y) + " mousedown 1 sleep 0.2 mousemove " + at(x, y + 40) +
                  " sleep 0.1 mousemove " + at(x, y + 80) + " sleep 0.1 mousemove " + at(x, y + 120) +
                  " sleep 0.2 mouseup 1"),
            0);
  int turned_red = 0, turned_green = 0;
  EXPECT_TRUE(eventually([&] {
    if (!take("gl_view_dragged")) return false;
    turned_red = pixels(255, 0, 0);
    turned_green = pixels(0, 255, 0);
    return turned_green > 2 * green && turned_red < red / 10;
  }, 30)) << turned_red << " red, " << turned_green << " green after the drag";
  // Z twice: the cube grows (the picture's painted pixels by about 1.1^4).
  const int before_zoom = painted();
  ASSERT_EQ(shell("xdotool mousemove " + at(x, y + 120) + " key --delay 150 z z"), 0);
  int zoomed = 0;
  EXPECT_TRUE(eventually([&] {
    if (!take("gl_view_zoomed")) return false;
    zoomed = painted();
    return zoomed > before_zoom * 13 / 10;
  }, 30)) << zoomed << " painted against " << before_zoom;
  // Space: the picture keeps changing while the cube spins; Space again holds it.
  auto changed_pixels = [&](const PngImage& a, const PngImage& b) {
    int n = 0;
    for (int py = pane.y; py < pane.y + pane.h; ++py)
      for (int px = pane.x; px < pane.x + pane.w; ++px) {
        const PngImage::Rgb p = a.at(px, py), q = b.at(px, py);
        n += p.r != q.r || p.g != q.g || p.b != q.b;
      }
    return n;
  };
  auto pair_changes = [&](const std::string& name) {
    PngImage first;
    if (!take(name)) return -1;
    first = shot;
    eventually([] { return false; }, 0.3);
    if (!take(name)) return -1;
    return changed_pixels(first, shot);
  };
  ASSERT_EQ(shell("xdotool key space"), 0);
  int spinning = 0;
  for (int i = 0; i < 4; ++i) spinning += pair_changes("gl_view_spinning") > 200 ? 1 : 0;
  EXPECT_EQ(spinning, 4) << "the spin turns the cube between screenshots";
  ASSERT_EQ(shell("xdotool key space"), 0);
  eventually([] { return false; }, 0.5);
  int still = -1;
  const bool held = eventually([&] { return (still = pair_changes("gl_view_held")) == 0; }, 10);
  EXPECT_TRUE(held) << "Space stops the spin: " << still << " pixels changed";
  ASSERT_EQ(shell("wmctrl -c Varnoke8"), 0);
  EXPECT_EQ(program.wait_exit(), 0);
}

}  // namespace

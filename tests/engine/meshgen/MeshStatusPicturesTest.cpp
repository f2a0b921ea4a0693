// The run-status pictures of a 2D mesh being built: each region's cells as its front closes,
// labelled by its number and name, then the finished mesh under the mesh's title, remembered
// for redraws; none in the console program or in a later stage that keeps its mesh.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "draw/Drawing.h"
#include "draw/DrawOps.h"
#include "draw/PageList.h"
#include "mesh/CompMesh.h"
#include "problem/FrontEndCalls.h"
#include "problem/PDEData.h"
#include "support/DrawTexts.h"
#include "support/DrawWords.h"
#include "support/GriddedScript.h"
#include "support/SwapRecord.h"

namespace {

// A unit square (region 1) holding a named inner square (region 2).
const char* const two_regions =
    "SELECT NGRID=6\nVARIABLES u\nEQUATIONS div(grad(u)) + 4 = 0\nBOUNDARIES\n"
    "REGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
    "REGION 2 'core' START(0.25,0.25) LINE TO (0.75,0.25) TO (0.75,0.75) TO (0.25,0.75) TO CLOSE\nEND";

// One picture as the pane received it, with the cells of each region the mesh held then.
struct Picture {
  std::vector<std::string> texts;
  int fills = 0;
  int cells[3] = {0, 0, 0};  // live cells of no region / region 1 / region 2
};

// Records every picture handed over while it lives.
struct PictureRecorder {
  std::vector<Picture> pictures;
  explicit PictureRecorder(const CompMesh& mesh) {
    swap_observer() = [this, &mesh](Drawing& d) {
      Picture p;
      p.texts = shown_texts(*d.page->data_list);
      for (const DrawOpWords& o : decode_ops(display_words(*d.page->data_list)))
        if (o.op == DLpolyfill) ++p.fills;
      for (int c = 1; c <= mesh.ncells; ++c)
        if (mesh.cell_live(c) && mesh.cellreg[c] >= 1 && mesh.cellreg[c] <= 2) ++p.cells[mesh.cellreg[c]];
      pictures.push_back(p);
    };
  }
  ~PictureRecorder() { swap_observer() = nullptr; }
  PictureRecorder(const PictureRecorder&) = delete;
  PictureRecorder& operator=(const PictureRecorder&) = delete;
};

bool shows(const Picture& p, const std::string& text) {
  for (const std::string& t : p.texts)
    if (t == text) return true;
  return false;
}

}  // namespace

TEST(MeshStatusPictures, EachRegionThenTheFinishedMeshReachThePane) {
  GriddedScript g(two_regions, 1);
  ASSERT_EQ(g.parse, "");
  Drawing drawing;
  g.s.problem.status_drawing = &drawing;
  PictureRecorder recorder(*g.mesh);
  g.grid();
  g.s.problem.status_drawing = nullptr;
  const std::vector<Picture>& shown = recorder.pictures;
  ASSERT_EQ(shown.size(), 3u);
  // Region 1 is meshed first: its picture fills exactly the cells it has then, and region 2
  // has none yet; region 2's picture fills only its own cells.
  EXPECT_TRUE(shows(shown[0], "Region 1"));
  EXPECT_EQ(shown[0].cells[2], 0);
  EXPECT_GT(shown[0].cells[1], 0);
  EXPECT_EQ(shown[0].fills, shown[0].cells[1]);
  EXPECT_TRUE(shows(shown[1], "Region 2 core"));
  EXPECT_GT(shown[1].cells[2], 0);
  EXPECT_EQ(shown[1].fills, shown[1].cells[2]);
  // The finished mesh: every cell of both regions under the mesh's title.
  EXPECT_TRUE(shows(shown[2], "Mesh Generation"));
  EXPECT_FALSE(shows(shown[2], "Region 2 core"));
  const StatusPicture& kept = g.s.problem.status_picture;
  EXPECT_EQ(kept.kind, StatusPicture::mesh_picture);
  EXPECT_EQ(kept.mesh, g.mesh.get());
  EXPECT_EQ(kept.mode, 2);
  EXPECT_EQ(kept.caption, "Mesh Generation");
  EXPECT_EQ(g.s.problem.plot_lock.count(), 0);
}

TEST(MeshStatusPictures, NoPictureWithoutAPaneOrInALaterStageThatKeepsItsMesh) {
  struct Case {
    const char* what;
    bool pane;
    int stage;
    int stagegrid;
    size_t pictures;
  };
  for (const Case& c : {Case{"console", false, 1, 0, 0}, Case{"stage 2", true, 2, 0, 0},
                        Case{"stage 2 regridded", true, 2, 1, 3}}) {
    SCOPED_TRACE(c.what);
    GriddedScript g(two_regions, 1);
    ASSERT_EQ(g.parse, "");
    Drawing drawing;
    if (c.pane) g.s.problem.status_drawing = &drawing;
    g.s.problem.stage = c.stage;
    g.s.problem.STAGEGRID = static_cast<uint8_t>(c.stagegrid);
    PictureRecorder recorder(*g.mesh);
    clear_front_end_calls();
    g.grid();
    g.s.problem.status_drawing = nullptr;
    EXPECT_EQ(recorder.pictures.size(), c.pictures);
    // The status display opens on the finished mesh whenever it is pictured (the console's
    // panel request does nothing).
    const std::vector<std::string> calls = front_end_calls();
    const bool opened = std::find(calls.begin(), calls.end(), "explode 0") != calls.end();
    EXPECT_EQ(opened, c.stage == 1 || c.stagegrid == 1);
    EXPECT_EQ(g.s.problem.status_picture.kind, c.pictures ? StatusPicture::mesh_picture : StatusPicture::none);
  }
}

// The stored run's initial mesh as the plot-file viewer reads and draws it: a square's mesh
// file of more than 10000 lines read whole and drawn side by side, the file name beside the
// plot file, the boundary faces of a 3D mesh in region colours with the file's axis names,
// and the centred messages of a line mesh, a missing file and files that cannot be read
// (with the reader's position).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "draw/Drawing.h"
#include "draw/DrawOps.h"
#include "draw/PageList.h"
#include "draw/PlotStyle.h"
#include "mesh/CompMesh.h"
#include "plot/InitialMesh.h"
#include "problem/Transfer.h"
#include "support/DrawTexts.h"
#include "support/DrawWords.h"
#include "support/GriddedScript.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TransferRod.h"
#include "support/TransferSquare.h"

namespace {

std::vector<DrawOpWords> shown_ops(const Drawing& d) { return decode_ops(display_words(*d.page->data_list)); }

// The number of operations of one kind.
int count_op(const std::vector<DrawOpWords>& ops, int op) {
  return static_cast<int>(std::count_if(ops.begin(), ops.end(), [&](const DrawOpWords& o) { return o.op == op; }));
}

TEST(InitialMeshTest, FileNameFollowsThePlotFilesFolderAndName) {
  EXPECT_EQ(InitialMesh::file_name("/runs/job_output/", "job"), "/runs/job_output/job_initialmesh.xfr");
  EXPECT_EQ(InitialMesh::file_name("", "a"), "a_initialmesh.xfr");
}

// 2 x 45 x 45 cells: nodes, sides and cells make more than 10000 lines, all read; every side
// of the mesh is drawn once (an inner side by one of its cells), after the axis names.
TEST(InitialMeshTest, LargeSquareIsReadWholeAndEverySideDrawn) {
  const int n = 45;
  TransferSquare job(1, 1, n);
  const std::string text = job.write("big_initialmesh.xfr", false);
  ASSERT_GT(std::count(text.begin(), text.end(), '\n'), 10000);
  InitialMesh mesh;
  ASSERT_EQ(mesh.load(job.dir.file("big_initialmesh.xfr")), InitialMesh::loaded) << mesh.reason();
  EXPECT_EQ(mesh.dimension(), 2);
  ASSERT_NE(mesh.transfer(), nullptr);
  const CompMesh& read = *mesh.transfer()->mesh;
  EXPECT_EQ(read.ncells, 2 * n * n);
  EXPECT_EQ(read.nnodes, (n + 1) * (n + 1));
  Drawing d;
  mesh.draw(d);
  const std::vector<DrawOpWords> ops = shown_ops(d);
  // Each side is a move and a draw (the frame and axes are drawn by other operations).
  EXPECT_EQ(count_op(ops, DLdraw), 3 * n * n + 2 * n);
  const std::vector<std::string> texts = shown_texts(*d.page->data_list);
  for (const char* message : {InitialMesh::line_mesh, InitialMesh::not_found, InitialMesh::read_error})
    EXPECT_EQ(std::find(texts.begin(), texts.end(), message), texts.end()) << message;
}

// A unit square with an inner square as region 2, extruded from z = 0 to 1.
const char* const two_region_box =
    "COORDINATES CARTESIAN3\nSELECT NGRID=3\nVARIABLES u\nEQUATIONS u: div(grad(u)) + 4 = 0\n"
    "EXTRUSION z = 0, 1\nBOUNDARIES\nSURFACE 1 VALUE(u)=0\n"
    "REGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
    "REGION 2 START(0.3,0.3) LINE TO (0.7,0.3) TO (0.7,0.7) TO (0.3,0.7) TO CLOSE\nEND";

// The 3D mesh of a layered box written as the grid stage dumps it, read back and drawn: one
// filled triangle per outer face of the mesh, each in the level colour of its cell's region
// (of the regions' count), and the file's three coordinate names on the box's axes.
TEST(InitialMeshTest, SolidMeshShowsEveryOuterFaceInItsRegionColour) {
  TempDir dir;
  GriddedScript job(two_region_box, 1);
  ASSERT_EQ(job.parse, "");
  LogCapture quiet(true);
  ASSERT_EQ(job.grid(), PDEGridded) << quiet.text();
  job.write(dir, "box_initialmesh.xfr");
  InitialMesh mesh;
  ASSERT_EQ(mesh.load(dir.file("box_initialmesh.xfr")), InitialMesh::loaded) << mesh.reason();
  EXPECT_EQ(mesh.dimension(), 3);
  const CompMesh& read = *mesh.transfer()->mesh;
  EXPECT_EQ(read.ncells, job.mesh->ncells);
  // The outer faces of the generated mesh and the regions of their cells.
  int outer = 0, regions = 0;
  std::multiset<int> face_regions;
  for (int c = 1; c <= job.mesh->ncells; ++c) {
    regions = std::max(regions, job.mesh->cellreg[c] & 0xFFFF);
    for (int f = 1; f <= 4; ++f)
      if (job.mesh->nabor(c, f) <= 0) {
        ++outer;
        face_regions.insert(job.mesh->cellreg[c] & 0xFFFF);
      }
  }
  ASSERT_GT(outer, 0);
  ASSERT_EQ(regions, 2);
  ASSERT_GT(face_regions.count(2), 0u) << "region 2 reaches the top and bottom";
  PlotStyle style;
  Drawing d;
  d.style = &style;
  mesh.draw(d);
  const std::vector<DrawOpWords> ops = shown_ops(d);
  // Each fill in the brush colour of the colour operation before it.
  std::multiset<int> fill_colours;
  int brush = -1;
  for (const DrawOpWords& o : ops) {
    if (o.op == DLcolorop) brush = static_cast<int>(o.args.at(0) & 0xFFFF);
    if (o.op == DLpolyfill) fill_colours.insert(brush);
  }
  EXPECT_EQ(static_cast<int>(fill_colours.size()), outer);
  std::multiset<int> expected;
  for (int r : face_regions) expected.insert(PlotStyle::level_colour(&style, r, regions));
  EXPECT_EQ(fill_colours, expected);
  EXPECT_NE(PlotStyle::level_colour(&style, 1, regions), PlotStyle::level_colour(&style, 2, regions));
  // The axis names are the file's coordinate names.
  const BStringVector& names = mesh.transfer()->dimension_names;
  ASSERT_GE(names.length(), 3);
  const std::vector<std::string> texts = shown_texts(*d.page->data_list);
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    ASSERT_FALSE(names[k].empty());
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::string(names[k].c_str())), texts.end());
  }
  for (const char* message : {InitialMesh::line_mesh, InitialMesh::not_found, InitialMesh::read_error})
    EXPECT_EQ(std::find(texts.begin(), texts.end(), message), texts.end()) << message;
}

TEST(InitialMeshTest, MeshesNotShownAndFilesNotReadGiveACentredMessage) {
  TempDir dir;
  TransferRod rod;
  rod.write("rod_initialmesh.xfr");
  TransferSquare square(1, 1, 3);
  const std::string whole = square.write("sq_initialmesh.xfr", false);
  TempDir::write_file(dir.file("cut_initialmesh.xfr"), whole.substr(0, whole.size() / 2));
  TempDir::write_file(dir.file("text_initialmesh.xfr"), "a table of numbers\n1 2 3\n");
  std::filesystem::create_directories(dir.file("folder_initialmesh.xfr"));
  struct Case {
    std::string name, path;
    InitialMesh::Outcome outcome;
    const char* text;
    const char* reason;  // a part of the reader's message
  };
  const std::vector<Case> cases = {
      {"line mesh", rod.dir.file("rod_initialmesh.xfr"), InitialMesh::loaded, InitialMesh::line_mesh, ""},
      {"missing", dir.file("none_initialmesh.xfr"), InitialMesh::missing, InitialMesh::not_found, ""},
      {"cut short", dir.file("cut_initialmesh.xfr"), InitialMesh::unreadable, InitialMesh::read_error,
       "Invalid Transfer File"},
      {"not a transfer file", dir.file("text_initialmesh.xfr"), InitialMesh::unreadable, InitialMesh::read_error,
       "(line 1, column "},
      {"a folder", dir.file("folder_initialmesh.xfr"), InitialMesh::unreadable, InitialMesh::read_error,
       "folder_initialmesh.xfr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InitialMesh mesh;
    EXPECT_EQ(mesh.load(c.path), c.outcome);
    EXPECT_EQ(mesh.transfer() != nullptr, c.outcome == InitialMesh::loaded);
    EXPECT_NE(mesh.reason().find(c.reason), std::string::npos) << mesh.reason();
    if (c.outcome == InitialMesh::unreadable) {
      EXPECT_FALSE(mesh.reason().empty());
    }
    Drawing d;
    mesh.draw(d);
    EXPECT_EQ(shown_texts(*d.page->data_list), std::vector<std::string>{c.text});
    const std::vector<DrawOpWords> ops = shown_ops(d);
    EXPECT_EQ(count_op(ops, DLdraw), 0) << "no mesh lines";
  }
  // A loaded record followed by a failed load is freed.
  InitialMesh mesh;
  ASSERT_EQ(mesh.load(square.dir.file("sq_initialmesh.xfr")), InitialMesh::loaded) << mesh.reason();
  EXPECT_EQ(mesh.load(dir.file("none_initialmesh.xfr")), InitialMesh::missing);
  EXPECT_EQ(mesh.transfer(), nullptr);
  EXPECT_EQ(mesh.dimension(), 0);
}

}  // namespace

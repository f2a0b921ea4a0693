// The stored run's initial mesh as the plot-file viewer reads and draws it: a square's mesh
// file of more than 10000 lines read whole and drawn side by side, the file name beside the
// plot file, and the centred messages of a line mesh, a missing file and files that cannot
// be read (with the reader's position).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "draw/Drawing.h"
#include "draw/DrawOps.h"
#include "draw/PageList.h"
#include "mesh/CompMesh.h"
#include "plot/InitialMesh.h"
#include "problem/Transfer.h"
#include "support/DrawTexts.h"
#include "support/DrawWords.h"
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

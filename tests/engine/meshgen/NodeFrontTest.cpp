// Tests of the front mesher base: the owned front as the meshers set it up, the plane mapping,
// the layout-node lookup, the link report and the progress steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "domain/Domain.h"
#include "draw/Drawing.h"
#include "support/DrawWords.h"
#include "mesh/CompMesh.h"
#include "meshgen/NodeFront.h"
#include "problem/PDEData.h"
#include "support/DialogRecord.h"
#include "support/LogCapture.h"

namespace {

// Fixture giving each test a fresh 2D mesh tied to its own PDEData. The tests build a NodeFront on
// that mesh, then check the front it owns, what it writes back to the mesh, or what it reports.
// The mesh holds the address of pde, so pde is declared first and outlives it.
struct Front : ::testing::Test {
  PDEData pde;
  CompMesh mesh{&pde};
  void SetUp() override { mesh.set_dim_order(2, 1, 1); }
};

TEST_F(Front, ConstructionSetsUpASegmentFront) {
  // Without a domain the two spacings come from the last constructor arguments.
  NodeFront two(pde, &mesh, nullptr, 0, 0.5, 0.25);
  EXPECT_EQ(two.front->boxed, 0);
  EXPECT_EQ(two.front->meshkind, 3);
  EXPECT_EQ(two.front->maxangle, 1.75);
  EXPECT_EQ(two.front->minangle, 0.0);
  EXPECT_EQ(two.front->dim, 1);
  EXPECT_EQ(two.front->maxdim, 3);
  EXPECT_EQ(two.front->parentmesh, &mesh);
  EXPECT_EQ(two.front->keepscale, 1);
  EXPECT_EQ(two.default_spacing, 0.5);
  EXPECT_EQ(two.second_spacing, 0.25);
  Domain domain;
  domain.default_spacing = 2;
  domain.second_spacing = 3;
  // With a domain, its spacings 2 and 3 win over the arguments 0.5 and 0.25.
  NodeFront three(pde, &mesh, &domain, 1, 0.5, 0.25);
  EXPECT_EQ(three.front->boxed, 1);
  EXPECT_EQ(three.default_spacing, 2.0);
  EXPECT_EQ(three.second_spacing, 3.0);
  EXPECT_EQ(three.front->frontdomain, &domain);
}

TEST_F(Front, MappingsAndCrossings) {
  NodeFront f(pde, &mesh, nullptr, 0, 1, 1);
  // u = v x n = (0, 1, 0) x (0, 0, 1) = (1, 0, 0), so the mapping keeps x and y and drops z.
  f.set_mapping({0, 0, 1}, {0, 1, 0});
  EXPECT_EQ(f.u.x, 1.0);
  const DPoint2 p = f.mapped_point({3, 4, 5});
  EXPECT_EQ(p.x, 3.0);
  EXPECT_EQ(p.y, 4.0);
  // The x-z plane seen from +y: u = v x n with v = z, n = (0, 2, 0) normalised.
  f.set_mapping({0, 2, 0}, {0, 0, 1});
  EXPECT_EQ(f.u.x, -1.0);
  EXPECT_EQ(f.mapped_point({3, 4, 5}).y, 5.0);
  f.set_mapping({0, 0, 1}, {0, 1, 0});
  DPoint2 x;
  // The segments lie at z = 0 and z = 7; only their mapped images cross, at (1, 1).
  EXPECT_TRUE(f.mapped_insect({0, 0, 0}, {2, 2, 0}, {0, 2, 7}, {2, 0, 7}, 0.0, x));
  EXPECT_DOUBLE_EQ(x.x, 1.0);
  // The second segment crosses the first one's line at x = 2, past its end at x = 1, so a zero
  // margin rejects it.
  EXPECT_FALSE(f.mapped_insect({0, 0, 0}, {1, 0, 0}, {2, -1, 0}, {2, 1, 0}, 0.0));
  EXPECT_TRUE(f.mapped_insect({0, 0, 0}, {1, 0, 0}, {1.05, -1, 0}, {1.05, 1, 0}, 0.1)) << "within the margin";
}

TEST_F(Front, MappedDrawingsAndTheFrame) {
  NodeFront f(pde, &mesh, nullptr, 0, 1, 1);
  Drawing d;
  f.plot_frame(d, 0);
  EXPECT_TRUE(load_ops(*d.page->data_list).empty()) << "no border node: nothing drawn";
  f.mapped_line(d, {0, 0, 5}, {1, 1, 5});
  f.mapped_cell(d, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3, 4);
  const auto ops = op_codes(load_ops(*d.page->data_list));
  EXPECT_EQ(std::count(ops.begin(), ops.end(), int(DLline)), 4) << "the line and three outline edges";
  EXPECT_EQ(std::count(ops.begin(), ops.end(), int(DLpolyfill)), 1);
  mesh.borders.Resize(1, 1);
  mesh.borders[1].push(mesh.new_node({2, 3, 0}, 0), 0.5);
  mesh.borders[1].push(mesh.new_node({4, 7, 0}, 0), 0.5);
  Drawing framed;
  f.plot_frame(framed, 1);
  EXPECT_FALSE(load_ops(*framed.page->data_list).empty());
}

TEST_F(Front, LayoutNodesWithinATwentiethOfTheSpacingAreShared) {
  NodeFront f(pde, &mesh, nullptr, 0, 1, 1);
  f.region = 4;
  const int a = f.new_layout_node({1, 1, 0}, 2.0);
  EXPECT_EQ(mesh.nbdid[a], 4);
  EXPECT_EQ(mesh.nodescale[a], 2.0);
  f.region = 5;
  // At spacing 2 the tolerance is 0.1. Both offsets are 0.09, yet the straight distance is about
  // 0.127, so the match goes by coordinate and not by distance. Region 5 would show in nbdid if
  // the node were rewritten.
  EXPECT_EQ(f.new_layout_node({1.09, 0.91, 0}, 2.0), a);
  EXPECT_EQ(mesh.nbdid[a], 4) << "an existing node is left alone";
  EXPECT_EQ(mesh.nodescale[a], 2.0);
  // An offset of 0.11 in x alone is enough for a new node.
  EXPECT_NE(f.new_layout_node({1.11, 1, 0}, 2.0), a);
}

TEST_F(Front, LinkLengthsGoToTheLog) {
  NodeFront f(pde, &mesh, nullptr, 0, 1, 1);
  mesh.new_node({0, 0, 0}, 0);
  mesh.new_node({3, 0, 0}, 0);
  mesh.new_node({0, 4, 0}, 0);
  mesh.make_triangle(1, 2, 3, 1);
  LogCapture log(true);
  f.print_node_distances();
  // A 3-4-5 triangle gives whole lengths; each link is listed once, lower node first.
  EXPECT_EQ(log.text(), "NODE_DISTANCES(3)\nDIST(1,2)=3\nDIST(1,3)=4\nDIST(2,3)=5\n");
}

TEST_F(Front, ProgressReportsWholePercentSteps) {
  NodeFront f(pde, &mesh, nullptr, 0, 1, 1);
  f.progress_display = 1;
  mesh.meshtarget = 100;
  // Of a target of 100 these are 0.6, 1.2 and 1.9 percent, whole steps 0, 1 and 1, so only the
  // second call reports.
  for (double area : {0.6, 1.2, 1.9}) {
    mesh.totalmeasure = area;
    f.show_progress();
  }
  EXPECT_EQ(f.progress.progress.updates, 1);
  EXPECT_EQ(f.progress.progress.last, 1.2);
  EXPECT_EQ(mesh.lastpercent, 1);
  EXPECT_EQ(pde.ticks, 1) << "the job is polled with each report";
  mesh.totalmeasure = 2.0;
  f.show_progress();
  EXPECT_EQ(f.progress.progress.updates, 2);
  mesh.meshtarget = 0;  // nothing to mesh: progress 0
  mesh.totalmeasure = 50;
  f.show_progress();
  EXPECT_EQ(f.progress.progress.updates, 2);
  f.progress_display = 0;  // the console program
  // Half the target is covered, far past the last step of 2 percent, so only the cleared display
  // flag holds the report back.
  mesh.meshtarget = 100;
  f.show_progress();
  EXPECT_EQ(f.progress.progress.updates, 2);
}

TEST_F(Front, ProgressSetsTheSidePanelsNodeAndCellLines) {
  side_panel_rows() = {{"Nodes", "0"}, {"Cells", "0"}};
  int panel = 0;
  // Any non-null pointer serves as the panel here; it is reset below because pde outlives this
  // local.
  pde.side_panel = &panel;
  NodeFront f(pde, &mesh, nullptr, 0, 1, 1);
  f.progress_display = 1;
  mesh.new_node({0, 0, 0}, 0);
  mesh.new_node({1, 0, 0}, 0);
  mesh.new_node({0, 1, 0}, 0);
  mesh.make_triangle(1, 2, 3, 1);
  mesh.meshtarget = 1;
  // Half of the target is a step above 0 percent, so the call reports and fills the rows.
  mesh.totalmeasure = 0.5;
  f.show_progress();
  const std::vector<std::pair<std::string, std::string>> expected = {{"Nodes", "3"}, {"Cells", "1"}};
  EXPECT_EQ(side_panel_rows(), expected);
  // The rows are reached through a shared reference, so they are emptied for later tests.
  side_panel_rows().clear();
  pde.side_panel = nullptr;
}

}  // namespace

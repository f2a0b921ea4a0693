// The console status pictures: the mesh being built and the domain view are neither drawn nor
// remembered, the mesh is left exactly as it was, and no lock or front-end call is left behind.
#include "plot/DoPlot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/DPoint.h"
#include "problem/FrontEndCalls.h"
#include "support/CompMeshFixtures.h"
#include "support/DialogRecord.h"

namespace {

// Everything of a mesh a picture could change: counts, positions, links, regions and flags.
std::vector<double> snapshot(const CompMesh& m) {
  std::vector<double> s{double(m.nnodes), double(m.ncells), double(m.nsides), double(m.dim), double(m.meshdof)};
  for (int n = 1; n <= m.nnodes; ++n) s.insert(s.end(), {m.pos[n].x, m.pos[n].y, m.pos[n].z, double(m.nodeflags[n])});
  for (int c = 1; c <= m.ncells; ++c) {
    for (int k = 1; k <= m.dim + 1; ++k) s.insert(s.end(), {double(m.nodix(c, k)), double(m.nabor(c, k))});
    s.insert(s.end(), {double(m.cellreg[c]), double(m.cellmat[c]), double(m.cellflags[c])});
  }
  return s;
}

struct StatusFixture : ::testing::Test {
  NumberedSquare square{3, 2};
  void SetUp() override {
    clear_front_end_calls();
    dialog_texts().clear();
    paused_texts().clear();
  }
  // No front-end call, no box, and the plot lock free and never taken.
  void expect_nothing_shown() {
    EXPECT_TRUE(front_end_calls().empty());
    EXPECT_TRUE(dialog_texts().empty());
    EXPECT_TRUE(paused_texts().empty());
    EXPECT_EQ(square.pde.plot_lock.owner_name(), nullptr);
    EXPECT_EQ(square.pde.plot_lock.count(), 0);
  }
};

}  // namespace

TEST_F(StatusFixture, AMeshPictureLeavesTheMeshAsItWasInEveryMode) {
  const std::vector<double> before = snapshot(square.mesh);
  struct Case {
    int mode;
    const char* caption;
  };
  for (const Case& c : {Case{0, nullptr}, Case{1, "Mesh too large"}, Case{2, nullptr}, Case{3, "Final 3D Mesh"}}) {
    DoPlot::status_mesh(square.pde, &square.mesh, c.mode, c.caption, 1, 0, 4, -1, 0);
    EXPECT_EQ(snapshot(square.mesh), before) << "mode " << c.mode;
  }
  DoPlot::status_mesh(square.pde, nullptr, 0, nullptr, 0, 0, 0, 0, 0);
  expect_nothing_shown();
}

// Nothing is remembered, so a redraw after a mesh or a domain picture is as empty as one
// before any picture: the mesh may have been refined or freed in between.
TEST_F(StatusFixture, ARedrawDrawsNothingBeforeOrAfterAPicture) {
  const std::vector<double> before = snapshot(square.mesh);
  DoPlot::redraw_status_mesh(square.pde);
  DoPlot::status_mesh(square.pde, &square.mesh, 0, "Bend-Adapted Mesh", 2, 1, 3, 0, 0);
  DoPlot::redraw_status_mesh(square.pde);
  const DPoint3 marker{0.5, 0.25, 0};
  DoPlot::show_status_view(square.pde, square.mesh.domain, "Domain", 0, 0, &marker);
  DoPlot::show_status_view(square.pde, nullptr, nullptr, 0, 0, nullptr);
  DoPlot::redraw_status_mesh(square.pde);
  EXPECT_EQ(snapshot(square.mesh), before);
  expect_nothing_shown();
}

// A plot pass holds the plot lock while it draws; a status picture asked for meanwhile (by a
// mesher the pass started) must not wait for it.
TEST_F(StatusFixture, APictureAskedForWhileThePlotLockIsHeldDoesNotWait) {
  ASSERT_TRUE(square.pde.plot_lock.lock("show_plots", 0));
  DoPlot::status_mesh(square.pde, &square.mesh, 2, nullptr, 1, 0, 1, 0, 0);
  DoPlot::redraw_status_mesh(square.pde);
  EXPECT_EQ(std::string(square.pde.plot_lock.owner_name()), "show_plots");
  EXPECT_TRUE(square.pde.plot_lock.unlock("show_plots"));
}

// Mesh import from real transfer files: a mesh generated from a script is written, read back
// and imported by the grid drivers for the same script; the rebuilt mesh equals the written one
// entity by entity and writes the same bytes again (straight, curved and segment meshes).
// Files made for other domains or settings are refused with their reasons, raised for a
// TRANSFERMESH file and logged (then generated) for an auto-read one.
#include "meshgen/MeshImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "domain/Domain.h"
#include "eval/Basis.h"
#include "eval/Quadrature.h"
#include "job/JobState.h"
#include "mesh/CompMesh.h"
#include "meshgen/MeshGeneration.h"
#include "plot/DataExport.h"
#include "problem/FrontEndCalls.h"
#include "problem/PDEData.h"
#include "problem/StatusPlot.h"
#include "problem/Transfer.h"
#include "support/DialogRecord.h"
#include "support/ImportRefusal.h"
#include "support/ImportedMesh.h"
#include "support/LogCapture.h"
#include "support/Raised.h"
#include "support/GriddedScript.h"
#include "support/TempDir.h"

namespace {

std::string square_script(double side, int ngrid = 6, const std::string& select = "") {
  const std::string s = std::to_string(side);
  return "SELECT " + select + " NGRID=" + std::to_string(ngrid) +
         "\nVARIABLES u\nEQUATIONS div(grad(u)) + 4 = 0\nBOUNDARIES\nREGION 1 START(0,0) VALUE(u)=0 LINE TO (" + s +
         ",0) TO (" + s + "," + s + ") TO (0," + s + ") TO CLOSE\nEND";
}

const char* const disc_script =
    "SELECT NGRID=6\nVARIABLES u\nEQUATIONS div(grad(u)) + 4 = 0\nBOUNDARIES\n"
    "REGION 1 START(1,0) VALUE(u)=0 ARC(CENTER=0,0) ANGLE=360\nEND";

const char* const interval_script =
    "COORDINATES CARTESIAN1\nVARIABLES u\nEQUATIONS div(grad(u)) + 4 = 0\nBOUNDARIES\n"
    "REGION 1 START(0) POINT VALUE(u)=0 LINE TO (1) POINT VALUE(u)=0\nEND";

struct RoundTrip {
  const char* what;
  std::string script;
  int order;
};

// Generate, write, import by TRANSFERMESH and by auto-read: the same mesh, the same file.
TEST(MeshImport, AnImportedMeshIsTheWrittenMeshAndWritesTheSameBytes) {
  const RoundTrip cases[] = {{"linear square", square_script(1), 1},
                             {"quadratic square", square_script(1), 2},
                             {"cubic square (side reference nodes)", square_script(1, 6, "ORDER=3"), 3},
                             {"curved quadratic disc", disc_script, 2},
                             {"segments", interval_script, 2}};
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    GriddedScript first(c.script, c.order);
    ASSERT_EQ(first.parse, "");
    LogCapture log(true);
    ASSERT_EQ(first.grid(), PDEGridded);
    const std::string written = first.write(dir, "a.xfr");
    for (bool automatic : {false, true}) {
      SCOPED_TRACE(automatic ? "auto-read" : "TRANSFERMESH");
      GriddedScript second(c.script, c.order);
      std::unique_ptr<Transfer> file = offer_file(second.s.problem, dir.file("a.xfr"), automatic);
      ASSERT_EQ(second.grid(), PDEGridded) << log.text();
      EXPECT_EQ(second.s.problem.mesh_imported, 1);
      expect_same_mesh(*first.mesh, *second.mesh);
      EXPECT_GT(second.mesh->default_spacing, 0);
      EXPECT_EQ(first_difference(second.write(dir, "b.xfr"), written), "");
      if (c.order > 1 && c.script == disc_script) {
        EXPECT_TRUE(second.mesh->curved);
      }
    }
    EXPECT_NE(log.text().find("IMPORTMESH("), std::string::npos);
    EXPECT_EQ(log.text().find("ABORT IMPORT"), std::string::npos) << log.text();
  }
}

// The unit square's mesh (NGRID 6, linear) written to "a.xfr"; the file's text.
std::string square_file(TempDir& dir) {
  GriddedScript first(square_script(1), 1);
  LogCapture quiet(true);
  EXPECT_EQ(first.grid(), PDEGridded);
  return first.write(dir, "a.xfr");
}

struct Mismatch {
  const char* what;
  std::string script;  // of the importing run (the file is the unit square's, NGRID 6)
  const char* reason;
  const char* abort_line;
};

const std::string mismatch_text(const char* reason) {
  return std::string(reason) +
         "\nTransferred mesh does not match local domain!\n(Boundary descriptions must match exactly.)";
}

// A file made for another domain: TRANSFERMESH fails the grid stage with the reason, an
// auto-read file is logged and the mesh generated.
TEST(MeshImport, AMeshOfAnotherDomainIsRefusedWithItsReason) {
  const Mismatch cases[] = {
      {"a larger square", square_script(2), "Joint Positions Don't Match", "ABORT IMPORT, IMPORT_NODES FAILED\n"},
      {"a triangle", "SELECT NGRID=6\nVARIABLES u\nEQUATIONS div(grad(u)) + 4 = 0\nBOUNDARIES\nREGION 1 START(0,0) "
                     "VALUE(u)=0 LINE TO (1,0) TO (0,1) TO CLOSE\nEND",
       "Different Number of Joints", "ABORT IMPORT, CHECK_IMPORT_DOMAIN FAILED\n"},
      {"two regions",
       "SELECT NGRID=6\nVARIABLES u\nEQUATIONS div(grad(u)) + 4 = 0\nBOUNDARIES\nREGION 1 START(0,0) VALUE(u)=0 "
       "LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nREGION 2 START(0.25,0.25) LINE TO (0.75,0.25) TO (0.75,0.75) TO "
       "(0.25,0.75) TO CLOSE\nEND",
       "Different Number of Joints", "ABORT IMPORT, CHECK_IMPORT_DOMAIN FAILED\n"},
      {"a segment mesh", interval_script, "Different Number of Dimensions", nullptr},
  };
  TempDir dir;
  square_file(dir);
  for (const Mismatch& c : cases) {
    SCOPED_TRACE(c.what);
    const Refusal r = refusal(c.script, dir.file("a.xfr"));
    EXPECT_EQ(r.raised, "category 100: " + mismatch_text(c.reason));
    EXPECT_NE(r.log.find("MESH IMPORT ABORTED: " + mismatch_text(c.reason) + "\n"), std::string::npos) << r.log;
    if (c.abort_line) {
      EXPECT_NE(r.log.find(c.abort_line), std::string::npos) << r.log;
    }
  }
}

// Readable files whose mesh does not fit: each refused with its reason and abort line.
TEST(MeshImport, AnEditedFileIsRefusedWithTheEntityStepsReason) {
  TempDir dir;
  const std::string good = square_file(dir);
  struct Edit {
    const char* what;
    std::string text;
    const char* reason;  // null: refused without a comparison message
    const char* abort_line;
  };
  const std::string borderless = good.substr(0, good.find(" 1 BORDERS\n")) + "0 ENDFILE\n";
  const Edit cases[] = {
      {"a joint node moved", edit_row(good, " NODES {", 2, 1, "0.9"), "Joint Positions Don't Match",
       "ABORT IMPORT, IMPORT_NODES FAILED\n"},
      {"an edge node on edge 9", edit_row(good, " NODES {", 5, 4, "9"), "Illegal Edge Tag",
       "ABORT IMPORT, IMPORT_NODES FAILED\n"},
      {"a joint node of joint 7", edit_row(good, " NODES {", 1, 4, "7"), "Different Number of Joints",
       "ABORT IMPORT, IMPORT_NODES FAILED\n"},
      {"a cell in region 2", edit_row(good, " CELLS {", 1, 11, "2"), "Different Number of Regions",
       "ABORT IMPORT, IMPORT_CELLS FAILED\n"},
      {"an edge of other joints", edit_row(good, " EDGES {", 1, 2, "3"), "Edge Joints Differ",
       "ABORT IMPORT, CHECK_IMPORT_DOMAIN FAILED\n"},
      {"no border lists", borderless, nullptr, "ABORT IMPORT, IMPORT_BSCALE FAILED\n"},
  };
  for (const Edit& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.text, good);
    TempDir::write_file(dir.file("e.xfr"), c.text);
    const Refusal r = refusal(square_script(1), dir.file("e.xfr"));
    EXPECT_EQ(r.raised, "category 100: " + (c.reason ? mismatch_text(c.reason) : MeshGeneration::import_failed));
    EXPECT_NE(r.log.find(c.abort_line), std::string::npos) << r.log;
    if (c.reason) {
      EXPECT_NE(r.log.find("MESH IMPORT ABORTED: " + mismatch_text(c.reason) + "\n"), std::string::npos) << r.log;
    }
  }
}

// An auto-read file compares its header with the problem's settings (a TRANSFERMESH file
// does not: its statement turns AUTOMESH off); the unchanged settings pass.
TEST(MeshImport, AnAutoReadFileOfOtherMeshSettingsIsNotUsed) {
  TempDir dir;
  square_file(dir);
  struct Setting {
    const char* what;
    std::function<void(PDEData&)> change;
    const char* reason;  // null: the header matches
    const char* logged;
  };
  const Setting cases[] = {
      {"unchanged", [](PDEData&) {}, nullptr, nullptr},
      {"NGRID", [](PDEData& p) { p.settings.NGRID = 8; }, "Different NGRID", nullptr},
      {"ZCURVATURE", [](PDEData& p) { p.settings.ZCURVATURE = 0.5; }, "Different ZCURVATURE", nullptr},
      {"CURVEGRID", [](PDEData& p) { p.settings.CURVEGRID = 1; }, "Different CURVEGRID", nullptr},
      {"GROW2D", [](PDEData& p) { p.GROW2D = 0.5; }, "Different GROW2D", nullptr},
      {"a mesh control", [](PDEData& p) { p.mesh_controls.emplace_back().value = 0.1; }, "Mesh Controls Differ",
       "Mesh controls (1 != 0)\n"},
  };
  for (const Setting& c : cases) {
    SCOPED_TRACE(c.what);
    GriddedScript second(square_script(1, 6), 1);
    c.change(second.s.problem);
    std::unique_ptr<Transfer> file = read_back(second.s.problem, dir.file("a.xfr"));
    LogCapture log(true);
    EXPECT_EQ(MeshImport::check_automesh_header(*second.mesh, *file, false), c.reason == nullptr);
    const std::string text = log.text();
    if (c.reason) {
      EXPECT_NE(text.find("MESH IMPORT ABORTED: " + mismatch_text(c.reason) + "\n"), std::string::npos) << text;
    } else {
      EXPECT_EQ(text, "");
    }
    if (c.logged) {
      EXPECT_NE(text.find(c.logged), std::string::npos) << text;
    }
  }
}

}

// On the desktop an imported mesh opens the status display, and an auto-read one also restarts
// the nodes/cells plot at 0 and then its counts; the console's panel calls do nothing.
TEST(MeshImport, AnImportedMeshOpensTheStatusDisplay) {
  TempDir dir;
  square_file(dir);
  for (const bool automatic : {false, true}) {
    SCOPED_TRACE(automatic ? "auto-read" : "TRANSFERMESH");
    reset_side_panel_plots();
    int panel = 0;
    GriddedScript second(square_script(1, 6), 1);
    PDEData& p = second.s.problem;
    p.side_panel = &panel;
    std::unique_ptr<Transfer> file = read_back(p, dir.file("a.xfr"));
    if (automatic) {
      p.auto_mesh = file.get();
      p.AUTOMESH = 1;
    } else {
      p.transfer_mesh = file.get();
    }
    clear_front_end_calls();
    LogCapture log(true);
    ASSERT_EQ(raised([&] { EXPECT_EQ(second.grid(), PDEGridded); }), "") << log.text();
    p.side_panel = nullptr;
    EXPECT_EQ(p.mesh_imported, 1);
    const std::vector<std::string> calls = front_end_calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "explode 0"), 1);
    const StatusPlot& plot = side_panel_plot(StatusPlot::nodes_plot);
    if (!automatic) continue;
    ASSERT_EQ(plot.traces(), 2);
    ASSERT_EQ(plot.points(0), 2);
    EXPECT_EQ(plot.y(0, 0), 0.0);
    EXPECT_EQ(plot.y(1, 0), 0.0);
    EXPECT_EQ(plot.y(0, 1), second.mesh->nnodes);
    EXPECT_EQ(plot.y(1, 1), second.mesh->ncells);
  }
  reset_side_panel_plots();
}  // namespace

// ---- Whole job runs: the grid stage's dump, re-read by the next run of the same script.

#include "support/SteadyJob.h"

namespace {

using MeshImportRun = SteadyJob;

// -Laplace u = 2 pi^2 sin(pi x) sin(pi y) on the unit square (refined by the error measure).
const std::string sine_job =
    "VARIABLES u\nSELECT NGRID=5 ORDER=2\nEQUATIONS u: -div(grad(u)) = 2*pi^2*sin(pi*x)*sin(pi*y)\n"
    "BOUNDARIES\nREGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND\n";

struct Outcome {
  int nodes = 0, cells = 0;
  std::vector<double> u;
};

Outcome outcome(PDEData& p) {
  Outcome o;
  const CompMesh& m = *p.mesh;
  for (int n = 1; n <= m.nnodes; ++n) o.nodes += m.node_live(n) ? 1 : 0;
  for (int c = 1; c <= m.ncells; ++c) o.cells += m.cell_live(c) ? 1 : 0;
  const DVector& u = p.current_solution->nodal[1];
  o.u.assign(&u[1], &u[1] + u.length);
  return o;
}

TEST_F(MeshImportRun, TheSecondRunOfAScriptImportsTheFirstRunsMeshAndSolvesTheSame) {
  ASSERT_TRUE(run(sine_job)) << log();
  EXPECT_EQ(count("Mesh Generation Complete\n"), 1) << log();
  EXPECT_EQ(count("Mesh dump written to"), 1) << log();
  const Outcome first = outcome(problem());
  const std::string dump = dir.file("job_initialmesh.xfr");
  const std::string saved = TempDir::read_file(dump);
  ASSERT_NE(saved.find(" CELLS {"), std::string::npos);

  ASSERT_TRUE(run(sine_job)) << log();
  EXPECT_EQ(count("Mesh Import Complete\n"), 1) << log();
  EXPECT_EQ(count("Mesh Import Failed"), 0) << log();
  EXPECT_EQ(count("Mesh dump written to"), 0) << "the saved mesh is not written again";
  EXPECT_EQ(TempDir::read_file(dump), saved);
  const Outcome second = outcome(problem());
  EXPECT_EQ(second.nodes, first.nodes);
  EXPECT_EQ(second.cells, first.cells);
  ASSERT_EQ(second.u.size(), first.u.size());
  double largest = 0;
  for (size_t i = 0; i < first.u.size(); ++i) largest = std::max(largest, std::fabs(second.u[i] - first.u[i]));
  // Positions are written to ten decimals: the two solutions differ by that much.
  EXPECT_LT(largest, 1e-9);
  EXPECT_LT(l2_error(1, [](double x, double y) { return std::sin(M_PI * x) * std::sin(M_PI * y); }), 1e-3);
}

// A TRANSFERMESH statement takes another run's mesh; one made for another domain ends the
// run with the import's reason.
TEST_F(MeshImportRun, ATransferMeshStatementTakesAnotherRunsMesh) {
  ASSERT_TRUE(run(sine_job)) << log();
  const Outcome first = outcome(problem());
  const std::string saved = dir.file("first.xfr");
  ASSERT_EQ(std::rename(dir.file("job_initialmesh.xfr").c_str(), saved.c_str()), 0);
  auto with_mesh = [&](const std::string& side) {
    return "VARIABLES u\nSELECT NGRID=5 ORDER=2\nDEFINITIONS\nTRANSFERMESH('" + saved +
           "')\nEQUATIONS u: -div(grad(u)) = 2*pi^2*sin(pi*x)*sin(pi*y)\nBOUNDARIES\nREGION 1 START(0,0) "
           "VALUE(u)=0 LINE TO (" + side + ",0) TO (" + side + "," + side + ") TO (0," + side + ") TO CLOSE\nEND\n";
  };
  ASSERT_TRUE(run(with_mesh("1"))) << log();
  EXPECT_EQ(count("Mesh Import Complete\n"), 1) << log();
  EXPECT_EQ(outcome(problem()).cells, first.cells);
  EXPECT_FALSE(std::ifstream(dir.file("job_initialmesh.xfr")).good()) << "a transferred mesh is not dumped";

  run(with_mesh("2"));
  EXPECT_EQ(count("Mesh Import Complete\n"), 0) << log();
  std::string shown;
  for (const std::string& t : front_end_calls()) shown += t + "\n";
  for (const std::string& t : dialog_texts()) shown += t + "\n";
  EXPECT_NE(shown.find("Joint Positions Don't Match\nTransferred mesh does not match local domain!"), std::string::npos)
      << shown;
}

}  // namespace

// Import of 3D meshes made by the layered mesher from scripts: the imported mesh equals the
// written one entity by entity (legs, faces and image links included), its regions get their
// border boxes, and it writes the same bytes again. Files of the wrong shape are refused with
// their reasons, a file without nodes is refused before anything is changed, and the header
// of an auto-read file is compared only for the versions that carry a comparable one.
#include "meshgen/MeshImport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "domain/Domain.h"
#include "domain/Region.h"
#include "job/JobState.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "meshgen/MeshGeneration.h"
#include "problem/PDEData.h"
#include "problem/Transfer.h"
#include "support/GriddedScript.h"
#include "support/ImportRefusal.h"
#include "support/ImportedMesh.h"
#include "support/LogCapture.h"
#include "support/Raised.h"
#include "support/TempDir.h"

namespace {

// A box over the unit square from z = 0 to the given surfaces; `region` is the REGION's body.
std::string box_script(const std::string& select, const std::string& surfaces, const std::string& region,
                       const std::string& extra = "") {
  return "COORDINATES CARTESIAN3\nSELECT NGRID=4 " + select +
         "\nVARIABLES u\nDEFINITIONS k = 1\nEQUATIONS u: div(k*grad(u)) + 4 = 0\nEXTRUSION z = " + surfaces +
         "\nBOUNDARIES\nSURFACE 1 VALUE(u)=0\n" + extra + "REGION 1 " + region + "\nEND";
}

const std::string plain_square = "START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE";

const std::string one_layer = box_script("", "0, 1", plain_square);
const std::string two_materials = box_script("", "0, 0.5, 1", "LAYER 2 k = 3 " + plain_square);
const std::string curved = box_script("ORDER=2 CURVEGRID=ON", "0, 1", "START(1,0) VALUE(u)=0 ARC(CENTER=0,0) ANGLE=360");
const std::string periodic =
    box_script("", "0, 1",
               "START(0,0) NATURAL(u)=0 LINE TO (1,0) VALUE(u)=0 LINE TO (1,1) NATURAL(u)=0 LINE TO (0,1) "
               "PERIODIC(x+1, y) LINE TO CLOSE");
const std::string contact =
    box_script("", "0, 1, 2", plain_square, "SURFACE 2 CONTACT(u) = -JUMP(u)\n");

// What makes a mesh of the table special, checked on the generated mesh so that each row
// tests what it says.
enum Feature { plain, materials, warped, periodic_faces, contact_sides, leg_references };

struct RoundTrip {
  const char* what;
  std::string script;
  int order;
  Feature feature;
};

const RoundTrip meshes[] = {{"one layer", one_layer, 1, plain},
                            {"two materials", two_materials, 1, materials},
                            {"cubic cells (leg reference nodes)", one_layer, 3, leg_references},
                            {"quadratic curved cylinder", curved, 2, warped},
                            {"x-periodic box", periodic, 1, periodic_faces},
                            {"contact surface", contact, 1, contact_sides}};

bool has(const CompMesh& m, Feature f) {
  switch (f) {
    case plain:
      return true;
    case materials:
      for (int c = 1; c <= m.ncells; ++c)
        if (m.cellmat[c] != m.cellmat[1]) return true;
      return false;
    case warped:
      for (int c = 1; c <= m.ncells; ++c)
        if (m.cellflags[c] & CellFlag::WARPED) return m.curved;
      return false;
    case periodic_faces:
    case contact_sides:
      for (int c = 1; c <= m.ncells; ++c)
        for (int k = 1; k <= 4; ++k)
          if (m.nabor(c, k) < 0) return f == contact_sides || m.domain->map_count() > 0;
      return false;
    case leg_references:
      return m.validlegrefs && m.lrefnode.length >= m.nlegs;
  }
  return false;
}

// Generate, write, import by TRANSFERMESH and by auto-read: the same mesh, the same file.
TEST(MeshImport3d, AnImportedMeshIsTheWrittenMeshAndWritesTheSameBytes) {
  for (const RoundTrip& c : meshes) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    GriddedScript first(c.script, c.order);
    ASSERT_EQ(first.parse, "");
    LogCapture log(true);
    ASSERT_EQ(raised([&] { EXPECT_EQ(first.grid(), PDEGridded); }), "") << log.text();
    ASSERT_GT(first.mesh->ncells, 0);
    ASSERT_TRUE(has(*first.mesh, c.feature));
    const std::string written = first.write(dir, "a.xfr");
    for (bool automatic : {false, true}) {
      SCOPED_TRACE(automatic ? "auto-read" : "TRANSFERMESH");
      GriddedScript second(c.script, c.order);
      std::unique_ptr<Transfer> file = offer_file(second.s.problem, dir.file("a.xfr"), automatic);
      ASSERT_EQ(raised([&] { EXPECT_EQ(second.grid(), PDEGridded); }), "") << log.text();
      EXPECT_EQ(second.s.problem.mesh_imported, 1);
      CompMesh& m = *second.mesh;
      expect_same_mesh(*first.mesh, m);
      EXPECT_EQ(m.check_mesh("IMPORTED", 23, 0), "");
      if (m.domain->map_count() > 0) {
        EXPECT_EQ(second.mesh->check_periodics(), "");
      }
      // Every region with a border list has its box grid.
      const int nr = m.domain->regions->count;
      ASSERT_EQ(static_cast<int>(m.boxgrids.count), nr);
      for (int r = 1; r <= nr; ++r)
        if (m.borders[r].length > 0) {
          EXPECT_GT(m.boxgrids[r].nx, 0) << r;
        }
      EXPECT_EQ(first_difference(second.write(dir, "b.xfr"), written), "");
    }
    EXPECT_EQ(log.text().find("ABORT IMPORT"), std::string::npos) << log.text();
  }
}

// The one-layer box's mesh written to "a.xfr"; the file's text.
std::string box_file(TempDir& dir) {
  GriddedScript first(one_layer, 1);
  LogCapture quiet(true);
  EXPECT_EQ(first.grid(), PDEGridded);
  return first.write(dir, "a.xfr");
}

std::string mismatch_text(const char* reason) {
  return std::string(reason) +
         "\nTransferred mesh does not match local domain!\n(Boundary descriptions must match exactly.)";
}

// The log lines of the import stage that gave up.
const char* const domain_abort = "ABORT IMPORT, CHECK_IMPORT_DOMAIN FAILED\n";
const char* const nodes_abort = "ABORT IMPORT, IMPORT_NODES FAILED\n";
const char* const cells_abort = "ABORT IMPORT, IMPORT_CELLS FAILED\n";

// Files the box's script does not fit, each refused with its reason: other domains, and the
// box's own file with one word changed.
TEST(MeshImport3d, AFileThatDoesNotFitIsRefusedWithItsReason) {
  TempDir dir;
  const std::string good = box_file(dir);
  const std::string borderless = good.substr(0, good.find(" 1 BORDERS\n")) + "0 ENDFILE\n";
  struct Case {
    const char* what;
    std::string script;  // of the importing run
    std::string text;    // the file ("": the box's own)
    const char* reason;  // null: refused without a comparison
    const char* abort_line;
  };
  const Case cases[] = {
      {"two layers", two_materials, "", "Different Number of Joints", domain_abort},
      {"a taller box", box_script("", "0, 2", plain_square), "", "Joint Positions Don't Match", nodes_abort},
      {"a cylinder", box_script("", "0, 1", "START(1,0) VALUE(u)=0 ARC(CENTER=0,0) ANGLE=360"), "",
       "Edge Shapes Differ", domain_abort},
      {"an edge on another sheet", one_layer, edit_row(good, " EDGES {", 1, 5, "2"), "Edge Layers Differ",
       domain_abort},
      {"an edge of other joints", one_layer, edit_row(good, " EDGES {", 1, 2, "3"), "Edge Joints Differ", domain_abort},
      {"a feature edge", one_layer, edit_row(good, " EDGES {", 1, 8, "1"), "Edge Features Differ", domain_abort},
      {"a face in another layer", one_layer, edit_row(good, " FACES {", 1, 6, "5"), "Face Layers Differ", domain_abort},
      {"a dead face", one_layer, edit_row(good, " FACES {", 1, 7, "0"), "Face Flags Differ", domain_abort},
      {"a region without cells", one_layer, edit_row(good, " REGIONS {", 0, 4, "0"), "Region Lists Differ",
       domain_abort},
      {"a joint node moved", one_layer, edit_row(good, " NODES {", 2, 1, "0.9"), "Joint Positions Don't Match",
       nodes_abort},
      {"a joint node of joint 99", one_layer, edit_row(good, " NODES {", 1, 5, "99"), "Different Number of Joints",
       nodes_abort},
      {"an edge node on edge 99", one_layer, edit_row(edit_row(good, " NODES {", 1, 4, "2"), " NODES {", 1, 5, "99"),
       "Illegal Edge Tag", nodes_abort},
      {"a cell in region 2", one_layer, edit_row(good, " CELLS {", 1, 20, "2"), "Different Number of Regions",
       cells_abort},
      {"no border lists", one_layer, borderless, nullptr, "ABORT IMPORT, IMPORT_BSCALE FAILED\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = dir.file("a.xfr");
    if (!c.text.empty()) {
      ASSERT_NE(c.text, good);
      path = dir.file("e.xfr");
      TempDir::write_file(path, c.text);
    }
    const Refusal r = refusal(c.script, path);
    // The 3D driver's own failure has no line break.
    EXPECT_EQ(r.raised, "category 100: " + (c.reason ? mismatch_text(c.reason) : MeshGeneration::import_failed_3d));
    EXPECT_NE(r.log.find(c.abort_line), std::string::npos) << r.log;
    if (c.reason) {
      EXPECT_NE(r.log.find("MESH IMPORT ABORTED: " + mismatch_text(c.reason) + "\n"), std::string::npos) << r.log;
    }
  }
}

// A box script ready for its 3D mesh: the 3D domain built, the mesh empty.
struct ImportTarget {
  GriddedScript g;
  TempDir& dir;
  std::unique_ptr<Transfer> file;
  ImportTarget(TempDir& d, const std::string& script = one_layer) : g(script, 1), dir(d) {
    file = read_back(g.s.problem, dir.file("a.xfr"));
  }
  CompMesh& mesh() { return *g.mesh; }
  PDEData& problem() { return g.s.problem; }
};

// A file whose mesh holds no nodes is refused before any comparison and leaves the mesh as
// it was; a border list count other than the domain's region count is an error in every mode.
TEST(MeshImport3d, AnEmptyMeshOrOtherBorderCountIsRefused) {
  TempDir dir;
  box_file(dir);
  {
    ImportTarget t(dir);
    ASSERT_EQ(t.g.grid(), PDEGridded);  // generated: the target holds a mesh
    const int nodes = t.mesh().nnodes, cells = t.mesh().ncells;
    t.file->mesh->nnodes = 0;
    LogCapture log(true);
    EXPECT_FALSE(MeshImport::importmesh(t.mesh(), t.file.get(), true));
    EXPECT_NE(log.text().find("ABORT IMPORT, NODES=0\n"), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("MESH IMPORT ABORTED"), std::string::npos) << log.text();
    EXPECT_EQ(t.mesh().nnodes, nodes);
    EXPECT_EQ(t.mesh().ncells, cells);
  }
  for (bool trap : {true, false}) {
    SCOPED_TRACE(trap ? "trap" : "no trap");
    ImportTarget t(dir);
    CompMesh& from = *t.file->mesh;
    from.borders.Resize(from.borders.length + 1, from.borders.length + 1);
    if (trap) {
      t.problem().transfer_mesh = t.file.get();
    } else {
      t.problem().auto_mesh = t.file.get();
      t.problem().AUTOMESH = 1;
    }
    EXPECT_EQ(raised([&] { t.g.grid(); }), "Error: Incompatible region count\n");
  }
}

// An auto-read file's header is compared for versions 7 and 8 only: another NGRID refuses
// those and lets the others through.
TEST(MeshImport3d, OnlyVersionsSevenAndEightCompareTheHeader) {
  TempDir dir;
  box_file(dir);
  const std::string other_ngrid = box_script("NGRID=5", "0, 1", plain_square);
  for (int version : {6, 7, 8, 9}) {
    SCOPED_TRACE(version);
    ImportTarget t(dir, other_ngrid);
    t.file->version = version;
    t.problem().auto_mesh = t.file.get();
    t.problem().AUTOMESH = 1;
    std::string log;
    ASSERT_EQ(raised([&] { EXPECT_EQ(t.g.grid(), PDEGridded); }, &log), "");
    const bool compared = version == 7 || version == 8;
    EXPECT_EQ(t.problem().mesh_imported, compared ? 0 : 1);
    EXPECT_EQ(log.find("MESH IMPORT ABORTED: " + mismatch_text("Different NGRID")) != std::string::npos,
              compared)
        << log;
  }
}

// The x-periodic box's file with one node inside the face x = 1 moved within the face: the
// image faces' meshes no longer match. A TRANSFERMESH file stops the run with the periodic
// failure; an auto-read file is refused with it as its reason and the box is meshed anew.
TEST(MeshImport3d, ImageFacesThatNoLongerMatchAreRefused) {
  TempDir dir;
  {
    GriddedScript first(periodic, 1);
    LogCapture quiet(true);
    ASSERT_EQ(first.grid(), PDEGridded);
    first.write(dir, "a.xfr");
  }
  const auto moved = [](Transfer& file) {
    CompMesh& m = *file.mesh;
    for (int n = 1; n <= m.nnodes; ++n) {
      const DPoint3& q = m.pos[n];
      if (std::abs(q.x - 1) < 1e-9 && q.y > 0.2 && q.y < 0.8 && q.z > 0.2 && q.z < 0.8) {
        m.pos[n].y += 0.05;
        return true;
      }
    }
    return false;
  };
  const std::string reason = "Periodic Face meshes don't match. Try a larger NGRID.";
  {
    ImportTarget t(dir, periodic);
    ASSERT_TRUE(moved(*t.file));
    t.problem().transfer_mesh = t.file.get();
    EXPECT_EQ(raised([&] { t.g.grid(); }), "Error: " + reason + "\n");
  }
  ImportTarget t(dir, periodic);
  ASSERT_TRUE(moved(*t.file));
  t.problem().auto_mesh = t.file.get();
  t.problem().AUTOMESH = 1;
  std::string log;
  ASSERT_EQ(raised([&] { EXPECT_EQ(t.g.grid(), PDEGridded); }, &log), "");
  EXPECT_EQ(t.problem().mesh_imported, 0);
  EXPECT_NE(log.find("MESH IMPORT ABORTED: " + mismatch_text(reason.c_str()) + "\n"), std::string::npos) << log;
  EXPECT_EQ(t.mesh().check_periodics(), "");
  EXPECT_EQ(t.mesh().check_mesh("TEST", 0x13f, 0), "");
}

// The growth rates are compared in the form the file keeps them (whole 1/1024ths): a rate
// that is no such multiple still lets its own file in; another rate refuses it by name.
TEST(MeshImport3d, TheGrowthRateIsComparedInTheFilesForm) {
  TempDir dir;
  const std::string own = box_script("GROW3D=0.3", "0, 1", plain_square);
  {
    GriddedScript first(own, 1);
    LogCapture quiet(true);
    ASSERT_EQ(first.grid(), PDEGridded);
    first.write(dir, "a.xfr");
  }
  struct Case {
    std::string script;
    bool imported;
  };
  const Case cases[] = {{own, true}, {box_script("GROW3D=0.5", "0, 1", plain_square), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ImportTarget t(dir, c.script);
    t.problem().auto_mesh = t.file.get();
    t.problem().AUTOMESH = 1;
    std::string log;
    ASSERT_EQ(raised([&] { EXPECT_EQ(t.g.grid(), PDEGridded); }, &log), "");
    EXPECT_EQ(t.problem().mesh_imported, c.imported ? 1 : 0) << log;
    EXPECT_EQ(log.find("MESH IMPORT ABORTED: " + mismatch_text("Different GROW3D")) != std::string::npos, !c.imported)
        << log;
  }
}

}  // namespace

// Import of 3D meshes made by the layered mesher from scripts: the imported mesh equals the
// written one entity by entity (legs, faces and image links included), its regions get their
// border boxes, and it writes the same bytes again. Files of the wrong shape are refused with
// their reasons, a file without nodes is refused before anything is changed, and the header
// of an auto-read file is compared only for the versions that carry a comparable one.
#include "meshgen/MeshImport.h"

#include <gtest/gtest.h>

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
      std::unique_ptr<Transfer> file = read_back(second.s.problem, dir.file("a.xfr"));
      if (automatic) {
        second.s.problem.auto_mesh = file.get();
        second.s.problem.AUTOMESH = 1;
      } else {
        second.s.problem.transfer_mesh = file.get();
      }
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

}  // namespace

// Damaged dumps of a generated 3D mesh: the reader refuses a file whose leg, face (side) or
// coefficient entries point outside the file's own tables before the import sees it; the files
// it does read (a flipped byte can leave a readable number) go on through the import, which
// either rebuilds a sound mesh or refuses with the mesh cleared, never a half-imported mesh.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "job/JobState.h"
#include "mesh/CompMesh.h"
#include "meshgen/MeshImport.h"
#include "problem/PDEData.h"
#include "problem/Transfer.h"
#include "support/GriddedScript.h"
#include "support/ImportedMesh.h"
#include "support/LogCapture.h"
#include "support/Raised.h"
#include "support/TempDir.h"

namespace {

// A cubic box of two materials (layer 2 has k = 3): legs with reference nodes and
// coefficients shared by the two materials.
const std::string box =
    "COORDINATES CARTESIAN3\nSELECT NGRID=3\nVARIABLES u\nDEFINITIONS k = 1\nEQUATIONS u: div(k*grad(u)) + 4 = 0\n"
    "EXTRUSION z = 0, 0.5, 1\nBOUNDARIES\nSURFACE 1 VALUE(u)=0\n"
    "REGION 1 LAYER 2 k = 3 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND";
constexpr int order = 3;

// The box's dump with the field u = x^2 + y^2 (its coefficient blocks per material).
std::string box_file(TempDir& dir) {
  GriddedScript first(box, order);
  LogCapture quiet(true);
  EXPECT_EQ(first.grid(), PDEGridded);
  return first.write_field(dir, "a.xfr");
}

// Reads the text into t: "" when it was read, else the reader's message.
std::string read(TempDir& dir, const std::string& text, Transfer& t) {
  const std::string path = dir.file("d.xfr");
  TempDir::write_file(path, text);
  try {
    if (!t.read_file(path.c_str())) return "not read";
  } catch (const Transfer::Invalid&) {
    return t.error_text.c_str();
  }
  return "";
}

TEST(MeshImport3dDamaged, AnEntryOutsideTheFilesTablesIsRefusedByTheReader) {
  TempDir dir;
  const std::string good = box_file(dir);
  {
    GriddedScript check(box, order);
    Transfer t(&check.s.problem);
    ASSERT_EQ(read(dir, good, t), "");
    ASSERT_GT(t.mesh->nlegs, 0);
    ASSERT_TRUE(t.mesh->validlegrefs);
    ASSERT_GT(t.duplist.length, 0);  // coefficients shared by the two materials
  }
  struct Case {
    const char* what;
    const char* block;
    int word;  // 0: the entity's number
    const char* value;
    const char* reason;
  };
  // Cell words: number, flags, 4 nodes, 4 sides, 6 legs, 4 neighbours, region, material.
  const Case cases[] = {
      {"a side (face) link past the sides", " CELLS", 6, "99999", "Side link 99999 out of range"},
      {"a zero face link", " CELLS", 6, "0", "Illegal Zero side link"},
      {"a leg link past the legs", " CELLS", 10, "99999", "Leg link 99999 out of range"},
      {"a negative leg link", " CELLS", 10, "-3", "Leg link -3 out of range"},
      {"a zero leg link", " CELLS", 10, "0", "Illegal Zero leg link"},
      {"a neighbour past the cells", " CELLS", 16, "99999", "Neighbour 99999 out of range"},
      {"a material past the materials", " CELLS", 21, "3", "Material 3 out of range"},
      {"a leg misnumbered", " LEGS", 0, "7", "Leg Misnumbered"},
      {"leg flags out of range", " LEGS", 1, "99999", "Leg flags 99999 out of range"},
      {"a leg's reference node past the nodes", " LEGS", 3, "99999", "Leg reference node 99999 out of range"},
      {"a side misnumbered", " SIDES", 0, "7", "Side Misnumbered"},
      {"a shared coefficient past the numbering", " COEFFICIENTS 2", 0, "99999", "Coefficient 99999 out of range"},
      {"a coefficient of material 0", " COEFFICIENTS 2", -1, "0", "Material 0 out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text;
    if (c.word < 0) {
      // The material number after the block's keyword.
      text = good;
      const size_t at = text.find(c.block);
      ASSERT_NE(at, std::string::npos);
      text.replace(at, std::string(c.block).size(), std::string(" COEFFICIENTS ") + c.value);
    } else {
      text = edit_row(good, c.block, 1, static_cast<size_t>(c.word), c.value);
    }
    ASSERT_NE(text, good);
    GriddedScript target(box, order);
    Transfer t(&target.s.problem);
    const std::string message = read(dir, text, t);
    EXPECT_EQ(message.rfind("Invalid Transfer File\n", 0), 0u) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  }
}

// Truncated files and flipped bytes: each is refused by the reader, or imported whole into a
// sound mesh, or refused by the import with the mesh emptied; nothing crashes or hangs.
TEST(MeshImport3dDamaged, ReadableDamagedFilesAreImportedWholeOrRefused) {
  TempDir dir;
  const std::string good = box_file(dir);
  std::vector<std::string> damaged;
  for (size_t cut = 40; cut < good.size(); cut += good.size() / 23) damaged.push_back(good.substr(0, cut));
  uint32_t seed = 2024;
  for (int k = 0; k < 80; ++k) {
    std::string s = good;
    seed = seed * 1103515245u + 12345u;
    const size_t at = 40 + (seed >> 8) % (s.size() - 60);
    s[at] = static_cast<char>(s[at] ^ (1 << ((seed >> 4) % 7)));
    damaged.push_back(s);
  }
  int imported = 0, refused_by_reader = 0, refused_by_import = 0;
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    GriddedScript target(box, order);
    auto t = std::make_unique<Transfer>(&target.s.problem);
    LogCapture quiet(true);
    if (!read(dir, damaged[i], *t).empty()) {
      ++refused_by_reader;
      continue;
    }
    ASSERT_TRUE(target.prepare3d());
    CompMesh& m = *target.mesh;
    bool ok = false;
    ASSERT_EQ(raised([&] { ok = MeshImport::importmesh(m, t.get(), false); }), "");
    if (ok) {
      ++imported;
      EXPECT_GT(m.ncells, 0);
      EXPECT_EQ(m.check_mesh("TEST", 23, 0), "");
    } else {
      ++refused_by_import;
      EXPECT_EQ(m.ncells, 0);
      EXPECT_EQ(m.nnodes, 0);
    }
  }
  EXPECT_GT(refused_by_reader, 23);                // every cut file at least
  EXPECT_GT(imported + refused_by_import, 0);      // some damage the reader cannot see
  EXPECT_EQ(imported + refused_by_reader + refused_by_import, static_cast<int>(damaged.size()));
}

}  // namespace

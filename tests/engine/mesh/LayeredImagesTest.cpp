// Image faces of meshes the layer mesher makes from scripts: an x-periodic box (shifted, or
// shifted and mirrored in y) and two layers joined by a contact surface. Every coefficient that find_images pairs across an image face
// sits where its partner sits (moved by the periodic map, or in the same place across the
// contact), at every order, the cubic legs' two slots included; an image face whose mesh no
// longer matches its source stops the linking with the NGRID message.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "domain/Domain.h"
#include "domain/Face.h"
#include "domain/Periodic.h"
#include "eval/CellElement.h"
#include "mesh/CompMesh.h"
#include "support/LayeredBuild.h"
#include "support/Raised.h"

namespace {

const char periodic_box[] =
    "COORDINATES CARTESIAN3\nSELECT NGRID = 4\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nEXTRUSION z = 0, 1\n"
    "BOUNDARIES\nREGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) PERIODIC(x+1, y) LINE TO CLOSE\nEND";

// The same box, its wall x = 0 mapped onto x = 1 turned over in y: the map mirrors.
const char mirrored_box[] =
    "COORDINATES CARTESIAN3\nSELECT NGRID = 4\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nEXTRUSION z = 0, 1\n"
    "BOUNDARIES\nREGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) PERIODIC(x+1, 1-y) LINE TO CLOSE\nEND";

const char contact_layers[] =
    "COORDINATES CARTESIAN3\nSELECT NGRID = 4\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\n"
    "EXTRUSION SURFACE 'bottom' z = 0 LAYER 'lower' SURFACE 'contact' z = 1 LAYER 'upper' SURFACE 'top' z = 2\n"
    "BOUNDARIES\nSURFACE 'contact' CONTACT(u) = JUMP(u)\n"
    "REGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND";

// The place of every coefficient of the mesh, from the reference point of its basis entry in
// each cell that holds it (the cells agree on shared coefficients).
std::vector<DPoint3> coefficient_places(CompMesh& M) {
  std::vector<DPoint3> at(static_cast<size_t>(M.meshdof) + 1);
  CellElement e;
  for (int c = 1; c <= M.ncells; ++c) {
    if (!M.cell_live(c)) continue;
    M.load_element(e, c);
    for (int q = 1; q <= e.ncof; ++q) {
      const int a = e.ecofix[q];
      if (a >= 1 && a <= M.meshdof) at[static_cast<size_t>(a)] = e.map_point(M.coefficient_descriptor(q, c, nullptr));
    }
  }
  return at;
}

double gap(const DPoint3& a, const DPoint3& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

struct Generated {
  LayeredBuild b;
  CompMesh* mesh = nullptr;
  Generated(const char* script, int order) : b(script) {
    EXPECT_EQ(b.message, "");
    b.problem().working_order = order;
    EXPECT_EQ(b.drive(), "");
    mesh = b.mesh3.get();
    if (b.problem().has_contact) mesh->split_jumps();
  }
  Domain& domain() { return b.d3(); }
  // The map that links side s to its image (nullptr across a contact); false when s lies on
  // no image face.
  bool image_map(int s, const Periodic*& map) {
    map = nullptr;
    const int d = mesh->sbdid[s];
    if (!mesh->side_live(s) || s > mesh->sideimage.length || mesh->sideimage[s] < 1 || d < 1 ||
        d > domain().faces->count)
      return false;
    const Face& F = (*domain().faces)[d];
    if (F.pimage_map >= 1) {
      map = &domain().maps[F.pimage_map];
      return true;
    }
    return F.jump != 0;
  }
};

}  // namespace

TEST(LayeredImagesTest, PairedCoefficientsSitOnEachOthersImage) {
  Basis::init_tables();
  struct Case {
    const char* name;
    const char* script;
  } cases[] = {{"periodic box", periodic_box}, {"mirrored box", mirrored_box}, {"contact layers", contact_layers}};
  for (const Case& c : cases)
    for (int order : {1, 2, 3}) {
      SCOPED_TRACE(std::string(c.name) + " order " + std::to_string(order));
      Generated g(c.script, order);
      ASSERT_NE(g.mesh, nullptr);
      CompMesh& M = *g.mesh;
      M.build_coefficients();
      const std::vector<DPoint3> at = coefficient_places(M);
      int faces = 0, pairs = 0, bad = 0;
      LVector from, to;
      for (int s = 1; s <= M.nsides; ++s) {
        const Periodic* map = nullptr;
        if (!g.image_map(s, map)) continue;
        ++faces;
        ASSERT_EQ(raised([&] { M.find_images(from, to, s, M.sideimage[s], map); }), "") << "side " << s;
        for (int k = 1; k <= from.length; ++k) {
          const DPoint3 &p = at[static_cast<size_t>(from[k])], &q = at[static_cast<size_t>(to[k])];
          DPoint3 mp = p, mq = q;
          if (map) {
            map->warp_to.apply(mp, p);
            map->warp_to.apply(mq, q);
          }
          const bool sits = map ? gap(mp, q) < 1e-9 || gap(mq, p) < 1e-9 : gap(p, q) < 1e-9;
          if (!sits && ++bad <= 5)
            ADD_FAILURE() << "side " << s << " pairs " << from[k] << " at (" << p.x << "," << p.y << "," << p.z
                          << ") with " << to[k] << " at (" << q.x << "," << q.y << "," << q.z << ")";
          ++pairs;
        }
      }
      EXPECT_GT(faces, 8);
      // Three vertices per face, and at order 3 two slots on each of three legs and one on the face.
      EXPECT_GE(pairs, faces * (order == 3 ? 10 : order == 2 ? 6 : 3));
      EXPECT_EQ(bad, 0);
    }
}

TEST(LayeredImagesTest, AnImageFaceWhoseMeshDiffersStopsTheLinking) {
  struct Case {
    const char* name;
    // Spoils the generated mesh's image face x = 1.
    void (*spoil)(CompMesh&);
    bool counts;  // the log names the two side counts
  } cases[] = {
      {"a node moved in the face",
       [](CompMesh& M) {
         for (int n = 1; n <= M.nnodes; ++n)
           if (M.node_live(n) && std::fabs(M.pos[n].x - 1) < 1e-12 && M.pos[n].y > 0.2 && M.pos[n].y < 0.8 &&
               M.pos[n].z > 0.2 && M.pos[n].z < 0.8) {
             M.pos[n].y += 0.05;
             return;
           }
         ADD_FAILURE() << "no node inside the face";
       },
       false},
      {"one side taken off the face",
       [](CompMesh& M) {
         for (int s = 1; s <= M.nsides; ++s) {
           const int c = M.sidecells(s, 1);
           if (!M.side_live(s) || M.sbdid[s] == 0 || c < 1) continue;
           int a, b, d;
           M.face_nodes3(a, b, d, c, M.local_side(c, s));
           if (std::fabs(M.pos[a].x - 1) + std::fabs(M.pos[b].x - 1) + std::fabs(M.pos[d].x - 1) < 1e-12) {
             M.sbdid[s] = 0;
             return;
           }
         }
         ADD_FAILURE() << "no side on the face";
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Generated g(periodic_box, 1);
    ASSERT_NE(g.mesh, nullptr);
    CompMesh& M = *g.mesh;
    ASSERT_EQ(M.check_periodics(), "");
    c.spoil(M);
    std::string log;
    EXPECT_EQ(raised([&] { M.map_3d_periodics(); }, &log),
              "Error: Periodic Face meshes don't match. Try a larger NGRID.\n");
    EXPECT_EQ(log.find("IMAGE FACES ") != std::string::npos, c.counts) << log;
  }
}

// A node of an image face moved off the place of its partner: the coefficients of the sides
// around it have no partners any more, on the periodic wall (through the map) and on the
// contact (in place) alike, and the periodic check finds the broken link.
TEST(LayeredImagesTest, AMovedImageNodeBreaksThePairing) {
  Basis::init_tables();
  struct Case {
    const char* name;
    const char* script;
    bool periodic;
  } cases[] = {{"periodic box", periodic_box, true}, {"contact layers", contact_layers, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Generated g(c.script, 1);
    ASSERT_NE(g.mesh, nullptr);
    CompMesh& M = *g.mesh;
    M.build_coefficients();
    if (c.periodic) {
      ASSERT_EQ(M.check_periodics(), "");
    }
    // The first side on an image face, and one node of its mate's face.
    int s = 0;
    const Periodic* map = nullptr;
    for (int k = 1; k <= M.nsides && s == 0; ++k)
      if (g.image_map(k, map)) s = k;
    ASSERT_NE(s, 0);
    const int t = M.sideimage[s];
    LVector from, to;
    ASSERT_EQ(raised([&] { M.find_images(from, to, s, t, map); }), "");
    EXPECT_GE(from.length, 3);
    const int cell = M.sidecells(t, 1);
    int a = 0, b = 0, d = 0;
    M.face_nodes3(a, b, d, cell, M.local_side(cell, t));
    // Along the face: the wall x = const keeps its x, the contact z = 1 its z.
    if (c.periodic)
      M.pos[a].y += 0.01;
    else
      M.pos[a].x += 0.01;
    EXPECT_EQ(raised([&] { M.find_images(from, to, s, t, map); }),
              "category 100: Failed Periodic/Jump Image Match");
    if (c.periodic) {
      EXPECT_NE(M.check_periodics().find("Garbled Periodic Image"), std::string::npos);
    }
  }
}

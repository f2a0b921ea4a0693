// Periodic boundaries on meshes the grid driver makes from scripts: the image edge's nodes are
// the mapped source nodes (in the image's own direction), every boundary side of the image
// edge is linked to the source side it maps from, the links are mutual and pass the mesh
// checks; broken edge lists and links are refused with their texts. In 3D, the faces x = 0
// and x = 1 of a Kuhn cube are linked face by face with paired leg references.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "domain/Periodic.h"
#include "job/Control.h"
#include "job/JobState.h"
#include "mesh/CompMesh.h"
#include "meshgen/MeshGeneration.h"
#include "problem/PDEData.h"
#include "support/DomainRecords.h"
#include "support/GriddedScript.h"
#include "support/LogCapture.h"
#include "support/MeshFixtures.h"
#include "support/Raised.h"

namespace {

// The unit square, its sides in the order bottom, right, top, left; `clauses` go before the
// LINE TO of the side with that number (empty: none).
std::string square(const std::string (&clauses)[4], int ngrid = 5) {
  const char* corners[4] = {"(1,0)", "(1,1)", "(0,1)", "CLOSE"};
  std::string s = "SELECT NGRID=" + std::to_string(ngrid) +
                  "\nVARIABLES u\nEQUATIONS div(grad(u)) + 4 = 0\nBOUNDARIES\nREGION 1 START(0,0) VALUE(u)=0";
  for (int k = 0; k < 4; ++k) s += " " + clauses[k] + " LINE TO " + corners[k];
  return s + "\nEND";
}

// A script meshed by the 2D grid driver, the periodic maps evaluated as the grid stage does.
struct PeriodicGrid {
  GriddedScript g;
  std::unique_ptr<PDEData> slot;  // the evaluator's problem slot (not owning)
  std::string error;
  int state = 0;
  explicit PeriodicGrid(const std::string& script) : g(script, 1) {
    EXPECT_EQ(g.parse, "");
    slot.reset(&g.s.problem);
    g.s.problem.handle = &slot;
    Control::bind_evaluator(&g.s.problem);
    error = raised([&] { state = g.grid(); });
  }
  ~PeriodicGrid() { (void)slot.release(); }
  CompMesh& mesh() { return *g.mesh; }
  Domain& domain() { return *g.s.problem.domain; }
  Periodic& map() { return domain().maps[1]; }
  // The domain edge that runs between the two joint positions.
  int edge_between(const DPoint3& a, const DPoint3& b) {
    const EdgeList& edges = *domain().edges;
    auto at = [&](int j, const DPoint3& p) {
      const DPoint3& q = (*domain().joints)[j].position;
      return std::hypot(p.x - q.x, p.y - q.y) < 1e-12;
    };
    for (int e = 1; e <= edges.count; ++e)
      if (edges[e].alive() && at(edges[e].start, a) && at(edges[e].end, b)) return e;
    return 0;
  }
};

DPoint3 mapped(const Periodic& map, const DPoint3& p) {
  DPoint3 r;
  map.warp_to.apply(r, p);
  return r;
}

double gap(const DPoint3& a, const DPoint3& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

// Every live boundary side on the image edge is linked to a side on the source edge whose ends
// map onto its ends; the cells hold each other negated. The number of linked image sides.
int checked_links(PeriodicGrid& p, int source, int image) {
  CompMesh& M = p.mesh();
  const Periodic& map = p.map();
  const double fuzz = 10 * p.domain().tolerances.fuzz;
  int linked = 0;
  for (int s = 1; s <= M.nsides; ++s) {
    if (!M.side_live(s) || M.sidekind[s] != EntityKind::Edge || M.sbdid[s] != image) continue;
    SCOPED_TRACE("side " + std::to_string(s));
    const int t = M.sideimage[s];
    EXPECT_GE(t, 1);
    if (t < 1) continue;
    EXPECT_EQ(M.sideimage[t], s);
    EXPECT_EQ(M.sbdid[t], source);
    int a = 0, b = 0, c = 0, d = 0;
    M.side_endpoints(a, b, s);
    M.side_endpoints(c, d, t);
    const DPoint3 pc = mapped(map, M.pos[c]), pd = mapped(map, M.pos[d]);
    const bool ends = (gap(pc, M.pos[a]) < fuzz && gap(pd, M.pos[b]) < fuzz) ||
                      (gap(pc, M.pos[b]) < fuzz && gap(pd, M.pos[a]) < fuzz);
    EXPECT_TRUE(ends);
    const int h = M.sidecells(s, 1), l = M.sidecells(t, 1);
    EXPECT_EQ(M.sidecells(s, 2), -l);
    EXPECT_EQ(M.sidecells(t, 2), -h);
    EXPECT_EQ(M.nabor(h, M.local_side(h, s)), -l);
    EXPECT_EQ(M.nabor(l, M.local_side(l, t)), -h);
    ++linked;
  }
  return linked;
}

// The image edge's node list is the source's mapped, node for node, in the stated direction.
void expect_mapped_list(PeriodicGrid& p, int source, int image, bool reversed) {
  CompMesh& M = p.mesh();
  const LVector &R = M.enodelist[source], &E = M.enodelist[image];
  ASSERT_EQ(E.length, R.length);
  ASSERT_GT(E.length, 3);
  const int n = E.length;
  for (int k = 1; k <= n; ++k) {
    const int from = R[reversed ? n + 1 - k : k];
    EXPECT_LT(gap(mapped(p.map(), M.pos[from]), M.pos[E[k]]), 1e-12) << "node " << k;
    if (k > 1 && k < n) {
      EXPECT_TRUE(M.is_image_pair(from, E[k]) || !M.keepimages) << "node " << k;
    }
  }
}

}  // namespace

TEST(CompMeshPeriodicTest, TranslatedSidesAreLinkedAndPassTheChecks) {
  // The left side (0,1)->(0,0) maps by x+1 onto the right side, which runs (1,0)->(1,1):
  // the image runs against its source.
  PeriodicGrid p(square({"", "", "", "PERIODIC(x+1, y)"}));
  ASSERT_EQ(p.error, "");
  ASSERT_EQ(p.state, PDEGridded);
  CompMesh& M = p.mesh();
  const int left = p.edge_between({0, 1, 0}, {0, 0, 0}), right = p.edge_between({1, 0, 0}, {1, 1, 0});
  ASSERT_GT(left, 0);
  ASSERT_GT(right, 0);
  EXPECT_EQ(p.map().edgepairs.lookup(left), right);
  expect_mapped_list(p, left, right, true);
  const int links = checked_links(p, left, right);
  EXPECT_EQ(links, M.enodelist[right].length - 1);
  EXPECT_EQ(p.map().fuzz, p.domain().tolerances.fuzz);
  LogCapture log(true);
  EXPECT_EQ(M.check_mesh("PERIODIC", 0x13f | 0x200, 0), "");
  EXPECT_EQ(M.check_periodics(), "");
}

TEST(CompMeshPeriodicTest, FlippedImageRunsWithItsSource) {
  // Shifted by one and flipped upside down, the left side (0,1)->(0,0) lands on the right side
  // (1,0)->(1,1) in its own direction; the two cells see their sides the same way round.
  PeriodicGrid p(square({"", "", "", "PERIODIC(x+1, 1-y)"}));
  ASSERT_EQ(p.error, "");
  ASSERT_EQ(p.state, PDEGridded);
  const int left = p.edge_between({0, 1, 0}, {0, 0, 0}), right = p.edge_between({1, 0, 0}, {1, 1, 0});
  ASSERT_GT(left, 0);
  ASSERT_GT(right, 0);
  expect_mapped_list(p, left, right, false);
  EXPECT_EQ(checked_links(p, left, right), p.mesh().enodelist[right].length - 1);
  EXPECT_EQ(p.mesh().check_periodics(), "");
}

TEST(CompMeshPeriodicTest, TwoMapsLinkBothPairsOfSides) {
  PeriodicGrid p(square({"PERIODIC(x, y+1)", "", "", "PERIODIC(x+1, y)"}));
  ASSERT_EQ(p.error, "");
  ASSERT_EQ(p.state, PDEGridded);
  CompMesh& M = p.mesh();
  int linked = 0;
  for (int s = 1; s <= M.nsides; ++s)
    if (M.side_live(s) && M.sideimage[s] > 0) ++linked;
  int boundary = 0;
  for (int s = 1; s <= M.nsides; ++s)
    if (M.side_live(s) && M.sidekind[s] == EntityKind::Edge) ++boundary;
  EXPECT_EQ(linked, boundary);  // every boundary side has its image
  EXPECT_EQ(M.check_periodics(), "");
}

TEST(CompMeshPeriodicTest, BrokenImageListsRaiseTheMismatch) {
  struct Case {
    const char* name;
    void (*spoil)(CompMesh&, int source, int image);
    const char* log;
  };
  const Case cases[] = {
      {"one node more", [](CompMesh& M, int, int e) { M.enodelist[e].push(M.enodelist[e][2]); },
       "IMAGE EDGES %d AND %d HAVE DIFFERENT NODE COUNTS (%d,%d)\n"},
      {"node moved off its image",
       [](CompMesh& M, int, int e) {
         M.pos[M.enodelist[e][2]].y += 0.01;
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PeriodicGrid p(square({"", "", "", "PERIODIC(x+1, y)"}));
    ASSERT_EQ(p.error, "");
    const int left = p.edge_between({0, 1, 0}, {0, 0, 0}), right = p.edge_between({1, 0, 0}, {1, 1, 0});
    CompMesh& M = p.mesh();
    c.spoil(M, left, right);
    std::string log;
    EXPECT_EQ(raised([&] { M.map_2d_periodics(); }, &log), "Error: IMAGE LIST MISMATCH\n");
    if (c.log) {
      char line[128];
      snprintf(line, sizeof line, c.log, right, left, M.enodelist[right].length, M.enodelist[left].length);
      EXPECT_NE(log.find(line), std::string::npos) << log;
    }
  }
}

TEST(CompMeshPeriodicTest, DeadSourceEdgeAndInactiveMaps) {
  PeriodicGrid p(square({"", "", "", "PERIODIC(x+1, y)"}));
  ASSERT_EQ(p.error, "");
  CompMesh& M = p.mesh();
  const int left = p.edge_between({0, 1, 0}, {0, 0, 0}), right = p.edge_between({1, 0, 0}, {1, 1, 0});
  // An inactive map neither lays out nor links anything.
  M.sideimage.fill(0);
  M.enodelist[right].length = 0;
  p.map().inactive = 1;
  M.copy_periodics();
  EXPECT_EQ(M.enodelist[right].length, 0);
  M.map_2d_periodics();
  for (int s = 1; s <= M.nsides; ++s) EXPECT_EQ(M.sideimage[s], 0);
  // A live image of a dead source edge.
  p.map().inactive = 0;
  (*p.domain().edges)[left].flags &= ~static_cast<uint32_t>(edge_alive);
  char text[96];
  snprintf(text, sizeof text, "Error: Edge %d Images Dead Edge %d\n", right, left);
  EXPECT_EQ(raised([&] { M.map_2d_periodics(); }), text);
}

TEST(CompMeshPeriodicTest, CheckFindsOneSidedLinks) {
  PeriodicGrid p(square({"", "", "", "PERIODIC(x+1, y)"}));
  ASSERT_EQ(p.error, "");
  CompMesh& M = p.mesh();
  int s = 0;
  for (int k = 1; k <= M.nsides && s == 0; ++k)
    if (M.sideimage[k] > 0) s = k;
  ASSERT_GT(s, 0);
  const int t = M.sideimage[s];
  LogCapture log(true);
  // A side whose image does not point back.
  M.sideimage[t] = 0;
  const std::string side_text = M.check_periodics();
  EXPECT_EQ(side_text.rfind("Garbled Periodic Image " + std::to_string(t) + " at Side " + std::to_string(s) + " (", 0),
            0u)
      << side_text;
  EXPECT_NE(log.text().find("BAD PERIODIC IMAGE FOR SIDE " + std::to_string(s) + "(" + std::to_string(t) + ")!\n"),
            std::string::npos);
  M.sideimage[t] = s;
  // A cell whose image cell does not hold it.
  const int h = M.sidecells(s, 1), l = M.sidecells(t, 1);
  M.nabor(l, M.local_side(l, t)) = 0;
  const std::string cell_text = M.check_periodics();
  EXPECT_EQ(cell_text.rfind("Garbled Periodic Image " + std::to_string(l) + " at Cell " + std::to_string(h) + "\n", 0),
            0u)
      << cell_text;
  // Nothing is checked while the mesh carries no images.
  M.imaging = 0;
  EXPECT_EQ(M.check_periodics(), "");
}

namespace {

// The unit cube in 6 n^3 Kuhn tetrahedra; the face x = 0 (face 1) is the source of the face
// x = 1 (face 2) under the shift by one in x, whose triangles are the source's shifted.
struct PeriodicCube : DomainRecords {
  PDEData pde;
  CompMesh mesh{&pde};
  int source = 0, image = 0;
  explicit PeriodicCube(int n) {
    domain.dimension = 3;
    domain.tolerances.fuzz = 1e-9;
    mesh.domain = &domain;
    fill_kuhn_cube(mesh, n);
    mesh.set_basis(3, 1, 1);
    mesh.resolve_nabors3(0);
    mesh.build_side_lists(false);
    mesh.build_leg_lists(true);
    source = faces.add_face(surface_face);
    image = faces.add_face(surface_face);
    faces[image].pimage = source;
    faces[image].pimage_map = periodic_list::one_more(domain.maps);
    Periodic& map = domain.maps[1];
    map.warp_to.identity();
    map.warp_to.m[0][3] = 1;
    map.warp_from.identity();
    map.warp_from.m[0][3] = -1;
    map.facepairs.insert(source, image);
    for (int s = 1; s <= mesh.nsides; ++s) {
      const double x = on_plane(s);
      if (x == 0 || x == 1) {
        mesh.sidekind[s] = EntityKind::Face;
        mesh.sbdid[s] = x == 0 ? source : image;
      }
    }
  }
  // The x of the plane x = const the side lies in, -1 when it lies in none.
  double on_plane(int s) {
    const int c = mesh.sidecells(s, 1), k = mesh.local_side(c, s);
    int a, b, d;
    mesh.face_nodes3(a, b, d, c, k);
    const double x = mesh.pos[a].x;
    return mesh.pos[b].x == x && mesh.pos[d].x == x ? x : -1;
  }
  int image_sides() {
    int n = 0;
    for (int s = 1; s <= mesh.nsides; ++s) n += mesh.sbdid[s] == image ? 1 : 0;
    return n;
  }
};

}  // namespace

TEST(CompMeshPeriodicTest, CubeFacesAreLinkedWithPairedLegReferences) {
  PeriodicCube q(2);
  CompMesh& M = q.mesh;
  M.map_3d_periodics();
  EXPECT_EQ(q.domain.maps[1].fuzz, 1e-8);
  const Periodic& map = q.domain.maps[1];
  int linked = 0;
  for (int s = 1; s <= M.nsides; ++s) {
    if (M.sbdid[s] != q.image) continue;
    SCOPED_TRACE("side " + std::to_string(s));
    const int t = M.sideimage[s];
    ASSERT_GE(t, 1);
    EXPECT_EQ(M.sbdid[t], q.source);
    EXPECT_EQ(M.sideimage[t], s);
    const int h = M.sidecells(s, 1), l = M.sidecells(t, 1);
    EXPECT_EQ(M.nabor(h, M.local_side(h, s)), -l);
    EXPECT_EQ(M.nabor(l, M.local_side(l, t)), -h);
    // Each leg of the image face refers to the image of its source leg's reference node.
    LVector legs, source_legs;
    M.face_legs(legs, h, M.local_side(h, s));
    M.face_legs(source_legs, l, M.local_side(l, t));
    for (int i = 1; i <= legs.length; ++i) {
      int a = 0, b = 0;
      M.leg_endpoints(a, b, legs[i]);
      int paired = 0;
      for (int j = 1; j <= source_legs.length; ++j) {
        int c = 0, d = 0;
        M.leg_endpoints(c, d, source_legs[j]);
        DPoint3 pc, pd;
        map.warp_to.apply(pc, M.pos[c]);
        map.warp_to.apply(pd, M.pos[d]);
        if ((gap(pc, M.pos[a]) + gap(pd, M.pos[b]) < 1e-12 || gap(pc, M.pos[b]) + gap(pd, M.pos[a]) < 1e-12))
          paired = source_legs[j];
      }
      ASSERT_GT(paired, 0);
      DPoint3 ref;
      map.warp_to.apply(ref, M.pos[M.lrefnode[paired]]);
      EXPECT_LT(gap(ref, M.pos[M.lrefnode[legs[i]]]), 1e-12) << "leg " << legs[i];
    }
    EXPECT_TRUE(M.match_3d_side(s, t));
    EXPECT_TRUE(M.match_3d_side(t, s));
    ++linked;
  }
  EXPECT_EQ(linked, 8);  // two triangles per square of the 2 x 2 face
  EXPECT_EQ(M.check_periodics(), "");
  LogCapture log(true);
  EXPECT_EQ(M.check_mesh("CUBE", 0x13f | 0x200, 0), "") << log.text();
}

TEST(CompMeshPeriodicTest, CubeFacesThatDoNotMatchStopWithTheNgridText) {
  const std::string stop = std::string("Error: ") + CompMesh::face_mesh_mismatch + "\n";
  {
    SCOPED_TRACE("one side more on the image face");
    PeriodicCube q(1);
    int extra = 0;
    for (int s = 1; s <= q.mesh.nsides && extra == 0; ++s)
      if (q.mesh.sbdid[s] == 0) extra = s;
    q.mesh.sidekind[extra] = EntityKind::Face;
    q.mesh.sbdid[extra] = q.image;
    const int n = q.image_sides();
    std::string log;
    EXPECT_EQ(raised([&] { q.mesh.map_3d_periodics(); }, &log), stop);
    char line[128];
    snprintf(line, sizeof line, "IMAGE FACES %d AND %d HAVE DIFFERENT SIDE COUNTS (%d,%d)\n", q.image, q.source, n,
             n - 1);
    EXPECT_NE(log.find(line), std::string::npos) << log;
  }
  {
    SCOPED_TRACE("an image node off the shifted source");
    PeriodicCube q(1);
    q.mesh.pos[2].y += 0.01;  // (1, 0, 0)
    EXPECT_EQ(raised([&] { q.mesh.map_3d_periodics(); }), stop);
  }
}

TEST(CompMeshPeriodicTest, CubeChecksFindHalfLinkedFaces) {
  PeriodicCube q(1);
  CompMesh& M = q.mesh;
  M.map_3d_periodics();
  int s = 0;
  for (int k = 1; k <= M.nsides && s == 0; ++k)
    if (M.sbdid[k] == q.image) s = k;
  const int t = M.sideimage[s];
  ASSERT_GT(t, 0);
  // The side images agree but the cells no longer face each other.
  const int h = M.sidecells(s, 1);
  M.nabor(h, M.local_side(h, s)) = 0;
  EXPECT_FALSE(M.match_3d_side(t, s));
  LogCapture log(true);
  const std::string text = M.check_periodics();
  EXPECT_EQ(text.rfind("Garbled Periodic Image ", 0), 0u) << text;
  // A side on no face is reported in the log.
  M.sbdid[t] = 0;
  EXPECT_FALSE(M.match_3d_side(t, s));
  EXPECT_NE(log.text().find("Periodic Side " + std::to_string(t) + " is not on a Face!\n"), std::string::npos);
  // The diagnostic of a failed match names the sides and the map.
  M.bad_match3(s, t, 1, 0);
  EXPECT_NE(log.text().find("MATCH_3D_IMAGES FAILED! Sides(" + std::to_string(s) + "->" + std::to_string(t) +
                            ") Periodic 1\n"),
            std::string::npos);
  EXPECT_NE(log.text().find("LLegs ("), std::string::npos);
}

TEST(CompMeshPeriodicTest, ASideWithoutAMatchingImageIsRefused) {
  struct Case {
    const char* name;
    // Spoils the pair (side s on the image edge, its mate t); null keeps it whole.
    void (*spoil)(CompMesh&, int s, int t);
    const char* message;
  };
  const Case cases[] = {
      {"whole pair", nullptr, ""},
      // The mate's cell no longer holds it: the mate has no side of its own to pair with.
      {"mate outside its cell", [](CompMesh& M, int, int t) { M.sidecells(t, 1) = M.sidecells(t, 1) == 1 ? 2 : 1; },
       "category 100: Failed Periodic/Jump Image Match"},
      // One end of the mate moved off the image of every node of the side.
      {"mate node moved",
       [](CompMesh& M, int, int t) {
         int a = 0, b = 0;
         M.side_endpoints(a, b, t);
         M.pos[a].y += 0.01;
       },
       "category 100: Failed Periodic/Jump Image Match"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PeriodicGrid p(square({"", "", "", "PERIODIC(x+1, y)"}));
    ASSERT_EQ(p.error, "");
    CompMesh& M = p.mesh();
    const int right = p.edge_between({1, 0, 0}, {1, 1, 0});
    int s = 0;
    for (int k = 1; k <= M.nsides && s == 0; ++k)
      if (M.side_live(k) && M.sidekind[k] == EntityKind::Edge && M.sbdid[k] == right && M.sideimage[k] >= 1) s = k;
    ASSERT_NE(s, 0);
    const int t = M.sideimage[s];
    if (c.spoil) c.spoil(M, s, t);
    LVector from, to;
    EXPECT_EQ(raised([&] { M.find_images(from, to, s, t, &p.map()); }), c.message);
    if (!c.spoil) {
      // Linear cells: the two node pairs of the side.
      EXPECT_EQ(from.length, 2);
      EXPECT_EQ(to.length, 2);
    }
  }
}

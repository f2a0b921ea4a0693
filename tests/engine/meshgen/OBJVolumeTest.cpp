// The volume mesh of an imported OBJ surface: a cube of 12 triangles fills to volume 1 with
// sound tetrahedra and its group's condition on every boundary face; two touching boxes share
// the nodes of their common square and settle its condition by the faces' sets; faces that
// meet make derived edges; damaged surfaces are refused with the object and edge at fault;
// an inside-out surface is turned; spacing induction gives the pairwise answer; refinement
// halves long front sides to their spacings, a shared square alike in both regions; tunnels
// are allowed under TUNNELOBJ.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <tuple>

#include "domain/BCTable.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "mesh/MeshTables.h"
#include "meshgen/FrontMesh.h"
#include "meshgen/NodeFront3d.h"
#include "meshgen/OBJVolume.h"
#include "refine/CoreRefine.h"
#include "support/CompMeshTets.h"
#include "support/OBJBoxes.h"

namespace {

const char one_set[] = "BOUNDARY CONDITIONS\n  'walls' : VALUE(u) = 1\n";

// The unit cube, every side in group "walls" (reversed: wound inside out).
std::string walled_cube(bool reversed = false) {
  OBJBoxes b;
  for (int k = 1; k <= 6; ++k) b.side("cube", "walls", 0, 1, k, reversed);
  return b.text();
}

int face_named(const Domain& D, const char* name) {
  for (int f = 1; f <= D.faces->count; ++f)
    if ((*D.faces)[f].name.compare_text(name) == 0) return f;
  return 0;
}

// The boundary faces of the mesh (sides with one cell) and the tags they carry.
std::multiset<int> boundary_tags(const CompMesh& m) {
  std::multiset<int> tags;
  for (int s = 1; s <= m.nsides; ++s)
    if (m.side_live(s) && m.sidecells(s, 2) == 0) tags.insert(m.sbdid[s]);
  return tags;
}

TEST(OBJVolume, ATwelveTriangleCubeFillsWithSoundTetrahedraUnderItsGroupsCondition) {
  OBJScript s(walled_cube(), one_set);
  ASSERT_EQ(s.gridded->parse, "");
  ASSERT_EQ(s.mesh(), "") << s.log;
  expect_sound_tets(s.m(), 1.0);
  const Domain& D = *s.problem().domain;
  ASSERT_EQ(D.faces->count, 1);
  EXPECT_GT((*D.faces)[1].bcset, 0);
  const std::multiset<int> tags = boundary_tags(s.m());
  EXPECT_EQ(tags.size(), 12u);
  EXPECT_EQ(tags.count(1), tags.size());
}

TEST(OBJVolume, AnInsideOutCubeIsTurnedWithALogLine) {
  OBJScript s(walled_cube(true), one_set);
  ASSERT_EQ(s.mesh(), "") << s.log;
  expect_sound_tets(s.m(), 1.0);
  EXPECT_NE(s.log.find("were turned"), std::string::npos) << s.log;
}

// Two unit boxes touching on x = 1, each listing the common square in a group of its own.
std::string touching_boxes(const std::string& left_group, const std::string& right_group) {
  OBJBoxes b;
  b.box("left", 0, 1, [&](int k) { return k == 2 ? left_group : std::string("outer"); });
  b.box("right", 1, 2, [&](int k) { return k == 1 ? right_group : std::string("outer"); });
  return b.text();
}

TEST(OBJVolume, TwoTouchingBoxesShareTheNodesOfTheirCommonSquare) {
  OBJScript s(touching_boxes("", ""), "BOUNDARY CONDITIONS\n  'outer' : VALUE(u) = 0\n");
  ASSERT_EQ(s.mesh(), "") << s.log;
  expect_sound_tets(s.m(), 2.0);
  const CompMesh& m = s.m();
  std::set<std::tuple<double, double, double>> points;
  double volume[3] = {0, 0, 0};
  for (int n = 1; n <= m.nnodes; ++n) {
    if (!m.node_live(n)) continue;
    EXPECT_TRUE(points.insert({m.pos[n].x, m.pos[n].y, m.pos[n].z}).second) << "node " << n << " duplicated";
    if (std::fabs(m.pos[n].x - 1) > 1e-12) continue;
    // A node on the common square is a corner of tetrahedra of both boxes.
    std::set<int> regions;
    for (int i = 1; i <= m.nodecells[n].length; ++i) regions.insert(m.cellreg[m.nodecells[n][i]]);
    EXPECT_EQ(regions, (std::set<int>{1, 2})) << "node " << n;
  }
  for (int c = 1; c <= m.ncells; ++c)
    if (m.cell_live(c)) volume[m.cellreg[c] == 2 ? 2 : 1] += mesh_volume_of(m, c);
  EXPECT_NEAR(volume[1], 1.0, 1e-12);
  EXPECT_NEAR(volume[2], 1.0, 1e-12);
}

// The common square listed by both boxes under groups a (left) and b (right), either without
// a group name (no condition set): which face each box's tetrahedra give the square, and
// that every face so named holds both boxes.
TEST(OBJVolume, ACommonSquareSettlesItsConditionByTheFacesSets) {
  struct Case {
    const char* left;      // the left box's group of the square ("" none)
    const char* right;
    const char* sets;      // conditions beside "outer"
    bool conflict;
    const char* left_tag;  // the face the left box's tetrahedra give the square
    const char* right_tag;
  } cases[] = {
      {"a", "b", "  'a' : VALUE(u) = 1\n  'b' : VALUE(u) = 2\n", true, "", ""},
      {"a", "b", "  'a' : VALUE(u) = 1\n  'b' : NATURAL(u) = 0\n", true, "", ""},
      {"a", "", "  'a' : VALUE(u) = 1\n", false, "a", "a"},
      {"", "b", "  'b' : VALUE(u) = 2\n", false, "b", "b"},
      {"a", "b", "  'a' : VALUE(u) = 1\n  'b' : VALUE(u) = 1\n", false, "a", "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.left) + "|" + c.right + "|" + c.sets);
    OBJScript s(touching_boxes(c.left, c.right), std::string("BOUNDARY CONDITIONS\n  'outer' : VALUE(u) = 0\n") + c.sets);
    ASSERT_EQ(s.gridded->parse, "");
    const std::string error = s.mesh();
    if (c.conflict) {
      EXPECT_NE(error.find("Conflicting boundary conditions!"), std::string::npos) << error;
      continue;
    }
    ASSERT_EQ(error, "") << s.log;
    const Domain& D = *s.problem().domain;
    const CompMesh& m = s.m();
    std::set<int> left, right;
    for (int t = 1; t <= m.ncells; ++t) {
      if (!m.cell_live(t)) continue;
      for (int k = 1; k <= 4; ++k) {
        int p, q, r;
        m.face_nodes3(p, q, r, t, k);
        if (std::fabs(m.pos[p].x - 1) + std::fabs(m.pos[q].x - 1) + std::fabs(m.pos[r].x - 1) > 1e-12) continue;
        (m.cellreg[t] == 1 ? left : right).insert(m.sbdid_tags(t, k));
      }
    }
    EXPECT_EQ(left, (std::set<int>{face_named(D, c.left_tag)}));
    EXPECT_EQ(right, (std::set<int>{face_named(D, c.right_tag)}));
    for (const int f : {face_named(D, c.left_tag), face_named(D, c.right_tag)}) {
      const Face& F = (*D.faces)[f];
      EXPECT_EQ(std::set<int>({F.regions[0], F.regions[1]}), (std::set<int>{1, 2})) << F.name.c_str();
    }
  }
}

TEST(OBJVolume, ThreeFacesMeetingMakeOneDerivedEdge) {
  OBJBoxes b;
  b.box("cube", 0, 1, [](int k) { return k == 5 ? std::string("floor") : k == 3 ? std::string("front") : std::string("rest"); });
  OBJScript s(b.text(), "BOUNDARY CONDITIONS\n  'floor' : VALUE(u) = 0\n  'front' : VALUE(u) = 0\n  'rest' : VALUE(u) = 0\n");
  ASSERT_EQ(s.mesh(), "") << s.log;
  const Domain& D = *s.problem().domain;
  const CompMesh& m = s.m();
  int three = 0;
  for (int e = 1; e <= D.edges->count; ++e)
    if ((*D.edges)[e].faces.length == 3) three = e;
  ASSERT_GT(three, 0);
  int corners = 0;
  for (int n = 1; n <= m.nnodes; ++n) {
    if (!m.node_live(n)) continue;
    const DPoint3& p = m.pos[n];
    // The floor (z = 0) and the front (y = 0) meet the rest at x = 0 and x = 1.
    const bool on_all = std::fabs(p.y) < 1e-12 && std::fabs(p.z) < 1e-12 &&
                        (std::fabs(p.x) < 1e-12 || std::fabs(p.x - 1) < 1e-12);
    if (!on_all) continue;
    ++corners;
    EXPECT_EQ(m.nodekind[n], EntityKind::Edge) << n;
    EXPECT_EQ(m.nbdid[n], three) << n;
  }
  EXPECT_EQ(corners, 2);
}

TEST(OBJVolume, DamagedSurfacesAreRefusedWithTheObjectAndTheEdge) {
  struct Case {
    const char* what;
    std::string obj;
    const char* reason;
  };
  const std::string cube = walled_cube();
  // Without its last triangle the cube is open; with it flipped its winding is mixed; with
  // an extra triangle on one of its edges the edge has three.
  const size_t last = cube.rfind("f ");
  std::string flipped = cube.substr(0, last);
  {
    int a, b, c;
    sscanf(cube.c_str() + last, "f %d %d %d", &a, &b, &c);
    flipped += "f " + std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(b) + "\n";
  }
  const Case cases[] = {
      {"open", cube.substr(0, last), "one triangle only"},
      {"mixed", flipped, "wound both ways"},
      {"fin", cube + "v 0.5 0.5 3\nf 1 2 9\n", "more than two triangles"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OBJScript s(c.obj, one_set);
    const std::string error = s.mesh();
    EXPECT_NE(error.find("Fatal error in OBJ data connectivity"), std::string::npos) << error;
    EXPECT_NE(error.find("Object \"cube\": the edge from vertex "), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

// A front of scattered nodes with scattered spacings, for the induction.
struct ScatteredFront {
  PDEData pde;
  CompMesh target{&pde};
  NodeFront3d mesher{pde, &target, nullptr, 1.0, 4.0};
  void add(const DPoint3& p, double spacing) {
    FrontMesh& F = *mesher.front;
    const int n = F.new_node(p, 0);
    F.node_resize();
    if (F.nodescale.length < F.nnodes) F.nodescale.resize(F.nnodes, std::max(F.nnodes, F.nodelimit));
    F.nodescale[n] = spacing;
  }
};

TEST(OBJVolume, SpacingInductionLimitsGrowthByDistance) {
  ScatteredFront f;
  f.pde.quiet = true;
  f.add({0, 0, 0}, 1);
  f.add({10, 0, 0}, 100);
  f.add({0, 10, 0}, 3.5);
  EXPECT_TRUE(ReadOBJ::induce_scales(f.mesher, 0.3));
  const DVector& s = f.mesher.front->nodescale;
  EXPECT_DOUBLE_EQ(s[1], 1);
  EXPECT_DOUBLE_EQ(s[2], 4);
  EXPECT_DOUBLE_EQ(s[3], 3.5);
  EXPECT_FALSE(ReadOBJ::induce_scales(f.mesher, 0.3));
}

// The binned induction gives what repeated sweeps over every pair give.
TEST(OBJVolume, SpacingInductionAgreesWithSweepsOverEveryPair) {
  for (const double grow : {0.05, 0.3, 2.0}) {
    SCOPED_TRACE(grow);
    ScatteredFront f;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> at(-3, 5), size(0.01, 4);
    std::vector<DPoint3> points;
    std::vector<double> sweep;
    for (int i = 0; i < 400; ++i) {
      const DPoint3 p{at(random), at(random), 0.1 * at(random)};
      const double s = size(random);
      f.add(p, s);
      points.push_back(p);
      sweep.push_back(s);
    }
    for (bool changed = true; changed;) {
      changed = false;
      for (size_t i = 0; i < points.size(); ++i)
        for (size_t j = 0; j < points.size(); ++j) {
          const double limit = DPoint::distance(points[i], points[j]) * grow + sweep[j];
          if (sweep[i] > limit) sweep[i] = limit, changed = true;
        }
    }
    ReadOBJ::induce_scales(f.mesher, grow);
    for (size_t i = 0; i < points.size(); ++i)
      EXPECT_NEAR(f.mesher.front->nodescale[static_cast<int>(i) + 1], sweep[i], 1e-12 * sweep[i]) << i;
  }
}

}  // namespace

namespace {

// The fronts of an OBJ text built up to refinement (regions, check, fronts).
void build_fronts(OBJScript& s) {
  OBJData& record = *s.problem().obj_data;
  ASSERT_TRUE(ReadOBJ::build_regions(record));
  std::string fault;
  ASSERT_TRUE(ReadOBJ::validate_import(record, fault)) << fault;
  ReadOBJ::init_nodefronts(record);
  ReadOBJ::build_frontmeshes(record);
}

// Every front cell has three neighbours that name it back (the front stays closed), and no
// side is longer than 1.5 times the mean spacing of its cell's corners.
void expect_closed_front_within_spacings(const FrontMesh& F) {
  for (int c = 1; c <= F.ncells; ++c) {
    if (!F.cell_live(c)) continue;
    double mean = 0;
    for (int k = 1; k <= 3; ++k) mean += F.nodescale[F.nodix(c, k)] / 3;
    for (int k = 1; k <= 3; ++k) {
      const int n = F.nabor(c, k);
      ASSERT_GT(n, 0) << "cell " << c;
      EXPECT_GT(F.nabor_index(n, c), 0) << "cell " << c << " side " << k;
      const DPoint3 &p = F.pos[F.nodix(c, k % 3 + 1)], &q = F.pos[F.nodix(c, (k + 1) % 3 + 1)];
      EXPECT_LE(DPoint::distance(p, q), 1.5 * mean + 1e-12) << "cell " << c << " side " << k;
    }
  }
}

// The front triangles of F lying in the plane x = x0, as sorted corner triples.
std::set<std::vector<std::tuple<double, double, double>>> triangles_at(const FrontMesh& F, double x0) {
  std::set<std::vector<std::tuple<double, double, double>>> out;
  for (int c = 1; c <= F.ncells; ++c) {
    if (!F.cell_live(c)) continue;
    std::vector<std::tuple<double, double, double>> t;
    for (int k = 1; k <= 3; ++k) {
      const DPoint3& p = F.pos[F.nodix(c, k)];
      t.emplace_back(p.x, p.y, p.z);
    }
    if (std::all_of(t.begin(), t.end(), [&](const auto& p) { return std::fabs(std::get<0>(p) - x0) < 1e-12; })) {
      std::sort(t.begin(), t.end());
      out.insert(t);
    }
  }
  return out;
}

// A tetrahedron whose side A-B (of the two triangles ABC and ABD) is the only one longer
// than 1, every spacing set to 1: a side of 1.6 exceeds 1.5 times the spacing and is halved
// once, in both triangles at one new node; a side of exactly 1.5 is left whole.
TEST(OBJVolume, RefinementSplitsASideAboveOneAndAHalfSpacingsOnly) {
  for (const double ab : {1.6, 1.5}) {
    SCOPED_TRACE(ab);
    const double c = ab / 2, cy = std::sqrt(1 - c * c);
    char text[400];
    std::snprintf(text, sizeof text,
                  "o cube\ng walls\nv 0 0 0\nv %.17g 0 0\nv %.17g %.17g 0\nv %.17g 0 0.5\n"
                  "f 1 3 2\nf 1 2 4\nf 2 3 4\nf 3 1 4\n",
                  ab, c, cy, c);
    OBJScript s(text, one_set);
    ASSERT_EQ(s.gridded->parse, "");
    build_fronts(s);
    OBJData& record = *s.problem().obj_data;
    FrontMesh& F = *record.fronts[0]->front;
    for (int n = 1; n <= F.nnodes; ++n) F.nodescale[n] = 1;
    const bool split = ab > 1.5;
    EXPECT_EQ(ReadOBJ::refine_frontmeshes(record), split ? 1 : 0);
    EXPECT_EQ(F.ncells, split ? 6 : 4);
    EXPECT_EQ(F.nnodes, split ? 5 : 4);
    if (split) {
      EXPECT_NEAR(F.pos[5].x, c, 1e-15);
      EXPECT_EQ(F.pos[5].y, 0.0);
      EXPECT_EQ(F.pos[5].z, 0.0);
    }
    expect_closed_front_within_spacings(F);
  }
}

// A long box [0, 4] x [0, 1] x [0, 1]: its 4 x 1 sides are longer than 1.5 times their
// spacings, so refinement halves them until every side fits; the volume mesh of the refined
// front is sound and holds the box.
TEST(OBJVolume, RefinementHalvesTheLongSidesOfALongBox) {
  OBJBoxes b;
  for (int k = 1; k <= 6; ++k) b.side("cube", "walls", 0, 4, k);
  {
    OBJScript s(b.text(), one_set);
    ASSERT_EQ(s.gridded->parse, "");
    build_fronts(s);
    OBJData& record = *s.problem().obj_data;
    EXPECT_GT(ReadOBJ::refine_frontmeshes(record), 0);
    const FrontMesh& F = *record.fronts[0]->front;
    EXPECT_GT(F.ncells, 12);
    expect_closed_front_within_spacings(F);
    EXPECT_EQ(ReadOBJ::refine_frontmeshes(record), 0) << "a refined front is left as it is";
  }
  OBJScript s(b.text(), one_set);
  s.problem().settings.REFINEOBJ = 1;
  ASSERT_EQ(s.mesh(), "") << s.log;
  expect_sound_tets(s.m(), 4.0);
}

// The nodes and legs of a tetrahedral mesh that carry a face, edge or joint kind without being
// a corner or side of a border triangle (a cell face with no neighbour).
struct StrayKinds {
  int nodes = 0, legs = 0, inner_nodes = 0;
};
StrayKinds stray_kinds(const CompMesh& m) {
  std::set<int> border_nodes;
  std::set<std::pair<int, int>> border_legs;
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    for (int k = 1; k <= 4; ++k) {
      if (m.nabor(c, k) != 0) continue;
      int p = 0, q = 0, r = 0;
      m.face_nodes3(p, q, r, c, k);
      for (int n : {p, q, r}) border_nodes.insert(n);
      for (auto [a, b] : {std::pair{p, q}, std::pair{q, r}, std::pair{r, p}}) border_legs.insert({std::min(a, b), std::max(a, b)});
    }
  }
  auto boundary = [](int kind) { return kind >= EntityKind::Joint && kind <= EntityKind::Face; };
  StrayKinds out;
  for (int n = 1; n <= m.nnodes; ++n) {
    if (!m.node_live(n) || border_nodes.count(n)) continue;
    ++out.inner_nodes;
    if (boundary(m.nodekind[n])) ++out.nodes;
  }
  std::set<int> seen;
  for (int c = 1; m.validlegs && c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    for (int l = 1; l <= 6; ++l) {
      const int leg = m.legix(c, l);
      if (leg < 1 || !seen.insert(leg).second) continue;
      int p = 0, q = 0;
      m.leg_nodes(p, q, c, l);
      if (!border_legs.count({std::min(p, q), std::max(p, q)}) && boundary(m.legkind[leg])) ++out.legs;
    }
  }
  return out;
}

// A box whose six sides are one group holds nodes of that face on several planes: the legs
// and nodes that the volume mesh and its refinement make between them inside the box are no
// face legs or nodes (a split of such a leg would pin the face's condition inside).
TEST(OBJVolume, TheInsideOfABoxGivenAsOneGroupHoldsNoFaceNodeOrLeg) {
  OBJBoxes b;
  for (int k = 1; k <= 6; ++k) b.side("cube", "walls", 0, 4, k);
  OBJScript s(b.text(), one_set);
  s.problem().settings.REFINEOBJ = 1;
  ASSERT_EQ(s.mesh(), "") << s.log;
  CompMesh& m = s.m();
  expect_sound_tets(m, 4.0);
  StrayKinds stray = stray_kinds(m);
  EXPECT_EQ(stray.nodes, 0) << "of " << stray.inner_nodes << " inner nodes";
  EXPECT_EQ(stray.legs, 0);
  // Three rounds of longest-leg splits of every cell.
  for (int round = 1; round <= 3; ++round) {
    const int cells = m.ncells;
    for (int c = 1; c <= cells; ++c)
      if (m.cell_live(c)) CoreRefine::subdivide3(m, c, 0);
  }
  expect_sound_tets(m, 4.0);
  stray = stray_kinds(m);
  EXPECT_GT(stray.inner_nodes, 0);
  EXPECT_EQ(stray.nodes, 0) << "of " << stray.inner_nodes << " inner nodes";
  EXPECT_EQ(stray.legs, 0);
}

// Two boxes touching on x = 4; the right box's spacings are cut to 0.6, and the match of
// the common square passes them to the left box: both fronts halve the square alike, so its
// triangles are the same in both, and the volume mesh shares their nodes.
TEST(OBJVolume, RefinementHalvesACommonSquareInBothRegions) {
  OBJBoxes b;
  b.box("left", 0, 4, [](int) { return std::string("outer"); });
  b.box("right", 4, 5, [](int) { return std::string("outer"); });
  OBJScript s(b.text(), "BOUNDARY CONDITIONS\n  'outer' : VALUE(u) = 0\n");
  ASSERT_EQ(s.gridded->parse, "");
  build_fronts(s);
  OBJData& record = *s.problem().obj_data;
  FrontMesh &L = *record.fronts[0]->front, &R = *record.fronts[1]->front;
  for (int n = 1; n <= R.nnodes; ++n) R.nodescale[n] = 0.6;
  EXPECT_GT(ReadOBJ::refine_frontmeshes(record), 0);
  for (const FrontMesh* F : {&L, &R}) expect_closed_front_within_spacings(*F);
  const auto left = triangles_at(L, 4), right = triangles_at(R, 4);
  EXPECT_GT(left.size(), 2u);
  EXPECT_EQ(left, right);
  // The mesh as the grid driver prepares it for the regions' growth.
  CompMesh& m = s.m();
  m.domain = s.problem().domain;
  m.set_basis(3, 1, 1);
  m.keeptags = 1;
  m.keepscale = 1;
  ReadOBJ::build_compmeshes(record);
  ReadOBJ::build_edges(record);
  std::set<std::tuple<double, double, double>> points;
  for (int n = 1; n <= m.nnodes; ++n)
    if (m.node_live(n)) {
      EXPECT_TRUE(points.insert({m.pos[n].x, m.pos[n].y, m.pos[n].z}).second) << "node " << n;
    }
  double volume = 0;
  for (int c = 1; c <= m.ncells; ++c)
    if (m.cell_live(c)) volume += mesh_volume_of(m, c);
  EXPECT_NEAR(volume, 5.0, 1e-12);
}

}  // namespace


// Tunnels are allowed in the growth of an OBJ region when TUNNELOBJ is on, never in a
// region of any other domain; a thin slab grown with them allowed is still filled exactly.
TEST(OBJVolume, TunnelsAreAllowedInOBJRegionsUnderTheirSelector) {
  for (const int selector : {0, 1}) {
    SCOPED_TRACE(selector);
    OBJBoxes b;
    for (int k = 1; k <= 6; ++k) b.side("slab", "walls", 0, 0.25, k);
    OBJScript s(b.text(), one_set);
    ASSERT_EQ(s.gridded->parse, "");
    s.problem().settings.TUNNELOBJ = static_cast<uint8_t>(selector);
    build_fronts(s);
    OBJData& record = *s.problem().obj_data;
    EXPECT_EQ(record.fronts[0]->tunnel_flag(), selector);
    FrontMesh& F = *record.fronts[0]->front;
    for (int n = 1; n <= F.nnodes; ++n) F.nodescale[n] = 0.125;
    ReadOBJ::refine_frontmeshes(record);
    CompMesh& m = s.m();
    m.domain = s.problem().domain;
    m.set_basis(3, 1, 1);
    m.keeptags = 1;
    m.keepscale = 1;
    ASSERT_EQ(raised([&] { ReadOBJ::build_compmeshes(record); }), "");
    EXPECT_NEAR(mesh_volume(m), 0.25, 1e-12);
    for (int c = 1; c <= m.ncells; ++c) {
      if (m.cell_live(c)) {
        EXPECT_GT(mesh_volume_of(m, c), 0) << "cell " << c;
      }
    }
    // Not an OBJ domain: the selector alone allows nothing.
    PDEData plain;
    plain.settings.TUNNELOBJ = static_cast<uint8_t>(selector);
    CompMesh target(&plain);
    NodeFront3d other(plain, &target, nullptr, 0.5, 4.0);
    EXPECT_EQ(other.tunnel_flag(), 0);
  }
}

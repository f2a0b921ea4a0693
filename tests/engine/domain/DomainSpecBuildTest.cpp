// The 3D domain of parsed layered scripts: counts of joints, edges, faces and bricks, the
// signs of a brick's faces, the sidewall loops, and where the problem record keeps D3.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "domain/Domain.h"
#include "domain/DomainSpec.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "domain/Loop.h"
#include "domain/Region.h"
#include "domain/BCTable.h"
#include "problem/IDRecord.h"
#include "support/LayeredBuild.h"
#include "symbolic/Formulas.h"

namespace {

std::string script3(const std::string& extrusion, const std::string& boundaries) {
  return "COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\n" + extrusion +
         "\nBOUNDARIES\n" + boundaries + "\nEND";
}

const char unit_square[] = "REGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE";

int count_kind(const Domain& d, int kind) {
  int n = 0;
  for (int f = 1; f <= d.faces->count; ++f) n += (*d.faces)[f].kind == kind;
  return n;
}

int count_vlines(const Domain& d) {
  int n = 0;
  for (int e = 1; e <= d.edges->count; ++e) n += (*d.edges)[e].type == vline_edge;
  return n;
}

}  // namespace

TEST(DomainSpecBuild, CountsOfJointsEdgesFacesAndBricks) {
  const struct {
    const char* extrusion;
    const char* boundaries;
    int joints, edges, vlines, faces, surfaces, sidewalls, bricks;
  } cases[] = {
      {"EXTRUSION z = 0, 1", unit_square, 8, 12, 4, 6, 2, 4, 1},
      {"EXTRUSION z = 0, 1, 2", unit_square, 12, 20, 8, 11, 3, 8, 2},
  };
  for (const auto& c : cases) {
    LayeredBuild b(script3(c.extrusion, c.boundaries));
    ASSERT_EQ(b.message, "") << c.extrusion;
    ASSERT_EQ(b.build(), "") << c.extrusion;
    const Domain& d = b.d3();
    EXPECT_EQ(d.joints->count, c.joints) << c.extrusion;
    EXPECT_EQ(d.edges->count, c.edges) << c.extrusion;
    EXPECT_EQ(count_vlines(d), c.vlines) << c.extrusion;
    EXPECT_EQ(d.faces->count, c.faces) << c.extrusion;
    EXPECT_EQ(count_kind(d, surface_face), c.surfaces) << c.extrusion;
    EXPECT_EQ(count_kind(d, sidewall_face), c.sidewalls) << c.extrusion;
    EXPECT_EQ(d.regions->count, c.bricks) << c.extrusion;
    // A solid without holes: V - E + F - C = 1.
    EXPECT_EQ(d.joints->count - d.edges->count + d.faces->count - d.regions->count, 1) << c.extrusion;
    for (int j = 1; j <= d.joints->count; ++j) EXPECT_TRUE((*d.joints)[j].alive) << j;
    for (int f = 1; f <= d.faces->count; ++f) EXPECT_TRUE((*d.faces)[f].alive) << f;
    for (int e = 1; e <= d.edges->count; ++e) EXPECT_TRUE((*d.edges)[e].alive()) << e;
    // D3 belongs to the problem record; the layered record stays the layered domain.
    EXPECT_EQ(b.problem().domain, &d);
    EXPECT_EQ(b.problem().layered_domain, &b.spec());
    EXPECT_EQ(b.problem().region_count, c.bricks);
  }
}

TEST(DomainSpecBuild, TheBrickOfAnExtrudedSquareHasItsSignedFacesAndSidewallLoops) {
  LayeredBuild b(script3("EXTRUSION z = 0, 1", unit_square));
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.build(), "");
  const Domain& d = b.d3();
  DomainSpec& s = b.spec();
  const int bottom = s.sheetfacemap[1][1], top = s.sheetfacemap[2][1];
  ASSERT_GT(bottom, 0);
  ASSERT_GT(top, 0);
  const Region& brick = (*d.regions)[1];
  ASSERT_EQ(brick.faces.length, 6);
  EXPECT_EQ(brick.faces[1], -bottom);
  EXPECT_EQ(brick.faces[2], top);
  EXPECT_EQ((*d.faces)[bottom].regions[1], 1);  // the brick lies above the bottom face
  EXPECT_EQ((*d.faces)[bottom].regions[0], 0);
  EXPECT_EQ((*d.faces)[top].regions[0], 1);  // and below the top face
  EXPECT_EQ((*d.faces)[top].regions[1], 0);
  for (int k = 3; k <= 6; ++k) {
    const int f = std::abs(brick.faces[k]);
    const Face& F = (*d.faces)[f];
    ASSERT_EQ(F.kind, sidewall_face) << f;
    EXPECT_EQ(F.layer, 1);
    // The region on a sidewall's - side lists it positive.
    const int side = brick.faces[k] > 0 ? 0 : 1;
    EXPECT_EQ(F.regions[side], 1) << f;
    EXPECT_EQ(F.regions[1 - side], 0) << f;
    // Its loop: bottom edge, the vertical at its end, the top edge backwards, the vertical
    // at its start backwards; a closed chain.
    ASSERT_EQ(F.loops.length, 1);
    const LVector& loop = (*d.loops)[F.loops[1]].edges;
    ASSERT_EQ(loop.length, 4) << f;
    const Edge& e1 = (*d.edges)[std::abs(loop[1])];
    const Edge& e2 = (*d.edges)[std::abs(loop[2])];
    const Edge& e3 = (*d.edges)[std::abs(loop[3])];
    const Edge& e4 = (*d.edges)[std::abs(loop[4])];
    EXPECT_EQ(e1.sheet, 1);
    EXPECT_EQ(e2.type, vline_edge);
    EXPECT_GT(loop[2], 0);
    EXPECT_EQ(e3.sheet, 2);
    EXPECT_LT(loop[3], 0);
    EXPECT_EQ(e4.type, vline_edge);
    EXPECT_LT(loop[4], 0);
    auto head = [&](int signed_edge) {
      const Edge& e = (*d.edges)[std::abs(signed_edge)];
      return signed_edge > 0 ? e.end : e.start;
    };
    auto tail = [&](int signed_edge) {
      const Edge& e = (*d.edges)[std::abs(signed_edge)];
      return signed_edge > 0 ? e.start : e.end;
    };
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(head(loop[i]), tail(loop[i % 4 + 1])) << f << " " << i;
    EXPECT_EQ((*d.joints)[tail(loop[1])].position.z, 0);
    EXPECT_EQ((*d.joints)[head(loop[2])].position.z, 1);
  }
}

TEST(DomainSpecBuild, MergedVoidAndFixedPointCases) {
  const char outer[] = " START(0,0) LINE TO (4,0) TO (4,4) TO (0,4) TO CLOSE ";
  const char inner[] = " START(1,1) LINE TO (2,1) TO (2,2) TO (1,2) TO CLOSE ";
  const struct {
    const char* name;
    const char* extrusion;
    std::string boundaries;
    int joints, alive_joints, edges, alive_edges, faces, alive_faces, sidewalls;
    std::vector<int> kinds;  // of the bricks
  } cases[] = {
      // Two circles cut in four arcs each: a disc with a hole.
      {"disc with a hole", "EXTRUSION z = 0, 1",
       "REGION 1 START(2,0) ARC(CENTER=0,0) ANGLE=360 START(1,0) ARC(CENTER=0,0) ANGLE=360",
       16, 16, 24, 24, 10, 10, 8, {includereg}},
      // Region 2 is merged in layer 2: surface 3 shares its joints and edges with surface 2,
      // its four edges get no vertical edges and no sidewalls there; its layer-2 brick is
      // void and the face on top of it borders nothing.
      {"merged region", "EXTRUSION z = 0, 1, 2",
       std::string("REGION 1") + outer + "REGION 2 LAYER 2 MERGE" + inner,
       20, 20, 32, 32, 18, 17, 12, {includereg, includereg, includereg, voidreg}},
      // A void layer: its brick is kind 3, the faces around it keep their other side only.
      {"void layer", "EXTRUSION z = 0, 1, 2", std::string("REGION 1 LAYER 2 VOID") + outer,
       12, 8, 20, 12, 11, 6, 8, {includereg, voidreg}},
      // A stepped body: region 2 of layer 1 reaches past the unit square of layer 2. On
      // surface 2 the side x = 1 lies inside region 2 yet bounds layer 2, so it stays a live
      // edge there (a feature line of the sheet) and carries the top of layer 2's sidewall;
      // on surface 1 it is dead. Joints 8 + 8 + 4, edges 10 + 10 + 4 on the sheets and 8 + 4
      // vertical; faces 2 + 2 + 1 on the sheets, 9 sidewalls in layer 1 and 4 in layer 2.
      {"stepped body", "EXTRUSION z = 0, 1, 2",
       std::string("REGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE "
                   "LIMITED REGION 2 LAYER 1 START(0.5,0) LINE TO (1.5,0) TO (1.5,1) TO (0.5,1) TO CLOSE"),
       20, 20, 36, 35, 18, 18, 13, {includereg, includereg, includereg}},
      // The same step upside down: the wide region is in layer 2, the kept edge serves the
      // layer below surface 2, and surface 3's x = 1 is the dead one.
      {"stepped body upside down", "EXTRUSION z = 0, 1, 2",
       std::string("REGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE "
                   "LIMITED REGION 2 LAYER 2 START(0.5,0) LINE TO (1.5,0) TO (1.5,1) TO (0.5,1) TO CLOSE"),
       20, 20, 36, 35, 18, 18, 13, {includereg, includereg, includereg}},
      // A fixed point between the surfaces: an isolated live joint.
      {"fixed 3D point", "EXTRUSION z = 0, 1", std::string("REGION 1") + outer + "NODE POINT (3,3,0.5)",
       9, 9, 12, 12, 6, 6, 4, {includereg}},
  };
  for (const auto& c : cases) {
    LayeredBuild b(script3(c.extrusion, c.boundaries));
    ASSERT_EQ(b.message, "") << c.name;
    ASSERT_EQ(b.build(), "") << c.name;
    const Domain& d = b.d3();
    int alive_j = 0, alive_e = 0, alive_f = 0;
    for (int j = 1; j <= d.joints->count; ++j) alive_j += (*d.joints)[j].alive;
    for (int j = 1; j <= d.edges->count; ++j) alive_e += (*d.edges)[j].alive();
    for (int j = 1; j <= d.faces->count; ++j) alive_f += (*d.faces)[j].alive;
    EXPECT_EQ(d.joints->count, c.joints) << c.name;
    EXPECT_EQ(alive_j, c.alive_joints) << c.name;
    EXPECT_EQ(d.edges->count, c.edges) << c.name;
    EXPECT_EQ(alive_e, c.alive_edges) << c.name;
    EXPECT_EQ(d.faces->count, c.faces) << c.name;
    EXPECT_EQ(alive_f, c.alive_faces) << c.name;
    EXPECT_EQ(count_kind(d, sidewall_face), c.sidewalls) << c.name;
    std::vector<int> kinds;
    for (int r = 1; r <= d.regions->count; ++r) kinds.push_back((*d.regions)[r].kind);
    EXPECT_EQ(kinds, c.kinds) << c.name;
  }
}

TEST(DomainSpecBuild, AMergedRegionSharesTheSheetBelowsJointsAndEdges) {
  LayeredBuild b(script3("EXTRUSION z = 0, 1, 2",
                         "REGION 1 START(0,0) LINE TO (4,0) TO (4,4) TO (0,4) TO CLOSE "
                         "REGION 2 LAYER 2 MERGE START(1,1) LINE TO (2,1) TO (2,2) TO (1,2) TO CLOSE"));
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.build(), "");
  DomainSpec& s = b.spec();
  const Domain& top = s.sheetdomains[3];
  const Domain& mid = s.sheetdomains[2];
  int shared_joints = 0, shared_edges = 0;
  for (int j = 1; j <= top.joints->count; ++j) {
    const int n = s.sheetjointmap[3][j];
    for (int i = 1; i <= mid.joints->count; ++i) shared_joints += s.sheetjointmap[2][i] == n;
  }
  for (int e = 1; e <= top.edges->count; ++e) {
    const int n = s.sheetedgemap[3][e];
    for (int i = 1; i <= mid.edges->count; ++i) shared_edges += s.sheetedgemap[2][i] == n;
  }
  EXPECT_EQ(shared_joints, 4);
  EXPECT_EQ(shared_edges, 4);
  // Layer 2 has no vertical edge at the merged region's corners and no sidewall on its sides.
  const Domain& L = s.layerdomains[2];
  int verticals = 0, walls = 0;
  for (int j = 1; j <= L.joints->count; ++j) verticals += s.vedge[2][j] != 0;
  for (int e = 1; e <= L.edges->count; ++e) walls += s.edgefacemap[2][e] != 0;
  EXPECT_EQ(verticals, 4);
  EXPECT_EQ(walls, 4);
}

TEST(DomainSpecBuild, AZPeriodicExtrusionPairsTheBottomWithTheTop) {
  LayeredBuild b(script3("PERIODIC EXTRUSION z = 0, 1", unit_square));
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.build(), "");
  const Domain& d = b.d3();
  DomainSpec& s = b.spec();
  const int m = s.zperiodic;
  ASSERT_GT(m, 0);
  const int bottom = s.sheetfacemap[1][1], top = s.sheetfacemap[2][1];
  EXPECT_EQ((*d.faces)[top].pmaster, m);
  EXPECT_EQ((*d.faces)[bottom].pimage, top);
  EXPECT_EQ((*d.faces)[bottom].pimage_map, m);
  for (int e = 1; e <= s.sheetdomains[1].edges->count; ++e) {
    const Edge& Eb = (*d.edges)[s.sheetedgemap[1][e]];
    ASSERT_GT(Eb.pimage, 0) << e;
    const Edge& Et = (*d.edges)[Eb.pimage];
    EXPECT_EQ(Et.sheet, 2);
    EXPECT_EQ(Et.base[1], Eb.base[1]);
    EXPECT_TRUE(Eb.flags & edge_periodic);
    const Joint& jb = (*d.joints)[Eb.start];
    EXPECT_EQ(jb.pimage, Et.start);
    EXPECT_EQ((*d.joints)[jb.pimage].position.z, 1);
    EXPECT_EQ((*d.joints)[jb.pimage].position.x, jb.position.x);
  }
}

TEST(DomainSpecBuild, SurfaceAndSidewallConditionsLandOnTheFaces) {
  LayeredBuild b(script3("EXTRUSION z = 0, 1",
                         "REGION 1 SURFACE 2 VALUE(u) = 1 START(0,0) VALUE(u) = 2 LINE TO (1,0) "
                         "NATURAL(u) = 0 LINE TO (1,1) TO (0,1) TO CLOSE"));
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.build(), "");
  const Domain& d = b.d3();
  DomainSpec& s = b.spec();
  const BCTable& table = b.problem().formulas->bcs;
  const int bottom = s.sheetfacemap[1][1], top = s.sheetfacemap[2][1];
  EXPECT_NE(d.find_face_bc(top, 1, table), 0);
  EXPECT_EQ(d.find_face_bc(bottom, 1, table), 0);
  int value_sides = 0, natural_sides = 0;
  for (int f = 1; f <= d.faces->count; ++f) {
    const Face& F = (*d.faces)[f];
    if (F.kind != sidewall_face) continue;
    const int bc = d.find_face_bc(f, 1, table);
    ASSERT_NE(bc, 0) << f;
    // The side along the first base edge carries the VALUE; the other three the NATURAL.
    if (F.base == 1) {
      ++value_sides;
      EXPECT_NE(bc, d.find_face_bc(std::abs((*d.regions)[1].faces[6]), 1, table));
    } else {
      ++natural_sides;
    }
  }
  EXPECT_EQ(value_sides, 1);
  EXPECT_EQ(natural_sides, 3);
}

TEST(DomainSpecBuild, ABricksDefinitionsAreThoseOfItsBaseRegionInItsLayer) {
  LayeredBuild b("COORDINATES CARTESIAN3\nVARIABLES u\nDEFINITIONS k = 1\nEQUATIONS u: div(grad(k*grad(u))) = 0\n"
                 "EXTRUSION z = 0, 1, 2\nBOUNDARIES\nREGION 1 LAYER 2 k = 5 START(0,0) LINE TO (1,0) TO (1,1) "
                 "TO (0,1) TO CLOSE\nEND");
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.build(), "");
  ASSERT_EQ(b.problem().region_count, 2);
  Formulas& f = *b.problem().formulas;
  ASSERT_EQ(b.raised_lock(), "");
  int k = 0;
  for (int p = 1; p <= f.params.count && k == 0; ++p)
    if (const ParamDef* e = f.params.entry(p); e && e->regional) k = p;  // k, the one regional
  ASSERT_GT(k, 0);
  const Domain& d = b.d3();
  for (int r = 1; r <= 2; ++r) {
    const double want = (*d.regions)[r].layer == 2 ? 5 : 1;
    EXPECT_EQ(b.ev.at(f.params.compartment_definition(k, r)), want) << r;
  }
}

TEST(DomainSpecBuild, CrossedSurfacesStopTheBuildAtTheUpperSurface) {
  // Surface 2 lies below surface 1 where x < 0.5: the first sample of the first bottom edge
  // (at 1/32 of its length) finds it, and the build ends at surface 2's statement.
  LayeredBuild b(script3("EXTRUSION z = 0, x - 0.5", unit_square));
  ASSERT_EQ(b.message, "");
  EXPECT_EQ(b.build(),
            "category 100: Line 4 Col 18: Surfaces 1 and 2 are crossed at (0.03125,0)\n"
            "You should split this region into merged and unmerged subregions\n");
}

namespace {

// The gridlock of the unit square's parse: the distance under which surfaces meet.
double square_gridlock() {
  LayeredBuild b(script3("EXTRUSION z = 0, 1", unit_square));
  return b.spec().tolerances.gridlock;
}

std::string number(double x) {
  char text[40];
  snprintf(text, sizeof text, "%.17g", x);
  return text;
}

}  // namespace

TEST(DomainSpecBuild, SurfacesWithinGridlockShareTheirEdges) {
  const double gl = square_gridlock();
  ASSERT_GT(gl, 0);
  const struct {
    double apart;  // in gridlocks
    int shared;    // sheet-2 edges that are sheet-1 edges
  } cases[] = {{0.5, 4}, {2, 0}};
  for (const auto& c : cases) {
    LayeredBuild b(script3("EXTRUSION z = 0, " + number(c.apart * gl), unit_square));
    ASSERT_EQ(b.message, "");
    ASSERT_EQ(b.build(), "") << c.apart;
    DomainSpec& s = b.spec();
    int shared = 0;
    for (int e = 1; e <= s.sheetdomains[2].edges->count; ++e)
      for (int g = 1; g <= s.sheetdomains[1].edges->count; ++g) shared += s.sheetedgemap[2][e] == s.sheetedgemap[1][g];
    EXPECT_EQ(shared, c.shared) << c.apart;
  }
}

TEST(DomainSpecBuild, SurfacesThatPartMidSegmentAreReportedAtTheSample) {
  // The top surface rises off the bottom one along y = 0 as sin(pi x): beyond gridlock from
  // the eleventh of the 31 samples (sin(11 pi/32) > 0.857 > sin(10 pi/32)).
  const double gl = square_gridlock();
  LayeredBuild b(script3("EXTRUSION z = 0, " + number(gl / 0.857) + "*sin(pi*x)", unit_square));
  ASSERT_EQ(b.message, "");
  // Interactive runs pause there and go on; a quiet run stops at the upper surface.
  EXPECT_EQ(b.build(), "");
  LayeredBuild q(script3("EXTRUSION z = 0, " + number(gl / 0.857) + "*sin(pi*x)", unit_square));
  ASSERT_EQ(q.message, "");
  q.problem().quiet = 1;
  EXPECT_EQ(q.build(), "category 100: Line 4 Col 18: Surfaces 1 and 2 merge mid-segment at (0.34375,0)\n");
}

TEST(DomainSpecBuild, EveryBrickHasItsActiveInactiveAndExplicitVariables) {
  LayeredBuild b("COORDINATES CARTESIAN3\nVARIABLES u v w\nEQUATIONS u: div(grad(u)) = 0 "
                 "v: div(grad(v)) = 0 w: div(grad(w)) = 0\nEXTRUSION z = 0, 1, 2\nBOUNDARIES\n"
                 "REGION 1 INACTIVE(v) LAYER 2 INACTIVE(w) EXPLICIT(u) = 1 START(0,0) LINE TO (1,0) "
                 "TO (1,1) TO (0,1) TO CLOSE\nEND");
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.build(), "");
  const Domain& d = b.d3();
  ASSERT_EQ(d.regions->count, 2);
  const auto& active = b.problem().varactive;
  ASSERT_EQ(active.size(), 4u);
  for (int r = 1; r <= 2; ++r) {
    const int layer = (*d.regions)[r].layer;
    // 1 active, 0 inactive (the region's, then the layer's), 2 explicit (set last).
    const int want[] = {layer == 2 ? 2 : 1, 0, layer == 2 ? 0 : 1};
    for (int v = 1; v <= 3; ++v) {
      EXPECT_EQ(active[v][r], want[v - 1]) << "variable " << v << " brick " << r;
      EXPECT_EQ((*d.regions)[r].varactive[v], want[v - 1]) << "variable " << v << " brick " << r;
    }
  }
}

TEST(DomainSpecBuild, EveryBrickTakesTheReconnectionPassesOfItsLayer) {
  // Global SWAP; region 1's layer 2 turns it off and asks for PURGE, which from then on is a
  // global pass too, so region 2 (declared after it, layer 1 only) starts with both.
  LayeredBuild b("COORDINATES CARTESIAN3\nSELECT RECONNECT(SWAP)\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\n"
                 "EXTRUSION z = 0, 1, 2\nBOUNDARIES\n"
                 "REGION 1 LAYER 2 RECONNECT(OFF, PURGE) START(0,0) LINE TO (2,0) TO (2,1) TO (0,1) TO CLOSE\n"
                 "LIMITED REGION 2 LAYER 1 START(0.5,0.25) LINE TO (1.5,0.25) TO (1.5,0.75) TO (0.5,0.75) TO CLOSE\nEND");
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.build(), "");
  const Domain& d = b.d3();
  const auto& passes = b.problem().settings.region_adjust;
  const struct {
    int base, layer, swap, purge;
  } cases[] = {{1, 1, 1, 0}, {1, 2, 0, 1}, {2, 1, 1, 1}};
  for (const auto& c : cases) {
    int brick = 0;
    for (int j = 1; j <= d.regions->count && !brick; ++j)
      if ((*d.regions)[j].base_region == c.base && (*d.regions)[j].layer == c.layer) brick = j;
    ASSERT_GT(brick, 0) << "region " << c.base << " layer " << c.layer;
    ASSERT_TRUE(passes.count(brick)) << "brick " << brick;
    const auto& p = passes.at(brick);
    EXPECT_EQ(p[SelectorSettings::swap_pass], c.swap) << "brick " << brick;
    EXPECT_EQ(p[SelectorSettings::purge_pass], c.purge) << "brick " << brick;
    EXPECT_EQ(p[SelectorSettings::insert_pass], 0) << "brick " << brick;
  }
}

TEST(DomainSpecBuild, AFacePatchTiesTheTopOfALimitedRegionToTheBrickAbove) {
  // Region 2 exists in layer 1 only: on surface 2 its face lies under layer 2's brick of
  // region 1, which only the probes beside its edges can find.
  LayeredBuild b(script3("EXTRUSION z = 0, 1, 2",
                         "REGION 1 START(0,0) LINE TO (4,0) TO (4,4) TO (0,4) TO CLOSE "
                         "LIMITED REGION 2 LAYER 1 START(1,1) LINE TO (2,1) TO (2,2) TO (1,2) TO CLOSE"));
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.build(), "");
  const Domain& d = b.d3();
  DomainSpec& s = b.spec();
  const Domain& sheet2 = s.sheetdomains[2];
  int i2 = 0;
  for (int i = 1; i <= sheet2.regions->count; ++i)
    if ((*sheet2.regions)[i].base_region == 2) i2 = i;
  ASSERT_GT(i2, 0);
  const int F = s.sheetfacemap[2][i2];
  ASSERT_GT(F, 0);
  int upper = 0, lower = 0;
  for (int r = 1; r <= d.regions->count; ++r) {
    const Region& R = (*d.regions)[r];
    if (R.layer == 2 && R.base_region == 1) upper = r;
    if (R.layer == 1 && R.base_region == 2) lower = r;
  }
  ASSERT_GT(upper, 0);
  ASSERT_GT(lower, 0);
  EXPECT_EQ((*d.faces)[F].regions[0], lower);
  EXPECT_EQ((*d.faces)[F].regions[1], upper);
  EXPECT_GT((*d.regions)[upper].faces.find(-F), 0);
  EXPECT_GT((*d.regions)[lower].faces.find(F), 0);
  // Three bricks, all faces alive, no sidewall of region 2 in layer 2.
  EXPECT_EQ(d.regions->count, 3);
  EXPECT_EQ(count_kind(d, sidewall_face), 4 + 4 + 4);
}

TEST(DomainSpecBuild, ALayerEdgeSplitOnTheTopSheetGivesAFiveEdgeSidewallLoop) {
  // A fixed point on surface 2 in the middle of the side y = 0 splits that side there.
  LayeredBuild b(script3("EXTRUSION z = 0, 1", std::string(unit_square) + " NODE POINT (0.5,0,1)"));
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.build(), "");
  const Domain& d = b.d3();
  std::vector<int> lengths;
  for (int f = 1; f <= d.faces->count; ++f) {
    const Face& F = (*d.faces)[f];
    if (F.kind != sidewall_face) continue;
    ASSERT_EQ(F.loops.length, 1);
    lengths.push_back((*d.loops)[F.loops[1]].edges.length);
  }
  std::sort(lengths.begin(), lengths.end());
  EXPECT_EQ(lengths, (std::vector<int>{4, 4, 4, 5}));
  EXPECT_EQ(d.joints->count, 9);
}

TEST(DomainSpecBuild, AStepKeepsTheNarrowLayersSideAliveOnTheSheetBetween) {
  // Layer 1 is 1.5 wide, layer 2 is 1 wide: the side x = 1 of layer 2 lies inside region 2
  // on surface 2 and on surface 1.
  LayeredBuild b(script3("EXTRUSION z = 0, 1, 2",
                         "REGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE "
                         "LIMITED REGION 2 LAYER 1 START(0.5,0) LINE TO (1.5,0) TO (1.5,1) TO (0.5,1) TO CLOSE"));
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.build(), "");
  DomainSpec& s = b.spec();
  const Domain& d = b.d3();
  // The sheet edge at x = 1 (both ends there) of each surface.
  auto side = [&](int surface) {
    const Domain& q = s.sheetdomains[surface];
    for (int e = 1; e <= q.edges->count; ++e) {
      const Edge& E = (*q.edges)[e];
      if ((*q.joints)[E.start].position.x == 1 && (*q.joints)[E.end].position.x == 1) return e;
    }
    return 0;
  };
  const struct {
    int surface;
    bool alive, feature;
    double z;
  } cases[] = {{1, false, false, 0}, {2, true, true, 1}, {3, true, false, 2}};
  for (const auto& c : cases) {
    const int e = side(c.surface);
    ASSERT_GT(e, 0) << c.surface;
    const Edge& E = (*s.sheetdomains[c.surface].edges)[e];
    EXPECT_EQ(E.alive(), c.alive) << c.surface;
    EXPECT_EQ((E.flags & edge_feature) != 0, c.feature) << c.surface;
    if (c.alive) {
      EXPECT_EQ(E.midpoint.z, c.z) << c.surface;
      EXPECT_EQ((*s.sheetdomains[c.surface].joints)[E.start].position.z, c.z) << c.surface;
    }
  }
  // Layer 2's sidewall at x = 1: bottom the kept edge of surface 2, top the edge of surface 3.
  const int bottom = s.sheetedgemap[2][static_cast<size_t>(side(2))];
  const int top = s.sheetedgemap[3][static_cast<size_t>(side(3))];
  int found = 0;
  for (int f = 1; f <= d.faces->count; ++f) {
    const Face& F = (*d.faces)[f];
    if (F.kind != sidewall_face || F.layer != 2 || F.loops.length != 1) continue;
    const LVector& loop = (*d.loops)[F.loops[1]].edges;
    bool has_bottom = false, has_top = false;
    for (int k = 1; k <= loop.length; ++k) {
      has_bottom = has_bottom || std::abs(loop[k]) == bottom;
      has_top = has_top || std::abs(loop[k]) == top;
    }
    if (has_bottom && has_top) {
      ++found;
      EXPECT_EQ(loop.length, 4);
    }
  }
  EXPECT_EQ(found, 1);
}

TEST(DomainSpecBuild, SurfacesApartAtASingleSampleDoNotShareThatEdge) {
  // The top surface stays on the bottom one but for a spike 2 gridlocks high at x = 1/2, which
  // only the middle of the 31 samples along y = 0 and y = 1 sees: those two edges part, the
  // sides x = 0 and x = 1 are still shared.
  const double gl = square_gridlock();
  LayeredBuild b(script3("EXTRUSION z = 0, " + number(2 * gl) + "*max(0, 1 - 64*abs(x - 0.5))", unit_square));
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.build(), "");
  DomainSpec& s = b.spec();
  int shared = 0;
  for (int e = 1; e <= s.sheetdomains[2].edges->count; ++e)
    for (int g = 1; g <= s.sheetdomains[1].edges->count; ++g) shared += s.sheetedgemap[2][e] == s.sheetedgemap[1][g];
  EXPECT_EQ(shared, 2);
}

TEST(DomainSpecBuild, AMergedRegionsSideConditionsLandOnTheEdgesTheSheetsShare) {
  // No sidewall stands on the merged region's sides: their conditions are carried by the
  // edges the two sheets share there, the VALUE side's apart from the NATURAL sides'.
  LayeredBuild b(script3("EXTRUSION z = 0, 1, 2",
                         "REGION 1 START(0,0) LINE TO (4,0) TO (4,4) TO (0,4) TO CLOSE "
                         "REGION 2 LAYER 2 MERGE START(1,1) VALUE(u) = 1 LINE TO (2,1) NATURAL(u) = 0 "
                         "LINE TO (2,2) TO (1,2) TO CLOSE"));
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.build(), "");
  DomainSpec& s = b.spec();
  const Domain& d = b.d3();
  const Domain& top = s.sheetdomains[3];
  const Domain& mid = s.sheetdomains[2];
  int with_set = 0, shared = 0;
  for (int e = 1; e <= top.edges->count; ++e) {
    const int n = s.sheetedgemap[3][e];
    for (int i = 1; i <= mid.edges->count; ++i)
      if (s.sheetedgemap[2][i] == n) {
        ++shared;
        with_set += (*d.edges)[n].bcset != 0;
      }
  }
  EXPECT_EQ(shared, 4);
  EXPECT_EQ(with_set, 4);
  // The VALUE side's set differs from the NATURAL sides' sets.
  std::vector<int> sets;
  for (int e = 1; e <= top.edges->count; ++e) {
    const int n = s.sheetedgemap[3][e];
    for (int i = 1; i <= mid.edges->count; ++i)
      if (s.sheetedgemap[2][i] == n) sets.push_back((*d.edges)[n].bcset);
  }
  std::sort(sets.begin(), sets.end());
  EXPECT_EQ(std::unique(sets.begin(), sets.end()) - sets.begin(), 2);
}

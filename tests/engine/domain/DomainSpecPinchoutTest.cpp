// Pinch-outs: the square (0,4)^2 between two surfaces, both sheets meshed by hand (3 x 3
// nodes). Where the surfaces coincide the layer's region is pinched: the top mesh becomes
// the bottom's node for node and the old top face merges into the bottom face.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "domain/Domain.h"
#include "domain/DomainSpec.h"
#include "domain/Face.h"
#include "domain/BCTable.h"
#include "domain/Region.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "support/LayeredBuild.h"
#include "support/SheetGrid.h"
#include "symbolic/Formulas.h"

namespace {

std::string script(const std::string& top) {
  return "COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nEXTRUSION z = 0, " + top +
         "\nBOUNDARIES\nREGION 1 START(0,0) LINE TO (4,0) TO (4,4) TO (0,4) TO CLOSE\nEND";
}

int node_at(const CompMesh& M, double x, double y) {
  for (int n = 1; n <= M.nnodes; ++n)
    if (M.node_live(n) && std::fabs(M.pos[n].x - x) < 1e-12 && std::fabs(M.pos[n].y - y) < 1e-12) return n;
  return 0;
}

}  // namespace

TEST(DomainSpecPinchout, ARegionOfNoThicknessIsPinchedOut) {
  const struct {
    const char* name;
    const char* top;      // the top surface
    double move;          // the top's edge node at (2,0) moved by this in x
    bool extra;           // the top gets one more interior node at (1,1)
    bool mirror;          // the top's nodes are numbered from the other side (x -> 4 - x)
    int pinched;          // check_pinchouts' count
    int top_nodes;        // live top mesh nodes afterwards
    const char* error;
  } cases[] = {
      {"coinciding", "0", 0, false, false, 1, 9, ""},
      // The same nodes in another order: paired by position, not by number.
      {"mirrored numbering", "0", 0, false, true, 1, 9, ""},
      // Apart by 1.6 at the centre node: a thin layer, not a pinch-out.
      {"bulged", "0.1*x*(4-x)*y*(4-y)", 0, false, false, 0, 9, ""},
      // Off by 0.005, under 5 % of both spacings (0.5 and 0.25): snapped onto the bottom.
      {"snapped", "0", 0.005, false, false, 1, 9, ""},
      // Off by 0.1: no partner.
      {"mismatch", "0", 0.1, false, false, 0, 9,
       "category 100: Line 4 Col 18: Boundary Node Pinchout Mismatch in Layer 1\n(2, 0, 0) cannot merge with "
       "(2.1, 0, 0)\nBoundary nodes must appear in both surfaces 1 and 2\n"},
      // One interior node too many on the top: killed, and the mesh compressed.
      {"extra top node", "0", 0, true, false, 1, 9, ""},
  };
  for (const auto& c : cases) {
    LayeredBuild b(script(c.top));
    ASSERT_EQ(b.message, "") << c.name;
    ASSERT_EQ(b.build(), "") << c.name;
    b.problem().quiet = true;
    DomainSpec& s = b.spec();
    Domain& D3 = b.d3();
    CompMesh bottom(&b.problem()), top(&b.problem());
    sheet_grid(bottom, s.sheetdomains[1], 0, 0.5);
    sheet_grid(top, s.sheetdomains[2], 0, 0.25);
    if (c.mirror) {
      const Domain& Q = s.sheetdomains[2];
      for (int n = 1; n <= top.nnodes; ++n) {
        DPoint3& p = top.pos[n];
        p.x = 4 - p.x;
        if (top.nodekind[n] == EntityKind::Joint) top.nbdid[n] = joint_at(Q, p.x, p.y);
        if (top.nodekind[n] == EntityKind::Edge) top.nbdid[n] = edge_on(Q, p.x, p.y);
      }
      ASSERT_NE(top.pos[1].x, bottom.pos[1].x) << c.name;
    }
    if (c.move != 0) top.pos[node_at(top, 2, 0)].x += c.move;
    if (c.extra) top.new_node(DPoint3{1, 1, 0}, 1);
    s.sheetmeshes.assign(3, nullptr);
    s.sheetmeshes[1] = &bottom;
    s.sheetmeshes[2] = &top;
    const int ft = s.sheetfacemap[2][1], fb = s.sheetfacemap[1][1];
    int pinched = -1;
    const std::string error = raised([&] { pinched = s.check_pinchouts(1, b.ev.evaluator); });
    s.sheetmeshes.clear();
    EXPECT_EQ(error, c.error) << c.name;
    if (*c.error) continue;
    EXPECT_EQ(pinched, c.pinched) << c.name;
    const Region& N = (*s.layerdomains[1].regions)[1];
    EXPECT_EQ(N.kind, c.pinched ? pinchedreg : includereg) << c.name;
    int live = 0;
    for (int n = 1; n <= top.nnodes; ++n) live += top.node_live(n);
    EXPECT_EQ(live, c.top_nodes) << c.name;
    EXPECT_EQ(top.nnodes, c.top_nodes) << c.name;
    if (!c.pinched) {
      EXPECT_EQ(s.sheetfacemap[2][1], ft) << c.name;
      EXPECT_EQ((*D3.faces)[ft].merge, 0) << c.name;
      continue;
    }
    // Node for node: every top cell's corners stand where its bottom cell's do.
    ASSERT_EQ(top.ncells, bottom.ncells) << c.name;
    for (int cell = 1; cell <= top.ncells; ++cell) {
      ASSERT_TRUE(top.cell_live(cell)) << c.name;
      EXPECT_EQ(top.cellreg[cell], 1) << c.name;
      for (int i = 1; i <= 3; ++i) {
        const DPoint3 &p = top.pos[top.nodix(cell, i)], &q = bottom.pos[bottom.nodix(cell, i)];
        EXPECT_EQ(p.x, q.x) << c.name;
        EXPECT_EQ(p.y, q.y) << c.name;
      }
    }
    EXPECT_EQ(top.nodescale[node_at(top, 2, 2)], 0.5) << c.name;
    EXPECT_GT(node_at(top, 2, 0), 0) << c.name;
    // The neighbours are rebuilt: 8 triangles of a 3 x 3 grid share 8 inner sides.
    int links = 0;
    for (int cell = 1; cell <= top.ncells; ++cell)
      for (int i = 1; i <= 3; ++i) links += top.nabor(cell, i) != 0;
    EXPECT_EQ(links, 16) << c.name;
    // One face remains: the brick's references and the top sheet's map go to the bottom one.
    EXPECT_EQ(s.sheetfacemap[2][1], fb) << c.name;
    EXPECT_EQ((*D3.faces)[ft].merge, fb) << c.name;
    const LVector& faces = (*D3.regions)[s.layeregmap[1][1]].faces;
    for (int i = 1; i <= faces.length; ++i) EXPECT_NE(std::abs(faces[i]), ft) << c.name;
    EXPECT_GT(faces.find(fb), 0) << c.name;
    EXPECT_GT(faces.find(-fb), 0) << c.name;
    for (int e = 1; e <= D3.edges->count; ++e) EXPECT_EQ((*D3.edges)[e].faces.find(ft), 0) << c.name;
    for (int j = 1; j <= D3.joints->count; ++j) EXPECT_EQ((*D3.joints)[j].faces.find(ft), 0) << c.name;
    // The second sweep finds nothing more.
    s.sheetmeshes.assign(3, nullptr);
    s.sheetmeshes[1] = &bottom;
    s.sheetmeshes[2] = &top;
    EXPECT_EQ(s.check_pinchouts(1, b.ev.evaluator), 0) << c.name;
    s.sheetmeshes.clear();
  }
}

TEST(DomainSpecPinchout, TheMergedFaceCarriesBothSurfacesConditions) {
  LayeredBuild b("COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nEXTRUSION z = 0, 0\n"
                 "BOUNDARIES\nREGION 1 SURFACE 2 VALUE(u) = 1 START(0,0) LINE TO (4,0) TO (4,4) TO (0,4) TO CLOSE\nEND");
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.build(), "");
  DomainSpec& s = b.spec();
  Domain& D3 = b.d3();
  const BCTable& table = b.problem().formulas->bcs;
  const int fb = s.sheetfacemap[1][1], ft = s.sheetfacemap[2][1];
  ASSERT_EQ(D3.find_face_bc(fb, 1, table), 0);
  ASSERT_NE(D3.find_face_bc(ft, 1, table), 0);
  const int above = (*D3.faces)[ft].regions[1];
  CompMesh bottom(&b.problem()), top(&b.problem());
  sheet_grid(bottom, s.sheetdomains[1], 0, 0.5);
  sheet_grid(top, s.sheetdomains[2], 0, 0.5);
  s.sheetmeshes.assign(3, nullptr);
  s.sheetmeshes[1] = &bottom;
  s.sheetmeshes[2] = &top;
  EXPECT_EQ(s.check_pinchouts(1, b.ev.evaluator), 1);
  s.sheetmeshes.clear();
  EXPECT_EQ((*D3.faces)[fb].bcset, (*D3.faces)[ft].bcset);
  EXPECT_NE(D3.find_face_bc(fb, 1, table), 0);
  // The bottom face now separates what lies below the bottom from what lies above the top.
  EXPECT_EQ((*D3.faces)[fb].regions[1], above);
}

// Aligning shared edges by splitting: the square (0,4)^2 extruded over z = 0, 1, both sheets
// meshed by hand as n x n and m x m grids in one plane, and every sheet edge of the top made
// to coincide with the one below. The coarser edge is split until both lists carry the same
// nodes; a node near its partner is moved onto it; lists that can never meet are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "domain/Edge.h"
#include "domain/Joint.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "support/LayeredBuild.h"
#include "support/SheetGrid.h"

namespace {

const char script[] =
    "COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nEXTRUSION z = 0, 1\n"
    "BOUNDARIES\nREGION 1 START(0,0) LINE TO (4,0) TO (4,4) TO (0,4) TO CLOSE\nEND";

}  // namespace

TEST(DomainSpecSheetSplitAlign, CoincidentEdgesAreSplitUntilTheirNodesAgree) {
  const struct {
    const char* name;
    int bottom, top;   // grid sizes
    bool nudge;        // the top node at (1,0) moved to (1.05,0)
    int nodes;         // each shared list's length afterwards
    bool fails;
  } cases[] = {
      {"halves meet quarters", 2, 4, false, 5, false},
      {"quarters meet halves", 4, 2, false, 5, false},
      {"equal grids", 3, 3, false, 4, false},
      {"a near node is snapped", 2, 4, true, 5, false},
      {"thirds never meet halves", 2, 3, false, 0, true},
  };
  for (const auto& c : cases) {
    LayeredBuild b(script);
    ASSERT_EQ(b.build(), "") << c.name;
    b.problem().quiet = true;
    DomainSpec& s = b.spec();
    Domain &Q1 = s.sheetdomains[1], &Q2 = s.sheetdomains[2];
    CompMesh bottom(&b.problem()), top(&b.problem());
    sheet_grid(bottom, Q1, c.bottom, 4, 0);
    sheet_grid(top, Q2, c.top, 4, 0);
    if (c.nudge) top.pos[2] = DPoint3{1.05, 0, 0};
    // Every top edge coincides with the bottom edge between the same corners.
    for (int j = 1; j <= Q2.edges->count; ++j) {
      const Edge& E = (*Q2.edges)[j];
      const DPoint3 m{(at(Q2, E.start).x + at(Q2, E.end).x) / 2, (at(Q2, E.start).y + at(Q2, E.end).y) / 2, 0};
      s.sheetedgemap[2][static_cast<size_t>(j)] = s.sheetedgemap[1][static_cast<size_t>(edge_on(Q1, m.x, m.y))];
    }
    const int before = bottom.nnodes + top.nnodes;
    s.sheetmeshes.assign(3, nullptr);
    s.sheetmeshes[1] = &bottom;
    s.sheetmeshes[2] = &top;
    const std::string error = raised([&] { s.align_edges(1); });
    s.sheetmeshes.clear();
    if (c.fails) {
      EXPECT_EQ(error.rfind("category 100: ", 0), 0u) << error;
      EXPECT_NE(error.find("Can't Align Edge"), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(error, "") << c.name;
    if (c.bottom == c.top) {
      EXPECT_EQ(bottom.nnodes + top.nnodes, before);
    }
    for (int j = 1; j <= Q2.edges->count; ++j) {
      const Edge& E = (*Q2.edges)[j];
      const DPoint3 m{(at(Q2, E.start).x + at(Q2, E.end).x) / 2, (at(Q2, E.start).y + at(Q2, E.end).y) / 2, 0};
      const LVector &Ls = bottom.enodelist[edge_on(Q1, m.x, m.y)], &Lu = top.enodelist[j];
      ASSERT_EQ(Ls.length, c.nodes) << c.name << " edge " << j;
      ASSERT_EQ(Lu.length, c.nodes) << c.name << " edge " << j;
      for (int k = 1; k <= Ls.length; ++k) {
        const DPoint3 &p = bottom.pos[Ls[k]], &q = top.pos[Lu[k]];
        EXPECT_LT(std::hypot(p.x - q.x, p.y - q.y), 0.01) << c.name << " edge " << j << " node " << k;
        if (k > 1 && k < Ls.length) {
          EXPECT_EQ(bottom.nodekind[Ls[k]], EntityKind::Edge);
          EXPECT_EQ(top.nodekind[Lu[k]], EntityKind::Edge);
        }
      }
    }
    if (c.nudge) {
      // The split made (1,0) on the bottom, within 0.1 of the longer segment: moved exactly.
      const LVector& Ls = bottom.enodelist[edge_on(Q1, 2, 0)];
      EXPECT_EQ(bottom.pos[Ls[2]].x, 1.05);
    }
    // Every cell of both meshes keeps a positive area.
    for (CompMesh* M : {&bottom, &top})
      for (int cell = 1; cell <= M->ncells; ++cell) {
        if (!M->cell_live(cell)) continue;
        const DPoint3 &p = M->pos[M->nodix(cell, 1)], &q = M->pos[M->nodix(cell, 2)], &r = M->pos[M->nodix(cell, 3)];
        EXPECT_GT((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x), 0) << c.name;
      }
  }
}

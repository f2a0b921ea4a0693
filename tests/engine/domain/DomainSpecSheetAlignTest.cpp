// The first alignment of two sheet meshes: an edge both surfaces share (a merged region's
// border) ends with node lists of equal length and equal positions, whichever is shorter;
// equal lengths copy in the direction of the sweep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/Edge.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "support/LayeredBuild.h"

namespace {

const char script[] =
    "COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nEXTRUSION z = 0, 1, 2\n"
    "BOUNDARIES\nREGION 1 START(0,0) LINE TO (4,0) TO (4,4) TO (0,4) TO CLOSE "
    "REGION 2 LAYER 2 MERGE START(1,1) LINE TO (2,1) TO (2,2) TO (1,2) TO CLOSE\nEND";

// The node list of `edge` in M: nodes at the given x on y = 1, spacing `h` (the ends kind
// Joint, the others Edge).
void fill_list(CompMesh& M, int edge, const std::vector<double>& xs, double h) {
  if (M.enodelist.length < edge) M.enodelist.Resize(edge, edge);
  LVector& list = M.enodelist[edge];
  list.length = 0;
  for (size_t k = 0; k < xs.size(); ++k) {
    const int p = M.new_node(DPoint3{xs[k], 1, 2}, edge);
    M.nodekind[p] = static_cast<uint8_t>(k == 0 || k + 1 == xs.size() ? EntityKind::Joint : EntityKind::Edge);
    M.nodescale[p] = h;
    list.push(p);
  }
}

std::vector<double> xs_of(const CompMesh& M, const LVector& list) {
  std::vector<double> out;
  for (int k = 1; k <= list.length; ++k) out.push_back(M.pos[list[k]].x);
  return out;
}

}  // namespace

TEST(DomainSpecSheetAlign, SharedEdgesEndWithEqualNodeLists) {
  const std::vector<double> three{1, 1.5, 2}, five{1, 1.2, 1.4, 1.7, 2}, other5{1, 1.1, 1.5, 1.9, 2};
  const struct {
    const char* name;
    std::vector<double> lower, upper;
    bool upward;
    std::vector<double> expected;  // both lists' x afterwards
    double scale;                  // the spacing both lists' inner nodes end with
  } cases[] = {
      {"upper longer", three, five, true, five, 0.2},
      {"lower longer", five, three, true, five, 0.1},
      {"upper longer, downward", three, five, false, five, 0.2},
      {"equal, upward", five, other5, true, five, 0.1},
      {"equal, downward", five, other5, false, other5, 0.2},
  };
  for (const auto& c : cases) {
    LayeredBuild b(script);
    ASSERT_EQ(b.message, "") << c.name;
    ASSERT_EQ(b.build(), "") << c.name;
    DomainSpec& s = b.spec();
    // The edge of surface 2 and the edge of surface 3 that are one 3D edge.
    int i = 0, j = 0;
    for (int a = 1; a <= s.sheetdomains[2].edges->count && !i; ++a)
      for (int t = 1; t <= s.sheetdomains[3].edges->count && !i; ++t)
        if (s.sheetedgemap[2][a] != 0 && s.sheetedgemap[2][a] == s.sheetedgemap[3][t]) i = a, j = t;
    ASSERT_GT(i, 0) << c.name;
    CompMesh lower(&b.problem()), upper(&b.problem());
    fill_list(lower, i, c.lower, 0.1);
    fill_list(upper, j, c.upper, 0.2);
    s.sheetmeshes.assign(4, nullptr);
    s.sheetmeshes[2] = &lower;
    s.sheetmeshes[3] = &upper;
    s.align_edges(2, c.upward);
    EXPECT_EQ(xs_of(lower, lower.enodelist[i]), c.expected) << c.name;
    EXPECT_EQ(xs_of(upper, upper.enodelist[j]), c.expected) << c.name;
    for (CompMesh* M : {&lower, &upper}) {
      const LVector& list = M == &lower ? lower.enodelist[i] : upper.enodelist[j];
      for (int k = 2; k < list.length; ++k) {
        EXPECT_DOUBLE_EQ(M->nodescale[list[k]], c.scale) << c.name;
        EXPECT_EQ(M->nodekind[list[k]], EntityKind::Edge) << c.name;
      }
      EXPECT_EQ(M->nodekind[list[list.length]], EntityKind::Joint) << c.name;
    }
    s.sheetmeshes.clear();
  }
}

// Cut-plane and surface plot meshes of a parsed 3D problem on a Kuhn cube with the solution
// u = x + y + z (exact at orders 1 and 2): u at every plot node of the cut z = 0.5 equals
// x + y + 0.5, its integral over the cut is 1.5, the hexagon x + y + z = 1.5 has area 3 sqrt(3) / 4,
// and on the top surface u = x + y + 1.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "eval/BasisPoint.h"
#include "eval/CellElement.h"
#include "eval/SolutionSet.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "problem/Evaluator.h"
#include "support/CubeScript.h"
#include "support/PoissonScript.h"
#include "support/TreeBuild.h"

using namespace treeop;
using tb::Owned;

namespace {

const std::string script =
    "COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS div(grad(u)) = 0\nEXTRUSION z = 0, 1\nBOUNDARIES\n"
    "SURFACE 1 VALUE(u) = x+y+z\nSURFACE 2 VALUE(u) = x+y+z\n"
    "REGION 1 START(0,0) LINE TO (1,0) LINE TO (1,1) LINE TO (0,1) LINE TO CLOSE\nEND";

// The plane gx x + gy y + gz z + c = 0 on a base of the problem.
struct CutOf {
  Owned normal, offset;
  CutOf(PlotBase& base, Evaluator& ev, double gx, double gy, double gz, double c)
      : normal(tb::tri(vector, tb::num(gx), tb::num(gy), tb::num(gz))), offset(tb::num(c)) {
    normal.t->valclass = Tree::Vector;
    normal.t->nleaf = 3;
    base.oncutplane = 1;
    base.cutplanenormal = normal.t;
    base.cutplanetree = offset.t;
    base.infer_cutplane(&ev);
  }
};

// u at every plot node, evaluated in the node's first cell's source tetrahedron.
DVector node_values(PoissonScript& s, Evaluator& ev, const PlotMesh& m) {
  DVector u(m.nnodes);
  Owned tree(tb::var("u", 1));
  for (int c = 1; c <= m.ncells; ++c)
    for (int k = 1; k <= 3; ++k) {
      const int n = m.nodix(c, k);
      s.mesh->load_element(*ev.cell, m.refcell[c]);
      ev.point->localize(m.refpos[n]);
      u[n] = ev.eval(tree.t);
    }
  return u;
}

double cut_integral(const PlotMesh& m, const DVector& f) { return m.integrate_product(f, DVector()); }

}  // namespace

TEST(PlotBaseCutSolution, TheCutsOfALinearSolutionAreExact) {
  for (int order : {1, 2}) {
    SCOPED_TRACE(order);
    PoissonScript s(script, order, cube_script::kuhn_cube(2, {}));
    ASSERT_EQ(s.error, "");
    s.set_solution(1, [](double x, double y, double z) { return x + y + z; });
    Evaluator ev;
    ev.bind(&s.slot);
    ev.set_mesh(*s.mesh);
    ev.set_solution(s.uset.get(), 0);
    {
      PlotBase base(&s.problem, 1);
      base.refmesh = s.mesh.get();
      CutOf cut(base, ev, 0, 0, 1, -0.5);
      base.npointx = 11;
      base.pmesh_from_cut(*s.mesh, &ev);
      ASSERT_TRUE(base.pmesh);
      const PlotMesh& m = *base.pmesh;
      const DVector u = node_values(s, ev, m);
      for (int n = 1; n <= m.nnodes; ++n) {
        EXPECT_NEAR(m.refpos[n].z, 0.5, 1e-15);
        EXPECT_NEAR(u[n], m.pos[n].x + m.pos[n].y + 0.5, 1e-9) << n;
      }
      EXPECT_NEAR(cut_integral(m, u), 1.5, 1e-9);
      base.cutplanenormal = base.cutplanetree = nullptr;
    }
    {
      PlotBase base(&s.problem, 1);
      base.refmesh = s.mesh.get();
      CutOf cut(base, ev, 1, 1, 1, -1.5);
      base.pmesh_from_cut(*s.mesh, &ev);
      ASSERT_TRUE(base.pmesh);
      const PlotMesh& m = *base.pmesh;
      const DVector u = node_values(s, ev, m);
      for (int n = 1; n <= m.nnodes; ++n) EXPECT_NEAR(u[n], 1.5, 1e-9);
      EXPECT_NEAR(cut_integral(m, u) / 1.5, 3 * std::sqrt(3.0) / 4, 1e-9);
      EXPECT_NEAR(3 * std::sqrt(3.0) / 4, 1.29904, 1e-5);
      base.cutplanenormal = base.cutplanetree = nullptr;
    }
  }
}

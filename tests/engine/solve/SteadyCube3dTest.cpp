// The steady driver refining a 3D mesh: -Laplace u = f on the test-made Kuhn cube with the
// exact values on its faces, u = exp(-40 |x - c|^2) peaked at c = (0.6, 0.45, 0.5). The
// adaptive run meets ERRLIM, its mesh stays sound, and its true error is reached by a
// uniform mesh only with more cells.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "job/Control.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "solve/CGSolve.h"
#include "support/CubeScript.h"
#include "support/FieldErrors.h"
#include "support/PoissonScript.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"

using namespace tb;

namespace {

constexpr double cx = 0.6, cy = 0.45, cz = 0.5;

Tree* offset(int k) { return sub(coord(k), num(k == 1 ? cx : k == 2 ? cy : cz)); }
Tree* r2() {
  return add(add(mul(offset(1), offset(1)), mul(offset(2), offset(2))), mul(offset(3), offset(3)));
}
Tree* exact() { return un(treeop::expop, mul(num(-40), r2())); }
// du/dx_k = -80 (x_k - c_k) u.
Tree* exact_tree(int k) { return k == 0 ? exact() : mul(mul(num(-80), offset(k)), exact()); }

const char* const script =
    "COORDINATES CARTESIAN3\nVARIABLES u\nDEFINITIONS r2 = (x-0.6)^2 + (y-0.45)^2 + (z-0.5)^2\n"
    "ue = exp(-40*r2)\nEQUATIONS u: -div(grad(u)) = (240 - 6400*r2)*ue\nEXTRUSION z = 0, 1\nBOUNDARIES\n"
    "SURFACE 1 VALUE(u) = ue\nSURFACE 2 VALUE(u) = ue\n"
    "REGION 1 START(0,0) VALUE(u) = ue LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND\n";

cube_script::Conditions value_faces() {
  cube_script::Conditions c;
  for (int f = 1; f <= 6; ++f) c.faces[f] = 2;
  c.faces[cube_script::face(2, 0)] = c.faces[cube_script::face(2, 1)] = 1;
  return c;
}

int live_cells(const CompMesh& m) {
  int n = 0;
  for (int c = 1; c <= m.ncells; ++c) n += m.cell_live(c);
  return n;
}

}  // namespace

TEST(SteadyCube3dTest, RefinementMeetsTheLimitWithFewerCellsThanAUniformMesh) {
  auto s = std::make_unique<PoissonScript>(script, 1, cube_script::kuhn_cube(4, value_faces()));
  ASSERT_EQ(s->error, "");
  PDEData& p = s->problem;
  // The solution vectors are the mesh's coefficient lists, so that refinement grows them.
  p.uset.reset(s->uset.release());
  if (p.vcofnum.length < 1) p.vcofnum.resize(1, 1), p.vcofnum[1] = s->mesh->basis->Ndof;
  Control::ulinks(&p);
  p.errlim = p.xerrlim = 0.02;
  p.working_regrid = 1;
  ASSERT_EQ(raised([&] { CGSolve::ss_shell(p, p.equation_groups, false); }), "");
  CompMesh& m = *s->mesh;
  EXPECT_GT(p.grid, 2) << "the mesh was refined more than once";
  EXPECT_LE(spatial_estimate(s->slot), 0.02);
  EXPECT_EQ(m.check_mesh("STEADY3", 0x13F, 0), "");
  const int adaptive = live_cells(m);
  const double error = field_errors(s->slot, exact_tree).l2;
  // Uniform meshes until one is as accurate: it has more cells.
  int uniform = 0;
  for (int n = 4; n <= 24 && uniform == 0; n += 2) {
    auto u = std::make_unique<PoissonScript>(script, 1, cube_script::kuhn_cube(n, value_faces()));
    ASSERT_EQ(u->error, "");
    Evaluator E;
    ASSERT_EQ(raised([&] { CGSolve::do_linear(u->problem, false, E, 1); }), "");
    if (field_errors(u->slot, exact_tree).l2 <= error) uniform = 6 * n * n * n;
  }
  ASSERT_GT(uniform, 0);
  EXPECT_LT(adaptive, uniform) << "adaptive error " << error;
  RecordProperty("adaptive_cells", adaptive);
  RecordProperty("uniform_cells", uniform);
}

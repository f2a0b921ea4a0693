// Tests of the boundary-condition tables on a parsed, meshed and analysed square: the side
// lists and maps, the value-tagged coefficients by order level, the mesh flags, a repeated
// call, the BC number limit, the rigid coefficients of a moving mesh and the equation signs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "domain/PairList.h"
#include "domain/Periodic.h"
#include <algorithm>

#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "solve/BCTabulation.h"
#include "solve/Loading.h"
#include "solve/Residual.h"
#include "support/OwnLogCapture.h"
#include "support/PoissonScript.h"
#include "support/Raised.h"
#include "support/TreeLog.h"
#include "symbolic/Formulas.h"

namespace {
// The unit square with u fixed on the bottom and right edges and natural on the others.
std::string square(const char* equation = "div(grad(u)) = 0") {
  return std::string("VARIABLES u\nEQUATIONS ") + equation +
         "\nBOUNDARIES\nREGION 1 START(0,0) VALUE(u)=x+y LINE TO (1,0) TO (1,1) NATURAL(u)=0 LINE TO (0,1) "
         "TO CLOSE\nEND";
}

std::vector<int> items(const LVector& v) {
  std::vector<int> out;
  for (int i = 1; i <= v.length; ++i) out.push_back(v[i]);
  return out;
}

std::vector<int> keys(const VariableSetList& s) {
  std::vector<int> out;
  for (int r = 1; r <= s.count; ++r) out.push_back(s.keys[r]);
  return out;
}

// The mesh sides along a line y = y0 (horizontal) or x = x0, in side order.
std::vector<int> sides_on(const CompMesh& M, bool horizontal, double at) {
  std::vector<int> out;
  for (int s = 1; s <= M.nsides; ++s) {
    int a = 0, b = 0;
    M.side_endpoints(a, b, s);
    const double pa = horizontal ? M.pos[a].y : M.pos[a].x, pb = horizontal ? M.pos[b].y : M.pos[b].x;
    if (pa == at && pb == at) out.push_back(s);
  }
  return out;
}
}  // namespace

TEST(ResidualTabulate, SideListsMapsFlagsAndValueCoefficients) {
  PoissonScript s(square(), 2, 1);
  ASSERT_EQ(s.error, "");
  CompMesh& M = *s.mesh;
  Residual::tabulate_bcs(s.problem, true);
  const BCTabulation& t = *s.problem.bc_tables;
  std::vector<int> value = sides_on(M, true, 0), right = sides_on(M, false, 1);
  value.insert(value.end(), right.begin(), right.end());
  std::sort(value.begin(), value.end());
  std::vector<int> natural = sides_on(M, true, 1), left = sides_on(M, false, 0);
  natural.insert(natural.end(), left.begin(), left.end());
  std::sort(natural.begin(), natural.end());
  EXPECT_EQ(items(t.vbcsides), value);
  EXPECT_EQ(items(t.nbcsides), natural);
  EXPECT_EQ(t.xbcsides.length + t.pbcsides.length + t.pointbcnodes.length, 0);
  const int vb = s.problem.domain->find_surf_bc(M.sbdid[value[0]], 1, s.problem.formulas->bcs);
  const int nb = s.problem.domain->find_surf_bc(M.sbdid[natural[0]], 1, s.problem.formulas->bcs);
  for (int i = 1; i <= t.vbcsides.length; ++i) {
    EXPECT_EQ(items(t.vbcsidemap[i]), std::vector<int>{bc_reference::pack(1, vb)});
    EXPECT_TRUE(M.sideflags[t.vbcsides[i]] & SideFlag::VBC);
  }
  for (int i = 1; i <= t.nbcsides.length; ++i) {
    EXPECT_EQ(items(t.nbcsidemap[i]), std::vector<int>{bc_reference::pack(1, nb)});
    EXPECT_TRUE(M.sideflags[t.nbcsides[i]] & SideFlag::NBC);
    EXPECT_FALSE(M.sideflags[t.nbcsides[i]] & SideFlag::VBC);
  }
  // The value coefficients are the nodes on the bottom and right edges, ascending.
  std::vector<int> fixed;
  for (int n = 1; n <= M.nnodes; ++n)
    if (M.pos[n].y == 0 || M.pos[n].x == 1) fixed.push_back(M.nodecoflist[1][n]);
  std::sort(fixed.begin(), fixed.end());
  EXPECT_EQ(keys(t.vbccofs), fixed);
  for (int r = 1; r <= t.vbccofs.count; ++r) EXPECT_TRUE(t.vbccofs.test(r, 1));
  for (int c = 1; c <= M.meshdof; ++c)
    EXPECT_EQ(t.cofvbc[1][c], std::binary_search(fixed.begin(), fixed.end(), c) ? vb : 0) << c;
  // The cells with a boundary side are marked bounding and conditioned, the others neither.
  std::vector<int> marked(static_cast<size_t>(M.ncells) + 1, 0);
  for (int i = 1; i <= M.nsides; ++i)
    if (M.sbdid[i] > 0) marked[static_cast<size_t>(M.sidecells(i, 1))] = CellFlag::BOUNDING | CellFlag::BC;
  for (int c = 1; c <= M.ncells; ++c) EXPECT_EQ(M.cellflags[c] & (CellFlag::BOUNDING | CellFlag::BC), marked[static_cast<size_t>(c)]) << c;
  EXPECT_EQ(t.nonjumpcofs.count + t.rigidcofs.count, 0);
  EXPECT_TRUE(s.problem.bc_tabulated);

  // A second call while the tables are valid changes nothing, even with the mesh flags gone.
  M.sideflags[value[0]] &= static_cast<uint8_t>(~SideFlag::VBC);
  Residual::tabulate_bcs(s.problem, false);
  EXPECT_EQ(items(t.vbcsides), value);
  EXPECT_FALSE(M.sideflags[value[0]] & SideFlag::VBC);
  // Clearing the flag rebuilds in place.
  s.problem.bc_tabulated = 0;
  Residual::tabulate_bcs(s.problem, false);
  EXPECT_TRUE(M.sideflags[value[0]] & SideFlag::VBC);
  EXPECT_EQ(keys(t.vbccofs), fixed);
}

TEST(ResidualTabulate, ValueTagsFollowTheVariablesOrderLevel) {
  // On a quadratic mesh a linear variable is fixed only at the nodes, a quadratic one also at
  // its side coefficients.
  for (int order : {1, 2}) {
    PoissonScript s(square(), 2, 2);
    ASSERT_EQ(s.error, "");
    CompMesh& M = *s.mesh;
    s.problem.variables[1].basis_order = order;
    Residual::tabulate_bcs(s.problem, true);
    const BCTabulation& t = *s.problem.bc_tables;
    int nodes = 0, sides = 0;
    for (int r = 1; r <= t.vbccofs.count; ++r) {
      const int kind = M.ucofflags[t.vbccofs.keys[r]] & 7;
      nodes += kind == 1;
      sides += kind == 2;
    }
    EXPECT_EQ(nodes, 5) << order;
    EXPECT_EQ(sides, order == 2 ? 4 : 0) << order;
    int tagged = 0;
    for (int c = 1; c <= M.meshdof; ++c) tagged += t.cofvbc[1][c] != 0;
    EXPECT_EQ(tagged, nodes + sides);
  }
}

TEST(ResidualTabulate, NoConditionsNoLists) {
  PoissonScript s("VARIABLES u\nEQUATIONS div(grad(u)) = 0\nBOUNDARIES\nREGION 1 START(0,0) LINE TO (1,0) TO (1,1) "
                  "TO (0,1) TO CLOSE\nEND",
                  2, 1);
  ASSERT_EQ(s.error, "");
  Residual::tabulate_bcs(s.problem, false);
  const BCTabulation& t = *s.problem.bc_tables;
  EXPECT_EQ(t.vbcsides.length + t.xbcsides.length + t.vbccofs.count, 0);
  for (int i = 1; i <= t.nbcsides.length; ++i) EXPECT_EQ(t.nbcsidemap[i].length, 1);
  for (int c = 1; c <= s.mesh->ncells; ++c) EXPECT_FALSE(s.mesh->cellflags[c] & CellFlag::BC);
}

TEST(ResidualTabulate, BCNumbersBeyondTheLimitAreRefused) {
  PoissonScript s(square(), 2, 1);
  ASSERT_EQ(s.error, "");
  BCTable& table = s.problem.formulas->bcs;
  NVector set;
  set.push(5000);
  (*s.problem.domain->edges)[1].bcset = table.find_set(set);
  EXPECT_EQ(raised([&] { Residual::tabulate_bcs(s.problem, false); }),
            "category 100: Boundary condition number 5000 is beyond the limit of 4095");
  EXPECT_FALSE(s.problem.bc_tabulated);
}

TEST(ResidualTabulate, RigidCoefficientsOfAMovingMesh) {
  // Straight quadratic sides hold the motion variable's side coefficients at zero; the node
  // coefficients move.
  PoissonScript s(square(), 2, 2);
  ASSERT_EQ(s.error, "");
  CompMesh& M = *s.mesh;
  s.problem.variables[1].moved_coordinate = 1;
  Residual::tabulate_rigid_coefs(s.problem);
  const BCTabulation& t = *s.problem.bc_tables;
  std::vector<int> expected;
  for (int c = 1; c <= M.meshdof; ++c)
    if ((M.ucofflags[c] & 7) == 2) expected.push_back(c);
  EXPECT_EQ(keys(t.rigidcofs), expected);
  for (int r = 1; r <= t.rigidcofs.count; ++r) EXPECT_TRUE(t.rigidcofs.test(r, 1));
  // A warped side keeps its coefficient free.
  M.sideflags[M.ucofindex[expected[0]]] |= SideFlag::WARPED;
  Residual::tabulate_rigid_coefs(s.problem);
  EXPECT_EQ(t.rigidcofs.count, static_cast<int>(expected.size()) - 1);
  s.problem.variables[1].moved_coordinate = 0;
  Residual::tabulate_rigid_coefs(s.problem);
  EXPECT_EQ(t.rigidcofs.count, 0);
}

TEST(ResidualTabulate, EquationSigns) {
  struct Case {
    const char* equation;
    double sign;
  } cases[] = {
      // The time term's diagonal decides first.
      {"dt(u) = div(grad(u))", 1},
      {"-dt(u) + div(grad(u)) = 0", -1},
      // A steady equation by its diffusion vector: s = -Dx.
      {"div(grad(u)) = 0", -1},
      {"-div(grad(u)) = 0", 1},
      // Pure convection by the flow through the value sides: out of the right edge, s = -n.V.
      {"dx(u) = 0", -1},
      {"-dx(u) = 0", 1},
      // Nothing decides: the sign stays 0, to be tried again at the next assembly.
      {"u = x", 0},
  };
  for (const Case& c : cases) {
    std::string script = square(c.equation);
    if (std::string(c.equation).find("dt") != std::string::npos)
      script.replace(script.find("END"), 0, "TIME 0 TO 1\n");
    PoissonScript s(script, 2, 1);
    ASSERT_EQ(s.error, "") << c.equation;
    s.problem.bdf_weights[0] = 1;  // the leading backward-difference weight of a time step
    Residual::tabulate_bcs(s.problem, false);
    Evaluator& E = *Evaluator::get_mesh_evaluator(*s.mesh, s.uset.get(), -1, 0);
    EXPECT_EQ(raised([&] { Residual::equation_signs(s.problem, E); }), "");
    Evaluator::release_evaluator(&E);
    EXPECT_EQ(s.problem.equations[1]->sign, c.sign) << c.equation;
  }
}

TEST(ResidualTabulate, AFailingSignExpressionLogsItsTreeAndNamesItsLine) {
  // u = 0 everywhere: the diffusion coefficient 1/u fails where the sign is measured.
  PoissonScript s(square("div(grad(u)/u) = 0"), 2, 1);
  ASSERT_EQ(s.error, "");
  s.problem.DIVTRAP = 1;
  Residual::tabulate_bcs(s.problem, false);
  Evaluator& E = *Evaluator::get_mesh_evaluator(*s.mesh, s.uset.get(), -1, 0);
  OwnLogCapture log;
  const std::string e = raised_keeping_own_log([&] { Residual::equation_signs(s.problem, E); });
  Evaluator::release_evaluator(&E);
  // The evaluation error is raised again at the failing expression's position, in the
  // evaluator's own words (never as an internal error).
  EXPECT_EQ(e, "category 100: Line 2 Col 22: Divide by Zero");
  ASSERT_NE(s.problem.failed_tree, nullptr);
  ASSERT_NE(s.problem.failed_context, nullptr);
  // The evaluator's own report comes first; the sign measure's follows it and ends the log.
  const std::string expected = tree_log(s.problem.failed_tree, "EQUATION_SIGNS: Divide by Zero\nEVALUATING") +
                               tree_log(s.problem.failed_context, "IN CONTEXT");
  const std::string text = log.text();
  const size_t at = text.find("EQUATION_SIGNS: ");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_EQ(text.substr(at), expected);
  EXPECT_EQ(s.problem.equations[1]->sign, 0) << "no sign is kept from a failed measure";
}

TEST(ResidualTabulate, PeriodicPairsTieTheSolutionAndFoldTheRows) {
  // The right edge is the image of the left one (x + 1): its sides are listed, its coefficients
  // paired with the left ones, the solution tied by the map's factor, and the residual rows of
  // the left coefficients folded into the right ones. A factor 0 leaves the variable untied.
  for (double f : {1.0, -1.0, 0.0}) {
    PoissonScript s("VARIABLES u\nEQUATIONS div(grad(u)) = 1\nBOUNDARIES\nREGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) "
                    "NATURAL(u)=0 LINE TO (1,1) VALUE(u)=0 LINE TO (0,1) NATURAL(u)=0 LINE TO CLOSE\nEND",
                    3, 2);
    ASSERT_EQ(s.error, "");
    Domain& d = *s.problem.domain;
    CompMesh& M = *s.mesh;
    Periodic& map = d.maps[periodic_list::one_more(d.maps)];
    map.warp_to.identity();
    map.warp_to.translate(-1, 0, 0);
    map.warp_from.identity();
    map.warp_from.translate(1, 0, 0);
    map.perwate.resize(1, 1);
    map.perwate[1] = f;
    int right = 0;
    for (int e = 1; e <= d.edges->count; ++e) {
      const Edge& edge = (*d.edges)[e];
      if ((*d.joints)[edge.start].position.x == 1 && (*d.joints)[edge.end].position.x == 1) right = e;
    }
    ASSERT_GT(right, 0);
    (*d.edges)[right].pimage_map = 1;
    const std::vector<int> image = sides_on(M, false, 1), master = sides_on(M, false, 0);
    M.sideimage.resize(M.nsides, M.nsides);
    M.sideimage.fill(0);
    for (int a : image)
      for (int b : master) {
        int p = 0, q = 0, r = 0, t = 0;
        M.side_endpoints(p, q, a);
        M.side_endpoints(r, t, b);
        const double ya = M.pos[p].y + M.pos[q].y, yb = M.pos[r].y + M.pos[t].y;
        if (ya == yb) {
          M.sideimage[a] = b;
          M.sideimage[b] = a;
        }
      }
    s.set_solution(1, [](double x, double y) { return 1 + x + y * y; });
    DVector before;
    before.copy(s.uset->nodal[1]);
    Residual::tabulate_bcs(s.problem, false);
    const BCTabulation& tb = *s.problem.bc_tables;
    EXPECT_EQ(items(tb.pbcsides), image);
    const PairList& pairs = map.coefficientpairs;
    EXPECT_EQ(pairs.count, 4 + 3) << "the right edge's nodes and quadratic sides";
    const DVector& u = s.uset->nodal[1];
    for (int i = 1; i <= pairs.count; ++i) {
      const int a = pairs.key(i), b = pairs.value(i);
      const bool node = (M.ucofflags[a] & 7) == 1;
      if (node) {
        EXPECT_EQ(M.pos[M.ucofindex[a]].x, 1);
        EXPECT_EQ(M.pos[M.ucofindex[b]].x, 0);
        EXPECT_EQ(M.pos[M.ucofindex[a]].y, M.pos[M.ucofindex[b]].y);
      }
      if (f == 0) {
        EXPECT_EQ(u[a], before[a]) << i;
        EXPECT_EQ(u[b], before[b]) << i;
        continue;
      }
      EXPECT_DOUBLE_EQ(u[a], (before[b] * f + before[a]) / 2) << i;
      EXPECT_DOUBLE_EQ(u[b], u[a] * f) << i;
    }
    if (f == 0) continue;
    Loading::map_active_coefficients(s.problem);
    Loading::map_master(s.problem);
    ASSERT_EQ(raised([&] { Residual::build_residual(s.problem, *s.uset, false, false, 0); }), "");
    for (int i = 1; i <= pairs.count; ++i) {
      const int ra = s.master.row_of(1, pairs.key(i)), rb = s.master.row_of(1, pairs.value(i));
      if (ra <= s.master.nI && rb <= s.master.nI) {
        EXPECT_EQ(s.master.RHS[rb], 0) << i;
      }
    }
  }
}

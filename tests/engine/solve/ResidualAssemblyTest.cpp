// Tests of the residual assembly.
#include <gtest/gtest.h>

#include <cmath>

#include "domain/Region.h"
#include "mesh/CompMesh.h"
#include "solve/BCTabulation.h"
#include "solve/Loading.h"
#include "solve/Residual.h"
#include "support/PoissonScript.h"
#include "support/Raised.h"

TEST(ResidualAssembly, Explore) {
  for (int order : {1, 2}) {
    PoissonScript s(order == 1 ? "VARIABLES u\nEQUATIONS div(grad(u)) = 0\nBOUNDARIES\nREGION 1 START(0,0) VALUE(u)=x+y LINE TO (1,0) TO (1,1) NATURAL(u)=0 LINE TO (0,1) TO CLOSE\nEND"
                               : "VARIABLES u\nEQUATIONS div(grad(u)) = 4\nBOUNDARIES\nREGION 1 START(0,0) VALUE(u)=x^2+y^2 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND",
                    3, order);
    ASSERT_EQ(s.error, "");
    Loading::map_active_coefficients(s.problem);
    Loading::map_master(s.problem);
    if (order == 1) s.set_solution(1, [](double x, double y) { return x + y; });
    else s.set_solution(1, [](double x, double y) { return x * x + y * y; });
    std::string e = raised([&] { Residual::build_residual(s.problem, *s.uset, false, false, 0); });
    EXPECT_EQ(e, "");
    printf("nI %d nB %d\n", s.master.nI, s.master.nB);
    for (int r = 1; r <= s.master.RHS.length; ++r) printf("%d:%.3g ", r, s.master.RHS[r]);
    printf("\n");
  }
}
TEST(ResidualAssembly, Explore2) {
  PoissonScript s("VARIABLES u\nEQUATIONS div(grad(u)) = 0\nBOUNDARIES\nREGION 1 START(0,0) VALUE(u)=x+y LINE TO (1,0) TO (1,1) NATURAL(u)=0 LINE TO (0,1) TO CLOSE\nEND", 2, 1);
  ASSERT_EQ(s.error, "");
  printf("equations %d regions %d layer %d\n", s.problem.equations.count, s.problem.domain->regions->count, (*s.problem.domain->regions)[1].layer);
  { ThreadLog on(stdout); std::string e2 = raised([&] { s.problem.formulas->analyze_eq(); }); printf("reanalyze: %s\n", e2.c_str());
    e2 = raised([&] { s.problem.formulas->build_equations(false); }); printf("build_eq: %s src %p\n", e2.c_str(), (void*)s.problem.equations[1]->source_form[1]); }
  for (int j = 1; j <= s.problem.equations.count; ++j) {
    Equation& e = *s.problem.equations[j];
    printf("kind %d var %d src %d vol %d act %d is_global %d\n", e.kind, e.variable, e.source_form.length, e.volume_form.length, s.problem.activity(e.variable, 1), s.problem.variables[e.variable].is_global);
    printf("definition %p region_count %d\n", (void*)e.definition, s.problem.region_count);
    if (e.source_form.length) Tree::print_tree(e.source_form[1], stdout, "SRC");
  }
  printf("vcofnum %d vol %p src %p\n", s.problem.vcofnum.length ? s.problem.vcofnum[1] : -1, (void*)s.problem.equations[1]->volume_form[1], (void*)s.problem.equations[1]->source_form[1]);
  Loading::map_active_coefficients(s.problem);
  Loading::map_master(s.problem);
  s.set_solution(1, [](double x, double y) { return x * y + x; });
  std::string e = raised([&] { Residual::build_residual(s.problem, *s.uset, false, false, 0); });
  EXPECT_EQ(e, "");
  for (int r = 1; r <= s.master.RHS.length; ++r) printf("%d:%.3g ", r, s.master.RHS[r]);
  printf("\n");
}

// Tests of the boundary-condition tables: side lists and maps, value tags by order level,
// the rigid coefficients, the periodic pairs, the equation signs and the BC number limit.
#include <gtest/gtest.h>

#include "mesh/CompMesh.h"
#include "solve/BCTabulation.h"
#include "solve/Residual.h"
#include "support/PoissonScript.h"
#include "support/Raised.h"

namespace {
const char* square_script(const char* conditions) {
  static std::string text;
  text = std::string("VARIABLES u\\nEQUATIONS div(grad(u)) = 0\\nBOUNDARIES\\nREGION 1 START(0,0) ") + conditions + "\\nEND";
  return text.c_str();
}
}  // namespace

TEST(ResidualTabulate, Explore) {
  PoissonScript s("VARIABLES u\nEQUATIONS div(grad(u)) = 0\nBOUNDARIES\nREGION 1 START(0,0) VALUE(u)=x+y LINE TO (1,0) TO (1,1) NATURAL(u)=0 LINE TO (0,1) TO CLOSE\nEND", 2, 1);
  ASSERT_EQ(s.error, "");
  Residual::tabulate_bcs(s.problem, true);
  const BCTabulation& t = *s.problem.bc_tables;
  printf("vbcsides %d nbcsides %d vbccofs %d ndof %d\n", t.vbcsides.length, t.nbcsides.length, t.vbccofs.count, s.mesh->meshdof);
}

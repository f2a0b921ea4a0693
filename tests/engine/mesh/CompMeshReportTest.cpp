// Tests of the computational mesh's grid report columns: coefficient numbers per slot, side
// images and the empty columns of kinds without coefficients.
#include <gtest/gtest.h>

#include <string>

#include "support/CompMeshFixtures.h"
#include "support/PrintCapture.h"

namespace {

TEST(CompMeshReportTest, CoefficientColumns) {
  NumberedSquare s(1, 3);
  CompMesh& m = s.mesh;
  int width = 0;
  auto text = [](auto write) { return captured(write); };
  EXPECT_EQ(text([&](FILE* f) { m.print_node_extra(f, 0, &width); }), "| Coef  ");
  EXPECT_EQ(width, 8);
  EXPECT_EQ(text([&](FILE* f) { EXPECT_EQ(m.print_node_extra(f, 3, nullptr), 8); }), "|      3");
  width = 0;
  EXPECT_EQ(text([&](FILE* f) { m.print_side_extra(f, 0, &width); }), "| image | Coef " + std::string(8, ' '));
  EXPECT_EQ(width, 8 + 15);
  m.sideimage[2] = 4;
  EXPECT_EQ(text([&](FILE* f) { m.print_side_extra(f, 2, nullptr); }),
            "|     4 |" + std::string(captured([&](FILE* f) {
              fprintf(f, "%7d%7d", m.sidecoflist[1][2], m.sidecoflist[2][2]);
            })));
  EXPECT_EQ(text([&](FILE* f) { m.print_cell_extra(f, 2, nullptr); }), "|      6");  // nodes first, then cells
  width = 0;
  EXPECT_EQ(text([&](FILE* f) { m.print_leg_extra(f, 0, &width); }), "");
  EXPECT_EQ(width, 0);
}

}  // namespace

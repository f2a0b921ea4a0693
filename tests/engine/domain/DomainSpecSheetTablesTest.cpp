// Sheet tables: the surfaces of a layered unit unit_square tabulated on one common grid, the
// problem's table entries that borrow the tabulations, the region functions that read them,
// the grid lines taken from the surfaces' own tables, and upper = lower within gridlock.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "domain/DomainSpec.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "numerics/DLinearTable.h"
#include "problem/Table.h"
#include "problem/TableList.h"
#include "support/DialogRecord.h"
#include "support/LayeredBuild.h"
#include "symbolic/Formulas.h"

namespace {

const char unit_square[] = "REGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE";

std::string script3(const std::string& definitions, const std::string& extrusion, const std::string& boundaries,
                    int ngrid = 4) {
  return "COORDINATES CARTESIAN3\nSELECT NGRID = " + std::to_string(ngrid) + "\nVARIABLES u\nDEFINITIONS " +
         definitions + "\nEQUATIONS u: div(grad(u)) = 0\n" + extrusion + "\nBOUNDARIES\n" + boundaries + "\nEND";
}

std::vector<double> axis(const DVector& v) {
  std::vector<double> out;
  for (int i = 1; i <= v.length; ++i) out.push_back(v[i]);
  return out;
}

}  // namespace

TEST(DomainSpecSheetTables, EverySurfaceIsTabulatedOnTheCommonGridAndReadFromIt) {
  LayeredBuild b(script3("h = 0", "EXTRUSION z = 0, x + 2*y", unit_square));
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.build(), "");
  b.problem().problem_name = "slab";
  DomainSpec& s = b.spec();
  TableList& tables = b.problem().formulas->params.tables;
  const int before = tables.count();
  b.spec().table_sheets(b.ev.evaluator);
  // No surface tables, dx = 0.25 over [0, 1]: the gap 1 gets int(1 / 0.3) = 3 inner lines.
  const std::vector<double> lines{0, 0.25, 0.5, 0.75, 1};
  ASSERT_EQ(tables.count(), before + 2);
  for (int k = 1; k <= 2; ++k) {
    Domain& D = s.sheetdomains[k];
    ASSERT_TRUE(D.table) << k;
    EXPECT_EQ(D.regular, 1) << k;
    EXPECT_EQ(D.surface_table, D.table.get()) << k;
    EXPECT_EQ(axis(D.table->X), lines) << k;
    EXPECT_EQ(axis(D.table->Y), lines) << k;
    for (int j = 1; j <= 5; ++j)
      for (int i = 1; i <= 5; ++i)
        EXPECT_DOUBLE_EQ(D.table->F2[j][i], k == 1 ? 0 : lines[i - 1] + 2 * lines[j - 1]) << k;
    // The entry borrows the sheet's table and reads x and y.
    const Table& entry = *tables.entry(before + k);
    char name[40];
    snprintf(name, sizeof name, "slab_sheet%d.tbl", k);
    EXPECT_STREQ(entry.file_name.c_str(), name);
    EXPECT_EQ(entry.args[0], 1);
    EXPECT_EQ(entry.args[1], 2);
    EXPECT_EQ(entry.spline, 0);
    EXPECT_EQ(entry.linear.get(), D.table.get());
    EXPECT_FALSE(entry.linear.get_deleter().owned);
    // The region function is Z - the table, and it gives the surface's height.
    const Tree* f = D.sheetreg[1];
    ASSERT_TRUE(f);
    EXPECT_EQ(f->op, treeop::subop);
    EXPECT_EQ(f->left->op, treeop::coordop);
    EXPECT_EQ(f->right->op, treeop::tableval);
    EXPECT_EQ(f->right->index, entry.number);
    EXPECT_EQ(D.tablesurface[1], 1);
    EXPECT_NEAR(DomainSpec::sheet_height(D, 1, 0.3, 0.6, b.ev.evaluator), k == 1 ? 0 : 1.5, 1e-12) << k;
  }
  // A second tabulation takes the same entries again, pointed at the new tables.
  b.spec().table_sheets(b.ev.evaluator);
  EXPECT_EQ(tables.count(), before + 2);
  for (int k = 1; k <= 2; ++k)
    EXPECT_EQ(tables.entry(before + k)->linear.get(), s.sheetdomains[k].table.get()) << k;
  EXPECT_NEAR(DomainSpec::sheet_height(s.sheetdomains[2], 1, 0.3, 0.6, b.ev.evaluator), 1.5, 1e-12);
}

TEST(DomainSpecSheetTables, TheSurfacesOwnTablesGiveGridLines) {
  const struct {
    const char* name;
    const char* definitions;
    std::vector<double> xc;
    std::vector<std::string> dialogs;
  } cases[] = {
      // dx = 0.2: the table's x = 0.1 is a line; the gap 0.9 gets int(0.9 / 0.24) = 3 lines.
      {"linear table", "t = TABULATE VERSUS x(0, 0.1, 1) VERSUS y(0, 1) : x",
       {0, 0.1, 0.325, 0.55, 0.775, 1}, {}},
      // A spline table adds no line, and says so.
      {"spline table", "t = SPLINE TABULATE VERSUS x(0, 0.1, 1) : x",
       {0, 0.2, 0.4, 0.6, 0.8, 1}, {"askok : NOT A LINEAR TABLE!"}},
  };
  for (const auto& c : cases) {
    LayeredBuild b(script3(c.definitions, "EXTRUSION z = 0, 1 + t", unit_square, 5));
    ASSERT_EQ(b.message, "") << c.name;
    ASSERT_EQ(b.build(), "") << c.name;
    dialog_texts().clear();
    b.spec().table_sheets(b.ev.evaluator);
    const Domain& D = b.spec().sheetdomains[2];
    ASSERT_TRUE(D.table) << c.name;
    const std::vector<double> xc = axis(D.table->X);
    ASSERT_EQ(xc.size(), c.xc.size()) << c.name;
    for (size_t i = 0; i < xc.size(); ++i) EXPECT_NEAR(xc[i], c.xc[i], 1e-12) << c.name << " " << i;
    EXPECT_EQ(dialog_texts(), c.dialogs) << c.name;
    // The top surface's heights are 1 + x on the lines.
    for (int i = 1; i <= D.table->X.length; ++i) EXPECT_NEAR(D.table->F2[1][i], 1 + D.table->X[i], 1e-12) << c.name;
  }
}

TEST(DomainSpecSheetTables, APointInNoRegionTakesTheSurfacesOwnFunction) {
  // An L-shaped region with its own h: the grid point (0.75, 0.75) lies outside it.
  LayeredBuild b(script3("h = 1", "EXTRUSION z = 0, h",
                         "REGION 1 h = 2 START(0,0) LINE TO (1,0) TO (1,0.5) TO (0.5,0.5) TO (0.5,1) TO (0,1) TO CLOSE"));
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.build(), "");
  b.spec().table_sheets(b.ev.evaluator);
  const DLinearTable& T = *b.spec().sheetdomains[2].table;
  EXPECT_EQ(T.F2[2][2], 2);  // (0.25, 0.25)
  EXPECT_EQ(b.spec().sheetdomains[2].find_region(DPoint3{0.75, 0.75, 0}), 0);
  EXPECT_EQ(T.F2[4][4], 1);  // (0.75, 0.75)
  EXPECT_EQ(T.F2[3][3], 2);  // (0.5, 0.5), a corner of the region
}

TEST(DomainSpecSheetTables, SurfacesWithinGridlockGetTheLowerHeights) {
  LayeredBuild probe(script3("h = 0", "EXTRUSION z = 0, 1", unit_square));
  ASSERT_EQ(probe.build(), "");
  const double gl = probe.spec().tolerances.gridlock;
  ASSERT_GT(gl, 0);
  char top[80];
  snprintf(top, sizeof top, "EXTRUSION z = 0, %.17g*x", 0.5 * gl);
  LayeredBuild b(script3("h = 0", top, unit_square));
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.build(), "");
  b.spec().table_sheets(b.ev.evaluator);
  const DLinearTable& low = *b.spec().sheetdomains[1].table;
  const DLinearTable& up = *b.spec().sheetdomains[2].table;
  for (int k = 1; k <= up.Y.length; ++k)
    for (int l = 1; l <= up.X.length; ++l) EXPECT_EQ(up.F2[k][l], low.F2[k][l]) << k << " " << l;
}

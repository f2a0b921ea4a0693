// TABLE, TABLEDEF and TABULATE statements: tables computed over their grids and listed inline,
// table files found as given or beside the script, axis overrides, one table per TABLEDEF name,
// modifiers and their stage dependence, no-run mode, and the exact messages of bad statements.
#include "script/PDETableActions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/GlobalData.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/IDRecord.h"
#include "problem/PDEData.h"
#include "problem/Table.h"
#include "problem/TableGrid.h"
#include "support/ScriptEvaluator.h"
#include "support/ScriptRun.h"
#include "support/TempDir.h"
#include "symbolic/Formulas.h"
#include "symbolic/Parameter.h"

namespace {

std::string script(const std::string& definitions) {
  return "VARIABLES u\nDEFINITIONS\n" + definitions +
         "\nBOUNDARIES REGION 1 START(0,0) LINE TO (1,0) TO CLOSE\nEND";
}

// A script parsed with the problem's evaluator in place, as the job parses it.
struct TableScript {
  ScriptRun s;
  ScriptEvaluator e{s.problem};
  explicit TableScript(const std::string& definitions, const std::string& folder = "") {
    s.problem.evaluator = &e.evaluator;
    s.problem.script_folder.assign_text(folder.c_str());
    message = s.run(script(definitions));
  }
  ~TableScript() { s.problem.evaluator = nullptr; }
  const Tree* definition(const char* name) {
    IDRecord* r = s.record(name);
    return r ? s.problem.formulas->params.get_definition(r->index, 0, 0) : nullptr;
  }
  // The table a name stands for (null when the name is no Table Value).
  const Table* table(const char* name) {
    const Tree* t = definition(name);
    if (!t || t->op != treeop::tableval) return nullptr;
    return s.problem.formulas->params.tables.entry(t->index);
  }
  std::string message;
};

std::vector<double> values(const DVector& v) { return std::vector<double>(v.begin(), v.end()); }

// The data of a table, first index fastest.
std::vector<double> data(const Table& t) {
  std::vector<double> out;
  const TableGrid& g = *t.grid;
  if (t.dimensions == 1) return values(g.data1);
  if (t.dimensions == 2)
    for (int j = 1; j <= g.data2.length; ++j)
      for (double v : values(g.data2[j])) out.push_back(v);
  if (t.dimensions == 3)
    for (int k = 1; k <= g.data3.length; ++k)
      for (int j = 1; j <= g.data3[k].length; ++j)
        for (double v : values(g.data3[k][j])) out.push_back(v);
  return out;
}

std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }

// The first line of a located parse error without its place ("category 100: Line l Col c: "),
// or the whole first line when it is not one.
std::string located(const std::string& s) {
  const std::string line = first_line(s);
  const std::string head = "category 100: Line ";
  const size_t colon = line.find(": ", head.size());
  if (line.rfind(head, 0) != 0 || colon == std::string::npos) return "unlocated: " + line;
  return line.substr(colon + 2);
}

TEST(PDETableActions, TabulatedTablesHoldTheirValuesOnTheirGrids) {
  const struct {
    const char* definitions;
    int dimensions;
    std::vector<double> axis1, data;
  } cases[] = {
      {"t = TABULATE VERSUS x(0, 1, 2) : x^2", 1, {0, 1, 2}, {0, 1, 4}},
      {"t = TABULATE VERSUS x(0, 1) VERSUS y(0, 1, 2) : x + 10*y", 2, {0, 1}, {0, 1, 10, 11, 20, 21}},
      {"k = 5\nt = TABULATE VERSUS x(0, 1) VERSUS y(0, 1) VERSUS k(1, 2) : x + 10*y + 100*k", 3,
       {0, 1}, {100, 101, 110, 111, 200, 201, 210, 211}},
      {"t = TABULATE VERSUS x(0, 1, 2) : LIST(5, 6, 7)", 1, {0, 1, 2}, {5, 6, 7}},
      {"t = TABULATE VERSUS x(0, 1) VERSUS y(0, 1, 2) : LIST((1, 2), (3, 4), (5, 6))", 2, {0, 1},
       {1, 2, 3, 4, 5, 6}},
      {"xs = ARRAY(0, 0.5, 1)\nt = TABULATE VERSUS x(xs) : 4*x", 1, {0, 0.5, 1}, {0, 2, 4}},
      // A definition of the tabulated name is read with the name standing for the axis value.
      {"a = 3*y\nt = TABULATE VERSUS y(1, 2) : a + 1", 1, {1, 2}, {4, 7}},
  };
  for (const auto& c : cases) {
    TableScript ts(c.definitions);
    ASSERT_EQ(ts.message, "") << c.definitions;
    const Table* t = ts.table("T");
    ASSERT_NE(t, nullptr) << c.definitions;
    EXPECT_EQ(t->file_name.c_str(), std::string("Internal"));
    EXPECT_EQ(t->dimensions, c.dimensions) << c.definitions;
    EXPECT_EQ(values(t->grid->axes[0]), c.axis1) << c.definitions;
    EXPECT_EQ(data(*t), c.data) << c.definitions;
    EXPECT_EQ(t->modifier, Table::plain);
    EXPECT_NE(t->where.file, nullptr) << "the table knows where it was declared";
  }
}

TEST(PDETableActions, TabulatedAxesDependOnTheirNamesAndTheNamesReturnAfterwards) {
  TableScript ts("k = 2\nt = TABULATE VERSUS y(0, 1) VERSUS k(0, 1) : y*k\ng = y + k");
  ASSERT_EQ(ts.message, "");
  const Table& t = *ts.table("T");
  EXPECT_EQ(t.args[0], 2);
  EXPECT_EQ(t.args[1], ts.s.record("K")->index + 100);
  EXPECT_EQ(t.args[2], 0);
  // After the statement y is the coordinate and k the definition again.
  const Tree* g = ts.definition("G");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(ts.e.at(g, 0, 3), 3 + 2);
  // The table itself is looked up by the point: the midpoint of an interval of a 1D table
  // gives the mean of its two values.
  TableScript line("t = TABULATE VERSUS x(0, 1, 2) : x^2");
  ASSERT_EQ(line.message, "");
  const Tree* lookup = line.definition("T");
  EXPECT_DOUBLE_EQ(line.e.at(lookup, 0.5, 0), 0.5);
  EXPECT_DOUBLE_EQ(line.e.at(lookup, 1.5, 0), 2.5);
  EXPECT_DOUBLE_EQ(line.e.at(lookup, 2, 0), 4);
}

TEST(PDETableActions, ModifiersApplyAndStageReadingOnesAreMarked) {
  const struct {
    const char* definitions;
    int modifier;
    int stage_dependent;
  } cases[] = {
      {"t = SPLINE TABULATE VERSUS x(0, 0.5, 1, 2) : x^2", Table::splined, 0},
      {"t = BLOCK TABULATE VERSUS x(0, 1, 3) : 10*x", Table::blocked, 0},
      {"t = BLOCK(0.5) TABULATE VERSUS x(0, 1, 3) : 10*x", Table::blocked, 0},
      {"t = SMOOTH(0.1) TABULATE VERSUS x(0, 1, 2, 3) : x", Table::smoothed, 0},
      {"t = SMOOTH(0.1*STAGE) TABULATE VERSUS x(0, 1, 2, 3) : x", Table::smoothed, 1},
      {"s = STAGED(0.1, 0.2)\nt = SMOOTH(s, s) TABULATE VERSUS x(0, 1) VERSUS y(0, 1) : x*y",
       Table::smoothed, 1},
      {"t = SPLINE TABULATE VERSUS x(0, 1, 2) : LIST(0, 1, 4)", Table::splined, 0},
  };
  for (const auto& c : cases) {
    TableScript ts(c.definitions);
    ASSERT_EQ(ts.message, "") << c.definitions;
    const Table& t = *ts.table("T");
    EXPECT_EQ(t.modifier, c.modifier) << c.definitions;
    EXPECT_EQ(t.stage_dependent, c.stage_dependent) << c.definitions;
  }
  // A bare BLOCK steps with the width fraction 0.1: halfway between the steps the value is
  // the mean, a little further it is the next value.
  TableScript block("t = BLOCK TABULATE VERSUS x(0, 1, 3) : 10*x");
  ASSERT_EQ(block.message, "");
  const Tree* t = block.definition("T");
  EXPECT_NEAR(block.e.at(t, 0.5, 0), 0, 1e-12);
  EXPECT_NEAR(block.e.at(t, 2, 0), 10, 1e-12);
  // SMOOTH leaves linear data as they are.
  TableScript smooth("t = SMOOTH(0.2) TABULATE VERSUS x(0, 1, 2, 3) : 2*x + 1");
  ASSERT_EQ(smooth.message, "");
  EXPECT_NEAR(smooth.e.at(smooth.definition("T"), 1.5, 0), 4, 1e-6);
}

struct Files {
  TempDir dir;
  std::string folder = dir.path() + "/";
  void write(const char* name, const char* text) { std::ofstream(dir.file(name)) << text; }
};

TEST(PDETableActions, TableFilesAreFoundAsGivenOrBesideTheScript) {
  Files f;
  f.write("two.tbl", "x 3 0 1 2 y 2 0 1 DATA 0 1 2 10 11 12");
  f.write("pair.tbl", "x 2 0 1 DATA 1 2 DATA 3 4");
  f.write("one.tbl", "x 3 0 1 2 DATA 0 1 4");
  {
    TableScript ts("t = TABLE('" + f.dir.file("two.tbl") + "')");
    ASSERT_EQ(ts.message, "");
    const Table& t = *ts.table("T");
    EXPECT_EQ(t.dimensions, 2);
    EXPECT_EQ(data(t), (std::vector<double>{0, 1, 2, 10, 11, 12}));
    EXPECT_EQ(ts.e.at(ts.definition("T"), 0.5, 0.5), 0.5 + 10 * 0.5);  // x + 10 y
    ASSERT_EQ(ts.s.problem.table_files.size(), 1u);
    EXPECT_EQ(ts.s.problem.table_files[0].c_str(), f.dir.file("two.tbl"));
  }
  {
    // Not in the working folder: found in the script's folder.
    TableScript ts("t = TABLE('two.tbl')", f.folder);
    ASSERT_EQ(ts.message, "");
    EXPECT_EQ(ts.table("T")->dimensions, 2);
    EXPECT_EQ(ts.s.problem.table_files[0].c_str(), f.dir.file("two.tbl"));
  }
  {
    // Axis overrides: u's number + 4 for x, k's + 100 for y, a third name ignored.
    TableScript ts("k = 1\nt = TABLE('two.tbl', u, k, x, y)", f.folder);
    ASSERT_EQ(ts.message, "");
    const Table& t = *ts.table("T");
    EXPECT_EQ(t.args[0], ts.s.record("U")->index + 4);
    EXPECT_EQ(t.args[1], ts.s.record("K")->index + 100);
  }
  {
    TableScript ts("TABLEDEF('pair.tbl', a, b)\nc = SPLINE TABLE('one.tbl')", f.folder);
    ASSERT_EQ(first_line(ts.message), "");
    EXPECT_EQ(data(*ts.table("A")), (std::vector<double>{1, 2}));
    EXPECT_EQ(data(*ts.table("B")), (std::vector<double>{3, 4}));
    EXPECT_NE(ts.table("A"), ts.table("B"));
    EXPECT_EQ(ts.s.problem.table_files.size(), 2u);
    EXPECT_EQ(ts.table("C")->modifier, Table::splined);
    // The spline through (0, 0), (1, 1), (2, 4) is no longer the broken line.
    EXPECT_LT(ts.e.at(ts.definition("C"), 0.5, 0), 0.5);
  }
  {
    // A modifier before TABLEDEF applies to each of its tables; one that reads the stage
    // marks the tables it modifies.
    TableScript ts("SPLINE TABLEDEF('pair.tbl', a, b)\nc = SMOOTH(0.1*STAGE) TABLE('one.tbl')\n"
                   "e = BLOCK(0.2) TABLE('one.tbl')", f.folder);
    ASSERT_EQ(ts.message, "");
    EXPECT_EQ(ts.table("A")->modifier, Table::splined);
    EXPECT_EQ(ts.table("B")->modifier, Table::splined);
    EXPECT_EQ(ts.table("C")->modifier, Table::smoothed);
    EXPECT_EQ(ts.table("C")->stage_dependent, 1);
    EXPECT_EQ(ts.table("E")->modifier, Table::blocked);
    EXPECT_EQ(ts.table("E")->stage_dependent, 0);
    EXPECT_EQ(ts.s.problem.table_files.size(), 3u);
  }
}

TEST(PDETableActions, BadStatementsAreRefusedWithTheirMessages) {
  Files f;
  f.write("pair.tbl", "x 2 0 1 DATA 1 2 DATA 3 4");
  f.write("one.tbl", "x 2 0 1 DATA 1 2");
  const struct {
    std::string definitions, message;
  } cases[] = {
      {"t = TABLE('none.tbl')", "Missing TABLE File " + f.folder + "none.tbl"},
      {"t = TABLE('one.tbl', q)", "Bad dependency selector"},
      {"a = ARRAY(1, 2)\nt = TABLE('one.tbl', a)", "Bad dependency selector"},
      {"t = TABLE(q)", "File Name Expected"},
      {"TABLEDEF(q, a)", "File Name Expected"},
      {"t = TABULATE VERSUS x(0, 1, 1) : x", "Table Coordinates must be ascending"},
      {"t = TABULATE VERSUS x(0, 2, 1) : x", "Table Coordinates must be ascending"},
      {"t = TABULATE VERSUS x(1) : x", "TABULATE needs two or more values per axis"},
      {"t = TABULATE VERSUS q(0, 1) : q", "Surrogate TABLE coordinates must be known names"},
      {"t = TABULATE VERSUS x(0, 1) VERSUS x(0, 1) : x", "Duplicate Table Coordinate Name"},
      {"t = TABULATE VERSUS x(0, u) : x", "A Constant value is required"},
      {"t = TABULATE VERSUS x(0, 1) : x + u", "A TABULATE expression cannot depend on the solution"},
      {"t = TABULATE VERSUS x(0, 1) : INTEGRAL(u)", "A TABULATE expression cannot depend on the solution"},
      {"k = 2*u\nt = TABULATE VERSUS x(0, 1) : x*k", "A TABULATE expression cannot depend on the solution"},
      {"t = TABULATE VERSUS x(0, 1) : LIST(1, u)", "A Constant value is required"},
      {"t = TABULATE VERSUS x(0, 1, 2) : LIST(1, 2)", "Wrong number of entries."},
      {"t = TABULATE VERSUS x(0, 1) VERSUS y(0, 1) : LIST(1, 2)",
       "Data dimensionality does not match declaration."},
      {"t = TABULATE VERSUS x(0, 1) : LIST((1, 2), (3, 4))",
       "Data dimensionality does not match declaration."},
      {"t = TABULATE VERSUS x(0, 1) VERSUS y(0, 1) : LIST((1, 2), (3))", "Wrong number of entries."},
      {"t = TABULATE VERSUS x(0, 1) VERSUS y(0, 1) : LIST((1, 2))", "Wrong number of entries."},
      {"t = BLOCK(2) TABULATE VERSUS x(0, 1) : x", "The BLOCK width must lie between 0 and 1"},
      {"t = BLOCK TABULATE VERSUS x(0, 1) VERSUS y(0, 1) : x", "Only 1D Tables can be BLOCKed"},
      // A TABLEDEF name the file gives no DATA block, and a block no name takes.
      {"TABLEDEF('one.tbl', a, b)", "Table <b> Has NO DATA"},
      {"TABLEDEF('pair.tbl', a)", "More DATA blocks than tables to fill"},
  };
  for (const auto& c : cases) {
    TableScript ts(c.definitions, f.folder);
    EXPECT_EQ(located(ts.message), first_line(c.message)) << c.definitions;
  }
  // The missing file is reported at its name, the dependency at the override's name.
  TableScript missing("t = TABLE('none.tbl')", f.folder);
  EXPECT_EQ(first_line(missing.message).substr(0, 32), "category 100: Line 3 Col 11: Mis");
  TableScript selector("t = TABLE('one.tbl', q)", f.folder);
  EXPECT_EQ(first_line(selector.message).substr(0, 30), "category 100: Line 3 Col 22: B");
}

TEST(PDETableActions, NoRunModeOnlyParses) {
  GlobalData& g = global_data();
  g.no_run = 1;
  TableScript missing("t = SMOOTH(0.1) TABLE('none.tbl', u)\nTABLEDEF('gone.tbl', a, b)");
  TableScript tabulated("t = TABULATE VERSUS x(0, 1, 2) : x^2\ns = TABULATE VERSUS x(0, 1) : LIST(1, 2)\n"
                        "g = x");
  g.no_run = 0;
  ASSERT_EQ(missing.message, "");
  EXPECT_TRUE(missing.s.problem.table_files.empty());
  EXPECT_EQ(missing.table("T")->dimensions, 0);
  EXPECT_EQ(missing.table("A"), missing.table("B")) << "no further table is made";
  ASSERT_EQ(tabulated.message, "");
  EXPECT_EQ(tabulated.table("T")->grid->data1.length, 0);
  EXPECT_EQ(tabulated.table("S")->grid->data1.length, 0);
  EXPECT_EQ(tabulated.definition("G")->op, treeop::coordop);
}

}  // namespace

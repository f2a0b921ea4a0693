// The table-file reader: a table of files with the tables they give, and a table of damaged
// files with the exact message and where in the file it is raised.
#include "script/TableParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/RTException.h"
#include "problem/IDRecord.h"
#include "problem/PDEData.h"
#include "problem/Table.h"
#include "problem/TableGrid.h"
#include "problem/TableList.h"
#include "script/TableParserData.h"

namespace {

// A problem whose outer scope knows the coordinates X (1) and Y (2), the variable U (number 1)
// and the definition K (number 3).
struct Names {
  PDEData problem;
  Names() {
    SymTable* outer = problem.scopes.nest();
    auto add = [&](const char* name, int kind, int index) {
      BString key(name);
      auto* r = new IDRecord(key, key.hash());
      r->set(kind, index, 0, 0, nullptr);
      outer->insert(r);
    };
    add("X", CoordinateId, 1);
    add("Y", CoordinateId, 2);
    add("U", VariableId, 1);
    add("K", ParameterId, 3);
    add("F", FunctionId, 1);
  }
};

// Reads text into `tables` tables (numbers 1..tables of the list); "" or the error text.
std::string read(Names& n, TableList& list, const std::string& text, int tables = 1,
                 std::vector<int16_t> overrides = {}) {
  for (int t = list.count(); t < tables; ++t) list.add("t.tbl");
  TableParserData d(&n.problem, list);
  for (int t = 1; t <= tables; ++t) d.fill.push_back(static_cast<uint16_t>(t));
  for (size_t a = 0; a < overrides.size(); ++a) d.overrides[a] = overrides[a];
  d.open_text(text, "t.tbl");
  try {
    d.read();
  } catch (const RTException& e) {
    EXPECT_EQ(e.category(), stop_parse);
    return e.message();
  }
  return "";
}

std::vector<double> values(const DVector& v) { return std::vector<double>(v.begin(), v.end()); }

TEST(TableParser, FilesGiveTheirTables) {
  Names n;
  {
    TableList list;
    ASSERT_EQ(read(n, list, "x 3 0 1 2 DATA 5 6 7"), "");
    const Table& t = *list.entry(1);
    EXPECT_EQ(t.dimensions, 1);
    EXPECT_EQ(t.args[0], 1);
    EXPECT_EQ(values(t.grid->axes[0]), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(values(t.grid->data1), (std::vector<double>{5, 6, 7}));
  }
  {
    TableList list;
    ASSERT_EQ(read(n, list, "x 2 0 1 y 3 0 1 2 DATA 1 2 3 4 5 6"), "");
    const Table& t = *list.entry(1);
    EXPECT_EQ(t.dimensions, 2);
    EXPECT_EQ(t.args[1], 2);
    ASSERT_EQ(t.grid->data2.length, 3);
    EXPECT_EQ(values(t.grid->data2[1]), (std::vector<double>{1, 2}));
    EXPECT_EQ(values(t.grid->data2[2]), (std::vector<double>{3, 4}));
    EXPECT_EQ(values(t.grid->data2[3]), (std::vector<double>{5, 6}));
  }
  {
    // Signs, hexadecimal, the three comments, quoted names, any letter case of DATA, a
    // variable and a definition as axes.
    TableList list;
    ASSERT_EQ(read(n, list,
                   "'u' 2 --2 +3 { one } \"k\" 2 0x10 17 ! two\n /* three */ x 2 0 1\n"
                   "data 1 -2 3 4 5 6 7 -8.5"),
              "");
    const Table& t = *list.entry(1);
    EXPECT_EQ(t.dimensions, 3);
    EXPECT_EQ(t.args[0], 5);
    EXPECT_EQ(t.args[1], 103);
    EXPECT_EQ(t.args[2], 1);
    EXPECT_EQ(values(t.grid->axes[0]), (std::vector<double>{2, 3}));
    EXPECT_EQ(values(t.grid->axes[1]), (std::vector<double>{16, 17}));
    EXPECT_EQ(values(t.grid->data3[1][1]), (std::vector<double>{1, -2}));
    EXPECT_EQ(values(t.grid->data3[2][2]), (std::vector<double>{7, -8.5}));
  }
  {
    // Signed values in a block, a comment between a sign and its number.
    TableList list;
    ASSERT_EQ(read(n, list, "x 5 0 1 2 3 4 DATA -1 --2 - { c } 3 +-4.5 0x10"), "");
    EXPECT_EQ(values(list.entry(1)->grid->data1), (std::vector<double>{-1, 2, -3, -4.5, 16}));
  }
  {
    // Two DATA blocks over the same axes fill two tables.
    TableList list;
    ASSERT_EQ(read(n, list, "x 2 0 1 DATA 1 2 DATA 3 4", 2), "");
    EXPECT_EQ(values(list.entry(1)->grid->data1), (std::vector<double>{1, 2}));
    EXPECT_EQ(values(list.entry(2)->grid->data1), (std::vector<double>{3, 4}));
    EXPECT_EQ(values(list.entry(2)->grid->axes[0]), (std::vector<double>{0, 1}));
  }
  {
    // An override names an axis the problem does not know; a ten-digit integer is read.
    TableList list;
    ASSERT_EQ(read(n, list, "w 2 0 1234567890 DATA 1 2", 1, {6}), "");
    EXPECT_EQ(list.entry(1)->args[0], 6);
    EXPECT_EQ(list.entry(1)->grid->axes[0][2], 1234567890.0);
  }
}

TEST(TableParser, AnAxisNamedLikeTimeDeclaresTime) {
  Names n;
  TableList list;
  ASSERT_EQ(n.problem.time_dependent, 0);
  ASSERT_EQ(read(n, list, "t 2 0 1 DATA 3 4"), "");
  EXPECT_EQ(list.entry(1)->args[0], 4);
  EXPECT_EQ(n.problem.time_dependent, 1);
}

TEST(TableParser, DamagedFilesAreRefusedWhereTheyGoWrong) {
  const std::string repair = "\nPlease EXIT Varnoke to repair the file.";
  const std::string wrong = "Wrong Number of Coordinate Points" + repair;
  struct Case {
    std::string text;
    std::string message;  // with its "Line l Col c: " prefix
    int tables = 1;
  } cases[] = {
      {"x 3 0 1 2 DATA 5 6 7 8", "Line 1 Col 22: Too many data points [4] of [3]" + repair},
      {"x 2 0 1 y 2 0 1 DATA 1 2 3 4 5", "Line 1 Col 30: Too many data points [3][1] of [2][2]" + repair},
      {"x 2 0 1 y 2 0 1 u 2 0 1 DATA 1 2 3 4 5 6 7 8 9",
       "Line 1 Col 46: Too many data points [3][1][1] of [2][2][2]" + repair},
      {"x 3 0 1 2 DATA 5 6", "Line 1 Col 19: Too few data points [2] of [3]" + repair},
      {"x 2 0 1 y 2 0 1 DATA 1 2 3", "Line 1 Col 27: Too few data points [2][1] of [2][2]" + repair},
      {"x 2 0 1 DATA 1 DATA 1 2", "Line 1 Col 16: Too few data points [1] of [2]" + repair, 2},
      {"x 3 0 1 DATA", "Line 1 Col 9: " + wrong},
      {"x 3 0 1 y 2 0 1", "Line 1 Col 11: " + wrong},
      {"x 2 0 1 2 DATA", "Line 1 Col 9: Too Many Coordinate Points"},
      {"x 1 0", "Line 1 Col 3: Table <t.tbl> Has NO DATA\nPlease EXIT Varnoke and repair it."},
      {"x 3 0 2 1 DATA 1 2 3", "Line 1 Col 9: Table coordinates must be monotonic increasing."},
      {"x 3 0 1 1 DATA 1 2 3", "Line 1 Col 9: Table coordinates must be monotonic increasing."},
      {"x 2 0 1 DATA 1; 2", "Line 1 Col 15: Illegal Character"},
      {"x 2 0 1 DATA 1, 2", "Line 1 Col 15: Illegal Character"},
      {"x 2 0 1e DATA 1 2", "Line 1 Col 7: Illegal Character"},
      {"x 2 0 12345678901234567890 DATA 1 2", "Line 1 Col 7: Integer Overflow (>9 digits)"},
      {"'x 2 0 1 DATA 1 2", "Line 1 Col 1: Un-terminated String"},
      {"x 2 0 1 DATA 1 2 { open", "Line 1 Col 18: Un-terminated Comment"},
      {"q 2 0 1 DATA 1 2", "Line 1 Col 3: UNDEFINED NAME"},
      {"f 2 0 1 DATA 1 2", "Line 1 Col 3: Unknown Dependency"},
      {"x 2 0 1 DATA 1 2 DATA 3 4", "Line 1 Col 18: More DATA blocks than tables to fill"},
      {"x 2 0 1 y 2 0 1 y 2 0 1 x 2 0 1 DATA", "Line 1 Col 27: A table file has at most three axes"},
      {"DATA 1 2", "Line 1 Col 1: Illegal Symbol"},
      {"x DATA", "Line 1 Col 3: Illegal Symbol"},
      {"x 2 0 1", "Line 1 Col 8: Illegal Symbol"},
      {"", "Line 1 Col 1: Illegal Symbol"},
      {"x 2 0 1\nDATA\n 1 2 3", "Line 3 Col 6: Too many data points [3] of [2]" + repair},
      // Counts the rest of the file cannot hold are refused before anything is sized.
      {"x 2000000000 0 1", "Line 1 Col 3: " + wrong},
      {std::string("x 2 0 \0 1 DATA 1 2", 18), "Line 1 Col 7: Illegal Character"},
  };
  for (const Case& c : cases) {
    Names n;
    TableList list;
    EXPECT_EQ(read(n, list, c.text, c.tables), c.message) << c.text;
  }
  // Axes the file holds, but a grid of their product it cannot.
  std::string axes;
  for (const char* name : {"x", "y", "u"}) {
    axes += std::string(name) + " 30";
    for (int i = 0; i < 30; ++i) axes += " " + std::to_string(i);
    axes += "\n";
  }
  Names n;
  TableList list;
  EXPECT_EQ(read(n, list, axes + "DATA 1 2 3"), "Line 4 Col 1: Too few data points [0][0][0] of [30][30][30]" + repair);
}

TEST(TableParser, AProblemWithoutNamesIsRefused) {
  PDEData bare;
  TableList list;
  list.add("t.tbl");
  TableParserData d(&bare, list);
  d.fill.push_back(1);
  d.open_text("x 2 0 1 DATA 1 2", "t.tbl");
  try {
    d.read();
    FAIL();
  } catch (const RTException& e) {
    EXPECT_STREQ(e.message(), "Line 1 Col 3: NO NAME TABLE SELECTED.");
  }
}

}  // namespace

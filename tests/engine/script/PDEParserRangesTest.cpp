// Range names of formulas and tabulations: each becomes a function argument of the reserved
// tabulation function in the innermost scope; while a table is tabulated the name must be
// known, and what it stood for becomes the dependency of the table's next axis.
#include "script/PDEParserData.h"

#include <gtest/gtest.h>

#include <string>

#include "problem/IDRecord.h"
#include "problem/Table.h"
#include "support/ScriptRun.h"
#include "text/symtab.h"

namespace {

// A script's names, then a scope of range names opened over them.
struct Ranges : ScriptRun {
  Ranges() {
    EXPECT_EQ(run("VARIABLES u v DEFINITIONS k = 1 f(a) = 2*a BOUNDARIES END"), "");
    problem.scopes.nest();
    data.argument_count = 0;
  }
  // tabulation_arg on an item naming name (its record when it has one); the message raised.
  std::string range(const char* name) {
    item.clear();
    item.text.assign_text(name);
    BString key(name);
    item.record = record(name);
    if (!item.record) item.record = static_cast<IDRecord*>(data.builtins.find(key, key.hash()));
    item.location = TextLoc(nullptr, 9, 4, 9, 5);
    return raised([&] { data.tabulation_arg(item); });
  }
  ParseValue item;
};

TEST(PDEParserRanges, TabulatedAxesDependOnWhatTheirNamesStandFor) {
  Ranges s;
  Table table;
  s.data.tabulation = &table;
  s.data.tabulating = 1;
  const int k = s.record("K")->index;
  EXPECT_EQ(s.range("X"), "");
  EXPECT_EQ(s.range("V"), "");
  EXPECT_EQ(s.range("K"), "");
  EXPECT_EQ(table.args[0], 1);                                // the first coordinate
  EXPECT_EQ(table.args[1], s.problem.variables.count() + 4);  // v, the second variable
  EXPECT_EQ(table.args[2], k + 100);
  EXPECT_EQ(s.data.argument_count, 3);
  // The range names read as arguments 1-3 of the reserved function.
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(s.data.function_arguments[n]->kind, FunctionArgumentId);
    EXPECT_EQ(s.data.function_arguments[n]->index, 2047 * 16 + n);
  }
}

TEST(PDEParserRanges, TabulatedRangeNamesMustBeKnownCoordinatesVariablesOrDefinitions) {
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"Q", "category 100: Line 9 Col 4: Surrogate TABLE coordinates must be known names\n"
            "(In order that value may later be computed.)"},
      {"F", "category 100: Line 9 Col 4: Bad dependency selector"},  // a user function
  };
  for (const auto& c : cases) {
    Ranges s;
    Table table;
    s.data.tabulation = &table;
    s.data.tabulating = 1;
    EXPECT_EQ(s.range(c.name), c.message) << c.name;
    EXPECT_EQ(table.args[0], 0) << c.name;
  }
  // Outside a tabulation a new name is a range name like any other, and no table is touched.
  Ranges s;
  EXPECT_EQ(s.range("Q"), "");
  EXPECT_EQ(s.range("X"), "");
  EXPECT_EQ(s.range("Q"), "category 100: Line 9 Col 4: Duplicate Table Coordinate Name");
}

}  // namespace

// Table values, table entries and string choices through the evaluator, the tables read from
// table files: a table whose axis
// is the time varies only with time and gives its slope by dc1, a point given to the lookup
// replaces the axis coordinates, an out-of-range lookup is recorded only with CHECK_TABLES,
// entries by two indices with the bad ones refused, and IF choosing between two strings.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "base/BString.h"
#include "numerics/DLinearTable.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"
#include "problem/IDRecord.h"
#include "problem/Table.h"
#include "problem/TableList.h"
#include "script/TableParserData.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"
#include "symbolic/Formulas.h"

using namespace tb;
using namespace treeop;

namespace {

// A problem in its slot with an analysis record holding the tables, and a bound evaluator.
// The tables are read from table-file texts as the TABLE statements read them.
struct TableBench {
  std::unique_ptr<PDEData> slot = std::make_unique<PDEData>();
  Formulas formulas{slot.get()};
  Evaluator ev;
  TableBench() {
    slot->formulas = &formulas;
    ev.bind(&slot);
    SymTable* outer = slot->scopes.nest();
    for (int c = 1; c <= 2; ++c) {
      BString name(c == 1 ? "X" : "Y");
      auto* r = new IDRecord(name, name.hash());
      r->set(CoordinateId, c, 0, 0, nullptr);
      outer->insert(r);
    }
  }
  ~TableBench() { formulas.params.release(); }
  // The table of a file text, its first axis overridden by `key` when not 0; its number.
  int read(const std::string& text, int key = 0) {
    Table& t = formulas.params.tables.add("hand.tbl");
    TableParserData d(slot.get(), formulas.params.tables);
    d.fill.push_back(static_cast<uint16_t>(t.number));
    d.overrides[0] = static_cast<int16_t>(key);
    d.open_text(text, "hand.tbl");
    d.read();
    t.apply_modifier(Table::plain, nullptr, nullptr, ev);
    return t.number;
  }
  // A 1D linear table over axis key `key`: knots X, values F.
  int linear(int key, std::initializer_list<double> X, std::initializer_list<double> F) {
    std::string text = "a " + std::to_string(X.size());
    for (double x : X) text += " " + std::to_string(x);
    text += " DATA";
    for (double f : F) text += " " + std::to_string(f);
    return read(text, key);
  }
  static void fill(DVector& a, std::initializer_list<double> v) {
    a.resize(static_cast<int>(v.size()), static_cast<int>(v.size()));
    int k = 1;
    for (double x : v) a[k++] = x;
  }
  double value(Tree* t) {
    Owned o(t);
    return ev.eval(t);
  }
  std::string error(Tree* t) {
    Owned o(t);
    return raised([&] { ev.eval(t); });
  }
};

Tree* table_leaf(int k, int dc1 = 0) { return tagged(leaf(tableval, k), dc1); }

// Entry [j][i] of table k.
Tree* indexed_entry(int k, Tree* i, Tree* j) {
  Tree* n = bin(tablentry, i, j);
  n->index = k;
  n->nleaf = 2;  // as the script's entry node has: its index trees are freed with it
  return n;
}

}  // namespace

TEST(EvaluatorTableTest, ATimeAxisVariesOnlyWithTime) {
  TableBench b;
  const int k = b.linear(4, {0, 10}, {0, 100});
  struct Case {
    double time;
    int dc1;
    double want;
  } cases[] = {{2.5, 0, 25}, {5, 0, 50}, {5, 1, 10}, {5, 2, 0}};
  for (const Case& c : cases) {
    b.ev.time = c.time;
    EXPECT_DOUBLE_EQ(b.value(table_leaf(k, c.dc1)), c.want) << c.time << " " << c.dc1;
  }
  // A point given to the lookup is the table's coordinate.
  Owned t(table_leaf(k));
  const DPoint3 at{7.5, 0, 0};
  EXPECT_DOUBLE_EQ(b.ev.eval_table(t.t, &at), 75);
}

TEST(EvaluatorTableTest, OutOfRangeLookupsAreRecordedWithCheckTables) {
  TableBench b;
  const int k = b.linear(4, {0, 10}, {0, 100});
  b.ev.time = 20;
  EXPECT_DOUBLE_EQ(b.value(table_leaf(k)), 100);  // held at the end value
  EXPECT_EQ(b.slot->check_table_error(), 0);
  b.slot->settings.CHECK_TABLES = 1;
  EXPECT_DOUBLE_EQ(b.value(table_leaf(k)), 100);
  std::string log;
  const std::string message = raised([&] { b.slot->check_table_error(); }, &log);
  EXPECT_NE(message.find("in file hand.tbl\n\nPoint (20) is outside defined table range."), std::string::npos)
      << message;
  b.ev.time = 5;
  EXPECT_DOUBLE_EQ(b.value(table_leaf(k)), 50);
  EXPECT_EQ(b.slot->check_table_error(), 0);
}

TEST(EvaluatorTableTest, EntriesByIndexAndTheRefusedIndices) {
  TableBench b;
  const int k = b.read("x 3 0 1 2 'y' 2 0 1 DATA 11 12 13 21 22 23");
  Table* t = b.formulas.params.table(k);
  auto entry = [k](Tree* i, Tree* j) { return indexed_entry(k, i, j); };
  EXPECT_EQ(b.value(entry(num(3), num(2))), 23);
  EXPECT_EQ(b.value(entry(num(1.9), num(1))), 11);  // an index is truncated
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double bad : {0.0, 4.0, nan})
    EXPECT_EQ(b.error(entry(num(bad), num(1))), "Error: Illegal Index\n") << bad;
  EXPECT_EQ(b.error(entry(num(1), num(3))), "Error: Illegal Index\n");
  EXPECT_EQ(b.error(entry(num(1e300), num(1))), "Error: Integer value out of range (1e+300)\n");
  t->spline = 1;
  t->spline_dimension = 1;
  EXPECT_EQ(b.error(entry(num(1), num(1))), "Error: Illegal Table Reference\n");
}

TEST(EvaluatorTableTest, AnIfOfTwoStringsChoosesByItsCondition) {
  TableBench b;
  const BString then_text("THEN title"), else_text("ELSE title");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double condition;
    const BString* want;
  } cases[] = {{2, &then_text}, {0, &else_text}, {nan, &then_text}};
  for (const Case& c : cases) {
    Owned t(tri(ifthen, Tree::make(treestring, &then_text), Tree::make(treestring, &else_text), num(c.condition)));
    EXPECT_EQ(b.ev.stringeval(t.t), c.want) << c.condition;
  }
  Owned other(num(1));
  EXPECT_NE(raised([&] { b.ev.stringeval(other.t); }), "");
}

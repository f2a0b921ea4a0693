// The built-in name table: the registry's order and columns, PI, the duplicate checks and the
// coordinate declarations.
#include "script/PDESymTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/RTException.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"

namespace {

IDRecord* lookup(const PDESymTable& table, const char* name) {
  BString key(name);
  return static_cast<IDRecord*>(table.find(key, key.hash()));
}

void count_entries(const SymNode* node, int& n) {
  if (!node) return;
  ++n;
  count_entries(node->less, n);
  count_entries(node->greater, n);
}

std::string error_of(void (*f)(PDESymTable&), PDESymTable& table, int* category) {
  try {
    f(table);
  } catch (const RTException& e) {
    *category = e.category();
    return e.message() ? e.message() : "";
  }
  return "";
}

TEST(PDESymTable, BuiltinsCarryTheirColumns) {
  PDESymTable table;
  table.add_builtins();
  table.add_pi();
  int n = 0;
  count_entries(table.root(), n);
  EXPECT_EQ(n, 98);
  struct Row {
    const char* name;
    int op, coord1, coord2, arg_mask, vector_argument, elementary, kind;
  };
  const Row rows[] = {
      {"DEL2", 144, 1, 1, 1, 0, 0, 12},       {"DIV", 141, 1, 0, 7, 1, 0, 12},
      {"SIN", 79, 0, 0, 1, 0, 1, 10},         {"ATAN2V6", 123, 0, 0, 2, 0, 1, 10},
      {"ATAN2PI", 123, 0, 0, 2, 0, 1, 10},    {"MAX", 125, 0, 0, 14, 0, 1, 10},
      {"MAGNITUDE", 165, 0, 0, 7, 1, 0, 10},  {"CEIL", 189, 0, 0, 4, 0, 0, 10},
      {"CEILING", 189, 0, 0, 4, 0, 0, 10},    {"SWAGE", 184, 0, 0, 8, 0, 0, 10},
      {"TIME_ERROR", 65, 0, 0, 17, 0, 0, 10}, {"VOL_INTEGRAL", 44, 0, 0, 7, 0, 0, 11},
      {"GLOBALMAX_Z", 38, 3, 0, 7, 0, 0, 11}, {"TIMEMIN_T", 41, 6, 0, 1, 0, 0, 11},
      {"LINE_INTEGRAL", 46, 0, 0, 15, 0, 0, 11}, {"ZBOUNDARY", 210, 0, 0, 5, 0, 0, 11},
      {"XBOUNDARY", 208, 0, 0, 7, 0, 0, 11},  {"EDGE_DISTANCE", 69, 0, 0, 17, 0, 0, 11},
  };
  for (const Row& r : rows) {
    IDRecord* rec = lookup(table, r.name);
    ASSERT_NE(rec, nullptr) << r.name;
    EXPECT_EQ(rec->index, r.op) << r.name;
    EXPECT_EQ(rec->coord1, r.coord1) << r.name;
    EXPECT_EQ(rec->coord2, r.coord2) << r.name;
    EXPECT_EQ(rec->arg_mask, r.arg_mask) << r.name;
    EXPECT_EQ(rec->vector_argument, r.vector_argument) << r.name;
    EXPECT_EQ(rec->elementary, r.elementary) << r.name;
    EXPECT_EQ(rec->kind, r.kind) << r.name;
    EXPECT_EQ(rec->tree, nullptr) << r.name;
  }
  IDRecord* pi = lookup(table, "PI");
  ASSERT_NE(pi, nullptr);
  EXPECT_EQ(pi->kind, LiteralId);
  EXPECT_EQ(pi->index, 0);
  ASSERT_NE(pi->tree, nullptr);
  EXPECT_EQ(pi->tree->op, treeop::realval);
  EXPECT_EQ(pi->tree->val, 3.141592653589793);
}

TEST(PDESymTable, DuplicatesAreInternalErrors) {
  PDESymTable table;
  table.add_builtins();
  int category = 0;
  EXPECT_EQ(error_of([](PDESymTable& t) { t.add_operator("SIN", 79, 0, 0, 1, 0, 1, 10); },
                     table, &category),
            "Error: DUPLICATE OPERATOR NAME SIN\n\n");
  EXPECT_EQ(category, stop_exec);
  table.add_pi();
  EXPECT_EQ(error_of([](PDESymTable& t) { t.add_pi(); }, table, &category),
            "Error: DUPLICATE BUILTIN NAME\n");
}

TEST(PDESymTable, ACoordinateTakesOverAnUndeclaredNameOnly) {
  PDESymTable table;
  BString key("R");
  auto* pending = new IDRecord(key, key.hash());
  pending->tree = Tree::make(static_cast<int>(treeop::realzero));
  table.insert(pending);
  IDRecord* r = table.add_coordinate("R", 4);
  EXPECT_EQ(r, pending);
  EXPECT_EQ(r->kind, CoordinateId);
  EXPECT_EQ(r->index, 4);
  EXPECT_EQ(r->tree, nullptr);
  IDRecord* x = table.add_coordinate("X", 1);
  EXPECT_EQ(x->kind, CoordinateId);

  BString u("U");
  auto* variable = new IDRecord(u, u.hash());
  variable->kind = VariableId;
  table.insert(variable);
  int category = 0;
  EXPECT_EQ(error_of([](PDESymTable& t) { t.add_coordinate("U", 2); }, table, &category),
            "Coordinate name 'U' Conflicts with use of the name as a Variable");
  EXPECT_EQ(category, stop_parse);

  // Long names are never cut.
  std::string name(300, 'W');
  BString w(name.c_str());
  auto* long_name = new IDRecord(w, w.hash());
  long_name->kind = ParameterId;
  table.insert(long_name);
  try {
    table.add_coordinate(name.c_str(), 3);
    FAIL() << "no error";
  } catch (const RTException& e) {
    EXPECT_EQ(std::string(e.message()),
              "Coordinate name '" + name + "' Conflicts with use of the name as a Parameter");
  }
}

}  // namespace

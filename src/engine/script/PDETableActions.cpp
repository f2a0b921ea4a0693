// TABLE('file' [, names]) and TABLEDEF('file', names) read table files into the problem's
// table list; TABULATE VERSUS x(values) ... : e (or : LIST(...)) computes a table over a grid
// of coordinate values. Each name is defined as a Table Value node of its table's number. A
// modifier (SMOOTH, BLOCK, SPLINE) is applied once the data are in; one whose expressions read
// the stage marks its tables to be modified again at each stage. In no-run mode the
// statements are only parsed: no file is read and no table is filled.
#include "script/PDETableActions.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "base/GlobalData.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "job/JobFrontEnd.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/IDRecord.h"
#include "problem/PDEData.h"
#include "problem/Table.h"
#include "problem/TableGrid.h"
#include "problem/TableList.h"
#include "script/PDEDefinitionActions.h"
#include "script/PDEParserData.h"
#include "script/TableParserData.h"
#include "symbolic/Classifier.h"
#include "symbolic/Formulas.h"
#include "symbolic/Modifier.h"
#include "symbolic/Parameter.h"
#include "text/symtab.h"

namespace {

using PDEParserActions::Routine;
using namespace PDETableActions;

// The function number whose argument n the tabulation's coordinates read (index 2047 * 16 + n).
constexpr int tabulation_function = 2047;
constexpr int max_axes = 3;

bool no_run() { return global_data().no_run != 0; }

TableList& table_list(PDEParserData& d) { return d.formulas().params.tables; }

Tree* table_value(int number, const TextLoc& where) {
  Tree* leaf = Tree::make(static_cast<int>(treeop::tableval), where);
  leaf->index = number;
  return leaf;
}

// The problem keeps a modifier's expressions: a stage-dependent table reads them at each stage.
const Tree* keep_tree(PDEParserData& d, Tree* tree) {
  if (tree) d.problem->table_trees.push(tree);
  return tree;
}

bool is_absolute(const BString& name) { return name.length() > 0 && name.c_str()[0] == '/'; }

// The script's folder with its trailing separator: the problem's, else the working folder.
BString script_folder(PDEParserData& d, const TextLoc& where) {
  BString folder(d.problem->script_folder);
  if (folder.length() == 0) d.current_folder(folder, where);
  return folder;
}

// TABLE ( 'file' and TABLEDEF ( 'file': a new table named by the file, a reader for it, and
// unless in no-run mode the file loaded: as given, else from the script's folder.
void start_table(PDEParserData& d, ParseValue& head, const ParseValue& file) {
  PDEData& p = *d.problem;
  TableList& list = table_list(d);
  Table& t = list.add(file.text.c_str());
  t.where = file.location;
  d.table_data = std::make_unique<TableParserData>(&p, list);
  TableParserData& reader = *d.table_data;
  reader.script = &d;
  reader.where = file.location;
  head.integer = t.number;
  head.real = 0;
  if (no_run()) return;
  reader.fill.push_back(static_cast<uint16_t>(t.number));
  BString path(file.text);
  // A file open in an editor is read as edited.
  PageStack::check_save(path.c_str());
  if (!reader.open(path.c_str())) {
    BString beside;
    if (is_absolute(file.text)) {
      beside = file.text;
    } else {
      beside = script_folder(d, file.location);
      beside.append(file.text);
    }
    path = beside;
    PageStack::check_save(path.c_str());
    if (!reader.open(path.c_str())) {
      std::vector<char> text(static_cast<size_t>(path.length()) + 64);
      std::snprintf(text.data(), text.size(), missing_table_format, path.c_str());
      Parse_Error(file.location, text.data());
    }
  }
  p.table_files.push_back(path);
}

// TABLE ( 'file'
void table_file(PDEParserData& d, int base, int) {
  ParseValue& head = d.values[base];
  start_table(d, head, d.values[base + 2]);
  head.tree = table_value(head.integer, d.values[base + 2].location);
}

// TABLEDEF ( 'file': the names that follow take the file's DATA blocks in turn.
void tabledef_file(PDEParserData& d, int base, int) { start_table(d, d.values[base], d.values[base + 2]); }

// TABLE ( name and TABLEDEF ( name: a file must be named by a string.
void file_name_expected(PDEParserData& d, int base, int) {
  Parse_Error(d.values[base + 2].location, file_name_text);
}

// What a table axis looks up at run time: a coordinate by its code, a variable's number + 4,
// a definition's number + 100.
int dependency_of(const ParseValue& name) {
  const IDRecord* r = name.record;
  if (r) {
    switch (r->kind) {
      case CoordinateId: return r->index;
      case VariableId: return r->index + 4;
      case ParameterId: return r->index + 100;
      default: break;
    }
  }
  Parse_Error(name.location, bad_dependency_text);
}

// <table.ref> , name: the next axis of the file depends on the name, whatever the file says
// (a fourth name is ignored).
void table_override(PDEParserData& d, int base, int) {
  const int code = dependency_of(d.values[base + 2]);
  if (!d.table_data) return;
  for (int16_t& slot : d.table_data->overrides)
    if (slot == 0) {
      slot = static_cast<int16_t>(code);
      return;
    }
}

// <tabledef.ref> , name: the name takes the next DATA block of the file, in a table of its
// own (the first name the table TABLEDEF made).
void tabledef_name(PDEParserData& d, int base, int) {
  ParseValue& head = d.values[base];
  ParseValue& name = d.values[base + 2];
  TableList& list = table_list(d);
  int number = head.integer;
  if (head.real > 0 && !no_run() && d.table_data) {
    Table& first = *list.entry(head.integer);
    Table& t = list.add(first.file_name.c_str());
    number = t.number;
    d.table_data->fill.push_back(static_cast<uint16_t>(number));
  }
  if (Table* t = list.entry(number); t && !no_run()) t->where = name.location;
  head.real += 1;
  PDEDefinitionActions::define_expression(d, name, table_value(number, name.location));
}

bool reads_stage(Modifier& m, Tree* tree) {
  return tree && (m.find_op(tree, treeop::stageval) || m.find_op(tree, treeop::stageparam));
}

// The modifier of a statement: its kind and expressions (kept by the problem).
struct TableModifier {
  int kind = Table::plain;
  const Tree* e1 = nullptr;
  const Tree* e2 = nullptr;
  bool staged = false;
};

TableModifier take_modifier(PDEParserData& d, ParseValue* item) {
  TableModifier mod;
  if (!item) return mod;
  mod.kind = item->integer;
  Tree* e1 = item->take_tree();
  Tree* e2 = item->tree2;
  item->tree2 = nullptr;
  keep_tree(d, e1);
  keep_tree(d, e2);
  d.formulas();
  mod.staged = reads_stage(*d.modifier, e1) || reads_stage(*d.modifier, e2);
  mod.e1 = e1;
  mod.e2 = e2;
  return mod;
}

// Applies the modifier to the filled table. Smoothing and blocking evaluate their
// expressions with the problem's evaluator; plain and spline tables need none.
void modify(PDEParserData& d, Table& t, const TableModifier& mod, const TextLoc& where) {
  t.stage_dependent = mod.staged ? 1 : 0;
  Evaluator* ev = d.problem->evaluator;
  if (ev) {
    t.apply_modifier(mod.kind, mod.e1, mod.e2, *ev);
    return;
  }
  if (mod.kind == Table::smoothed || mod.kind == Table::blocked) Parse_Error(where, Modifier::no_evaluator_text);
  Evaluator spare;
  t.apply_modifier(mod.kind, mod.e1, mod.e2, spare);
}

// Reads the loaded file into every table of the statement, then applies the modifier to each.
// A table the file gave no DATA block is refused at its name.
void bind_table(PDEParserData& d, ParseValue* mod_item, ParseValue& statement, bool named) {
  const TableModifier mod = take_modifier(d, mod_item);
  if (no_run() || !d.table_data) {
    d.table_data.reset();
    return;
  }
  TableParserData& reader = *d.table_data;
  reader.data_count = 0;
  reader.read();
  TableList& list = table_list(d);
  for (size_t n = static_cast<size_t>(reader.data_count); n < reader.fill.size(); ++n) {
    Table& t = *list.entry(reader.fill[n]);
    BString label;
    if (named) t.where.text(label);
    else label = t.file_name;
    char text[1200];
    std::snprintf(text, sizeof text, TableParserData::no_data, label.c_str());
    Parse_Error(t.where, text);
  }
  for (uint16_t number : reader.fill) modify(d, *list.entry(number), mod, statement.location);
  d.table_data.reset();
}

// name = TABLE ( ... ) and name = modifier TABLE ( ... )
void table_definition(PDEParserData& d, ParseValue& name, ParseValue* mod, ParseValue& ref) {
  bind_table(d, mod, ref, false);
  PDEDefinitionActions::define_expression(d, name, ref.take_tree());
}

void tableq(PDEParserData& d, int base, int) { table_definition(d, d.values[base], nullptr, d.values[base + 2]); }

void modtableq(PDEParserData& d, int base, int) {
  table_definition(d, d.values[base], &d.values[base + 2], d.values[base + 3]);
}

// TABLEDEF ( ... ) and modifier TABLEDEF ( ... ) in DEFINITIONS.
void process_tabledef(PDEParserData& d, int base, int) { bind_table(d, nullptr, d.values[base + 1], true); }

void modtabledef(PDEParserData& d, int base, int) {
  bind_table(d, &d.values[base + 1], d.values[base + 2], true);
}

// The modifier items.
void set_modifier(ParseValue& head, int kind, Tree* e1, Tree* e2) {
  head.integer = kind;
  head.tree = e1;
  head.tree2 = e2;
}

void smooth1(PDEParserData& d, int base, int) {
  set_modifier(d.values[base], Table::smoothed, d.values[base + 2].take_tree(), nullptr);
}

void smooth2(PDEParserData& d, int base, int) {
  set_modifier(d.values[base], Table::smoothed, d.values[base + 2].take_tree(), d.values[base + 4].take_tree());
}

void block_bare(PDEParserData& d, int base, int) {
  ParseValue& head = d.values[base];
  set_modifier(head, Table::blocked, Tree::make(head.location, Table::bare_block), nullptr);
}

void block_width(PDEParserData& d, int base, int) {
  set_modifier(d.values[base], Table::blocked, d.values[base + 2].take_tree(), nullptr);
}

void spline(PDEParserData& d, int base, int) { set_modifier(d.values[base], Table::splined, nullptr, nullptr); }

// TABULATE: an "Internal" table, filled when the statement ends; its coordinate names live in
// a scope of the statement.
void start_tabulate(PDEParserData& d, int base, int) {
  ParseValue& head = d.values[base];
  TableList& list = table_list(d);
  Table& t = list.add("Internal");
  t.where = head.location;
  d.tabulation = &t;
  d.table_data = std::make_unique<TableParserData>(d.problem, list);
  d.table_data->script = &d;
  d.table_data->where = head.location;
  head.integer = t.number;
  head.tree = table_value(t.number, head.location);
  d.scopes->nest();
  d.argument_count = 0;
  for (IDRecord*& r : d.function_argument_values) r = nullptr;
  d.tabulating = 1;
}

// <tabulate.ref> VERSUS range: the range's values, strictly ascending, become the next axis.
void start_tabulate_vs(PDEParserData& d, int base, int) {
  ParseValue& range = d.values[base + 2];
  Table* t = d.tabulation;
  if (!t) return;
  const DVector& v = range.reals;
  if (v.length < 2) Parse_Error(range.location, two_values_text);
  for (int k = 2; k <= v.length; ++k)
    if (!(v[k] > v[k - 1])) Parse_Error(range.location, ascending_text);
  const int axis = ++t->dimensions;
  if (d.table_data) d.table_data->axis = axis;
  if (axis <= max_axes) t->grid->axes[static_cast<size_t>(axis - 1)].copy(v);
}

// Ends a TABULATE statement however it ends: the coordinate scope closes, the reader goes.
struct TabulationEnd {
  PDEParserData& d;
  ~TabulationEnd() {
    d.close_scope();
    d.argument_count = 0;
    for (IDRecord*& r : d.function_argument_values) r = nullptr;
    d.table_data.reset();
    d.tabulation = nullptr;
    d.tabulating = 0;
  }
};

// The tabulated table's axis lengths (1 for an axis it does not have).
int axis_length(const Table& t, int axis) {
  return axis <= t.dimensions ? t.grid->axes[static_cast<size_t>(axis - 1)].length : 1;
}

// Whether any node of a classified tree depends on the variables. The classes of the whole
// tree cannot tell: the surrogate coordinates have no class, which hides a variable beside them.
bool reads_solution(const Tree* t) {
  if (!t) return false;
  if (t->rhsclass == Varex) return true;
  for (int k = 1; k <= t->nleaf; ++k)
    if (reads_solution(t->child(k))) return true;
  return false;
}

// Evaluates the expression at every grid point: argument n of frame 2047 holds the value on
// axis n.
void tabulate_grid(PDEParserData& d, Table& t, Tree* tree, const TextLoc& where) {
  Evaluator* ev = d.problem->evaluator;
  if (!ev) Parse_Error(where, Modifier::no_evaluator_text);
  // A variable, an integral or any other value of the solution would read as 0 here.
  Classifier::classify_rhs(*d.modifier, tree);
  if (reads_solution(tree)) Parse_Error(where, solution_text);
  t.size_data();
  const int n1 = axis_length(t, 1), n2 = axis_length(t, 2), n3 = axis_length(t, 3);
  const auto& axes = t.grid->axes;
  double args[max_axes] = {0, 0, 0};
  for (int k = 1; k <= n3; ++k) {
    if (t.dimensions >= 3) args[2] = axes[2][k];
    for (int j = 1; j <= n2; ++j) {
      if (t.dimensions >= 2) args[1] = axes[1][j];
      for (int i = 1; i <= n1; ++i) {
        args[0] = axes[0][i];
        const double value = ev->eval_in_frame(tree, tabulation_function, args, t.dimensions);
        if (t.dimensions == 1) t.grid->data1[i] = value;
        else if (t.dimensions == 2) t.grid->data2[j][i] = value;
        else t.grid->data3[k][j][i] = value;
      }
    }
  }
}

// The tabulated table is defined for the name once filled and modified.
void finish_tabulation(PDEParserData& d, ParseValue& name, ParseValue* mod_item, ParseValue& ref,
                       const std::function<void(Table&)>& fill) {
  {
    TabulationEnd end{d};
    const TableModifier mod = take_modifier(d, mod_item);
    Table* t = d.tabulation;
    if (t && !no_run()) {
      if (t->dimensions > max_axes) Parse_Error(ref.location, TableParserData::too_many_axes);
      fill(*t);
      modify(d, *t, mod, ref.location);
    }
  }
  // The name is declared where the statement stands, outside the coordinates' scope.
  PDEDefinitionActions::define_expression(d, name, ref.take_tree());
}

// name = [modifier] TABULATE ... : e
void tabulate_expression(PDEParserData& d, ParseValue& name, ParseValue* mod, ParseValue& ref, ParseValue& e) {
  Tree* tree = e.take_tree();
  struct Held {
    Tree*& t;
    ~Held() { Free_Tree(&t); }
  } held{tree};
  finish_tabulation(d, name, mod, ref, [&](Table& t) {
    Modifier& m = *d.modifier;
    m.compartment = 0;
    Tree* given = tree;
    tree = nullptr;
    tree = m.intercept_params(given, d.function_argument_values + 1, d.argument_count);
    tabulate_grid(d, t, tree, e.location);
  });
}

void assign_tabulate(PDEParserData& d, int base, int) {
  tabulate_expression(d, d.values[base], nullptr, d.values[base + 2], d.values[base + 4]);
}

void assign_modtabulate(PDEParserData& d, int base, int) {
  tabulate_expression(d, d.values[base], &d.values[base + 2], d.values[base + 3], d.values[base + 5]);
}

// The constant values of a listed row (its trees consumed).
void row_values(PDEParserData& d, treeVECTOR& row, const TextLoc& where, DVector& out) {
  out.length = 0;
  for (int k = 1; k <= row.length; ++k) {
    Tree* tree = row[k];
    row[k] = nullptr;
    out.push(d.constize(tree, where, false));
  }
  row.length = 0;
}

// name = [modifier] TABULATE VERSUS x(...) : LIST(values)
void tabulate_list(PDEParserData& d, ParseValue& name, ParseValue* mod, ParseValue& ref, ParseValue& list) {
  finish_tabulation(d, name, mod, ref, [&](Table& t) {
    if (t.dimensions != 1) Parse_Error(list.location, dimensionality_text);
    if (list.trees.length != axis_length(t, 1)) Parse_Error(list.location, entries_text);
    DVector values;
    row_values(d, list.trees, list.location, values);
    t.size_data();
    for (int i = 1; i <= values.length; ++i) t.grid->data1[i] = values[i];
  });
  list.free_list_trees();
}

void assign_tabulatelist(PDEParserData& d, int base, int) {
  tabulate_list(d, d.values[base], nullptr, d.values[base + 2], d.values[base + 6]);
}

void assign_modtabulatelist(PDEParserData& d, int base, int) {
  tabulate_list(d, d.values[base], &d.values[base + 2], d.values[base + 3], d.values[base + 7]);
}

// name = [modifier] TABULATE VERSUS x(...) VERSUS y(...) : LIST((row), (row), ...): one row
// per y value, each with one value per x.
void tabulate_rows(PDEParserData& d, ParseValue& name, ParseValue* mod, ParseValue& ref, ParseValue& grid) {
  finish_tabulation(d, name, mod, ref, [&](Table& t) {
    if (t.dimensions != 2) Parse_Error(grid.location, dimensionality_text);
    treeVECTOR2& rows = grid.tree_rows;
    if (rows.length != axis_length(t, 2)) Parse_Error(grid.location, entries_text);
    for (int j = 1; j <= rows.length; ++j)
      if (rows[j].length != axis_length(t, 1)) Parse_Error(grid.location, entries_text);
    t.size_data();
    DVector values;
    for (int j = 1; j <= rows.length; ++j) {
      row_values(d, rows[j], grid.location, values);
      for (int i = 1; i <= values.length; ++i) t.grid->data2[j][i] = values[i];
    }
  });
  grid.free_list_trees();
}

void assign_tabulategrid(PDEParserData& d, int base, int) {
  tabulate_rows(d, d.values[base], nullptr, d.values[base + 2], d.values[base + 6]);
}

void assign_modtabulategrid(PDEParserData& d, int base, int) {
  tabulate_rows(d, d.values[base], &d.values[base + 2], d.values[base + 3], d.values[base + 7]);
}

constexpr std::pair<int, Routine> table[] = {
    {68, &process_tabledef},        {69, &modtabledef},
    {83, &assign_tabulate},         {84, &assign_modtabulate},
    {85, &assign_tabulatelist},     {86, &assign_modtabulatelist},
    {87, &assign_tabulategrid},     {88, &assign_modtabulategrid},
    {89, &tableq},                  {90, &modtableq},
    {120, &table_file},             {121, &table_override},
    {122, &file_name_expected},     {123, &start_tabulate},
    {124, &start_tabulate_vs},      {128, &smooth1},
    {129, &smooth2},                {130, &block_bare},
    {131, &block_width},            {132, &spline},
    {133, &tabledef_file},          {134, &tabledef_name},
};

}  // namespace

std::span<const std::pair<int, Routine>> PDETableActions::routines() { return table; }

// DEFINITIONS actions: every definition makes or updates a name's record and its entry in the
// parameter table; the table owns the definition trees, each record a copy of its own.
#include "script/PDEDefinitionActions.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "script/PDEParserData.h"
#include "symbolic/Classifier.h"
#include "symbolic/Formulas.h"
#include "symbolic/Modifier.h"
#include "symbolic/Simplifier.h"
#include "text/symtab.h"

namespace {

using PDEParserActions::Routine;

constexpr const char already_defined_text[] = "Name has already been defined";
// The command-line switch whose words redefine script definitions.
constexpr const char param_switch[] = "-param";
constexpr const char redefine_builtin_text[] =
    "Attempting to redefine a built-in function name.";
constexpr const char only_redefinitions_text[] = "Only redefinitions of known names\ncan appear here.";
constexpr const char cannot_redefine_text[] = "This name cannot be redefined";
constexpr const char definitions_only_text[] =
    "This definition must appear in the DEFINITIONS section";
constexpr const char not_cascaded_text[] = "This definition cannot be cascaded.";
constexpr const char too_many_arguments_text[] = "Too many Function arguments";
constexpr const char bad_definition_text[] = "BAD DEFINITION";
constexpr const char staged_time_text[] = "Time Dependent Problems Cannot Be Staged.";
constexpr const char construct_not_allowed_text[] = "This Construct is not allowed here.";
constexpr const char not_enough_stages_text[] = "Not Enough STAGE Values.";
constexpr const char not_stageable_text[] = "This Selector cannot be staged";
constexpr const char* stageable_selectors[] = {"ERRLIM", "XERRLIM", "TERRLIM", "REGRID", "CELL_LIMIT", "ORDER"};
constexpr const char too_many_stages_format[] =
    "A STAGED list may hold at most %d values";

// Forms of a definition, as a chained definition reads them from the item's integer.
enum : int { expression_form = 0, point_form = 1, string_form = 2 };
constexpr int max_arguments = 10;
// A BY ... TO list is refused beyond this many values (it would fill memory otherwise).
constexpr int max_stage_values = 100000;

// The record a definition names: the outermost definitions scope's, else the token's own.
IDRecord* definition_record(PDEParserData& d, ParseValue& name) {
  if (SymTable* outer = d.scopes->scope(1))
    if (auto* found = static_cast<IDRecord*>(outer->find(name.record->name,
                                                         name.record->name.hash())))
      return found;
  return name.record;
}

bool is_param_name(const PDEData& p, const BString& name) {
  for (const BString& n : p.param_names)
    if (n.compare_text(name.c_str()) == 0) return true;
  return false;
}

// The record keeps a copy of the tree the table stores.
void set_record_tree(IDRecord* r, const Tree* tree) {
  Free_Tree(&r->tree);
  r->tree = Tree::copy_tree(tree);
}

// The statement's result: the name's record and location, the form.
void finish(PDEParserData& d, ParseValue& name, IDRecord* r, int form) {
  d.unfinished_source.resize(0);
  name.tree = nullptr;
  name.record = r;
  name.integer = form;
}

void definitions(PDEParserData& d, int, int) {
  d.build_coords();
  d.region = 0;
  d.material_mode = 0;
  d.modifier->compartment = 0;
  d.section = PDEParserData::definitions_section;
  // The command line's definitions are read first, in their order (the source entered last is
  // read first), each as a source named after its switch word, so that an error in one is
  // reported against the switch. A word given twice is read once.
  const auto& texts = d.problem->param_texts;
  for (auto t = texts.rbegin(); t != texts.rend(); ++t) {
    const auto same = [&](const BString& other) { return other.compare_text(t->c_str()) == 0; };
    if (std::find_if(texts.begin(), t.base() - 1, same) != t.base() - 1) continue;
    const std::string name = std::string(param_switch) + " " + t->c_str();
    d.text_source(name.c_str(), t->c_str());
  }
}

// A new Parameter entry for a new name in the current scope.
int new_parameter(PDEParserData& d, IDRecord* r) {
  d.declare(r);
  int number = d.formulas().params.add(r);
  r->kind = ParameterId;
  r->index = static_cast<int32_t>(number);
  return number;
}

// A new parameter declared without a value: its global definition is the undefined node
// and it is listed as declared without a value.
void declare_undefined(PDEParserData& d, const ParseValue& name, IDRecord* r) {
  int number = new_parameter(d, r);
  Tree* undef = Tree::make(static_cast<int>(treeop::undef), name.location);
  set_record_tree(r, undef);
  Formulas& f = d.formulas();
  f.params.define(number, 0, 0, undef);
  f.params.entry(number)->valclass = 9;
  d.problem->undefined_parameters.push_back(number);
}

// name alone: declared without a value.
void declaration(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  IDRecord* r = definition_record(d, name);
  if (d.region != 0) Parse_Error(name.location, only_redefinitions_text);
  if (r->kind != Nullid) {
    if (is_param_name(*d.problem, r->name)) return;
    Parse_Error(name.location, already_defined_text);
  }
  declare_undefined(d, name, r);
  finish(d, name, r, expression_form);
}

// name = tree inside a named MATERIAL block: recorded for the material (a new name is
// declared without a global value), given to regions by USE MATERIAL.
void material_definition(PDEParserData& d, ParseValue& name, IDRecord* r, Tree* value) {
  const size_t m = static_cast<size_t>(d.material) - 1;
  std::vector<int32_t>& numbers = d.material_parameters[m];
  if (r->kind == Nullid) {
    declare_undefined(d, name, r);
  } else if (r->kind != ParameterId ||
             std::find(numbers.begin(), numbers.end(), r->index) != numbers.end()) {
    Free_Tree(&value);
    Parse_Error(name.location, already_defined_text);
  }
  numbers.push_back(r->index);
  d.material_trees[m].push_back(value);
  finish(d, name, r, expression_form);
}

// name = tree (the value item's tree, taken): the definition by expression.
void expression_definition_of(PDEParserData& d, ParseValue& name, Tree* value) {
  IDRecord* r = definition_record(d, name);
  PDEData& p = *d.problem;
  if (d.material_mode == 1 && d.region == 0) {
    material_definition(d, name, r, value);
    return;
  }
  if (r->kind != Nullid && d.region == 0 && is_param_name(p, r->name)) {
    Free_Tree(&value);  // the command line's value wins
    finish(d, name, r, expression_form);
    return;
  }
  Formulas& f = d.formulas();
  Modifier& m = *d.modifier;
  int valclass;
  // A classification that refuses the tree raises while this routine still owns it.
  try {
    Classifier::classify_value(m, value, 0);
    value = Simplifier::simplify(m, value);
    Classifier::classify_rhs(m, value);
    valclass = Classifier::classify_value(m, value, 0);
  } catch (...) {
    Free_Tree(&value);
    throw;
  }
  int number;
  if (d.region != 0) {
    if (r->kind == Nullid) {
      try {
        d.regional_select(name, r, value);
      } catch (...) {
        Free_Tree(&value);
        throw;
      }
      Free_Tree(&value);
      d.undefined_name(name);
    }
    if (r->kind != ParameterId) {
      Free_Tree(&value);
      Parse_Error(name.location, cannot_redefine_text);
    }
    number = r->index;
    if (f.params.define(number, d.region, d.layer, value))
      Parse_Error(name.location, already_defined_text);  // the table owns the tree now
    finish(d, name, r, expression_form);
    return;
  }
  if (r->kind == Nullid) {
    number = new_parameter(d, r);
  } else if (r->kind == ParameterId && r->tree && r->tree->op == treeop::undef) {
    number = r->index;
    auto& list = p.undefined_parameters;
    list.erase(std::remove(list.begin(), list.end(), number), list.end());
  } else {
    Free_Tree(&value);
    Parse_Error(name.location, already_defined_text);
  }
  f.params.entry(number)->valclass = valclass;
  r->kind = valclass == Tree::Array    ? ArrayNameId
            : valclass == Tree::Matrix ? MatrixNameId
                                       : ParameterId;
  r->index = static_cast<int32_t>(number);
  f.params.define(number, 0, 0, value);
  set_record_tree(r, value);
  finish(d, name, r, expression_form);
}

void expression_definition(PDEParserData& d, int base, int) {
  ParseValue& value = d.values[base + 2];
  Tree* tree = value.tree;
  value.tree = nullptr;
  expression_definition_of(d, d.values[base], tree);
}

// ON and OFF: the integer 1 or 0 (also as a real, for definitions).
void onoff(PDEParserData& d, int base, int on) {
  d.values[base].real = on;
  d.values[base].integer = on;
}
void on_word(PDEParserData& d, int base, int) { onoff(d, base, 1); }
void off_word(PDEParserData& d, int base, int) { onoff(d, base, 0); }

void onoff_tree(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  a.tree = Tree::make(a.location, a.real);
}

void onoff_definition(PDEParserData& d, int base, int) {
  const ParseValue& v = d.values[base + 2];
  expression_definition_of(d, d.values[base], Tree::make(v.location, v.real));
}

// A bare name in a layer block switches the name on there: its definition is 1.
void bare_redefinition(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  expression_definition_of(d, name, Tree::make(name.location, 1.0));
}

// name = text: a String Ref leaf with the text kept with the problem.
void define_string(PDEParserData& d, ParseValue& name, const BString& text) {
  IDRecord* r = definition_record(d, name);
  if (d.region != 0) Parse_Error(name.location, definitions_only_text);
  if (r->kind != Nullid) Parse_Error(name.location, already_defined_text);
  int number = new_parameter(d, r);
  Tree* leaf = Tree::make(static_cast<int>(treeop::treestring), name.location);
  leaf->refname = d.keep_text(text);
  leaf->valclass = Tree::String;
  Formulas& f = d.formulas();
  f.params.entry(number)->valclass = Tree::String;
  f.params.define(number, 0, 0, leaf);
  set_record_tree(r, leaf);
  finish(d, name, r, string_form);
}

void string_definition(PDEParserData& d, int base, int) {
  define_string(d, d.values[base], d.values[base + 2].text);
}

void paren_string_definition(PDEParserData& d, int base, int) {
  define_string(d, d.values[base], d.values[base + 3].text);
}

void folder_definition(PDEParserData& d, int base, int) {
  BString text;
  d.current_folder(text, d.values[base + 2].location);
  define_string(d, d.values[base], text);
}

// name = POINT (...) and name = MOVABLE POINT (...): a point-valued definition; the item
// remembers the parameter number.
void define_point(PDEParserData& d, ParseValue& name, Tree* point, int count, bool movable) {
  IDRecord* r = definition_record(d, name);
  if (d.region != 0 || r->kind != Nullid) {
    Free_Tree(&point);
    Parse_Error(name.location, d.region != 0 ? definitions_only_text : already_defined_text);
  }
  int number = new_parameter(d, r);
  point->valclass = Tree::Point;
  Formulas& f = d.formulas();
  f.params.entry(number)->valclass = Tree::Point;
  if (movable) f.params.entry(number)->movable = 1;
  f.params.define(number, 0, 0, point);
  set_record_tree(r, point);
  r->size = static_cast<int32_t>(count);
  finish(d, name, r, point_form);
  name.dims = static_cast<uint8_t>(count);
  name.real = number;
}

template <int Offset, bool Movable>
void point_definition(PDEParserData& d, int base, int) {
  ParseValue& point = d.values[base + Offset];
  Tree* tree = point.tree;
  point.tree = nullptr;
  define_point(d, d.values[base], tree, point.dims, Movable);
}

// a = b = value: a takes a copy of b's definition by b's form.
void chained_definition(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  const ParseValue& inner = d.values[base + 2];
  const Tree* tree = inner.record ? inner.record->tree : nullptr;
  if (!tree) Parse_Error(name.location, not_cascaded_text);
  switch (inner.integer) {
    case expression_form: expression_definition_of(d, name, Tree::copy_tree(tree)); break;
    case point_form:
      define_point(d, name, Tree::copy_tree(tree), inner.record->size,
                   d.formulas().params.entry(inner.record->index)->movable != 0);
      break;
    case string_form:
      define_string(d, name, tree->refname ? *tree->refname : BString());
      break;
    default: Parse_Error(name.location, not_cascaded_text);
  }
}

void builtin_definition(PDEParserData& d, int base, int) {
  Parse_Error(d.values[base].location, redefine_builtin_text);
}

// ---- User functions.

// f ( : the function's record, a parameter entry, and a scope for its arguments.
void function_name(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  IDRecord* r = name.record;
  PDEData& p = *d.problem;
  if (d.region == 0) {
    if (r->kind != Nullid) Parse_Error(name.location, already_defined_text);
    d.declare(r);
    int number = d.formulas().params.add(r);
    r->kind = FunctionParameterId;
    r->index = static_cast<int32_t>(number);
    p.user_functions.push_back(PDEData::UserFunction{r->name, {}, number});
  } else if (r->kind == Nullid) {
    d.undefined_name(name);
  } else if (r->kind != FunctionParameterId) {
    Parse_Error(name.location, cannot_redefine_text);
  }
  d.scopes->nest();
  d.argument_count = 0;
  name.record = r;
}

// One argument name: new in the argument scope (outer names are not visible there).
void function_argument(PDEParserData& d, int base, int position) {
  ParseValue& function = d.values[base];
  ParseValue& arg = d.values[position];
  SymTable* scope = d.scopes->scope(d.scopes->top());
  const BString& text = arg.record->name;
  if (scope->find(text, text.hash())) Parse_Error(arg.location, already_defined_text);
  // A built-in name (a coordinate, PI) would hide the argument in the body, since the lexer
  // finds built-ins first: refused rather than silently read as the built-in.
  if (d.builtins.find(text, text.hash())) Parse_Error(arg.location, already_defined_text);
  if (d.argument_count >= max_arguments) Parse_Error(arg.location, too_many_arguments_text);
  IDRecord* r = arg.record;
  if (r->kind != Nullid) {
    // A name of an outer scope: the argument is a new record of the same name.
    auto fresh = std::make_unique<IDRecord>(text, text.hash());
    r = fresh.release();
    scope->insert(r);
  } else {
    d.declare(r);
  }
  int fn = function.record->index;
  int k = ++d.argument_count;
  d.function_arguments[k] = r;
  r->kind = FunctionArgumentId;
  r->index = static_cast<int32_t>(fn * 16 + k);
  for (auto& f : d.problem->user_functions)
    if (f.number == fn) f.arguments.push_back(text);
}

void first_argument(PDEParserData& d, int base, int) { function_argument(d, base, base + 1); }
void next_argument(PDEParserData& d, int base, int) { function_argument(d, base, base + 2); }

void function_header(PDEParserData& d, int base, int) {
  IDRecord* f = d.values[base].record;
  f->size = static_cast<int32_t>(d.argument_count);
}

void function_body(PDEParserData& d, int base, int) {
  ParseValue& header = d.values[base];
  ParseValue& body = d.values[base + 2];
  IDRecord* f = header.record;
  int count = d.argument_count;
  // The argument scope closes whatever happens; the body's leaves name their arguments by
  // number, not by record.
  struct CloseScope {
    PDEParserData& d;
    ~CloseScope() {
      d.close_scope();
      d.argument_count = 0;
    }
  } close{d};
  if (!f || f->index == 0) Parse_Error(header.location, bad_definition_text);
  Modifier& m = *d.modifier;
  Tree* tree = Simplifier::simplify(m, body.tree);
  body.tree = nullptr;
  try {
    Classifier::classify_rhs(m, tree);
    Classifier::classify_value(m, tree, 0);
  } catch (...) {
    Free_Tree(&tree);
    throw;
  }
  f->arg_mask = static_cast<uint8_t>(count > 0 ? 1u << (count - 1) : 1u << 4);
  if (d.formulas().params.define(f->index, d.region, d.layer, tree) && d.region != 0)
    Parse_Error(header.location, already_defined_text);
  set_record_tree(f, tree);
  finish(d, header, f, expression_form);
}

// ---- Staged values.

// Stores one value of the staged list as the next entry of the record.
void stage_value(PDEParserData& d, IDRecord* r, ParseValue& value, bool first) {
  Formulas& f = d.formulas();
  int number = first ? r->index : f.params.add(r);
  Tree* tree;
  int valclass;
  if (value.symbol == 5 && !value.tree) {
    tree = Tree::make(static_cast<int>(treeop::treestring), value.location);
    tree->refname = d.keep_text(value.text);
    valclass = tree->valclass = Tree::String;
  } else {
    tree = value.tree;
    value.tree = nullptr;
    try {
      valclass = Classifier::classify_value(*d.modifier, tree, 0);
    } catch (...) {
      Free_Tree(&tree);
      throw;
    }
  }
  f.params.entry(number)->valclass = valclass;
  f.params.define(number, 0, 0, tree);
  if (first) set_record_tree(r, tree);
  ++d.stage_values;
}

void first_stage(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  const ParseValue& staged = d.values[base + 2];
  if (d.problem->time_dependent) Parse_Error(staged.location, staged_time_text);
  bool in_select = d.section == PDEParserData::select_section;
  if (d.section != PDEParserData::definitions_section && !in_select)
    Parse_Error(staged.location, construct_not_allowed_text);
  IDRecord* r = name.record;
  if (r->kind != Nullid) Parse_Error(name.location, already_defined_text);
  if (in_select) {
    bool stageable = false;
    for (const char* s : stageable_selectors) stageable = stageable || r->name.compare_text(s) == 0;
    if (!stageable) Parse_Error(name.location, not_stageable_text);
    if (r->name.compare_text("ORDER") == 0 && d.values[base + 4].tree) {
      const ParseValue& first = d.values[base + 4];
      const int order = static_cast<int>(
          d.constize(Tree::copy_tree(first.tree), first.location, false));
      if (!SelectorSettings::valid_order(order))
        Parse_Error(first.location, SelectorSettings::illegal_order_text);
      d.problem->settings.first_stage_order = order;
    }
  }
  d.declare(r);
  int number = d.formulas().params.add(r);
  r->kind = StagedParameterId;
  r->index = static_cast<int32_t>(number);
  d.stage_values = 0;
  stage_value(d, r, d.values[base + 4], true);
  name.record = r;
}

void next_stage(PDEParserData& d, int base, int) {
  stage_value(d, d.values[base].record, d.values[base + 2], false);
}

// list BY step TO end: the values after the last one given, up to the end (included).
void stage_range(PDEParserData& d, int base, int) {
  ParseValue& list = d.values[base];
  IDRecord* r = list.record;
  Formulas& f = d.formulas();
  int last_number = r->index + d.stage_values - 1;
  Tree* last_tree = Tree::copy_tree(f.params.get_definition(last_number, 0, 0));
  double last = d.constize(last_tree, list.location, false);
  ParseValue& step_item = d.values[base + 2];
  ParseValue& end_item = d.values[base + 4];
  Tree* step_tree = step_item.tree;
  step_item.tree = nullptr;
  double step = d.constize(step_tree, step_item.location, false);
  Tree* end_tree = end_item.tree;
  end_item.tree = nullptr;
  double end = d.constize(end_tree, end_item.location, false);
  if (step == 0) return;
  double limit = end + 0.1 * step;
  double count = std::floor((limit - last) / step);
  if (count > max_stage_values) {
    char text[80];
    snprintf(text, sizeof text, too_many_stages_format, max_stage_values);
    Parse_Error(d.values[base + 1].location, text);
  }
  for (int k = 1;; ++k) {
    double x = last + k * step;
    if (step > 0 ? x > limit : x < limit) break;
    ParseValue v;
    v.tree = Tree::make(end_item.location, x);
    stage_value(d, r, v, false);
  }
}

void staged_list_end(PDEParserData& d, ParseValue& list, const ParseValue& close) {
  PDEData& p = *d.problem;
  if (p.stage_count > 0 && d.stage_values < p.stage_count)
    Parse_Error(close.location, not_enough_stages_text);
  if (p.fewest_stage_values == 0 || p.fewest_stage_values > d.stage_values)
    p.fewest_stage_values = d.stage_values;
  ++p.staged_definitions;
  finish(d, list, list.record, expression_form);
}

void staged_end(PDEParserData& d, int base, int) {
  staged_list_end(d, d.values[base], d.values[base + 1]);
}

// <select> <stagedef> ): a staged selector.
void select_staged_end(PDEParserData& d, int base, int) {
  staged_list_end(d, d.values[base + 1], d.values[base + 2]);
}

constexpr std::pair<int, Routine> table[] = {
    {43, &on_word},
    {44, &off_word},
    {46, &onoff_tree},
    {66, &definitions},
    {70, &declaration},
    {71, &function_body},
    {72, &staged_end},
    {28, &select_staged_end},
    {74, &builtin_definition},
    {78, &expression_definition},
    {76, &point_definition<3, false>},
    {77, &point_definition<4, true>},
    {79, &string_definition},
    {80, &onoff_definition},
    {208, &bare_redefinition},
    {81, &folder_definition},
    {82, &paren_string_definition},
    {91, &chained_definition},
    {93, &function_header},
    {94, &first_argument},
    {95, &next_argument},
    {96, &function_name},
    {97, &first_stage},
    {98, &next_stage},
    {99, &stage_range},
};

}  // namespace

std::span<const std::pair<int, Routine>> PDEDefinitionActions::routines() { return table; }

void PDEDefinitionActions::define_expression(PDEParserData& d, ParseValue& name, Tree* value) {
  expression_definition_of(d, name, value);
}

void PDEDefinitionActions::end_staged_list(PDEParserData& d, ParseValue& list,
                                           const ParseValue& close) {
  staged_list_end(d, list, close);
}

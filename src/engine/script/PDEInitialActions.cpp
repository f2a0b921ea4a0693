// INITIAL VALUES: each variable's initial-value tree (complex and vector variables split it
// into their parts); RESOLVE and FRONT: FIT items that steer the mesh refinement.
#include "script/PDEInitialActions.h"

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/FitList.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "script/PDEParserData.h"
#include "symbolic/Classifier.h"
#include "symbolic/Formulas.h"
#include "symbolic/Simplifier.h"

namespace {

using PDEParserActions::Routine;

constexpr const char variable_required_text[] = "The name of a VARIABLE is required";
constexpr const char illegal_reference_text[] = "Illegal Function reference";
// RESOLVE items use the operator of a resolution function; FRONT items their own.
constexpr int resolve_op = 31;
constexpr int front_op = 207;
constexpr int resolve_section = 15;

void initial_header(PDEParserData& d, int, int) {
  d.build_coords();
  d.section = PDEParserData::initial_section;
}

// name = expression.
void initial_value(PDEParserData& d, int base, int) {
  ParseValue& target = d.values[base];
  ParseValue& value = d.values[base + 2];
  IDRecord* r = target.record;
  Formulas& f = d.formulas();
  PDEData& p = *d.problem;
  Tree* tree = value.tree;
  switch (r ? r->kind : Nullid) {
    case VariableId:
    case GlobalId:
      value.tree = nullptr;
      f.define_initial_value(r->index, tree);
      break;
    case ComplexVariableId: {
      int n = r->index;
      int m = p.variables[n].imaginary_part;
      Tree* im = Tree::new_unop(Tree::copy_tree(tree), treeop::imagpart);
      value.tree = nullptr;
      f.define_initial_value(n, Tree::new_unop(tree, treeop::realpart));
      f.define_initial_value(m, im);
      break;
    }
    case VectorVariableId: {
      const auto& components = d.vector_components(r);
      bool first = true;
      for (int k = 0; k < 3; ++k) {
        if (components[k] <= 0) continue;
        Tree* part = first ? tree : Tree::copy_tree(tree);
        if (first) value.tree = nullptr;
        first = false;
        f.define_initial_value(components[k],
                               Tree::new_unop(part, static_cast<int>(d.component_ops[k + 1])));
      }
      break;
    }
    default: Parse_Error(target.location, variable_required_text);
  }
}

void initial_lambda(PDEParserData& d, int base, int) {
  ParseValue& value = d.values[base + 2];
  treeVECTOR& slot = d.formulas().initial_lambda;
  if (slot.length < 1) slot.resize(1);
  slot.set(1, value.tree);
  value.tree = nullptr;
}

// name[i]: the element of a variable array.
void initial_element(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  if (!d.indexed_var(name, d.values[base + 2])) Parse_Error(name.location, variable_required_text);
}

// DT(name) = value: the value is the initial value of the name itself.
void initial_derivative(PDEParserData& d, int base, int) {
  ParseValue& call = d.values[base];
  const IDRecord* f = call.record;
  if (!f || f->index != treeop::deriv || f->coord1 != TimeCoord)
    Parse_Error(call.location, illegal_reference_text);
  call.record = d.values[base + 2].record;
}

// RESOLVE (f) and (f, w): the item number stays in the item for the ON forms.
void resolve_item(PDEParserData& d, ParseValue& result, int item) {
  d.problem->resolve_items.push_back(item);
  result.integer = item;
  d.section = resolve_section;
}

void resolve_one(PDEParserData& d, int base, int) {
  ParseValue& f = d.values[base + 1];
  int item = d.fit_list().enter_value(f.tree, 0, resolve_op, 0);
  f.tree = nullptr;
  d.fit_list().item(item)->location = f.location;
  resolve_item(d, d.values[base], item);
}

// A weight or distance tree, simplified and classified.
// The tree stays in the item until both passes accept it (a refusal frees it with the item).
Tree* prepared(PDEParserData& d, ParseValue& item) {
  item.tree = Simplifier::simplify(*d.modifier, item.tree);
  Classifier::classify_rhs(*d.modifier, item.tree);
  Classifier::classify_value(*d.modifier, item.tree, 0);
  Tree* tree = item.tree;
  item.tree = nullptr;
  return tree;
}

void resolve_pair(PDEParserData& d, int base, int) {
  ParseValue& f = d.values[base + 1];
  Tree* weight = prepared(d, d.values[base + 2]);
  int item = d.fit_list().enter_pair(f.tree, weight, resolve_op);
  f.tree = nullptr;
  d.fit_list().item(item)->location = f.location;
  resolve_item(d, d.values[base], item);
}

// ... ON 'name', ON REGION 'name', ON LAYER 'name': the item's selector names.
template <int Offset>
void resolve_on(PDEParserData& d, int base, int) {
  if (FitItem* item = d.fit_list().item(d.values[base].integer))
    item->selectors.push_back(d.values[base + Offset].text);
}

void front_pair(PDEParserData& d, int base, int) {
  ParseValue& f = d.values[base + 1];
  Tree* distance = prepared(d, d.values[base + 2]);
  int item = d.fit_list().enter_pair(f.tree, distance, front_op);
  f.tree = nullptr;
  d.fit_list().item(item)->location = f.location;
  d.problem->front_items.push_back(item);
  d.values[base].integer = item;
}

constexpr std::pair<int, Routine> table[] = {
    {143, &initial_header},   {144, &initial_value},     {145, &initial_lambda},
    {146, &initial_element},  {147, &initial_derivative}, {166, &resolve_one},
    {167, &resolve_pair},     {168, &resolve_on<2>},      {169, &resolve_on<3>},
    {170, &resolve_on<3>},    {171, &front_pair},
};

}  // namespace

std::span<const std::pair<int, Routine>> PDEInitialActions::routines() { return table; }

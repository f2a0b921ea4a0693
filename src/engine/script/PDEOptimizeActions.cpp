// MINIMIZE and MAXIMIZE: the objective is kept unevaluated on the problem record, negated for
// MAXIMIZE so that the search always minimises; the record is marked as an optimisation with
// an open-ended stage count (each optimisation step is one stage). The job copies the mark to
// its thread after the parse. Each VERSUS name becomes a parameter the search varies, valued
// at its start (or, on a later stage's reading, at the search's current point).
#include "script/PDEOptimizeActions.h"

#include <algorithm>

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/FrontEnd.h"
#include "problem/IDRecord.h"
#include "problem/PDEData.h"
#include "script/PDEParserData.h"
#include "symbolic/Formulas.h"

namespace {

using PDEParserActions::Routine;

constexpr int maximize_symbol = 144;
constexpr int minimize_symbol = 145;
// The stage count of an optimisation: the search, not the script, ends the run.
constexpr int32_t open_stage_count = 268435455;
constexpr const char illegal_text[] = "Illegal optimization";
constexpr const char bad_class_text[] = "Bad Identifier Class";
// The step is the unit of the search's coordinates along the variable.
constexpr const char zero_step_text[] = "The step of an optimisation variable must not be zero";
// The limits of a parameter whose VERSUS clause gives none.
constexpr double open_limit = 1e300;

// <extreme> : MAXIMIZE <expression> | MINIMIZE <expression>
void objective(PDEParserData& d, int base, int) {
  ParseValue& word = d.values[base];
  ParseValue& value = d.values[base + 1];
  if (word.symbol != maximize_symbol && word.symbol != minimize_symbol) Parse_Error(word.location, illegal_text);
  PDEData& p = *d.problem;
  Tree* tree = value.take_tree();
  if (word.symbol == maximize_symbol) {
    Tree* node = Tree::make(treeop::negateop, word.location);
    node->left = tree;
    tree = node;
  }
  treeVECTOR& slot = p.objective;
  if (slot.length < 1) slot.resize(1);
  slot.set(1, tree);
  p.objective_location = word.location;
  p.maximise = word.symbol == maximize_symbol;
  p.optimise = 1;
  p.stage_count = open_stage_count;
}

// The constant value of item base + k.
double constant_at(PDEParserData& d, int base, int k) {
  ParseValue& item = d.values[base + k];
  return d.constize(item.take_tree(), item.location, false);
}

// <vs.var> : name ( start , step ): the name becomes (or stays) a Parameter the search varies,
// no longer one declared without a value, whose global definition is its value.
void versus(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  IDRecord* r = name.record;
  Formulas& f = d.formulas();
  PDEData& p = *d.problem;
  if (r->kind == Nullid) {
    d.declare(r);
    r->index = static_cast<int32_t>(f.params.add(r));
    r->kind = ParameterId;
  } else if (r->kind != ParameterId) {
    Parse_Error(name.location, bad_class_text);
  }
  const int number = r->index;
  f.params.entry(number)->optimizer = 1;
  auto& undefined = p.undefined_parameters;
  undefined.erase(std::remove(undefined.begin(), undefined.end(), number), undefined.end());
  const double start = constant_at(d, base, 2);
  const double step = constant_at(d, base, 4);
  if (step == 0) Parse_Error(d.values[base + 4].location, zero_step_text);
  double value = start;
  auto& list = p.optimised_parameters;
  const auto known = std::find(list.begin(), list.end(), number);
  if (p.optimisation_running && known != list.end()) {
    value = p.optimise_point[static_cast<size_t>(known - list.begin())];
  } else {
    list.push_back(number);
    p.optimise_start.push_back(start);
    p.optimise_step.push_back(step);
    p.optimise_lower.push_back(-open_limit);
    p.optimise_upper.push_back(open_limit);
    p.optimise_point.push_back(start);
  }
  Tree* leaf = Tree::make(d.values[base + 2].location, value);
  Free_Tree(&r->tree);
  r->tree = Tree::copy_tree(leaf);
  f.params.entry(number)->valclass = Tree::Scalar;
  f.params.define(number, 0, 0, leaf);
  name.tree = nullptr;
}

// <vs.var> : name ( start , step , lower , upper ): as above, and the newest parameter's
// limits are the last two values.
void versus_limited(PDEParserData& d, int base, int code) {
  PDEData& p = *d.problem;
  const bool running = p.optimisation_running != 0;
  const double lower = constant_at(d, base, 6);
  const double upper = constant_at(d, base, 8);
  versus(d, base, code);
  if (running) return;
  const size_t newest = p.optimised_parameters.size() - 1;
  p.optimise_lower[newest] = lower;
  p.optimise_upper[newest] = upper;
  p.limited_parameters.push_back(static_cast<int>(newest));
}

constexpr std::pair<int, Routine> table[] = {
    {483, &objective},
    {484, &versus},
    {485, &versus_limited},
};

}  // namespace

std::span<const std::pair<int, Routine>> PDEOptimizeActions::routines() { return table; }

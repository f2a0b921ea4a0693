// MINIMIZE and MAXIMIZE: the objective is kept unevaluated on the problem record, negated for
// MAXIMIZE so that the search always minimises; the record is marked as an optimisation with
// an open-ended stage count (each optimisation step is one stage). The job copies the mark to
// its thread after the parse.
#include "script/PDEOptimizeActions.h"

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "script/PDEParserData.h"

namespace {

using PDEParserActions::Routine;

constexpr int maximize_symbol = 144;
constexpr int minimize_symbol = 145;
// The stage count of an optimisation: the search, not the script, ends the run.
constexpr int32_t open_stage_count = 268435455;
constexpr const char illegal_text[] = "Illegal optimization";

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

constexpr std::pair<int, Routine> table[] = {
    {483, &objective},
};

}  // namespace

std::span<const std::pair<int, Routine>> PDEOptimizeActions::routines() { return table; }

// The analysis checks of an equation record: the domain sets of its integrals (through the
// parameter table) and the once-per-equation warning about conditionals of a variable in a
// Jacobian (through the rewriting context's searches).
#include "problem/EquationList.h"

#include <cstdio>
#include <string>

#include "base/BString.h"
#include "base/ProgramLog.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "expr/ThreadWorkspace.h"
#include "problem/FitList.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Formulas.h"
#include "symbolic/Modifier.h"
#include "symbolic/Parameter.h"

namespace {
// "WARNING: Equation analysis shows that %s for variable %s contains a conditional ..."
const char* const warning_head = "WARNING: Equation analysis shows that ";
const char* const warning_middle = " for variable ";
const char* const warning_tail =
    " contains a conditional expression.\nThis can cause instability or slow execution.\n";
const char* const conditional_rule = "=====================================\n";
const char* const continue_question = "Continue?";
constexpr int max_parameter_depth = 64;  // guards a definition that refers to itself

// The first node of op in tree (parameters followed) whose operand k holds a Variable leaf.
Tree* find_conditional(Tree* tree, int op, int k, Modifier& context) {
  if (!tree) return nullptr;
  if (tree->op == op && context.find_op(tree->child(k), treeop::varble)) return tree;
  for (int j = 1; j <= tree->nleaf; ++j)
    if (Tree* found = find_conditional(tree->child(j), op, k, context)) return found;
  return nullptr;
}
}  // namespace

void Equation::flag_domains() {
  TRACE_ROUTINE("Equation::flag_domains");
  int regions = problem ? problem->region_count : 0;
  int faces = problem ? problem->face_count : 0;
  int edges = problem ? problem->edge_count : 0;
  flag_vregions.resize(regions, regions);
  flag_sregions.resize(regions, regions);
  flag_faces.resize(faces, faces);
  flag_edges.resize(edges, edges);
  flag_vregions.clear();
  flag_sregions.clear();
  flag_faces.clear();
  flag_edges.clear();
  mark_domains(definition);
}

void Equation::mark_domains(const Tree* tree, int depth) {
  if (!tree || depth > max_parameter_depth) return;
  switch (tree->op) {
    case treeop::volint:
    case treeop::surfint:
    case treeop::bdryint: {
      // The integral's item says where it is taken: the assembly loads the equation's
      // Jacobian by the fields only in these regions, faces and edges.
      const FitItem* item = problem && problem->fits ? problem->fits->item(tree->index) : nullptr;
      if (!item) return;
      if (tree->op == treeop::volint) {
        flag_vregions.merge(item->region_set);
      } else {
        flag_sregions.merge(item->region_set);
        flag_faces.merge(item->face_set);
        flag_edges.merge(item->boundary_set);
      }
      return;
    }
    case treeop::timeint:
      return;
    case treeop::param:
    case treeop::stageparam: {
      if (!problem || !problem->formulas) return;
      const Parameter& p = problem->formulas->params;
      int n = tree->op == treeop::param ? tree->index : tree->index + problem->stage - 1;
      if (n >= 1 && n <= p.count) mark_domains(p.compartment_definition(n, 0), depth + 1);
      return;
    }
    default:
      for (int k = 1; k <= tree->nleaf; ++k) mark_domains(tree->child(k), depth);
  }
}

bool Equation::block_conditionals(Equation& equation, Tree* tree, Modifier& context,
                                  const char* what) {
  TRACE_ROUTINE("Equation::block_conditionals");
  Tree* found = find_conditional(tree, treeop::ifthen, 3, context);
  if (found)
    found->index = 1;  // lets the evaluator report the first discontinuity it meets here
  else
    found = find_conditional(tree, treeop::ustepf, 1, context);
  if (!found) return false;
  if (equation.conditional_warned) return true;

  const BString* name = ThreadWorkspace::var_name(equation.variable);
  // Composed by concatenation: the names from the script never reach a format.
  std::string message = std::string(warning_head) + (what ? what : "") + warning_middle +
                        (name ? name->c_str() : "") + warning_tail;
  log_line("%s", message.c_str());

  ThreadRecord* thread = find_thread_record(-1);
  FILE* log = thread && thread->log_file ? thread->log_file : program_log_file();
  if (log) {
    Tree* copy = Tree::copy_tree(found);
    std::fputs(conditional_rule, log);
    Tree::pretty_print(copy, log, message.c_str(), "\n\n");
    Free_Tree(&copy);
  }
  equation.conditional_warned = 1;

  if (equation.problem && equation.problem->REPORT_DISCONTINUITIES) {
    message += continue_question;
    if (!Dialog::askyesno(message.c_str(), true)) Parse_Error(tree, message.c_str());
  }
  return true;
}

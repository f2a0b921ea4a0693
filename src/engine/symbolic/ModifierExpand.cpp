// Parameter, function and argument expansion of the rewriting context: every reference to a
// definition, a user function, an array or matrix element or an element of an array of
// variables is replaced by a copy of what it stands for, so that the analysis sees only
// variables, coordinates, constants and global items. Also the global items a definition
// needs, the argument slots of tabulated functions and the shared-node check.
#include <cstdio>
#include <string>
#include <unordered_set>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "problem/FitList.h"
#include "problem/FrontEnd.h"
#include "problem/IDRecord.h"
#include "symbolic/Classifier.h"
#include "symbolic/ClassifierFrames.h"
#include "symbolic/Modifier.h"
#include "symbolic/Parameter.h"
#include "symbolic/Simplifier.h"

using namespace treeop;

namespace {
const char* const missing_funcop = "Missing FUNCOP definition";
const char* const too_many_nested = "Too many nested Functions";
const char* const too_many_arguments = "Too many Function arguments";
const char* const illegal_argument = "Illegal argument index";
const char* const recursive_definition = "Recursive Definition of ";
const char* const undeclared_element = "Undeclared array element ";

// Function number of the argument slots of a tabulated function (index 32752 + k).
constexpr int table_function = 2047;


// A deep copy of a definition that takes the source range of the node it replaces.
Tree* placed_copy(const Tree* definition, const Tree* at) {
  Tree* copy = Tree::copy_tree(definition);
  copy->where = at->where;
  return copy;
}

// The global items whose index names an entry of the problem's global-item list.
bool is_global_item(int op) {
  switch (op) {
    case fitfun: case resolfun: case SAVE: case LUMP: case globalmin: case globalmax:
    case timemin: case timemax: case volint: case surfint: case bdryint: case timeint:
    case jelem: case valop: case Edgedistop: case Frontop: case bxposop: case byposop:
    case bzposop:
      return true;
    default:
      return false;
  }
}

// The integer a constant Real Value leaf holds, or false when the tree is no such leaf.
bool constant_index(Modifier& m, Tree* tree, int& k) {
  if (!tree) return false;
  Classifier::classify_rhs(m, tree);
  if (tree->op != realval || tree->rhsclass != Constex) return false;
  k = static_cast<int>(tree->val);
  return k == tree->val;
}

int last_matching(const int* list, int n, int number) {
  int position = 0;
  for (int i = 1; i <= n; ++i)
    if (list[i] == number) position = i;
  return position;
}
}  // namespace

// ---- copy_params.

// The expanded copy of a definition in place of node, which is freed (with its subtree when
// whole) only once the copy is expanded: an error leaves the caller's tree intact and the
// copy freed, so that the owner of the tree can free it.
Tree* Modifier::expanded_copy(const Tree* definition, Tree* node, bool whole) {
  Tree* copy = placed_copy(definition, node);
  try {
    copy = copy_params(copy);
  } catch (...) {
    Free_Tree(&copy);
    throw;
  }
  if (whole)
    Free_Tree(&node);
  else
    Tree::free_node(node);
  return copy;
}

Tree* Modifier::copy_params(Tree* node) {
  if (!node) return nullptr;
  TRACE_ROUTINE_AT(owner, "Modifier::copy_params");
  DepthCount count(depth);
  switch (node->group) {
    case leafops: return expand_leaf(node);
    case unops:
      node->left = copy_params(node->left);
      if (node->op == varrayix || node->op == garrayix) return expand_variable_element(node);
      if (node->op == arrayix) return expand_array_element(node);
      return node;
    case binops:
      node->left = copy_params(node->left);
      node->right = copy_params(node->right);
      return node->op == matrixix ? expand_matrix_element(node) : node;
    case integrops:
    case derivops:
      node->left = copy_params(node->left);
      return node;
    case complexops:
      if (node->op == complex0) return node;
      node->left = copy_params(node->left);
      switch (node->op) {
        case complexval: case cexpop2: case cargop2: case clog2: case cabs2: case csqrtop2:
          node->right = copy_params(node->right);
          break;
        default: break;
      }
      return node;
    case vectorops:
      switch (node->op) {
        case nullvector: case vmul: case unormop: return node;
        case vector: case tensor:
          for (int k = 1; k <= node->nleaf; ++k) node->child(k) = copy_params(node->child(k));
          return node;
        case vdot: case vcross:
          node->left = copy_params(node->left);
          node->right = copy_params(node->right);
          return node;
        default:
          node->left = copy_params(node->left);
          return node;
      }
    case weirdops: return expand_special(node);
    default: Tree::illegal_operator(node, analyzer);
  }
}

Tree* Modifier::expand_special(Tree* node) {
  switch (node->op) {
    case ifthen: case swageif: case rampif: case floorop: case ceilop:
      node->extra = copy_params(node->extra);
      node->left = copy_params(node->left);
      node->right = copy_params(node->right);
      return node;
    case fuzzop: case fuzzdif: case nodexyz: case bxposop: case byposop: case bzposop:
      node->left = copy_params(node->left);
      return node;
    case pointvec: case pointval: case movepoint: case sumop: case cylspec:
      for (int k = 1; k <= 3; ++k) node->child(k) = copy_params(node->child(k));
      return node;
    case evalop:
      node->left = copy_params(node->left);
      if (!(node->right && node->right->op == param)) node->right = copy_params(node->right);
      return node;
    case function: return expand_call(node);
    default: Tree::illegal_operator(node, analyzer);
  }
}

Tree* Modifier::expand_leaf(Tree* node) {
  switch (node->op) {
    case param:
    case stageparam: {
      Parameter& table = Classifier::params(*this);
      int n = node->index;
      const int current_stage = problem ? problem->stage : 0;
      if (node->op == stageparam && current_stage > 0) n += current_stage - 1;
      ParamDef* entry = table.entry(n);
      if (!entry || entry->optimizer) return node;
      if (mark_used) entry->used = 1;
      const Tree* definition = table.compartment_definition(n, compartment);
      if (!definition) return node;
      if (intercepts > 0) {
        if (int position = last_matching(icept_params, intercepts, n)) {
          Tree::set_op(node, fargop, table_function * 16 + position);
          return node;
        }
      }
      // A definition met again inside its own expansion would expand forever.
      for (int active : expanding)
        if (active == n) {
          std::string text = std::string(recursive_definition) + entry->name();
          Parse_Error(node, text.c_str());
        }
      expanding.push_back(n);
      struct Pop {
        std::vector<int>& v;
        ~Pop() { v.pop_back(); }
      } pop{expanding};
      return expanded_copy(definition, node, false);
    }
    case fargop: {
      const int function_number = node->index >> 4;
      const int argument = node->index & 15;
      for (int level = nesting; level >= 1; --level) {
        if (fnum[level] != function_number) continue;
        if (argument < 1 || argument > nargs[level] || !args[level][argument]) return node;
        return expanded_copy(args[level][argument], node, false);
      }
      return node;
    }
    case varble:
    case globalvar:
      if (intercepts > 0)
        if (int position = last_matching(icept_vars, intercepts, node->index))
          Tree::set_op(node, fargop, table_function * 16 + position);
      return node;
    case coordop:
      if (intercepts > 0)
        if (int position = last_matching(icept_coords, intercepts, node->index))
          Tree::set_op(node, fargop, table_function * 16 + position);
      return node;
    default: return node;
  }
}

Tree* Modifier::expand_call(Tree* node) {
  Parameter& table = Classifier::params(*this);
  const int h = node->index;
  const Tree* definition = table.entry(h) ? table.compartment_definition(h, compartment) : nullptr;
  if (!definition) Exec_Error(missing_funcop);
  if (!expand_functions) {
    global_items.length = 0;
    find_fits(global_items, const_cast<Tree*>(definition));
    return node;
  }
  if (nesting >= max_frames) Parse_Error(node, too_many_nested);
  const int level = nesting + 1;
  int count = 0;
  for (Tree* link = node->left; link && link->op == argchain; link = link->right) {
    if (count >= max_arguments) Parse_Error(node, too_many_arguments);
    args[level][++count] = link->left;
  }
  fnum[level] = h;
  nargs[level] = count;
  nesting = level;
  struct Close {
    Modifier& m;
    int level;
    ~Close() {
      m.nesting = level - 1;
      for (int k = 1; k <= max_arguments; ++k) m.args[level][k] = nullptr;
    }
  } close{*this, level};
  // The arguments are borrowed from the call's chain until the copy is expanded.
  return expanded_copy(definition, node, true);
}

Tree* Modifier::expand_variable_element(Tree* node) {
  const TextLoc where = node->where.text_loc();
  const int k = static_cast<int>(constize(node->left, where));
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "_%d", k);
  BString name;
  name.assign_text((std::string(node->refname ? node->refname->c_str() : "") + suffix).c_str());
  IDRecord* record =
      problem ? static_cast<IDRecord*>(problem->scopes.find(name, name.hash())) : nullptr;
  const int wanted = node->op == varrayix ? VariableId : GlobalId;
  if (!record || record->kind != wanted) {
    std::string text = std::string(undeclared_element) + name.c_str();
    Parse_Error(node, text.c_str());
  }
  Free_Tree(&node->left);
  Tree::set_op(node, node->op == varrayix ? varble : globalvar, record->index);
  node->refname = &record->name;
  return node;
}

Tree* Modifier::expand_array_element(Tree* node) {
  int k = 0;
  if (!constant_index(*this, node->left, k)) return node;
  ParamDef* entry = Classifier::params(*this).entry(node->index);
  if (!entry) return node;
  if (mark_used) entry->used = 1;
  const treeVECTOR* elements = &entry->elements;
  if (compartment != 0 && entry->elements_by_region.length > 0) {
    if (compartment > entry->elements_by_region.length) return node;
    elements = &entry->elements_by_region[compartment];
  }
  if (k < 1 || k > elements->length || !(*elements)[k]) return node;
  return expanded_copy((*elements)[k], node, true);
}

Tree* Modifier::expand_matrix_element(Tree* node) {
  int i = 0, j = 0;
  if (!constant_index(*this, node->left, i) || !constant_index(*this, node->right, j)) return node;
  ParamDef* entry = Classifier::params(*this).entry(node->index);
  if (!entry) return node;
  if (mark_used) entry->used = 1;
  const treeVECTOR2* rows = &entry->matrix;
  if (compartment != 0 && entry->matrix_by_region.length > 0) {
    if (compartment > entry->matrix_by_region.length) return node;
    rows = &entry->matrix_by_region[compartment];
  }
  if (i < 1 || i > rows->length || j < 1 || j > (*rows)[i].length || !(*rows)[i][j]) return node;
  return expanded_copy((*rows)[i][j], node, true);
}

// ---- Global items.

void Modifier::find_fits(NVector& set, Tree* tree) {
  if (!tree) return;
  if (tree->op == param || tree->op == stageparam || tree->op == function) {
    Parameter& table = Classifier::params(*this);
    const int n = tree->index;
    if (!table.entry(n)) return;
    for (int active : expanding)
      if (active == n) return;  // a cycle is the ordering's to report
    expanding.push_back(n);
    find_fits(set, table.compartment_definition(n, compartment));
    expanding.pop_back();
    return;
  }
  if (is_global_item(tree->op)) {
    if (tree->index > 0) {
      const int before = set.length;
      set.push_unique_nonzero(tree->index);
      // An item already in the set has had its expression searched.
      if (set.length > before)
        find_fits(set, FitList::item_tree(problem ? problem->fits : nullptr, tree->index,
                                          compartment, 0));
    }
    return;
  }
  for (int k = 1; k <= tree->nleaf; ++k) find_fits(set, tree->child(k));
}

// ---- Tabulated functions.

Tree* Modifier::intercept_params(Tree* tree, IDRecord* const* records, int n) {
  if (!tree) return nullptr;
  TRACE_ROUTINE_AT(owner, "Modifier::intercept_params");
  if (n > 3) n = 3;
  for (int i = 1; i <= 3; ++i) icept_params[i] = icept_vars[i] = icept_coords[i] = 0;
  for (int i = 1; i <= n; ++i) {
    const IDRecord* r = records[i - 1];
    if (!r) continue;
    switch (r->kind) {
      case ParameterId:
      case StagedParameterId: icept_params[i] = r->index; break;
      case VariableId: icept_vars[i] = r->index; break;
      case CoordinateId: icept_coords[i] = r->index; break;
      default: break;
    }
  }
  // The tree is expanded with the interception active, so that parameters standing for the
  // table's arguments become its argument slots; the count is reset however that ends.
  struct Reset {
    int& count;
    ~Reset() { count = 0; }
  } reset{intercepts};
  intercepts = n;
  return copy_params(tree);
}

Tree* Modifier::arg_substitute(Tree* node, const Tree* value1, const Tree* value2) {
  if (!node) return nullptr;
  if (node->op == fargop) {
    if ((node->index >> 4) != table_function) {
      Tree::free_node(node);
      return nullptr;
    }
    const int k = node->index & 15;
    if (k != 1 && k != 2) Parse_Error(node, illegal_argument);
    Tree* copy = placed_copy(k == 1 ? value1 : value2, node);
    Tree::free_node(node);
    return copy;
  }
  for (int k = 1; k <= node->nleaf; ++k)
    if (node->child(k)) node->child(k) = arg_substitute(node->child(k), value1, value2);
  return Simplifier::simplify(*this, node);
}

// ---- Shared nodes.

namespace {
void collect_nodes(const Tree* tree, std::unordered_set<const Tree*>& seen) {
  if (!tree || !seen.insert(tree).second) return;
  for (int k = 1; k <= tree->nleaf; ++k) collect_nodes(tree->child(k), seen);
}

const Tree* first_shared(const Tree* tree, const std::unordered_set<const Tree*>& nodes,
                         std::unordered_set<const Tree*>& visited) {
  if (!tree || !visited.insert(tree).second) return nullptr;
  if (nodes.count(tree)) return tree;
  for (int k = 1; k <= tree->nleaf; ++k)
    if (const Tree* found = first_shared(tree->child(k), nodes, visited)) return found;
  return nullptr;
}
}  // namespace

// One pass over each tree (a node set of a, then a search of b), so that checking every
// element tree stays linear in its size.
bool Modifier::crosslinked(const Tree* a, const Tree* b) {
  if (!a || !b) return false;
  std::unordered_set<const Tree*> nodes, visited;
  collect_nodes(a, nodes);
  const Tree* shared = first_shared(b, nodes, visited);
  if (!shared) return false;
  ThreadRecord* thread = find_thread_record(-1);
  if (FILE* log = thread ? thread->log_file : nullptr) {
    std::fputs("\n\n=================\n", log);
    std::fprintf(log, "CROSS-LINKED treeS %p : %p\n", static_cast<const void*>(shared),
                 static_cast<const void*>(shared));
    Tree::print_tree(shared, log, "T1");
    Tree::print_tree(shared, log, "T2");
  }
  return true;
}

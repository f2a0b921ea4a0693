// Freeing, copying and in-place surgery of trees, and the simple measures and searches.
#include <unordered_map>
#include <vector>

#include "base/ProgramLog.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "vector/DVector.h"
#include "vector/NVector.h"

using namespace treeop;

// Frees the children first, then the node, and nulls the caller's pointer; a null pointer or an
// empty tree is accepted. A subref has no leaves in the operator table, so the node its left
// points to is not followed here and stays with its real owner.
void Free_Tree(Tree** tree) {
  if (!tree || !*tree) return;
  Tree* node = *tree;
  // bzposop is the last code accepted as an ordinary operator. lastop and any larger value that
  // fits the byte-sized op take this branch.
  if (node->op > bzposop) {
    // No walker knows the children of such a node: free it alone so nothing leaks
    // beyond what it might have held.
    ThreadRecord* record = find_thread_record(-1);
    // The reports read node->op and the node's address, so they come before free_node.
    log_line("Free_Tree %p ILLEGAL OP=%d\n", static_cast<void*>(node), node->op);
    if (record->log_file)
      fprintf(record->log_file, "Free_Tree %p ILLEGAL OP=%d\n", static_cast<void*>(node),
              node->op);
    if (FILE* log = program_log_file()) traceback_print(record->trace, log);
    Tree::free_node(node);
    *tree = nullptr;
    return;
  }
  // Passing the address of the child slot lets the recursive call null it. Slots beyond nleaf are
  // not visited, so code that lowers nleaf must deal with those children first.
  for (int k = 1; k <= node->nleaf; ++k)
    if (node->child(k)) Free_Tree(&node->child(k));
  Tree::free_node(node);
  *tree = nullptr;
}

// Empties the node but keeps it: each freed slot is left null, while op and nleaf stay as they
// were.
void Tree::free_children(Tree* node) {
  if (!node) return;
  for (int k = 1; k <= node->nleaf; ++k)
    if (node->child(k)) Free_Tree(&node->child(k));
}

// Releases this one node and does not walk its children. The routines below rely on that when they
// drop a node whose children have already moved elsewhere.
void Tree::free_node(Tree* node) { delete node; }

// The new node takes over the operand and inherits its classes, orders and position. A null
// operand is allowed and leaves what make() set. The distribute functions also call this for
// two-leaf operators and fill in the right side themselves.
Tree* Tree::new_unop(Tree* operand, int op) {
  Tree* node = make(op);
  node->left = operand;
  if (operand) {
    node->rhsclass = operand->rhsclass;
    node->valclass = operand->valclass;
    node->Xorder = operand->Xorder;
    node->Torder = operand->Torder;
    node->where = operand->where;
  }
  return node;
}

Tree* Tree::new_unop(Tree* operand, int op, int32_t index) {
  Tree* node = new_unop(operand, op);
  node->index = index;
  return node;
}

// Changes the operator in place without touching the children. If the new operator has fewer
// leaves, the caller must free or move the surplus ones, since later walks will no longer see
// them.
void Tree::set_op(Tree* node, int op) {
  const TreeOpRow& row = tree_op(op);
  // The clamp comes before the narrowing: 300 cast to a byte would turn into 44, a valid operator,
  // whereas here it becomes last_code.
  node->op = static_cast<uint8_t>(op > last_code || op < 0 ? last_code : op);
  node->group = row.Group;
  node->nleaf = row.Leaves;
}

void Tree::set_op(Tree* node, int op, int32_t index) {
  set_op(node, op);
  node->index = index;
}

// A shallow copy: the child pointers still lead to the original's children until copy_walk
// replaces them.
Tree* Tree::copy_node(const Tree* node) { return make(*node); }

namespace {

// Plain deep copy; the copied references are collected for the fix-up.
Tree* copy_walk(const Tree* tree, std::vector<Tree*>& refs) {
  Tree* node = Tree::copy_node(tree);
  // With no leaves to walk, the copied reference keeps its left pointer into the original.
  // copy_tree uses that pointer to find out what the reference stands for.
  if (tree->op == subref) refs.push_back(node);
  for (int k = 1; k <= tree->nleaf; ++k)
    if (tree->child(k)) node->child(k) = copy_walk(tree->child(k), refs);
  return node;
}

// Original node -> its copy, over two trees of one shape.
void map_copy(const Tree* tree, Tree* copy, std::unordered_map<const Tree*, Tree*>& map) {
  // Both trees are walked in step, so this must run before any reference in the copy is replaced,
  // as a replacement changes the shape of the copy.
  map[tree] = copy;
  for (int k = 1; k <= tree->nleaf; ++k)
    if (tree->child(k)) map_copy(tree->child(k), copy->child(k), map);
}

}  // namespace

// Copies the tree first and repairs its references afterwards; a tree without references returns
// before any map is built. The caller owns the result, and null gives null.
Tree* Tree::copy_tree(const Tree* tree) {
  if (!tree) return nullptr;
  std::vector<Tree*> refs;
  Tree* copy = copy_walk(tree, refs);
  if (refs.empty()) return copy;
  // A reference must never point into the original: point it at the copy's own node, or,
  // when what it stands for lies outside the copy, make it a copy of that (the first such
  // reference in walk order, which the evaluator meets first; later ones refer to it).
  std::unordered_map<const Tree*, Tree*> map;
  map_copy(tree, copy, map);
  // refs grows inside this loop, so it is walked by index with the size read again on each pass;
  // iterators would not survive the insert.
  for (size_t i = 0; i < refs.size(); ++i) {
    Tree* ref = refs[i];
    const Tree* target = ref->left;
    if (!target) continue;
    auto found = map.find(target);
    if (found != map.end()) {
      ref->left = found->second;
      continue;
    }
    std::vector<Tree*> inner;
    Tree* standin = copy_walk(target, inner);
    // Registers the nodes below the target as well, so that later references to any of them
    // resolve into this copy.
    map_copy(target, standin, map);
    *ref = *standin;
    free_node(standin);
    map[target] = ref;
    // References inside the copied target still point into the original; queueing them gives them
    // the same treatment.
    refs.insert(refs.end(), inner.begin(), inner.end());
  }
  return copy;
}

// Turns the node into a number in place, so pointers to it held by a parent stay valid while
// everything below it is freed.
void Tree::make_constant(Tree* node, double x) {
  if (!node) invalid_address();
  // Must come before nleaf is set to 0, because the walk that frees the children is bounded by
  // nleaf.
  free_children(node);
  node->clear_tags();
  node->group = leafops;
  node->nleaf = 0;
  node->right = nullptr;
  node->extra = nullptr;
  node->val = x;
  // Zero has an operator of its own, so other code can recognise it without looking at val.
  // Negative zero compares equal to 0 and becomes realzero as well.
  node->op = x == 0 ? realzero : realval;
}

// Replaces a node by one of its children: for a + b and k = 2, a and the sum node are freed and b
// is returned. The caller owns the result, which may be null, and must store it wherever node was
// held, since node is gone.
Tree* Tree::take_child(Tree* node, int k) {
  if (!node) invalid_address();
  // Leaves count from 1, so a node without leaves rejects every k.
  if (k < 1 || k > node->nleaf) Parse_Error(node, "Illegal Leaf Selector");
  Tree* kept = node->child(k);
  for (int j = 1; j <= node->nleaf; ++j)
    if (j != k && node->child(j)) Free_Tree(&node->child(j));
  free_node(node);
  return kept;
}

// Rewrites op(a + b) as op(a) + op(b), for instance -(a + b) as (-a) + (-b). The sum node becomes
// the root and nothing is copied. The sum must have two leaves, as just left and right are
// wrapped.
Tree* Tree::distribute_unary(Tree* node) {
  if (!node) invalid_address();
  Tree* sum = node->left;
  if (!sum) invalid_address();
  Tree* first = new_unop(sum->left, node->op);
  // new_unop takes its settings from the operand, so the tag held by the outer node has to be
  // carried over to both halves by hand.
  first->dc1 = node->dc1;
  Tree* second = new_unop(sum->right, node->op);
  second->dc1 = node->dc1;
  sum->left = first;
  sum->right = second;
  free_node(node);
  return sum;
}

// Rewrites a * (b + c) as a * b + a * c, and does the same for each component of a three-leaf
// node. The old node is reused for the first term and keeps a; the sum node is returned as the new
// root.
Tree* Tree::distribute_left(Tree* node) {
  if (!node) invalid_address();
  Tree* sum = node->right;
  if (!sum) invalid_address();
  Tree* a = node->left;
  // The first operand has to be picked up before the next line overwrites sum->left, or it would
  // be lost and node would end up as its own child.
  node->right = sum->left;
  sum->left = node;
  // Leaf 1 was handled by reusing node, so the loop starts at 2.
  for (int k = 2; k <= sum->nleaf && k <= 3; ++k) {
    Tree* b = sum->child(k);
    // new_unop is called for the classes and position it inherits from b. It puts b on the left,
    // so both sides are set again below.
    Tree* term = new_unop(b, node->op);
    // Each term needs its own copy of a, because Free_Tree will later free every term separately.
    term->left = copy_tree(a);
    term->right = b;
    sum->child(k) = term;
  }
  return sum;
}

// The mirror of distribute_left: (a + b) / p becomes a / p + b / p. Here new_unop already leaves
// the operand on the correct side, so just the right side is filled, with a fresh copy of p for
// each further term.
Tree* Tree::distribute_right(Tree* node) {
  if (!node) invalid_address();
  Tree* sum = node->left;
  if (!sum) invalid_address();
  Tree* p = node->right;
  node->left = sum->left;
  sum->left = node;
  for (int k = 2; k <= sum->nleaf && k <= 3; ++k) {
    Tree* term = new_unop(sum->child(k), node->op);
    term->right = copy_tree(p);
    sum->child(k) = term;
  }
  return sum;
}

// Turns a component list into a sum: (a, b) becomes a + b in place, and (a, b, c) becomes (a + b)
// + c under a new root. Callers must use the returned pointer, since with three leaves it differs
// from node.
Tree* Tree::sum_components(Tree* node) {
  if (!node) invalid_address();
  Tree* root = node;
  if (node->nleaf >= 3) {
    root = make(addop);
    root->left = node;
    root->right = node->extra;
  } else if (node->extra) {
    // With fewer than three leaves, extra lies outside what Free_Tree visits, so it is released
    // here before the slot is cleared.
    Free_Tree(&node->extra);
  }
  // In the three-leaf case the new root now owns this child; keeping it here too would give it two
  // owners.
  node->extra = nullptr;
  set_op(node, addop);
  return root;
}

// A reference counts as one node; what it refers to is not added, because it has no leaves to
// walk.
int Tree::count_nodes(const Tree* tree) {
  if (!tree) return 0;
  int n = 1;
  for (int k = 1; k <= tree->nleaf; ++k) n += count_nodes(tree->child(k));
  return n;
}

// Takes the size from the node's own nleaf and looks at every depth, so the largest vector inside
// a vector's components counts too. The result is 0 when the tree holds no vector.
int Tree::max_vector_size(const Tree* tree) {
  if (!tree) return 0;
  int most = tree->op == vector ? tree->nleaf : 0;
  for (int k = 1; k <= tree->nleaf; ++k) most = std::max(most, max_vector_size(tree->child(k)));
  return most;
}

// Searches a node before its children and the children from left to right, returning the first
// match. The result still belongs to the tree. An empty set finds nothing.
Tree* Tree::find_var(Tree* tree, const NVector& set) {
  if (!tree) return nullptr;
  switch (tree->op) {
    // index is compared just for these operators, because elsewhere it means something else: in a
    // coordop it is a coordinate code and could match a variable number by chance.
    case varble: case vardot: case globalvar: case globaldot: case jump: case varrayref:
    case errorval:
      for (int i = 1; i <= set.length; ++i)
        if (set.data[i] == tree->index) return tree;
      break;
    default:
      break;
  }
  for (int k = 1; k <= tree->nleaf; ++k)
    if (Tree* found = find_var(tree->child(k), set)) return found;
  return nullptr;
}

// Marks each node with the angle-unit flags found anywhere below it. In sin(x) + y with DEGREES on
// x, the sine and the sum receive the flag and y does not. Bits are added and never cleared.
int Tree::propagate_flags(Tree* tree) {
  if (!tree) return 0;
  int flags = tree->bitflags;
  for (int k = 1; k <= tree->nleaf; ++k) flags |= propagate_flags(tree->child(k));
  tree->bitflags |= static_cast<uint8_t>(flags & (DEGREES | RADIANS));
  // Returns all flags of the subtree, including those not stored in the parents.
  return flags;
}

// Adds factor times the expression to the form c1*X + c2*Y + c3*Z + c4, with coefficients counted
// from 1. It accumulates, so the caller must clear the vector first. With factor 1, 2*X - (Y - 3)
// adds 2 to c1, -1 to c2 and 3 to c4, the two minus signs cancelling for the constant.
void Tree::planar_coefficients(Tree* tree, DVector& coefficients, double factor) {
  if (!tree) invalid_address();
  switch (tree->op) {
    case realzero:
      return;
    case realval:
      coefficients[4] += factor * tree->val;
      return;
    case coordop:
      // Other coordinate codes have no slot in the plane equation and fall through to the error.
      if (tree->index >= 1 && tree->index <= 3) {
        coefficients[tree->index] += factor;
        return;
      }
      break;
    case negateop:
      planar_coefficients(tree->left, coefficients, -factor);
      return;
    case addop:
    case subop:
      planar_coefficients(tree->left, coefficients, factor);
      planar_coefficients(tree->right, coefficients, tree->op == subop ? -factor : factor);
      return;
    case mulop:
      // Puts the number first so that the test below has one form to match. The swap stays in the
      // caller's tree, with its value unchanged.
      if (tree->left && tree->right && tree->left->op == coordop && tree->right->op == realval)
        std::swap(tree->left, tree->right);
      // One number times one coordinate is the accepted product. Linear forms such as 2*(X + Y),
      // or the constant product 2*3, are rejected, so they must be expanded or folded beforehand.
      if (tree->left && tree->right && tree->left->op == realval && tree->right->op == coordop &&
          tree->right->index >= 1 && tree->right->index <= 3) {
        coefficients[tree->right->index] += factor * tree->left->val;
        return;
      }
      break;
    default:
      break;
  }
  // Reached by each case that breaks instead of returning. Terms visited earlier have already been
  // added to coefficients by then.
  Parse_Error(tree, "Planar Surface Required");
}

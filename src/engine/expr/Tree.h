// The expression node: every definition, equation, boundary condition and plot expression
// is a tree of these 64-byte nodes, each an operator code with up to three children. The
// script front end builds them, the symbolic analysis rewrites them in place, the evaluator
// walks them by the byte `group` and the byte `op`.
#pragma once

#include <cstdint>
#include <cstdio>
#include <utility>

#include "expr/TreeOp.h"
#include "text/TextLoc.h"

class BString;
class DVector;
class NVector;
class PVector;
struct DPoint3;

// Source range of a node in the node's compact form: the text file and four 16-bit
// positions (a position beyond 65,535 is kept as 65,535).
struct TreeLoc {
  TextFile* file = nullptr;
  uint16_t start_column = 0;
  uint16_t start_line = 0;
  uint16_t end_column = 0;
  uint16_t end_line = 0;

  void set(const TextLoc& loc);
  TextLoc text_loc() const;
  void clear() { *this = TreeLoc(); }
};

// Node flags, the `bitflags` byte.
enum TreeFlag : uint8_t {
  DONTSIMPLIFY = 1,
  DELETED = 2,
  DEGREES = 4,
  RADIANS = 8,
};

// Right-hand-side class, the `rhsclass` byte (filled by the classifier).
enum RHSClass : uint8_t {
  NoRHSclass = 0,  // not classified
  Constex = 1,     // constant
  Coordex = 2,     // depends on coordinates only
  Varex = 3,       // depends on variables
  Lamdex = 4,      // depends on the eigenvalue
};

// Coordinate codes of Coordinate leaves and of the derivative tags dc1-dc3.
enum CoordCode : uint8_t {
  NoCoord = 0,
  XCoord = 1,
  YCoord = 2,
  ZCoord = 3,
  RCoord = 4,
  PhiCoord = 5,
  TimeCoord = 6,
};

class Tree {
public:
  // Value class, the `valclass` byte (filled by the classifier).
  enum ValueClass : uint8_t {
    Scalar = 0,
    Vector = 1,
    Complex = 2,
    CxVector = 3,
    Array = 4,
    Matrix = 5,
    Tensor = 6,
    String = 7,
    Point = 8,
    Unknown = 9,
  };

  // ---- Constructors. Every form sets op (codes above 211 become 211), group and nleaf
  // from the table and clears every other field it does not name.
  explicit Tree(int op);
  Tree(int op, int32_t index);
  Tree(int op, const BString* refname);
  Tree(int op, int32_t index, const BString* refname);
  Tree(int op, const TextLoc& where);
  // Real Value leaf (op 2), also for 0.
  explicit Tree(double value);
  Tree(const TextLoc& where, double value);
  // `vector` node of three new Real Value children.
  Tree(double x, double y, double z);
  // `vector` node that takes the three subtrees as children.
  Tree(Tree* x, Tree* y, Tree* z);
  // `pointval` node of three Real Value children with the source range.
  Tree(const DPoint3& point, const TextLoc& where);

  // Allocates a node; every node of the system comes from here and goes through free_node.
  template <class... Args>
  static Tree* make(Args&&... args) {
    return new Tree(std::forward<Args>(args)...);
  }
  // Coordinate leaf of a code, named by the calling thread's problem.
  static Tree* CoordTag(int code);

  // ---- Operator names (codes above 211 read the guard row).
  static const char* op_name(int code) { return tree_op(code).OpName; }
  const char* op_name() const { return op_name(op); }
  static void op_name(int code, BString& out);
  const char* trap_name() const { return tree_op(op).TrapName; }
  static const char* label(int code) { return tree_op(code).label; }

  // ---- Node-level errors.
  // "%s has encountered\nan ILLEGAL OPERATOR (%s)" (who, TrapName), written to the thread's
  // debug file, then raised as a parse error at the node.
  [[noreturn]] static void illegal_operator(const Tree* node, const char* who);
  // "Invalid Tree Address %p" through Exec_Error.
  [[noreturn]] static void invalid_address();

  // ---- Freeing (Free_Tree is declared below the class).
  static void free_children(Tree* node);
  static void free_node(Tree* node);

  // ---- Making and changing nodes.
  static Tree* new_unop(Tree* operand, int op);
  static Tree* new_unop(Tree* operand, int op, int32_t index);
  static void set_op(Tree* node, int op);
  static void set_op(Tree* node, int op, int32_t index);
  static Tree* copy_node(const Tree* node);
  // Deep copy. References inside the copy point at the copy's own definitions; a reference
  // whose definition lies outside the copy becomes a copy of what it stands for.
  static Tree* copy_tree(const Tree* tree);
  static void make_constant(Tree* node, double x);
  static Tree* take_child(Tree* node, int k);
  static Tree* distribute_unary(Tree* node);
  static Tree* distribute_left(Tree* node);
  static Tree* distribute_right(Tree* node);
  static Tree* sum_components(Tree* node);

  // ---- Measures and searches.
  static int count_nodes(const Tree* tree);
  static int max_vector_size(const Tree* tree);
  static Tree* find_var(Tree* tree, const NVector& set);
  static int propagate_flags(Tree* tree);
  // Adds factor times the linear form of the tree into coefficients: entries 1-3 by
  // coordinate code, entry 4 the constant.
  static void planar_coefficients(Tree* tree, DVector& coefficients, double factor);

  // ---- Comparison and common subexpressions.
  static bool same_tree(const Tree* a, const Tree* b);
  static Tree* find_common(Tree* root, const Tree* target);
  static void replace_common(Tree* root, Tree* node);
  static void link_common(Tree* tree, PVector& table);

  // ---- Walkers of the equation analysis: 1 when the subtree holds what they look for.
  static int coefficient_of(Tree* tree, int variable, int c1, int c2);
  static int basis_time_terms(Tree* tree);
  static int basis_steady_terms(Tree* tree);
  static int strip_time_derivative(Tree* tree);
  static void unit_eigenvalue(Tree* tree);
  static void unit_basis(Tree* tree);
  static Tree* set_stage_value(Tree* tree, double x);
  static Tree* derivative_factor(Tree* term, int variable);

  // ---- Printing.
  // prefix, then the names of the tagged coordinates and of variable du1.
  static void dlabel(BString& out, const char* prefix, int dc1, int dc2, int dc3, int du1);
  static void print_tree(const Tree* tree, FILE* file, const char* heading);
  static void print_sideways(const Tree* tree, int indent, int width, FILE* file);
  static void pretty_print(const Tree* tree, FILE* file, const char* prefix, const char* suffix);
  // One-line dumps for debugging; each ends with the caller's text.
  static void dump_op(const Tree* node, FILE* file, const char* text, bool address = true);
  static void dump_code(int code, FILE* file, const char* text);
  static void dump_rhsclass(const Tree* node, FILE* file, const char* text, bool address = true);
  static void dump_valclass(const Tree* node, FILE* file, const char* text, bool address = true);
  static void dump_classes(const Tree* node, FILE* file, const char* text);
  static void dump_group(const Tree* node, FILE* file, const char* text);
  static void dump_flags(const Tree* node, FILE* file, const char* text);
  static void dump_row(const Tree* node, FILE* file, const char* text);
  static void dump_layout(FILE* file, const char* text);
  // Names the dumps print; values beyond the lists read as their last name.
  static const char* group_name(int group);
  static const char* rhsclass_name(int rhsclass);
  static const char* valclass_name(int valclass);

  // The four derivative bytes as one word, as comparisons read them.
  uint32_t tags() const {
    return uint32_t(dc1) | uint32_t(dc2) << 8 | uint32_t(dc3) << 16 | uint32_t(du1) << 24;
  }
  void clear_tags() { dc1 = dc2 = dc3 = du1 = 0; }
  // Child k (1-3), whatever the slot holds.
  Tree*& child(int k) { return k == 1 ? left : k == 2 ? right : extra; }
  Tree* child(int k) const { return k == 1 ? left : k == 2 ? right : extra; }

  uint8_t op;
  uint8_t group;
  uint8_t nleaf;
  uint8_t bitflags;
  uint8_t rhsclass;
  uint8_t valclass;
  uint8_t Xorder;
  uint8_t Torder;
  int32_t index;
  uint8_t dc1, dc2, dc3;
  uint8_t du1;
  TreeLoc where;
  const BString* refname;  // owned by the symbol's record, never by the node
  union {
    Tree* left;
    double val;
    void* cubicp;
    struct {
      int32_t idat;
      int32_t jdat;
    };
  };
  union {
    Tree* right;
    int32_t kdat;
  };
  Tree* extra;

private:
  void init(int code);
};

static_assert(sizeof(Tree) == 64, "expression nodes are 64 bytes");

// Frees the tree and nulls the caller's pointer; null is a no-op.
void Free_Tree(Tree** tree);
// The number of positions where two trees of one shape hold the very same node.
int Find_Duplicate_Links(const Tree* a, const Tree* b);

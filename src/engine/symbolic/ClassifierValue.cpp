// The value classification: scalar, vector, complex, array, matrix, tensor, string or point,
// with the operand rules of every operator and the exact messages for meaningless pairs.
#include <cstdio>
#include <string>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "symbolic/Classifier.h"
#include "symbolic/ClassifierFrames.h"
#include "symbolic/Modifier.h"
#include "symbolic/Parameter.h"
#include "symbolic/Simplifier.h"

using namespace treeop;

namespace {

using V = Tree::ValueClass;
// Short integer names for the class codes keep the rule tables below readable as grids. U is never
// a result in any table, so lookup can return it to mean that no row matched.
constexpr int S = Tree::Scalar, Vc = Tree::Vector, C = Tree::Complex, CV = Tree::CxVector,
              A = Tree::Array, M = Tree::Matrix, T = Tree::Tensor, St = Tree::String,
              P = Tree::Point, U = Tree::Unknown;

// One rule: the classes of the left and right operand, in that order, and the class of the result.
struct Pair {
  int left, right, result;
};

// Shared by addition and subtraction. The order of a pair matters: tensor with matrix gives a
// tensor, but matrix with tensor has no row and is rejected.
constexpr Pair add_pairs[] = {
    {S, S, S},   {S, Vc, Vc},  {S, C, C},    {S, CV, CV},  {S, A, A},   {S, M, M},
    {Vc, S, Vc}, {Vc, Vc, Vc}, {Vc, CV, CV}, {C, S, C},    {C, C, C},   {CV, S, CV},
    {CV, Vc, CV}, {CV, C, CV}, {CV, CV, CV}, {A, S, A},    {A, A, A},   {M, S, M},
    {M, M, M},   {T, M, T},    {T, T, T},    {St, St, St}, {P, P, P}};
// Two vectors multiply to a tensor here; the scalar product is the separate vdot operator. Matrix
// times array gives an array, while array times matrix has no row.
constexpr Pair mul_pairs[] = {
    {S, S, S},   {S, Vc, Vc},  {S, C, C},    {S, CV, CV},  {S, A, A},    {S, M, M},
    {S, T, T},   {Vc, S, Vc},  {Vc, Vc, T},  {Vc, CV, CV}, {C, S, C},    {C, C, C},
    {C, CV, CV}, {C, M, M},    {C, T, T},    {CV, S, CV},  {CV, Vc, CV}, {CV, C, CV},
    {A, S, A},   {A, A, A},    {M, S, M},    {M, A, A},    {M, M, M},    {T, S, T},
    {T, C, T}};
constexpr Pair div_pairs[] = {
    {S, S, S},  {S, C, C},  {S, A, A},  {S, M, M},  {Vc, S, Vc}, {Vc, C, Vc}, {Vc, M, Vc},
    {C, S, C},  {C, C, C},  {A, S, A},  {A, A, A},  {A, M, A},   {M, S, M},   {M, M, M},
    {T, S, T}};
// The matrix products differ from mul_pairs for the same operands: array with array gives a scalar
// here and an array there.
constexpr Pair matmul_pairs[] = {{M, M, M}, {M, A, A}, {A, A, S}, {T, T, T}};
constexpr Pair matdiv_pairs[] = {{A, M, A}, {M, M, M}};

// A linear search over the rows; the array size is deduced, so a row can be added to a table
// without touching a count.
template <size_t N>
int lookup(const Pair (&pairs)[N], int left, int right) {
  for (const Pair& p : pairs)
    if (p.left == left && p.right == right) return p.result;
  return U;
}

// Stores the class in the node and hands it back, so a case of classify can mark its node and
// return in one statement.
int set(Tree* node, int c) {
  node->valclass = static_cast<uint8_t>(c);
  return c;
}

// The tree goes to the log, if one is open, before Parse_Error, because control does not come back
// from that call.
[[noreturn]] void not_scalar(const Tree* node) {
  ThreadRecord* record = find_thread_record(-1);
  if (record->log_file) Tree::print_tree(node, record->log_file, "RESULT IS NOT SCALAR");
  Parse_Error(node, "RESULT IS NOT SCALAR");
}

// Reports the operator and both operand classes. The text is cut to the buffer by snprintf, and it
// goes to the log as well as to the parse error.
[[noreturn]] void pair_error(const Tree* node, int left, int right) {
  ThreadRecord* record = find_thread_record(-1);
  char text[256];
  snprintf(text, sizeof text, "The %s Operation is undefined for the pair (%s,%s)\n",
           node->trap_name(), Tree::valclass_name(left), Tree::valclass_name(right));
  if (record->log_file) {
    Tree::print_tree(node, record->log_file, "CLASSIFY VALUE REJECTS TREE");
    fputs(text, record->log_file);
  }
  Parse_Error(node, text);
}

// Lets vdot and vcross accept a literal zero where a vector is expected; a null pointer is not a
// zero.
bool is_zero_leaf(const Tree* t) { return t && t->op == realzero; }

// One bottom-up pass over a tree: classify dispatches on the operator group, the group's method
// classifies the operands through classify again, and the result is stored in the node.
// Definitions and function bodies re-enter the same object through the lambdas passed to
// Classifier, so they see the same modifier and basis class.
class Value {
public:
  Value(Modifier& m, int basis_class) : m_(m), basis_(basis_class) {}

  int classify(Tree* node) {
    // A null child gives U and writes nothing, so callers may pass optional slots without testing
    // them.
    if (!node) return U;
    switch (node->group) {
      case leafops: return set(node, leaf(node));
      case unops: {
        // The operand is classified even where the result does not depend on it, since its nodes
        // need their classes too.
        const int c = classify(node->left);
        if (node->op == arrayix) return set(node, S);
        // The square of a vector is a scalar, as is vdot of two vectors; for other operands the
        // class passes through.
        if (node->op == square && c == Vc) return set(node, S);
        return set(node, c);
      }
      case binops: return set(node, binary(node));
      case integrops:
        // The operand is classified for its own marks only. The integral keeps the class already
        // stored in its node.
        classify(node->left);
        return node->valclass;
      case derivops: return set(node, derivative(node));
      case complexops: return set(node, complex(node));
      case vectorops: return set(node, vector_class(node));
      case weirdops: return set(node, special(node));
      default: Classifier::illegal(node);
    }
  }

private:
  Parameter& params() { return Classifier::params(m_); }

  // The class of parameter p's definition in this context. A definition's class is
  // remembered, so a chain of definitions each using the one before is classified once per
  // link rather than once per use (which made a long script's parse quadratic).
  int definition_class(int p) {
    Parameter& table = params();
    Tree* def = table.compartment_definition(p, m_.compartment);
    // The same definition can have another class in another compartment, stage or context, so all
    // of them belong to the key; dropping one would recall a class computed under other
    // conditions.
    const ValueClassKey key{def, m_.compartment, m_.stage, context()};
    int c = S;
    // With nothing remembered and no definition, c is still S, so an undefined parameter counts as
    // scalar.
    if (table.recalled_value_class(p, key, c) || !def) return c;
    c = Classifier::classify_body(m_, def, p, false, [this](Tree* t) { return classify(t); });
    table.remember_value_class(p, key, c);
    return c;
  }

  // Everything besides the definitions and the stage that the classes read.
  int context() const {
    const PDEData* problem = m_.problem;
    // Packs the inputs into separate bits: the basis class in the low 8, complex eigenvalues in
    // bit 8, the dimension in bits 9 to 12. Dimension 2 with complex eigenvalues adds 1024 + 256
    // to the basis class. A rule that reads another property of the problem needs it added here,
    // or remembered classes go stale.
    int c = basis_ & 255;
    if (problem && problem->complex_eigenvalues) c |= 256;
    if (problem) c |= (problem->dimension & 15) << 9;
    return c;
  }

  int leaf(Tree* node) {
    switch (node->op) {
      // With an index child the reference is one element, hence scalar; without one it is the
      // whole array.
      case varrayref: case garrayref: return node->nleaf > 0 ? S : A;
      case arrayref: return A;
      case matrixref: return M;
      case param: return definition_class(node->index);
      case stageparam:
        // Stages count from 1 and their definitions lie in consecutive slots: index 10 in stage 3
        // reads parameter 12, while stage 0 or 1 reads 10 itself.
        return definition_class(node->index + (m_.stage > 0 ? m_.stage - 1 : 0));
      case fargop: return Classifier::argument_class(m_, node);
      case Lambda: return m_.problem && m_.problem->complex_eigenvalues ? C : S;
      case febasis: return basis_;
      case treestring: return St;
      default: return S;
    }
  }

  int binary(Tree* node) {
    const int l = classify(node->left);
    const int r = classify(node->right);
    int result = U;
    switch (node->op) {
      case addop: case subop: result = lookup(add_pairs, l, r); break;
      case mulop: result = lookup(mul_pairs, l, r); break;
      case divop: result = lookup(div_pairs, l, r); break;
      case powerop:
        // Powers return directly and so skip the U test below. A complex base gives complex
        // whatever the exponent; remaining pairs keep the class the node already has.
        if (l == S && r == S) return S;
        if (l == C) return C;
        return node->valclass;
      case muladdop: Classifier::illegal(node);
      case mulmulop:
        // Two scalars get their own message before the lookup, because matmul_pairs has no scalar
        // row and would give only the general pair error.
        if (l == S && r == S)
          Parse_Error(node, "Version 6 and later allow only ^ as the exponentiation operator.");
        result = lookup(matmul_pairs, l, r);
        break;
      case divdivop: result = lookup(matdiv_pairs, l, r); break;
      default:  // Mod, Atan2 .. the matrix indexer
        if (l != S || r != S) not_scalar(node);
        return S;
    }
    // An operand of class U matches no row either, so a missing operand of a table operator also
    // ends here.
    if (result == U) pair_error(node, l, r);
    return result;
  }

  int derivative(Tree* node) {
    const int c = classify(node->left);
    switch (node->op) {
      // Each gradient raises the rank by one: scalar to vector, vector to tensor. Other classes
      // pass through.
      case grad: return c == S ? Vc : c == Vc ? T : c;
      case vcurl: return c == C || c == CV ? CV : Vc;
      case vdiv:
        // In one dimension the divergence is scalar whatever the operand's class; otherwise it
        // lowers a tensor to a vector.
        if (c == Vc || (m_.problem && m_.problem->dimension == 1)) return S;
        return c == T ? Vc : c;
      default: return c;
    }
  }

  int complex(Tree* node) {
    switch (node->op) {
      case complex0: return C;
      case complexval: case cexpop2: case clog2: case csqrtop2:
        classify(node->left);
        classify(node->right);
        return C;
      case realpart: case imagpart: case cargop: case cabsop: {
        // complexify may return a new root, so the slot is updated before the operand is
        // classified and required to be complex.
        node->left = Simplifier::complexify(m_, node->left);
        if (classify(node->left) != C) Classifier::illegal(node);
        return S;
      }
      case cargop2: case cabs2:
        if (classify(node->left) != S || classify(node->right) != S) Classifier::illegal(node);
        return S;
      default:  // Cexp, Conj, Clog, Csqrt
        if (classify(node->left) != C) Classifier::illegal(node);
        return C;
    }
  }

  int vector_class(Tree* node) {
    switch (node->op) {
      case nullvector: case unormop: return Vc;
      case vector:
        for (int k = 1; k <= node->nleaf; ++k) classify(node->child(k));
        return Vc;
      case vdot: {
        const int l = classify(node->left);
        const int r = classify(node->right);
        // Only a zero on the right is accepted here, whereas vcross accepts one on either side.
        // The left class then decides: vector with zero gives a scalar, tensor with zero a vector.
        const bool zero = is_zero_leaf(node->right);
        if (l == Vc && (r == Vc || zero)) return S;
        if (l == Vc && r == T) return Vc;
        if (l == T && r == T) return T;
        if (l == T && (r == Vc || zero)) return Vc;
        if (zero) return S;
        Classifier::illegal(node);
      }
      case vcross: {
        const int l = classify(node->left);
        const int r = classify(node->right);
        // Below three dimensions the cross product has a single component and counts as scalar;
        // with three, or with no problem set, it is a vector.
        if ((l == Vc && r == Vc) || is_zero_leaf(node->left) || is_zero_leaf(node->right))
          return m_.problem && m_.problem->dimension < 3 ? S : Vc;
        Classifier::illegal(node);
      }
      case vmul: {
        const int l = classify(node->left);
        const int r = classify(node->right);
        if (l != Vc || r != Vc) pair_error(node, l, r);
        return Vc;
      }
      case tensor:
        for (int k = 1; k <= node->nleaf; ++k) classify(node->child(k));
        return T;
      default:  // components and lengths
        classify(node->left);
        return S;
    }
  }

  int special(Tree* node) {
    switch (node->op) {
      case ifthen: case swageif: case rampif: case floorop: case ceilop: {
        // The extra slot holds the selecting value and must be scalar. The two branches need equal
        // classes with no promotion: scalar against complex is rejected, although their sum would
        // be complex.
        if (classify(node->extra) != S) not_scalar(node);
        const int a = classify(node->left);
        const int b = classify(node->right);
        if (a != b) pair_error(node, a, b);
        return a;
      }
      case fuzzop: case fuzzdif: {
        const int c = classify(node->left);
        if (node->op == fuzzdif) classify(node->right);
        return c;
      }
      case pointval: case movepoint:
        // Missing coordinates are skipped; those present must be scalar.
        for (int k = 1; k <= 3; ++k)
          if (node->child(k) && classify(node->child(k)) != S)
            Parse_Error(node, "Scalar Argument Required");
        return P;
      case function:
        return Classifier::call_rule(m_, node, [this](Tree* t) { return classify(t); });
      case sumop: {
        const int c = classify(node->extra);
        if (c != S) not_scalar(node);
        return c;
      }
      case evalop:
        if (classify(node->left) != S) not_scalar(node);
        return S;
      case cubicg: return Vc;
      case cylspec:
        for (int k = 1; k <= 3; ++k) {
          Tree* c = node->child(k);
          // The operator is tested before classify, so a missing argument is refused here;
          // classify then checks the point's coordinates.
          if (!c || c->op != pointval)
            Parse_Error(node, "Cylinder arguments must be points or coordinates");
          classify(c);
        }
        return S;
      case nodexyz: case cubicf: case bxposop: case byposop: case bzposop: return S;
      default: Classifier::illegal(node);
    }
  }

  // Held by reference, not owned: the modifier must outlive this object.
  Modifier& m_;
  const int basis_;
};

}  // namespace

namespace Classifier {
// Builds a fresh Value for each call; default_class becomes the class of every febasis leaf
// reached.
int classify_value(Modifier& m, Tree* tree, int default_class) {
  TRACE_ROUTINE_AT(m.owner, "Classifier::classify_value");
  return Value(m, default_class).classify(tree);
}
}  // namespace Classifier

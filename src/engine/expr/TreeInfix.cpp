// The infix text of a tree, close to the script language: equation listings and warnings.
#include <cmath>
#include <string>

#include "base/BString.h"
#include "expr/Tree.h"
#include "expr/TreeNames.h"
#include "expr/TreeSwitches.h"

using namespace treeop;

namespace {

std::string format(const char* pattern, int a, int b = 0) {
  char text[96];
  // Patterns with a single %d are fine, as printf ignores surplus arguments. Text beyond 95
  // characters is cut.
  snprintf(text, sizeof text, pattern, a, b);
  return text;
}

std::string tag_suffix(const Tree* node) {
  return TreeNames::tags(".", node->dc1, node->dc2, node->dc3, node->du1);
}

// Infix leaf label: the name, ".T" for dt forms, the tag names.
std::string leaf_text(const Tree* node, std::string text) {
  // The name is cut before any suffix is added, so a 100-character name keeps its first 79
  // characters and still shows its ".T" and its tags.
  if (text.size() > 79) text.resize(79);
  if (node->op == vardot || node->op == globaldot) text += ".T";
  else if (node->op == jump) text += ".JUMP";
  else if (node->op == timerror) text += ".TERR";
  if (TreeNames::tagged(node)) text += tag_suffix(node);
  return text;
}

// Declared ahead because infix and the helpers below call each other.
void infix(const Tree* node, std::string& out);

// Gives a child's text as a separate string for the piece lists passed to TreeNames::add. Each
// level of nesting copies the text once more, which operand avoids.
std::string child_text(const Tree* node) {
  std::string text;
  infix(node, text);
  return text;
}

// A binary operand, wrapped in parentheses unless it is a leaf or a unary node. Written
// straight into the text: a deep tree's operands are never copied level by level.
void operand(const Tree* node, std::string& out) {
  // Relies on leafops and unops being the lowest group codes. Every other operand gets parentheses
  // whatever its operator, so no precedence rules are needed. A null operand prints as a bare
  // Null.
  const bool wrapped = node && node->group > unops;
  if (wrapped) out += "(";
  infix(node, out);
  if (wrapped) out += ")";
}

// Writes name(arg,arg) straight into the text. A null argument is not skipped but prints as Null,
// so callers pass just the children they want shown.
void call(std::string& out, const char* name, std::initializer_list<const Tree*> args,
          const char* sep = ",") {
  out += name;
  out += "(";
  bool first = true;
  for (const Tree* arg : args) {
    if (!first) out += sep;
    first = false;
    infix(arg, out);
  }
  out += ")";
}

void leaf(const Tree* node, std::string& out) {
  const char* label = Tree::label(node->op);
  switch (node->op) {
    case undef: out += " undefined"; return;
    case realzero: out += " 0"; return;
    case realval: {
      const double v = node->val;
      // Whole numbers below a million in size print as integers, so 250 gives " 250", while 2.5
      // and 1000000 take the other branch. The size test also keeps the cast to int in range and
      // sends infinities to the other branch, where NaN ends up as well.
      if (v == std::floor(v) && std::fabs(v) < 1000000) {
        out += format(" %d", static_cast<int>(v));
      } else {
        BString text;
        format_significant(text, 7, false, false, v);
        char field[64];
        // Pads on the left to at least seven characters; longer text is kept whole up to the 63
        // the buffer holds.
        snprintf(field, sizeof field, "%7s", text.c_str());
        out += field;
      }
      return;
    }
    case coordop: {
      // Without a name the coordinate prints by number, as in c_2. With the trees switch on, the
      // number follows the name, as in x_1.
      std::string name = TreeNames::ref(node);
      if (name.empty()) out += format("c_%d", node->index);
      else if (TreeSwitches::trees.load(std::memory_order_relaxed))
        TreeNames::add(out, {name, "_", std::to_string(node->index)});
      else out += name;
      return;
    }
    case varble: case vardot: case oldvarble: case globalvar: case globaldot: {
      std::string name = node->refname ? TreeNames::ref(node) : format("var%d", node->index);
      // The number is added before leaf_text, so it counts toward the 79 characters and stands
      // ahead of the suffix: a vardot named u with idat 2 reads u#2.T.
      if (node->idat != 0) TreeNames::add(name, {"#", std::to_string(node->idat)});
      out += leaf_text(node, name);
      return;
    }
    case varpower: {
      static constexpr const char* orders[] = {"null", "linear", "quadratic", "cubic"};
      // An index outside 0-3 prints no order word, just the name in parentheses. Index 2 gives
      // quadratic(u).
      if (node->index >= 0 && node->index <= 3) out += orders[node->index];
      TreeNames::add(out, {"(", TreeNames::ref(node), ")"});
      return;
    }
    case jump: TreeNames::add(out, {"jump(", TreeNames::ref(node), ")"}); return;
    case varrayref: case garrayref: case arrayref: case matrixref: case farrayref:
      out += TreeNames::ref(node) + "[";
      // nleaf is tested before left, because in a node without children that storage may hold a
      // number. Such a node prints empty brackets.
      if (node->nleaf >= 1 && node->left) infix(node->left, out);
      out += "]";
      return;
    case param: case stageparam: out += TreeNames::ref(node); return;
    case stageval: case voljac: case Rlambda: case Ilambda: case Lambda: case mode:
      out += label;
      return;
    case fargop: {
      // The index packs two numbers, the argument in the low four bits and the function above
      // them: 37 is 2 * 16 + 5, so function 2, argument 5. This leaves room for argument numbers
      // up to 15.
      const int function = node->index >> 4, argument = node->index & 15;
      std::string name = TreeNames::function_argument(function, argument);
      out += name.empty() ? format("fun%dzrg%d", function, argument) : name;
      return;
    }
    case febasis:
      out += TreeNames::basis(node->index);
      if (TreeNames::tagged(node)) out += tag_suffix(node);
      return;
    case treestring: TreeNames::add(out, {"'", TreeNames::ref(node), "'"}); return;
    case tableval: out += format("table#%d", node->index); return;
    case xferval:
      // An index below 1 prints the bare word; otherwise both numbers are shown, as in Xfer#3,2.
      out += node->index < 1 ? std::string("Xfer") : format("Xfer#%d,%d", node->index, node->idat);
      return;
    case sumvar: out += TreeNames::summation(node->index); return;
    default:
      out += label;
      // The number is shown only from 1 up, so leaves that leave index at 0 print just their
      // label.
      if (node->index >= 1) TreeNames::add(out, {"#", std::to_string(node->index)});
      return;
  }
}

void infix(const Tree* node, std::string& out) {
  if (!node) {
    out += "Null";
    return;
  }
  const int op = node->op;
  const char* label = Tree::label(op);
  // The slots are only copied here. In a leaf the first one may hold the bytes of val, so none may
  // be followed before group and op show that it is a child.
  const Tree* c1 = node->left;
  const Tree* c2 = node->right;
  const Tree* c3 = node->extra;
  switch (node->group) {
    case leafops:
      leaf(node, out);
      return;
    case unops:
      // The exponent is the node's index, not a child: the square of u prints as (u)^2.
      if (op == intpower) TreeNames::add(out, {"(", child_text(c1), ")^", std::to_string(node->index)});
      else if (op >= varrayix && op <= arrayix)
        TreeNames::add(out, {TreeNames::ref(node), "[", child_text(c1), "]"});
      else call(out, label, {c1});
      return;
    case binops:
      // Operators in this range read as function calls, not as infix. The test depends on their
      // codes staying contiguous in the operator table.
      if ((op >= atan2op && op <= upulsef) || op == gammai) call(out, label, {c1, c2});
      else if (op == matrixix)
        TreeNames::add(out, {TreeNames::ref(node), "[", child_text(c1), "][", child_text(c2), "]"});
      else {
        operand(c1, out);
        out += label;
        operand(c2, out);
      }
      return;
    case integrops:
      if (op == integral) {
        static constexpr const char* weights[] = {"", "b", "u", "bu"};
        out += "<V";
        // Index 3 gives <Vbu>(...), index 0 plain <V>(...). An index outside 0-3 adds no mark.
        if (node->index >= 0 && node->index <= 3) out += weights[node->index];
        if (TreeNames::tagged(node)) out += tag_suffix(node);
        TreeNames::add(out, {">(", child_text(c1), ")"});
      } else if (TreeNames::tagged(node)) {
        TreeNames::add(out, {"<S", tag_suffix(node), ">(", child_text(c1), ")"});
      } else {
        // S0 marks an integral of this group, other than op integral, that carries no derivative
        // tag.
        TreeNames::add(out, {"<S0>(", child_text(c1), ")"});
      }
      return;
    case derivops:
      if (op == deriv)
        TreeNames::add(out, {TreeNames::tags("D", node->dc1, node->dc2, node->dc3, node->du1), "(",
                             child_text(c1), ")"});
      else call(out, label, {c1});
      return;
    case complexops:
      if (op == complex0) out += "C(0,0)";
      else if (node->nleaf >= 2) call(out, label, {c1, c2});
      else call(out, label, {c1});
      return;
    case vectorops:
      switch (op) {
        case nullvector: out += "vector(0,0,0)"; return;
        case vector: {
          out += "vector(";
          // Runs to nleaf, so a vector node of two components prints two. child(k) maps 1, 2 and 3
          // to left, right and extra.
          for (int k = 1; k <= node->nleaf; ++k) {
            if (k > 1) out += ",";
            infix(node->child(k), out);
          }
          out += ")";
          return;
        }
        case vdot: case vcross: case vmul:
          // Both operands are always wrapped here, even leaves, unlike in the binary group, where
          // operand decides.
          TreeNames::add(out, {"(", child_text(c1), ")", label, "(", child_text(c2), ")"});
          return;
        case unormop: case tensor:
          TreeNames::add(out, {"#", node->trap_name(), "#"});
          return;
        default:
          call(out, label, {c1});
          return;
      }
    default:  // weirdops
      switch (op) {
        case ifthen:
          // The condition is kept in extra, so the third child is printed first. swageif and
          // rampif below use the same order.
          TreeNames::add(out, {"if(", child_text(c3), ") then(", child_text(c1), ") else(",
                               child_text(c2), ")"});
          return;
        case swageif: case rampif: call(out, label, {c3, c1, c2}); return;
        // One operator covers two functions, and a nonzero index selects the arctangent name.
        // fuzzdif follows the same rule.
        case fuzzop: call(out, node->index ? "fatan" : "framp", {c1}); return;
        case fuzzdif: call(out, node->index ? "dfatan" : "dframp", {c1, c2}, ", "); return;
        case floorop: case ceilop: case pointvec: call(out, label, {c1, c2, c3}); return;
        case pointval: {
          out += "point(";
          for (int k = 1; k <= node->nleaf; ++k) {
            if (k > 1) out += ",";
            infix(node->child(k), out);
          }
          out += ")";
          return;
        }
        case function: {
          std::string name = TreeNames::function(node->index);
          // The name found by function number is preferred, and the name stored in the node is the
          // fallback.
          if (name.empty()) name = TreeNames::ref(node);
          // Only left is passed, since it holds the whole argument chain, and the chain writes its
          // own commas.
          call(out, name.c_str(), {c1});
          return;
        }
        case argchain:
          infix(c1, out);
          // A realzero in right is the end mark of the chain, not an argument, so it is not
          // printed. Arguments a and b thus give "a,b" without a trailing zero.
          if (c2 && c2->op != realzero) TreeNames::add(out, {",", child_text(c2)});
          return;
        case sumop:
          TreeNames::add(out, {"sum(", TreeNames::summation(node->index), ",", child_text(c1), ",",
                               child_text(c2), ",", child_text(c3), ")"});
          return;
        // A definition prints its number and body, and a reference only the number: def#3(...) at
        // one place, ref#3 at the others. Numbers come from link_common; replace_common leaves a
        // new reference at 0, so before linking it reads ref#0.
        case subdef: TreeNames::add(out, {format("def#%d(", node->index), child_text(c1), ")"}); return;
        case subref: out += format("ref#%d", node->index); return;
        case bxposop: case byposop: case bzposop: call(out, label, {c1}); return;
        case lastop: return;
        default:
          // Operators past the last named one print nothing, while any other without a case shows
          // its trap name between # signs.
          if (op > bzposop) return;
          TreeNames::add(out, {"#", node->trap_name(), "#"});
          return;
      }
  }
}

}  // namespace

void Tree::pretty_print(const Tree* tree, FILE* file, const char* prefix, const char* suffix) {
  if (prefix) fputs(prefix, file);
  std::string text;
  // The whole line is built in memory first and a null tree gives "Null". fputs then writes it
  // unformatted, so a percent sign in a name or string does no harm.
  infix(tree, text);
  fputs(text.c_str(), file);
  if (suffix) fputs(suffix, file);
}

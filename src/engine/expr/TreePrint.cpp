// The sideways drawing of a tree in fixed columns (debug output and every error report about
// an expression) and the derivative-tag label both printers use.
#include <string>

#include "base/BString.h"
#include "expr/Tree.h"
#include "expr/TreeNames.h"
#include "expr/TreeSwitches.h"

using namespace treeop;

// Turns an expression tree into text in which each level takes w columns and children stand to the
// right of their parent. print_tree starts the drawing at column 0, print_sideways recurses over
// the children, and draw_label picks a node's text, first from the fixed operator tables and then
// by a case per op, with leaf_text adding suffixes and tags. The bool from draw_label tells
// print_sideways whether to go on to the children. The drawing goes straight to the caller's FILE,
// while dlabel fills a BString with the text TreeNames::tags builds.
void Tree::dlabel(BString& out, const char* prefix, int dc1, int dc2, int dc3, int du1) {
  std::string text = TreeNames::tags(prefix, dc1, dc2, dc3, du1);
  out.assign_text(text.c_str(), static_cast<int>(text.size()));
}

namespace {

// Leaf label of the drawing: the text, a suffix for dt, jump and time-error leaves, the
// separator and number when the number is above 0, and the tag names.
std::string leaf_text(const Tree* node, std::string text, int number = 0, const char* sep = "") {
  // Only the base text is cut to 79 characters; the suffix, number and tags are added afterwards,
  // so the finished label can be longer.
  if (text.size() > 79) text.resize(79);
  if (node->op == vardot || node->op == globaldot) text += ".DOT";
  else if (node->op == jump) text += ".JUMP";
  else if (node->op == timerror) text += ".TERR";
  // Index 0 leaves the label bare: a tableval of index 0 reads "table", one of index 3 reads
  // "table#3".
  if (number > 0) TreeNames::add(text, {sep, std::to_string(number)});
  if (TreeNames::tagged(node))
    text += TreeNames::tags(".", node->dc1, node->dc2, node->dc3, node->du1);
  return text;
}

// The width is a minimum: shorter text is right-justified in it, longer text is written whole and
// pushes the rest of the line to the right.
void put(FILE* file, int width, const std::string& text) {
  fprintf(file, "%*s", width, text.c_str());
}

// The choice rests on refname itself, not on whether the text from ref is empty.
std::string name_or(const Tree* node, const char* fallback) {
  std::string name = TreeNames::ref(node);
  return node->refname ? name : std::string(fallback);
}

// A format with a single %d leaves b unread, which snprintf allows, so one helper serves both
// forms. The format must take ints, and the result is cut at 63 characters.
std::string number_text(const char* format, int a, int b = 0) {
  char text[64];
  snprintf(text, sizeof text, format, a, b);
  return text;
}

const char* binary_text(int op) {
  switch (op) {
    case addop: return "+ ";
    case subop: return "- ";
    case mulop: return "* ";
    case divop: return "/ ";
    case powerop: return "^";
    case ltnop: return "< ";
    case leqop: return "<=";
    case equop: return "= ";
    case neqop: return "<>";
    case geqop: return ">=";
    case gtrop: return "> ";
    case logor: return "OR ";
    case logand: return "AND ";
    default: return nullptr;
  }
}

// Holds labels that depend on op alone. Null from here means binary_text had none either and sends
// draw_label to its switch, so an op listed in one of the two tables never reaches a case there.
const char* fixed_text(int op) {
  switch (op) {
    case negateop: return "neg ";
    case square: return "sqr ";
    case lognot: return "not ";
    case passive: return "passive ";
    case complex0: return "cplx(0,0) ";
    case nullvector: return "nullvec ";
    case vdot: return "<.> ";
    case vcross: return "<x> ";
    case vecleng: return "length ";
    case vecleng2: return "vsqr ";
    case unormop: return "unormal  ";
    default: return binary_text(op);
  }
}

// Writes the node's label; false when the node draws no children of its own.
bool draw_label(const Tree* node, int indent, int w, FILE* file) {
  const int op = node->op;
  const std::string opname = node->op_name();
  if (const char* text = fixed_text(op)) {
    put(file, w - 1, text);
    return true;
  }
  switch (op) {
    case undef: put(file, w - 1, "undefined"); return true;
    case realzero: put(file, w - 1, "zero "); return true;
    case realval: {
      BString text;
      format_significant(text, w - 3, false, false, node->val);
      put(file, w - 1, text.c_str());
      return true;
    }
    case coordop: {
      // The name is cut before the index is appended, so the index stays visible: "TEMPERATURE"
      // with index 2 gives "TEMPERA_2". Without a name the label is "c2".
      std::string name = TreeNames::ref(node);
      if (name.size() > 7) name.resize(7);
      put(file, w - 1, leaf_text(node, name.empty() ? number_text("c%d", node->index)
                                                    : TreeNames::cat({name, "_", std::to_string(node->index)})));
      return true;
    }
    case varble: case vardot: case oldvarble: case globalvar: case globaldot: case timerror: {
      std::string name = node->refname ? TreeNames::ref(node) : number_text("var%d", node->index);
      if (node->idat != 0) TreeNames::add(name, {"#", std::to_string(node->idat)});
      put(file, w - 1, leaf_text(node, name));
      return true;
    }
    case jump: case varrayref: case garrayref: case arrayref: case matrixref:
      put(file, w - 1, leaf_text(node, name_or(node, "(null)")));
      return true;
    case param: case stageparam:
      put(file, w - 1, leaf_text(node, TreeNames::ref(node)));
      return true;
    case stageval: put(file, w - 3, leaf_text(node, "stage")); return true;
    case fargop: {
      // index packs two numbers, the argument in its low 4 bits and the function above them: 37 is
      // function 2, argument 5, drawn "arg#2,5". Function 2047 is the table form, so 32755 draws
      // "TabArg,3".
      const int function = node->index >> 4, argument = node->index & 15;
      put(file, w - 3, leaf_text(node, function == 2047 ? number_text("TabArg,%d", argument)
                                          : number_text("arg#%d,%d", function, argument)));
      return true;
    }
    case febasis: put(file, w - 1, leaf_text(node, TreeNames::basis(node->index))); return true;
    case treestring: fprintf(file, "'%s'", TreeNames::ref(node).c_str()); return true;
    case tableval: put(file, w - 3, leaf_text(node, "table", node->index, "#")); return true;
    case xferval:
      put(file, w - 3, leaf_text(node, "xfer", node->index, "#"));
      fprintf(file, ",%d", node->idat);
      return true;
    case fitfun: case SAVE: case LUMP: case partfun: case globalmin: case globalmax:
    case timemin: case timemax: case tminspot: case tmaxspot: case areaint: case volint:
    case surfint: case bdryint: case timeint: case errorval: case Edgedistop: case function:
    case argchain: case bxposop: case byposop: case bzposop:
      put(file, w - 3, leaf_text(node, opname, node->index, "#"));
      return true;
    case gminspot: case gmaxspot: case jelem: {
      const char* prefix = op == gminspot ? "gmin_" : op == gmaxspot ? "gmax_" : "jelem_";
      std::string text = TreeNames::tags(prefix, node->dc1, node->dc2, node->dc3, node->du1);
      if (op == jelem) fprintf(file, "%*s", w - 1, text.c_str());
      else fprintf(file, "%*s#%d", w - 1, text.c_str(), node->index);
      return true;
    }
    case deltat:
      // Tests for not 0, where leaf_text tests for above 0, so a negative index is written here.
      if (node->index != 0) fprintf(file, "%*s#%d", w - 1, "deltat", node->index);
      else put(file, w - 1, "deltat");
      return true;
    case valop: put(file, w - 3, leaf_text(node, "val", node->index, "#")); return true;
    case sumvar: put(file, w - 3, leaf_text(node, "sumvar", node->index, "#")); return true;
    case intpower: put(file, w - 3, leaf_text(node, "ipower", node->index, "^")); return true;
    case besjop: case besyop: case besiop: case beskop: case expint: case randomf: case gammai:
      put(file, w - 3, leaf_text(node, opname, node->index, ""));
      return true;
    case upfactor: put(file, w - 3, leaf_text(node, "upwind", node->index, "#")); return true;
    case varrayix: case garrayix: case arrayix: case matrixix:
      put(file, w - 3, leaf_text(node, TreeNames::cat({TreeNames::ref(node), "[]"})));
      return true;
    case urampf: case upulsef: put(file, w - 3, leaf_text(node, opname)); return true;
    case integral:
      put(file, w - 1, leaf_text(node, "<V>"));
      // With a weight the rest of the line is taken by its name, so the left child is drawn here
      // on a new line padded to the child column. Returning false then keeps print_sideways from
      // drawing that child a second time.
      if (node->index >= 1 && node->index <= 3) {
        static constexpr const char* weights[] = {"", "BaseWate", "UpWate", "SumWate"};
        fprintf(file, "|%*s\n", w - 1, weights[node->index]);
        fprintf(file, "%*s", indent, " ");
        Tree::print_sideways(node->left, indent + w, w, file);
        return false;
      }
      return true;
    case bintegral: put(file, w - 3, leaf_text(node, "<S>", node->index, "#")); return true;
    case deriv:
      put(file, w - 1, TreeNames::tags("D", node->dc1, node->dc2, node->dc3, node->du1));
      return true;
    case complexval: put(file, w - 3, leaf_text(node, "complex", node->index, "#")); return true;
    case fuzzop: put(file, w - 1, node->index ? "fatan " : "framp "); return true;
    case fuzzdif: put(file, w - 1, node->index ? "dfatan " : "dframp "); return true;
    case sumop: put(file, w - 3, leaf_text(node, "sum", node->index, "#")); return true;
    case subdef: put(file, w - 3, leaf_text(node, "def", node->index, "#")); return true;
    case cylspec: put(file, w - 3, leaf_text(node, "cyl", node->index, "#")); return true;
    // False ends the drawing at the reference: the label names the number, and children are not
    // followed.
    case subref: put(file, w - 3, leaf_text(node, "ref", node->index, "#")); return false;
    default:
      // A field of w - 2 and one blank fill the same w - 1 columns as the other labels.
      fprintf(file, "%*s ", w - 2, opname.c_str());
      return true;
  }
}

}  // namespace

// indent is the column where this node's children start, not the node's own. The bar and a label
// of w - 1 characters fill one level, so children get indent + w. For a - b at indent 10 and w 10,
// the first line holds the minus and b, the second 10 blanks and a.
void Tree::print_sideways(const Tree* node, int indent, int w, FILE* file) {
  fputc('|', file);
  if (!node) {
    fprintf(file, "%*s", w - 1, "(null)");
    return;
  }
  // The address is written outside the label's field, so columns shift while the switch is on.
  // Relaxed order is enough because no other data depends on the flag.
  if (TreeSwitches::tree_addresses.load(std::memory_order_relaxed))
    fprintf(file, "%p", static_cast<const void*>(node));
  // bzposop is the upper bound of ops drawn; anything above it is reported by number before its
  // name or children are touched.
  if (node->op > bzposop) {
    fprintf(file, "ILLEGAL OP %d", node->op);
    return;
  }
  if (!draw_label(node, indent, w, file)) return;
  // Children run from last to first. The first one drawn continues the parent's line, and each
  // later one starts a new line padded to the child column.
  for (int k = node->nleaf; k >= 1; --k) {
    if (k < node->nleaf) fprintf(file, "\n%*s", indent, " ");
    print_sideways(node->child(k), indent + w, w, file);
  }
}

void Tree::print_tree(const Tree* tree, FILE* file, const char* heading) {
  if (heading) fprintf(file, "%s\n", heading);
  // The root stands at column 0 and is 10 wide, so its children start at column 10; the two
  // numbers must agree or the lower lines lose their alignment. A null tree draws as "(null)".
  print_sideways(tree, 10, 10, file);
  fputs("\n----------------------------------------\n", file);
}

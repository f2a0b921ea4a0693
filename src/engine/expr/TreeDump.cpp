// One-line dumps of nodes for debugging: operator, classes, group, flags, the table row and
// the node layout.
#include <cstddef>

#include "expr/Tree.h"

namespace {
// The position in the array is the group code, so the order must follow the codes. The ninth entry
// stands for any value outside 0-7.
constexpr const char* group_names[] = {"leafops",    "unops",     "binops",   "integrops", "derivops",
                                       "complexops", "vectorops", "weirdops", "BADGROUP"};
constexpr const char* rhs_names[] = {"NoRHSclass", "Constex", "Coordex", "Varex", "Lamdex",
                                     "BADRHS"};
// Unknown is a class of its own, number 9, and also the name given to values outside the list.
constexpr const char* value_names[] = {"Scalar", "Vector", "Complex", "CxVector", "Array",
                                       "Matrix", "Tensor", "String",  "Point",    "Unknown"};
// Passing null to %s or fputs is undefined, so a missing caller text is turned into an empty one.
const char* text_or_empty(const char* text) { return text ? text : ""; }
}  // namespace

// The limits in these three functions are written as numbers equal to the last index of their
// arrays: group 12 and group -1 both read entry 8, BADGROUP. Adding a name means changing the
// array and its limit together.
const char* Tree::group_name(int group) { return group_names[group < 0 || group > 8 ? 8 : group]; }
const char* Tree::rhsclass_name(int c) { return rhs_names[c < 0 || c > 5 ? 5 : c]; }
const char* Tree::valclass_name(int c) { return value_names[c < 0 || c > 9 ? 9 : c]; }

void Tree::dump_op(const Tree* node, FILE* file, const char* text, bool address) {
  // A null node is reported as text here. The other node dumps read the node's fields at once and
  // need a valid pointer.
  if (!node) {
    fprintf(file, "%p BAD Tree PTR %s", static_cast<const void*>(node), text_or_empty(text));
    return;
  }
  // Leaving the address out gives a line that does not change with where the node was allocated.
  if (address)
    fprintf(file, "%p %s %s", static_cast<const void*>(node), node->op_name(), text_or_empty(text));
  else
    fprintf(file, "%s %s", node->op_name(), text_or_empty(text));
}

void Tree::dump_code(int code, FILE* file, const char* text) {
  // The code is printed in hexadecimal, so a reference, operator 199, shows as c7. dump_row prints
  // the same code in decimal.
  fprintf(file, "%x %s %s", code, op_name(code), text_or_empty(text));
}

void Tree::dump_rhsclass(const Tree* node, FILE* file, const char* text, bool address) {
  if (address)
    fprintf(file, "%p %s %s", static_cast<const void*>(node), rhsclass_name(node->rhsclass),
            text_or_empty(text));
  else
    fprintf(file, "%s %s", rhsclass_name(node->rhsclass), text_or_empty(text));
}

void Tree::dump_valclass(const Tree* node, FILE* file, const char* text, bool address) {
  if (address)
    fprintf(file, "%p %s %s", static_cast<const void*>(node), valclass_name(node->valclass),
            text_or_empty(text));
  else
    fprintf(file, "%s %s", valclass_name(node->valclass), text_or_empty(text));
}

void Tree::dump_classes(const Tree* node, FILE* file, const char* text) {
  // TIME is Torder and XORDER is Xorder. They are printed in the opposite order to the fields in
  // the node, so the arguments must follow the format string.
  fprintf(file, "%p %s(RHS:%s,TIME:%d,XORDER:%d,VALUE:%s) %s", static_cast<const void*>(node),
          node->op_name(), rhsclass_name(node->rhsclass), node->Torder, node->Xorder,
          valclass_name(node->valclass), text_or_empty(text));
}

void Tree::dump_group(const Tree* node, FILE* file, const char* text) {
  fprintf(file, "%p %s(%s,I%d,D%d) %s", static_cast<const void*>(node), group_name(node->group),
          node->op_name(), node->index, node->dc1, text_or_empty(text));
}

void Tree::dump_flags(const Tree* node, FILE* file, const char* text) {
  if (!node->bitflags) {
    fputs("(no flags)\n", file);
  } else {
    // Each flag is a bit of its own, so several names can appear: bitflags 5 prints DONTSIMPLIFY
    // and DEGREES, each followed by a space.
    if (node->bitflags & DONTSIMPLIFY) fputs("DONTSIMPLIFY ", file);
    if (node->bitflags & DELETED) fputs("DELETED ", file);
    if (node->bitflags & DEGREES) fputs("DEGREES ", file);
    if (node->bitflags & RADIANS) fputs("RADIANS ", file);
  }
  fputs(text_or_empty(text), file);
}

void Tree::dump_row(const Tree* node, FILE* file, const char* text) {
  const TreeOpRow& row = tree_op(node->op);
  // This line shows the node's own group and nleaf, the next one the table's values for the same
  // operator. Constructors copy them from the table, so a difference means the node was changed
  // after it was built. The caller's text comes first here, as a heading.
  fprintf(file, "%s:\nop=%d group=%d nleaf=%d RHSClass=%d valueclass=%d Torder=%d Xorder=%d\n",
          text_or_empty(text), node->op, node->group, node->nleaf, node->rhsclass,
          node->valclass, node->Torder, node->Xorder);
  fprintf(file, "Leaves=%d Group=%d Commute=%d OpName=%s TrapName=%s\n", row.Leaves, row.Group,
          row.Commute, row.OpName, row.TrapName);
}

void Tree::dump_layout(FILE* file, const char* text) {
  struct Field {
    const char* name;
    size_t position;
  };
  // Members of one union print the same offset. With 8-byte pointers, val, left, idat and cubicp
  // are at 40, jdat at 44, and right and kdat at 48. The operator byte is the first field and so
  // has the offset listed as "this". A field added to Tree needs a row here, and the total must
  // stay 64.
  const Field fields[] = {
      {"this", 0},
      {"group", offsetof(Tree, group)},
      {"nleaf", offsetof(Tree, nleaf)},
      {"bitflags", offsetof(Tree, bitflags)},
      {"rhsclass", offsetof(Tree, rhsclass)},
      {"valclass", offsetof(Tree, valclass)},
      {"Xorder", offsetof(Tree, Xorder)},
      {"Torder", offsetof(Tree, Torder)},
      {"index", offsetof(Tree, index)},
      {"dc1", offsetof(Tree, dc1)},
      {"dc2", offsetof(Tree, dc2)},
      {"dc3", offsetof(Tree, dc3)},
      {"du1", offsetof(Tree, du1)},
      {"where", offsetof(Tree, where)},
      {"refname", offsetof(Tree, refname)},
      {"val", offsetof(Tree, val)},
      {"left", offsetof(Tree, left)},
      {"right", offsetof(Tree, right)},
      {"extra", offsetof(Tree, extra)},
      {"idat", offsetof(Tree, idat)},
      {"jdat", offsetof(Tree, jdat)},
      {"kdat", offsetof(Tree, kdat)},
      {"cubicp", offsetof(Tree, cubicp)},
      {"total", sizeof(Tree)},
  };
  for (const Field& f : fields) fprintf(file, "%s %zu\n", f.name, f.position);
  fputs(text_or_empty(text), file);
}

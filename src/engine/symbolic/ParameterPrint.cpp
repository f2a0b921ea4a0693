// Listings of the parameter table in the analysis log.
#include <string>

#include "expr/Tree.h"
#include "problem/IDRecord.h"
#include "symbolic/Parameter.h"
#include "vector/PVector.h"

namespace {
void infix_line(const Tree* tree, FILE* file) { Tree::pretty_print(tree, file, nullptr, "\n"); }
}  // namespace

void Parameter::print_entry(const ParamDef* d, FILE* file, int width, bool elements) const {
  fprintf(file, " %4d ", d->number);
  // The width is a minimum: a longer name is printed whole and pushes the rest of the line to the
  // right.
  fprintf(file, " %*s ", width, d->name());
  const int kind = d->symbol ? d->symbol->kind : 0;
  if (kind == ArrayKind) {
    fprintf(file, "    Array[%d]\n", d->elements.length);
    if (elements)
      for (int k = 1; k <= d->elements.length; ++k) {
        // Keeps the closing brackets in one column: 7 gets three blanks and 42 gets two. A width
        // of 0 still prints the one blank, so from element 1000 on the column moves by one.
        const int pad = k <= 9 ? 3 : k <= 99 ? 2 : k <= 999 ? 1 : 0;
        fprintf(file, "                           %*s[%d] :", pad, " ", k);
        infix_line(d->elements[k], file);
      }
    return;
  }
  if (kind == MatrixKind) {
    // The column count is taken from the first row, and the test avoids reading that row in an
    // empty matrix.
    fprintf(file, "    Matrix[%d][%d]\n", d->matrix.length,
            d->matrix.length > 0 ? d->matrix[1].length : 0);
    if (elements)
      for (int i = 1; i <= d->matrix.length; ++i)
        for (int j = 1; j <= d->matrix[i].length; ++j) {
          fprintf(file, "                           [%d][%d] :", i, j);
          infix_line(d->matrix[i][j], file);
        }
    return;
  }
  if (kind == UserFunctionKind) fputs("User Function", file);
  else fprintf(file, "%12.12s ", Tree::valclass_name(d->valclass));
  fputs(" (GLOBAL)               : ", file);
  infix_line(d->global, file);
  if (d->locked_global) {
    // The common-subexpression calls work on a copy, so the locked tree the analysis uses is not
    // altered by printing it. The copy and the table belong to this block and are released at its
    // end.
    Tree* copy = Tree::copy_tree(d->locked_global);
    PVector table;
    Tree::replace_common(copy, copy);
    Tree::link_common(copy, table);
    fprintf(file, "%*s => ", width + 44, " ");
    infix_line(copy, file);
    Free_Tree(&copy);
    table.release();
  }
  for (int r = 1; r <= d->by_region.length; ++r)
    if (d->by_region[r]) {
      fprintf(file, "%*s(REGION %3d)           : ", width + 20, " ", r);
      infix_line(d->by_region[r], file);
    }
  for (int l = 1; l <= d->by_layer.length; ++l)
    if (d->by_layer[l]) {
      fprintf(file, "%*s(LAYER %3d)            : ", width + 20, " ", l);
      infix_line(d->by_layer[l], file);
    }
  for (int l = 1; l <= d->by_layer_region.length; ++l)
    for (int r = 1; r <= d->by_layer_region[l].length; ++r)
      if (d->by_layer_region[l][r]) {
        fprintf(file, "%*s(LAYER %3d REGION %3d) : ", width + 20, " ", l, r);
        infix_line(d->by_layer_region[l][r], file);
      }
}

void Parameter::summarize(FILE* file, bool details) const {
  fputs("\n==========================\n SUMMARIZE PARAMETERS\n==========================\n", file);
  // With names shorter than four characters the width turns negative, which fprintf takes as left
  // alignment, so the heading still prints.
  fprintf(file, " Param %*s name     Type       Domain               Definition\n",
          name_width - 4, " ");
  fprintf(file, "%s\n", std::string(79, '-').c_str());
  for (int p = 1; p <= count; ++p) {
    const ParamDef* d = entries[p - 1].get();
    print_entry(d, file, name_width, true);
    if (!details) continue;
    // The closure is searched anew for each parameter from the direct sets, so the list is
    // meaningful only after param_dependencies has filled them.
    NVector closure;
    closed_dependencies(p, closure);
    if (closure.length > 0) {
      fprintf(file, "%*s DEPENDS ON:   ", name_width + 44, " ");
      for (int i = 1; i <= closure.length; ++i) {
        // A closure may hold a number outside the table; entry() answers null for it and an empty
        // name is printed.
        const ParamDef* member = entry(closure.data[i]);
        fprintf(file, "%s%s", i > 1 ? ", " : "", member ? member->name() : "");
      }
      fputc('\n', file);
    }
  }
  fputs("\n\n", file);
  fflush(file);
}

void Parameter::list_names(FILE* file, int parameter, int indent, int& counter) const {
  // The caller keeps the counter between calls. The eleventh name opens a new line, and the
  // counter restarts at 1 because that name is already on it.
  if (++counter > 10) {
    fprintf(file, "\n%*s", indent, " ");
    counter = 1;
  }
  const ParamDef* d = entry(parameter);
  fprintf(file, " %12.12s", d ? d->name() : "");
}

void Parameter::print_definitions(FILE* file) const {
  for (int p = 1; p <= count; ++p) {
    const ParamDef* d = entries[p - 1].get();
    std::string heading;
    // A parameter without regional definitions is drawn once, with the locked global tree
    // preferred over the one from the script.
    if (!d->regional) {
      heading = std::string("(GLOBAL) ") + d->name();
      Tree::print_tree(compartment_definition(p, 0), file, heading.c_str());
      continue;
    }
    // One drawing for each locked slot. An empty slot still gets a heading, and
    // compartment_definition supplies the global tree for it.
    for (int c = 1; c <= d->locked_by_compartment.length; ++c) {
      heading = "(COMPARTMENT " + std::to_string(c) + ") " + d->name();
      Tree::print_tree(compartment_definition(p, c), file, heading.c_str());
    }
  }
}

void Parameter::summarize_complexity(FILE* file) const {
  fprintf(file, "\nSUMMARIZE %d PARAMETERS (NO COMMON SUBEXPRESSION ELIMINATION)\n", count);
  fputs("       Param         Type    Compartment  Complexity     Memory\n", file);
  fprintf(file, "%s\n", std::string(62, '-').c_str());
  auto line = [&](const ParamDef* d, const Tree* tree, int compartment) {
    const int nodes = Tree::count_nodes(tree);
    // Memory is reckoned at 64 for each node, so a tree of 10 nodes shows 640. A missing tree
    // prints an empty type.
    fprintf(file, "%15s %10s %6d %15d %10d\n", d->name(),
            tree ? Tree::valclass_name(tree->valclass) : "", compartment, nodes, 64 * nodes);
  };
  for (int p = 1; p <= count; ++p) {
    const ParamDef* d = entries[p - 1].get();
    // The global line is always written; the loop after it adds just the filled compartment slots,
    // so the fallback tree is not counted again for empty ones.
    line(d, compartment_definition(p, 0), 0);
    for (int c = 1; c <= d->locked_by_compartment.length; ++c)
      if (d->locked_by_compartment[c]) line(d, d->locked_by_compartment[c], c);
  }
}

// Labelled single trees and the boundary-condition table written into the calling thread's
// log: what a developer reads to follow one condition, constraint, initial value, plot
// expression or fit operand through the analysis. Names from the script are always
// arguments, never formats.
#include <cstdio>

#include "expr/Tree.h"
#include "problem/PDEData.h"
#include "symbolic/Formulas.h"

const char* Formulas::variable_name(int v) const {
  return v >= 1 && v <= problem->variables.count() ? problem->variables[v].name.c_str() : "";
}

void Formulas::dbeqn(int variable, int region, int second, const Tree* tree, const char* label) {
  FILE* F = log_file();
  if (!F) return;
  const char* l = label ? label : "";
  if (region >= 1) std::fprintf(F, "REGION %d ", region);
  if (second >= 1) std::fprintf(F, "%s [%s][%s]\n", l, variable_name(variable), variable_name(second));
  else std::fprintf(F, "%s [%s]\n", l, variable_name(variable));
  Tree::pretty_print(tree, F, nullptr, "\n");
}

void Formulas::dbbc(int formula, int region, int column, const Tree* tree, const char* label) {
  FILE* F = log_file();
  if (!F) return;
  std::fprintf(F, "%s ", label ? label : "");
  std::fprintf(F, "BC %3d  REGION %d ", formula, region);
  if (column < 1) std::fputs(" Galerkin ", F);
  else std::fprintf(F, " Jacobian[%s] ", variable_name(column));
  Tree::pretty_print(tree, F, " : ", "\n");
}

void Formulas::print_bcdb(FILE* file) const {
  if (!file) return;
  std::fprintf(file, "\n%d BOUNDARY CONDITION FORMULAS\n", bcs.count);
  for (int k = 1; k <= bcs.count; ++k) {
    const BCEntry& e = bcs.entry(k);
    std::fprintf(file, "BC FORMULA %d\n", k);
    Tree::print_tree(e.value, file, "GENERIC");
    // The region list, the analysed values, the residual forms and the Jacobian table.
    std::fprintf(file, "LENGTHS: %d,%d,%d,%d\n", e.regions.length, e.forms1.length,
                 e.forms2.length, e.rows1.length);
    std::fprintf(file, "LIMITS: %d,%d,%d,%d\n", e.regions.limit(), e.forms1.limit,
                 e.forms2.limit, e.rows1.limit);
    for (int p = 1; p <= e.regions.length; ++p) {
      // Per position: its residual form (one tree, or none yet) and its Jacobian row.
      const bool formed = p <= e.forms2.length && e.forms2[p];
      const treeVECTOR* row = p <= e.rows1.length ? &e.rows1[p] : nullptr;
      std::fprintf(file, "REGION %d ", static_cast<int>(e.regions[p]));
      std::fprintf(file, "LENGTHS: %d,%d\n", formed ? 1 : 0, row ? row->length : 0);
      std::fprintf(file, "LIMITS: %d,%d\n", formed ? 1 : 0, row ? row->limit : 0);
      Tree::print_tree(p <= e.forms1.length ? e.forms1[p] : nullptr, file, "REGEQ.GENERIC");
    }
  }
}

void Formulas::dbconstrainteq(int constraint, int region, int variable, const Tree* tree,
                              const char* label) {
  FILE* F = log_file();
  if (!F) return;
  std::fprintf(F, "\nCONSTRAINT %d  REGION %d", constraint, region);
  if (variable > 0) std::fprintf(F, "  VARIABLE %d", variable);
  std::fputc('\n', F);
  Tree::print_tree(tree, F, label ? label : "");
}

void Formulas::db_init(int variable, int region, const Tree* tree, const char* label) {
  FILE* F = log_file();
  if (!F) return;
  std::fprintf(F, "\nVAR %d  REGION %d\n", variable, region);
  Tree::print_tree(tree, F, label ? label : "");
}

void Formulas::dbpl(int plot, int region, const Tree* tree, const char* label) {
  FILE* F = log_file();
  if (!F) return;
  std::fprintf(F, "\n PLOT %3d  REGION %d ", plot, region);
  Tree::pretty_print(tree, F, label ? label : "", "\n");
}

void Formulas::dbfit(int item, int region, const Tree* tree, const char* label) {
  FILE* F = log_file();
  if (!F) return;
  std::fprintf(F, "%6d  REGION %d : ", item, region);
  Tree::pretty_print(tree, F, label ? label : "", "\n");
}

// The equation summary written into the job's log after the stages: per analysed tree its
// complexity when it was built, its complexity now (after common-subexpression linking), an
// estimated memory of 64 bytes per node, and the tree itself.
#include <algorithm>
#include <cstdio>
#include <string>

#include "expr/Tree.h"
#include "problem/EquationGroup.h"
#include "problem/EquationList.h"
#include "problem/PDEData.h"
#include "symbolic/AnalysisSupport.h"
#include "symbolic/Formulas.h"
#include "vector/NVector.h"

using analysis::is_zero;

namespace {
const char* const equations_heading =
    "\n==========================\nSUMMARIZE EQUATIONS\n==========================\n"
    "In the following equation definitions\n"
    "Derivatives are represented by appending a dot and the differentiated coordinate.\n"
    "The operator <V> represents volume integration. \n<Vb> is weighted by basis function.\n"
    "<Vu> is weighted by the upwind modifer. \n<Vbu> is weighted by both.\n"
    "A dotted volume integral (eg, <Vb.x>) represents volume integration weighted by the "
    "indicated\n"
    "derivative of the basis function.\n"
    "'tri3', 'tet20', etc., represents a basis function in the indicated basis.\n"
    "The operator <S.c> represents surface integration weighted by the indicated\n"
    "direction cosine.\n\n";
// The kinds are distinct powers of two; another value, such as 3, gives an empty string, so the
// group's table follows without a heading.
const char* group_heading(int kind) {
  switch (kind) {
    case 1: return "\nPRIMARY EQUATIONS\n--------------------\n";
    case 2: return "\nTHEN EQUATIONS\n--------------------\n";
    case 4: return "\nFINAL EQUATIONS\n--------------------\n";
    case 8: return "\nINITIAL EQUATIONS\n--------------------\n";
    default: return "";
  }
}

void rule(FILE* file, int n) { std::fprintf(file, "%s\n", std::string(n, '-').c_str()); }

// Trees are numbered from 1; an index outside the list gives null, so a form that was not built
// for a region is handed on as an absent tree instead of being read out of range.
const Tree* at(const treeVECTOR& v, int i) { return i >= 1 && i <= v.length ? v[i] : nullptr; }
const Tree* at(const treeVECTOR2& v, int r, int i) {
  return r >= 1 && r <= v.length ? at(v[r], i) : nullptr;
}
int count_at(const LVector& v, int i) { return i >= 1 && i <= v.length ? v.data[i] : 0; }
int count_at(const LVector2& v, int r, int i) {
  return r >= 1 && r <= v.length ? count_at(v[r], i) : 0;
}
}  // namespace

// Ends the row its caller has begun: callers print the counts without a line break, and
// pretty_print gets the separator and the closing line break as arguments. The FULLTREES setting
// prints through print_tree instead. summarize_plots uses it as well.
void Formulas::print_summary_tree(FILE* file, const Tree* tree) const {
  if (problem->settings.FULLTREES) {
    Tree::print_tree(tree, file, "");
    return;
  }
  Tree::pretty_print(tree, file, " : ", "\n");
}

// Walks the equation groups for the table, then the whole equation list once more for the
// parameter dependencies. The trees are only read, so the counts show their state at the time of
// the call.
void Formulas::summarize_equations(FILE* file, bool) {
  if (!file) return;
  const PDEData& p = *problem;
  const EquationList& list = p.equations;
  // Covers only numbers within p.variables; 0 or a number past its end gives an empty name,
  // leaving blanks in the column.
  auto name = [&](int v) {
    return v >= 1 && v <= p.variables.count() ? p.variables[v].name.c_str() : "";
  };
  // The name column is at least 8 wide, so the W - 2 used as a width below stays positive; a
  // longest name of 11 letters makes W 11.
  int W = 8;
  for (int v = 1; v <= p.variables.count(); ++v)
    W = std::max(W, static_cast<int>(p.variables[v].name.length()));
  // Variables and globals share one numbering in the Jacobian rows: the globals follow the F field
  // variables, so with F = 3 and G = 2 they are 4 and 5.
  const int N = p.var_global_count;
  const int R = p.region_count;
  const int G = p.global_count;
  const int F = p.variable_count;

  // One row: the label column, the counts (base, now, memory) and the tree.
  auto row = [&](int indent, const char* label, int base, const Tree* tree) {
    const int now = Tree::count_nodes(tree);
    std::fprintf(file, "%*s %*s %10d %10d %10d", indent, " ", 16, label, base, now, 64 * now);
    print_summary_tree(file, tree);
  };
  auto jacobian_row = [&](int v, const char* label, int base, const Tree* tree) {
    const int now = Tree::count_nodes(tree);
    // Aligned with row: the label ends at (W + 14) + 1 + W + 1 + 16 = 2W + 32, as it does there
    // for an indent of 2W + 15, so for W = 8 both end in column 48.
    std::fprintf(file, "%*s %*s %*s %10d %10d %10d", W + 14, " ", W, name(v), 16, label, base, now,
                 64 * now);
    print_summary_tree(file, tree);
  };

  std::fputs(equations_heading, file);
  rule(file, 98);
  for (int g = 1; g <= p.groups.count; ++g) {
    const EquationGroup& group = p.groups[g];
    NVector variables, numbers;
    bool nonlinear = false;
    if (!EquationGroup::var_eq_lists(group, list, variables, numbers, nonlinear)) continue;
    std::fputs(group_heading(group.kind), file);
    std::fprintf(file, "%*s %*s %*s %*s %*s\n", W + 7, "DEFINES", 5, "REGION/", W, "DEPENDS", 26,
                 "BASE", 10, "CSE");
    std::fprintf(file, "EQUATION %*s %*s %*s %*s %*s %*s %*s %*s\n", W - 2, "VAR", 6, "BLOCK", W + 1,
                 "ON VAR", 15, "FUNCTION", 11, "COMPLEXITY", 10, "COMPLEXITY", 9, "MEMORY", 20,
                 "DEFINITION");
    rule(file, 110);
    int n = 0;
    for (int k = 1; k <= numbers.length; ++k) {
      const Equation* E = list[numbers.data[k]];
      if (!E || E->kind == ConstraintEquation) continue;
      // Counted after constraints are passed over and from 1 in each group, so n is not the
      // equation's index in the list.
      ++n;
      const int u = E->variable;
      const bool timed = E->time_dependent != 0;
      if (E->kind == FieldEquation) {
        std::fprintf(file, "%6d %*s %*s %*s %*s ", n, W, name(u), W + 7, " ", 16,
                     "Generic Equation", 31, " ");
        print_summary_tree(file, E->definition);
        for (int r = 1; r <= R; ++r) {
          if (skip_region(r)) continue;
          row(2 * W + 15, "LHS Equation", count_at(E->space_complexity, r), at(E->space_part, r));
          row(2 * W + 15, "Source", count_at(E->source_complexity, r), at(E->source_form, r));
          row(2 * W + 15, "Space Galerkin", count_at(E->volume_complexity, r), at(E->volume_form, r));
          // No base count is passed for the time forms; the 0 is a fixed value, not a measured
          // size.
          if (timed) row(2 * W + 15, "Time Galerkin", 0, at(E->time_form, r));
          for (int v = 1; v <= N; ++v) {
            const Tree* J = at(E->volume_jacobian, r, v);
            // The equation's own variable is listed even when its Jacobian is zero; other
            // variables appear only if theirs is not.
            if (!is_zero(J) || v == u)
              jacobian_row(v, "Space Jacobian", count_at(E->volume_jacobian_complexity, r, v), J);
            if (timed && r <= E->time_jacobian_by_region.length) {
              const Tree* T = at(E->time_jacobian_by_region, r, v);
              if (!is_zero(T)) jacobian_row(v, "Time Jacobian", 0, T);
            }
          }
          const Tree* S = at(E->surface_form, r);
          const int now = Tree::count_nodes(S);
          std::fprintf(file, "%*s Surface Galerkin %10d %10d %10d", 2 * W + 15, " ",
                       count_at(E->surface_complexity, r), now, 64 * now);
          print_summary_tree(file, S);
          for (int v = 1; v <= N; ++v) {
            const Tree* J = at(E->surface_jacobian, r, v);
            if (!is_zero(J))
              jacobian_row(v, "Surface Jacobian", count_at(E->surface_jacobian_complexity, r, v), J);
          }
        }
      } else {
        std::fprintf(file, "%6d %*s %*s %*s  %*s ", n, W, name(u), W + 7, " ", 16,
                     "Global Equation", 30, " ");
        print_summary_tree(file, E->definition);
        row(2 * W + 15, "Space Galerkin", 0, E->space_galerkin);
        if (timed) row(2 * W + 15, "Time Galerkin", 0, E->time_galerkin);
        // The Jacobians by globals are indexed by the global's own number i, while the printed
        // name needs F + i; zero entries are listed too.
        for (int i = 1; i <= G; ++i) {
          jacobian_row(F + i, "Space Jacobian", 0, at(E->space_jacobian, i));
          if (timed) jacobian_row(F + i, "Time Jacobian", 0, at(E->time_jacobian, i));
        }
        // A global equation's dependence on field variables is held per region in volume_jacobian;
        // the rows carry no region number, so one name can appear once for each region.
        for (int r = 1; r <= R; ++r) {
          if (skip_region(r)) continue;
          for (int v = 1; v <= F; ++v) {
            const Tree* J = at(E->volume_jacobian, r, v);
            if (!is_zero(J)) jacobian_row(v, "Space Jacobian", 0, J);
          }
        }
      }
      std::fputc('\n', file);
    }
  }
  for (int e = 1; e <= list.count; ++e) {
    const Equation* E = list[e];
    if (!E || E->kind == ConstraintEquation || E->parameter_dependencies.length == 0) continue;
    // Here e is the index in the whole list, unlike the number restarting in each group above.
    std::fprintf(file, "\nEQUATION %d PARAMETER DEPENDENCIES:\n", e);
    int counter = 0;
    for (int i = 1; i <= E->parameter_dependencies.length; ++i)
      params.list_names(file, E->parameter_dependencies.data[i], 0, counter);
    std::fputc('\n', file);
  }
  std::fflush(file);
}

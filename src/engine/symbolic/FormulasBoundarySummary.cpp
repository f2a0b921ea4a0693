// The boundary-condition summary of the analysis log: the BC sets, then every condition's
// residual form and Jacobians per bordering region; on moving meshes, the mesh movers whose
// position a boundary leaves undefined are named in the job log.
#include <algorithm>
#include <cstdio>
#include <string>

#include "base/ProgramLog.h"
#include "domain/BCTable.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "expr/Tree.h"
#include "problem/PDEData.h"
#include "symbolic/AnalysisSupport.h"
#include "symbolic/Formulas.h"
#include "text/BStringVector.h"

using analysis::is_zero;

namespace {
const char* const bcs_heading =
    "\n========================================================\n"
    "     SUMMARIZE BOUNDARY CONDITIONS\n"
    "========================================================\n";
const char* const mover_undefined =
    "Mesh mover %s needs a Boundary condition on Edge %d.\nIt is not uniquely defined by BC on %s\n";

// The short kind names of the summary, by kind code.
const char* kind_name(int kind) {
  // The 13 names cover codes 0 to 12, the same range the bound in the return tests; a new kind
  // needs both changed together. Code 2, for instance, prints VAL.
  static constexpr const char* names[] = {"NOBC", "NAT", "VAL", "JMP", "VEL", "EXPL", "VPT",
                                          "LPT", "VELPT", "EQU", "NRM", "TAN", "FIX"};
  return kind >= 0 && kind <= 12 ? names[kind] : "";
}
}  // namespace

void Formulas::summarize_bcs(FILE* file, bool) {
  if (!file) return;
  const PDEData& p = *problem;
  const int N = p.var_global_count;
  auto name = [&](int v) {
    return v >= 1 && v <= p.variables.count() ? p.variables[v].name.c_str() : "";
  };
  BStringVector names;
  // Column width for variable names: at least 8, widened by the longest non-global name. Global
  // names are left out, so a longer one pushes its own row to the right, because the printf width
  // pads but does not cut.
  int W = 8;
  for (int v = 1; v <= N && v <= p.variables.count(); ++v) {
    names.push(p.variables[v].name);
    if (!p.variables[v].is_global) W = std::max(W, static_cast<int>(p.variables[v].name.length()));
  }

  std::fputs(bcs_heading, file);
  bcs.print_sets(file, names);
  std::fputc('\n', file);
  std::fprintf(file, "    BC  KIND %*s %*s %*s     FUNCTION  COMPLEXITY    MEMORY    DEFINITION\n",
               W + 1, "DEFINES", 5, "REGION", W, "DEPENDS");
  std::fprintf(file, "%s\n", std::string(101, '-').c_str());
  for (int k = 1; k <= bcs.count; ++k) {
    const BCEntry& e = bcs.entry(k);
    if (e.kind == bc_explicit) {
      // Not analysed: region 0 and the counts of the value as written.
      const int nodes = Tree::count_nodes(e.value);
      // An explicit condition takes one row whatever its regions are. The MEMORY column is simply
      // 64 per tree node, so a value of 10 nodes prints 640.
      std::fprintf(file, "%6d", k);
      std::fprintf(file, " %5s %*s   %5d                       %10d %10d", kind_name(e.kind), W,
                   name(e.variable), 0, nodes, 64 * nodes);
      print_summary_tree(file, e.value);
      continue;
    }
    for (int i = 1; i <= e.regions.length; ++i) {
      if (i == 1) std::fprintf(file, "%6d", k);
      else std::fputs("      ", file);
      const Tree* F = i <= e.forms2.length ? e.forms2[i] : nullptr;
      const int nodes = Tree::count_nodes(F);
      std::fprintf(file, " %5s %*s   %5d         Surf Galerkin %10d %10d", kind_name(e.kind), W,
                   name(e.variable), i, nodes, 64 * nodes);
      print_summary_tree(file, F);
      // Only nonzero Jacobians get a row, so a variable missing under a region means the
      // condition's form does not depend on it there.
      for (int v = 1; v <= N; ++v) {
        const Tree* J = i <= e.rows1.length && v <= e.rows1[i].length ? e.rows1[i][v] : nullptr;
        if (is_zero(J)) continue;
        const int n = Tree::count_nodes(J);
        // With W at its minimum of 8 the counts start after 26 + 1 + 8 + 16 = 51 characters, the
        // same column as on the Galerkin row. This row spends W twice, so a wider W moves it
        // further right than that one.
        std::fprintf(file, "%*s %*s   Surf Jacobian %10d %10d", W + 18, " ", W, name(v), n, 64 * n);
        print_summary_tree(file, J);
      }
    }
  }
  std::fflush(file);
  if (p.MOVING) report_undefined_movers();
}

// Looks in each BC set for a mesh-moving variable m without a condition whose equation is coupled
// to a variable j that has one. It relies on coupling_map, so build_equations must have run first.
void Formulas::report_undefined_movers() const {
  const PDEData& p = *problem;
  const Domain* d = p.domain;
  if (p.dimension != 2 || !d || !d->edges) return;
  const int N = p.var_global_count;
  auto name = [&](int v) {
    return v >= 1 && v <= p.variables.count() ? p.variables[v].name.c_str() : "";
  };
  auto field = [&](int v) { return v >= 1 && v <= p.variables.count() && !p.variables[v].is_global; };
  for (int s = 1; s <= bcs.sets.length; ++s) {
    const NVector& set = bcs.set(s);
    // A set may be shorter than the variable list; a variable beyond its end counts as having no
    // condition, the same as a stored 0.
    auto condition = [&](int v) { return v <= set.length ? set[v] : 0; };
    for (int m = 1; m <= N; ++m) {
      if (!field(m) || p.variables[m].moved_coordinate == 0 || condition(m)) continue;
      for (int j = 1; j <= N; ++j) {
        if (!field(j) || !condition(j)) continue;
        // Row m is the equation's variable and column j the variable it depends on; both count
        // from 1.
        if (m >= static_cast<int>(p.coupling_map.size()) || !p.coupling_map[m][j]) continue;
        // Each edge using the set gets its own message for each coupled j, so one edge with two
        // such variables is named twice for the same mover.
        for (int e = 1; e <= d->edges->count; ++e) {
          if ((*d->edges)[e].bcset != s) continue;
          const std::string text = format(mover_undefined, name(m), e, name(j));
          if (p.job_log) p.job_log(text.c_str());
          else log_line("%s", text.c_str());
        }
      }
    }
  }
}

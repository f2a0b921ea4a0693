// The analysis of plot expressions: every expression of every plot and export item rewritten
// per region into its evaluable form, with its node count, the FIT items and parameters it
// needs and the analysed report lists; and the plot table of the analysis summary.
#include <cstdio>
#include <string>

#include "base/GlobalData.h"
#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "expr/TreeVector.h"
#include "problem/PDEData.h"
#include "problem/PlotItems.h"
#include "symbolic/AnalysisSupport.h"
#include "symbolic/Classifier.h"
#include "symbolic/Differentiator.h"
#include "symbolic/Formulas.h"
#include "symbolic/HeldTree.h"
#include "symbolic/Modifier.h"
#include "symbolic/Simplifier.h"
#include "vector/LVector2.h"
#include "vector/NVector.h"

namespace {

// Plot kinds by code, as the summary names them.
const char* const plot_kind_names[] = {
    "noplot",  "ELEVATION", "GRID1",  "GRID2",    "GRID2z",  "GRID3",  "CONTOUR",   "SURFACE",
    "VECTOR",  "FLOW",      "HISTORY", "SUMMARY", "MODESUMMARY", "CDF", "TECPLOT",  "TABLE",
    "TRANSFER", "VTK",      "VTKLIN", "RESTART",  "GLGRID",  "GLCONTOUR", "GLSURFACE", "endplot"};
constexpr int plot_kind_count = sizeof plot_kind_names / sizeof plot_kind_names[0];
// Positions in plot_kind_names (11 is SUMMARY, 12 is MODESUMMARY), so they must change with the
// table's order; summarize_plots prints no trees for these two kinds.
constexpr int summary_kind = 11, modesummary_kind = 12;

// A code outside the table, such as -1 or 24, gives the last name, endplot, so the array is never
// read out of bounds.
const char* kind_name(int kind) {
  return kind >= 0 && kind < plot_kind_count ? plot_kind_names[kind] : plot_kind_names[plot_kind_count - 1];
}

const char* const plots_heading =
    "\n===============================\n  SUMMARIZE PLOTS\n===============================\n"
    "                      REGION/       BASE        CSE\n"
    "  PLOT    TYPE     COMPARTMENT  COMPLEXITY  COMPLEXITY    MEMORY    DEFINITION\n";

}  // namespace

// Fills each plot item's tables from copies of the written trees: first the expressions per
// region, then the AT points, then the report lists. summarize_plots reads these tables, so it has
// to run afterwards.
void Formulas::build_plots(bool) {
  TRACE_ROUTINE("Formulas::build_plots");
  const uint32_t start = GlobalData::clock_ms();
  PDEData& p = *problem;
  PlotItems* plots = p.plot_items;
  const int count = plots ? plots->plot_count() : 0;
  const int R = p.region_count;
  std::vector<const BString*> names = analysis::variable_names(p);
  // One Modifier serves all plots and regions; its compartment is set before each tree is copied,
  // to r for an expression and to 0 for a report.
  Modifier C(problem);
  C.expand_functions = 1;
  // The report lists of a plot (plot set: dependencies marked, CSE links) or of the
  // problem's report record, analysed into the record's tables.
  auto analyse_reports = [&](PlotItem& P, bool plot) {
    const int K = P.reports ? P.reports->length : 0;
    P.analysed_reports->resize(K);
    for (int k = 1; k <= K; ++k) {
      const treeVECTOR& list = (*P.reports)[k];
      treeVECTOR& out = (*P.analysed_reports)[k];
      out.resize(list.length);
      for (int j = 1; j <= list.length; ++j) {
        if (plot) params.mark_dependencies(list[j], params.used);
        // The expression loop leaves the last region's number here, and a report belongs to no
        // region.
        C.compartment = 0;
        HeldTree T(C.copy_params(Tree::copy_tree(list[j])));
        T.t = Simplifier::simplify(C, T.t);
        T.t = C.expand_vecops(T.t);
        // A plot's report is made complex before the derivatives, the record's after them.
        if (plot) T.t = Simplifier::complexify(C, T.release());
        Classifier::classify_rhs(C, T.t);
        T.t = Differentiator::differ_tree(C, T.release());
        Tree::unit_basis(T.t);
        Tree::basis_time_terms(T.t);
        if (!plot) T.t = Simplifier::complexify(C, T.release());
        T.t = Simplifier::simplify(C, T.t);
        Classifier::classify_value(C, T.t, Tree::Scalar);
        C.find_fits(*P.fits, T.t);
        if (plot) link(T.t);
        out.set(j, T.release());
      }
    }
    // Runs once after all lists, when P.fits is complete: for a plot it then also holds the FIT
    // items of the expressions and AT points, searched before this call.
    collect_fit_dependencies(*P.fits);
  };
  // The console program shows no gauge.
  if (!p.console) p.progress.start("Analyze Plots", count);
  for (int i = 1; i <= count; ++i) {
    PlotItem P = plots->plot_item(i);
    if (!p.console) p.progress.increment();
    // An item lacking one of these result tables is passed over, though the gauge has already
    // counted it; absent expressions, points or reports are allowed and count as empty.
    if (!P.analysed || !P.complexity || !P.fits || !P.dependencies || !P.regional || !P.analysed_reports) continue;
    const int E = P.exprs ? P.exprs->length : 0;
    P.analysed->resize(E);
    P.complexity->resize_all(E, R);
    P.complexity->fill(-1);
    for (int e = 1; e <= E; ++e) {
      const Tree* expr = (*P.exprs)[e];
      params.mark_dependencies(expr, *P.dependencies);
      params.used.merge_sorted(*P.dependencies);
      // One regional parameter among the dependencies is enough to set the flag, and nothing here
      // clears it; it decides whether the summary lists the plot per region or once.
      for (int k = 1; k <= P.dependencies->length; ++k)
        if (const ParamDef* d = params.entry(P.dependencies->data[k]); d && d->regional) *P.regional = 1;
      treeVECTOR& row = (*P.analysed)[e];
      row.resize(R);
      for (int r = 1; r <= R; ++r) {
        // A region with a layer word keeps the expression as written.
        if (skip_region(r)) {
          // The copy keeps the row indexable by region number; no nodes are counted, so its
          // complexity stays at the -1 filled in above.
          row.set(r, Tree::copy_tree(expr));
          continue;
        }
        C.compartment = r;
        HeldTree T(C.copy_params(Tree::copy_tree(expr)));
        // On a moving mesh the conversion comes first, so that the terms it brings in pass through
        // the same simplification and derivative expansion as the rest.
        if (p.MOVING) T.t = C.motion_convert(T.release(), p.coordinate_mover, p.dimension, names.data());
        T.t = Simplifier::simplify(C, T.t);
        T.t = Simplifier::complexify(C, T.release());
        T.t = C.complex_branch(T.release());
        T.t = C.expand_vecops(T.t);
        Classifier::classify_rhs(C, T.t);
        T.t = Differentiator::differ_tree(C, T.release());
        Tree::unit_basis(T.t);
        Tree::basis_time_terms(T.t);
        if (p.cylinder_axis) axialize_deriv(T.t);
        T.t = Simplifier::simplify(C, T.t);
        Classifier::classify_value(C, T.t, Tree::Scalar);
        (*P.complexity)[e][r] = Tree::count_nodes(T.t);
        C.find_fits(*P.fits, T.t);
        // Linking comes after the count, so complexity holds the size of the unlinked tree, while
        // the summary counts the linked one for its CSE column.
        link(T.t);
        row.set(r, T.release());
      }
    }
    if (P.points && P.points->length > 0) {
      for (int k = 1; k <= P.points->length; ++k) C.find_fits(*P.fits, (*P.points)[k]);
      // With an evaluator at hand, a positive tag is replaced by the number of a mesh node, or by
      // 0 if the point lies on no joint; tags of 0 or less are left alone.
      tag_movable_atpoints(*P.points, *P.point_tags);
    }
    analyse_reports(P, true);
  }
  // The problem's own report lists: analysed as a plot's, without parameter marking and
  // without common-subexpression links.
  PlotItem record;
  if (plots && plots->report_item(record) && record.fits && record.analysed_reports)
    analyse_reports(record, false);
  FILE* log = log_file();
  if (timing() && log) std::fprintf(log, "Timing: Analyze PLOTS %d ms\n", int(elapsed_since(start)));
}

void Formulas::summarize_plots(FILE* file, bool) {
  PlotItems* plots = problem->plot_items;
  if (!file) return;
  std::fputs(plots_heading, file);
  std::fprintf(file, "%s\n", std::string(78, '-').c_str());
  const int count = plots ? plots->plot_count() : 0;
  const int R = problem->region_count;
  for (int i = 1; i <= count; ++i) {
    PlotItem P = plots->plot_item(i);
    if (P.kind == summary_kind || P.kind == modesummary_kind) {
      std::fprintf(file, "%6d %11.11s\n", i, kind_name(P.kind));
      continue;
    }
    // Without a regional parameter only region 1 is printed, shown as compartment 0; with one and
    // three regions there are up to three rows per expression, numbered 1 to 3.
    const bool regional = P.regional && *P.regional;
    bool first = true;
    const int E = P.analysed ? P.analysed->length : 0;
    for (int e = 1; e <= E; ++e) {
      const treeVECTOR& row = (*P.analysed)[e];
      for (int r = 1; r <= (regional ? R : 1); ++r) {
        if (skip_region(r) || r > row.length) continue;
        const Tree* tree = row[r];
        const int base = e <= P.complexity->length && r <= (*P.complexity)[e].length ? (*P.complexity)[e][r] : -1;
        const int cse = Tree::count_nodes(tree);
        const int compartment = regional ? r : 0;
        // Only the plot's first row carries its number and kind; later rows, also those of its
        // further expressions, begin with blanks as wide as those columns (6 + 1 + 11 + 1 = 19).
        if (first)
          std::fprintf(file, "%6d %11.11s %10d %10d %10d %12d", i, kind_name(P.kind), compartment, base, cse,
                       64 * cse);
        else
          std::fprintf(file, "                   %10d %10d %10d %12d", compartment, base, cse, 64 * cse);
        first = false;
        print_summary_tree(file, tree);
      }
    }
    const int K = P.analysed_reports ? P.analysed_reports->length : 0;
    for (int k = 1; k <= K; ++k) {
      const treeVECTOR& out = (*P.analysed_reports)[k];
      const treeVECTOR* in = P.reports && k <= P.reports->length ? &(*P.reports)[k] : nullptr;
      for (int j = 1; j <= out.length; ++j) {
        // For a report the base column is the size of the list entry as written, counted now; for
        // an expression it is the size stored after analysis, before linking.
        const int written = in && j <= in->length ? Tree::count_nodes((*in)[j]) : 0;
        const int analysed = Tree::count_nodes(out[j]);
        std::fprintf(file, "             Report  %8d %10d %10d %12d", 0, written, analysed, 64 * analysed);
        print_summary_tree(file, out[j]);
      }
    }
  }
  std::fflush(file);
}

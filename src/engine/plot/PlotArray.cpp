// Array plots: an ELEVATION item with a VS clause draws its array-valued expressions against
// the VS array, or against the element index when there is none, with the legend, the
// integrals and the text export of the curves.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "eval/Matrices.h"
#include "expr/Tree.h"
#include "plot/Plot.h"
#include "plot/PlotBase.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Formulas.h"
#include "symbolic/Parameter.h"

namespace {

// Whether the tree is an array value: the classifier said so, or it names an ARRAY parameter.
bool is_array(const Tree* tree, Evaluator& eval) {
  if (!tree) return false;
  if (tree->valclass == Tree::Array) return true;
  PDEData* p = eval.pde();
  if ((tree->op != treeop::param && tree->op != treeop::arrayref) || !p || !p->formulas) return false;
  const ParamDef* def = p->formulas->params.entry(tree->index);
  return def && def->elements.length > 0 && def->matrix.length == 0;
}

// The first region tree of expression k, else the expression itself.
const Tree* first_tree(const Plot& plot, int k) {
  if (k <= plot.region_exprs.length && plot.region_exprs[k].length > 0 && plot.region_exprs[k][1])
    return plot.region_exprs[k][1];
  return plot.exprs[k];
}

}  // namespace

void Plot::array_plot(ValueRange& range, Evaluator* eval) {
  TraceGuard trace(find_thread_record(-1), "Plot::array_plot");
  const int n = exprs.length;
  if (!eval || !plotbase) return;
  // 1. The abscissa: the VS array, else (below) the element index.
  DVector& x = plotbase->node_scratch;
  const Tree* xtree = plotbase->xtree;
  x.resize(0, x.limit());
  if (xtree) {
    if (!is_array(xtree, *eval)) Parse_Error(xtree, illegal_plot_base);
    arrays::eval_array(x, xtree, *eval);
  }
  // 2.
  drawing.select_list(list_label);
  drawing.title_font(0);
  // 3. The export and its abscissas.
  FILE* file = export_ ? get_print_file(1) : nullptr;
  const std::vector<bool> all;
  if (file) {
    print_header(file, 0);
    if (xtree && !has_format) {
      std::fprintf(file, "\n %s  %d\n", plotbase->axlabel.c_str(), x.length);
      print_fields(file, x, all);
    }
  }
  // 4. The arrays, each as long as the abscissa.
  double ylo = 1e300, yhi = -1e300;
  values.Resize(n, n);
  integrals.resize(n, n);
  for (int k = 1; k <= n; ++k) {
    const Tree* tree = first_tree(*this, k);
    if (!is_array(tree, *eval)) {
      if (file) close_text_file();
      Parse_Error(tree, illegal_plot_data);
    }
    arrays::eval_array(values[k], tree, *eval);
    if (!xtree && k == 1) {
      x.resize(values[1].length, values[1].length);
      for (int i = 1; i <= x.length; ++i) x[i] = i;
      if (file && !has_format) {
        std::fprintf(file, "\n index  %d\n", x.length);
        print_fields(file, x, all);
      }
    }
    if (values[k].length != x.length) {
      if (file) close_text_file();
      char text[128];
      std::snprintf(text, sizeof text, arrays_different_length, values[k].length, x.length);
      Parse_Error(position, text);
    }
    for (int i = 1; i <= values[k].length; ++i) {
      ylo = std::min(ylo, values[k][i]);
      yhi = std::max(yhi, values[k][i]);
    }
    if (integrate) integrals[k] = simpsint(x, values[k]);
    if (file && !has_format) {
      std::fprintf(file, "\n DATA { %s : %s }\n", titles.length() >= 1 ? titles[1].c_str() : "",
                   k <= expr_names.length() ? expr_names[k].c_str() : "");
      if (integrate) std::fprintf(file, "{ Integral=%14.10e }\n", integrals[k]);
      print_fields(file, values[k], all);
    }
  }
  // 5. The FORMAT form: one line per abscissa with every array's value.
  if (file && has_format) {
    DVector line;
    for (int j = 1; j <= x.length; ++j) {
      line.resize(0, n);
      for (int k = 1; k <= n; ++k) line.push(values[k][j]);
      print_point(file, {0, 0}, {0, 0, 0}, line, format, x[j], x[j], format_position, 0);
    }
  }
  if (print_only || x.length < 1) {
    if (file) close_text_file();
    return;
  }
  // 6. The legend.
  line_legend("ARRAY", true);
  // 7. The frame: the abscissa's extent; the y range widened by the data unless fixed.
  double xlo = 1e300, xhi = -1e300;
  for (int i = 1; i <= x.length; ++i) {
    xlo = std::min(xlo, x[i]);
    xhi = std::max(xhi, x[i]);
  }
  double lo = range.lo, hi = range.hi;
  if (!fixed_range) {
    lo = std::min(lo, ylo);
    hi = std::max(hi, yhi);
  }
  // 8. One curve per array; tags "1", "2", ... when there are several.
  drawing.select_list(list_data);
  const int p = n > 1 ? 1 : 0;
  DVector2 one;
  one.Resize(1, 1);
  one[1].copy(values[1]);
  line_plot({xlo, lo, xhi, hi}, x, one, plotbase->axlabel.c_str(), p, 0, n);
  for (int k = 2; k <= n; ++k) {
    one[1].copy(values[k]);
    add_line_plot(x, one, label_char_alnum(k), p, 0, k - 1, n);
  }
  drawing.unclip();
  if (file) close_text_file();
}
